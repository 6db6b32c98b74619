#include "interface/saisie/terminal.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "interface/saisie/console_windows.h"

namespace boutique {

namespace console_windows {

Reprise& reprise() {
    static Reprise r;
    return r;
}

void tout_rendre() {
    Reprise& r = reprise();
    if (HANDLE entree = r.entree.exchange(nullptr); entree != nullptr)
        ::SetConsoleMode(entree, r.mode_entree.load());
    if (UINT page = r.page_sortie.exchange(0); page != 0)
        ::SetConsoleOutputCP(page);
}

}  // namespace console_windows

namespace {

// FALSE: the system's own handler then ends the process, as the key or the closed window
// would have.
BOOL WINAPI sur_interruption(DWORD) {
    console_windows::tout_rendre();
    return FALSE;
}

}  // namespace

namespace terminal {

void preparer() {
    for (int fd : {0, 1, 2})
        ::_setmode(fd, _O_BINARY);
    // The C runtime buffers standard error when it is not a console: with both streams on
    // one pipe, a message would come out after the dialogue that follows it.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // 0: no console at all (both streams redirected, or a detached process).
    UINT page = ::GetConsoleOutputCP();
    if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0)
        console_windows::reprise().page_sortie.store(page);
    ::SetConsoleCtrlHandler(sur_interruption, TRUE);
}

void rendre() {
    // What is still buffered must be shown in UTF-8 too.
    std::fflush(stdout);
    std::fflush(stderr);
    console_windows::tout_rendre();
    ::SetConsoleCtrlHandler(sur_interruption, FALSE);
}

// _isatty says yes for any character device, NUL included: only a console counts.
bool est_terminal(int fd) {
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

}  // namespace terminal
}  // namespace boutique
