// boutique-comptoir on a real pseudo-terminal: a cleared screen for every customer, the
// last screen kept until Entrée, a session that lost something told on the screen and in
// the system log, gone with its terminal, stopped by Ctrl-C, Ctrl-\ and the end of input.
#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace boutique::essai;
using namespace std::chrono_literals;
using horloge = std::chrono::steady_clock;

constexpr std::string_view EFFACEMENT = "\033[H\033[2J\033[3J";
constexpr char CTRL_C = '\003';
constexpr char CTRL_D = '\004';
constexpr char CTRL_BARRE = '\034';
constexpr std::string_view PAUSE = "Appuyez sur Entrée pour le client suivant.";
constexpr std::string_view AVIS = "cette séance n'a pas tout enregistré";
constexpr std::string_view VENTE = "2\n101\n0\n1000\n1000\n9\n";

std::size_t occurrences(std::string_view texte, std::string_view motif) {
    std::size_t n = 0;
    for (auto i = texte.find(motif); i != std::string_view::npos; i = texte.find(motif, i + 1))
        ++n;
    return n;
}

// The counter loop as the leader of a session whose terminal is the slave, in a shop
// folder with an empty donnee/. Its PATH starts with a folder whose logger only writes its
// arguments to a file, one a line, and fails while outils/journal_en_panne exists.
class Comptoir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier_.cree());
        std::filesystem::create_directory(dossier_.chemin() / "donnee");
        std::filesystem::create_directory(dossier_.chemin() / "outils");
        journal_ = dossier_.chemin() / "outils/journal";
        const auto faux = dossier_.chemin() / "outils/logger";
        std::ofstream(faux) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << journal_.string()
                            << "'\n[ ! -e '" << journal_.string() << "_en_panne' ]\n";
        std::filesystem::permissions(faux, std::filesystem::perms::owner_all);
        chemin_ = "PATH=" + (dossier_.chemin() / "outils").string() + ":/usr/bin:/bin";
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        ecran_.fd = maitre_;
    }

    void TearDown() override {
        enfant_.arreter();
        if (maitre_ >= 0)
            ::close(maitre_);
        ::close(esclave_);
    }

    // A customer file with 101 and a catalogue of one article: VENTE checks out.
    void magasin() {
        const auto donnee = dossier_.chemin() / "donnee";
        std::ofstream(donnee / "articles.txt") << "1 1.00 1.00 1.00\n";
        std::ofstream(donnee / "client.txt") << "101 0.00 0\n";
    }

    // entree, sortie: the slave, or another descriptor for standard input or output.
    // ignorer_hup: started as under a parent that ignores SIGHUP, which the shell then
    // cannot trap.
    void lancer(bool ignorer_hup = false, int entree = -1, int sortie = -1) {
        std::string script = BOUTIQUE_COMPTOIR;
        std::string dossier = dossier_.chemin().string();
        char* argv[] = {script.data(), dossier.data(), nullptr};
        char* envp[] = {chemin_.data(), nullptr};
        enfant_.pid = ::fork();
        ASSERT_GE(enfant_.pid, 0);
        if (enfant_.pid == 0) {
            ::setsid();
            ::ioctl(esclave_, TIOCSCTTY, 0);
            if (ignorer_hup)
                ::signal(SIGHUP, SIG_IGN);
            // A run killed by SIGQUIT leaves no core in the test's folders.
            rlimit sans_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &sans_core);
            ::dup2(entree >= 0 ? entree : esclave_, 0);
            ::dup2(sortie >= 0 ? sortie : esclave_, 1);
            ::dup2(esclave_, 2);
            ::close(maitre_);
            ::close(esclave_);
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
    }

    // The run of boutique the loop is waiting on (-1, with a failure, if there is none).
    pid_t programme() {
        std::string liste = "/proc/" + std::to_string(enfant_.pid) + "/task/" +
                            std::to_string(enfant_.pid) + "/children";
        pid_t pid = -1;
        std::ifstream(liste) >> pid;
        std::string nom;
        if (pid > 0)
            std::ifstream("/proc/" + std::to_string(pid) + "/comm") >> nom;
        if (nom != "boutique") {
            ADD_FAILURE() << "no run of boutique under the loop (" << pid << " " << nom << ")";
            return -1;
        }
        return pid;
    }

    // Everything the terminal shows for the given time.
    void lire_pendant(horloge::duration duree) {
        auto limite = horloge::now() + duree;
        char tampon[4096];
        for (;;) {
            auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - horloge::now());
            pollfd p{maitre_, POLLIN, 0};
            if (reste.count() <= 0 || ::poll(&p, 1, static_cast<int>(reste.count())) <= 0)
                return;
            ssize_t n = ::read(maitre_, tampon, sizeof tampon);
            if (n <= 0)
                return;
            ecran_.texte.append(tampon, static_cast<std::size_t>(n));
            ASSERT_LT(ecran_.texte.size(), PLAFOND_SORTIE) << message_plafond();
        }
    }

    // The wait status if the loop ends within delai, else -1 with a failure.
    int fin_dans(horloge::duration delai) {
        auto limite = horloge::now() + delai;
        int statut = 0;
        while (::waitpid(enfant_.pid, &statut, WNOHANG) == 0) {
            if (horloge::now() > limite) {
                ADD_FAILURE() << "the loop still runs\nscreen so far:\n" << ecran_.texte;
                return -1;
            }
            ::usleep(5000);
        }
        enfant_.termine = true;
        return statut;
    }

    // What the fake logger was given, one argument a line ("" if it never ran).
    std::string journal() const {
        std::ifstream f(journal_);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    // The pause after a run at debut: shown, and the screen kept for a while; then Entrée
    // brings the next customer on a cleared screen.
    void pause_puis_client_suivant(std::size_t debut) {
        std::size_t pause = ecran_.texte.find(PAUSE, debut);
        if (pause == std::string::npos)
            pause = ecran_.attendre(PAUSE);
        ASSERT_NE(pause, std::string::npos);
        lire_pendant(1500ms);
        EXPECT_EQ(ecran_.texte.find(EFFACEMENT, debut), std::string::npos)
            << "cleared before Entrée:\n" << ecran_.texte;
        EXPECT_EQ(occurrences(ecran_.texte, INVITE_INTERFACE), 1u) << ecran_.texte;
        taper_touches(maitre_, "\n");
        std::size_t suivant = ecran_.attendre(INVITE_INTERFACE);
        ASSERT_NE(suivant, std::string::npos) << ecran_.texte;
        std::size_t efface = ecran_.texte.rfind(EFFACEMENT, suivant);
        ASSERT_NE(efface, std::string::npos);
        EXPECT_GT(efface, pause) << "no clearing between the two customers:\n" << ecran_.texte;
    }

    DossierTemporaire dossier_{"boutique-comptoir"};
    std::filesystem::path journal_;
    std::string chemin_;
    int maitre_ = -1;
    int esclave_ = -1;
    Ecran ecran_;
    Enfant enfant_;
};

