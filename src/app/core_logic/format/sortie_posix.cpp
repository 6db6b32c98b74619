/*
 * Passes bytes to fwrite_unlocked, leaving stdout's buffering to decide when they leave.
 */
#include "core_logic/format/sortie.h"

#include <cstdio>

namespace boutique {

void ecrire_sortie(const char* octets, std::size_t taille) {
    ::fwrite_unlocked(octets, 1, taille, stdout);
}

}  // namespace boutique
