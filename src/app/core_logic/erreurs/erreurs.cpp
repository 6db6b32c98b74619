#include "core_logic/erreurs/erreurs.h"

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

void signaler_fopen(int numero) { ecrire_erreur("fopen: %s\n", std::strerror(numero)); }

}  // namespace boutique
