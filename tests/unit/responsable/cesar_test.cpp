#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "core_logic/responsable/mot_de_passe.h"

namespace boutique {
namespace {

struct CasDecalage {
    const char* mot;
    std::int32_t decalage;
    const char* attendu;
};

void PrintTo(const CasDecalage& cas, std::ostream* os) { *os << cas.mot << " + " << cas.decalage; }

class DecalageCesar : public ::testing::TestWithParam<CasDecalage> {};

TEST_P(DecalageCesar, DecaleLesLettresSeulement) {
    const CasDecalage& cas = GetParam();
    std::string mot = cas.mot;
    chiffrementCesar(mot, cas.decalage);
    EXPECT_EQ(mot, cas.attendu);
}

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cas, DecalageCesar,
    ::testing::Values(
        CasDecalage{"secret", 0, "secret"},
        CasDecalage{"abc", 1, "bcd"},
        CasDecalage{"xyz", 3, "abc"},
        CasDecalage{"Zz", 1, "Aa"},
        CasDecalage{"MotDePasse", 26, "MotDePasse"},
        CasDecalage{"MotDePasse", 52, "MotDePasse"},
        CasDecalage{"abz", 27, "bca"},
        CasDecalage{"a1-b.C!", 2, "c1-d.E!"},
        // UTF-8 bytes of an accented letter are not letters: "é" stays 0xC3 0xA9.
        CasDecalage{"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9u\xC3\xA9"},
        // Negative shifts: the remainder keeps the sign and leaves the alphabet.
        CasDecalage{"b", -1, "a"},
        CasDecalage{"a", -1, "`"},
        CasDecalage{"A", -1, "@"},
        CasDecalage{"a", -26, "a"},
        CasDecalage{"a", -27, "`"},
        CasDecalage{"z", -25, "a"},
        CasDecalage{"Hello", -8, "@]ddg"},
        // Extreme shifts: the sum must not overflow.
        CasDecalage{"az", MAX, "xw"},
        CasDecalage{"az", MIN, "IH"},
        CasDecalage{"AZ", MIN, ")("},
        CasDecalage{"", 5, ""}));

// The login compares shifted forms: "deciphering" shifts forward too, never back.
TEST(DechiffrerCesar, DecaleDansLeMemeSensQueLeChiffrement) {
    std::string mot = "aZ";
    dechiffrerCesar(mot, 1);
    EXPECT_EQ(mot, "bA");
}

TEST(DecalageCesarPortee, NeToucheQueLesOctetsDuMot) {
    std::string tampon = "abcdef";
    chiffrementCesar(std::span<char>(tampon.data(), 3), 1);
    EXPECT_EQ(tampon, "bcddef");
}

}  // namespace
}  // namespace boutique
