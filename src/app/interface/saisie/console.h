// Standard input for the whole run: one shared stream, the flush policy of the dialogue,
// the end of input, and the terminal echo that a hidden word switches off.
#pragma once

#include <csignal>
#include <string_view>
#include <termios.h>

#include "core_logic/lecture/flux.h"

namespace boutique {

class Console {
public:
    explicit Console(int fd = 0);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Flux& flux() { return flux_; }

    // The input has ended: restore the terminal, end the line on a terminal so the shell's
    // prompt starts on its own, flush, and end the run with status 0.
    [[noreturn]] void terminer();

    // Switches echo off for one hidden word when the input is a terminal; a line feed is
    // still echoed. Until retablir_echo, an interrupt or termination signal restores the
    // terminal first and then ends the program as that signal would have; a stop (Ctrl-Z,
    // or a read from the background) restores it while stopped and, when the program goes
    // on, hides the word again and prints invite again: what was typed before is gone.
    void couper_echo(std::string_view invite);
    void retablir_echo();

private:
    static void avant_lecture(void* console);
    void attendre_entree();
    [[noreturn]] void mourir_du_signal(int numero);
    bool suspendre(int numero);

    int fd_;
    Flux flux_;
    bool echo_coupe_ = false;
    std::string_view invite_;
    termios sauvegarde_{};
    termios muet_{};
    int fd_signaux_ = -1;
    sigset_t masque_avant_{};
};

}  // namespace boutique
