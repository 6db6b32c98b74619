#include "core_logic/lecture/conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace boutique {
namespace {

// What stays in the stream after a conversion.
std::string reste(Flux& flux) {
    std::string r;
    for (int c; (c = flux.lire()) != Flux::FIN;)
        r.push_back(static_cast<char>(c));
    return r;
}

struct CasEntier {
    std::string_view entree;
    Lecture attendu;
    std::int32_t valeur;
    std::string_view reste;
};

class Entier : public ::testing::TestWithParam<CasEntier> {};

TEST_P(Entier, ConvertitEtLaisseLeReste) {
    const CasEntier& cas = GetParam();
    Flux flux(cas.entree);
    std::int32_t v = 777;
    EXPECT_EQ(lire_entier(flux, v), cas.attendu);
    EXPECT_EQ(v, cas.attendu == Lecture::Ok ? cas.valeur : 777);
    EXPECT_EQ(reste(flux), cas.reste);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Entier,
    ::testing::Values(
        CasEntier{"12\n", Lecture::Ok, 12, "\n"},
        CasEntier{"  \n\t 12abc\n", Lecture::Ok, 12, "abc\n"},
        CasEntier{"-7 5", Lecture::Ok, -7, " 5"},
        CasEntier{"+3", Lecture::Ok, 3, ""},
        CasEntier{"2.5\n", Lecture::Ok, 2, ".5\n"},
        CasEntier{"\r\n42\r\n", Lecture::Ok, 42, "\r\n"},
        CasEntier{"2147483647 ", Lecture::Ok, 2147483647, " "},
        CasEntier{"-2147483648 ", Lecture::Ok, -2147483647 - 1, " "},
        CasEntier{"2147483648 x", Lecture::Echec, 0, " x"},
        CasEntier{"-2147483649\n", Lecture::Echec, 0, "\n"},
        CasEntier{"99999999999999999999999\n", Lecture::Echec, 0, "\n"},
        CasEntier{"abc\n", Lecture::Echec, 0, "abc\n"},
        CasEntier{"-\n", Lecture::Echec, 0, "-\n"},
        CasEntier{"- 3", Lecture::Echec, 0, "- 3"},
        CasEntier{"-", Lecture::Echec, 0, "-"},
        CasEntier{"", Lecture::Fin, 0, ""},
        CasEntier{" \n\t\v\f\r", Lecture::Fin, 0, ""}));

struct CasDecimal {
    std::string_view entree;
    Lecture attendu;
    double valeur;  // the float case compares against (float)valeur
    std::string_view reste;
};

class Decimal : public ::testing::TestWithParam<CasDecimal> {};

TEST_P(Decimal, EnDoublePrecision) {
    const CasDecimal& cas = GetParam();
    Flux flux(cas.entree);
    double v = 777;
    EXPECT_EQ(lire_double(flux, v), cas.attendu);
    if (cas.attendu == Lecture::Ok)
        EXPECT_EQ(v, cas.valeur);
    else
        EXPECT_EQ(v, 777);
    EXPECT_EQ(reste(flux), cas.reste);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Decimal,
    ::testing::Values(
        CasDecimal{"1.5\n", Lecture::Ok, 1.5, "\n"},
        CasDecimal{"1,5\n", Lecture::Ok, 1.0, ",5\n"},
        CasDecimal{".5 ", Lecture::Ok, 0.5, " "},
        CasDecimal{"5. ", Lecture::Ok, 5.0, " "},
        CasDecimal{"-0.25x", Lecture::Ok, -0.25, "x"},
        CasDecimal{"+2e3\n", Lecture::Ok, 2000.0, "\n"},
        CasDecimal{"2E-2\n", Lecture::Ok, 0.02, "\n"},
        CasDecimal{"1e\n", Lecture::Ok, 1.0, "e\n"},
        CasDecimal{"1e+\n", Lecture::Ok, 1.0, "e+\n"},
        CasDecimal{"1e-x", Lecture::Ok, 1.0, "e-x"},
        CasDecimal{"12.34", Lecture::Ok, 12.34, ""},
        CasDecimal{"0.1", Lecture::Ok, 0.1, ""},
        CasDecimal{"000123.4500", Lecture::Ok, 123.45, ""},
        CasDecimal{"0.000000000000000000000000000001", Lecture::Ok, 1e-30, ""},
        CasDecimal{"1e-400 ", Lecture::Ok, 0.0, " "},
        CasDecimal{"4.9e-324", Lecture::Ok, 4.9e-324, ""},
        CasDecimal{"1e309\n", Lecture::Echec, 0, "\n"},
        CasDecimal{"1e99999999999999999999\n", Lecture::Echec, 0, "\n"},
        CasDecimal{"inf\n", Lecture::Echec, 0, "inf\n"},
        CasDecimal{"nan\n", Lecture::Echec, 0, "nan\n"},
        CasDecimal{"0x10\n", Lecture::Ok, 0.0, "x10\n"},
        CasDecimal{".\n", Lecture::Echec, 0, ".\n"},
        CasDecimal{"-.x", Lecture::Echec, 0, "-.x"},
        CasDecimal{"+\n", Lecture::Echec, 0, "+\n"},
        CasDecimal{"", Lecture::Fin, 0, ""}));

TEST(Decimal, SimplePrecisionArrondieDirectement) {
    // Rounded once from the decimal text, not through double.
    struct {
        std::string_view entree;
        float valeur;
    } const cas[] = {
        {"12.34", 12.34f},
        {"1.00000005960464477539062500001", 1.00000011920928955078125f},
        {"1.000000059604644775390625", 1.0f},  // exact half: to even
        {"3.4028235e38", 3.4028235e38f},
        {"1e-50", 0.0f},
        {"1.4e-45", 1.4e-45f},
    };
    for (const auto& c : cas) {
        Flux flux(c.entree);
        float v = -1;
        EXPECT_EQ(lire_reel(flux, v), Lecture::Ok) << c.entree;
        EXPECT_EQ(v, c.valeur) << c.entree;
    }
    Flux trop_grand("3.5e38");
    float v = -1;
    EXPECT_EQ(lire_reel(trop_grand, v), Lecture::Echec);
}

TEST(Decimal, TresLongsChiffresArrondisCorrectement) {
    // 1 + 2^-53 exactly halfway between two doubles, then a far non-zero digit.
    std::string texte = "1.00000000000000011102230246251565404236316680908203125";
    std::string au_dessus = texte + std::string(2000, '0') + "1";
    Flux f1(texte), f2(au_dessus);
    double v1 = 0, v2 = 0;
    ASSERT_EQ(lire_double(f1, v1), Lecture::Ok);
    ASSERT_EQ(lire_double(f2, v2), Lecture::Ok);
    EXPECT_EQ(v1, 1.0);
    EXPECT_EQ(v2, 1.0000000000000002);
    std::string long_entier = "1" + std::string(300, '0') + " ";
    Flux f3(long_entier);
    double v3 = 0;
    ASSERT_EQ(lire_double(f3, v3), Lecture::Ok);
    EXPECT_EQ(v3, 1e300);
}

TEST(Mot, LuEnEntierEtTronqueSansDeborder) {
    struct {
        std::string_view entree;
        std::size_t longueur;
        std::string_view stocke;
        std::string_view reste;
    } const cas[] = {
        {"  abc def\n", 3, "abc", " def\n"},
        {"\r\nmot\r\n", 3, "mot", "\r\n"},
        {"abcdefghij x", 10, "abcde", " x"},
        {"abcdef", 6, "abcde", ""},
    };
    for (const auto& c : cas) {
        Flux flux(c.entree);
        char tampon[6];
        std::memset(tampon, '#', sizeof tampon);
        std::size_t n = 0;
        ASSERT_EQ(lire_mot(flux, tampon, n), Lecture::Ok) << c.entree;
        EXPECT_EQ(n, c.longueur);
        EXPECT_EQ(std::string_view(tampon), c.stocke);
        EXPECT_EQ(reste(flux), c.reste);
    }
    Flux vide("  \n ");
    char tampon[4];
    std::size_t n = 0;
    EXPECT_EQ(lire_mot(vide, tampon, n), Lecture::Fin);
}

TEST(ViderLigne, JusquAuSautDeLigneInclusOuLaFin) {
    Flux flux("reste 1 2\nsuite\nfin");
    vider_ligne(flux);
    EXPECT_EQ(flux.ligne(), 2);
    vider_ligne(flux);
    vider_ligne(flux);
    EXPECT_EQ(reste(flux), "");
    vider_ligne(flux);  // at the end: returns at once
}

}  // namespace
}  // namespace boutique
