// The frame that both interface menus share: greeting box, question line, closing rule.
#pragma once

#include <string_view>

namespace boutique {

inline constexpr std::string_view TETE_MENU =
    "\n"
    "+-------------+\n"
    "|| Bonjour ! ||\n"
    "+-------------+\n"
    "\n"
    "+----------------------------------------------------------------+\n"
    "|| Que voulez-vous faire ?\t\t\t\t\t||\n";

inline constexpr std::string_view PIED_MENU =
    "+----------------------------------------------------------------+\n";

}  // namespace boutique
