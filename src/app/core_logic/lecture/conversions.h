// The four input conversions ("%d", "%f", "%lf", "%s"), shared by the console prompts
// and the data file loaders. Each skips leading white space first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core_logic/lecture/flux.h"

namespace boutique {

enum class Lecture : std::uint8_t {
    Ok,     // a value was converted
    Echec,  // no value here; what could not be converted stays in the stream
    Fin,    // the input ended before the value began
};

// The C set: blank, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool est_blanc(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space; false when the input ends.
bool sauter_blancs(Flux& flux);

// Discards up to and including the next line feed, or up to the end of the input.
void vider_ligne(Flux& flux);

// "%d": optional sign and decimal digits. A number that does not fit in 32 bits fails
// after its digits have been consumed.
Lecture lire_entier(Flux& flux, std::int32_t& valeur);

// "%f" and "%lf": optional sign, digits with an optional point (at least one digit),
// then an exponent only when complete. Correctly rounded; a value that would overflow
// to infinity fails after its characters have been consumed.
Lecture lire_reel(Flux& flux, float& valeur);
Lecture lire_double(Flux& flux, double& valeur);

// "%s": the run of characters up to the next white space, consumed whole. Stores at
// most tampon.size() - 1 bytes and a terminating NUL; longueur gets the whole length.
Lecture lire_mot(Flux& flux, std::span<char> tampon, std::size_t& longueur);

}  // namespace boutique
