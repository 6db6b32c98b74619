// Fuzz target: the four input conversions and the line discard, fed arbitrary bytes.
//
// Input layout: byte 0 = m; the next (m & 0x0f) bytes choose the operations in turn;
// the rest is the text read. With the top bit of m set, the text is also read through a
// pipe fed a few bytes per read, in step with a memory stream, so the refills and the
// lookahead across them are exercised. With bits 4-6 all set and the first choice
// byte's top four bits too (a slow case, kept rare), the text is read from a file in
// whole blocks, across the end of the stream's buffer.
//
// Each result is checked against the C library's own conversions (strtol, strtof,
// strtod in the C locale) on the same remaining text: same outcome, same value to the
// bit, same characters consumed. An accepted number printed back parses to itself.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"

using boutique::Flux;
using boutique::Lecture;

namespace {

[[noreturn]] void echec(const char* quoi, std::size_t position) {
    std::fprintf(stderr, "conversions: %s at offset %zu\n", quoi, position);
    std::abort();
}

void verifier(bool condition, const char* quoi, std::size_t position) {
    if (!condition)
        echec(quoi, position);
}

bool blanc_c(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Characters left in a memory stream: the first offset at which it reports the end.
std::size_t restant(Flux& flux, std::size_t borne) {
    std::size_t bas = 0;
    std::size_t haut = borne;  // regarder(haut) is FIN
    while (bas < haut) {
        std::size_t milieu = bas + (haut - bas) / 2;
        if (flux.regarder(milieu) == Flux::FIN)
            haut = milieu;
        else
            bas = milieu + 1;
    }
    return bas;
}

std::size_t apres_blancs(const std::string& t, std::size_t p) {
    while (p < t.size() && blanc_c(t[p]))
        ++p;
    return p;
}

struct Attendu {
    Lecture resultat;
    std::size_t fin;  // position after the call
};

Attendu modele_entier(const std::string& t, std::size_t p, std::int32_t& valeur) {
    std::size_t debut = apres_blancs(t, p);
    if (debut == t.size())
        return {Lecture::Fin, debut};
    const char* c = t.c_str() + debut;
    char* bout = nullptr;
    errno = 0;
    long long v = std::strtoll(c, &bout, 10);
    if (bout == c)
        return {Lecture::Echec, debut};
    std::size_t fin = debut + static_cast<std::size_t>(bout - c);
    if (errno == ERANGE || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return {Lecture::Echec, fin};
    valeur = static_cast<std::int32_t>(v);
    return {Lecture::Ok, fin};
}

template <class T>
Attendu modele_decimal(const std::string& t, std::size_t p, T& valeur) {
    std::size_t debut = apres_blancs(t, p);
    if (debut == t.size())
        return {Lecture::Fin, debut};
    std::size_t q = debut + ((t[debut] == '+' || t[debut] == '-') ? 1 : 0);
    // Only digits with an optional point: no infinity, no NaN, no hexadecimal form.
    bool commence = q < t.size() &&
                    (chiffre(t[q]) || (t[q] == '.' && q + 1 < t.size() && chiffre(t[q + 1])));
    if (!commence)
        return {Lecture::Echec, debut};
    // Only the characters a number can hold matter; copying just those keeps each step short.
    std::size_t bout_possible = q;
    while (bout_possible < t.size() && (chiffre(t[bout_possible]) || std::strchr(".eE+-xX", t[bout_possible]) != nullptr) && t[bout_possible] != '\0')
        ++bout_possible;
    std::string copie = t.substr(debut, bout_possible - debut);
    std::size_t x = q - debut + 1;
    if (copie[q - debut] == '0' && x < copie.size() && (copie[x] == 'x' || copie[x] == 'X'))
        copie.resize(x);
    char* bout = nullptr;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(copie.c_str(), &bout);
    else
        v = std::strtod(copie.c_str(), &bout);
    std::size_t fin = debut + static_cast<std::size_t>(bout - copie.c_str());
    if (std::isinf(v))
        return {Lecture::Echec, fin};
    valeur = v;
    return {Lecture::Ok, fin};
}

template <class T>
bool memes_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void reparser_entier(std::int32_t v, std::size_t pos) {
    char texte[32];
    int n = std::snprintf(texte, sizeof texte, "%d", v);
    Flux f(std::string_view(texte, static_cast<std::size_t>(n)));
    std::int32_t relu = 0;
    verifier(boutique::lire_entier(f, relu) == Lecture::Ok && relu == v && f.regarder() == Flux::FIN,
             "integer does not read back", pos);
}

template <class T>
void reparser_decimal(T v, std::size_t pos) {
    verifier(std::isfinite(v), "accepted decimal is not finite", pos);
    char texte[64];
    int n = std::snprintf(texte, sizeof texte, "%.*g", std::is_same_v<T, float> ? 9 : 17,
                          static_cast<double>(v));
    Flux f(std::string_view(texte, static_cast<std::size_t>(n)));
    T relu{};
    Lecture r;
    if constexpr (std::is_same_v<T, float>)
        r = boutique::lire_reel(f, relu);
    else
        r = boutique::lire_double(f, relu);
    verifier(r == Lecture::Ok && memes_bits(relu, v) && f.regarder() == Flux::FIN,
             "decimal does not read back", pos);
}

constexpr std::array<std::size_t, 6> TAILLES_MOT = {0, 1, 2, 8, 21, 64};
constexpr std::size_t GARDE = 16;
constexpr unsigned char CANARI = 0xA5;

// One operation on the stream, checked against the model at position pos.
std::size_t etape(Flux& flux, const std::string& t, std::size_t pos, unsigned char choix) {
    switch (choix % 6) {
    case 0: {
        std::int32_t attendu = 0;
        Attendu a = modele_entier(t, pos, attendu);
        std::int32_t v = 0x5eed;
        Lecture r = boutique::lire_entier(flux, v);
        verifier(r == a.resultat, "integer outcome", pos);
        if (r == Lecture::Ok) {
            verifier(v == attendu, "integer value", pos);
            reparser_entier(v, pos);
        } else {
            verifier(v == 0x5eed, "integer stored on failure", pos);
        }
        return a.fin;
    }
    case 1:
    case 2: {
        bool simple = choix % 6 == 1;
        Attendu a{};
        Lecture r;
        if (simple) {
            float attendu = 0;
            a = modele_decimal(t, pos, attendu);
            float v = 4242.0f;
            r = boutique::lire_reel(flux, v);
            verifier(r == a.resultat, "float outcome", pos);
            if (r == Lecture::Ok) {
                verifier(memes_bits(v, attendu), "float value", pos);
                reparser_decimal(v, pos);
            } else {
                verifier(v == 4242.0f, "float stored on failure", pos);
            }
        } else {
            double attendu = 0;
            a = modele_decimal(t, pos, attendu);
            double v = 4242.0;
            r = boutique::lire_double(flux, v);
            verifier(r == a.resultat, "double outcome", pos);
            if (r == Lecture::Ok) {
                verifier(memes_bits(v, attendu), "double value", pos);
                reparser_decimal(v, pos);
            } else {
                verifier(v == 4242.0, "double stored on failure", pos);
            }
        }
        return a.fin;
    }
    case 3: {
        std::size_t taille = TAILLES_MOT[(choix / 6) % TAILLES_MOT.size()];
        std::array<unsigned char, 64 + 2 * GARDE> zone;
        zone.fill(CANARI);
        std::span<char> tampon(reinterpret_cast<char*>(zone.data() + GARDE), taille);
        std::size_t longueur = 12345;
        Lecture r = boutique::lire_mot(flux, tampon, longueur);
        std::size_t debut = apres_blancs(t, pos);
        for (std::size_t i = 0; i < GARDE; ++i)
            verifier(zone[i] == CANARI, "word written before its buffer", pos);
        for (std::size_t i = GARDE + taille; i < zone.size(); ++i)
            verifier(zone[i] == CANARI, "word written past its buffer", pos);
        if (debut == t.size()) {
            verifier(r == Lecture::Fin && longueur == 12345, "word at end", pos);
            return debut;
        }
        std::size_t fin = debut;
        while (fin < t.size() && !blanc_c(t[fin]))
            ++fin;
        verifier(r == Lecture::Ok && longueur == fin - debut, "word length", pos);
        if (taille > 0) {
            std::size_t garde = std::min(longueur, taille - 1);
            verifier(std::memcmp(tampon.data(), t.data() + debut, garde) == 0 && tampon[garde] == '\0',
                     "word content", pos);
        }
        return fin;
    }
    case 4: {
        boutique::vider_ligne(flux);
        std::size_t nl = t.find('\n', pos);
        return nl == std::string::npos ? t.size() : nl + 1;
    }
    default: {
        bool reste = boutique::sauter_blancs(flux);
        std::size_t debut = apres_blancs(t, pos);
        verifier(reste == (debut < t.size()), "white space skip result", pos);
        return debut;
    }
    }
}

void parcourir_memoire(const std::string& t, const unsigned char* choix, std::size_t nb_choix) {
    // The stream reads the caller's bytes in place: an exact-size copy lets the address
    // checker see any read past the end.
    char* octets = new char[t.size() == 0 ? 1 : t.size()];
    std::memcpy(octets, t.data(), t.size());
    {
        Flux flux(std::string_view(octets, t.size()));
        std::size_t pos = 0;
        for (std::size_t i = 0; pos < t.size() || i < 8; ++i) {
            unsigned char c = nb_choix == 0 ? static_cast<unsigned char>(i) : choix[i % nb_choix];
            std::size_t attendu = etape(flux, t, pos, c);
            std::size_t reste = restant(flux, t.size() - pos + 1);
            verifier(t.size() - reste == attendu, "characters consumed", pos);
            if (attendu == pos && pos < t.size()) {
                // No progress: step over one character so every input ends.
                verifier(flux.lire() == static_cast<unsigned char>(t[pos]), "next character", pos);
                ++attendu;
            }
            pos = attendu;
        }
        verifier(flux.lire() == Flux::FIN && !flux.en_erreur(), "stream end", pos);
    }
    delete[] octets;
}

// Feeds a pipe in small pieces, one before each read the stream makes, so that every
// read returns one piece and numbers are cut at every possible place.
struct Robinet {
    int fd_ecriture;
    const std::string* texte;
    std::size_t fait;
    const unsigned char* choix;
    std::size_t nb_choix;
    std::size_t appels;
};

void verser(void* contexte) {
    auto* r = static_cast<Robinet*>(contexte);
    ++r->appels;
    if (r->fd_ecriture < 0)
        return;
    if (r->fait == r->texte->size()) {
        ::close(r->fd_ecriture);
        r->fd_ecriture = -1;
        return;
    }
    std::size_t morceau = 1 + (r->nb_choix == 0 ? 0 : r->choix[r->appels % r->nb_choix] % 5);
    morceau = std::min(morceau, r->texte->size() - r->fait);
    ssize_t n = ::write(r->fd_ecriture, r->texte->data() + r->fait, morceau);
    verifier(n == static_cast<ssize_t>(morceau), "pipe write", r->fait);
    r->fait += morceau;
}

// Runs the same reads on both streams, chosen by the input, and checks that they agree
// at every step: same result, same value to the bit, same next character.
void en_pas_de_deux(Flux& par_fd, Flux& en_memoire, const unsigned char* choix,
                    std::size_t nb_choix) {
    for (std::size_t i = 0; i < 200000; ++i) {
        unsigned char c = nb_choix == 0 ? static_cast<unsigned char>(i) : choix[i % nb_choix];
        switch (c % 6) {
        case 0: {
            std::int32_t a = 1, b = 1;
            verifier(boutique::lire_entier(par_fd, a) == boutique::lire_entier(en_memoire, b) && a == b,
                     "descriptor integer", i);
            break;
        }
        case 1: {
            float a = 1, b = 1;
            verifier(boutique::lire_reel(par_fd, a) == boutique::lire_reel(en_memoire, b) && memes_bits(a, b),
                     "descriptor float", i);
            break;
        }
        case 2: {
            double a = 1, b = 1;
            verifier(boutique::lire_double(par_fd, a) == boutique::lire_double(en_memoire, b) &&
                         memes_bits(a, b),
                     "descriptor double", i);
            break;
        }
        case 3: {
            std::array<char, 21> a{}, b{};
            std::size_t la = 0, lb = 0;
            verifier(boutique::lire_mot(par_fd, a, la) == boutique::lire_mot(en_memoire, b, lb) && la == lb &&
                         a == b,
                     "descriptor word", i);
            break;
        }
        case 4:
            boutique::vider_ligne(par_fd);
            boutique::vider_ligne(en_memoire);
            break;
        default:
            verifier(boutique::sauter_blancs(par_fd) == boutique::sauter_blancs(en_memoire), "descriptor skip", i);
            break;
        }
        int a = par_fd.regarder();
        int b = en_memoire.regarder();
        verifier(a == b, "descriptor next character", i);
        if (b == Flux::FIN)
            break;
        if (i % 7 == 6) {
            par_fd.lire();
            en_memoire.lire();
        }
    }
}

// The same operations through a pipe and through memory must agree at every step.
void parcourir_descripteur(const std::string& t, const unsigned char* choix, std::size_t nb_choix) {
    int tube[2];
    if (::pipe(tube) != 0)
        return;
    Robinet robinet{tube[1], &t, 0, choix, nb_choix, 0};
    Flux par_fd(tube[0], verser, &robinet);
    Flux en_memoire{std::string_view(t)};
    en_pas_de_deux(par_fd, en_memoire, choix, nb_choix);
    verifier(!par_fd.en_erreur() && robinet.appels >= 1, "descriptor reads", 0);
    if (robinet.fd_ecriture >= 0)
        ::close(robinet.fd_ecriture);
    ::close(tube[0]);
}

// The same operations through a file read in 64 KiB blocks and through memory must
// agree at every step, around the first refill of a full buffer.
void parcourir_fichier(const std::string& motif, const unsigned char* choix, std::size_t nb_choix) {
    if (motif.empty())
        return;
    // One long first line, discarded at once by both streams, brings the repeated text
    // to the buffer's edge at an offset the input chooses.
    std::size_t decalage = nb_choix == 0 ? 0 : (choix[0] * 31u) % 2048;
    std::string t((1u << 16) - 1 - decalage, 'a');
    t += '\n';
    while (t.size() < (1u << 16) + 2048)
        t += motif;
    int fd = memfd_create("fuzz_conversions", 0);
    if (fd < 0)
        return;
    std::size_t ecrit = 0;
    while (ecrit < t.size()) {
        ssize_t n = ::write(fd, t.data() + ecrit, t.size() - ecrit);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        ecrit += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    int appels = 0;
    auto compter = [](void* c) { ++*static_cast<int*>(c); };
    Flux par_fd(fd, compter, &appels);
    Flux en_memoire{std::string_view(t)};
    boutique::vider_ligne(par_fd);
    boutique::vider_ligne(en_memoire);
    en_pas_de_deux(par_fd, en_memoire, choix, nb_choix);
    verifier(!par_fd.en_erreur() && appels >= 1, "descriptor reads", 0);
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille == 0)
        return 0;
    unsigned char m = donnees[0];
    std::size_t nb_choix = std::min<std::size_t>(m & 0x0f, taille - 1);
    const unsigned char* choix = donnees + 1;
    std::string texte(reinterpret_cast<const char*>(donnees + 1 + nb_choix), taille - 1 - nb_choix);
    parcourir_memoire(texte, choix, nb_choix);
    if (m & 0x80)
        parcourir_descripteur(texte, choix, nb_choix);
    if ((m & 0x70) == 0x70 && nb_choix > 0 && (choix[0] & 0xf0) == 0xf0)
        parcourir_fichier(texte, choix, nb_choix);
    return 0;
}