// A sale: its last screen stays until Entrée, also when the customer typed Entrée once
// more with the checkout; nothing is told, nothing logged.
TEST_F(Comptoir, GardeLEcranJusquAEntree) {
    magasin();
    lancer();
    std::size_t premier = ecran_.attendre(INVITE_INTERFACE);
    ASSERT_NE(premier, std::string::npos);
    ASSERT_NE(ecran_.texte.rfind(EFFACEMENT, premier), std::string::npos) << ecran_.texte;
    taper_touches(maitre_, std::string(VENTE) + "\n");
    std::size_t fin = ecran_.attendre("Au revoir !");
    ASSERT_NE(fin, std::string::npos);
    pause_puis_client_suivant(fin);
    EXPECT_EQ(ecran_.texte.find(AVIS), std::string::npos) << ecran_.texte;
    EXPECT_EQ(journal(), "");
}

// The terminal closed while a customer is at the prompt: the loop ends at once, whether the
// hang-up signal reaches it or was ignored by whoever started it.
class ComptoirRaccroche : public Comptoir, public ::testing::WithParamInterface<bool> {};

TEST_P(ComptoirRaccroche, FinitDesQueLeTerminalSeFerme) {
    lancer(GetParam());
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    auto debut = horloge::now();
    ::close(maitre_);
    maitre_ = -1;
    int statut = fin_dans(1s);
    EXPECT_LT(horloge::now() - debut, 1s);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

INSTANTIATE_TEST_SUITE_P(Signal, ComptoirRaccroche, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HupIgnore" : "HupRecu"; });

// A run that ends with another status than 0: a save that failed (client.txt a folder),
// or the program killed by a signal that reached it alone. Its lines stay on the screen,
// the customer is asked to call the staff, one warning goes to the system log, and Entrée
// brings the next customer.
struct Echec {
    const char* nom;
    int signal;  // 0: the manager quits and the save fails
    int statut;
    bool journal_en_panne = false;  // the logger fails: the screen says so
};

class ComptoirSeanceEnEchec : public Comptoir, public ::testing::WithParamInterface<Echec> {};

TEST_P(ComptoirSeanceEnEchec, LeDitAuClientEtAuJournal) {
    const Echec& cas = GetParam();
    const auto donnee = dossier_.chemin() / "donnee";
    std::ofstream(donnee / "mdp.txt") << "abc 0";
    std::filesystem::permissions(donnee / "mdp.txt", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write);
    std::ofstream(donnee / "articles.txt") << "1 1.00 1.00 1.00\n";
    std::filesystem::create_directory(donnee / "client.txt");
    if (cas.journal_en_panne)
        std::ofstream(journal_.string() + "_en_panne");
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    if (cas.signal == 0) {
        taper_touches(maitre_, "1\nabc\n12\n");
        ASSERT_NE(ecran_.attendre("Échec de l'enregistrement de donnee/client.txt"),
                  std::string::npos);
    } else {
        pid_t pid = programme();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, cas.signal), 0);
    }
    const std::string avis = std::string(AVIS) + " (code " + std::to_string(cas.statut) +
                             "). Merci d'appeler le personnel du magasin.";
    std::size_t ligne = ecran_.attendre(avis);
    ASSERT_NE(ligne, std::string::npos) << ecran_.texte;
    // The pause comes on the next line, after the log's failure if any.
    ASSERT_NE(ecran_.attendre(PAUSE), std::string::npos);
    const std::string panne =
        cas.journal_en_panne
            ? "(boutique-comptoir : le journal du système n'a pas pu le noter.)\r\n"
            : "";
    EXPECT_NE(ecran_.texte.find(avis + "\r\n" + panne + std::string(PAUSE), ligne),
              std::string::npos)
        << ecran_.texte;
    pause_puis_client_suivant(ligne);

    const std::string recu = journal();
    EXPECT_EQ(recu.rfind("-t\nboutique-comptoir\n-p\nuser.warning\n", 0), 0u) << recu;
    EXPECT_NE(recu.find("code " + std::to_string(cas.statut) + " le 20"), std::string::npos)
        << recu;
    EXPECT_NE(recu.find(" dans " + dossier_.chemin().string() + " : "), std::string::npos)
        << recu;
    EXPECT_EQ(occurrences(recu, "user.warning"), 1u) << "one line per session\n" << recu;
}

