#include "interface/saisie/echo_coupe.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include "core_logic/systeme/descripteur.h"
#include "interface/saisie/console.h"

namespace boutique {

struct EchoCoupe::Etat {
    int fd = -1;
    termios sauvegarde{};
    termios muet{};
    Descripteur signaux;
    sigset_t masque_avant{};
};
static_assert(sizeof(EchoCoupe::Etat) <= 512 && alignof(EchoCoupe::Etat) <= alignof(std::max_align_t));

EchoCoupe::Etat& EchoCoupe::etat() { return *std::launder(reinterpret_cast<Etat*>(etat_.data())); }

namespace {

constexpr int SIGNAUX_FATALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int SIGNAUX_ARRET[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

constexpr bool est_arret(int numero) {
    return numero == SIGTSTP || numero == SIGTTIN || numero == SIGTTOU;
}

// The terminal is already given back.
[[noreturn]] void mourir_du_signal(int numero) {
    std::fflush(stdout);
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    ::sigaction(numero, &defaut, nullptr);
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, numero);
    ::raise(numero);
    ::sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    std::_Exit(128 + numero);
}

// Stops as the signal would, with the terminal as it was, and hides the word again once
// continued. False when the system did not stop the program (an orphaned process group).
// The stop key flushes the terminal's pending line, so the prompt is asked again.
bool suspendre(EchoCoupe::Etat& e, std::string_view invite, int numero) {
    ::tcsetattr(e.fd, TCSANOW, &e.sauvegarde);
    std::fflush(stdout);
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, numero);
    ::raise(numero);
    ::sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    ::sigprocmask(SIG_BLOCK, &seul, nullptr);
    ::tcsetattr(e.fd, TCSANOW, &e.muet);
    // SIGCONT stays blocked while the word is read, so it is pending if the stop happened.
    sigset_t continuer, en_attente;
    sigemptyset(&continuer);
    sigaddset(&continuer, SIGCONT);
    sigemptyset(&en_attente);
    ::sigpending(&en_attente);
    if (sigismember(&en_attente, SIGCONT) != 1)
        return false;
    timespec aussitot{};
    ::sigtimedwait(&continuer, nullptr, &aussitot);
    std::fwrite(invite.data(), 1, invite.size(), stdout);
    std::fflush(stdout);
    return true;
}

}  // namespace

// The signals are blocked and taken from a signalfd, so none kills the process with the
// terminal left silent.
EchoCoupe::EchoCoupe(Console& console, std::string_view invite)
    : console_(console), invite_(invite), etat_{} {
    Etat& e = *new (etat_.data()) Etat{};
    e.fd = console.fd_;
    if (console_.echo_ != nullptr || ::isatty(e.fd) == 0 || ::tcgetattr(e.fd, &e.sauvegarde) != 0)
        return;
    sigset_t bloques;
    sigemptyset(&bloques);
    auto bloquer = [&bloques](int s) {
        struct sigaction actuelle {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(s, nullptr, &actuelle) == 0 && actuelle.sa_handler != SIG_IGN)
            sigaddset(&bloques, s);
    };
    for (int s : SIGNAUX_FATALS)
        bloquer(s);
    for (int s : SIGNAUX_ARRET)
        bloquer(s);
    ::sigprocmask(SIG_BLOCK, &bloques, &e.masque_avant);
    e.signaux.reprendre(::signalfd(-1, &bloques, SFD_CLOEXEC));
    e.muet = e.sauvegarde;
    e.muet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    e.muet.c_lflag |= ECHONL;
    // TCSANOW: keys typed ahead must not be thrown away.
    if (::tcsetattr(e.fd, TCSANOW, &e.muet) != 0) {
        e.signaux.fermer();
        ::sigprocmask(SIG_SETMASK, &e.masque_avant, nullptr);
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
    ::tcsetattr(e.fd, TCSANOW, &e.sauvegarde);
    actif_ = false;
    console_.echo_ = nullptr;
    e.signaux.fermer();
    ::sigprocmask(SIG_SETMASK, &e.masque_avant, nullptr);
}

void EchoCoupe::attendre_entree() {
    Etat& e = etat();
    if (!e.signaux.ouvert())
        return;
    for (;;) {
        // With SIGTTIN blocked a read from the background would fail instead of stopping.
        // An orphaned process group is never stopped: its read then fails, as it would.
        pid_t avant_plan = ::tcgetpgrp(e.fd);
        if (avant_plan > 0 && avant_plan != ::getpgrp() && suspendre(e, invite_, SIGTTIN))
            continue;
        pollfd attente[2] = {{e.fd, POLLIN, 0}, {e.signaux.fd(), POLLIN, 0}};
        int n = ::poll(attente, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (attente[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(e.signaux.fd(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                int numero = static_cast<int>(info.ssi_signo);
                if (est_arret(numero)) {
                    suspendre(e, invite_, numero);
                } else if (numero != SIGCONT) {
                    retablir();
                    mourir_du_signal(numero);
                }
                continue;
            }
        }
        if (attente[0].revents != 0)
            return;
    }
}

}  // namespace boutique
