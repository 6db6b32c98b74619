/*
 * Checks the readers that take numbers and words from a Flux, by the value they give, the status
 * they return and the text they leave for the next read. A table drives one parameterised test,
 * where the format of the row picks the reader to call. Separate tests cover very long decimals,
 * words longer than their buffer and skipping the rest of a line. What stays unread matters as
 * much as the value, since the next read starts there.
 */
#include "core_logic/lecture/conversions.h"

#include <gtest/gtest.h>

#include "support/entree.h"

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace boutique {
namespace {

using essai::reste;

enum class F : std::uint8_t { d, f, lf, s };  // "%d" "%f" "%lf" "%s"

// One row of the table. A double holds every 32-bit integer exactly, so valeur can serve all three
// numeric formats; it is not looked at when the row ends in Echec or Fin.
struct Cas {
    std::string_view entree;
    F format;
    Lecture attendu;
    double valeur;          // "%f" compares with the float nearest to it
    std::string_view mot;   // "%s" only
    std::string_view reste;
};

// gtest shows a failing row through this operator; the format appears as its rank in F, 0 for "%d"
// up to 3 for "%s".
std::ostream& operator<<(std::ostream& os, const Cas& c) {
    return os << '"' << c.entree << "\" format " << static_cast<int>(c.format);
}

class Conversion : public ::testing::TestWithParam<Cas> {};

// The value converted (or its absence) and what stays in the stream for the next read.
TEST_P(Conversion, ValeurEtReste) {
    const Cas& cas = GetParam();
    Flux flux(cas.entree);
    Lecture r = Lecture::Echec;
    switch (cas.format) {
    case F::d: {
        // 777 marks a variable nobody wrote: a failed read must leave its target as it was. For
        // "2147483648 x" the test wants Echec, v still 777 and " x" unread. No row converts to
        // 777, so the two outcomes cannot be confused.
        std::int32_t v = 777;
        r = lire_entier(flux, v);
        EXPECT_EQ(v, r == Lecture::Ok ? cas.valeur : 777);
        break;
    }
    case F::f: {
        float v = 777;
        r = lire_reel(flux, v);
        // The cast picks the float nearest to the table's double, so 12.34 is compared as a float
        // and not with digits a float cannot hold.
        EXPECT_EQ(v, r == Lecture::Ok ? static_cast<float>(cas.valeur) : 777);
        break;
    }
    case F::lf: {
        double v = 777;
        r = lire_double(flux, v);
        EXPECT_EQ(v, r == Lecture::Ok ? cas.valeur : 777);
        break;
    }
    case F::s: {
        // Starting from an empty string lets the row that ends in Fin compare the word as well,
        // even if nothing gets stored.
        char mot[64] = "";
        std::size_t n = 0;
        r = lire_mot(flux, mot, n);
        EXPECT_EQ(std::string_view(mot), cas.mot);
        break;
    }
    }
    EXPECT_EQ(r, cas.attendu);
    EXPECT_EQ(reste(flux), cas.reste);
}

constexpr Lecture Ok = Lecture::Ok, Echec = Lecture::Echec, Fin = Lecture::Fin;

// Text that starts no number stays whole, sign included: "- 3" is left as it was. A number out of
// range is consumed before it fails, so "1e309\n" leaves only the line break, while one too small
// gives 0 with Ok. An exponent without digits is not part of the number: "1e+\n" gives 1 and
// leaves "e+\n". The long "%f" row lies just above the middle of 1 and 1 + 2^-23: rounded to
// double first, it would become an exact tie and fall to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    ::testing::Values(
        // "%d"
        Cas{"12\n", F::d, Ok, 12, "", "\n"},
        Cas{"  \n\t 12abc\n", F::d, Ok, 12, "", "abc\n"},
        Cas{"-7 5", F::d, Ok, -7, "", " 5"},
        Cas{"+3", F::d, Ok, 3, "", ""},
        Cas{"2.5\n", F::d, Ok, 2, "", ".5\n"},
        Cas{"\r\n42\r\n", F::d, Ok, 42, "", "\r\n"},
        Cas{"2147483647 ", F::d, Ok, 2147483647, "", " "},
        Cas{"-2147483648 ", F::d, Ok, -2147483648.0, "", " "},
        Cas{"2147483648 x", F::d, Echec, 0, "", " x"},
        Cas{"-2147483649\n", F::d, Echec, 0, "", "\n"},
        Cas{"99999999999999999999999\n", F::d, Echec, 0, "", "\n"},
        Cas{"abc\n", F::d, Echec, 0, "", "abc\n"},
        Cas{"-\n", F::d, Echec, 0, "", "-\n"},
        Cas{"- 3", F::d, Echec, 0, "", "- 3"},
        Cas{"-", F::d, Echec, 0, "", "-"},
        Cas{"", F::d, Fin, 0, "", ""},
        Cas{" \n\t\v\f\r", F::d, Fin, 0, "", ""},
        // "%lf"
        Cas{"1.5\n", F::lf, Ok, 1.5, "", "\n"},
        Cas{"1,5\n", F::lf, Ok, 1.0, "", ",5\n"},
        Cas{".5 ", F::lf, Ok, 0.5, "", " "},
        Cas{"5. ", F::lf, Ok, 5.0, "", " "},
        Cas{"-0.25x", F::lf, Ok, -0.25, "", "x"},
        Cas{"+2e3\n", F::lf, Ok, 2000.0, "", "\n"},
        Cas{"2E-2\n", F::lf, Ok, 0.02, "", "\n"},
        Cas{"1e\n", F::lf, Ok, 1.0, "", "e\n"},
        Cas{"1e+\n", F::lf, Ok, 1.0, "", "e+\n"},
        Cas{"1e-x", F::lf, Ok, 1.0, "", "e-x"},
        Cas{"12.34", F::lf, Ok, 12.34, "", ""},
        Cas{"000123.4500", F::lf, Ok, 123.45, "", ""},
        Cas{"0.000000000000000000000000000001", F::lf, Ok, 1e-30, "", ""},
        Cas{"1e-400 ", F::lf, Ok, 0.0, "", " "},
        Cas{"4.9e-324", F::lf, Ok, 4.9e-324, "", ""},
        Cas{"1e300", F::lf, Ok, 1e300, "", ""},
        Cas{"1e309\n", F::lf, Echec, 0, "", "\n"},
        Cas{"1e99999999999999999999\n", F::lf, Echec, 0, "", "\n"},
        Cas{"inf\n", F::lf, Echec, 0, "", "inf\n"},
        Cas{"nan\n", F::lf, Echec, 0, "", "nan\n"},
        Cas{"0x10\n", F::lf, Ok, 0.0, "", "x10\n"},
        Cas{".\n", F::lf, Echec, 0, "", ".\n"},
        Cas{"-.x", F::lf, Echec, 0, "", "-.x"},
        Cas{"+\n", F::lf, Echec, 0, "", "+\n"},
        Cas{"", F::lf, Fin, 0, "", ""},
        // "%f": rounded once from the text, not through double
        Cas{"12.34\n", F::f, Ok, 12.34, "", "\n"},
        Cas{"1,5", F::f, Ok, 1.0, "", ",5"},
        Cas{"1.00000005960464477539062500001", F::f, Ok, 1.00000011920928955078125, "", ""},
        Cas{"1.000000059604644775390625", F::f, Ok, 1.0, "", ""},
        Cas{"3.4028235e38", F::f, Ok, 3.4028234663852886e38, "", ""},
        Cas{"3.5e38 x", F::f, Echec, 0, "", " x"},
        Cas{"1e300", F::f, Echec, 0, "", ""},
        Cas{"1e-50", F::f, Ok, 0.0, "", ""},
        Cas{"1.4e-45", F::f, Ok, 1.4012984643248171e-45, "", ""},
        Cas{"- 1", F::f, Echec, 0, "", "- 1"},
        // "%s": the word whole, stored cut to its buffer
        Cas{"  abc def\n", F::s, Ok, 0, "abc", " def\n"},
        Cas{"\r\nmot\r\n", F::s, Ok, 0, "mot", "\r\n"},
        Cas{"-12,5x y", F::s, Ok, 0, "-12,5x", " y"},
        Cas{"  \n ", F::s, Fin, 0, "", ""}));

