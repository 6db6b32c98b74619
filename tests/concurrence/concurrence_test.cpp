// Sessions side by side on one donnee/: whatever order they load and save in, each save
// keeps what the other saved meanwhile.
#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace boutique::essai;

constexpr std::string_view FIN = "Au revoir !\n";

// One run of the program in dossier: standard input from a pipe the test writes to,
// standard output and error merged into a pipe it reads.
class Course {
public:
    explicit Course(const fs::path& dossier) {
        int entree[2], sortie[2];
        if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2";
            return;
        }
        const Environnement env;
        enfant_.pid = ::fork();
        if (enfant_.pid == 0)
            executer_programme(dossier, entree[0], sortie[1], env);
        ::close(entree[0]);
        ::close(sortie[1]);
        entree_ = entree[1];
        ecran_.fd = sortie[0];
        EXPECT_GT(enfant_.pid, 0);
    }

    ~Course() {
        if (entree_ >= 0)
            ::close(entree_);
        enfant_.arreter();
        ::close(ecran_.fd);
    }
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    // Types touches, then waits until texte shows after what was seen so far.
    void dire(std::string_view touches, std::string_view texte = INVITE_MENU) {
        taper_touches(entree_, touches);
        ecran_.attendre(texte);
    }

    // Types touches without waiting for anything.
    void taper(std::string_view touches) { taper_touches(entree_, touches); }
    void attendre(std::string_view texte) { ecran_.attendre(texte); }
    pid_t pid() const { return enfant_.pid; }
    const std::string& ecran() const { return ecran_.texte; }

    // Ends the input and checks that the run ended well, with that status.
    void terminer(int attendu = 0) {
        ::close(entree_);
        entree_ = -1;
        int statut = enfant_.fin(ecran_.texte);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == attendu) << ecran_.texte;
        ecran_.lire_la_fin();
        for (const char* motif : {"Sanitizer", "runtime error:", "fopen", "Problème"})
            EXPECT_EQ(ecran_.texte.find(motif), std::string::npos)
                << motif << " in:\n" << ecran_.texte;
    }

private:
    Enfant enfant_;
    int entree_ = -1;
    Ecran ecran_;
};

constexpr const char* CLIENTS = "101 12.50 0\n102 0.00 0\n103 4.75 1\n";
constexpr const char* ARTICLES =
    "\t 1007\t  4.60\t 5.50\t 12.45\n"
    "\t 1011\t  12.00\t 22.00\t 34.90\n";

constexpr std::string_view CLIENT_AU_MENU = "2\n101\n0\n100\n50\n";  // card 101
constexpr std::string_view RESPONSABLE_AU_MENU = "1\nboutique\n";
constexpr std::string_view CLIENT_QUITTE = "9\n";
constexpr std::string_view RESPONSABLE_QUITTE = "12\n";

class Concurrence : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that ends early must fail the test, not kill it on the next write.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(dossier_.cree());
        fs::create_directory(dossier_.chemin() / "donnee");
        ecrire("client.txt", CLIENTS);
        ecrire("articles.txt", ARTICLES);
        ecrire("mdp.txt", "erxwltxh 3");  // "boutique"
    }

    void ecrire(const char* nom, const std::string& contenu) {
        std::ofstream(dossier_.chemin() / "donnee" / nom, std::ios::binary) << contenu;
    }
    std::string lire(const char* nom) {
        std::ifstream f(dossier_.chemin() / "donnee" / nom, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }

    // Each at the menu, tables loaded.
    void client_au_menu(Course& c) { c.dire(CLIENT_AU_MENU); }
    void responsable_au_menu(Course& r) { r.dire(RESPONSABLE_AU_MENU); }
    // Buys two of 1007 (2.49 to the pot), then quits.
    void client_achete(Course& c) {
        c.dire("3\n1007\n2\n");
        c.dire(CLIENT_QUITTE, FIN);
        c.terminer();
    }
    // Registers 106, deletes 102, suspends the card of 101, then quits.
    void responsable_travaille(Course& r) {
        r.dire("8\n106\n");
        r.dire("10\n102\n0\n");
        r.dire("9\n101\n0\n");
        r.dire(RESPONSABLE_QUITTE, FIN);
        r.terminer();
    }

    DossierTemporaire dossier_{"boutique-concurrence"};
};

// What both sessions did: 101 credited 2.49 (two of 1007) and suspended, 102 deleted,
// 106 registered.
constexpr const char* APRES_LES_DEUX = "101 14.99 1\n103 4.75 1\n106 0.00 0\n";

TEST_F(Concurrence, ClientPuisResponsable) {
    Course client(dossier_.chemin());
    client_au_menu(client);
    Course responsable(dossier_.chemin());
    responsable_au_menu(responsable);
    responsable_travaille(responsable);
    client_achete(client);
    EXPECT_EQ(lire("client.txt"), APRES_LES_DEUX);
    EXPECT_EQ(lire("articles.txt"), ARTICLES);
}

