/*
 * Words the two save outcomes told here, a file not written and a backup not replaced, with
 * description_erreur giving the reason and ecrire_erreur printing it.
 */
#include "core_logic/erreurs/enregistrement.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

void signaler_echec_enregistrement(const char* chemin, int numero) {
    ecrire_erreur("Échec de l'enregistrement de %s (%s) : les modifications de cette session "
                  "n'y sont pas enregistrées.\n",
                  chemin, description_erreur(numero));
}

void signaler_copie_non_remplacee(const char* chemin, int numero) {
    // chemin is passed twice: once for the file, once to build the .bak name.
    ecrire_erreur("%s est enregistré, mais %s.bak n'a pas pu être remplacé (%s) : il garde une "
                  "version plus ancienne.\n",
                  chemin, chemin, description_erreur(numero));
}

}  // namespace boutique
