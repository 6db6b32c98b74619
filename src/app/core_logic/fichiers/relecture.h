// The data file as it stands when a save begins, read again under the lock through the
// folder the save resolved: it tells whether another run replaced the file since the
// load, what that file holds, and which of its bytes no table holds and must be carried
// over as they are.
#pragma once

#include <cstdint>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"

namespace boutique {

enum class EtatRelu : std::uint8_t {
    Absent,     // no file at all
    Illisible,  // a file that cannot be opened or read through: the save must not go on
    Change,     // the name became something else since it was resolved: start again
    Lu,
};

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

}  // namespace boutique
