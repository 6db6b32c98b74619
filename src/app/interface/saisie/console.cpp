#include "interface/saisie/console.h"

#include <cstdio>
#include <cstdlib>

#include "interface/fenetre/fenetre.h"
#include "interface/saisie/echo_coupe.h"
#include "interface/saisie/terminal.h"

namespace boutique {

Console::Console(int fd) : fd_(fd), flux_(fd, &Console::avant_lecture, this) {
    if (fd_ == 0)
        terminal::preparer();
}

Console::~Console() {
    if (fd_ == 0)
        terminal::rendre();
}

void Console::terminer() {
    // exit(3) runs no destructor: the guard of a hidden word would leave the echo off.
    if (echo_ != nullptr)
        echo_->retablir();
    if (terminal::est_terminal(1))
        std::fputc('\n', stdout);
    std::fflush(stdout);
    if (fd_ == 0) {
        terminal::rendre();
        // Ctrl-Z then Entrée in a window of its own would otherwise close it unread.
        fenetre::garder_ouverte();
    }
    std::exit(statut_fin_);
}

// Everything printed so far must be visible before the program waits for the user.
void Console::avant_lecture(void* console) {
    std::fflush(stdout);
    EchoCoupe* echo = static_cast<Console*>(console)->echo_;
    if (echo != nullptr)
        echo->attendre_entree();
}

}  // namespace boutique
