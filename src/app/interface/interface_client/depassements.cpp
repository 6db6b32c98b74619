/*
 * Prints the recorded limit warnings for the cart totals, one line each and in the order stored.
 * The kind of limit picks the wording and the unit, kg, litres or euros; with no warning recorded,
 * nothing is printed.
 */
#include "interface/interface_client/depassements.h"

#include <cstdint>

#include "core_logic/format/ligne.h"

namespace boutique {

void afficher_depassements(const Depassements& depassements) {
    for (std::int32_t i = 0; i < depassements.nb; ++i) {
        const float montant = depassements.montant[i];
        switch (depassements.limite[i]) {
        case Limite::Charge:
            imprimer<"Dépassement de la charge autorisée de %.2f kg.\n">(montant);
            break;
        case Limite::Volume:
            imprimer<"Dépassement du volume autorisé de %.2f litres.\n">(montant);
            break;
        case Limite::Budget:
            imprimer<"Dépassement du budget autorisé de %.2f euros.\n">(montant);
            break;
        }
    }
}

}  // namespace boutique
