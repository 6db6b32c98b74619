// Where a data file reached through symbolic links really lives, so that a save replaces
// that file and leaves the links in place.
#pragma once

#include <span>

#include "core_logic/fichiers/descripteur.h"

namespace boutique {

// The most links followed in a row, as the kernel allows; one more is a loop.
inline constexpr int SAUTS_LIEN_MAX = 40;

// Follows chemin while it names a symbolic link and writes the path reached into cible:
// the last link's target, which may not exist yet (a dangling link), or chemin itself.
// A relative target counts from its link's folder. Returns 0 or the errno of the failure
// (ELOOP past SAUTS_LIEN_MAX links, ENAMETOOLONG when a path outgrows cible).
int resoudre_lien(const char* chemin, std::span<char> cible);

// Opens the folder that holds chemin (its last component removed; "." when it has no
// folder part) for reading: to list it, or to make a rename in it durable.
Descripteur ouvrir_dossier_de(const char* chemin);

}  // namespace boutique
