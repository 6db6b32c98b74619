// Error output: standard output is flushed first so that a terminal, or both streams
// merged into one pipe, show everything in the program's order.
#pragma once

namespace boutique {

[[gnu::format(printf, 1, 2)]] void ecrire_erreur(const char* format, ...);

// "fopen: " and the system's description of errno, on standard error.
void signaler_fopen(int echec);

}  // namespace boutique
