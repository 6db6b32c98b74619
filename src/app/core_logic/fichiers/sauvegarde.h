// One save of a data file, whatever its records: resolve the path once, lock the folder
// that really holds the file, read the file again there, write the new content beside it
// and rename it over that very file; when another hand changed the name meanwhile, start
// again from the path.
#pragma once

#include <cerrno>

#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/fichiers/emplacement.h"
#include "core_logic/fichiers/relecture.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique {

// Times a save starts again when the file keeps being replaced under it.
inline constexpr int ESSAIS_SAUVEGARDE = 5;

// relire(relue) reads the file again into the caller's table (relue.lire) and returns 0,
// or an errno that refuses the file; ecrire(fichier, relue) writes the new content and
// returns 0 or an errno. Says nothing: the caller tells the user what the result holds.
template <class Relire, class Ecrire>
BilanSauvegarde sauvegarder(const DossierDonnee& donnee, const char* chemin,
                            Protection protection, Sauvegarde sauvegarde, Relire relire,
                            Ecrire ecrire) {
    for (int essai = 0; essai < ESSAIS_SAUVEGARDE; ++essai) {
        Emplacement lieu;
        if (int numero = localiser(donnee, chemin, lieu); numero != 0)
            return {.echec = numero};
        VerrouDossier verrou(lieu);
        Relecture relue(lieu);
        if (int numero = relire(relue); numero != 0)
            return {.echec = numero};
        if (relue.etat() == EtatRelu::Change)
            continue;
        // Writing the session's rows alone would drop every record the load did not take.
        if (relue.etat() == EtatRelu::Illisible)
            return {.echec = relue.numero()};
        EcritureSure fichier(lieu, relue.remplace(), protection);
        if (int numero = ecrire(fichier, relue); numero != 0)
            return {.echec = numero};
        if (fichier.valider(sauvegarde) != Validation::Changee)
            return fichier.bilan();
    }
    return {.echec = EBUSY};
}

}  // namespace boutique
