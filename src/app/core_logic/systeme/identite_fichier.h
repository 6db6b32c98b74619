// What tells two files apart whatever their names, on every platform: a save checks by it
// that a name still holds the very file it read.
#pragma once

#include <cstdint>

namespace boutique {

// Tells two files apart whatever their names: device and inode.
struct IdentiteFichier {
    std::uint64_t peripherique = 0;
    std::uint64_t noeud = 0;
    bool operator==(const IdentiteFichier&) const = default;
};

// The same from what stat gives (POSIX).
template <class Etat>
IdentiteFichier identite_de(const Etat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace boutique
