// The console window that the system made for this run alone (a double-click, a shortcut)
// closes the moment the run ends: its last screen would be gone before anyone read it.
#pragma once

#include <cstdint>

namespace boutique::fenetre {

// Whether the run must wait before it ends: its console holds this process alone (1; 0 is
// no console, more is a command prompt or a script around it) and both standard input and
// standard output are that console, so nothing redirected ever sees a change.
constexpr bool a_garder(std::uint32_t processus_de_la_console, bool entree_console,
                        bool sortie_console) {
    return processus_de_la_console == 1 && entree_console && sortie_console;
}

// Where the window is the run's own: says so on one line and waits for Entrée. Elsewhere,
// and on POSIX, does nothing.
void garder_ouverte();

}  // namespace boutique::fenetre
