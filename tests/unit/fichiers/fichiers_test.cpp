#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core_logic/client/client.h"
#include "support/dossier.h"
#include "core_logic/responsable/responsable.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder holding an empty donnee/.
class Fichiers : public essai::AvecDossierDonnee {
protected:
    TableArticles a_{};
    TableClients c_{};
};

std::int32_t charger(TableArticles& a) {
    return a.nb_articles = chargementArticles(a.ref, a.poids, a.volume, a.prix, CAPACITE);
}
std::int32_t charger(TableClients& c) {
    return c.nb_clients = charger_clients(c.num_client, c.cagnotte, c.etat, CAPACITE);
}
std::int32_t sauver(const TableArticles& a) {
    return sauvegardArticles(a.ref, a.poids, a.volume, a.prix, a.nb_articles);
}
std::int32_t sauver(const TableClients& c) {
    return sauvegarde_clients(c.num_client, c.cagnotte, c.etat, c.nb_clients);
}

constexpr const char* ARTICLES_CANONIQUES =
    "\t 1001\t  1.50\t 2.00\t 3.99\n"
    "\t 1002\t  10.00\t 12.25\t 0.50\n";
constexpr const char* CLIENTS_CANONIQUES = "1 12.50 0\n2 0.00 1\n";

TEST_F(Fichiers, SauvegardeEcritLesOctetsExactsEtSeRelit) {
    a_.ref[0] = 1001, a_.poids[0] = 1.5f, a_.volume[0] = 2, a_.prix[0] = 3.99f;
    a_.ref[1] = 1002, a_.poids[1] = 10, a_.volume[1] = 12.25f, a_.prix[1] = 0.5f;
    a_.nb_articles = 2;
    c_.num_client[0] = 1, c_.cagnotte[0] = 12.5f, c_.etat[0] = 0;
    c_.num_client[1] = 2, c_.cagnotte[1] = 0, c_.etat[1] = 1;
    c_.nb_clients = 2;
    EXPECT_EQ(sauver(a_), 0);
    EXPECT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/articles.txt"), ARTICLES_CANONIQUES);
    EXPECT_EQ(lire("donnee/client.txt"), CLIENTS_CANONIQUES);
    // A first save has nothing to back up, and leaves no temporary file.
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"articles.txt", "client.txt"}));

    TableArticles b{};
    TableClients d{};
    ASSERT_EQ(charger(b), 2);
    ASSERT_EQ(charger(d), 2);
    EXPECT_EQ(b.ref[1], 1002);
    EXPECT_EQ(b.volume[1], 12.25f);
    EXPECT_EQ(d.cagnotte[0], 12.5f);
    EXPECT_EQ(d.etat[1], 1);
}

TEST_F(Fichiers, ArrondiAuCentiemeCommePrintf) {
    c_.num_client[0] = 7, c_.cagnotte[0] = 12.345f, c_.etat[0] = 0;  // float just above .345
    c_.num_client[1] = 8, c_.cagnotte[1] = 0.125f, c_.etat[1] = 2;    // exact half: to even
    c_.num_client[2] = 9, c_.cagnotte[2] = 2.5f, c_.etat[2] = -4;
    c_.nb_clients = 3;
    ASSERT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/client.txt"), "7 12.35 0\n8 0.12 2\n9 2.50 -4\n");
}

TEST_F(Fichiers, RelectureEtReecritureReproduisentLeFichier) {
    ecrire("donnee/articles.txt", ARTICLES_CANONIQUES);
    ecrire("donnee/client.txt", CLIENTS_CANONIQUES);
    ASSERT_EQ(charger(a_), 2);
    ASSERT_EQ(charger(c_), 2);
    ASSERT_EQ(sauver(a_), 0);
    ASSERT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/articles.txt"), ARTICLES_CANONIQUES);
    EXPECT_EQ(lire("donnee/client.txt"), CLIENTS_CANONIQUES);
}

TEST_F(Fichiers, LesChampsSeLisentQuelleQueSoitLaMiseEnPage) {
    ecrire("donnee/articles.txt", "\n\n   1001 1.5\n\n 2\t\t3.99\r\n\t 1002\t10 12.25 .5");
    ASSERT_EQ(charger(a_), 2);
    EXPECT_EQ(a_.ref[0], 1001);
    EXPECT_EQ(a_.prix[0], 3.99f);
    EXPECT_EQ(a_.prix[1], 0.5f);
}

struct CasChargement {
    const char* nom;
    std::string contenu;
    std::int32_t attendu;
    std::string erreur;
};

class ChargementClients : public Fichiers, public ::testing::WithParamInterface<CasChargement> {};

TEST_P(ChargementClients, LignesEtMessages) {
    const CasChargement& cas = GetParam();
    ecrire("donnee/client.txt", cas.contenu);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger(c_), cas.attendu);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), cas.erreur);
}

std::string clients(int n) {
    std::ostringstream s;
    for (int i = 1; i <= n; ++i)
        s << i << " 1.00 0\n";
    return s.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ChargementClients,
    ::testing::Values(
        CasChargement{"vide", "", 0, ""},
        CasChargement{"blancs_seuls", " \n\n\t\n", 0, ""},
        CasChargement{"cent", clients(100), 100, ""},
        CasChargement{"cent_un", clients(101), 100, "Tableau plein"},
        CasChargement{"cent_un_illisible", clients(100) + "x\n", 100,
                      "Attention : donnee/client.txt ligne 101 illisible, la suite du fichier "
                      "est ignorée.\n"},
        CasChargement{"virgule", "1 2.00 0\n\n  2 3,50 0\n3 1.00 0\n", 1,
                      "Attention : donnee/client.txt ligne 3 illisible, la suite du fichier "
                      "est ignorée.\n"},
        CasChargement{"enregistrement_tronque", "1 2.00 0\n2 3.00", 1,
                      "Attention : donnee/client.txt ligne 2 illisible, la suite du fichier "
                      "est ignorée.\n"},
        CasChargement{"numero_trop_grand", "99999999999 1.00 0\n", 0,
                      "Attention : donnee/client.txt ligne 1 illisible, la suite du fichier "
                      "est ignorée.\n"},
        CasChargement{"nan", "1 nan 0\n", 0,
                      "Attention : donnee/client.txt ligne 1 illisible, la suite du fichier "
                      "est ignorée.\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Fichiers, FichierAbsentOuDossier) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger(c_), -1);
    fs::create_directory("donnee/articles.txt");
    EXPECT_EQ(charger(a_), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fopen: No such file or directory\nfopen: Is a directory\n");
}

TEST_F(Fichiers, ErreurDeLectureSignaleeCommeIllisible) {
    // Reading address 0 of one's own memory fails with EIO: a read error, not the end.
    fs::create_symlink("/proc/self/mem", "donnee/articles.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger(a_), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Attention : donnee/articles.txt ligne 1 illisible, la suite du fichier est "
              "ignorée.\n");
}

TEST_F(Fichiers, SauvegardeDUneTableVideOuNonChargee) {
    ecrire("donnee/articles.txt", ARTICLES_CANONIQUES);
    a_.nb_articles = -1;
    c_.nb_clients = 0;
    EXPECT_EQ(sauver(a_), 0);
    EXPECT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/articles.txt"), "");
    EXPECT_EQ(lire("donnee/client.txt"), "");
    EXPECT_EQ(lire("donnee/articles.txt.bak"), ARTICLES_CANONIQUES);
}

}  // namespace
}  // namespace boutique
