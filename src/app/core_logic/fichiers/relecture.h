// The data file as it stands when a save begins, read again under the lock: it tells
// whether another run replaced the file since the load, what that file holds, and which
// of its bytes no table holds and must be carried over as they are.
#pragma once

#include <cerrno>
#include <cstdint>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"

namespace boutique {

enum class EtatRelu : std::uint8_t {
    Absent,     // no file at all
    Illisible,  // a file that cannot be opened or read through
    Lu,
};

class Relecture {
public:
    explicit Relecture(const char* chemin) : fichier_(chemin, true) {}

    // Parses the records as a load does, but without a message, and digests every byte.
    // Returns the number of rows stored (0 unless etat() is Lu).
    template <class Lire, class Ranger>
    std::int32_t lire(std::int32_t capacite, Lire convertir, Ranger ranger) {
        if (!fichier_.ouvert()) {
            etat_ = fichier_.numero() == ENOENT ? EtatRelu::Absent : EtatRelu::Illisible;
            return 0;
        }
        bool en_erreur = false;
        std::int32_t nb =
            relever_fichier(fichier_.fd(), capacite, convertir, ranger, releve_, nullptr, en_erreur);
        etat_ = en_erreur ? EtatRelu::Illisible : EtatRelu::Lu;
        return etat_ == EtatRelu::Lu ? nb : 0;
    }

    EtatRelu etat() const { return etat_; }
    const ReleveChargement& releve() const { return releve_; }
    int fd() const { return fichier_.fd(); }

private:
    FichierLu fichier_;
    EtatRelu etat_ = EtatRelu::Absent;
    ReleveChargement releve_{};
};

// What a save writes: its own rows or the merge with the file as it stands, then the
// bytes of that file from offset reste to its end (none when reste is negative).
struct PlanEcriture {
    bool fusion;
    std::int64_t reste;
};

// Unchanged since the load: the session's rows and the tail the load left. Changed:
// the merge and the new file's tail. Missing or unreadable: the session's rows alone.
PlanEcriture planifier_ecriture(const ReleveChargement& chargement, const Relecture& relue);

// Appends the bytes of relue's file from depuis to its end. On a read failure gives
// false with numero set; the save must then not replace the file.
bool copier_reste(const Relecture& relue, std::int64_t depuis, EcritureSure& fichier,
                  int& numero);

}  // namespace boutique
