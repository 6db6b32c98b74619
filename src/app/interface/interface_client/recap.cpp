/*
 * Prints the cart summary: the references, a table of unit and line figures, the totals, the
 * customer's pot and any limits exceeded. A single call to bilan_panier supplies the line figures,
 * the totals and the overruns, and the rest only reads that result, so the table and the totals
 * come from the same calculation.
 */
#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/client/panier.h"
#include "core_logic/format/ligne.h"
#include "interface/interface_client/depassements.h"
#include "interface/interface_client/interface_client.h"
#include "interface/saisie/saisie.h"

namespace boutique {

void affiche_recap_panier(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                          Vue<const std::int32_t> ref, Vue<const float> poids,
                          Vue<const float> volume, Vue<const float> prix,
                          Vue<const std::int32_t> panier_qte, Vue<const float> cagnotte,
                          float volume_max, float charge_max, float budget,
                          std::int32_t num_session, Vue<const std::int32_t> num_client,
                          std::int32_t nb_clients) {
    const BilanPanier bilan = bilan_panier(panier_ref, panier_qte, nb_panier, ref, poids, volume,
                                           prix, {volume_max, charge_max, budget});
    afficher("Contenu du panier : ");
    for (std::int32_t i = 0; i < nb_panier; ++i)
        imprimer<"%d ">(panier_ref[i]);
    afficher("\n");
    afficher("Récap :\n");
    afficher("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n");
    for (std::int32_t i = 0; i < nb_panier && i < CAPACITE; ++i) {
        // Two indexes are in play: i selects the cart line and its computed figures,
        // ligne_catalogue the row of the same article in the catalogue columns.
        const std::int32_t ligne_catalogue = bilan.ligne_catalogue[i];
        // A negative row cannot index poids, volume or prix, so the line is left out of the table;
        // its reference has still been printed in the list above.
        if (ligne_catalogue < 0)
            continue;
        const FiguresLigne& ligne = bilan.lignes[i];
        imprimer<"%d\t %d\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\n">(
            panier_ref[i], panier_qte[i], poids[ligne_catalogue], volume[ligne_catalogue],
            prix[ligne_catalogue], ligne.poids, ligne.volume, ligne.prix);
    }
    const std::int32_t ligne_client = trouver_index_client(num_session, num_client, nb_clients);
    imprimer<"Prix total à payer: %.2f euros\n">(bilan.totaux.prix);
    // Without a row for the session's customer the pot is shown as 0.00, which avoids indexing
    // cagnotte with a negative row.
    imprimer<"Cagnotte totale : %.2f euros\n">(ligne_client >= 0 ? cagnotte[ligne_client] : 0.0f);
    imprimer<"Volume utilise : %.2f litres\n">(bilan.totaux.volume);
    imprimer<"Charge Actuelle: %.2f kg\n">(bilan.totaux.poids);
    if (bilan.depassements.nb > 0) {
        afficher("Attention : ");
        afficher_depassements(bilan.depassements);
    }
}

}  // namespace boutique
