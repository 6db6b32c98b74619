// One read from a file descriptor, as the system gives it: a console line on Windows comes
// as UTF-8 whatever the console's code page, with its "\r\n" as typed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace boutique {

// Up to taille bytes into octets, waiting if need be: the count read, 0 at the end of the
// input, -1 on an error. Interrupted reads are started again.
std::int64_t lire_descripteur(int fd, char* octets, std::size_t taille);

}  // namespace boutique
