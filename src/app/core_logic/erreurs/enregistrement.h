// What a save of a data file or of the password file gives back, and how its failure is
// told: the user learns which file was not written, why, and that the session's changes
// to it are lost.
#pragma once

#include <cstdint>

namespace boutique {

inline constexpr std::int32_t SAUVEGARDE_FAITE = 0;
// The file stayed as it was, and its backup with it.
inline constexpr std::int32_t SAUVEGARDE_ECHOUEE = -1;
// The file was written, but without some of this session's changes, or with its old
// backup kept in place of the version it replaced (each one told).
inline constexpr std::int32_t SAUVEGARDE_PARTIELLE = -2;

// "Échec de l'enregistrement de <chemin> (<reason>) : ..." on standard error, numero an
// errno; said after the saver's own message for the failure.
void signaler_echec_enregistrement(const char* chemin, int numero);

// "<chemin> est enregistré, mais <chemin>.bak n'a pas pu être remplacé (<reason>) : ..."
// on standard error: the file holds the session's changes, its backup an older version.
void signaler_copie_non_remplacee(const char* chemin, int numero);

}  // namespace boutique
