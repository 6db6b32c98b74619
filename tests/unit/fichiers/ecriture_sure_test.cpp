// The safe replacement of a data file, seen through the two savers that use it: the old
// version kept, permissions kept, and nothing left behind by a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core_logic/client/client.h"
#include "core_logic/responsable/responsable.h"
#include "support/dossier.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder holding an empty donnee/.
class EcritureSureDonnee : public essai::AvecDossierDonnee {
protected:
    TableArticles a_{};
    TableClients c_{};
};

std::int32_t sauver(const TableArticles& a) {
    return sauvegardArticles(a.ref, a.poids, a.volume, a.prix, a.nb_articles);
}
std::int32_t sauver(const TableClients& c) {
    return sauvegarde_clients(c.num_client, c.cagnotte, c.etat, c.nb_clients);
}

constexpr const char* ARTICLES_CANONIQUES =
    "\t 1001\t  1.50\t 2.00\t 3.99\n"
    "\t 1002\t  10.00\t 12.25\t 0.50\n";

TEST_F(EcritureSureDonnee, ChaqueSauvegardeGardeLaVersionRemplacee) {
    ecrire("donnee/client.txt", "1 1.00 0\n");
    ::chmod("donnee/client.txt", 0640);
    c_.num_client[0] = 1, c_.cagnotte[0] = 2, c_.etat[0] = 0;
    c_.nb_clients = 1;
    ASSERT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/client.txt.bak"), "1 1.00 0\n");
    c_.cagnotte[0] = 3;
    ASSERT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/client.txt"), "1 3.00 0\n");
    EXPECT_EQ(lire("donnee/client.txt.bak"), "1 2.00 0\n");
    struct stat info {};
    ASSERT_EQ(::stat("donnee/client.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

TEST_F(EcritureSureDonnee, EchecDeSauvegardeSignaleEtSansTrace) {
    c_.nb_clients = 0;
    a_.nb_articles = 0;
    // The data file is a directory: the old "file" stays, nothing else appears.
    fs::create_directory("donnee/client.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(c_), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fopen: Is a directory\n");
    EXPECT_TRUE(fs::is_directory("donnee/client.txt"));
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt"}));

    // No donnee/ folder at all: each saver's own message, nothing created.
    fs::remove_all("donnee");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(a_), -1);
    EXPECT_EQ(sauver(c_), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\n Problème ouverture ficher\nfopen: No such file or directory\n");
    EXPECT_FALSE(fs::exists("donnee"));
}

TEST_F(EcritureSureDonnee, FichierProtegeEnEcritureNonRemplace) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    ecrire("donnee/articles.txt", ARTICLES_CANONIQUES);
    ::chmod("donnee/articles.txt", 0444);
    a_.nb_articles = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(a_), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\n Problème ouverture ficher\n");
    EXPECT_EQ(lire("donnee/articles.txt"), ARTICLES_CANONIQUES);
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"articles.txt"}));
}

}  // namespace
}  // namespace boutique
