// The manager's customer screens.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"

namespace boutique {

// Asks for a customer number and prints that customer, or says there is none.
void affichUnClient(Console& console, Vue<const std::int32_t> num_client,
                    Vue<const float> cagnotte, Vue<const std::int32_t> etat,
                    std::int32_t nb_clients);

// Prints the whole customer table.
void affichClients(Vue<const std::int32_t> num_client, Vue<const float> cagnotte,
                   Vue<const std::int32_t> etat, std::int32_t nb_clients);

// Reads a new customer number into numero and warns when it is already taken.
void affichAjoutClient(Console& console, Vue<const std::int32_t> num_client,
                       std::int32_t nb_clients, std::int32_t& numero);

// Switches a customer's loyalty card between active and suspended after a question.
void affichModifClient(Console& console, Vue<const std::int32_t> num_client,
                       Vue<std::int32_t> etat, std::int32_t nb_clients);

// Removes a customer's row, pot included, after a confirmation.
void suppressionClient(Console& console, Vue<std::int32_t> num_client, Vue<float> cagnotte,
                       Vue<std::int32_t> etat, std::int32_t& nb_clients);

}  // namespace boutique
