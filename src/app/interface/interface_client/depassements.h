// The limit warnings as the screens print them: one line a warning, in order, each limit
// with its own pattern (the add screen and the totals word them differently).
#pragma once

#include <cstdint>

#include "core_logic/client/panier.h"
#include "core_logic/format/ligne.h"

namespace boutique {

template <Modele CHARGE, Modele VOLUME, Modele BUDGET>
void imprimer_depassements(const Depassements& depassements) {
    for (std::int32_t i = 0; i < depassements.nb; ++i) {
        const float montant = depassements.montant[i];
        switch (depassements.limite[i]) {
        case Limite::Charge: imprimer<CHARGE>(montant); break;
        case Limite::Volume: imprimer<VOLUME>(montant); break;
        case Limite::Budget: imprimer<BUDGET>(montant); break;
        }
    }
}

// The warnings of the cart summary and of the checkout, on the running totals.
inline void afficher_depassements(const Depassements& depassements) {
    imprimer_depassements<"Dépassement de la charge autorisée de %.2f kg.\n",
                          "Dépassement du volume autorisé de %.2f litres.\n",
                          "Dépassement du budget autorisé de %.2f euros.\n">(depassements);
}

}  // namespace boutique
