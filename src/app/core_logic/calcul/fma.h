// a * b + c with a single rounding, the same bits on every platform: the money totals
// and the loyalty pot depend on it.
#pragma once

namespace boutique {

float fma_unique(float a, float b, float c);
double fma_unique(double a, double b, double c);

}  // namespace boutique
