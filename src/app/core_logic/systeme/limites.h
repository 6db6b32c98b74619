// The system's own limits on names, paths and links, as the kernel sets them: the
// program's fixed buffers are sized by them, and a path beyond them is refused.
#pragma once

#include <cstddef>

namespace boutique {

// The most links followed in a row, as the kernel allows; one more is a loop.
inline constexpr int SAUTS_LIEN_MAX = 40;
inline constexpr std::size_t LONGUEUR_NOM_MAX = 255;
inline constexpr std::size_t LONGUEUR_CHEMIN_MAX = 4096;

}  // namespace boutique
