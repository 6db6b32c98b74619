// What the pseudo-terminal tests share: starting the program on the slave side, reading
// the screen up to a text, typing, and the terminal's echo setting.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <poll.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

namespace boutique::essai {

inline constexpr auto DELAI_TERMINAL = std::chrono::seconds(10);

// In a child: the program with the slave as its three standard streams, run in dossier.
[[noreturn]] inline void executer_sur_terminal(const std::filesystem::path& dossier, int maitre,
                                               int esclave) {
    ::dup2(esclave, 0);
    ::dup2(esclave, 1);
    ::dup2(esclave, 2);
    ::close(maitre);
    ::close(esclave);
    if (::chdir(dossier.c_str()) != 0)
        ::_exit(126);
    char programme[] = BOUTIQUE_PTY_PROGRAMME;
    char* argv[] = {programme, nullptr};
    char chemin[] = "PATH=/usr/bin:/bin";
    char* envp[] = {chemin, nullptr};
    ::execve(programme, argv, envp);
    ::_exit(127);
}

// Reads the screen into sortie until texte appears after curseur; returns where it starts
// and moves curseur past it (npos, with a test failure, if it never comes).
inline std::size_t attendre_texte(int maitre, std::string& sortie, std::size_t& curseur,
                                  std::string_view texte) {
    auto limite = std::chrono::steady_clock::now() + DELAI_TERMINAL;
    for (;;) {
        std::size_t trouve = sortie.find(texte, curseur);
        if (trouve != std::string::npos) {
            curseur = trouve + texte.size();
            return trouve;
        }
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        pollfd p{maitre, POLLIN, 0};
        if (reste.count() <= 0 || ::poll(&p, 1, static_cast<int>(reste.count())) <= 0) {
            ADD_FAILURE() << "not seen: \"" << texte << "\"\nscreen so far:\n" << sortie;
            return std::string::npos;
        }
        char tampon[4096];
        ssize_t n = ::read(maitre, tampon, sizeof tampon);
        if (n <= 0) {
            ADD_FAILURE() << "terminal closed before \"" << texte << "\"";
            return std::string::npos;
        }
        sortie.append(tampon, static_cast<std::size_t>(n));
    }
}

inline void taper_touches(int maitre, std::string_view touches) {
    ASSERT_EQ(::write(maitre, touches.data(), touches.size()),
              static_cast<ssize_t>(touches.size()));
}

inline bool echo_actif_sur(int esclave) {
    termios t{};
    EXPECT_EQ(::tcgetattr(esclave, &t), 0);
    return (t.c_lflag & ECHO) != 0;
}

}  // namespace boutique::essai
