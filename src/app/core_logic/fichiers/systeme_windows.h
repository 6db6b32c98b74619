// What the Windows files of the file layer share: UTF-16 paths inside the folder a data
// file was found in, the system's errors as errno values, and handles kept as C runtime
// descriptors so that Descripteur and Flux stay the same on every platform.
#pragma once

#include <cstddef>
#include <windows.h>

#include "core_logic/fichiers/emplacement.h"
#include "core_logic/erreurs/fichiers.h"
#include "core_logic/fichiers/verrou.h"

namespace boutique::systeme_windows {

// Long enough for the longest path the program accepts, with "\\?\" and a name.
inline constexpr std::size_t LARGEUR_CHEMIN_MAX = LONGUEUR_CHEMIN_MAX + LONGUEUR_NOM_MAX + 16;

using CheminLarge = wchar_t[LARGEUR_CHEMIN_MAX];

// The errno value for a system error code (what the C runtime's own open would give).
int numero_de(DWORD erreur);
// The same for GetLastError(), also stored in errno.
int derniere_erreur();

// UTF-8 to UTF-16 into large; false when it does not fit or is not UTF-8.
bool elargir(const char* texte, CheminLarge& large);

// The full path of nom inside the folder held by lieu ("\\?\C:\...\nom").
bool chemin_dans(const Emplacement& lieu, const char* nom, CheminLarge& large);
// The same inside the folder open as the descriptor dossier.
bool chemin_dans(int dossier, const char* nom, CheminLarge& large);

// The handle behind a descriptor, and a new descriptor owning a handle (closed with it);
// -1 (and the handle closed) when the C runtime has no room left.
HANDLE poignee(int fd);
int descripteur_de(HANDLE h, int drapeaux);

// Opens the name chemin itself, never what a reparse point leads to, a folder as well as
// a file; INVALID_HANDLE_VALUE with GetLastError() on failure.
inline constexpr DWORD PARTAGE_TOTAL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
HANDLE ouvrir_tel_quel(const wchar_t* chemin, DWORD acces, DWORD partage = PARTAGE_TOTAL);

// What tells two files apart, from an open handle.
bool identite_de(HANDLE h, IdentiteFichier& identite, BY_HANDLE_FILE_INFORMATION& info);

// The step of every wait for a file another program holds.
inline constexpr DWORD PAS_ATTENTE_MS = 20;

// A wait for a file that another program keeps busy, told once on standard error after
// ATTENTE_SILENCIEUSE_MS: giving up would lose the session's work, going on unguarded
// could lose another run's.
class Attente {
public:
    // Sleeps one step; the first call past the quiet time says why the save waits.
    void patienter(Attendu attendu, std::string_view nom);

private:
    ULONGLONG debut_ = ::GetTickCount64();
    bool annoncee_ = false;
};

// Sets or clears the read-only bit of the file named chemin (never a link's target, the
// name itself); true when it changed, so that the caller knows what to give back.
bool changer_lecture_seule(const wchar_t* chemin, bool lecture_seule);

// Whether another program holds the file at chemin open without letting it be deleted or
// renamed (false when there is no such file, or when it can be).
bool tenu_par_un_autre(const wchar_t* chemin);

}  // namespace boutique::systeme_windows
