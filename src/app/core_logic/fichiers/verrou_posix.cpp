#include "core_logic/fichiers/verrou.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>

#include "core_logic/erreurs/fichiers.h"

namespace boutique {

namespace {

constexpr int PAS_MS = 20;

// flock, again when a signal cut it short. Returns 0 or an errno.
int verrouiller(int fd, int mode) {
    while (::flock(fd, mode) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace

int VerrouDossier::prendre(const Emplacement& lieu, std::string_view dossier) {
    // A descriptor of its own: the lock belongs to one open folder, released with it.
    dossier_.reprendre(::openat(lieu.dossier.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dossier_.ouvert())
        return errno;
    for (int attendu = 0; attendu < ATTENTE_SILENCIEUSE_MS; attendu += PAS_MS) {
        const int echec = verrouiller(dossier_.fd(), LOCK_EX | LOCK_NB);
        if (echec != EWOULDBLOCK)
            return echec;
        const timespec pas{0, PAS_MS * 1000000L};
        ::nanosleep(&pas, nullptr);
    }
    signaler_attente(Attendu::AutreSauvegarde, dossier);
    return verrouiller(dossier_.fd(), LOCK_EX);
}

}  // namespace boutique
