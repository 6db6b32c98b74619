#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core_logic/client/client.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/responsable/responsable.h"
#include "support/donnees.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

using essai::ARTICLES_CANONIQUES;
using essai::sauver;

// Each test runs in a fresh folder holding an empty donnee/.
using Fichiers = essai::AvecTables;

// A table with what a session keeps of its load: the rows as loaded and the record.
template <class Table>
struct Chargee {
    Table table{};
    Chargement<Table> charge{};
};

std::int32_t charger(TableArticles& a) {
    return a.nb_articles = chargementArticles(DossierDonnee("donnee"), a.ref, a.poids, a.volume,
                                              a.prix, CAPACITE);
}
std::int32_t charger(TableClients& c) {
    return c.nb_clients =
               charger_clients(DossierDonnee("donnee"), c.num_client, c.cagnotte, c.etat, CAPACITE);
}
std::int32_t charger(Chargee<TableArticles>& s) {
    TableArticles& a = s.table;
    a.nb_articles = chargementArticles(DossierDonnee("donnee"), a.ref, a.poids, a.volume, a.prix,
                                       CAPACITE, s.charge);
    return a.nb_articles;
}
std::int32_t charger(Chargee<TableClients>& s) {
    TableClients& c = s.table;
    c.nb_clients = charger_clients(DossierDonnee("donnee"), c.num_client, c.cagnotte, c.etat,
                                   CAPACITE, s.charge);
    return c.nb_clients;
}
// Saves a table as the session that loaded it.
std::int32_t sauver(const Chargee<TableArticles>& s) {
    const TableArticles& a = s.table;
    return sauvegardArticles(DossierDonnee("donnee"), a.ref, a.poids, a.volume, a.prix,
                             a.nb_articles, s.charge);
}
std::int32_t sauver(const Chargee<TableClients>& s) {
    const TableClients& c = s.table;
    return sauvegarde_clients(DossierDonnee("donnee"), c.num_client, c.cagnotte, c.etat,
                              c.nb_clients, s.charge);
}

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
    Chargee<TableArticles> a;
    Chargee<TableClients> c;
    ASSERT_EQ(charger(a), 2);
    ASSERT_EQ(charger(c), 2);
    ASSERT_EQ(sauver(a), 0);
    ASSERT_EQ(sauver(c), 0);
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

