// A name from the file system reaches the terminal with its control bytes and its invalid
// UTF-8 written out, every valid character kept.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core_logic/format/echappement.h"

namespace boutique {
namespace {

struct CasNom {
    const char* nom;
    std::string_view brut;
    const char* attendu;
};

void PrintTo(const CasNom& cas, std::ostream* os) { *os << cas.nom; }

class Echappement : public ::testing::TestWithParam<CasNom> {};

TEST_P(Echappement, OctetsDeControleEtUtf8Invalide) {
    const CasNom& cas = GetParam();
    char sortie[taille_echappee(64)];
    echapper_nom(cas.brut, sortie, sizeof sortie);
    EXPECT_STREQ(sortie, cas.attendu);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    , Echappement,
    ::testing::Values(
        CasNom{"ordinaire", "donnee/client.txt", "donnee/client.txt"},
        CasNom{"titre_de_terminal", "\x1b]0;root\a", "\\x1b]0;root\\x07"},
        CasNom{"effacement", "a\x1b[2Jb", "a\\x1b[2Jb"},
        CasNom{"fin_de_ligne_et_suppression", "a\nb\rc\x7f", "a\\x0ab\\x0dc\\x7f"},
        CasNom{"octet_nul", "a\0b"sv, "a\\x00b"},
        CasNom{"accents_gardes", "caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x9b\x92",
               "caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x9b\x92"},
        CasNom{"suite_coupee", "x\xc3", "x\\xc3"},
        CasNom{"continuation_seule", "\x80z", "\\x80z"},
        CasNom{"forme_trop_longue", "\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
        CasNom{"demi_code_utf16", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        CasNom{"au_dela_de_10ffff", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        // Valid UTF-8, but a C1 control: some terminals take U+009B for an escape.
        CasNom{"controle_c1", "\xc2\x9b" "2J\xc2\xa0", "\\xc2\\x9b2J\xc2\xa0"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// Too small a buffer cuts before an escape or a character, never inside one.
TEST(EchappementCoupe, JamaisAuMilieuDUnOctetEchappe) {
    char sortie[6];
    echapper_nom("ab\x1b" "cd", sortie, sizeof sortie);
    EXPECT_STREQ(sortie, "ab");
    echapper_nom("a\xc3\xa9\xc3\xa9", sortie, sizeof sortie);
    EXPECT_STREQ(sortie, "a\xc3\xa9\xc3\xa9");
    char petit[3];
    echapper_nom("a\xc3\xa9", petit, sizeof petit);
    EXPECT_STREQ(petit, "a");
}

}  // namespace
}  // namespace boutique
