#include "core_logic/lecture/lecture_systeme.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <io.h>
#include <windows.h>

namespace boutique {

namespace {

constexpr wchar_t FIN_CONSOLE = 0x1A;  // Ctrl-Z: the console's end-of-input key

bool demi_haut(wchar_t unite) { return unite >= 0xD800 && unite <= 0xDBFF; }

// With echo off the console shows nothing of the line, not even its end: a terminal
// still echoes the line feed, so the next output starts on a line of its own here too.
void finir_ligne_muette(HANDLE entree) {
    DWORD mode = 0;
    if (::GetConsoleMode(entree, &mode) == 0 || (mode & ENABLE_ECHO_INPUT) != 0)
        return;
    HANDLE sortie = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD ecrits = 0;
    if (::GetConsoleMode(sortie, &mode) != 0)
        ::WriteConsoleW(sortie, L"\r\n", 2, &ecrits, nullptr);
}

// A console line in UTF-16, given as UTF-8 whatever the console's input code page.
std::int64_t lire_console(HANDLE entree, char* octets, std::size_t taille) {
    std::array<wchar_t, 4096> large;
    // At most three bytes of UTF-8 for each UTF-16 unit.
    const DWORD voulu =
        static_cast<DWORD>(std::max<std::size_t>(1, std::min(large.size(), taille / 3)));
    DWORD lus = 0;
    // An interrupt makes the read return empty while the console's handler, on another
    // thread, ends the run: that must not look like the end of the input.
    for (int essai = 0; lus == 0; ++essai) {
        if (::ReadConsoleW(entree, large.data(), voulu, &lus, nullptr) == 0 &&
            ::GetLastError() != ERROR_OPERATION_ABORTED) {
            errno = EIO;
            return -1;
        }
        if (lus == 0 && essai == 100)
            return 0;
        if (lus == 0)
            ::Sleep(20);
    }
    // A character outside the first plane must not be cut between two reads.
    DWORD suite = 0;
    if (demi_haut(large[lus - 1]) && lus < large.size() &&
        ::ReadConsoleW(entree, large.data() + lus, 1, &suite, nullptr) != 0)
        lus += suite;
    if (large[0] == FIN_CONSOLE)
        return 0;
    int n = ::WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(lus), octets,
                                  static_cast<int>(std::min<std::size_t>(taille, INT_MAX)),
                                  nullptr, nullptr);
    if (n <= 0) {
        errno = EIO;
        return -1;
    }
    if (octets[n - 1] == '\n')
        finir_ligne_muette(entree);
    return n;
}

}  // namespace

std::int64_t lire_descripteur(int fd, char* octets, std::size_t taille) {
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0)
        return lire_console(h, octets, taille);
    // The descriptor is in binary mode: "\r\n" arrives as it is, the '\r' read as a blank.
    return ::_read(fd, octets, static_cast<unsigned>(std::min<std::size_t>(taille, INT_MAX)));
}

}  // namespace boutique
