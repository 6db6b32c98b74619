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

// Valid characters that reorder or break the line a terminal shows: escaped like controls,
// byte by byte. Their neighbours, ordinary characters, are kept.
INSTANTIATE_TEST_SUITE_P(
    MarquesDAffichage, Echappement,
    ::testing::Values(
        CasNom{"lre_202a", "a\u202a", "a\\xe2\\x80\\xaa"},
        CasNom{"rle_202b", "a\u202b", "a\\xe2\\x80\\xab"},
        CasNom{"pdf_202c", "a\u202c", "a\\xe2\\x80\\xac"},
        CasNom{"lro_202d", "a\u202d", "a\\xe2\\x80\\xad"},
        CasNom{"rlo_202e", "txt\u202eexe", "txt\\xe2\\x80\\xaeexe"},
        CasNom{"lri_2066", "a\u2066", "a\\xe2\\x81\\xa6"},
        CasNom{"rli_2067", "a\u2067", "a\\xe2\\x81\\xa7"},
        CasNom{"fsi_2068", "a\u2068", "a\\xe2\\x81\\xa8"},
        CasNom{"pdi_2069", "a\u2069", "a\\xe2\\x81\\xa9"},
        CasNom{"lrm_200e", "a\u200e", "a\\xe2\\x80\\x8e"},
        CasNom{"rlm_200f", "a\u200f", "a\\xe2\\x80\\x8f"},
        CasNom{"alm_061c", "a\u061c", "a\\xd8\\x9c"},
        CasNom{"ligne_2028", "a\u2028b", "a\\xe2\\x80\\xa8b"},
        CasNom{"paragraphe_2029", "a\u2029b", "a\\xe2\\x80\\xa9b"},
        CasNom{"bom_feff", "\ufeffa", "\\xef\\xbb\\xbfa"},
        // Just outside each range.
        CasNom{"voisins_gardes", "\u061b\u200d\u2027\u202f\u2065\u206a\ufefe",
               "\u061b\u200d\u2027\u202f\u2065\u206a\ufefe"}),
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
