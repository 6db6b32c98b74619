#include "core_logic/format/nombres.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/montant_libc.h"

namespace boutique {
namespace {

std::string montant(float v) {
    char texte[MONTANT_MAX];
    return {texte, ecrire_montant(texte, v)};
}

struct CasMontant {
    const char* nom;
    float valeur;
    std::string_view attendu;
};

std::ostream& operator<<(std::ostream& os, const CasMontant& c) { return os << c.nom; }

class Montant : public ::testing::TestWithParam<CasMontant> {};

TEST_P(Montant, CommeLaBibliothequeC) {
    const CasMontant& cas = GetParam();
    EXPECT_EQ(montant(cas.valeur), cas.attendu);
    // The expected texts are those of the C library.
    essai::DeuxTextes t;
    essai::meme_montant(std::bit_cast<std::uint32_t>(cas.valeur), t);
    EXPECT_EQ(t.attendu(), cas.attendu);
}

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
constexpr float INF_F = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, Montant,
    ::testing::Values(
        CasMontant{"zero", 0.0f, "0.00"},
        CasMontant{"zero_negatif", -0.0f, "-0.00"},
        CasMontant{"negatif_arrondi_a_zero", -0.004f, "-0.00"},
        CasMontant{"plus_petit_denormal_negatif", -0x1p-149f, "-0.00"},
        // Exact ties go to the even hundredth.
        CasMontant{"egalite_vers_le_bas", 0.125f, "0.12"},
        CasMontant{"egalite_vers_le_haut", 0.375f, "0.38"},
        CasMontant{"egalite_negative", -2.625f, "-2.62"},
        CasMontant{"egalite_grande", 1048575.875f, "1048575.88"},
        // Not ties: the binary value lies below or above the decimal one.
        CasMontant{"juste_sous_la_moitie", 2.675f, "2.67"},
        CasMontant{"juste_sur_la_moitie", 1.115f, "1.12"},
        CasMontant{"centime", 0.01f, "0.01"},
        CasMontant{"retenue_vers_l_unite", 9.999f, "10.00"},
        CasMontant{"sous_la_moitie_du_centime", 0.00499f, "0.00"},
        // Where the short path for amounts below 1000.00 ends, and where it gains a digit.
        CasMontant{"arrondi_a_mille", 999.996f, "1000.00"},
        CasMontant{"arrondi_a_mille_negatif", -999.996f, "-1000.00"},
        CasMontant{"juste_sous_mille", 999.994f, "999.99"},
        CasMontant{"arrondi_a_cent", 99.996f, "100.00"},
        CasMontant{"prix_courant", 1234.56f, "1234.56"},
        CasMontant{"deux_puissance_24", 16777216.0f, "16777216.00"},
        CasMontant{"deux_puissance_64", 0x1p64f, "18446744073709551616.00"},
        CasMontant{"plus_grand_float", std::numeric_limits<float>::max(),
                   "340282346638528859811704183484516925440.00"},
        CasMontant{"plus_grand_float_negatif", -std::numeric_limits<float>::max(),
                   "-340282346638528859811704183484516925440.00"},
        CasMontant{"nan", NAN_F, "nan"},
        CasMontant{"nan_negatif", -NAN_F, "-nan"},
        CasMontant{"infini", INF_F, "inf"},
        CasMontant{"infini_negatif", -INF_F, "-inf"}),
    [](const auto& parametre) { return std::string(parametre.param.nom); });

// Bit patterns where a formatter goes wrong first: both ends of every binade, every exact
// tie (an odd number of eighths) up to 2^14 and at both ends of the larger binades, each
// with its neighbours, both signs; then random patterns.
std::vector<std::uint32_t> echantillon() {
    std::vector<std::uint32_t> bits;
    auto voisins = [&bits](std::uint32_t b, std::uint32_t rayon) {
        for (std::uint32_t d = 0; d <= 2 * rayon; ++d) {
            const std::uint32_t v = b + d - rayon;
            bits.push_back(v & 0x7FFFFFFFu);
            bits.push_back(v | 0x80000000u);
        }
    };
    for (std::uint32_t e = 0; e < 256; ++e)
        voisins(e << 23, 64);
    auto egalite = [](std::uint32_t i) {
        return std::bit_cast<std::uint32_t>(static_cast<float>(2 * i + 1) / 8.0f);
    };
    for (std::uint32_t i = 0; i < (1u << 16); ++i)
        voisins(egalite(i), 2);
    for (std::uint32_t j = 14; j <= 20; ++j) {
        const std::uint32_t premier = (1u << j) * 4;
        const std::uint32_t dernier = (1u << (j + 1)) * 4 - 1;
        for (std::uint32_t i = 0; i < 1024; ++i) {
            voisins(egalite(premier + i), 2);
            voisins(egalite(dernier - i), 2);
        }
    }
    // Every float that rounds to 1000.00, 100.00 or 10.00 and its neighbours: the edges of
    // the short path, which the random patterns would hardly ever hit.
    for (float bord : {999.995f, 99.995f, 9.995f})
        voisins(std::bit_cast<std::uint32_t>(bord), 400);
    std::mt19937 alea(20261223);
    for (std::uint32_t i = 0; i < 3'000'000; ++i)
        bits.push_back(static_cast<std::uint32_t>(alea()));
    return bits;
}

TEST(MontantEchantillon, CommeLaBibliothequeC) {
    essai::DeuxTextes t;
    std::size_t ecarts = 0;
    for (std::uint32_t b : echantillon()) {
        if (essai::meme_montant(b, t))
            continue;
        if (++ecarts <= 10)
            ADD_FAILURE() << std::hex << "bits 0x" << b << ": expected " << t.attendu()
                          << ", got " << t.obtenu();
    }
    EXPECT_EQ(ecarts, 0u);
}

TEST(Entier, CommeLaBibliothequeC) {
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t v : {0, 7, -7, 9, 10, 99, 100, 12345, -100000, 1000000000, MAX, MIN}) {
        char texte[ENTIER_MAX];
        const std::string obtenu(texte, ecrire_entier(texte, v));
        EXPECT_EQ(obtenu, std::to_string(v));
    }
}

}  // namespace
}  // namespace boutique
