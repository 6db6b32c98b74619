// boutique-comptoir on a real pseudo-terminal: a cleared screen for every customer, gone
// with its terminal, bounded relaunches when every run ends at once, stopped by Ctrl-C.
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

std::size_t occurrences(std::string_view texte, std::string_view motif) {
    std::size_t n = 0;
    for (auto i = texte.find(motif); i != std::string_view::npos; i = texte.find(motif, i + 1))
        ++n;
    return n;
}

// The counter loop as the leader of a session whose terminal is the slave, in a shop
// folder with an empty donnee/.
class Comptoir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier_.cree());
        std::filesystem::create_directory(dossier_.chemin() / "donnee");
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        ecran_.fd = maitre_;
    }

    void TearDown() override {
        enfant_.arreter();
        if (maitre_ >= 0)
            ::close(maitre_);
        ::close(esclave_);
    }

    // entree: the slave, or another descriptor for standard input. ignorer_hup: started
    // as under a parent that ignores SIGHUP, which the shell then cannot trap.
    void lancer(bool ignorer_hup = false, int entree = -1) {
        std::string script = BOUTIQUE_COMPTOIR;
        std::string dossier = dossier_.chemin().string();
        char* argv[] = {script.data(), dossier.data(), nullptr};
        char chemin[] = "PATH=/usr/bin:/bin";
        char* envp[] = {chemin, nullptr};
        enfant_.pid = ::fork();
        ASSERT_GE(enfant_.pid, 0);
        if (enfant_.pid == 0) {
            ::setsid();
            ::ioctl(esclave_, TIOCSCTTY, 0);
            if (ignorer_hup)
                ::signal(SIGHUP, SIG_IGN);
            ::dup2(entree >= 0 ? entree : esclave_, 0);
            ::dup2(esclave_, 1);
            ::dup2(esclave_, 2);
            ::close(maitre_);
            ::close(esclave_);
            ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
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

    DossierTemporaire dossier_{"boutique-comptoir"};
    int maitre_ = -1;
    int esclave_ = -1;
    Ecran ecran_;
    Enfant enfant_;
};

TEST_F(Comptoir, EffaceLEcranAvantChaqueClient) {
    lancer();
    std::size_t premier = ecran_.attendre(INVITE_INTERFACE);
    ASSERT_NE(premier, std::string::npos);
    ASSERT_NE(ecran_.texte.rfind(EFFACEMENT, premier), std::string::npos) << ecran_.texte;
    // The first customer types something, then leaves with Ctrl-D.
    taper_touches(maitre_, "2\n");
    taper_touches(maitre_, std::string(1, CTRL_D));
    std::size_t second = ecran_.attendre(INVITE_INTERFACE);
    ASSERT_NE(second, std::string::npos);
    std::size_t efface = ecran_.texte.rfind(EFFACEMENT, second);
    ASSERT_NE(efface, std::string::npos);
    EXPECT_GT(efface, premier) << "no clearing between the two customers:\n" << ecran_.texte;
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

// Every run ends at once (twenty Ctrl-D waiting): no more than about one start a second.
TEST_F(Comptoir, RelanceAuPlusUneFoisParSeconde) {
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    taper_touches(maitre_, std::string(20, CTRL_D));
    lire_pendant(2500ms);
    std::size_t lancements = occurrences(ecran_.texte, INVITE_INTERFACE);
    EXPECT_GE(lancements, 2u) << ecran_.texte;
    EXPECT_LE(lancements, 4u) << "relaunched " << lancements << " times in 2.5 s";
}

// A run that could not save (client.txt a folder): its lines stay on the screen until
// Entrée, and only then is the screen cleared for the next customer.
TEST_F(Comptoir, UneSeanceNonEnregistreeResteAffichee) {
    const auto donnee = dossier_.chemin() / "donnee";
    std::ofstream(donnee / "mdp.txt") << "abc 0";
    std::filesystem::permissions(donnee / "mdp.txt", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write);
    std::ofstream(donnee / "articles.txt") << "1 1.00 1.00 1.00\n";
    std::filesystem::create_directory(donnee / "client.txt");
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    taper_touches(maitre_, "1\nabc\n12\n");
    constexpr std::string_view AVIS = "cette séance n'a pas tout enregistré";
    std::size_t avis = ecran_.attendre(AVIS);
    ASSERT_NE(avis, std::string::npos) << ecran_.texte;
    EXPECT_NE(ecran_.texte.find("Échec de l'enregistrement de donnee/client.txt"),
              std::string::npos)
        << ecran_.texte;
    lire_pendant(1500ms);
    EXPECT_EQ(ecran_.texte.find(EFFACEMENT, avis), std::string::npos)
        << "cleared before Entrée:\n" << ecran_.texte;
    taper_touches(maitre_, "\n");
    std::size_t suivant = ecran_.attendre(INVITE_INTERFACE);
    ASSERT_NE(suivant, std::string::npos) << ecran_.texte;
    EXPECT_GT(suivant, avis);
    EXPECT_NE(ecran_.texte.find(EFFACEMENT, avis), std::string::npos) << ecran_.texte;
}

// An input that is no terminal would end every run at once: the loop refuses to start.
TEST_F(Comptoir, RefuseUneEntreeQuiNEstPasUnTerminal) {
    int vide = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(vide, 0);
    lancer(false, vide);
    ::close(vide);
    int statut = fin_dans(1s);
    ASSERT_NE(statut, -1);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 1) << statut;
    lire_pendant(200ms);
    EXPECT_EQ(occurrences(ecran_.texte, INVITE_INTERFACE), 0u) << ecran_.texte;
    EXPECT_NE(ecran_.texte.find("doivent être un terminal"), std::string::npos) << ecran_.texte;
}

// Ctrl-C at the prompt, and in the pause between two runs, ends the loop.
class ComptoirCtrlC : public Comptoir, public ::testing::WithParamInterface<bool> {};

TEST_P(ComptoirCtrlC, ArreteLaBoucle) {
    lancer();
    ASSERT_NE(ecran_.attendre(INVITE_INTERFACE), std::string::npos);
    if (GetParam()) {
        taper_touches(maitre_, std::string(1, CTRL_D));
        lire_pendant(300ms);
    }
    taper_touches(maitre_, std::string(1, CTRL_C));
    int statut = fin_dans(2s);
    ASSERT_NE(statut, -1);
    EXPECT_TRUE((WIFEXITED(statut) && WEXITSTATUS(statut) == 130) ||
                (WIFSIGNALED(statut) && WTERMSIG(statut) == SIGINT))
        << statut;
    lire_pendant(1200ms);
    EXPECT_EQ(occurrences(ecran_.texte, INVITE_INTERFACE), 1u) << ecran_.texte;
}

INSTANTIATE_TEST_SUITE_P(Moment, ComptoirCtrlC, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PendantLaPause" : "ALInvite"; });

}  // namespace
