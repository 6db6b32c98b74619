// Standard input for the whole run: one shared stream, the flush policy of the dialogue,
// and the end of input. The echo of a hidden word is the EchoCoupe guard's.
#pragma once

#include "core_logic/lecture/flux.h"

namespace boutique {

class EchoCoupe;

class Console {
public:
    // On standard input (fd 0), the run's own console: the standard streams are set up
    // for the dialogue (see terminal.h) until the console is destroyed or the run ends.
    explicit Console(int fd = 0);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Flux& flux() { return flux_; }

    // The input has ended: restore the terminal, end the line on a terminal so the shell's
    // prompt starts on its own, flush, and end the run: status 1 once a save has failed
    // (see retenir_echec), else 0.
    [[noreturn]] void terminer();

    // A save of this run failed: the run ends with status 1 even when the input ends first.
    void retenir_echec() { statut_fin_ = 1; }
    // The run's exit status: the one channel for it, whichever way the run ends.
    int statut() const { return statut_fin_; }

private:
    // The guard waits in the reads of its word, and is given back the terminal on exit.
    friend class EchoCoupe;

    static void avant_lecture(void* console);

    int fd_;
    Flux flux_;
    EchoCoupe* echo_ = nullptr;
    int statut_fin_ = 0;
};

}  // namespace boutique