TEST(Decimal, TresLongsChiffresArrondisCorrectement) {
    // 1 + 2^-53 exactly halfway between two doubles, then a far non-zero digit.
    std::string texte = "1.00000000000000011102230246251565404236316680908203125";
    // The exact tie goes to the even neighbour, 1.0. With a 1 after 2000 more zeros the value is
    // above the middle and must round up to 1 + 2^-52, so a reader that drops far digits without
    // noting that one was non-zero fails here.
    std::string au_dessus = texte + std::string(2000, '0') + "1";
    Flux f1(texte), f2(au_dessus);
    double v1 = 0, v2 = 0;
    ASSERT_EQ(lire_double(f1, v1), Lecture::Ok);
    ASSERT_EQ(lire_double(f2, v2), Lecture::Ok);
    EXPECT_EQ(v1, 1.0);
    EXPECT_EQ(v2, 1.0000000000000002);
    // 301 digits and no exponent: the size comes from the digit count alone, far past what a
    // 64-bit integer can gather.
    std::string long_entier = "1" + std::string(300, '0') + " ";
    Flux f3(long_entier);
    double v3 = 0;
    ASSERT_EQ(lire_double(f3, v3), Lecture::Ok);
    EXPECT_EQ(v3, 1e300);
}

// The length reported is that of the word in the input, not of the stored part. With 6 bytes,
// "abcdefghij" gives n = 10 and "abcde" plus the terminator, and the stream still moves past the
// whole word, so its tail is not taken for the next answer.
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
        // The filler makes a missing terminator show: the comparison below would run on into the
        // '#' bytes.
        std::memset(tampon, '#', sizeof tampon);
        std::size_t n = 0;
        ASSERT_EQ(lire_mot(flux, tampon, n), Lecture::Ok) << c.entree;
        EXPECT_EQ(n, c.longueur);
        EXPECT_EQ(std::string_view(tampon), c.stocke);
        EXPECT_EQ(reste(flux), c.reste);
    }
    // Blanks alone are the end of the input, not a failed conversion.
    Flux vide("  \n ");
    char tampon[4];
    std::size_t n = 0;
    EXPECT_EQ(lire_mot(vide, tampon, n), Lecture::Fin);
}

TEST(ViderLigne, JusquAuSautDeLigneInclusOuLaFin) {
    struct {
        std::string_view entree;
        std::string_view reste;
    } const cas[] = {
        {"reste 1 2\nsuite\n", "suite\n"},
        {"\n\nx", "\nx"},
        {"\r\nx", "x"},  // a carriage return does not end the line
        {"sans saut de ligne", ""},
        {"", ""},
    };
    // Only the first line break goes: "\n\nx" keeps its second one. Without any line break the
    // call stops at the end of the input, and empty input is accepted.
    for (const auto& c : cas) {
        Flux flux(c.entree);
        vider_ligne(flux);
        EXPECT_EQ(reste(flux), c.reste) << c.entree;
    }
}

}  // namespace
}  // namespace boutique
