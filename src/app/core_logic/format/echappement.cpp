#include "core_logic/format/echappement.h"

#include <cstdint>
#include <cstring>

namespace boutique {

namespace {

// The length of the valid UTF-8 sequence that starts brut at debut, or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
std::size_t longueur_utf8(std::string_view brut, std::size_t debut) {
    const auto octet = [&](std::size_t i) { return static_cast<std::uint8_t>(brut[i]); };
    const std::uint8_t tete = octet(debut);
    std::size_t n = 0;
    std::uint8_t min = 0x80, max = 0xBF;  // the allowed range of the second byte
    if (tete >= 0xC2 && tete <= 0xDF) {
        n = 2;
    } else if (tete >= 0xE0 && tete <= 0xEF) {
        n = 3;
        min = tete == 0xE0 ? 0xA0 : 0x80;
        max = tete == 0xED ? 0x9F : 0xBF;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        n = 4;
        min = tete == 0xF0 ? 0x90 : 0x80;
        max = tete == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (brut.size() - debut < n || octet(debut + 1) < min || octet(debut + 1) > max)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (octet(debut + i) < 0x80 || octet(debut + i) > 0xBF)
            return 0;
    return n;
}

// Valid characters that a terminal still obeys: C1 controls (some terminals take U+009B
// for an escape), and the marks that reorder or break what is shown around them.
bool commande_d_affichage(std::string_view brut, std::size_t debut, std::size_t n) {
    const auto octet = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(brut[debut + i]));
    };
    std::uint32_t point = 0;
    if (n == 2)
        point = (octet(0) & 0x1F) << 6 | (octet(1) & 0x3F);
    else if (n == 3)
        point = (octet(0) & 0x0F) << 12 | (octet(1) & 0x3F) << 6 | (octet(2) & 0x3F);
    else
        return false;
    return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E ||
           point == 0x200F || (point >= 0x2028 && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

}  // namespace

void echapper_nom(std::string_view brut, char* sortie, std::size_t capacite) {
    if (capacite == 0)
        return;
    constexpr char CHIFFRES[] = "0123456789abcdef";
    std::size_t ecrit = 0;
    for (std::size_t i = 0; i < brut.size();) {
        const auto octet = static_cast<std::uint8_t>(brut[i]);
        std::size_t n = octet >= 0x20 && octet < 0x7F ? 1 : longueur_utf8(brut, i);
        // Escaped byte by byte: what follows the first is then a lone continuation byte.
        if (commande_d_affichage(brut, i, n))
            n = 0;
        if (n == 0) {
            if (ecrit + 4 >= capacite)
                break;
            sortie[ecrit++] = '\\';
            sortie[ecrit++] = 'x';
            sortie[ecrit++] = CHIFFRES[octet >> 4];
            sortie[ecrit++] = CHIFFRES[octet & 0xF];
            ++i;
            continue;
        }
        if (ecrit + n >= capacite)
            break;
        std::memcpy(sortie + ecrit, brut.data() + i, n);
        ecrit += n;
        i += n;
    }
    sortie[ecrit] = '\0';
}

}  // namespace boutique
