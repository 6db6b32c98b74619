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
// A folder that donnee/ no longer names fails with DOSSIER_REMPLACE.
template <class Relire, class Ecrire>
BilanSauvegarde sauvegarder(const DossierDonnee& donnee, const char* chemin,
                            Protection protection, Secours secours, Relire relire,
                            Ecrire ecrire) {
    for (int essai = 0; essai < ESSAIS_SAUVEGARDE; ++essai) {
        // The session's work belongs to the folder it was read from: saved into one set
        // aside, or over a backup restored since, it would be lost without a word.
        if (donnee.ouvert() && donnee.remplace())
            return {.echec = DOSSIER_REMPLACE};
        Emplacement lieu;
        if (int echec = localiser(donnee, chemin, lieu); echec != 0)
            return {.echec = echec};
        VerrouDossier verrou(lieu);
        Relecture relue(lieu);
        if (int echec = relire(relue); echec != 0)
            return {.echec = echec};
        if (relue.etat() == EtatRelu::Change)
            continue;
        // Writing the session's rows alone would drop every record the load did not take.
        if (relue.etat() == EtatRelu::Illisible)
            return {.echec = relue.echec()};
        EcritureSure fichier(lieu, relue.remplace(), protection);
        if (int echec = ecrire(fichier, relue); echec != 0)
            return {.echec = echec};
        // Again before anything is put in place: the wait for the lock may have been long.
        if (donnee.ouvert() && donnee.remplace())
            return {.echec = DOSSIER_REMPLACE};
        if (fichier.valider(secours) != Validation::Changee)
            return fichier.bilan();
    }
    return {.echec = EBUSY};
}

}  // namespace boutique
