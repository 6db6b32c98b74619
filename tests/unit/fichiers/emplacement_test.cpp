// Which symbolic links a load or a save follows: a link counts only when it belongs to
// the user running the program or to the owner of what it leads to, at every step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core_logic/fichiers/emplacement.h"
#include "support/dossier.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

constexpr uid_t BOUTIQUE = 4100;  // the shop's account, owner of the folders
constexpr uid_t AUTRE = 4242;     // another user who may write into them

struct Lien {
    const char* chemin;
    const char* cible;
    uid_t proprietaire;  // 0: the test's own user
};

struct CasLien {
    const char* nom;
    std::vector<Lien> liens;
    const char* chemin;   // what the program asks for
    int attendu;          // localiser's result
    const char* refuse;   // the link named on standard error, or nullptr
};

void PrintTo(const CasLien& cas, std::ostream* os) { *os << cas.nom; }

// Folders and files of the shop: ailleurs/ and donnee/ hold the shop's files, prive/ a
// file of another account than the shop's.
class LiensSuivis : public essai::AvecDossierDonnee, public ::testing::WithParamInterface<CasLien> {
protected:
    void SetUp() override {
        essai::AvecDossierDonnee::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make links and files of other users";
        fs::create_directories("ailleurs");
        fs::create_directories("prive");
        ecrire("ailleurs/client.txt", "1 1.00 0\n");
        ecrire("prive/fichier", "secret\n");
        ecrire("donnee/de_l_autre", "1 1.00 0\n");
        for (const char* chemin : {"donnee", "ailleurs", "ailleurs/client.txt"})
            ASSERT_EQ(::lchown(chemin, BOUTIQUE, BOUTIQUE), 0);
        // A file the other user made in the shared folder: theirs, as a new file is.
        ASSERT_EQ(::lchown("donnee/de_l_autre", AUTRE, BOUTIQUE), 0);
    }
};

TEST_P(LiensSuivis, SuivisSeulementPourLeurProprietaireOuCeluiDeLaCible) {
    const CasLien& cas = GetParam();
    for (const Lien& lien : cas.liens) {
        fs::remove_all(lien.chemin);
        fs::create_symlink(lien.cible, lien.chemin);
        ASSERT_EQ(::lchown(lien.chemin, lien.proprietaire, lien.proprietaire), 0);
    }
    Emplacement lieu;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(localiser(cas.chemin, lieu), cas.attendu);
    std::string erreur = ::testing::internal::GetCapturedStderr();
    if (cas.refuse != nullptr) {
        EXPECT_EQ(erreur, "Lien symbolique refusé : " + std::string(cas.refuse) +
                              " appartient à l'utilisateur " + std::to_string(AUTRE) +
                              ", ni à vous ni au propriétaire de sa cible.\n");
    } else {
        EXPECT_EQ(erreur, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LiensSuivis,
    ::testing::Values(
        CasLien{"lien_de_l_autre_vers_un_fichier_d_autrui",
                {{"donnee/client.txt", "../prive/fichier", AUTRE}}, "donnee/client.txt", EACCES,
                "donnee/client.txt"},
        CasLien{"lien_de_l_autre_pendant", {{"donnee/client.txt", "../prive/nouveau", AUTRE}},
                "donnee/client.txt", EACCES, "donnee/client.txt"},
        CasLien{"lien_de_l_autre_vers_son_propre_fichier",
                {{"donnee/client.txt", "de_l_autre", AUTRE}}, "donnee/client.txt", 0, nullptr},
        CasLien{"lien_du_proprietaire_de_la_cible",
                {{"donnee/client.txt", "../ailleurs/client.txt", BOUTIQUE}}, "donnee/client.txt",
                0, nullptr},
        CasLien{"lien_pendant_du_proprietaire_du_dossier",
                {{"donnee/client.txt", "../ailleurs/nouveau.txt", BOUTIQUE}},
                "donnee/client.txt", 0, nullptr},
        CasLien{"lien_de_l_utilisateur_courant",
                {{"donnee/client.txt", "../prive/fichier", 0}}, "donnee/client.txt", 0, nullptr},
        // A folder's link is judged by the folder it leads to, whoever owns the file.
        CasLien{"dossier_lie_par_la_boutique",
                {{"lien_donnee", "donnee", BOUTIQUE}}, "lien_donnee/de_l_autre", 0, nullptr},
        CasLien{"dossier_lie_par_l_autre", {{"lien_donnee", "prive", AUTRE}},
                "lien_donnee/fichier", EACCES, "lien_donnee"},
        CasLien{"chaine_avec_un_maillon_de_l_autre",
                {{"donnee/etape", "../prive/fichier", AUTRE},
                 {"donnee/client.txt", "etape", 0}},
                "donnee/client.txt", EACCES, "donnee/etape"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

TEST(Emplacement, LeDossierEtLeNomQuiTiennentVraimentLeFichier) {
    essai::DossierTemporaire dossier("boutique-emplacement");
    ASSERT_TRUE(dossier.cree());
    fs::create_directories(dossier.chemin() / "a/b");
    fs::create_symlink("a/b", dossier.chemin() / "raccourci");
    Emplacement lieu;
    const std::string chemin = (dossier.chemin() / "raccourci/./client.txt").string();
    ASSERT_EQ(localiser(chemin.c_str(), lieu), 0);
    EXPECT_STREQ(lieu.nom, "client.txt");
    struct stat vu {};
    struct stat attendu {};
    ASSERT_EQ(::fstat(lieu.dossier.fd(), &vu), 0);
    ASSERT_EQ(::stat((dossier.chemin() / "a/b").c_str(), &attendu), 0);
    EXPECT_EQ(vu.st_ino, attendu.st_ino);
    // A folder asked for as "folder/." is that folder itself, named ".".
    const std::string lui_meme = (dossier.chemin() / "raccourci/.").string();
    ASSERT_EQ(localiser(lui_meme.c_str(), lieu), 0);
    EXPECT_STREQ(lieu.nom, ".");
    ASSERT_EQ(::fstat(lieu.dossier.fd(), &vu), 0);
    EXPECT_EQ(vu.st_ino, attendu.st_ino);
}

}  // namespace
}  // namespace boutique
