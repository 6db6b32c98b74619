/*
 * Moves bytes through ReadFile and WriteFile on the handle behind a descriptor, in calls of at
 * most 1 GiB since their counts are 32-bit, and gives failures as errno values.
 */
#include "core_logic/systeme/blocs.h"

#include <algorithm>
#include <cerrno>

#include "core_logic/systeme/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

long lire_bloc(int fd, char* octets, std::size_t taille, std::int64_t position) {
    OVERLAPPED ou{};
    // The 64-bit position travels as two halves: 0x140000000 (5 GiB) gives Offset 0x40000000 and
    // OffsetHigh 1.
    ou.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(position) & 0xffffffffu);
    ou.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    DWORD lus = 0;
    const DWORD voulu = static_cast<DWORD>(std::min<std::size_t>(taille, 1u << 30));
    if (::ReadFile(sw::poignee_de(fd), octets, voulu, &lus, &ou) == 0) {
        DWORD erreur = ::GetLastError();
        // A positioned read at the end of the file fails with ERROR_HANDLE_EOF, which callers must
        // see as 0, not as a failure.
        if (erreur == ERROR_HANDLE_EOF || erreur == ERROR_BROKEN_PIPE)
            return 0;
        errno = sw::numero_de(erreur);
        return -1;
    }
    return static_cast<long>(lus);
}

int ecrire_bloc(int fd, const char* octets, std::size_t taille) {
    std::size_t fait = 0;
    while (fait < taille) {
        DWORD ecrits = 0;
        const DWORD voulu = static_cast<DWORD>(std::min<std::size_t>(taille - fait, 1u << 30));
        if (::WriteFile(sw::poignee_de(fd), octets + fait, voulu, &ecrits, nullptr) == 0)
            return sw::derniere_erreur();
        if (ecrits == 0)
            return EIO;
        fait += ecrits;
    }
    return 0;
}

}  // namespace boutique
