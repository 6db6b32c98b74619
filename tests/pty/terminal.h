// What the tests that run the real program share: its start in a folder of their own, the
// screen read up to a text, typing, its end, and for a pseudo-terminal the echo setting.
#pragma once

#include <gtest/gtest.h>

#include "dossier_temporaire.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace boutique::essai {

inline constexpr auto DELAI_TERMINAL = std::chrono::seconds(10);

inline constexpr std::string_view INVITE_INTERFACE = "Vous choisissez l'interface n°: ";
inline constexpr std::string_view INVITE_MDP = "Entrer le mot de passe responsable : ";
inline constexpr std::string_view BIENVENUE = "|| Mot de passe correct, bienvenue patron ! ||";
inline constexpr std::string_view INVITE_MENU = "Vous choisissez: ";

// The program's environment: a fixed search path, and the sanitizers' settings, which the
// sanitized build must honour in the program too. Built before the fork, so the child
// only calls execve.
// Another build of the program may be named by BOUTIQUE_PTY_PROGRAMME, with what runs it
// in BOUTIQUE_PTY_LANCEUR (wine for boutique.exe, whose own settings then go through too).
class Environnement {
public:
    Environnement() {
        textes_.emplace_back("PATH=/usr/bin:/bin");
        for (const char* nom : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* valeur = std::getenv(nom))
                textes_.push_back(std::string(nom) + "=" + valeur);
        const char* lanceur = std::getenv("BOUTIQUE_PTY_LANCEUR");
        const char* autre = std::getenv("BOUTIQUE_PTY_PROGRAMME");
        if (lanceur != nullptr && *lanceur != 0) {
            for (const char* nom : {"WINEPREFIX", "WINEDEBUG", "WINESERVER", "HOME", "TMPDIR"})
                if (const char* valeur = std::getenv(nom))
                    textes_.push_back(std::string(nom) + "=" + valeur);
            arguments_.emplace_back(lanceur);
        }
        const bool donne = autre != nullptr && *autre != 0;
        arguments_.emplace_back(donne ? autre : BOUTIQUE_PTY_PROGRAMME);
        for (auto& t : textes_)
            pointeurs_.push_back(t.data());
        pointeurs_.push_back(nullptr);
        for (auto& a : arguments_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
    }
    Environnement(const Environnement&) = delete;
    Environnement& operator=(const Environnement&) = delete;
    char* const* envp() const { return pointeurs_.data(); }
    char* const* argv() const { return argv_.data(); }

private:
    std::vector<std::string> textes_;
    std::vector<char*> pointeurs_;
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
};

// In a child: the program run in dossier, reading entree and writing both its output
// streams to sortie.
[[noreturn]] inline void executer_programme(const std::filesystem::path& dossier, int entree,
                                            int sortie, const Environnement& env) {
    ::dup2(entree, 0);
    ::dup2(sortie, 1);
    ::dup2(sortie, 2);
    if (entree > 2)
        ::close(entree);
    if (sortie > 2 && sortie != entree)
        ::close(sortie);
    if (::chdir(dossier.c_str()) != 0)
        ::_exit(126);
    ::execve(env.argv()[0], env.argv(), env.envp());
    ::_exit(127);
}

// In a child: the program with the slave as its three standard streams.
[[noreturn]] inline void executer_sur_terminal(const std::filesystem::path& dossier, int maitre,
                                               int esclave, const Environnement& env) {
    ::close(maitre);
    executer_programme(dossier, esclave, esclave, env);
}

// What the program has shown so far on the descriptor the test reads, and how far the
// test has looked at it.
struct Ecran {
    int fd = -1;
    std::string texte;
    std::size_t curseur = 0;

    // Reads until attendu appears after the cursor; returns where it starts and moves the
    // cursor past it (npos, with a test failure, if it never comes).
    std::size_t attendre(std::string_view attendu) {
        auto limite = std::chrono::steady_clock::now() + DELAI_TERMINAL;
        for (;;) {
            std::size_t trouve = texte.find(attendu, curseur);
            if (trouve != std::string::npos) {
                curseur = trouve + attendu.size();
                return trouve;
            }
            auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                limite - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (reste.count() <= 0 || ::poll(&p, 1, static_cast<int>(reste.count())) <= 0) {
                ADD_FAILURE() << "not seen: \"" << attendu << "\"\nscreen so far:\n" << texte;
                return std::string::npos;
            }
            if (!lire_une_fois()) {
                ADD_FAILURE() << "closed before \"" << attendu << "\"\nscreen so far:\n" << texte;
                return std::string::npos;
            }
        }
    }

