/*
 * Passes the request to read(2), repeating it while a signal interrupts it before any byte
 * arrives.
 */
#include "core_logic/lecture/lecture_systeme.h"

#include <cerrno>
#include <unistd.h>

namespace boutique {

std::int64_t lire_descripteur(int fd, char* octets, std::size_t taille) {
    ssize_t n;
    do {
        n = ::read(fd, octets, taille);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace boutique
