#include "core_logic/format/nombres.h"

#include <array>
#include <bit>
#include <cstring>

namespace boutique {

namespace {

// "00" to "99", so that digits go out two at a time.
constexpr std::array<char, 200> PAIRES = [] {
    std::array<char, 200> t{};
    for (std::size_t i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

std::size_t nombre_chiffres(std::uint64_t n) {
    std::size_t c = 1;
    for (; n >= 10000; n /= 10000)
        c += 4;
    if (n >= 1000)
        return c + 3;
    if (n >= 100)
        return c + 2;
    return n >= 10 ? c + 1 : c;
}

// Fills exactly `chiffres` digits ending at fin, with leading zeros where n is shorter.
void remplir_chiffres(char* fin, std::uint64_t n, std::size_t chiffres) {
    char* p = fin;
    for (; chiffres >= 2; chiffres -= 2) {
        const auto d = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        p -= 2;
        std::memcpy(p, PAIRES.data() + d, 2);
    }
    if (chiffres == 1)
        *--p = static_cast<char>('0' + n % 10);
}

char* ecrire_decimal(char* debut, std::uint64_t n) {
    const std::size_t c = nombre_chiffres(n);
    remplir_chiffres(debut + c, n, c);
    return debut + c;
}

// m x 2^e for e >= 0, up to 39 digits: base 10^9 limbs, least significant first, since a
// limb below 10^9 times 2^29 still fits in 64 bits.
char* ecrire_grand_entier(char* debut, std::uint32_t m, std::int32_t e) {
    if (e <= 40)
        return ecrire_decimal(debut, static_cast<std::uint64_t>(m) << e);
    constexpr std::uint64_t BASE = 1000000000;
    std::array<std::uint64_t, 5> limbes{m, 0, 0, 0, 0};
    std::size_t nb = 1;
    while (e > 0) {
        const std::int32_t pas = e < 29 ? e : 29;
        e -= pas;
        std::uint64_t retenue = 0;
        for (std::size_t i = 0; i < nb; ++i) {
            const std::uint64_t v = (limbes[i] << pas) + retenue;
            limbes[i] = v % BASE;
            retenue = v / BASE;
        }
        for (; retenue != 0; retenue /= BASE)
            limbes[nb++] = retenue % BASE;
    }
    char* p = ecrire_decimal(debut, limbes[nb - 1]);
    for (std::size_t i = nb - 1; i-- > 0;) {
        remplir_chiffres(p + 9, limbes[i], 9);
        p += 9;
    }
    return p;
}

std::uint64_t paire(std::uint32_t n) {
    std::uint16_t deux;
    std::memcpy(&deux, PAIRES.data() + n * 2, 2);
    return deux;
}

// Below 1000.00, on a little-endian machine: "ddd.cc" assembled in one word and written
// at once, its leading zeros shifted out. Writes 8 bytes, within the room of an amount.
char* ecrire_petit_montant(char* p, std::uint32_t centiemes) {
    const std::uint32_t entier = centiemes / 100;
    const std::uint64_t mot = static_cast<std::uint64_t>('0' + entier / 100) |
                              paire(entier % 100) << 8 | std::uint64_t{'.'} << 24 |
                              paire(centiemes % 100) << 32;
    const std::uint32_t zeros = (entier < 100 ? 1u : 0u) + (entier < 10 ? 1u : 0u);
    const std::uint64_t decale = mot >> (8 * zeros);
    std::memcpy(p, &decale, 8);
    return p + 6 - zeros;
}

char* copier(char* p, const char* texte, std::size_t n) {
    std::memcpy(p, texte, n);
    return p + n;
}

}  // namespace

char* ecrire_montant(char* debut, float valeur) {
    const auto bits = std::bit_cast<std::uint32_t>(valeur);
    const std::uint32_t champ_exposant = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    char* p = debut;
    if ((bits >> 31) != 0)
        *p++ = '-';
    if (champ_exposant == 0xFFu)
        return fraction != 0 ? copier(p, "nan", 3) : copier(p, "inf", 3);
    // The value is exactly m x 2^e.
    const std::uint32_t m = champ_exposant == 0 ? fraction : fraction | 0x800000u;
    const std::int32_t e =
        champ_exposant == 0 ? -149 : static_cast<std::int32_t>(champ_exposant) - 150;
    if (e >= 0)
        return copier(ecrire_grand_entier(p, m, e), ".00", 3);
    // Hundredths: 100 m / 2^k, below 2^31 before the shift. From k = 32 on the value
    // is below half a hundredth.
    const auto k = static_cast<std::uint32_t>(-e);
    std::uint64_t centiemes = 0;
    if (k < 32) {
        const std::uint64_t cent_m = static_cast<std::uint64_t>(m) * 100;
        centiemes = cent_m >> k;
        const std::uint64_t reste = cent_m & ((std::uint64_t{1} << k) - 1);
        const std::uint64_t moitie = std::uint64_t{1} << (k - 1);
        if (reste > moitie || (reste == moitie && (centiemes & 1) != 0))
            ++centiemes;
    }
    if constexpr (std::endian::native == std::endian::little)
        if (centiemes < 100000)
            return ecrire_petit_montant(p, static_cast<std::uint32_t>(centiemes));
    p = ecrire_decimal(p, centiemes / 100);
    *p = '.';
    std::memcpy(p + 1, PAIRES.data() + (centiemes % 100) * 2, 2);
    return p + 3;
}

char* ecrire_entier(char* debut, std::int32_t valeur) {
    char* p = debut;
    auto grandeur = static_cast<std::uint32_t>(valeur);
    if (valeur < 0) {
        *p++ = '-';
        grandeur = 0u - grandeur;
    }
    if (grandeur < 100) {
        if (grandeur < 10) {
            *p = static_cast<char>('0' + grandeur);
            return p + 1;
        }
        std::memcpy(p, PAIRES.data() + grandeur * 2, 2);
        return p + 2;
    }
    return ecrire_decimal(p, grandeur);
}

}  // namespace boutique
