/*
 * Gets the single rounding from std::fma, whose overload follows the argument type.
 */
#include "core_logic/calcul/fma.h"

#include <cmath>

namespace boutique {

float fma_unique(float a, float b, float c) { return std::fma(a, b, c); }

double fma_unique(double a, double b, double c) { return std::fma(a, b, c); }

}  // namespace boutique
