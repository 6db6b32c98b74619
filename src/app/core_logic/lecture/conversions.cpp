#include "core_logic/lecture/conversions.h"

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

// Collects a decimal number into "-0.DDDDe+X" form, which strtof/strtod read exactly.
// Returns false (nothing consumed) when no number starts here.
bool collecter_decimal(Flux& flux, std::array<char, CHIFFRES_GARDES + 32>& texte) {
    std::size_t i = 0;
    int c = flux.regarder(0);
    std::size_t debut_chiffres = 0;
    if (c == '+' || c == '-')
        debut_chiffres = 1;
    int c1 = flux.regarder(debut_chiffres);
    bool possible = est_chiffre(c1) || (c1 == '.' && est_chiffre(flux.regarder(debut_chiffres + 1)));
    if (!possible)
        return false;

    if (c == '-')
        texte[i++] = '-';
    if (debut_chiffres == 1)
        flux.avancer();
    texte[i++] = '0';
    texte[i++] = '.';

    std::size_t gardes = 0;
    bool reste_non_nul = false;
    std::int64_t exposant = 0;  // value = 0.DIGITS * 10^exposant
    bool vu_significatif = false;
    auto prendre = [&](int chiffre, bool partie_entiere) {
        if (!vu_significatif && chiffre == '0') {
            if (!partie_entiere && exposant > -EXPOSANT_BORNE * 10)
                --exposant;  // leading zero after the point
            return;
        }
        vu_significatif = true;
        if (partie_entiere && exposant < EXPOSANT_BORNE * 10)
            ++exposant;
        if (gardes < CHIFFRES_GARDES) {
            texte[i++] = static_cast<char>(chiffre);
            ++gardes;
        } else if (chiffre != '0') {
            reste_non_nul = true;
        }
    };

    while (est_chiffre(c = flux.regarder())) {
        prendre(c, true);
        flux.avancer();
    }
    if (c == '.') {
        flux.avancer();
        while (est_chiffre(c = flux.regarder())) {
            prendre(c, false);
            flux.avancer();
        }
    }
    // The exponent counts only when complete: e, optional sign, at least one digit.
    if (c == 'e' || c == 'E') {
        int s = flux.regarder(1);
        std::size_t premier = (s == '+' || s == '-') ? 2 : 1;
        if (est_chiffre(flux.regarder(premier))) {
            flux.avancer(premier);
            std::int64_t e = 0;
            while (est_chiffre(c = flux.regarder())) {
                if (e < EXPOSANT_BORNE)
                    e = e * 10 + (c - '0');
                flux.avancer();
            }
            exposant += (s == '-') ? -e : e;
        }
    }
    if (!vu_significatif) {
        texte[i++] = '0';
        exposant = 0;
    }
    if (reste_non_nul)
        texte[i++] = '1';
    if (exposant > EXPOSANT_BORNE)
        exposant = EXPOSANT_BORNE;
    if (exposant < -EXPOSANT_BORNE)
        exposant = -EXPOSANT_BORNE;
    std::snprintf(texte.data() + i, texte.size() - i, "e%lld", static_cast<long long>(exposant));
    return true;
}

template <class T>
Lecture lire_decimal(Flux& flux, T& valeur) {
    if (!sauter_blancs(flux))
        return Lecture::Fin;
    std::array<char, CHIFFRES_GARDES + 32> texte{};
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
