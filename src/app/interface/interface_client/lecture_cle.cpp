/*
 * A loop around the validated read: trouver judges each number typed, and a miss sends control
 * back to the console, so callers receive a row index of 0 or more.
 */
#include "interface/interface_client/lecture_cle.h"

namespace boutique {

std::int32_t lire_cle_connue(Console& console, const Invite& invite, std::string_view introuvable,
                             Recherche trouver, Vue<const std::int32_t> colonne, std::int32_t n) {
    std::int32_t valeur = 0;
    saisie_validee(console, invite, valeur);
    for (;;) {
        std::int32_t index = trouver(valeur, colonne, n);
        // Row 0 is a valid hit, so only a negative index counts as a miss.
        if (index >= 0)
            return index;
        afficher(introuvable);
        saisie_validee(console, invite, valeur, Depart::ApresControle);
    }
}

}  // namespace boutique
