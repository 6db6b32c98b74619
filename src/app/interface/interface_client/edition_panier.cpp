/*
 * Changes a cart that already has lines: removes one, alters a quantity, or empties it. The two
 * interactive screens refuse an empty cart, then turn a typed reference into a cart row. Removal
 * and emptying both go through supprimer_article, which is given the cart and the pot together,
 * while the quantity screen works out the pot itself from the difference. Cart and pot must move
 * together, because the pot holds credit earned by the lines.
 */
#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/client/panier.h"
#include "interface/interface_client/interface_client.h"
#include "interface/interface_client/invites_panier.h"
#include "interface/interface_client/lecture_cle.h"
#include "interface/interface_client/lecture_quantite.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Shown after a failed lookup and followed directly by the next read, hence no newline at the end.
constexpr std::string_view PAS_DANS_LE_PANIER =
    "Article non trouvé dans le panier. Veuillez entrer une référence valide : ";

// An empty cart holds no reference the prompt could ever accept.
bool refuser_panier_vide(std::int32_t nb_panier) {
    // Returns true when the caller must stop; the message has then been printed.
    if (nb_panier > 0)
        return false;
    afficher("ERREUR : Le panier est vide.\n");
    return true;
}

// The pot once a line of unit price prix goes from quantity ancienne to nouvelle.
float cagnotte_apres_changement(float cagnotte, std::int32_t ancienne, std::int32_t nouvelle,
                                float prix) {
    // The difference of the quantities is taken first, in single precision.
    const float ecart = (static_cast<float>(ancienne) - static_cast<float>(nouvelle)) * prix;
    // The sign is turned because ecart is positive when the quantity falls. Going from 5 to 2 at
    // 10 euros gives an ecart of 30 and an adjustment for -30; going from 2 to 5 gives an
    // adjustment for +30.
    return cagnotte_ajustee(cagnotte, -ecart, TAUX_CAGNOTTE);
}

}  // namespace

void supprimer_article_du_panier(Console& console, Vue<std::int32_t> panier_ref,
                                 Vue<std::int32_t> panier_qte, std::int32_t& nb_panier,
                                 Vue<float> cagnotte, std::int32_t num_session,
                                 Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                                 Vue<const std::int32_t> ref, Vue<const float> prix) {
    if (refuser_panier_vide(nb_panier))
        return;
    const std::int32_t ligne_panier =
        lire_cle_connue(console, INVITE_REFERENCE_SUPPRESSION, PAS_DANS_LE_PANIER,
                        trouver_index_article, panier_ref, nb_panier);
    // Passes the reference rather than the row found, so when several lines share it, the first
    // one goes.
    supprimer_article(panier_ref, panier_qte, nb_panier, panier_ref[ligne_panier], num_session,
                      num_client, nb_clients, ref, prix, cagnotte);
    afficher("Article supprimé du panier avec succès.\n");
}

void modifier_quantite_article_panier(Console& console, Vue<const std::int32_t> panier_ref,
                                      Vue<std::int32_t> panier_qte, const std::int32_t& nb_panier,
                                      Vue<float> cagnotte, std::int32_t num_session,
                                      Vue<const float> prix, Vue<const std::int32_t> ref,
                                      std::int32_t nb_clients, Vue<const std::int32_t> num_client) {
    if (refuser_panier_vide(nb_panier))
        return;
    // When several lines hold the same reference, only the row returned here is changed.
    const std::int32_t ligne_panier = lire_cle_connue(console, INVITE_REFERENCE, PAS_DANS_LE_PANIER,
                                                      trouver_index_article, panier_ref, nb_panier);
    const std::int32_t ligne_catalogue =
        trouver_index_article(panier_ref[ligne_panier], ref, CAPACITE);
    const std::int32_t ligne_client = trouver_index_client(num_session, num_client, nb_clients);
    // The pot moves only when both the price and the customer are known. Otherwise the quantity is
    // still changed, and the pot is left alone.
    const bool suivie = ligne_catalogue >= 0 && ligne_client >= 0;
    const float prix_unitaire = ligne_catalogue >= 0 ? prix[ligne_catalogue] : 0.0f;
    // Must be read before the new quantity is stored, as the credit depends on the difference
    // between the two.
    const std::int32_t ancienne = panier_qte[ligne_panier];
    // Computes from the pot as it stands at the time of the call. lire_quantite can therefore try
    // several quantities, each measured from the same starting pot.
    auto pot_apres = [&](std::int32_t quantite_lue) {
        return suivie ? cagnotte_apres_changement(cagnotte[ligne_client], ancienne, quantite_lue,
                                                  prix_unitaire)
                      : 0.0f;
    };
    const std::int32_t nouvelle = lire_quantite(console, prix_unitaire, pot_apres);
    // Stored once only: a second pass would start from the pot already moved and count the
    // difference twice.
    if (suivie)
        cagnotte[ligne_client] = pot_apres(nouvelle);
    panier_qte[ligne_panier] = nouvelle;
    afficher("Quantité modifiée avec succès.\n");
}

// Row 0 is read afresh on each pass, and the loop relies on supprimer_article lowering nb_panier
// through its reference. An empty cart makes no pass, so no check is needed first.
void reinitialiser_panier(Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                          std::int32_t& nb_panier, Vue<float> cagnotte, std::int32_t num_session,
                          Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                          Vue<const std::int32_t> ref, Vue<const float> prix) {
    // First line first, each reversal rounded on its own.
    while (nb_panier > 0)
        supprimer_article(panier_ref, panier_qte, nb_panier, panier_ref[0], num_session, num_client,
                          nb_clients, ref, prix, cagnotte);
}

}  // namespace boutique
