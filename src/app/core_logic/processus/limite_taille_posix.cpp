/*
 * Sets SIGXFSZ to ignored for the whole process: all threads share it, and exec keeps it.
 */
#include "core_logic/processus/limite_taille.h"

#include <csignal>

namespace boutique {

void desarmer_signal_de_taille() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace boutique
