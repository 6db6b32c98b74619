// What the console must get back when the run is ended from it (Ctrl-C, Ctrl-Break, the
// window closed). The system calls its handler on a thread of its own with no context, so
// this is the one object of the process that the handler reads: the Windows files only.
#pragma once

#include <atomic>
#include <windows.h>

namespace boutique::console_windows {

struct Reprise {
    // The console input whose echo is off, with the mode to give back; none when null.
    std::atomic<HANDLE> entree{nullptr};
    std::atomic<DWORD> mode_entree{0};
    // The output code page to give back; 0 when unchanged.
    std::atomic<UINT> page_sortie{0};
};

Reprise& reprise();

// Gives the console back as it was: echo first, then the code page.
void tout_rendre();

}  // namespace boutique::console_windows
