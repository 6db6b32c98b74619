// An exclusive lock on the folder that really holds a data file, for the length of one
// save, so two runs never rewrite the same file at once. No lock file: the folder itself
// is locked, and the lock dies with the run.
#pragma once

#include <string_view>

#include "core_logic/systeme/descripteur.h"
#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// How long a save waits quietly before it says that it waits.
inline constexpr int ATTENTE_SILENCIEUSE_MS = 1000;

class VerrouDossier {
public:
    // Waits for the lock, saying so on standard error once it has waited a while: giving
    // up would lose the session's work. Where the folder cannot be locked (a file system
    // without locks), says so, holds nothing and the save goes on unguarded.
    explicit VerrouDossier(const Emplacement& lieu);

private:
    // Per platform: waits for the lock into dossier_, telling the wait with dossier (the
    // folder as the user knows it). Returns 0 or an errno.
    int prendre(const Emplacement& lieu, std::string_view dossier);

    // Closing the only descriptor of this open folder releases the lock.
    Descripteur dossier_;
};

}  // namespace boutique
