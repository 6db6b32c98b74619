#include "interface/saisie/echo_coupe.h"

#include <io.h>
#include <new>

#include "interface/saisie/console.h"
#include "interface/saisie/console_windows.h"

namespace boutique {

struct EchoCoupe::Etat {
    HANDLE entree = nullptr;
    DWORD sauvegarde = 0;
};
static_assert(sizeof(EchoCoupe::Etat) <= 512 &&
              alignof(EchoCoupe::Etat) <= alignof(std::max_align_t));

EchoCoupe::Etat& EchoCoupe::etat() { return *std::launder(reinterpret_cast<Etat*>(etat_.data())); }

// The line stays processed: Ctrl-C still interrupts, and the console's handler (set up
// for the whole run) gives the echo back before the run ends.
EchoCoupe::EchoCoupe(Console& console, std::string_view invite)
    : console_(console), invite_(invite), etat_{} {
    Etat& e = *new (etat_.data()) Etat{};
    if (console_.echo_ != nullptr)
        return;
    e.entree = reinterpret_cast<HANDLE>(::_get_osfhandle(console_.fd_));
    if (e.entree == INVALID_HANDLE_VALUE || ::GetConsoleMode(e.entree, &e.sauvegarde) == 0 ||
        (e.sauvegarde & ENABLE_ECHO_INPUT) == 0)
        return;
    console_windows::Reprise& r = console_windows::reprise();
    r.mode_entree.store(e.sauvegarde);
    r.entree.store(e.entree);
    if (::SetConsoleMode(e.entree, e.sauvegarde & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) == 0) {
        r.entree.store(nullptr);
        return;
    }
    actif_ = true;
    console_.echo_ = this;
}

EchoCoupe::~EchoCoupe() {
    retablir();
    etat().~Etat();
}

void EchoCoupe::retablir() {
    if (!actif_)
        return;
    Etat& e = etat();
    // Whichever of this and the console's handler comes first gives the mode back.
    if (console_windows::reprise().entree.exchange(nullptr) != nullptr)
        ::SetConsoleMode(e.entree, e.sauvegarde);
    actif_ = false;
    console_.echo_ = nullptr;
}

// No stop signals here, and an interrupt is handled on the console's own thread.
void EchoCoupe::attendre_entree() {}

}  // namespace boutique
