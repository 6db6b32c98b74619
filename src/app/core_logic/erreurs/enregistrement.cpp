#include "core_logic/erreurs/enregistrement.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

void signaler_echec_enregistrement(const char* chemin, int numero) {
    ecrire_erreur("Échec de l'enregistrement de %s (%s) : les modifications de cette session "
                  "n'y sont pas enregistrées.\n",
                  chemin, description_erreur(numero));
}

}  // namespace boutique