TEST_F(Concurrence, ResponsablePuisClient) {
    Course responsable(dossier_.chemin());
    responsable_au_menu(responsable);
    Course client(dossier_.chemin());
    client_au_menu(client);
    client_achete(client);
    EXPECT_EQ(lire("client.txt"), "101 14.99 0\n102 0.00 0\n103 4.75 1\n");
    responsable_travaille(responsable);
    EXPECT_EQ(lire("client.txt"), APRES_LES_DEUX);
    // The .bak is the version this save replaced: the customer's.
    EXPECT_EQ(lire("client.txt.bak"), "101 14.99 0\n102 0.00 0\n103 4.75 1\n");
}

// What one of two sessions on the same side types: up to the menu, its one change, and
// its way out.
struct Session {
    std::string_view au_menu;
    std::string_view changement;
    std::string_view quitter;
};

struct CasMemeCote {
    const char* nom;
    Session premiere, seconde;
    const char* clients;   // client.txt once both have saved
    const char* articles;  // articles.txt likewise
};

void PrintTo(const CasMemeCote& cas, std::ostream* os) { *os << cas.nom; }

class MemeCote : public Concurrence, public ::testing::WithParamInterface<CasMemeCote> {};

// Each makes its change, then the first quits and saves before the second does: both
// changes hold.
TEST_P(MemeCote, LesDeuxChangementsTiennent) {
    const CasMemeCote& cas = GetParam();
    Course premiere(dossier_.chemin());
    premiere.dire(cas.premiere.au_menu);
    Course seconde(dossier_.chemin());
    seconde.dire(cas.seconde.au_menu);
    premiere.dire(cas.premiere.changement);
    seconde.dire(cas.seconde.changement);
    premiere.dire(cas.premiere.quitter, FIN);
    premiere.terminer();
    seconde.dire(cas.seconde.quitter, FIN);
    seconde.terminer();
    EXPECT_EQ(lire("client.txt"), cas.clients);
    EXPECT_EQ(lire("articles.txt"), cas.articles);
}

