/*
 * Settles the cart at checkout: its total is set against the budget, and an overshoot may be paid
 * from the customer's pot. quitter_application takes the decisions, lire_montant insists on an
 * amount that covers the overshoot, and deduire_cagnotte checks the pot and takes the amount out.
 * The cart, catalogue and card states are only read; the pot is the one table column that changes.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core_logic/client/client.h"
#include "core_logic/client/panier.h"
#include "core_logic/format/ligne.h"
#include "core_logic/format/nombres.h"
#include "core_logic/lecture/conversions.h"
#include "interface/interface_client/depassements.h"
#include "interface/interface_client/interface_client.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// The rule lets only 0 or 1 through, so the caller can test for 0 and take the other answer as a
// yes.
constexpr Invite INVITE_DEDUIRE{
    .texte = "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ",
    .repetee = false,
    .videe = false,
};

// After a refused minimum the prompt comes back behind the two refusal lines.
constexpr Invite INVITE_MONTANT{
    .texte = "Entrez le montant à déduire de votre cagnotte : ",
    .format = Format::Reel,
    .regle = regles::toute,
    .erreur = "ERREUR : Veuillez entrer un montant valide (nombre) : ",
    .repetee = false,
    .videe = true,
    .repetee_apres_controle = true,
    .videe_apres_controle = true,
};

// Reads an amount of at least the overshoot; the minimum is checked after the read loop.
float lire_montant(Console& console, float depassement) {
    float montant = 0;
    // The first read shows the prompt alone; reads after a refusal start from
    // Depart::ApresControle, which brings the prompt back under the refusal lines. No upper limit
    // is applied here: deduire_cagnotte compares the amount with the pot.
    saisie_validee(console, INVITE_MONTANT, montant);
    while (montant_sous_minimum(montant, depassement)) {
        afficher(
            "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant "
            "dû.\n");
        imprimer<"Montant minimum à déduire pour payer : %.2f\n">(depassement);
        saisie_validee(console, INVITE_MONTANT, montant, Depart::ApresControle);
    }
    return montant;
}

// The minimum as the customer reads it: the "%.2f" text of the overshoot, read back.
float minimum_affiche(float depassement) {
    char texte[MONTANT_MAX];
    const char* fin = ecrire_montant(texte, depassement);
    // The view's length comes from the end pointer, so the text needs no terminating zero.
    Flux flux(std::string_view(texte, static_cast<std::size_t>(fin - texte)));
    float valeur = depassement;
    // If the text cannot be read back, the exact overshoot serves as the minimum.
    return lire_reel(flux, valeur) == Lecture::Ok ? valeur : depassement;
}

}  // namespace

// The single-precision overshoot may lie just above the two decimals shown: the figure
// shown must still pay. Refusing only below both keeps every amount accepted before.
bool montant_sous_minimum(float montant, float depassement) {
    // With a budget of 100 and a total of 100.30, the single-precision overshoot is about 0.300003
    // but prints as 0.30. Typing 0.30 is below the first figure yet not below the second, so it is
    // accepted.
    return montant < depassement && montant < minimum_affiche(depassement);
}

// Both refusals leave the pot untouched. montant must not be negative, as subtracting it would
// raise the pot; at checkout lire_montant has already turned such amounts away.
std::int32_t deduire_cagnotte(std::int32_t num, Vue<const std::int32_t> num_client,
                              Vue<float> cagnotte, std::int32_t nb_clients, float montant) {
    const std::int32_t ligne_client = trouver_index_client(num, num_client, nb_clients);
    if (ligne_client < 0) {
        afficher("Client non trouvé. Impossible de déduire la cagnotte.\n");
        return -1;
    }
    // An amount equal to the pot passes and leaves it at zero.
    if (cagnotte[ligne_client] < montant) {
        afficher("Cagnotte insuffisante. Impossible de déduire la cagnotte.\n");
        return -1;
    }
    cagnotte[ligne_client] -= montant;
    afficher("Montant déduit de la cagnotte avec succès.\n");
    return 0;
}

void quitter_application(Console& console, Vue<const std::int32_t> panier_ref,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref, Vue<const float> prix,
                         Vue<const std::int32_t> panier_qte, Vue<float> cagnotte, float budget,
                         std::int32_t num_session, Vue<const std::int32_t> num_client,
                         std::int32_t nb_clients, Vue<const std::int32_t> etat) {
    const BilanPanier bilan = bilan_budget(panier_ref, panier_qte, nb_panier, ref, prix, budget);
    const float total = bilan.totaux.prix;
    const std::int32_t ligne_client = trouver_index_client(num_session, num_client, nb_clients);
    // An unknown customer leaves here before the total is printed, and the row can index etat and
    // cagnotte from this point on.
    if (ligne_client < 0)
        return;
    // Only the value 1 suspends a card; any other stored state counts as active.
    const bool suspendue = etat[ligne_client] == ETAT_SUSPENDU;
    if (suspendue)
        afficher("Vous ne pourrez pas utiliser votre cagnotte car votre carte est suspendu.\n");
    imprimer<"Prix total à payer: %.2f euros\n">(total);
    if (budget > 0)
        imprimer<"Budget : %.2f euros\n">(budget);
    // A budget of zero or less means that none was set. depassement is then meaningless and is
    // used only behind depasse.
    const bool depasse = budget > 0 && total > budget;
    const float depassement = total - budget;
    if (depasse && cagnotte[ligne_client] < depassement) {
        afficher("Attention : ");
        afficher_depassements(bilan.depassements);
        afficher(
            "Vous ne pourrez pas payer. De plus vous n'avez pas assez dans votre cagnotte "
            "pour la déduire et payer\n");
        imprimer<"Montant de votre cagnotte %.2f\n">(cagnotte[ligne_client]);
    }
    // For a total of 120 and a budget of 100 the overshoot is 20. A pot of 15 gets the refusal
    // above and stops here, since 120 is not below 115; a pot of 25 goes on, since 120 is below
    // 125.
    const float couvert = budget + cagnotte[ligne_client];
    if (!(depasse && total < couvert))
        return;
    afficher("Attention : ");
    afficher_depassements(bilan.depassements);
    afficher(
        "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour "
        "payer.\n");
    imprimer<"Montant de votre cagnotte %.2f\n">(cagnotte[ligne_client]);
    // A suspended card still gets the figures above, but never the offer to deduct.
    if (suspendue)
        return;
    std::int32_t reponse = 0;
    saisie_validee(console, INVITE_DEDUIRE, reponse);
    if (reponse == 0)
        return;
    const float montant = lire_montant(console, depassement);
    if (deduire_cagnotte(num_session, num_client, cagnotte, nb_clients, montant) == 0)
        afficher("Le montant a été déduit de votre cagnotte.\n");
    // Printed whether or not the deduction went through; after a refusal it shows the unchanged
    // pot.
    imprimer<"Il vous reste %.2f euros dans votre cagnotte.\n">(cagnotte[ligne_client]);
}

}  // namespace boutique
