// Standard output's buffer, written to without taking its lock: the program has one thread.
#pragma once

#include <cstddef>

namespace boutique {

void ecrire_sortie(const char* octets, std::size_t taille);

}  // namespace boutique
