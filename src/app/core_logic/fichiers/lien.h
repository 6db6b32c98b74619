// Where a data file reached through symbolic links really lives, so that a save replaces
// that file and leaves the links in place.
#pragma once

#include <span>

namespace boutique {

// The most links followed in a row, as the kernel allows; one more is a loop.
inline constexpr int SAUTS_LIEN_MAX = 40;

// Follows chemin while it names a symbolic link and writes the path reached into cible:
// the last link's target, which may not exist yet (a dangling link), or chemin itself.
// A relative target counts from its link's folder. Returns 0 or the errno of the failure
// (ELOOP past SAUTS_LIEN_MAX links, ENAMETOOLONG when a path outgrows cible).
int resoudre_lien(const char* chemin, std::span<char> cible);

}  // namespace boutique
