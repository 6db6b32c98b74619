/*
 * Computes what a cart weighs, takes up and costs, records where it passes the session's limits,
 * and keeps the loyalty pot in step when a line is removed. Both public cart summaries go through
 * parcourir, which finds each line's catalogue row, adds its figures to running totals and tests
 * those totals after each line. Empty weight and volume columns switch it to price only. The
 * results come back by value; only supprimer_article changes the caller's data.
 */
#include "core_logic/client/panier.h"

#include <cmath>
#include <span>

#include "core_logic/calcul/fma.h"
#include "core_logic/client/client.h"
#include "core_logic/tables/retrait.h"

namespace boutique {

float cagnotte_ajustee(float cagnotte, float montant, double taux) {
    // The sign of taux gives the direction: with a pot of 10 and an amount of 20, a rate of 0.5
    // gives 20 and a rate of -0.5 gives 0. Nothing here stops the pot from going below zero.
    return static_cast<float>(
        fma_unique(static_cast<double>(montant), taux, static_cast<double>(cagnotte)));
}

void supprimer_article(Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                       std::int32_t& nb_panier, std::int32_t reference, std::int32_t num_session,
                       Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                       Vue<const std::int32_t> ref, Vue<const float> prix, Vue<float> cagnotte) {
    // Every cart reference was taken from the filled catalogue rows, which come first.
    std::int32_t ligne_catalogue = trouver_index_article(reference, ref, CAPACITE);
    // The search stops at nb_panier, so rows past the end of the cart cannot match.
    std::int32_t ligne_panier = trouver_index_article(reference, panier_ref, nb_panier);
    if (ligne_panier < 0)
        return;
    // The quantity must be read before retirer_ligne, because afterwards this index no longer
    // stands for the removed line.
    std::int32_t quantite = panier_qte[ligne_panier];
    retirer_ligne(ligne_panier, nb_panier, panier_ref, panier_qte);
    // The line is already gone at this point: an unknown customer or a reference missing from the
    // catalogue leaves the pot alone but does not bring the line back.
    std::int32_t ligne_client = trouver_index_client(num_session, num_client, nb_clients);
    if (ligne_catalogue < 0 || ligne_client < 0)
        return;
    const float prix_ligne = prix[ligne_catalogue] * static_cast<float>(quantite);
    cagnotte[ligne_client] = cagnotte_ajustee(cagnotte[ligne_client], prix_ligne, -TAUX_CAGNOTTE);
}

FiguresLigne figures_ligne(float poids, float volume, float prix, std::int32_t quantite) {
    const float q = static_cast<float>(quantite);
    return {poids * q, volume * q, prix * q};
}

namespace {

void noter(Depassements& depassements, Limite limite, float montant) {
    // Three tests per line and at most CAPACITE lines: the list cannot fill up.
    if (depassements.nb >= MAX_DEPASSEMENTS)
        return;
    depassements.limite[depassements.nb] = limite;
    depassements.montant[depassements.nb] = montant;
    ++depassements.nb;
}

// The one walk over the cart. Without weight and volume columns (both empty) only the price
// is added up and tested. Each total takes one single-precision fused multiply-add per line,
// so that the totals stay the same to the last bit wherever they are shown.
BilanPanier parcourir(Vue<const std::int32_t> panier_ref, Vue<const std::int32_t> panier_qte,
                      std::int32_t nb_panier, Vue<const std::int32_t> ref,
                      std::span<const float> poids, std::span<const float> volume,
                      Vue<const float> prix, const Limites& limites) {
    const bool poids_et_volume = !poids.empty() && !volume.empty();
    // The braces matter: the totals and the warning count must start at zero. Entries of
    // ligne_catalogue past the cart's end are not set to -1, so readers must stop at nb_panier.
    BilanPanier bilan{};
    FiguresLigne& totaux = bilan.totaux;
    for (std::int32_t i = 0; i < nb_panier && i < CAPACITE; ++i) {
        const std::int32_t ligne_catalogue = trouver_index_article(panier_ref[i], ref, CAPACITE);
        // Stored before the test, so that a caller can recognise a line without a catalogue row by
        // its -1. Such a line adds nothing and draws no warning.
        bilan.ligne_catalogue[i] = ligne_catalogue;
        if (ligne_catalogue < 0)
            continue;
        const float q = static_cast<float>(panier_qte[i]);
        const float prix_unitaire = prix[ligne_catalogue];
        if (poids_et_volume) {
            const float poids_unitaire = poids[ligne_catalogue];
            const float volume_unitaire = volume[ligne_catalogue];
            bilan.lignes[i] =
                figures_ligne(poids_unitaire, volume_unitaire, prix_unitaire, panier_qte[i]);
            // The product enters the sum unrounded, so a total may differ in its last bit from the
            // sum of the lines' own figures, which are rounded one by one.
            totaux.poids = fma_unique(poids_unitaire, q, totaux.poids);
            totaux.volume = fma_unique(volume_unitaire, q, totaux.volume);
        } else {
            bilan.lignes[i].prix = prix_unitaire * q;
        }
        totaux.prix = fma_unique(prix_unitaire, q, totaux.prix);
        // The tests look at the running total, so once a limit is passed each later line found in
        // the catalogue warns again unless the total drops back. With a budget of 100 and lines of
        // 60, 50 and 10, the totals 60, 110 and 120 give two budget warnings, of 10 and 20.
        if (poids_et_volume && totaux.poids > limites.charge_max)
            noter(bilan.depassements, Limite::Charge, totaux.poids - limites.charge_max);
        if (poids_et_volume && totaux.volume > limites.volume_max)
            noter(bilan.depassements, Limite::Volume, totaux.volume - limites.volume_max);
        if (limites.budget > 0 && totaux.prix > limites.budget)
            noter(bilan.depassements, Limite::Budget, totaux.prix - limites.budget);
    }
    return bilan;
}

}  // namespace

Depassements depassements_ligne(const FiguresLigne& ligne, const Limites& limites) {
    // The comparison is strict: a load of 12 against a limit of 10 gives 2, while a load of
    // exactly 10 gives 0 and therefore no warning.
    const float charge = ligne.poids > limites.charge_max ? ligne.poids - limites.charge_max : 0.0f;
    const float volume =
        ligne.volume > limites.volume_max ? ligne.volume - limites.volume_max : 0.0f;
    const float montant =
        limites.budget > 0 && ligne.prix > limites.budget ? ligne.prix - limites.budget : 0.0f;
    Depassements depassements{};
    if (charge != 0)
        noter(depassements, Limite::Charge, charge);
    if (volume != 0)
        noter(depassements, Limite::Volume, volume);
    if (montant != 0)
        noter(depassements, Limite::Budget, montant);
    return depassements;
}

BilanPanier bilan_panier(Vue<const std::int32_t> panier_ref, Vue<const std::int32_t> panier_qte,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref,
                         Vue<const float> poids, Vue<const float> volume, Vue<const float> prix,
                         const Limites& limites) {
    return parcourir(panier_ref, panier_qte, nb_panier, ref, poids, volume, prix, limites);
}

BilanPanier bilan_budget(Vue<const std::int32_t> panier_ref, Vue<const std::int32_t> panier_qte,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref,
                         Vue<const float> prix, float budget) {
    // The zero weight and volume limits are never compared, because the empty columns turn those
    // tests off.
    return parcourir(panier_ref, panier_qte, nb_panier, ref, {}, {}, prix, {0.0f, 0.0f, budget});
}

}  // namespace boutique
