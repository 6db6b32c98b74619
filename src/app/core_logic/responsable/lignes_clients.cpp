/*
 * Adds a row to the customer table, whose three parallel columns share nb_clients as the index of
 * the next row.
 */
#include <cstddef>

#include "core_logic/client/client.h"
#include "core_logic/responsable/lignes.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

void inserer_client(Vue<std::int32_t> num_client, Vue<float> cagnotte, Vue<std::int32_t> etat,
                    std::int32_t& nb_clients, std::int32_t capacite, std::int32_t numero) {
    // The columns hold CAPACITE rows whatever bound the caller gives.
    if (nb_clients >= capacite || nb_clients >= CAPACITE) {
        ecrire_erreur("Tableau plein !");
        return;
    }
    if (trouver_index_client(numero, num_client, nb_clients) >= 0)
        return;
    auto i = static_cast<std::size_t>(nb_clients);
    // Every column is set before the count rises: with 5 customers the new one takes index 5, then
    // nb_clients becomes 6.
    num_client[i] = numero;
    cagnotte[i] = 0.0F;
    etat[i] = ETAT_ACTIF;
    ++nb_clients;
}

}  // namespace boutique
