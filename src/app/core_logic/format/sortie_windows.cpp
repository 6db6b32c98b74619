#include "core_logic/format/sortie.h"

#include <cstdio>

namespace boutique {

// The C runtime that mingw links by default has no lock-free write: an uncontended lock
// costs next to nothing beside the copy.
void ecrire_sortie(const char* octets, std::size_t taille) {
    std::fwrite(octets, 1, taille, stdout);
}

}  // namespace boutique
