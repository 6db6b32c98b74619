// The reference for amounts: the C library's "%.2f" of the float widened to double.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core_logic/format/nombres.h"

namespace boutique::essai {

struct DeuxTextes {
    std::array<char, 64> libc{};
    std::array<char, 64> nous{};
    std::size_t n_libc = 0;
    std::size_t n_nous = 0;

    std::string_view attendu() const { return {libc.data(), n_libc}; }
    std::string_view obtenu() const { return {nous.data(), n_nous}; }
};

// Formats the float with these bits both ways; true when the texts are the same.
inline bool meme_montant(std::uint32_t bits, DeuxTextes& t) {
    const float v = std::bit_cast<float>(bits);
    const int n = std::snprintf(t.libc.data(), t.libc.size(), "%.2f", static_cast<double>(v));
    t.n_libc = n < 0 ? 0 : static_cast<std::size_t>(n);
#ifdef _WIN32
    // mingw's printf drops a NaN's sign; the program prints "-nan" as the GNU C library
    // does, on every platform.
    if (std::isnan(v) && std::signbit(v) && t.attendu() == "nan")
        t.n_libc = static_cast<std::size_t>(std::snprintf(t.libc.data(), t.libc.size(), "-nan"));
#endif
    t.n_nous = static_cast<std::size_t>(ecrire_montant(t.nous.data(), v) - t.nous.data());
    return t.attendu() == t.obtenu();
}

}  // namespace boutique::essai
