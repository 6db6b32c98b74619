// Numbers as the screens print them: amounts exactly as "%.2f" prints a float widened to
// double, and integers as "%d", written into a caller's buffer without the C library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace boutique {

// The longest amount: a sign, the 39 digits of the largest float and ".00".
inline constexpr std::size_t MONTANT_MAX = 1 + 39 + 3;
// The longest integer: "-2147483648".
inline constexpr std::size_t ENTIER_MAX = 11;

// Writes the amount at debut, which has room for MONTANT_MAX bytes; returns its end.
// Rounds to the nearest hundredth of the exact binary value, a tie going to the even
// hundredth; the sign prints whenever the sign bit is set ("-0.00", "-nan").
char* ecrire_montant(char* debut, float valeur);

// Writes the integer at debut, which has room for ENTIER_MAX bytes; returns its end.
char* ecrire_entier(char* debut, std::int32_t valeur);

}  // namespace boutique
