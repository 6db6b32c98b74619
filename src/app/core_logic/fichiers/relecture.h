// The data file as it stands when a save begins, read again under the lock through the
// folder the save resolved: it tells whether another run replaced the file since the
// load, what that file holds, and which of its bytes no table holds and must be carried
// over as they are.
#pragma once

#include <cerrno>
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
    explicit Relecture(const Emplacement& lieu) : echec_(ouvrir_en_lecture(lieu, fichier_)) {}

    // Parses the records as a load does, but without a message, and digests every byte up
    // to the size the file had when opened. Returns the number of rows stored (0 unless
    // etat() is Lu).
    template <class Lire, class Ranger>
    std::int32_t lire(std::int32_t capacite, Lire convertir, Ranger ranger) {
        garder_sans_lire();
        if (echec_ != 0)
            return 0;
        std::int32_t nb = relever_fichier(fichier_, capacite, convertir, ranger, releve_,
                                          nullptr, echec_);
        if (echec_ != 0) {
            etat_ = EtatRelu::Illisible;
            return 0;
        }
        etat_ = EtatRelu::Lu;
        return nb;
    }

    // Takes the file as opened, without reading it: for a file read by other means.
    void garder_sans_lire() {
        etat_ = echec_ == 0        ? EtatRelu::Lu
                : echec_ == ENOENT ? EtatRelu::Absent
                : echec_ == ELOOP  ? EtatRelu::Change
                                    : EtatRelu::Illisible;
    }

    EtatRelu etat() const { return etat_; }
    // Why the file could not be read (0 when it was).
    int echec() const { return echec_; }
    const ReleveChargement& releve() const { return releve_; }
    // The file the save replaces, or null when there is none.
    const FichierOuvert* remplace() const { return etat_ == EtatRelu::Lu ? &fichier_ : nullptr; }

private:
    FichierOuvert fichier_;
    int echec_;
    EtatRelu etat_ = EtatRelu::Absent;
    ReleveChargement releve_{};
};

// What a save writes: its own rows or the merge with the file as it stands, then the
// bytes of that file from offset reste to the size it had (none when reste is negative).
struct PlanEcriture {
    bool fusion;
    std::int64_t reste;
};

// Unchanged since the load: the session's rows and the tail the load left. Changed:
// the merge and the new file's tail. Missing: the session's rows alone.
PlanEcriture planifier_ecriture(const ReleveChargement& chargement, const Relecture& relue);

// Appends the bytes of relue's file from depuis to the size it had when opened. Returns
// 0, or the errno of a failure; the save must then not replace the file.
int copier_reste(const Relecture& relue, std::int64_t depuis, EcritureSure& fichier);

}  // namespace boutique
