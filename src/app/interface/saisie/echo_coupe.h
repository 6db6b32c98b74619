// The terminal's echo switched off for one hidden word, and given back on every way out:
// the end of the guard's scope, the end of the input, an interrupt, and while stopped.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace boutique {

class Console;

class EchoCoupe {
public:
    // Switches echo off on the console's input when it is a terminal; a line feed is still
    // echoed. While the guard lives, an interrupt or termination (Ctrl-C; on Windows also
    // Ctrl-Break and the console window closed) gives the terminal back first and then ends
    // the program as it would have. On POSIX a stop (Ctrl-Z, or a read from the background)
    // gives it back while stopped and, when the program goes on, hides the word again and
    // prints invite again: what was typed before is gone. Does nothing where the input is
    // no terminal or echo is already off.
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

    // What the platform keeps while the echo is off, in this object's own storage.
    struct Etat;

private:
    Etat& etat();

    Console& console_;
    std::string_view invite_;
    bool actif_ = false;
    alignas(std::max_align_t) std::array<std::byte, 512> etat_;
};

}  // namespace boutique
