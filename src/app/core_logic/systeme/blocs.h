// Reading and writing a descriptor in blocks, the same on every platform: a read at a
// position leaves the offset alone, so that one open file serves several readers.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace boutique {

// Reads up to taille bytes at position, leaving the file's offset alone. Returns the
// count, 0 at the end, -1 with errno set on failure.
long lire_bloc(int fd, char* octets, std::size_t taille, std::int64_t position);

// Writes all taille bytes. Returns 0 or an errno.
int ecrire_bloc(int fd, const char* octets, std::size_t taille);

// Hands the bytes of fd from depuis to jusqu_a to recevoir(bloc, n), at most Taille at a
// time. Returns 0, the errno of a failed read, what recevoir returned other than 0, or
// court when the file ends sooner.
template <std::size_t Taille, class Recevoir>
int transmettre(int fd, std::int64_t depuis, std::int64_t jusqu_a, int court,
                Recevoir recevoir) {
    char bloc[Taille];
    for (std::int64_t position = depuis; position < jusqu_a;) {
        const auto voulu = std::min<std::int64_t>(jusqu_a - position, Taille);
        const long n = lire_bloc(fd, bloc, static_cast<std::size_t>(voulu), position);
        if (n <= 0)
            return n == 0 ? court : errno != 0 ? errno : EIO;
        if (int echec = recevoir(bloc, static_cast<std::size_t>(n)); echec != 0)
            return echec;
        position += n;
    }
    return 0;
}

}  // namespace boutique
