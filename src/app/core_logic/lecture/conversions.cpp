#include "core_logic/lecture/conversions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace boutique {

namespace {

constexpr bool est_chiffre(int c) { return c >= '0' && c <= '9'; }

// Significant digits kept for rounding: more than the 767 a double can ever need;
// a dropped non-zero tail is remembered by one extra non-zero digit.
constexpr std::size_t CHIFFRES_GARDES = 800;
// Beyond this a decimal exponent overflows or underflows every type anyway.
constexpr std::int64_t EXPOSANT_BORNE = 100000;

using Texte = std::array<char, CHIFFRES_GARDES + 32>;

// The significant digits appended so far, and the power of ten that places them:
// value = 0.DIGITS * 10^exposant.
struct Chiffres {
    std::size_t gardes = 0;
    bool reste_non_nul = false;  // a non-zero digit dropped past CHIFFRES_GARDES
    bool vu_significatif = false;
    std::int64_t exposant = 0;
};

void prendre_chiffre(int chiffre, bool partie_entiere, Texte& texte, std::size_t& i,
                     Chiffres& ch) {
    if (!ch.vu_significatif && chiffre == '0') {
        if (!partie_entiere && ch.exposant > -EXPOSANT_BORNE * 10)
            --ch.exposant;  // leading zero after the point
        return;
    }
    ch.vu_significatif = true;
    if (partie_entiere && ch.exposant < EXPOSANT_BORNE * 10)
        ++ch.exposant;
    if (ch.gardes < CHIFFRES_GARDES) {
        texte[i++] = static_cast<char>(chiffre);
        ++ch.gardes;
    } else if (chiffre != '0') {
        ch.reste_non_nul = true;
    }
}

// Reads the digits before and after an optional point into texte.
Chiffres collecter_chiffres(Flux& flux, Texte& texte, std::size_t& i) {
    Chiffres ch;
    int c;
    while (est_chiffre(c = flux.regarder())) {
        prendre_chiffre(c, true, texte, i, ch);
        flux.avancer();
    }
    if (c == '.') {
        flux.avancer();
        while (est_chiffre(c = flux.regarder())) {
            prendre_chiffre(c, false, texte, i, ch);
            flux.avancer();
        }
    }
    return ch;
}

// The exponent counts only when complete: e, optional sign, at least one digit. Anything
// less stays in the stream and counts as 0; a huge one is bounded.
std::int64_t lire_exposant(Flux& flux) {
    int c = flux.regarder();
    if (c != 'e' && c != 'E')
        return 0;
    int s = flux.regarder(1);
    std::size_t premier = (s == '+' || s == '-') ? 2 : 1;
    if (!est_chiffre(flux.regarder(premier)))
        return 0;
    flux.avancer(premier);
    std::int64_t e = 0;
    while (est_chiffre(c = flux.regarder())) {
        if (e < EXPOSANT_BORNE)
            e = e * 10 + (c - '0');
        flux.avancer();
    }
    return (s == '-') ? -e : e;
}

// Collects a decimal number into "-0.DDDDe+X" form, which strtof/strtod read exactly.
// Returns false (nothing consumed) when no number starts here.
bool collecter_decimal(Flux& flux, Texte& texte) {
    int c = flux.regarder(0);
    std::size_t debut_chiffres = (c == '+' || c == '-') ? 1 : 0;
    int c1 = flux.regarder(debut_chiffres);
    bool possible = est_chiffre(c1) || (c1 == '.' && est_chiffre(flux.regarder(debut_chiffres + 1)));
    if (!possible)
        return false;

    std::size_t i = 0;
    if (c == '-')
        texte[i++] = '-';
    if (debut_chiffres == 1)
        flux.avancer();
    texte[i++] = '0';
    texte[i++] = '.';
    Chiffres ch = collecter_chiffres(flux, texte, i);
    std::int64_t exposant = ch.exposant + lire_exposant(flux);
    if (!ch.vu_significatif) {
        texte[i++] = '0';
        exposant = 0;
    }
    if (ch.reste_non_nul)
        texte[i++] = '1';
    exposant = std::clamp(exposant, -EXPOSANT_BORNE, EXPOSANT_BORNE);
    std::snprintf(texte.data() + i, texte.size() - i, "e%lld", static_cast<long long>(exposant));
    return true;
}

template <class T>
Lecture lire_decimal(Flux& flux, T& valeur) {
    if (!sauter_blancs(flux))
        return Lecture::Fin;
    Texte texte{};
    if (!collecter_decimal(flux, texte))
        return Lecture::Echec;
    T v;
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(texte.data(), nullptr);
    else
        v = std::strtod(texte.data(), nullptr);
    if (std::isinf(v))
        return Lecture::Echec;
    valeur = v;
    return Lecture::Ok;
}

}  // namespace

bool sauter_blancs(Flux& flux) {
    int c;
    while ((c = flux.regarder()) != Flux::FIN) {
        if (!est_blanc(c))
            return true;
        flux.avancer();
    }
    return false;
}

void vider_ligne(Flux& flux) {
    int c;
    while ((c = flux.lire()) != Flux::FIN && c != '\n') {
    }
}

Lecture lire_entier(Flux& flux, std::int32_t& valeur) {
    if (!sauter_blancs(flux))
        return Lecture::Fin;
    int c = flux.regarder();
    std::size_t signe = (c == '+' || c == '-') ? 1 : 0;
    if (!est_chiffre(flux.regarder(signe)))
        return Lecture::Echec;
    bool negatif = c == '-';
    flux.avancer(signe);
    // Accumulate as a negative number: its range holds INT32_MIN.
    constexpr std::int64_t borne = -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
    std::int64_t absolu = 0;
    bool deborde = false;
    while (est_chiffre(c = flux.regarder())) {
        if (!deborde) {
            absolu = absolu * 10 + (c - '0');
            deborde = absolu > borne;
        }
        flux.avancer();
    }
    if (deborde || (!negatif && absolu == borne))
        return Lecture::Echec;
    valeur = static_cast<std::int32_t>(negatif ? -absolu : absolu);
    return Lecture::Ok;
}

Lecture lire_reel(Flux& flux, float& valeur) { return lire_decimal(flux, valeur); }

Lecture lire_double(Flux& flux, double& valeur) { return lire_decimal(flux, valeur); }

Lecture lire_mot(Flux& flux, std::span<char> tampon, std::size_t& longueur) {
    if (!sauter_blancs(flux))
        return Lecture::Fin;
    longueur = 0;
    int c;
    while ((c = flux.regarder()) != Flux::FIN && !est_blanc(c)) {
        if (longueur + 1 < tampon.size())
            tampon[longueur] = static_cast<char>(c);
        ++longueur;
        flux.avancer();
    }
    if (!tampon.empty())
        tampon[longueur + 1 < tampon.size() ? longueur : tampon.size() - 1] = '\0';
    return Lecture::Ok;
}

}  // namespace boutique
