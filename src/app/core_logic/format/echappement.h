// Names taken from the file system, made safe for a terminal: whoever may write into a
// folder chooses its names and its links' targets, and must not reach the screen of the
// user who reads them with control sequences.
#pragma once

#include <cstddef>
#include <string_view>

namespace boutique {

// Room for any name of taille bytes once escaped, with its terminating NUL.
constexpr std::size_t taille_echappee(std::size_t taille) { return 4 * taille + 1; }

// Copies brut into sortie (NUL-terminated, cut at a whole character when capacite is too
// small), every byte below 0x20, 0x7F, every byte of invalid UTF-8 and every byte of a
// character that a terminal obeys (C1 controls, bidirectional marks and embeddings, line
// and paragraph separators, the byte order mark) written "\xNN".
void echapper_nom(std::string_view brut, char* sortie, std::size_t capacite);

}  // namespace boutique
