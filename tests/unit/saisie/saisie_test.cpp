/*
 * Exercises saisie_validee, which prompts, reads a value, tests it against a rule and tries again
 * after printing an error. Input comes from a pipe already filled and closed; the tests look at
 * the printed text, the value obtained and the bytes left unread.
 */
#include "interface/saisie/saisie.h"

#include <gtest/gtest.h>

#include "plafond.h"

#include "support/entree.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace boutique {
namespace {

using essai::Entree;
using essai::reste;

constexpr Invite POSITIF{
    .texte = "P: ",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "E: ",
};

// abc fails to convert and 0 breaks the rule; in both cases the rest of the line goes too, so 4
// and 5 are not taken as answers. The blank line is skipped, 7 is accepted and " 8" stays for the
// next read.
TEST(SaisieValidee, ErreurPuisLigneJeteeSansRepeterLInvite) {
    Entree entree("abc 4\n0 5\n\n  7 8\n");
    Console console(entree.fd());
    std::int32_t v = 0;
    ::testing::internal::CaptureStdout();
    saisie_validee(console, POSITIF, v);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "P: E: E: ");
    EXPECT_EQ(v, 7);
    EXPECT_EQ(reste(console.flux()), " 8\n");
}

// With videe set, accepting 3 also drops " 9" and its line feed, so reading resumes at suite.
TEST(SaisieValidee, InviteRepeteeEtResteDeLigneJete) {
    Invite invite = POSITIF;
    invite.repetee = true;
    invite.videe = true;
    Entree entree("-1\n3 9\nsuite\n");
    Console console(entree.fd());
    std::int32_t v = 0;
    ::testing::internal::CaptureStdout();
    saisie_validee(console, invite, v);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "P: E: P: ");
    EXPECT_EQ(v, 3);
    EXPECT_EQ(reste(console.flux()), "suite\n");
}

void menu() { std::printf("[menu]"); }

// The line holding x is dropped; after 12 is accepted, " reste" stays unread although videe is
// set, with videe_apres_controle false.
TEST(SaisieValidee, ApresUnControleEchoueEtActionAvantErreur) {
    Invite invite = POSITIF;
    invite.avant_erreur = menu;
    invite.videe = true;
    invite.videe_apres_controle = false;
    Entree entree("x\n12 reste\n");
    Console console(entree.fd());
    float v = 0;
    invite.format = Format::Reel;
    ::testing::internal::CaptureStdout();
    saisie_validee(console, invite, v, Depart::ApresControle);
    std::fflush(stdout);
    // No prompt first; the menu comes before each error text; the line is kept.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[menu]E: ");
    EXPECT_EQ(v, 12.0f);
    EXPECT_EQ(reste(console.flux()), " reste\n");
}

TEST(SaisieValidee, MotLuEnEntier) {
    constexpr Invite MOT{.texte = "M: ", .format = Format::Mot};
    Entree entree("  motdepasse-bien-trop-long suite\n");
    Console console(entree.fd());
    char mot[6];
    ::testing::internal::CaptureStdout();
    // The array holds 5 letters and a NUL, but the result is the full length, 25, so a caller can
    // detect the cut.
    EXPECT_EQ(saisie_validee(console, MOT, mot), 25u);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "M: ");
    EXPECT_EQ(std::string(mot), "motde");
    EXPECT_EQ(reste(console.flux()), " suite\n");
}

TEST(SaisieValideeFin, FinDEntreeTermineAvecLeStatutZero) {
    // The error text of a failed conversion once, then the next read ends the run.
    EXPECT_EXIT(
        {
            essai::sortie_vers_un_fichier();
            Entree entree("-");
            Console console(entree.fd());
            std::int32_t v = 0;
            saisie_validee(console, POSITIF, v);
            std::fprintf(stderr, "pas ici");
        },
        ::testing::ExitedWithCode(0), "^$");
    // A number ended by the end of input rather than a line feed is still accepted. Status 3 tells
    // this exit from the console's own, which is 0.
    EXPECT_EXIT(
        {
            essai::sortie_vers_un_fichier();
            Entree entree("12");
            Console console(entree.fd());
            std::int32_t v = 0;
            saisie_validee(console, POSITIF, v);
            std::fprintf(stderr, "accepte %d", v);
            std::fflush(stderr);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "accepte 12");
}

}  // namespace
}  // namespace boutique
