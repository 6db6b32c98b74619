// Reading a cart quantity whose money stays a number.
#pragma once

#include <cmath>
#include <cstdint>

#include "interface/interface_client/invites_panier.h"
#include "interface/saisie/saisie.h"

namespace boutique {

// Reads a quantity with INVITE_QUANTITE and refuses, as it refuses a non-number, one for
// which the line price (prix_unitaire x q, single precision) or pot_apres(q), the pot the
// change would really leave, is infinite or not a number: such a pot could never be
// saved and read back. The refusal comes before any limit is compared.
template <class PotApres>
std::int32_t lire_quantite(Console& console, float prix_unitaire, PotApres pot_apres) {
    std::int32_t q = 0;
    saisie_validee(console, INVITE_QUANTITE, q);
    while (!std::isfinite(prix_unitaire * static_cast<float>(q)) || !std::isfinite(pot_apres(q))) {
        afficher(INVITE_QUANTITE.erreur);
        saisie_validee(console, INVITE_QUANTITE, q, Depart::ApresControle);
    }
    return q;
}

}  // namespace boutique
