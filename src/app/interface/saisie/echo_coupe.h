// The terminal's echo switched off for one hidden word, and given back on every way out:
// the end of the guard's scope, the end of the input, a fatal signal, and while stopped.
#pragma once

#include <csignal>
#include <string_view>
#include <termios.h>

#include "core_logic/fichiers/descripteur.h"

namespace boutique {

class Console;

class EchoCoupe {
public:
    // Switches echo off on the console's input when it is a terminal; a line feed is still
    // echoed. While the guard lives, an interrupt or termination signal restores the
    // terminal first and then ends the program as that signal would have; a stop (Ctrl-Z,
    // or a read from the background) restores it while stopped and, when the program goes
    // on, hides the word again and prints invite again: what was typed before is gone.
    // Does nothing where the input is no terminal or echo is already off.
    EchoCoupe(Console& console, std::string_view invite);
    // Gives the terminal back as it was.
    ~EchoCoupe();
    EchoCoupe(const EchoCoupe&) = delete;
    EchoCoupe& operator=(const EchoCoupe&) = delete;

    // The terminal as it was, the signals as they were; later calls do nothing.
    void retablir();

    // Before a read that may wait: takes the signals that come meanwhile, until input is
    // there to read.
    void attendre_entree();

private:
    [[noreturn]] void mourir_du_signal(int numero);
    bool suspendre(int numero);

    Console& console_;
    int fd_;
    std::string_view invite_;
    bool actif_ = false;
    termios sauvegarde_{};
    termios muet_{};
    Descripteur signaux_;
    sigset_t masque_avant_{};
};

}  // namespace boutique