void PrintTo(const CasChargement& cas, std::ostream* os) { *os << cas.nom; }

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
        // A record over several lines: the warning names the line where it starts.
        CasChargement{"illisible_sur_trois_lignes", "1 2.00 0\n2\n3,50\n0\n", 1,
                      "Attention : donnee/client.txt ligne 2 illisible, la suite du fichier "
                      "est ignorée.\n"},
        CasChargement{"apres_un_enregistrement_sur_trois_lignes", "1\n2.00\n0\n2 x 0\n", 1,
                      "Attention : donnee/client.txt ligne 4 illisible, la suite du fichier "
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

// POSIX only: /proc/self/mem. Windows: fichiers_windows_test.cpp.
#ifndef _WIN32
TEST_F(Fichiers, ErreurDeLectureSignaleeAvecSaRaison) {
    // Reading address 0 of one's own memory fails with EIO: a read error, not the end. The
    // file says it is empty, so it is opened by hand with a size to read.
    FichierOuvert memoire;
    memoire.fichier.reprendre(::open("/proc/self/mem", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(memoire.fichier.ouvert());
    memoire.taille = 4096;
    Colonne<std::int32_t> ref{};
    ReleveChargement releve;
    int erreur = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(relever_fichier(memoire, CAPACITE, std::tie(ref), releve, "donnee/articles.txt",
                              erreur),
              0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Attention : lecture de donnee/articles.txt interrompue ligne 1 (Input/output "
              "error), la suite du fichier est ignorée.\n");
    EXPECT_EQ(erreur, EIO);
}
#endif

TEST_F(Fichiers, LuJusquALaTailleQuIlAvaitALOuverture) {
    // Whoever appends to the file meanwhile cannot keep the read going.
    ecrire("donnee/client.txt", "1 1.00 0\n");
    FichierLu fichier(DossierDonnee("donnee"), "donnee/client.txt");
    ASSERT_TRUE(fichier.ouvert());
    std::ofstream(std::string("donnee/client.txt"), std::ios::app) << "2 2.00 0\n3 3.00 0\n";
    TableClients lus{};
    ReleveChargement releve;
    int erreur = 0;
    EXPECT_EQ(relever_fichier(fichier.fichier, CAPACITE,
                              std::tie(lus.num_client, lus.cagnotte, lus.etat), releve, nullptr,
                              erreur),
              1);
    EXPECT_EQ(lus.num_client[0], 1);
    EXPECT_EQ(releve.empreinte.taille, 9u);
    EXPECT_EQ(erreur, 0);
}

TEST_F(Fichiers, SauvegardeDUneTableVideOuNonChargee) {
    // Every row deleted from a loaded table: the file empties.
    ecrire("donnee/articles.txt", ARTICLES_CANONIQUES);
    Chargee<TableArticles> a;
    ASSERT_EQ(charger(a), 2);
    a.table.nb_articles = 0;
    c_.nb_clients = 0;
    EXPECT_EQ(sauver(a), 0);
    EXPECT_EQ(sauver(c_), 0);
    EXPECT_EQ(lire("donnee/articles.txt"), "");
    EXPECT_EQ(lire("donnee/client.txt"), "");
    EXPECT_EQ(lire("donnee/articles.txt.bak"), ARTICLES_CANONIQUES);

    // A load that found no file: a file that appeared since holds rows added meanwhile.
    fs::remove("donnee/client.txt");
    Chargee<TableClients> c;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(charger(c), -1);
    ::testing::internal::GetCapturedStderr();
    ecrire("donnee/client.txt", CLIENTS_CANONIQUES);
    EXPECT_EQ(sauver(c), 0);
    EXPECT_EQ(lire("donnee/client.txt"), CLIENTS_CANONIQUES);
}

}  // namespace
}  // namespace boutique

namespace boutique {
namespace {

// What the load did not take is written back after the rows, byte for byte, from the
// first character of the first record not loaded.
struct CasReste {
    const char* nom;
    std::string contenu;
    std::int32_t charges;
    std::string apres;  // the file after one save that deletes nothing
};

void PrintTo(const CasReste& cas, std::ostream* os) { *os << cas.nom; }

class ResteDuFichier : public Fichiers, public ::testing::WithParamInterface<CasReste> {};

TEST_P(ResteDuFichier, SurvitADeuxSauvegardes) {
    const CasReste& cas = GetParam();
    ecrire("donnee/client.txt", cas.contenu);
    for (int tour = 0; tour < 2; ++tour) {
        Chargee<TableClients> c;
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(charger(c), cas.charges);
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(sauver(c), 0);
        EXPECT_EQ(lire("donnee/client.txt"), cas.apres) << "save " << tour + 1;
        // The second save writes what the file holds: nothing is done, the backup stays.
        if (cas.contenu == cas.apres) {
            EXPECT_FALSE(fs::exists("donnee/client.txt.bak")) << "save " << tour + 1;
        } else {
            EXPECT_EQ(lire("donnee/client.txt.bak"), cas.contenu) << "save " << tour + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ResteDuFichier,
    ::testing::Values(
        CasReste{"virgule_ligne_2", "1 2.5 0\n102 0,50 0\n103 1.00 1", 1,
                 "1 2.50 0\n102 0,50 0\n103 1.00 1"},
        CasReste{"blancs_avant_l_illisible", "1 2.00 0\n\n  \t2 3,50 0\n3 1.00 0\n", 1,
                 "1 2.00 0\n2 3,50 0\n3 1.00 0\n"},
        CasReste{"enregistrement_tronque", "1 2.00 0\n2 3.00", 1, "1 2.00 0\n2 3.00"},
        // A last field that reads as a number ends its record: the rest starts after it.
        CasReste{"champ_coupe", "1 2.00 0x\n", 1, "1 2.00 0\nx\n"},
        CasReste{"marque_d_ordre_des_octets", "\xEF\xBB\xBF" "1 2.00 0\n2 1.00 0\n", 0,
                 "\xEF\xBB\xBF" "1 2.00 0\n2 1.00 0\n"},
        CasReste{"octet_nul_ligne_1", std::string("1 2.00\0 0\n2 1.00 0\n", 19), 0,
                 std::string("1 2.00\0 0\n2 1.00 0\n", 19)}),
    [](const auto& cas) { return std::string(cas.param.nom); });

// Past the 100th record: the first 100 are the table, the others follow it untouched,
// also when the session deleted a row (the next load then takes one more).
TEST_F(Fichiers, LesEnregistrementsAuDelaDeCentSontGardes) {
    std::string fichier;
    for (int i = 1; i <= 103; ++i)
        fichier += std::to_string(i) + " 1.00 0\n";
    fichier += "104 x 0\n";
    ecrire("donnee/client.txt", fichier);
    Chargee<TableClients> c;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(charger(c), 100);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tableau plein");
    // Deleting the first customer moves the others down.
    TableClients& t = c.table;
    std::copy(t.num_client.begin() + 1, t.num_client.end(), t.num_client.begin());
    std::copy(t.cagnotte.begin() + 1, t.cagnotte.end(), t.cagnotte.begin());
    std::copy(t.etat.begin() + 1, t.etat.end(), t.etat.begin());
    t.nb_clients = 99;
    ASSERT_EQ(sauver(c), 0);
    EXPECT_EQ(lire("donnee/client.txt"), fichier.substr(fichier.find('\n') + 1));

    Chargee<TableClients> d;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(charger(d), 100);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tableau plein");
    EXPECT_EQ(d.table.num_client[99], 101);
}

// Another run replaced the file since the load: its rows are merged with ours, and what
// its own reading would not take follows them.
TEST_F(Fichiers, FichierChangeDepuisLeChargement) {
    ecrire("donnee/articles.txt", ARTICLES_CANONIQUES);
    Chargee<TableArticles> a;
    ASSERT_EQ(charger(a), 2);
    a.table.prix[0] = 4.25f;
    ecrire("donnee/articles.txt",
           "\t 1001\t  1.50\t 2.00\t 3.99\n\t 1003\t  1.00\t 1.00\t 1.00\n 7 1,5 2 3\nfin\n");
    ASSERT_EQ(sauver(a), 0);
    EXPECT_EQ(lire("donnee/articles.txt"),
              "\t 1001\t  1.50\t 2.00\t 4.25\n\t 1003\t  1.00\t 1.00\t 1.00\n7 1,5 2 3\nfin\n");
}

// Both sides filled the table with different customers: all 200 rows are written, and
// what the other file held past its 100th record follows them.
TEST_F(Fichiers, FusionAuDelaDeCentLignes) {
    ecrire("donnee/client.txt", "");
    Chargee<TableClients> c;
    ASSERT_EQ(charger(c), 0);
    std::string nos_lignes, les_siennes;
    for (int i = 0; i < CAPACITE; ++i) {
        const auto k = static_cast<std::size_t>(i);
        c.table.num_client[k] = 1 + i, c.table.cagnotte[k] = 0, c.table.etat[k] = 0;
        nos_lignes += std::to_string(1 + i) + " 0.00 0\n";
        les_siennes += std::to_string(501 + i) + " 1.00 1\n";
    }
    c.table.nb_clients = CAPACITE;
    const std::string au_dela = "601 1.00 1\n602 x 0\n";
    ecrire("donnee/client.txt", les_siennes + au_dela);
    ASSERT_EQ(sauver(c), 0);
    EXPECT_EQ(lire("donnee/client.txt"), les_siennes + nos_lignes + au_dela);
}

// The save waits for a lock on donnee/ that another holds, and only then replaces the file.
// POSIX only: flock on the folder. Windows: fichiers_windows_test.cpp.
#ifndef _WIN32
TEST_F(Fichiers, LaSauvegardeAttendLeVerrouDuDossier) {
    ecrire("donnee/client.txt", CLIENTS_CANONIQUES);
    Chargee<TableClients> c;
    ASSERT_EQ(charger(c), 2);
    c.table.cagnotte[0] = 1;
    int dossier = ::open("donnee", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dossier, 0);
    ASSERT_EQ(::flock(dossier, LOCK_EX), 0);
    std::atomic<bool> fini = false;
    std::thread sauvegarde([&] {
        EXPECT_EQ(sauver(c), 0);
        fini = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fini);
    EXPECT_EQ(lire("donnee/client.txt"), CLIENTS_CANONIQUES);
    ::close(dossier);
    sauvegarde.join();
    EXPECT_EQ(lire("donnee/client.txt"), "1 1.00 0\n2 0.00 1\n");
}
#endif

}  // namespace
}  // namespace boutique

namespace boutique {
namespace {

// One replacement of donnee/f holding ancien by nouveau: written in one piece or in
// pieces of morceau bytes, which may end anywhere within the buffer.
struct CasIdentique {
    const char* nom;
    std::string ancien;
    std::string nouveau;
    bool ecrit;  // whether the file is replaced
    std::size_t morceau = 0;  // 0: all at once
};

void PrintTo(const CasIdentique& cas, std::ostream* os) { *os << cas.nom; }

class EcritureIdentique : public essai::AvecDossierDonnee,
                          public ::testing::WithParamInterface<CasIdentique> {};

// Content equal to the file's writes nothing (no temporary, no backup, the file's time
// kept); any difference, wherever it falls, writes exactly the new content.
TEST_P(EcritureIdentique, RienNEstEcritQuandRienNeChange) {
    const CasIdentique& cas = GetParam();
    ecrire("donnee/f", cas.ancien);
    const auto passe = fs::last_write_time("donnee/f") - std::chrono::hours(1);
    fs::last_write_time("donnee/f", passe);
    {
        const DossierDonnee donnee("donnee");
        FichierLu lu(donnee, "donnee/f");
        ASSERT_TRUE(lu.ouvert());
        EcritureSure fichier(lu.lieu, &lu.fichier, Protection::Partagee);
        std::string_view reste = cas.nouveau;
        while (!reste.empty()) {
            std::size_t n = cas.morceau == 0 ? reste.size() : std::min(cas.morceau, reste.size());
            ASSERT_TRUE(fichier.ecrire(reste.substr(0, n)));
            reste.remove_prefix(n);
        }
        ASSERT_EQ(fichier.valider(Secours::Garde), Validation::Faite) << fichier.erreur();
    }
    EXPECT_TRUE(lire("donnee/f") == cas.nouveau) << "size " << lire("donnee/f").size();
    EXPECT_EQ(fs::last_write_time("donnee/f") == passe, !cas.ecrit);
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("donnee"))
        noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    const std::vector<std::string> attendus =
        cas.ecrit ? std::vector<std::string>{"f", "f.bak"} : std::vector<std::string>{"f"};
    EXPECT_EQ(noms, attendus);
    if (cas.ecrit) {
        EXPECT_TRUE(lire("donnee/f.bak") == cas.ancien);
    }
}

// Longer than the writer's buffer (8 KiB), so that equal bytes are passed on before the
// first difference.
std::string long_texte(std::size_t taille, std::size_t change = std::string::npos) {
    std::string texte;
    for (std::size_t i = 0; i < taille; ++i)
        texte += static_cast<char>('a' + i % 23);
    if (change < taille)
        texte[change] = '#';
    return texte;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureIdentique,
    ::testing::Values(
        CasIdentique{"court_identique", "1 2.50 0\n", "1 2.50 0\n", false},
        CasIdentique{"vide_identique", "", "", false},
        CasIdentique{"long_identique", long_texte(30000), long_texte(30000), false, 1000},
        CasIdentique{"long_identique_d_un_coup", long_texte(30000), long_texte(30000), false},
        CasIdentique{"difference_au_premier_octet", "1 2.50 0\n", "2 2.50 0\n", true},
        CasIdentique{"difference_apres_le_tampon", long_texte(30000), long_texte(30000, 20000),
                     true, 777},
        CasIdentique{"dernier_octet", long_texte(30000), long_texte(30000, 29999), true, 4096},
        CasIdentique{"plus_court", long_texte(30000), long_texte(20000), true, 1000},
        CasIdentique{"vide_de_plus_court", "1 2.50 0\n", "", true},
        CasIdentique{"plus_long", long_texte(20000), long_texte(20000) + "x", true, 1000}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// A file that is not there is made, even with no content at all.
TEST_F(Fichiers, FichierAbsentToujoursEcrit) {
    const DossierDonnee donnee("donnee");
    FichierLu lu(donnee, "donnee/f", true);
    ASSERT_FALSE(lu.ouvert());
    {
        EcritureSure fichier(lu.lieu, nullptr, Protection::Partagee);
        ASSERT_EQ(fichier.valider(Secours::Garde), Validation::Faite) << fichier.erreur();
    }
    EXPECT_TRUE(fs::exists("donnee/f"));
    EXPECT_EQ(lire("donnee/f"), "");
}

}  // namespace
}  // namespace boutique
