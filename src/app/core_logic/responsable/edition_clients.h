// The customer table edit behind the registration screen.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// Only declared: core headers stay free of the interface, which the screen call alone reaches.
class Console;

// Appends the customer its screen reads, with an empty pot and an active card, unless the
// number is taken or the table is full. A count of -1 (file not loaded) is taken as 0 first.
void ajouterClient(Console& console, Vue<std::int32_t> num_client, Vue<float> cagnotte,
                   Vue<std::int32_t> etat, std::int32_t& nb_clients, std::int32_t capacite);

}  // namespace boutique
