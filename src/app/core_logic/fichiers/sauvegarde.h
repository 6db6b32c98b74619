// One save of a data file, whatever its records: resolve the path once, lock the folder
// that really holds the file, read the file again there (has another run replaced it
// since the load, what does it hold, which of its bytes does no table hold), write the new
// content beside it and rename it over that very file; when another hand changed the name
// meanwhile, start again from the path.
#pragma once

#include <cerrno>
#include <cstdint>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/fichiers/emplacement.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique {

enum class EtatRelu : std::uint8_t {
    Absent,     // no file at all
    Illisible,  // a file that cannot be opened or read through: the save must not go on
    Change,     // the name became something else since it was resolved: start again
    Lu,
};

// The file as it stands under the lock, opened through the folder the save resolved.
class Relecture {
public:
    // Opens the file, without reading it: a file read by other means needs no more.
    explicit Relecture(const Emplacement& lieu);

    // Parses the records into colonnes as a load does, but without a message, and digests
    // every byte up to the size the file had when opened. Returns the number of rows
    // stored (0 unless etat() is Lu).
    template <class Colonnes>
    std::int32_t lire(const Colonnes& colonnes) {
        if (etat_ != EtatRelu::Lu)
            return 0;
        const std::int32_t nb =
            relever_fichier(fichier_, CAPACITE, colonnes, releve_, nullptr, echec_);
        if (echec_ == 0)
            return nb;
        etat_ = EtatRelu::Illisible;
        return 0;
    }

    // True when the file read is not the one the load saw: another run saved since, and
    // the save merges with what it holds.
    bool autre_que(const ReleveChargement& chargement) const;

    // Appends the bytes no table holds, up to the size the file had when opened: the tail
    // the load left, or this file's when it is another. Returns 0, or the errno of a
    // failure; the save must then not replace the file.
    int copier_reste(const ReleveChargement& chargement, EcritureSure& fichier) const;

    EtatRelu etat() const { return etat_; }
    // Why the file could not be read (0 when it was).
    int echec() const { return echec_; }
    // The file the save replaces, or null when there is none.
    const FichierOuvert* remplace() const { return etat_ == EtatRelu::Lu ? &fichier_ : nullptr; }

private:
    FichierOuvert fichier_;
    int echec_;
    EtatRelu etat_;
    ReleveChargement releve_{};
};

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
