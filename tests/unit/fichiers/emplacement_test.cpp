// Which symbolic links a load or a save follows: a link counts only when it belongs to
// the user running the program or to the owner of what it leads to (for a file, of the
// file and of the folder holding it), at every step; the data folder itself included.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

// Folders and files of the shop: ailleurs/ and donnee/ hold the shop's files, prive/ is
// root's, with a file of root's and one of the other user's (as a mail spool holds),
// a_l_autre/ is the other user's own folder with a file of theirs.
class LiensSuivis : public essai::AvecDossierDonnee, public ::testing::WithParamInterface<CasLien> {
protected:
    void SetUp() override {
        essai::AvecDossierDonnee::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make links and files of other users";
        fs::create_directories("ailleurs");
        fs::create_directories("prive");
        fs::create_directories("a_l_autre");
        ecrire("ailleurs/client.txt", "1 1.00 0\n");
        ecrire("prive/fichier", "secret\n");
        ecrire("prive/sien", "1 1.00 0\n");
        ecrire("a_l_autre/sien", "1 1.00 0\n");
        for (const char* chemin : {"prive/sien", "a_l_autre", "a_l_autre/sien"})
            ASSERT_EQ(::lchown(chemin, AUTRE, AUTRE), 0);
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
    // The data folder is the path's first name, opened as the run opens it at the start.
    const std::string dossier(cas.chemin, std::strchr(cas.chemin, '/'));
    Emplacement lieu;
    ::testing::internal::CaptureStderr();
    {
        DossierDonnee donnee(dossier.c_str());
        EXPECT_EQ(localiser(donnee, cas.chemin, lieu), cas.attendu);
    }
    std::string erreur = ::testing::internal::GetCapturedStderr();
    if (cas.refuse != nullptr) {
        EXPECT_EQ(erreur, "Lien symbolique refusé : " + std::string(cas.refuse) +
                              " appartient à l'utilisateur " + std::to_string(AUTRE) +
                              ", ni à vous ni au propriétaire de sa cible et du dossier qui "
                              "la tient.\n");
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
        // The save would make its temporary and backup in a folder the link's owner does
        // not own: the shop's, or root's.
        CasLien{"lien_de_l_autre_vers_son_fichier_dans_le_dossier_de_la_boutique",
                {{"donnee/client.txt", "de_l_autre", AUTRE}}, "donnee/client.txt", EACCES,
                "donnee/client.txt"},
        CasLien{"lien_de_l_autre_vers_son_fichier_dans_un_dossier_de_root",
                {{"donnee/client.txt", "../prive/sien", AUTRE}}, "donnee/client.txt", EACCES,
                "donnee/client.txt"},
        CasLien{"lien_de_l_autre_vers_son_fichier_dans_son_dossier",
                {{"donnee/client.txt", "../a_l_autre/sien", AUTRE}}, "donnee/client.txt", 0,
                nullptr},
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
                "donnee/client.txt", EACCES, "donnee/etape"},
        // The name of a refused link reaches the terminal with its control bytes escaped.
        CasLien{"nom_avec_sequence_d_echappement",
                {{"donnee/\x1b]0;x\a\x1b[2J", "../prive/fichier", AUTRE},
                 {"donnee/client.txt", "\x1b]0;x\a\x1b[2J", 0}},
                "donnee/client.txt", EACCES, "donnee/\\x1b]0;x\\x07\\x1b[2J"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

TEST(Emplacement, LeDossierEtLeNomQuiTiennentVraimentLeFichier) {
    essai::DossierTemporaire dossier("boutique-emplacement");
    ASSERT_TRUE(dossier.cree());
    fs::create_directories(dossier.chemin() / "a/b");
    fs::create_symlink("a/b", dossier.chemin() / "raccourci");
    Emplacement lieu;
    const DossierDonnee donnee((dossier.chemin() / "raccourci").c_str());
    const std::string chemin = (dossier.chemin() / "raccourci/./client.txt").string();
    ASSERT_EQ(localiser(donnee, chemin.c_str(), lieu), 0);
    EXPECT_STREQ(lieu.nom, "client.txt");
    struct stat vu {};
    struct stat attendu {};
    ASSERT_EQ(::fstat(lieu.dossier.fd(), &vu), 0);
    ASSERT_EQ(::stat((dossier.chemin() / "a/b").c_str(), &attendu), 0);
    EXPECT_EQ(vu.st_ino, attendu.st_ino);
    // A folder asked for as "folder/." is that folder itself, named ".".
    const std::string lui_meme = (dossier.chemin() / "raccourci/.").string();
    ASSERT_EQ(localiser(donnee, lui_meme.c_str(), lieu), 0);
    EXPECT_STREQ(lieu.nom, ".");
    ASSERT_EQ(::fstat(lieu.dossier.fd(), &vu), 0);
    EXPECT_EQ(vu.st_ino, attendu.st_ino);
}

// A link's target goes in front of what followed the link: the whole may be as long as
// the longest path the system takes, not one byte longer.
class CheminDeplie : public essai::AvecDossierDonnee {};

TEST_F(CheminDeplie, AuPlusLaLongueurDUnChemin) {
    fs::create_directories("donnee/s");
    fs::create_directories("donnee/ss");
    ecrire("donnee/s/f", "");
    ecrire("donnee/ss/f", "");
    std::string detour;
    while (detour.size() < LONGUEUR_CHEMIN_MAX - 4)
        detour += "./";
    // Walked as "<detour>s/f": LONGUEUR_CHEMIN_MAX - 1 bytes; "<detour>ss/f", one more.
    fs::create_symlink(detour + "s", "donnee/juste");
    fs::create_symlink(detour + "ss", "donnee/trop");
    const DossierDonnee donnee("donnee");
    Emplacement lieu;
    ASSERT_EQ(localiser(donnee, "donnee/juste/f", lieu), 0);
    EXPECT_STREQ(lieu.nom, "f");
    struct stat vu {};
    struct stat attendu {};
    ASSERT_EQ(::fstat(lieu.dossier.fd(), &vu), 0);
    ASSERT_EQ(::stat("donnee/s", &attendu), 0);
    EXPECT_EQ(vu.st_ino, attendu.st_ino);
    EXPECT_EQ(localiser(donnee, "donnee/trop/f", lieu), ENAMETOOLONG);
}

}  // namespace
}  // namespace boutique
