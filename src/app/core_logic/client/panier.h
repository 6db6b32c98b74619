// Cart lines, their figures against the session's limits, and the loyalty pot that follows them.
#pragma once

#include <array>
#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// The pot after moving it by taux x montant: widened to double, one fused multiply-add,
// one rounding back to single precision.
float cagnotte_ajustee(float cagnotte, float montant, double taux);

// Removes the first cart line carrying reference and takes its credit back from the
// customer's pot. Prints nothing; a reference on no line changes nothing.
void supprimer_article(Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                       std::int32_t& nb_panier, std::int32_t reference, std::int32_t num_session,
                       Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                       Vue<const std::int32_t> ref, Vue<const float> prix, Vue<float> cagnotte);

// Which of the session's limits a warning is about.
enum class Limite : std::uint8_t { Charge, Volume, Budget };

// The session's limits in single precision; a budget of 0 or below (-1: none) is not tested.
struct Limites {
    float volume_max;
    float charge_max;
    float budget;
};

// Weight, volume and price of one line, or the totals of several.
struct FiguresLigne {
    float poids;
    float volume;
    float prix;
};

// Each test may warn once per cart line.
inline constexpr std::int32_t MAX_DEPASSEMENTS = 3 * CAPACITE;

// Warnings in the order they were found: the limit, and how far past it the figure is.
struct Depassements {
    std::array<Limite, MAX_DEPASSEMENTS> limite;
    std::array<float, MAX_DEPASSEMENTS> montant;
    std::int32_t nb;
};

// The cart in one pass. Per line: its catalogue row (-1 when the reference is no longer in
// the catalogue, the line then counts for nothing) and its own figures; then the running
// totals and every warning they drew, tested after each line as they grow.
struct BilanPanier {
    Colonne<std::int32_t> ligne_catalogue;
    Colonne<FiguresLigne> lignes;
    FiguresLigne totaux;
    Depassements depassements;
};

// A line's own figures, each one single-precision product by the quantity.
FiguresLigne figures_ligne(float poids, float volume, float prix, std::int32_t quantite);

// What one line alone exceeds, in the order load, volume, budget.
Depassements depassements_ligne(const FiguresLigne& ligne, const Limites& limites);

// Every figure of the cart against the three limits.
BilanPanier bilan_panier(Vue<const std::int32_t> panier_ref, Vue<const std::int32_t> panier_qte,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref,
                         Vue<const float> poids, Vue<const float> volume, Vue<const float> prix,
                         const Limites& limites);

// The price alone against the budget: only totaux.prix, the lines' prix and budget warnings
// are filled, the weights and volumes stay 0.
BilanPanier bilan_budget(Vue<const std::int32_t> panier_ref, Vue<const std::int32_t> panier_qte,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref,
                         Vue<const float> prix, float budget);

}  // namespace boutique
