// Ctrl-Z while the password is typed: the terminal is given back while the program is
// stopped, and the word is hidden again once it goes on.
#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto DELAI = boutique::essai::DELAI_TERMINAL;

// The program in a process group of its own, in the foreground of the terminal's session,
// under a parent of that session that plays the shell: its group is not orphaned, so the
// system really stops it on Ctrl-Z.
class ControleDesTaches : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/boutique-arret-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
        fs::create_directory(dossier_ / "donnee");
        std::ofstream(dossier_ / "donnee/mdp.txt", std::ios::binary) << "tfdsfu 1";
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        coquille_ = ::fork();
        ASSERT_GE(coquille_, 0);
        if (coquille_ == 0) {
            ::close(tube[0]);
            jouer_la_coquille(tube[1]);
        }
        ::close(tube[1]);
        ASSERT_EQ(::read(tube[0], &programme_, sizeof programme_),
                  static_cast<ssize_t>(sizeof programme_));
        ::close(tube[0]);
    }

    void TearDown() override {
        if (!termine_) {
            ::kill(programme_, SIGKILL);
            ::kill(coquille_, SIGKILL);
            ::waitpid(coquille_, nullptr, 0);
        }
        ::close(maitre_);
        ::close(esclave_);
        fs::remove_all(dossier_);
    }

    [[noreturn]] void jouer_la_coquille(int tube) {
        ::setsid();
        ::ioctl(esclave_, TIOCSCTTY, 0);
        pid_t enfant = ::fork();
        if (enfant == 0) {
            ::setpgid(0, 0);
            // Taking the foreground from the background needs SIGTTOU out of the way.
            sigset_t ttou, avant;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &ttou, &avant);
            ::tcsetpgrp(esclave_, ::getpgrp());
            ::sigprocmask(SIG_SETMASK, &avant, nullptr);
            boutique::essai::executer_sur_terminal(dossier_, maitre_, esclave_);
        }
        ::setpgid(enfant, enfant);
        [[maybe_unused]] auto n = ::write(tube, &enfant, sizeof enfant);
        int statut = 0;
        while (::waitpid(enfant, &statut, 0) < 0) {
        }
        ::_exit(WIFEXITED(statut) ? WEXITSTATUS(statut) : 100 + WTERMSIG(statut));
    }

    void attendre(std::string_view texte) {
        boutique::essai::attendre_texte(maitre_, sortie_, curseur_, texte);
    }

    void taper(std::string_view touches) { boutique::essai::taper_touches(maitre_, touches); }

    bool echo_actif() const { return boutique::essai::echo_actif_sur(esclave_); }

    // State letter of the program in /proc: 'T' once stopped.
    char etat_du_programme() const {
        std::ifstream f("/proc/" + std::to_string(programme_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), {});
        std::size_t fin_nom = stat.rfind(')');
        return fin_nom == std::string::npos || fin_nom + 2 >= stat.size() ? '?' : stat[fin_nom + 2];
    }

    template <class Condition>
    bool bientot(Condition condition) const {
        auto limite = std::chrono::steady_clock::now() + DELAI;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limite)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    fs::path dossier_;
    int maitre_ = -1;
    int esclave_ = -1;
    pid_t coquille_ = -1;
    pid_t programme_ = -1;
    bool termine_ = false;
    std::string sortie_;
    std::size_t curseur_ = 0;
};

TEST_F(ControleDesTaches, CtrlZPendantLeMotDePasseRendLeTerminalPuisLeCacheDeNouveau) {
    attendre("Vous choisissez l'interface n°: ");
    taper("1\n");
    attendre("Entrer le mot de passe responsable : ");
    ASSERT_TRUE(bientot([&] { return !echo_actif(); }));
    taper("\x1a");  // Ctrl-Z: SIGTSTP to the foreground group
    ASSERT_TRUE(bientot([&] { return etat_du_programme() == 'T'; })) << etat_du_programme();
    EXPECT_TRUE(echo_actif());
    ASSERT_EQ(::kill(programme_, SIGCONT), 0);
    ASSERT_TRUE(bientot([&] { return etat_du_programme() != 'T' && !echo_actif(); }));
    taper("secret\n");
    attendre("|| Mot de passe correct, bienvenue patron ! ||");
    attendre("Vous choisissez: ");
    EXPECT_TRUE(echo_actif());
    taper("12\n");
    attendre("Au revoir !");
    int statut = 0;
    ASSERT_EQ(::waitpid(coquille_, &statut, 0), coquille_);
    termine_ = true;
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_EQ(sortie_.find("secret"), std::string::npos);
}

// The stop key drops the line being typed: the prompt is asked again, and only what is
// typed after it makes the password.
TEST_F(ControleDesTaches, CtrlZAbandonneCeQuiEtaitTapeEtRedemandeLeMot) {
    attendre("Vous choisissez l'interface n°: ");
    taper("1\n");
    attendre("Entrer le mot de passe responsable : ");
    ASSERT_TRUE(bientot([&] { return !echo_actif(); }));
    taper("sec");
    taper("\x1a");
    ASSERT_TRUE(bientot([&] { return etat_du_programme() == 'T'; })) << etat_du_programme();
    const std::size_t avant_reprise = sortie_.size();
    ASSERT_EQ(::kill(programme_, SIGCONT), 0);
    attendre("Entrer le mot de passe responsable : ");
    EXPECT_GE(curseur_, avant_reprise);
    EXPECT_FALSE(echo_actif());
    taper("secret\n");
    attendre("|| Mot de passe correct, bienvenue patron ! ||");
    attendre("Vous choisissez: ");
    taper("12\n");
    attendre("Au revoir !");
    int statut = 0;
    ASSERT_EQ(::waitpid(coquille_, &statut, 0), coquille_);
    termine_ = true;
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

}  // namespace