    // Whatever is still to come: up to the end of a pipe, or on a terminal, whose slave
    // the test keeps open, up to a silence.
    void lire_la_fin() {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0 && lire_une_fois()) {
        }
    }

private:
    // Past the cap the screen is cut to its start and reading stops, with a failure that
    // says why: a program printing without end must not fill the memory.
    bool lire_une_fois() {
        char tampon[4096];
        ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n <= 0)
            return false;
        texte.append(tampon, static_cast<std::size_t>(n));
        if (texte.size() >= boutique::essai::PLAFOND_SORTIE) {
            texte.resize(boutique::essai::DEBUT_GARDE);
            curseur = std::min(curseur, texte.size());
            ADD_FAILURE() << boutique::essai::message_plafond();
            return false;
        }
        return true;
    }
};

inline void taper_touches(int fd, std::string_view touches) {
    ASSERT_EQ(::write(fd, touches.data(), touches.size()), static_cast<ssize_t>(touches.size()));
}

inline bool echo_actif_sur(int esclave) {
    termios t{};
    EXPECT_EQ(::tcgetattr(esclave, &t), 0);
    return (t.c_lflag & ECHO) != 0;
}

// The child the test waits on: killed and reaped if the test leaves before its end.
struct Enfant {
    pid_t pid = -1;
    bool termine = false;

    // Waits for the end, DELAI_TERMINAL at most, and returns the wait status (-1, with a
    // test failure showing ecran, if it does not come).
    int fin(std::string_view ecran) {
        auto limite = std::chrono::steady_clock::now() + DELAI_TERMINAL;
        int statut = 0;
        while (::waitpid(pid, &statut, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) {
                ADD_FAILURE() << "the program did not end\nscreen so far:\n" << ecran;
                return -1;
            }
            ::usleep(10000);
        }
        termine = true;
        return statut;
    }

    void arreter() {
        if (pid > 0 && !termine) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            termine = true;
        }
    }

    Enfant() = default;
    Enfant(const Enfant&) = delete;
    Enfant& operator=(const Enfant&) = delete;
    ~Enfant() { arreter(); }
};

// The program on the slave side of a pseudo-terminal, in a fresh folder whose donnee/
// holds the password "secret" shifted by 1. The test keeps the slave open too, so it can
// read the terminal's settings at any time, also after the program has ended.
class SurTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier_.cree());
        std::filesystem::create_directory(dossier_.chemin() / "donnee");
        std::ofstream(dossier_.chemin() / "donnee/mdp.txt", std::ios::binary) << "tfdsfu 1";
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        ecran_.fd = maitre_;
    }

    void TearDown() override {
        enfant_.arreter();
        ::close(maitre_);
        ::close(esclave_);
    }

    // Starts the program as the leader of a session whose terminal is the slave.
    void lancer() {
        enfant_.pid = ::fork();
        ASSERT_GE(enfant_.pid, 0);
        if (enfant_.pid == 0) {
            ::setsid();
            ::ioctl(esclave_, TIOCSCTTY, 0);
            executer_sur_terminal(dossier_.chemin(), maitre_, esclave_, env_);
        }
    }

    std::size_t attendre(std::string_view texte) { return ecran_.attendre(texte); }
    void taper(std::string_view touches) { taper_touches(maitre_, touches); }
    bool echo_actif() const { return echo_actif_sur(esclave_); }
    int fin() { return enfant_.fin(ecran_.texte); }

    DossierTemporaire dossier_{"boutique-pty"};
    Environnement env_;
    int maitre_ = -1;
    int esclave_ = -1;
    Ecran ecran_;
    Enfant enfant_;
};

// The same, with the program started as each test begins.
class ProgrammeSurTerminal : public SurTerminal {
protected:
    void SetUp() override {
        SurTerminal::SetUp();
        if (!HasFatalFailure())
            lancer();
    }
};

}  // namespace boutique::essai