INSTANTIATE_TEST_SUITE_P(Cas, ComptoirSeanceEnEchec,
                         ::testing::Values(Echec{"EnregistrementImpossible", 0, 1, false},
                                           Echec{"SigquitAuProgramme", SIGQUIT, 131, false},
                                           Echec{"SigkillAuProgramme", SIGKILL, 137, false},
                                           Echec{"JournalEnPanne", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

// A run killed while the manager's password was typed, echo off, by a signal it cannot
// catch: the loop gives the terminal back as it found it before the pause.
TEST_F(Comptoir, RendLEchoApresUneExecutionTuee) {
    std::ofstream(dossier_.chemin() / "donnee/mdp.txt") << "abc 0";
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    taper_touches(maitre_, "1\n");
    ASSERT_NE(ecran_.attendre(INVITE_MDP), std::string::npos);
    lire_pendant(200ms);
    ASSERT_FALSE(echo_actif_sur(esclave_));
    pid_t pid = programme();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_NE(ecran_.attendre(PAUSE), std::string::npos);
    EXPECT_TRUE(echo_actif_sur(esclave_));
}

// An input or an output that is no terminal would end every run at once: the loop refuses
// to start.
class ComptoirHorsTerminal : public Comptoir, public ::testing::WithParamInterface<bool> {};

TEST_P(ComptoirHorsTerminal, RefuseDeDemarrer) {
    const bool sortie = GetParam();
    int vide = ::open("/dev/null", sortie ? O_WRONLY : O_RDONLY);
    ASSERT_GE(vide, 0);
    lancer(false, sortie ? -1 : vide, sortie ? vide : -1);
    ::close(vide);
    int statut = fin_dans(1s);
    ASSERT_NE(statut, -1);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 1) << statut;
    lire_pendant(200ms);
    EXPECT_EQ(occurrences(ecran_.texte, INVITE_INTERFACE), 0u) << ecran_.texte;
    EXPECT_NE(ecran_.texte.find("boutique-comptoir : l'entrée et la sortie doivent être un terminal"),
              std::string::npos)
        << ecran_.texte;
}

INSTANTIATE_TEST_SUITE_P(Flux, ComptoirHorsTerminal, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sortie" : "Entree"; });

// What ends the loop, and with which status: Ctrl-C and Ctrl-\ at the prompt and at the
// pause, the end of input at the pause, and a SIGINT sent to the program alone. The pause
// is reached by a run left with Ctrl-D.
struct Arret {
    const char* nom;
    bool pendant_la_pause;
    char touche;  // 0: kill -INT on the run of boutique
    int statut;
};

class ComptoirArret : public Comptoir, public ::testing::WithParamInterface<Arret> {};

TEST_P(ComptoirArret, FinitLaBoucle) {
    const Arret& cas = GetParam();
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    if (cas.pendant_la_pause) {
        taper_touches(maitre_, std::string(1, CTRL_D));
        ASSERT_NE(ecran_.attendre(PAUSE), std::string::npos);
        lire_pendant(200ms);
    }
    if (cas.touche != 0) {
        taper_touches(maitre_, std::string(1, cas.touche));
    } else {
        pid_t pid = programme();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGINT), 0);
    }
    int statut = fin_dans(2s);
    ASSERT_NE(statut, -1);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == cas.statut) << statut;
    lire_pendant(500ms);
    EXPECT_EQ(occurrences(ecran_.texte, INVITE_INTERFACE), 1u) << ecran_.texte;
    EXPECT_EQ(ecran_.texte.find(AVIS), std::string::npos) << ecran_.texte;
    EXPECT_EQ(journal(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ComptoirArret,
    ::testing::Values(Arret{"CtrlCALInvite", false, CTRL_C, 130},
                      Arret{"CtrlCPendantLaPause", true, CTRL_C, 130},
                      Arret{"CtrlBarreALInvite", false, CTRL_BARRE, 131},
                      Arret{"CtrlBarrePendantLaPause", true, CTRL_BARRE, 131},
                      Arret{"FinDeLEntreePendantLaPause", true, CTRL_D, 0},
                      Arret{"SigintAuProgrammeSeul", false, 0, 130}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
