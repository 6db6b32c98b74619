// One save of a data file, whatever its records: resolve the path once, lock the folder
// that really holds the file, read the file again there, write the new content beside it
// and rename it over that very file; when another hand changed the name meanwhile, start
// again from the path.
#pragma once

#include <cerrno>
#include <cstdint>

#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/fichiers/emplacement.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique {

// Times a save starts again when the file keeps being replaced under it.
inline constexpr int ESSAIS_SAUVEGARDE = 5;

// relire(remplace) reads again the file the save replaces (null when there is none) and
// returns 0, or an errno that refuses it; ecrire(fichier, remplace) writes the new content
// and returns 0 or an errno. Says nothing: the caller tells the user what the result
// holds. A folder that donnee/ no longer names fails with DOSSIER_REMPLACE.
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
        FichierOuvert ancien;
        const int ouverture = ouvrir_en_lecture(lieu, ancien);
        // A link there now: the name was changed since it was resolved.
        if (ouverture == ELOOP)
            continue;
        // A file there that cannot be opened: writing the session's rows alone would drop
        // every record the load did not take.
        if (ouverture != 0 && ouverture != ENOENT)
            return {.echec = ouverture};
        const FichierOuvert* remplace = ouverture == 0 ? &ancien : nullptr;
        if (int echec = relire(remplace); echec != 0)
            return {.echec = echec};
        EcritureSure fichier(lieu, remplace, protection);
        if (int echec = ecrire(fichier, remplace); echec != 0)
            return {.echec = echec};
        // Again before anything is put in place: the wait for the lock may have been long.
        if (donnee.ouvert() && donnee.remplace())
            return {.echec = DOSSIER_REMPLACE};
        if (fichier.valider(secours) != Validation::Changee)
            return fichier.bilan();
    }
    return {.echec = EBUSY};
}

// Appends the bytes of remplace from depuis to the size it had when opened (none when
// depuis is negative or there is no file). Returns 0, or the errno of a failure; the save
// must then not replace the file.
int copier_reste(const FichierOuvert* remplace, std::int64_t depuis, EcritureSure& fichier);

}  // namespace boutique
