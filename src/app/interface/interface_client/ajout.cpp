/*
 * Adds one article line to the cart from the console. The catalogue row comes from a reference
 * prompt, then the quantity is read against the unit price and the pot it would give. The
 * resulting figures feed the limit warnings, the customer's pot and the recap in turn. The cart
 * columns, nb_panier and the pot are changed in place, and only once both reads are over, so the
 * two early refusals leave them as they were.
 */
#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/client/panier.h"
#include "core_logic/format/ligne.h"
#include "interface/interface_client/depassements.h"
#include "interface/interface_client/interface_client.h"
#include "interface/interface_client/invites_panier.h"
#include "interface/interface_client/lecture_cle.h"
#include "interface/interface_client/lecture_quantite.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Ends without a newline because it also serves as the next prompt: INVITE_REFERENCE does not
// repeat its own text after a failed lookup.
constexpr std::string_view REFERENCE_INCONNUE =
    "ERREUR : Article non trouvé. Veuillez entrer une référence valide : ";

// Warns about each limit that this line alone exceeds; the line is added regardless.
void avertir_depassements(const Depassements& depassements) {
    // Without this return the heading would be printed with no warning under it.
    if (depassements.nb == 0)
        return;
    afficher("Attention : \n");
    // The patterns are matched to the limits by position: charge, volume, budget. Swapping two of
    // them would still compile and print the wrong unit.
    imprimer_depassements<"\tDépassement de la charge autorisée de %.2f kg \n",
                          "\tDépassement du volume autorisé de %.2f litres \n",
                          "\tDépassement du budget autorisé de %.2f euros \n">(depassements);
    afficher("\n");
}

// The cart's references, then the new line's figures against the limits.
void afficher_recap_ligne(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                          std::int32_t reference, std::int32_t quantite, float poids,
                          float volume, float prix, const FiguresLigne& ligne, float pot,
                          float volume_max, float charge_max) {
    afficher("Contenu du panier : ");
    for (std::int32_t i = 0; i < nb_panier; ++i)
        imprimer<"%d ">(panier_ref[i]);
    afficher("\n");
    imprimer<"Référence : %d\nQuantité : %d\n">(reference, quantite);
    afficher("Récap :\n");
    afficher("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot   Cagnotte\n");
    imprimer<"%d   %d     %.2f        %.2f      %.2f     %.2f           %.2f      %.2f      "
             "%.2f\n">(reference, quantite, poids, volume, prix, ligne.poids, ligne.volume,
                       ligne.prix, pot);
    imprimer<"Prix total à payer: %.2f euros\n">(ligne.prix);
    imprimer<"Cagnotte totale : %.2f euros\n">(pot);
    imprimer<"Volume utilise : %.2f litres\n">(ligne.volume);
    // What remains is counted from this line alone, not from the whole cart: with a limit of 50
    // litres and a line of 12, it shows 38.00 whatever the cart already holds. A line over the
    // limit gives a negative figure, 10 - 12 showing -2.00.
    imprimer<"Volume restant : %.2f litres\n">(volume_max - ligne.volume);
    imprimer<"Charge Actuelle: %.2f kg\n">(ligne.poids);
    imprimer<"Charge restante: %.2f kg\n">(charge_max - ligne.poids);
}

}  // namespace

void ajouter_article_au_panier(Console& console, std::int32_t num_session,
                               Vue<const std::int32_t> ref, Vue<const float> poids,
                               Vue<const float> volume, Vue<const float> prix,
                               Vue<const std::int32_t> num_client, Vue<float> cagnotte,
                               float volume_max, float charge_max, float budget,
                               std::int32_t nb_articles, std::int32_t nb_clients,
                               Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                               std::int32_t& nb_panier) {
    // Must come before the reference prompt, since an empty catalogue has no reference that the
    // lookup could find.
    if (nb_articles <= 0) {
        afficher("ERREUR : Aucun article disponible.\n");
        return;
    }
    // nb_panier is also the index of the next free row, so 99 is the last value that still leaves
    // room in the 100 rows.
    if (nb_panier >= CAPACITE) {
        afficher("ERREUR : Le panier est plein.\n");
        return;
    }
    // The row is used as an index with no test for -1, so lire_cle_connue must come back only with
    // a found row.
    const std::int32_t ligne_catalogue = lire_cle_connue(
        console, INVITE_REFERENCE, REFERENCE_INCONNUE, trouver_index_article, ref, nb_articles);
    const std::int32_t ligne_client = trouver_index_client(num_session, num_client, nb_clients);
    const float prix_unitaire = prix[ligne_catalogue];
    // Gives the pot as it would stand after a candidate quantity, without storing it, so that
    // lire_quantite can judge the amount before anything changes. A customer who is not in the
    // table has no pot and gets 0.
    auto pot_apres = [&](std::int32_t quantite_lue) {
        if (ligne_client < 0)
            return 0.0f;
        return cagnotte_ajustee(cagnotte[ligne_client],
                                prix_unitaire * static_cast<float>(quantite_lue), TAUX_CAGNOTTE);
    };
    const std::int32_t quantite = lire_quantite(console, prix_unitaire, pot_apres);
    const FiguresLigne ligne =
        figures_ligne(poids[ligne_catalogue], volume[ligne_catalogue], prix_unitaire, quantite);
    // The braces fill the limits by position, volume before charge; both are floats, so the
    // compiler would not notice an exchange.
    avertir_depassements(depassements_ligne(ligne, {volume_max, charge_max, budget}));
    if (ligne_client >= 0)
        cagnotte[ligne_client] =
            cagnotte_ajustee(cagnotte[ligne_client], ligne.prix, TAUX_CAGNOTTE);
    // A reference already in the cart gets a second line rather than a larger quantity.
    panier_ref[nb_panier] = ref[ligne_catalogue];
    panier_qte[nb_panier] = quantite;
    ++nb_panier;
    // Called after the count and the pot have moved, so the list of references includes the new
    // line and the pot shown already holds its credit.
    afficher_recap_ligne(panier_ref, nb_panier, ref[ligne_catalogue], quantite,
                         poids[ligne_catalogue], volume[ligne_catalogue], prix_unitaire, ligne,
                         ligne_client >= 0 ? cagnotte[ligne_client] : 0.0f, volume_max,
                         charge_max);
}

}  // namespace boutique
