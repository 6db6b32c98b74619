// Readable line-by-line comparison of two texts, with invisible characters shown.
#pragma once

#include <string>
#include <string_view>

namespace harnais {

// One line between « and », with tab, carriage return, other control bytes and
// backslash escaped (\t \r \x01 \\) and trailing blanks shown as ␣.
std::string visible(std::string_view ligne);

// Empty when equal; otherwise the first differing line (number, byte within it, both
// versions made visible, a little context) and the line counts.
std::string difference_texte(std::string_view attendu, std::string_view obtenu);

}  // namespace harnais
