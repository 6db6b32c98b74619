// What the Windows sources share of the system: UTF-16 paths inside a folder held open,
// names opened as themselves, the system's errors as errno values, and handles kept as C
// runtime descriptors so that Descripteur and Flux stay the same on every platform.
#pragma once

#include <cstddef>
#include <span>
#include <windows.h>

#include "core_logic/systeme/descripteur.h"
#include "core_logic/systeme/identite_fichier.h"
#include "core_logic/systeme/limites.h"

namespace boutique::systeme_windows {

// Long enough for the longest path the program accepts, with "\\?\" and a name.
inline constexpr std::size_t LARGEUR_CHEMIN_MAX = LONGUEUR_CHEMIN_MAX + LONGUEUR_NOM_MAX + 16;

using CheminLarge = wchar_t[LARGEUR_CHEMIN_MAX];

// The errno value for a system error code (what the C runtime's own open would give).
int numero_de(DWORD erreur);
// The same for GetLastError(), also stored in errno.
int derniere_erreur();

// UTF-8 to UTF-16 into large; false when it does not fit or is not UTF-8.
bool elargir(const char* texte, std::span<wchar_t> large);
// The full path of nom inside the folder open as dossier ("\\?\C:\...\nom", each '/' of
// nom made a '\', that form's only separator); false, with the last error saying that the
// name is too long, when it cannot be made.
bool chemin_dans(int dossier, const char* nom, CheminLarge& large);

// A handle with a single owner, closed on every way out of its scope.
class Poignee {
public:
    explicit Poignee(HANDLE h) : h_(h) {}
    ~Poignee() {
        if (ouverte())
            ::CloseHandle(h_);
    }
    Poignee(const Poignee&) = delete;
    Poignee& operator=(const Poignee&) = delete;

    bool ouverte() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE brute() const { return h_; }
    // Hands the handle to fichier, which closes it from then on: 0, or EMFILE (the handle
    // then closed) when the C runtime has no room left.
    int confier(int drapeaux, Descripteur& fichier);

private:
    HANDLE h_;
};

// The handle behind a descriptor.
HANDLE poignee_de(int fd);

// Opens the name chemin itself, never what a reparse point leads to, a folder as well as
// a file; not open, with the last error set, on failure.
inline constexpr DWORD PARTAGE_TOTAL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
Poignee ouvrir_tel_quel(const wchar_t* chemin, DWORD acces, DWORD partage = PARTAGE_TOTAL);
// The same for nom inside the folder open as dossier.
Poignee ouvrir_dans(int dossier, const char* nom, DWORD acces);

// What an open file is.
struct Etat {
    IdentiteFichier identite;
    DWORD attributs = 0;
    std::int64_t taille = 0;
};
// Reads it from h: 0, or an errno (that of the failed open when h is not open).
int lire_etat(HANDLE h, Etat& etat);

// A reparse point (a symbolic link, a junction) may lead anywhere: it is never followed.
constexpr bool est_lien(DWORD attributs) { return (attributs & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
constexpr bool est_dossier(DWORD attributs) { return (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Sets or clears the read-only bit of the file named chemin (never a link's target, the
// name itself); true when it changed, so that the caller knows what to give back.
bool changer_lecture_seule(const wchar_t* chemin, bool lecture_seule);

}  // namespace boutique::systeme_windows
