// The manager password file donnee/mdp.txt and its Caesar shift.
#pragma once

#include <cstdint>

namespace boutique {

inline constexpr std::int32_t MDP_CORRECT = 0;
inline constexpr std::int32_t MDP_FICHIER_ABSENT = -1;
inline constexpr std::int32_t MDP_INCORRECT = -2;
inline constexpr std::int32_t MDP_LONGUEUR_MAX = 20;

}  // namespace boutique
