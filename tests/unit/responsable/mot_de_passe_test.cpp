#include <gtest/gtest.h>

#include <ostream>

#include "support/dossier.h"
#include "support/echec.h"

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
    static std::int32_t verifier(std::string mot) {
        return decodageMDP(DossierDonnee("donnee"), mot);
    }

    mode_t masque_ = 0;
};

TEST_F(FichierMdp, EnregistreLeMotDecaleSansFinDeLigneEnModeProprietaire) {
    std::string mot = "abc";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(enregistrerMotDePasse(DossierDonnee("donnee"), mot, 3), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lire(), "def 3");
    EXPECT_EQ(mot, "def");  // shifted in place
#ifndef _WIN32  // no POSIX modes there: a new file takes its folder's permissions
    EXPECT_EQ(droits(), 0600);
#endif
    EXPECT_EQ(fs::directory_iterator("donnee")->path().filename(), "mdp.txt");
    EXPECT_EQ(std::distance(fs::directory_iterator("donnee"), fs::directory_iterator()), 1);
}

// POSIX modes only: on Windows the system's replace keeps the file's security itself.
// Whatever bits the file had, the new password is its owner's alone.
#ifndef _WIN32
TEST_F(FichierMdp, RemplacementRendLeFichierPrive) {
    for (mode_t avant : {0600, 0640, 0660, 0666, 0604, 0400}) {
        ecrire("ancien 1");
        ::chmod(MDP, avant);
        std::string mot = "Zut99";
        EXPECT_EQ(enregistrerMotDePasse(DossierDonnee("donnee"), mot, 0), 0) << std::oct << avant;
        EXPECT_EQ(lire(), "Zut99 0");
        EXPECT_EQ(droits(), 0600) << "from " << std::oct << avant;
        fs::remove(MDP);
    }
}
#endif

TEST_F(FichierMdp, UnMotEnregistreEstReconnu) {
    for (const char* clair : {"secret", "Mot2Passe!", "\xC3\xA9t\xC3\xA9", "abcdefghijklmnopqrst"}) {
        for (std::int32_t decalage : {0, 1, 25, 26, 1000}) {
            std::string mot = clair;
            ASSERT_EQ(enregistrerMotDePasse(DossierDonnee("donnee"), mot, decalage), 0);
            EXPECT_EQ(verifier(clair), MDP_CORRECT) << clair << " " << decalage;
            EXPECT_EQ(verifier(std::string(clair) + "x"), MDP_INCORRECT) << clair;
        }
    }
}

constexpr const char* MAL_FORME =
    "donnee/mdp.txt ne contient pas un mot suivi d'un entier : il n'est pas utilis\xC3\xA9.\n";

struct CasLecture {
    const char* nom;
    const char* fichier;
    const char* tape;
    std::int32_t attendu;
    const char* erreur = "";  // what standard error says
};

void PrintTo(const CasLecture& cas, std::ostream* os) { *os << cas.nom; }

class LectureMdp : public FichierMdp, public ::testing::WithParamInterface<CasLecture> {};

TEST_P(LectureMdp, CompareLesFormesDecalees) {
    const CasLecture& cas = GetParam();
    ecrire(cas.fichier);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(verifier(cas.tape), cas.attendu);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), cas.erreur);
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
        CasLecture{"Vide", "", "secret", MDP_FICHIER_ABSENT, MAL_FORME},
        CasLecture{"BlancsSeulement", " \n\t", "secret", MDP_FICHIER_ABSENT, MAL_FORME},
        CasLecture{"SansDecalage", "tfdsfu", "secret", MDP_FICHIER_ABSENT, MAL_FORME},
        CasLecture{"DecalageNonNumerique", "tfdsfu un", "secret", MDP_FICHIER_ABSENT,
                   MAL_FORME},
        CasLecture{"DecalageHorsBornes", "tfdsfu 99999999999", "secret", MDP_FICHIER_ABSENT,
                   MAL_FORME}),
    [](const auto& info) { return std::string(info.param.nom); });

// A file the login cannot use: one line on standard error says why.
struct CasRefus {
    const char* nom;
    void (*preparer)();
    const char* erreur;
};

void PrintTo(const CasRefus& cas, std::ostream* os) { *os << cas.nom; }

class RefusMdp : public FichierMdp, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusMdp, DitPourquoi) {
    GetParam().preparer();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(verifier("secret"), MDP_FICHIER_ABSENT);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().erreur);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

#ifndef _WIN32
// The right password in a file its group or others may write: still refused.
void ecrire_en_mode(mode_t mode) {
    std::ofstream(MDP, std::ios::binary) << "tfdsfu 1";
    ::chmod(MDP, mode);
}
#endif

