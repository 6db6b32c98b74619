// One save of a data file, whatever its records: resolve the path once, lock the folder
// that really holds the file, read the file again there, write the new content beside it
// and rename it over that very file; when another hand changed the name meanwhile, start
// again from the path.
#pragma once

#include <cerrno>

#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/fichiers/emplacement.h"
#include "core_logic/fichiers/relecture.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique {

// Times a save starts again when the file keeps being replaced under it.
inline constexpr int ESSAIS_SAUVEGARDE = 5;
// What sauvegarder returns when the file was replaced but its old ".bak" could not be:
// that ".bak" keeps an older version, and standard error has said so. Never an errno;
// only with Sauvegarde::Gardee.
inline constexpr int COPIE_NON_REMPLACEE = -1;

// relire(relue) reads the file again into the caller's table (relue.lire) and returns 0,
// or an errno that refuses the file; ecrire(fichier, relue) writes the new content and
// returns 0 or an errno. Returns 0 once the file is replaced, COPIE_NON_REMPLACEE (see
// above), or the errno of the failure: the file, its backup and every record then stay
// as they were.
template <class Relire, class Ecrire>
int sauvegarder(const DossierDonnee& donnee, const char* chemin, Protection protection,
                Sauvegarde sauvegarde, Relire relire, Ecrire ecrire) {
    for (int essai = 0; essai < ESSAIS_SAUVEGARDE; ++essai) {
        Emplacement lieu;
        if (int numero = localiser(donnee, chemin, lieu); numero != 0)
            return numero;
        VerrouDossier verrou(lieu);
        Relecture relue(lieu);
        if (int numero = relire(relue); numero != 0)
            return numero;
        if (relue.etat() == EtatRelu::Change)
            continue;
        // Writing the session's rows alone would drop every record the load did not take.
        if (relue.etat() == EtatRelu::Illisible)
            return relue.numero();
        EcritureSure fichier(lieu, relue.remplace(), protection);
        if (int numero = ecrire(fichier, relue); numero != 0)
            return numero;
        switch (fichier.valider(sauvegarde)) {
        case Validation::Faite:
            if (fichier.erreur_sauvegarde() == 0)
                return 0;
            signaler_copie_non_remplacee(chemin, fichier.erreur_sauvegarde());
            return COPIE_NON_REMPLACEE;
        case Validation::Changee:
            continue;
        case Validation::Echouee:
            return fichier.erreur();
        }
    }
    return EBUSY;
}

}  // namespace boutique
