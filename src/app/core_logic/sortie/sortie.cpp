/*
 * Prints formatted errors on standard error, flushing standard output first so that text already
 * printed keeps its place before the message.
 */
#include "core_logic/sortie/sortie.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace boutique {

void ecrire_erreur(const char* format, ...) {
    std::fflush(stdout);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void signaler_errno(int numero) { ecrire_erreur("fopen: %s\n", std::strerror(numero)); }

}  // namespace boutique
