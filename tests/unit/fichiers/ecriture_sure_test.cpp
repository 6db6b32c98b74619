// The safe replacement of a data file: the old version kept, owner, group and permissions
// kept, links written through, leftovers cleared, and nothing left behind by a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core_logic/client/client.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/emplacement.h"
#include "core_logic/fichiers/temporaires.h"
#include "core_logic/responsable/responsable.h"
#include "support/donnees.h"
#include "support/echec.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

constexpr const char* ANCIEN = "1 1.00 0\n";
constexpr const char* NOUVEAU = "1 2.50 0\n";
constexpr uid_t PERSONNE = 65534;

// Each test runs in a fresh folder holding an empty donnee/; the customer save writes
// NOUVEAU over whatever donnee/client.txt leads to.
class EcritureSureTest : public essai::AvecDossierDonnee {
protected:
    static std::int32_t sauver() {
        TableClients c{};
        c.num_client[0] = 1, c.cagnotte[0] = 2.5f, c.etat[0] = 0;
        c.nb_clients = 1;
        return essai::sauver(c);
    }
    static std::vector<std::string> noms(const fs::path& dossier) {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dossier))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    static struct stat etat_de(const char* chemin) {
        struct stat info {};
        EXPECT_EQ(::stat(chemin, &info), 0) << chemin;
        return info;
    }
};

