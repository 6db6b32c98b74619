// a * b + c rounded once, on inputs where rounding twice (the product first, or the sum
// in a wider format first) lands on a tie and goes the wrong way.
#include <gtest/gtest.h>

#include <cmath>

#include "core_logic/calcul/fma.h"

namespace boutique {
namespace {

// 2^-53 (1 + 2^-26)(1 - 2^-26 + 2^-52) + 1 = 1 + 2^-53 + 2^-131: just above the tie
// between 1 and the next double. Rounded first to 64 bits, or with the product rounded
// first, it is the tie itself, which goes to 1.
TEST(FmaUnique, DoubleUnSeulArrondi) {
    const double a = 0x1p-53 * (1 + 0x1p-26);
    const double b = 1 - 0x1p-26 + 0x1p-52;
    EXPECT_EQ(fma_unique(a, b, 1.0), 1 + 0x1p-52);
    EXPECT_EQ(fma_unique(-a, b, -1.0), -(1 + 0x1p-52));
}

// (1 - 2^-24)(1 + 2^-23) + 2^-47 (1 + 2^-23) = 1 + 2^-24 + 2^-70: above the tie between 1
// and the next float; the sum rounded to double first is that tie, which goes to 1.
TEST(FmaUnique, FloatUnSeulArrondi) {
    const float a = 1 - 0x1p-24f;
    const float b = 1 + 0x1p-23f;
    const float c = 0x1p-47f * (1 + 0x1p-23f);
    EXPECT_EQ(fma_unique(a, b, c), 1 + 0x1p-23f);
    EXPECT_EQ(fma_unique(-a, b, -c), -(1 + 0x1p-23f));
}

}  // namespace
}  // namespace boutique
