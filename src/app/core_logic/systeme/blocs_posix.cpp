/*
 * Moves bytes through pread and write, starting a call again when a signal interrupts it.
 */
#include "core_logic/systeme/blocs.h"

#include <cerrno>
#include <unistd.h>

namespace boutique {

long lire_bloc(int fd, char* octets, std::size_t taille, std::int64_t position) {
    for (;;) {
        ssize_t n = ::pread(fd, octets, taille, static_cast<off_t>(position));
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

int ecrire_bloc(int fd, const char* octets, std::size_t taille) {
    // write may take less than asked: if 60 of 100 bytes go first, the next call sends the
    // remaining 40.
    for (std::size_t fait = 0; fait < taille;) {
        ssize_t n = ::write(fd, octets + fait, taille - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        fait += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace boutique
