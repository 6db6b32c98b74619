#include "interface/fenetre/fenetre.h"

#include <array>
#include <cstdio>
#include <windows.h>

namespace boutique::fenetre {

namespace {

bool est_console(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) != 0;
}

// Until a line ends, the input fails or the console is gone.
void attendre_entree(HANDLE entree) {
    std::array<wchar_t, 64> lu{};
    for (;;) {
        DWORD n = 0;
        if (::ReadConsoleW(entree, lu.data(), static_cast<DWORD>(lu.size()), &n, nullptr) == 0 ||
            n == 0)
            return;
        for (DWORD i = 0; i < n; ++i)
            if (lu[i] == L'\r' || lu[i] == L'\n')
                return;
    }
}

}  // namespace

void garder_ouverte() {
    std::fflush(stdout);
    std::fflush(stderr);
    HANDLE entree = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE sortie = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // The count comes back whole even when the list does not fit.
    std::array<DWORD, 2> liste{};
    const DWORD nombre = ::GetConsoleProcessList(liste.data(), static_cast<DWORD>(liste.size()));
    if (!a_garder(nombre, est_console(entree), est_console(sortie)))
        return;
    // In UTF-16: the console has its own code page back by now.
    static constexpr wchar_t message[] = L"Appuyez sur Entr\u00e9e pour fermer cette fen\u00eatre.\n";
    DWORD ecrit = 0;
    ::WriteConsoleW(sortie, message, static_cast<DWORD>(std::size(message) - 1), &ecrit, nullptr);
    // Keys typed ahead during the run would close the window unseen.
    ::FlushConsoleInputBuffer(entree);
    attendre_entree(entree);
}

}  // namespace boutique::fenetre
