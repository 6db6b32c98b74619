// Ctrl-Z while the password is typed: the terminal is given back while the program is
// stopped, and the word is hidden again once it goes on.
#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace boutique::essai;
using namespace std::chrono_literals;

// The program in a process group of its own, in the foreground of the terminal's session,
// under a parent of that session that plays the shell: its group is not orphaned, so the
// system really stops it on Ctrl-Z. The test waits on the shell, which ends as the
// program does.
class ControleDesTaches : public SurTerminal {
protected:
    void SetUp() override {
        SurTerminal::SetUp();
        if (HasFatalFailure())
            return;
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        enfant_.pid = ::fork();
        ASSERT_GE(enfant_.pid, 0);
        if (enfant_.pid == 0) {
            ::close(tube[0]);
            jouer_la_coquille(tube[1]);
        }
        ::close(tube[1]);
        ASSERT_EQ(::read(tube[0], &programme_, sizeof programme_),
                  static_cast<ssize_t>(sizeof programme_));
        ::close(tube[0]);
    }

    void TearDown() override {
        if (!enfant_.termine && programme_ > 0)
            ::kill(programme_, SIGKILL);
        SurTerminal::TearDown();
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
            executer_sur_terminal(dossier_.chemin(), maitre_, esclave_, env_);
        }
        ::setpgid(enfant, enfant);
        [[maybe_unused]] auto n = ::write(tube, &enfant, sizeof enfant);
        int statut = 0;
        while (::waitpid(enfant, &statut, 0) < 0) {
        }
        ::_exit(WIFEXITED(statut) ? WEXITSTATUS(statut) : 100 + WTERMSIG(statut));
    }

    // State letter of the program in /proc: 'T' once stopped.
    char etat_du_programme() const {
        std::ifstream f("/proc/" + std::to_string(programme_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(f)), {});
        std::size_t fin_nom = stat.rfind(')');
        return fin_nom == std::string::npos || fin_nom + 2 >= stat.size() ? '?' : stat[fin_nom + 2];
    }

    template <class Condition>
    bool bientot(Condition condition) const {
        auto limite = std::chrono::steady_clock::now() + DELAI_TERMINAL;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limite)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    pid_t programme_ = -1;
};

TEST_F(ControleDesTaches, CtrlZPendantLeMotDePasseRendLeTerminalPuisLeCacheDeNouveau) {
    attendre(INVITE_INTERFACE);
    taper("1\n");
    attendre(INVITE_MDP);
    ASSERT_TRUE(bientot([&] { return !echo_actif(); }));
    taper("\x1a");  // Ctrl-Z: SIGTSTP to the foreground group
    ASSERT_TRUE(bientot([&] { return etat_du_programme() == 'T'; })) << etat_du_programme();
    EXPECT_TRUE(echo_actif());
    ASSERT_EQ(::kill(programme_, SIGCONT), 0);
    ASSERT_TRUE(bientot([&] { return etat_du_programme() != 'T' && !echo_actif(); }));
    taper("secret\n");
    attendre(BIENVENUE);
    attendre(INVITE_MENU);
    EXPECT_TRUE(echo_actif());
    taper("12\n");
    attendre("Au revoir !");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_EQ(ecran_.texte.find("secret"), std::string::npos);
}

// The stop key drops the line being typed: the prompt is asked again, and only what is
// typed after it makes the password.
TEST_F(ControleDesTaches, CtrlZAbandonneCeQuiEtaitTapeEtRedemandeLeMot) {
    attendre(INVITE_INTERFACE);
    taper("1\n");
    attendre(INVITE_MDP);
    ASSERT_TRUE(bientot([&] { return !echo_actif(); }));
    taper("sec");
    taper("\x1a");
    ASSERT_TRUE(bientot([&] { return etat_du_programme() == 'T'; })) << etat_du_programme();
    const std::size_t avant_reprise = ecran_.texte.size();
    ASSERT_EQ(::kill(programme_, SIGCONT), 0);
    attendre(INVITE_MDP);
    EXPECT_GE(ecran_.curseur, avant_reprise);
    EXPECT_FALSE(echo_actif());
    taper("secret\n");
    attendre(BIENVENUE);
    attendre(INVITE_MENU);
    taper("12\n");
    attendre("Au revoir !");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

}  // namespace
