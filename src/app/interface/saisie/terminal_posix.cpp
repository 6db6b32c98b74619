/*
 * POSIX streams need no setting up here, so giving them back only flushes.
 */
#include "interface/saisie/terminal.h"

#include <cstdio>
#include <unistd.h>

namespace boutique::terminal {

void preparer() {}

void rendre() { std::fflush(stdout); }

bool est_terminal(int fd) { return ::isatty(fd) != 0; }

}  // namespace boutique::terminal