INSTANTIATE_TEST_SUITE_P(
    , MemeCote,
    ::testing::Values(
        // Two customers on one card: both credits stay (2.49 and 3.49 on 12.50).
        CasMemeCote{"DeuxClientsSurUneCarte",
                    {CLIENT_AU_MENU, "3\n1007\n2\n", CLIENT_QUITTE},
                    {CLIENT_AU_MENU, "3\n1011\n1\n", CLIENT_QUITTE},
                    "101 18.48 0\n102 0.00 0\n103 4.75 1\n",
                    ARTICLES},
        // One manager deletes an article and the other adds one.
        CasMemeCote{"DeuxResponsables",
                    {RESPONSABLE_AU_MENU, "6\n1007\n", RESPONSABLE_QUITTE},
                    {RESPONSABLE_AU_MENU, "5\n2001\n1.5\n2.25\n3.999\n", RESPONSABLE_QUITTE},
                    CLIENTS,
                    "\t 1011\t  12.00\t 22.00\t 34.90\n"
                    "\t 2001\t  1.50\t 2.25\t 4.00\n"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// Two customers on a card whose pot is near the largest float, each buying an article of
// 2.1e38: the second save's merge would make the pot infinite. It keeps the first save's
// pot, says so, and the run ends with status 1; no file ever holds "inf".
TEST_F(Concurrence, CagnotteFusionneeAuDelaDuPlusGrandGardeLaSienne) {
    ecrire("client.txt", "101 3e38 0\n102 0.00 0\n");
    ecrire("articles.txt", "\t 2001\t  1.00\t 1.00\t 2.1e38\n");
    Course premiere(dossier_.chemin());
    premiere.dire(CLIENT_AU_MENU);
    Course seconde(dossier_.chemin());
    seconde.dire(CLIENT_AU_MENU);
    premiere.dire("3\n2001\n1\n");
    seconde.dire("3\n2001\n1\n");
    premiere.dire(CLIENT_QUITTE, FIN);
    premiere.terminer();
    const std::string apres_la_premiere = lire("client.txt");
    const std::string pot = apres_la_premiere.substr(4, apres_la_premiere.find(' ', 4) - 4);
    ASSERT_EQ(pot.substr(0, 3), "321") << apres_la_premiere;  // 3e38 + 2.1e37, finite

    seconde.dire(CLIENT_QUITTE, FIN);
    seconde.terminer(1);
    EXPECT_NE(seconde.ecran().find("La cagnotte du client 101 dépasserait la limite : elle "
                                   "reste à " + pot + ".\n"),
              std::string::npos)
        << seconde.ecran();
    EXPECT_EQ(lire("client.txt"), apres_la_premiere);
    EXPECT_EQ(lire("client.txt").find("inf"), std::string::npos);
}

// Another run's save, played by the test holding a lock on donnee/ as a save would, and
// the program's save that comes meanwhile.
class VerrouTenu : public Concurrence {
protected:
    void TearDown() override { relacher(); }

    void tenir(int mode) {
        verrou_ = ::open((dossier_.chemin() / "donnee").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(verrou_, 0);
        ASSERT_EQ(::flock(verrou_, mode), 0);
    }
    void relacher() {
        if (verrou_ >= 0)
            ::close(verrou_);
        verrou_ = -1;
    }

    // True once the run sleeps in a lock call (flock, or fcntl for a record lock), as the
    // kernel shows it; false when it ends or runs on for seconds without one.
    static bool attend_un_verrou(pid_t pid) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const std::string proc = "/proc/" + std::to_string(pid);
        while (std::chrono::steady_clock::now() < limite) {
            std::ifstream etat(proc + "/stat");
            std::string pid_lu, nom, lettre;
            etat >> pid_lu >> nom >> lettre;
            if (lettre == "Z" || lettre.empty())
                return false;
            long appel = -1;
            if (std::ifstream(proc + "/syscall") >> appel; appel == SYS_flock || appel == SYS_fcntl)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    int verrou_ = -1;
};

// Runs that only read the folder may share it, but a save needs it alone: while another
// run holds even a shared lock, the save waits, then goes through once it is given back.
TEST_F(VerrouTenu, UneSauvegardeAttendLeDossierPourElleSeule) {
    tenir(LOCK_SH);
    Course client(dossier_.chemin());
    client_au_menu(client);
    client.dire("3\n1007\n2\n");
    client.taper(CLIENT_QUITTE);
    EXPECT_TRUE(attend_un_verrou(client.pid()))
        << "the save did not wait while another run held a shared lock on donnee/";
    EXPECT_EQ(lire("client.txt"), CLIENTS);
    relacher();
    client.attendre(FIN);
    client.terminer();
    EXPECT_EQ(lire("client.txt"), "101 14.99 0\n102 0.00 0\n103 4.75 1\n");
}

struct CasRelecture {
    const char* nom;
    std::string_view au_menu, changement, quitter;
    const char* fichier;
    const char* ajout;    // the record another run's save appends while this one waits
    const char* attendu;  // the file once this save is done
};

void PrintTo(const CasRelecture& cas, std::ostream* os) { *os << cas.nom; }

class RelectureSousVerrou : public VerrouTenu,
                            public ::testing::WithParamInterface<CasRelecture> {};

// The save reads the file again only once it holds the lock: what another run saved while
// this one waited for it is merged, not overwritten.
TEST_P(RelectureSousVerrou, LaSauvegardeDeLAutreEstGardee) {
    const CasRelecture& cas = GetParam();
    tenir(LOCK_EX);
    Course course(dossier_.chemin());
    course.dire(cas.au_menu);
    if (!cas.changement.empty())
        course.dire(cas.changement);
    course.taper(cas.quitter);
    ASSERT_TRUE(attend_un_verrou(course.pid())) << "the save did not wait for the lock";
    ecrire(cas.fichier, lire(cas.fichier) + cas.ajout);  // in place, as no save would
    relacher();
    course.attendre(FIN);
    course.terminer();
    EXPECT_EQ(lire(cas.fichier), cas.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    , RelectureSousVerrou,
    ::testing::Values(
        CasRelecture{"Clients", CLIENT_AU_MENU, "3\n1007\n2\n", CLIENT_QUITTE, "client.txt",
                     "104 1.00 0\n", "101 14.99 0\n102 0.00 0\n103 4.75 1\n104 1.00 0\n"},
        // The catalogue is the manager's first save.
        CasRelecture{"Articles", RESPONSABLE_AU_MENU, "", RESPONSABLE_QUITTE, "articles.txt",
                     "\t 2001\t  1.00\t 1.00\t 1.00\n",
                     "\t 1007\t  4.60\t 5.50\t 12.45\n"
                     "\t 1011\t  12.00\t 22.00\t 34.90\n"
                     "\t 2001\t  1.00\t 1.00\t 1.00\n"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// 101's pot at -0.00 in the file, brought to 0 by this session (a line of 10.00 bought,
// exactly 1 credited, and that 1 paid from the pot at checkout), while a manager suspends
// 102's card: the merge writes the pot this session holds, "0.00", not the file's "-0.00".
TEST_F(Concurrence, CagnotteRevenueAZeroSansSigne) {
    ecrire("client.txt", "101 -0.00 0\n102 0.00 0\n");
    ecrire("articles.txt", "\t 2001\t  1.00\t 1.00\t 10.00\n");
    Course client(dossier_.chemin());
    client.dire("2\n101\n1\n9.5\n100\n50\n");  // a budget of 9.50
    client.dire("3\n2001\n1\n");
    Course responsable(dossier_.chemin());
    responsable.dire(RESPONSABLE_AU_MENU);
    responsable.dire("9\n102\n0\n");
    responsable.dire(RESPONSABLE_QUITTE, FIN);
    responsable.terminer();
    ASSERT_EQ(lire("client.txt"), "101 -0.00 0\n102 0.00 1\n");
    client.dire(std::string(CLIENT_QUITTE) + "1\n1\n", FIN);
    client.terminer();
    EXPECT_NE(client.ecran().find("Il vous reste 0.00 euros"), std::string::npos) << client.ecran();
    EXPECT_EQ(lire("client.txt"), "101 0.00 0\n102 0.00 1\n");
}

}  // namespace