const CasRefus CAS_REFUS[] = {
    {"Absent", [] {}, "Impossible d'ouvrir donnee/mdp.txt (No such file or directory).\n"},
    {"Dossier", [] { fs::create_directory(MDP); },
     "Impossible d'ouvrir donnee/mdp.txt (Is a directory).\n"},
    {"SansDossierDonnee", [] { fs::remove("donnee"); },
     "Impossible d'ouvrir donnee/mdp.txt (No such file or directory).\n"},
#ifndef _WIN32
    {"GroupePeutEcrire", [] { ecrire_en_mode(0660); },
     "donnee/mdp.txt est modifiable par d'autres utilisateurs (mode 660) : il n'est pas "
     "utilis\xC3\xA9 (chmod 600 donnee/mdp.txt).\n"},
    {"AutresPeuventEcrire", [] { ecrire_en_mode(0602); },
     "donnee/mdp.txt est modifiable par d'autres utilisateurs (mode 602) : il n'est pas "
     "utilis\xC3\xA9 (chmod 600 donnee/mdp.txt).\n"},
    // The program's own refusal is told once, without a second reason.
    {"Fifo", [] { ::mkfifo(MDP, 0600); },
     "donnee/mdp.txt n'est pas un fichier ordinaire : il n'est pas utilis\xC3\xA9.\n"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cas, RefusMdp, ::testing::ValuesIn(CAS_REFUS),
                         [](const auto& info) { return std::string(info.param.nom); });

#ifndef _WIN32
// Read-only for everyone, or readable by the group: nobody else may write it, so it counts.
TEST_F(FichierMdp, LectureParLesAutresAdmise) {
    for (mode_t mode : {0400, 0640, 0644}) {
        ecrire("tfdsfu 1");
        ::chmod(MDP, mode);
        EXPECT_EQ(verifier("secret"), MDP_CORRECT) << std::oct << mode;
        fs::remove(MDP);
    }
}
#endif

TEST_F(FichierMdp, LeMotTapeEstDecaleChezLAppelant) {
    ecrire("tfdsfu 1");
    std::string mot = "secret";
    EXPECT_EQ(decodageMDP(DossierDonnee("donnee"), mot), MDP_CORRECT);
    EXPECT_EQ(mot, "tfdsfu");
}

// Cut to MDP_LONGUEUR_MAX + 1 bytes, a long typed word still fails against a 20-byte one.
TEST_F(FichierMdp, UnMotTapeDeVingtEtUnOctetsNeCorrespondJamais) {
    ecrire("abcdefghijklmnopqrst 0");
    std::string mot = "abcdefghijklmnopqrst";
    mot.push_back('\0');
    EXPECT_EQ(decodageMDP(DossierDonnee("donnee"), mot), MDP_INCORRECT);
}

TEST_F(FichierMdp, ConfirmationDifferenteNeToucheRien) {
    ecrire("tfdsfu 1");
    for (const char* confirmation : {"secreT", "secre", "secrets", ""}) {
        std::string nouveau = "secret";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(verifModifMDP(DossierDonnee("donnee"), nouveau, std::string(confirmation), 4), MDP_NON_IDENTIQUES);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "\tLes mot de passe ne sont pas identiques !\n");
        EXPECT_EQ(lire(), "tfdsfu 1");
    }
}

TEST_F(FichierMdp, ConfirmationIdentiqueEnregistre) {
    std::string nouveau = "Patron";
    EXPECT_EQ(verifModifMDP(DossierDonnee("donnee"), nouveau, std::string("Patron"), 2), 0);
    EXPECT_EQ(lire(), "Rcvtqp 2");
    EXPECT_EQ(verifier("Patron"), MDP_CORRECT);
}

// Root ignores permission bits, so the save is made impossible by the tree itself.
TEST_F(FichierMdp, EcritureImpossible) {
    fs::create_directory(MDP);
    std::string mot = "secret";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(verifModifMDP(DossierDonnee("donnee"), mot, std::string("secret"), 1), MDP_NON_ENREGISTRE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Erreur lors de l'ouverture du fichier.\n" +
                  essai::echec_enregistrement(MDP, "Is a directory"));
    EXPECT_TRUE(fs::is_directory(MDP));
    EXPECT_TRUE(fs::is_empty(MDP));
    EXPECT_EQ(std::distance(fs::directory_iterator("donnee"), fs::directory_iterator()), 1);

    fs::remove(MDP);
    fs::remove("donnee");
    mot = "secret";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(enregistrerMotDePasse(DossierDonnee("donnee"), mot, 1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Erreur lors de l'ouverture du fichier.\n" +
                  essai::echec_enregistrement(MDP, "No such file or directory"));
    EXPECT_FALSE(fs::exists("donnee"));
}

}  // namespace
}  // namespace boutique
