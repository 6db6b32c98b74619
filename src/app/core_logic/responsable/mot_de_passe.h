// The manager password file donnee/mdp.txt and its Caesar shift.
#pragma once

#include <cstdint>
#include <span>

#include "core_logic/fichiers/emplacement.h"

namespace boutique {

inline constexpr std::int32_t MDP_CORRECT = 0;
inline constexpr std::int32_t MDP_FICHIER_ABSENT = -1;
inline constexpr std::int32_t MDP_INCORRECT = -2;
inline constexpr std::int32_t MDP_LONGUEUR_MAX = 20;

// A word is handed over as exactly its bytes (no terminating NUL needed). A word longer
// than MDP_LONGUEUR_MAX may be handed over cut to MDP_LONGUEUR_MAX + 1 bytes: it then
// still compares unequal to every password the file can hold.

// Shifts the letters of mot forward by decalage, in place; other bytes stay as they are.
void chiffrementCesar(std::span<char> mot, std::int32_t decalage);
// The same forward shift: the login compares shifted forms, never shifting back.
void dechiffrerCesar(std::span<char> mot, std::int32_t decalage);

// The failures of verifModifMDP: the two words differ, the file was not written, or it
// was but its folder's sync failed (the new password stands, the run ends with status 1).
inline constexpr std::int32_t MDP_NON_IDENTIQUES = -1;
inline constexpr std::int32_t MDP_NON_ENREGISTRE = -2;
inline constexpr std::int32_t MDP_NON_CONFIRME = -3;

// Checks a typed password against donnee/mdp.txt; shifts mot in place. A file that
// cannot be used (missing, unreadable, a link or a file refused, another owner's, one
// its group or others may write, an empty or malformed one) counts as absent, and why
// is said on standard error; a stored word over MDP_LONGUEUR_MAX never matches.
std::int32_t decodageMDP(const DossierDonnee& donnee, std::span<char> mot);

// Stores nouveau when it equals confirmation; 0 when stored, else one of the failures
// above after printing why.
std::int32_t verifModifMDP(const DossierDonnee& donnee, std::span<char> nouveau,
                           std::span<const char> confirmation, std::int32_t decalage);

// Shifts mot in place and replaces donnee/mdp.txt with it and decalage ("%s %d", no line
// feed), its owner's alone (0600) whatever its bits were. SAUVEGARDE_FAITE (0) once on
// disk, SAUVEGARDE_ECHOUEE (-1, old file untouched), or SAUVEGARDE_PARTIELLE when the
// file is in place but not confirmed on the disk; each failure told.
std::int32_t enregistrerMotDePasse(const DossierDonnee& donnee, std::span<char> mot,
                                   std::int32_t decalage);

}  // namespace boutique