// A process id that no process holds any more: a child that has ended and been reaped.
pid_t pid_disparu() {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// What a save killed on the way leaves beside fichier: its private folder, with the new
// file in it. Returns the folder's path.
std::string dossier_abandonne(const std::string& fichier) {
    const std::string prive =
        fichier + ".tmp-" + std::to_string(pid_disparu()) + "-0123456789abcdef";
    fs::create_directory(prive);
    ::chmod(prive.c_str(), 0700);
    std::ofstream(prive + "/" + NOM_NOUVEAU) << "partiel";
    return prive;
}

// ---- Owner, group and permission bits ----

struct CasProprietaire {
    const char* nom;
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

void PrintTo(const CasProprietaire& cas, std::ostream* os) { *os << cas.nom; }

class Proprietaire : public EcritureSureTest,
                     public ::testing::WithParamInterface<CasProprietaire> {};

TEST_P(Proprietaire, FichierRemplaceGardeProprietaireGroupeEtDroits) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const CasProprietaire& cas = GetParam();
    ecrire("donnee/client.txt", ANCIEN);
    ASSERT_EQ(::chown("donnee/client.txt", cas.uid, cas.gid), 0);
    ASSERT_EQ(::chmod("donnee/client.txt", cas.mode), 0);
    ASSERT_EQ(sauver(), 0);
    EXPECT_EQ(lire("donnee/client.txt"), NOUVEAU);
    struct stat info = etat_de("donnee/client.txt");
    EXPECT_EQ(info.st_uid, cas.uid);
    EXPECT_EQ(info.st_gid, cas.gid);
    EXPECT_EQ(info.st_mode & 07777, cas.mode & 0666);
    EXPECT_EQ(lire("donnee/client.txt.bak"), ANCIEN);
}

// A data file is never a program: set-id, sticky and execute bits are not carried over.
INSTANTIATE_TEST_SUITE_P(Cas, Proprietaire,
                         ::testing::Values(CasProprietaire{"autre_utilisateur", PERSONNE,
                                                           PERSONNE, 0640},
                                           CasProprietaire{"groupe_seul_autre", 0, PERSONNE,
                                                           0660},
                                           CasProprietaire{"bits_set_id", PERSONNE, PERSONNE,
                                                           06750},
                                           CasProprietaire{"bits_set_id_de_root", 0, 0, 07755}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

TEST_F(EcritureSureTest, ChangementDeProprietaireRefuseNEmpechePasLaSauvegarde) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to set up a file of another user";
    // An ordinary user saves a file of root's that it may write: neither owner nor group
    // can be kept, and the save goes on as that user's.
    ecrire("donnee/client.txt", ANCIEN);
    ASSERT_EQ(::chmod("donnee/client.txt", 0666), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    ASSERT_EQ(::chmod("donnee", 0777), 0);
    pid_t enfant = ::fork();
    if (enfant == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(PERSONNE) != 0 || ::setuid(PERSONNE) != 0)
            ::_exit(2);
        ::_exit(sauver() == 0 ? 0 : 1);
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), 0);
    EXPECT_EQ(lire("donnee/client.txt"), NOUVEAU);
    struct stat info = etat_de("donnee/client.txt");
    EXPECT_EQ(info.st_uid, PERSONNE);
    EXPECT_EQ(info.st_gid, PERSONNE);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(lire("donnee/client.txt.bak"), ANCIEN);
    EXPECT_EQ(noms("donnee"), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

// ---- Symbolic links ----

struct CasLien {
    const char* nom;
    // Links to make, in order: (link path, target text); an empty target text is replaced
    // by the absolute path of the test folder's "ailleurs/client.txt".
    std::vector<std::pair<std::string, std::string>> liens;
    std::string fichier;  // the file that must receive the save, from the test folder
    bool existe;          // whether it exists before (false: a dangling link)
};

void PrintTo(const CasLien& cas, std::ostream* os) { *os << cas.nom; }

class Liens : public EcritureSureTest, public ::testing::WithParamInterface<CasLien> {};

TEST_P(Liens, LaSauvegardeRemplaceLaCibleEtGardeLesLiens) {
    const CasLien& cas = GetParam();
    fs::create_directories("donnee/reel");
    fs::create_directories("ailleurs");
    std::vector<std::string> cibles;
    for (const auto& [lien, cible] : cas.liens) {
        std::string texte =
            cible.empty() ? (dossier_.chemin() / "ailleurs/client.txt").string() : cible;
        fs::create_symlink(texte, lien);
        cibles.push_back(texte);
    }
    if (cas.existe)
        ecrire(cas.fichier, ANCIEN);
    const std::string reste = dossier_abandonne(cas.fichier);

    ASSERT_EQ(sauver(), 0);
    for (std::size_t i = 0; i < cas.liens.size(); ++i) {
        ASSERT_TRUE(fs::is_symlink(cas.liens[i].first)) << cas.liens[i].first;
        EXPECT_EQ(fs::read_symlink(cas.liens[i].first).string(), cibles[i]);
    }
    EXPECT_EQ(lire(cas.fichier), NOUVEAU);
    EXPECT_EQ(lire("donnee/client.txt"), NOUVEAU);
    EXPECT_EQ(fs::exists(cas.fichier + ".bak"), cas.existe);
    if (cas.existe) {
        EXPECT_EQ(lire(cas.fichier + ".bak"), ANCIEN);
    }
    // Nothing beside the link itself; the dead save's leftover beside the target is gone.
    EXPECT_FALSE(fs::exists("donnee/client.txt.bak"));
    EXPECT_FALSE(fs::exists(reste));
    fs::path dossier_cible = fs::path(cas.fichier).parent_path();
    std::string nom = fs::path(cas.fichier).filename().string();
    std::vector<std::string> attendus{nom};
    if (cas.existe)
        attendus.push_back(nom + ".bak");
    std::vector<std::string> presents;
    for (const std::string& n : noms(dossier_cible))
        if (n.starts_with(nom))
            presents.push_back(n);
    EXPECT_EQ(presents, attendus);

    // A second save of the same rows finds the target holding them and leaves it be; the
    // load reads the target.
    ASSERT_EQ(sauver(), 0);
    EXPECT_EQ(fs::exists(cas.fichier + ".bak"), cas.existe);
    if (cas.existe) {
        EXPECT_EQ(lire(cas.fichier + ".bak"), ANCIEN);
    }
    TableClients c{};
    EXPECT_EQ(charger_clients(DossierDonnee("donnee"), c.num_client, c.cagnotte, c.etat, CAPACITE),
              1);
    EXPECT_EQ(c.cagnotte[0], 2.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Liens,
    ::testing::Values(
        CasLien{"relatif", {{"donnee/client.txt", "reel/clients"}}, "donnee/reel/clients", true},
        CasLien{"absolu", {{"donnee/client.txt", ""}}, "ailleurs/client.txt", true},
        CasLien{"remontant", {{"donnee/client.txt", "../ailleurs/client.txt"}},
                "ailleurs/client.txt", true},
        // Each relative target counts from its own link's folder.
        CasLien{"chaine",
                {{"donnee/reel/etape", "../../ailleurs/client.txt"},
                 {"donnee/client.txt", "reel/etape"}},
                "ailleurs/client.txt", true},
        CasLien{"pendant", {{"donnee/client.txt", "reel/nouveau.txt"}}, "donnee/reel/nouveau.txt",
                false}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// A chain of n links in donnee/: client.txt -> l1 -> ... -> l(n-1) -> fin.txt.
void chaine_de_liens(int n) {
    // Appended rather than "l" + to_string(): g++ 12 at -O2 sees a false overlap in the
    // latter (-Wrestrict).
    auto nom = [](int k) { return std::string("l").append(std::to_string(k)); };
    for (int i = 0; i < n; ++i) {
        std::string lien = i == 0 ? "donnee/client.txt" : std::string("donnee/").append(nom(i));
        std::string cible = i + 1 == n ? "fin.txt" : nom(i + 1);
        fs::create_symlink(cible, lien);
    }
}

TEST_F(EcritureSureTest, QuaranteLiensSuivisAuDelaUneBoucle) {
    chaine_de_liens(SAUTS_LIEN_MAX);
    ecrire("donnee/fin.txt", ANCIEN);
    ASSERT_EQ(sauver(), 0);
    EXPECT_EQ(lire("donnee/fin.txt"), NOUVEAU);
    EXPECT_EQ(lire("donnee/fin.txt.bak"), ANCIEN);

    fs::remove_all("donnee");
    fs::create_directory("donnee");
    chaine_de_liens(SAUTS_LIEN_MAX + 1);
    ecrire("donnee/fin.txt", ANCIEN);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fopen: Too many levels of symbolic links\n" +
                  essai::echec_enregistrement("donnee/client.txt",
                                              "Too many levels of symbolic links"));
    EXPECT_EQ(lire("donnee/fin.txt"), ANCIEN);
    EXPECT_TRUE(fs::is_symlink("donnee/client.txt"));
}

TEST_F(EcritureSureTest, BoucleDeLiensRefuseeSansRienToucher) {
    fs::create_symlink("b", "donnee/client.txt");
    fs::create_symlink("client.txt", "donnee/b");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fopen: Too many levels of symbolic links\n" +
                  essai::echec_enregistrement("donnee/client.txt",
                                              "Too many levels of symbolic links"));
    EXPECT_EQ(noms("donnee"), (std::vector<std::string>{"b", "client.txt"}));
    EXPECT_EQ(fs::read_symlink("donnee/client.txt"), "b");
}

TEST_F(EcritureSureTest, LienVersUnDossierAbsentEchoueCommeUnDossierAbsent) {
    fs::create_symlink("nulle/part/client.txt", "donnee/client.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fopen: No such file or directory\n" +
                  essai::echec_enregistrement("donnee/client.txt", "No such file or directory"));
    EXPECT_EQ(noms("donnee"), (std::vector<std::string>{"client.txt"}));
}

// ---- Temporaries left behind ----

struct CasNom {
    std::string nom;
    bool reconnu;
    std::int64_t pid;
};

TEST(NomsTemporaires, SeulLeMotifExactEstReconnu) {
    const CasNom cas[] = {
        {"client.txt.tmp-1234-0123456789abcdef", true, 1234},
        {"client.txt.bak.tmp-9-ffffffffffffffff", true, 9},
        {"client.txt.tmp-1234-0123456789abcde", false, 0},    // one digit short
        {"client.txt.tmp-1234-0123456789abcdef0", false, 0},  // one too many
        {"client.txt.tmp-1234-0123456789ABCDEF", false, 0},
        {"client.txt.tmp-1234-0123456789abcdeg", false, 0},
        {"client.txt.tmp-2147483647-0123456789abcdef", true, 2147483647},
        // An attempt number in place of the random part: no save makes such a name.
        {"client.txt.tmp-1234-0", false, 0},
        {"client.txt.tmp-1234-99", false, 0},
        {"client.txt.bak.tmp-77-5", false, 0},
        {"client.txt.tmp-2147483648-0123456789abcdef", false, 0},  // no such process id
        {"client.txt.tmp-0-0123456789abcdef", false, 0},
        {"client.txt.tmp-01234-0123456789abcdef", false, 0},
        {"client.txt.tmp--1234-0123456789abcdef", false, 0},
        {"client.txt.tmp-+1234-0123456789abcdef", false, 0},
        {"client.txt.tmp-1234-", false, 0},
        {"client.txt.tmp-1234", false, 0},
        {"client.txt.tmp-1234-0123456789abcdef-1", false, 0},
        {"client.txt.tmp-1234-0123456789abcdef.bak", false, 0},
        {"client.txt.tmp-12a4-0123456789abcdef", false, 0},
        {"client.txt.tmp-1234-0123456789abcdef ", false, 0},
        {"client.txt.bak.bak.tmp-1234-0123456789abcdef", false, 0},
        {"client.txt.old.tmp-1234-0123456789abcdef", false, 0},
        {"xclient.txt.tmp-1234-0123456789abcdef", false, 0},
        {"client.txt", false, 0},
        {"client.txt.bak", false, 0},
        {"articles.txt.tmp-1234-0123456789abcdef", false, 0},
    };
    for (const CasNom& c : cas) {
        std::int64_t pid = 0;
        EXPECT_EQ(est_temporaire_de(c.nom, "client.txt", pid), c.reconnu) << c.nom;
        if (c.reconnu) {
            EXPECT_EQ(pid, c.pid) << c.nom;
        }
    }
    // The names a save makes are the ones recognised, and never the same twice.
    char nom[64];
    char autre[64];
    ASSERT_TRUE(nommer_temporaire(nom, "client.txt", 4321, nombre_imprevisible()));
    ASSERT_TRUE(nommer_temporaire(autre, "client.txt", 4321, nombre_imprevisible()));
    std::int64_t pid = 0;
    EXPECT_TRUE(est_temporaire_de(nom, "client.txt", pid));
    EXPECT_EQ(pid, 4321);
    EXPECT_STRNE(nom, autre);
}

TEST_F(EcritureSureTest, TemporairesDeProcessusDisparusSupprimesLesAutresGardes) {
    const std::string mort = std::to_string(pid_disparu());
    pid_t vivant = ::fork();
    if (vivant == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string moi = std::to_string(::getpid());
    const std::string hex = "-0123456789abcdef";
    // Plain files never come from a save here, whoever's the process: they stay.
    std::vector<std::string> gardes{
        "client.txt.tmp-" + mort + hex,
        "client.txt.bak.tmp-" + mort + hex,
        "client.txt.tmp-" + moi + hex,
        "client.txt.tmp-" + std::to_string(vivant) + hex,
        "client.txt.tmp-0" + mort + hex,
        "client.txt.tmp-" + mort + hex + ".old",
        "articles.txt.tmp-" + mort + hex,
        "client.txt.tmp-" + mort,
    };
    for (const std::string& n : gardes)
        ecrire("donnee/" + n, "autre");
    // A private folder of a dead save, with what a save puts there, goes; right names but
    // nothing a save could have left stay: a folder holding something else, a link.
    const std::string prive = "client.txt.tmp-" + mort + "-" + std::string(16, 'a');
    fs::create_directory("donnee/" + prive);
    ::chmod(("donnee/" + prive).c_str(), 0700);
    ecrire("donnee/" + prive + "/" + NOM_NOUVEAU, "partiel");
    ecrire("donnee/" + prive + "/" + NOM_SECOURS, "ancien");
    const std::string dossier = "client.txt.tmp-" + mort + "-" + std::string(16, 'd');
    const std::string lien = "client.txt.tmp-" + mort + "-" + std::string(16, 'e');
    fs::create_directory("donnee/" + dossier);
    ecrire("donnee/" + dossier + "/autre", "garde");
    fs::create_symlink("client.txt", "donnee/" + lien);
    // The private folders of a live save, and (root only) of another user, stay.
    std::vector<std::string> prives_gardes{"client.txt.tmp-" + std::to_string(vivant) + "-" +
                                           std::string(16, 'b')};
    if (::geteuid() == 0)
        prives_gardes.push_back("client.txt.tmp-" + mort + "-" + std::string(16, 'c'));
    for (const std::string& n : prives_gardes) {
        fs::create_directory("donnee/" + n);
        ecrire("donnee/" + n + "/" + NOM_NOUVEAU, "en cours");
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(("donnee/" + prives_gardes.back()).c_str(), PERSONNE, PERSONNE), 0);
    }
    ecrire("donnee/client.txt", ANCIEN);

    EXPECT_EQ(sauver(), 0);
    ::kill(vivant, SIGKILL);
    ::waitpid(vivant, nullptr, 0);

    for (const std::string& n : prives_gardes) {
        gardes.push_back(n);
        EXPECT_EQ(lire("donnee/" + n + "/" + NOM_NOUVEAU), "en cours") << n;
    }
    gardes.push_back(dossier);
    gardes.push_back(lien);
    gardes.push_back("client.txt");
    gardes.push_back("client.txt.bak");
    std::sort(gardes.begin(), gardes.end());
    EXPECT_EQ(noms("donnee"), gardes);
    EXPECT_EQ(lire("donnee/client.txt"), NOUVEAU);
    EXPECT_EQ(lire("donnee/client.txt.tmp-" + mort + hex), "autre");
    EXPECT_EQ(lire("donnee/" + dossier + "/autre"), "garde");
}

TEST_F(EcritureSureTest, NombreuxFichiersTousParcourus) {
    // More names than one listing buffer holds: the leftover listed last is found too.
    for (int i = 0; i < 400; ++i)
        ecrire("donnee/autre-fichier-au-nom-assez-long-" + std::to_string(i), "");
    const std::string reste = dossier_abandonne("donnee/client.txt");
    for (int i = 400; i < 800; ++i)
        ecrire("donnee/autre-fichier-au-nom-assez-long-" + std::to_string(i), "");
    ASSERT_EQ(sauver(), 0);
    EXPECT_FALSE(fs::exists(reste));
    EXPECT_EQ(noms("donnee").size(), 801u);
}


using essai::ARTICLES_CANONIQUES;
using essai::sauver;

// Each test runs in a fresh folder holding an empty donnee/.
using EcritureSureDonnee = essai::AvecTables;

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
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fopen: Is a directory\n" +
                  essai::echec_enregistrement("donnee/client.txt", "Is a directory"));
    EXPECT_TRUE(fs::is_directory("donnee/client.txt"));
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt"}));

    // No donnee/ folder at all: each saver's own message, nothing created.
    fs::remove_all("donnee");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver(a_), -1);
    EXPECT_EQ(sauver(c_), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\n Problème ouverture ficher\n" +
                  essai::echec_enregistrement("donnee/articles.txt", "No such file or directory") +
                  "fopen: No such file or directory\n" +
                  essai::echec_enregistrement("donnee/client.txt", "No such file or directory"));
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
