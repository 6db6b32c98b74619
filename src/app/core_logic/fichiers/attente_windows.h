// Windows: a save's wait for a file that another program keeps busy (the lock file, the
// data file itself), told once on standard error after ATTENTE_SILENCIEUSE_MS: giving up
// would lose the session's work, going on unguarded could lose another run's.
#pragma once

#include <string_view>
#include <windows.h>

#include "core_logic/erreurs/fichiers.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique {

class Attente {
public:
    // Sleeps one step; the first call past the quiet time says why the save waits.
    void patienter(Attendu attendu, std::string_view nom) {
        if (!annoncee_ && ::GetTickCount64() - debut_ >= ATTENTE_SILENCIEUSE_MS) {
            annoncee_ = true;
            signaler_attente(attendu, nom);
        }
        ::Sleep(PAS_MS);
    }

private:
    static constexpr DWORD PAS_MS = 20;

    ULONGLONG debut_ = ::GetTickCount64();
    bool annoncee_ = false;
};

}  // namespace boutique
