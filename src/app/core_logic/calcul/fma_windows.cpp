#include "core_logic/calcul/fma.h"

#include <bit>
#include <cmath>
#include <cstdint>

// mingw-w64's fma and fmaf round twice (about one result in five differs from the
// single rounding), so both are computed here with exact products and sums and one
// addition rounded to odd, which then rounds to nearest as the exact result would.
namespace boutique {

namespace {

// x + y rounded to odd: to nearest, then, when that was inexact and the last bit is even,
// one step toward the exact sum. An odd rounding rounds again to nearest correctly in any
// format at least two bits narrower.
double somme_arrondie_impaire(double x, double y) {
    const double s = x + y;
    const double y_vu = s - x;
    const double x_vu = s - y_vu;
    const double erreur = (x - x_vu) + (y - y_vu);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(s);
    if (erreur == 0 || (bits & 1) != 0 || !std::isfinite(s))
        return s;
    bits += (erreur > 0) == (s > 0) ? 1 : -1;
    return std::bit_cast<double>(bits);
}

// a * b as an exact sum haut + bas (Dekker), for operands far from overflow and underflow.
void produit_exact(double a, double b, double& haut, double& bas) {
    constexpr double SCISSION = 134217729.0;  // 2^27 + 1
    haut = a * b;
    const double ta = SCISSION * a;
    const double a_haut = ta - (ta - a);
    const double a_bas = a - a_haut;
    const double tb = SCISSION * b;
    const double b_haut = tb - (tb - b);
    const double b_bas = b - b_haut;
    bas = ((a_haut * b_haut - haut) + a_haut * b_bas + a_bas * b_haut) + a_bas * b_bas;
}

}  // namespace

// A float product is exact in double, and double has more than twice float's precision.
float fma_unique(float a, float b, float c) {
    const double produit = static_cast<double>(a) * static_cast<double>(b);
    return static_cast<float>(somme_arrondie_impaire(produit, static_cast<double>(c)));
}

// Boldo and Melquiond's emulation: a * b = uh + ul, c + uh = th + tl exactly, then
// th + odd(tl + ul) rounded once. Outside the range where the parts are exact (amounts
// this program never reaches), or with zeros, infinities and NaNs, the plain expression
// gives the same result or the nearest the program could tell apart.
double fma_unique(double a, double b, double c) {
    const double produit = a * b;
    const double taille = std::fabs(produit);
    if (produit == 0 || c == 0 || !std::isfinite(produit) || !std::isfinite(c) ||
        taille < 0x1p-900 || taille > 0x1p900 || std::fabs(a) > 0x1p900 || std::fabs(b) > 0x1p900)
        return produit + c;
    double uh = 0, ul = 0;
    produit_exact(a, b, uh, ul);
    const double th = c + uh;
    const double z = th - c;
    const double tl = (c - (th - z)) + (uh - z);
    return th + somme_arrondie_impaire(tl, ul);
}

}  // namespace boutique
