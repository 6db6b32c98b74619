/*
 * Registers a customer: the screen fills numero, then inserer_client adds the row or leaves the
 * table alone.
 */
#include "core_logic/responsable/edition_clients.h"

#include "core_logic/responsable/lignes.h"
#include "interface/interface_resp/ecrans_clients.h"

namespace boutique {

void ajouterClient(Console& console, Vue<std::int32_t> num_client, Vue<float> cagnotte,
                   Vue<std::int32_t> etat, std::int32_t& nb_clients, std::int32_t capacite) {
    // Done first because both the screen and the insertion use the count.
    if (nb_clients < 0)
        nb_clients = 0;
    std::int32_t numero = 0;
    affichAjoutClient(console, num_client, nb_clients, numero);
    inserer_client(num_client, cagnotte, etat, nb_clients, capacite, numero);
}

}  // namespace boutique
