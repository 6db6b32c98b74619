#include "core_logic/erreurs/erreurs.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "core_logic/erreurs/description.h"

namespace boutique {

// One write for the whole message: standard error is unbuffered, and a printf that writes
// it piece by piece can split a UTF-8 character between two writes, which a console shows
// as two unreadable halves.
void ecrire_erreur(const char* format, ...) {
    std::fflush(stdout);
    char message[4096];
    std::va_list args;
    va_start(args, format);
    std::va_list reprise;
    va_copy(reprise, args);
    const int taille = std::vsnprintf(message, sizeof message, format, args);
    if (taille >= 0 && static_cast<std::size_t>(taille) < sizeof message)
        std::fwrite(message, 1, static_cast<std::size_t>(taille), stderr);
    else
        std::vfprintf(stderr, format, reprise);
    // Where standard error is buffered after all (a C runtime that buffers it into a file),
    // the message still comes before what follows it.
    std::fflush(stderr);
    va_end(reprise);
    va_end(args);
}

void signaler_fopen(int echec) { ecrire_erreur("fopen: %s\n", description_erreur(echec)); }

}  // namespace boutique
