// An exclusive lock on a data folder for the length of one save, so two runs never
// rewrite the same file at once. No lock file: the folder itself is locked.
#pragma once

#include "core_logic/fichiers/descripteur.h"

namespace boutique {

class VerrouDossier {
public:
    // Waits for the lock. Where the folder cannot be opened or locked (a file system
    // without locks), holds nothing and the save goes on unguarded.
    explicit VerrouDossier(const char* dossier);

    bool tenu() const { return dossier_.ouvert(); }

private:
    // Closing the only descriptor of the open folder releases the lock.
    Descripteur dossier_;
};

}  // namespace boutique
