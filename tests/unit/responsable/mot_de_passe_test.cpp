/*
 * Pins how the password in donnee/mdp.txt is saved, replaced and checked, through return codes,
 * exact file bytes, permissions and messages on standard error. The file holds the word with its
 * bytes shifted by an offset, then a space and that offset; a check shifts the typed word by the
 * stored offset and compares the two shifted forms. Both operations work on the caller's string in
 * place, so the tests build a new string or reset it before using the word again. The fixture
 * supplies a fresh working folder and a known umask.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "support/dossier.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/responsable/mot_de_passe.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

constexpr const char* MDP = "donnee/mdp.txt";

// Each test runs in a fresh folder holding an empty donnee/.
class FichierMdp : public essai::AvecDossierDonnee {
protected:
    void SetUp() override {
        AvecDossierDonnee::SetUp();
        // A fixed 022 would give 0644 to a file created with 0666, so a mode of 0600 must come
        // from the save and not from a strict umask in the calling shell. The mask belongs to the
        // whole process, hence the restore in TearDown.
        masque_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(masque_);
        AvecDossierDonnee::TearDown();
    }

    static void ecrire(const std::string& contenu) { AvecDossierDonnee::ecrire(MDP, contenu); }
    static std::string lire() { return AvecDossierDonnee::lire(MDP); }
    static mode_t droits() {
        struct stat s {};
        EXPECT_EQ(::stat(MDP, &s), 0);
        return s.st_mode & 07777;
    }
    // Takes a copy, so the shift done by decodageMDP does not reach the caller's word.
    static std::int32_t verifier(std::string mot) { return decodageMDP(mot); }

    mode_t masque_ = 0;
};

TEST_F(FichierMdp, EnregistreLeMotDecaleSansFinDeLigneEnModeProprietaire) {
    std::string mot = "abc";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(enregistrerMotDePasse(mot, 3), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lire(), "def 3");
    EXPECT_EQ(mot, "def");  // shifted in place
#ifndef _WIN32  // no POSIX modes there: a new file takes its folder's permissions
    EXPECT_EQ(droits(), 0600);
#endif
    EXPECT_EQ(fs::directory_iterator("donnee")->path().filename(), "mdp.txt");
    // A single entry shows that the save leaves no working file beside mdp.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator("donnee"), fs::directory_iterator()), 1);
}

// POSIX modes only: on Windows the system's replace keeps the file's security itself.
#ifndef _WIN32
// Whatever the old file allowed, the new one is its owner's alone.
TEST_F(FichierMdp, RemplacementEnModeProprietaireQuelsQueSoientLesDroits) {
    ecrire("ancien 1");
    ::chmod(MDP, 0664);
    std::string mot = "Zut99";
    EXPECT_EQ(enregistrerMotDePasse(mot, 0), 0);
    EXPECT_EQ(lire(), "Zut99 0");
    EXPECT_EQ(droits(), 0600);
}
#endif

TEST_F(FichierMdp, UnMotEnregistreEstReconnu) {
    for (const char* clair : {"secret", "Mot2Passe!", "\xC3\xA9t\xC3\xA9", "abcdefghijklmnopqrst"}) {
        for (std::int32_t decalage : {0, 1, 25, 26, 1000}) {
            std::string mot = clair;
            // Stops here on failure, since the checks below would otherwise read the file left by
            // the previous offset.
            ASSERT_EQ(enregistrerMotDePasse(mot, decalage), 0);
            EXPECT_EQ(verifier(clair), MDP_CORRECT) << clair << " " << decalage;
            // With the 20-letter word this makes 21 bytes, which must be refused and not cut back
            // to the word that matches.
            EXPECT_EQ(verifier(std::string(clair) + "x"), MDP_INCORRECT) << clair;
        }
    }
}

struct CasLecture {
    const char* nom;
    const char* fichier;
    const char* tape;
    std::int32_t attendu;
};

void PrintTo(const CasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureMdp : public FichierMdp, public ::testing::WithParamInterface<CasLecture> {};

// With "tfdsfu 1" on disk, typing secret gives tfdsfu and matches, while typing tfdsfu gives
// ugetgv and fails. A file without a word, or whose offset is missing, not a number or too big for
// 32 bits, such as 99999999999, counts as absent, without a message.
TEST_P(LectureMdp, CompareLesFormesDecalees) {
    const CasLecture& cas = GetParam();
    ecrire(cas.fichier);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(verifier(cas.tape), cas.attendu);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureMdp,
    ::testing::Values(
        CasLecture{"Correct", "def 3", "abc", MDP_CORRECT},
        CasLecture{"DecalageNul", "secret 0", "secret", MDP_CORRECT},
        CasLecture{"FinDeLigneEtBlancs", "  tfdsfu \t\n 1\n", "secret", MDP_CORRECT},
        CasLecture{"SigneExplicite", "tfdsfu +1", "secret", MDP_CORRECT},
        CasLecture{"DecalageNegatif", "`@ -1", "aA", MDP_CORRECT},
        CasLecture{"ResteIgnore", "tfdsfu 1 et la suite", "secret", MDP_CORRECT},
        CasLecture{"CasseDifferente", "tfdsfu 1", "Secret", MDP_INCORRECT},
        CasLecture{"Prefixe", "tfdsfu 1", "secre", MDP_INCORRECT},
        CasLecture{"Prolonge", "tfdsfu 1", "secrets", MDP_INCORRECT},
        CasLecture{"MotEnClair", "tfdsfu 1", "tfdsfu", MDP_INCORRECT},
        // A stored word over the limit never matches, not even its first 20 bytes.
        CasLecture{"MotStockeTropLong", "abcdefghijklmnopqrstu 0", "abcdefghijklmnopqrst",
                   MDP_INCORRECT},
        CasLecture{"MotStockeTresLong", "abcdefghijklmnopqrstuvwxyzabcdefghij 0",
                   "abcdefghijklmnopqrstuvwxyzabcdefghij", MDP_INCORRECT},
        CasLecture{"MotStockeDeVingt", "abcdefghijklmnopqrst 0", "abcdefghijklmnopqrst",
                   MDP_CORRECT},
        CasLecture{"Vide", "", "secret", MDP_FICHIER_ABSENT},
        CasLecture{"BlancsSeulement", " \n\t", "secret", MDP_FICHIER_ABSENT},
        CasLecture{"SansDecalage", "tfdsfu", "secret", MDP_FICHIER_ABSENT},
        CasLecture{"DecalageNonNumerique", "tfdsfu un", "secret", MDP_FICHIER_ABSENT},
        CasLecture{"DecalageHorsBornes", "tfdsfu 99999999999", "secret", MDP_FICHIER_ABSENT}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(FichierMdp, FichierAbsentOuIllisible) {
    EXPECT_EQ(verifier("secret"), MDP_FICHIER_ABSENT);
    // On POSIX systems a folder can often be opened for reading and fails at the first read, so
    // this may take another path than the missing file.
    fs::create_directory(MDP);
    EXPECT_EQ(verifier("secret"), MDP_FICHIER_ABSENT);
    fs::remove(MDP);
    fs::remove("donnee");
    EXPECT_EQ(verifier("secret"), MDP_FICHIER_ABSENT);
}

TEST_F(FichierMdp, LeMotTapeEstDecaleChezLAppelant) {
    ecrire("tfdsfu 1");
    std::string mot = "secret";
    EXPECT_EQ(decodageMDP(mot), MDP_CORRECT);
    EXPECT_EQ(mot, "tfdsfu");
}

// Cut to MDP_LONGUEUR_MAX + 1 bytes, a long typed word still fails against a 20-byte one.
TEST_F(FichierMdp, UnMotTapeDeVingtEtUnOctetsNeCorrespondJamais) {
    ecrire("abcdefghijklmnopqrst 0");
    std::string mot = "abcdefghijklmnopqrst";
    // The offset of 0 leaves this byte as NUL: a comparison that stops at a NUL would see the 20
    // matching letters and accept.
    mot.push_back('\0');
    EXPECT_EQ(decodageMDP(mot), MDP_INCORRECT);
}

TEST_F(FichierMdp, ConfirmationDifferenteNeToucheRien) {
    ecrire("tfdsfu 1");
    for (const char* confirmation : {"secreT", "secre", "secrets", ""}) {
        std::string nouveau = "secret";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(verifModifMDP(nouveau, std::string(confirmation), 4), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "\tLes mot de passe ne sont pas identiques !\n");
        // The file holds the same word as nouveau, but a save with offset 4 would have written
        // "wigvix 4", so a wrongful write still shows.
        EXPECT_EQ(lire(), "tfdsfu 1");
    }
}

TEST_F(FichierMdp, ConfirmationIdentiqueEnregistre) {
    std::string nouveau = "Patron";
    EXPECT_EQ(verifModifMDP(nouveau, std::string("Patron"), 2), 0);
    EXPECT_EQ(lire(), "Rcvtqp 2");
    EXPECT_EQ(verifier("Patron"), MDP_CORRECT);
}

// Root ignores permission bits, so the save is made impossible by the tree itself.
TEST_F(FichierMdp, EcritureImpossible) {
    // An empty folder under the file's name cannot be replaced by a regular file, so the save
    // fails.
    fs::create_directory(MDP);
    std::string mot = "secret";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(verifModifMDP(mot, std::string("secret"), 1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n");
    EXPECT_TRUE(fs::is_directory(MDP));
    EXPECT_TRUE(fs::is_empty(MDP));
    EXPECT_EQ(std::distance(fs::directory_iterator("donnee"), fs::directory_iterator()), 1);

    fs::remove(MDP);
    fs::remove("donnee");
    mot = "secret";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(enregistrerMotDePasse(mot, 1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Erreur lors de l'ouverture du fichier.\n");
    // The save must not create the missing folder itself.
    EXPECT_FALSE(fs::exists("donnee"));
}

}  // namespace
}  // namespace boutique
