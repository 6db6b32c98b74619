// What the login asks the system about the password file beyond its bytes.
#pragma once

#include <cstdint>

#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// The permission bits of the open file; 0 where the system has none (Windows).
std::uint32_t bits_de_permission(const FichierOuvert& fichier);

// Whether the system itself keeps this user from reading chemin. False when the file
// could be read and the refusal was the program's own (a link, a file that is not a
// regular one), which was told when it was made.
bool lecture_refusee_par_le_systeme(const char* chemin);

}  // namespace boutique
