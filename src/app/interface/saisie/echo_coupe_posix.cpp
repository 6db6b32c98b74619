#include "interface/saisie/echo_coupe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "interface/saisie/console.h"

namespace boutique {

namespace {

constexpr int SIGNAUX_FATALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int SIGNAUX_ARRET[] = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

constexpr bool est_arret(int numero) {
    return numero == SIGTSTP || numero == SIGTTIN || numero == SIGTTOU;
}

}  // namespace

// The signals are blocked and taken from a signalfd, so none kills the process with the
// terminal left silent.
EchoCoupe::EchoCoupe(Console& console, std::string_view invite)
    : console_(console), fd_(console.fd_), invite_(invite) {
    if (console_.echo_ != nullptr || ::isatty(fd_) == 0 || ::tcgetattr(fd_, &sauvegarde_) != 0)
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
    ::sigprocmask(SIG_BLOCK, &bloques, &masque_avant_);
    signaux_.reprendre(::signalfd(-1, &bloques, SFD_CLOEXEC));
    muet_ = sauvegarde_;
    muet_.c_lflag &= static_cast<tcflag_t>(~ECHO);
    muet_.c_lflag |= ECHONL;
    // TCSANOW: keys typed ahead must not be thrown away.
    if (::tcsetattr(fd_, TCSANOW, &muet_) != 0) {
        signaux_.fermer();
        ::sigprocmask(SIG_SETMASK, &masque_avant_, nullptr);
        return;
    }
    actif_ = true;
    console_.echo_ = this;
}

EchoCoupe::~EchoCoupe() { retablir(); }

void EchoCoupe::retablir() {
    if (!actif_)
        return;
    ::tcsetattr(fd_, TCSANOW, &sauvegarde_);
    actif_ = false;
    console_.echo_ = nullptr;
    signaux_.fermer();
    ::sigprocmask(SIG_SETMASK, &masque_avant_, nullptr);
}

void EchoCoupe::attendre_entree() {
    if (!signaux_.ouvert())
        return;
    for (;;) {
        // With SIGTTIN blocked a read from the background would fail instead of stopping.
        // An orphaned process group is never stopped: its read then fails, as it would.
        pid_t avant_plan = ::tcgetpgrp(fd_);
        if (avant_plan > 0 && avant_plan != ::getpgrp() && suspendre(SIGTTIN))
            continue;
        pollfd attente[2] = {{fd_, POLLIN, 0}, {signaux_.fd(), POLLIN, 0}};
        int n = ::poll(attente, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (attente[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signaux_.fd(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                int numero = static_cast<int>(info.ssi_signo);
                if (est_arret(numero))
                    suspendre(numero);
                else if (numero != SIGCONT)
                    mourir_du_signal(numero);
                continue;
            }
        }
        if (attente[0].revents != 0)
            return;
    }
}

void EchoCoupe::mourir_du_signal(int numero) {
    retablir();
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
bool EchoCoupe::suspendre(int numero) {
    ::tcsetattr(fd_, TCSANOW, &sauvegarde_);
    std::fflush(stdout);
    sigset_t seul;
    sigemptyset(&seul);
    sigaddset(&seul, numero);
    ::raise(numero);
    ::sigprocmask(SIG_UNBLOCK, &seul, nullptr);
    ::sigprocmask(SIG_BLOCK, &seul, nullptr);
    ::tcsetattr(fd_, TCSANOW, &muet_);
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
    std::fwrite(invite_.data(), 1, invite_.size(), stdout);
    std::fflush(stdout);
    return true;
}

}  // namespace boutique
