#include "core_logic/client/panier.h"

#include <cmath>

#include "core_logic/client/client.h"
#include "core_logic/tables/lignes.h"

namespace boutique {

float cagnotte_ajustee(float cagnotte, float montant, double taux) {
    return static_cast<float>(
        std::fma(static_cast<double>(montant), taux, static_cast<double>(cagnotte)));
}

void supprimer_article(Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                       std::int32_t& nb_panier, std::int32_t reference, std::int32_t num_session,
                       Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                       Vue<const std::int32_t> ref, Vue<const float> prix, Vue<float> cagnotte) {
    // Every cart reference was taken from the filled catalogue rows, which come first.
    std::int32_t r = trouver_index_article(reference, ref, CAPACITE);
    std::int32_t ligne = trouver_index_article(reference, panier_ref, nb_panier);
    if (ligne < 0)
        return;
    std::int32_t q = panier_qte[ligne];
    retirer_ligne(ligne, nb_panier, panier_ref, panier_qte);
    std::int32_t c = trouver_index_client(num_session, num_client, nb_clients);
    if (r < 0 || c < 0)
        return;
    cagnotte[c] = cagnotte_ajustee(cagnotte[c], prix[r] * static_cast<float>(q), -TAUX_CAGNOTTE);
}

}  // namespace boutique
