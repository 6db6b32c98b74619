// Cart lines and the loyalty pot that follows them.
#pragma once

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

}  // namespace boutique
