// The limit warnings as the cart summary and the checkout print them.
#pragma once

#include "core_logic/client/panier.h"

namespace boutique {

// Prints every warning in order, each on a line of its own.
void afficher_depassements(const Depassements& depassements);

}  // namespace boutique
