#include "core_logic/erreurs/erreurs.h"

#include <cstdarg>
#include <cstdio>

#include "core_logic/erreurs/description.h"

namespace boutique {

void ecrire_erreur(const char* format, ...) {
    std::fflush(stdout);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void signaler_fopen(int echec) { ecrire_erreur("fopen: %s\n", description_erreur(echec)); }

}  // namespace boutique
