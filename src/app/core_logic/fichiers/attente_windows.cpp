#include "core_logic/fichiers/attente_windows.h"

#include "core_logic/fichiers/verrou.h"

namespace boutique {

namespace {

// The step of every wait for a file another program holds.
constexpr DWORD PAS_ATTENTE_MS = 20;

}  // namespace

void Attente::patienter(Attendu attendu, std::string_view nom) {
    if (!annoncee_ && ::GetTickCount64() - debut_ >= ATTENTE_SILENCIEUSE_MS) {
        annoncee_ = true;
        signaler_attente(attendu, nom);
    }
    ::Sleep(PAS_ATTENTE_MS);
}

}  // namespace boutique
