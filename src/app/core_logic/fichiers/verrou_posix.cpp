/*
 * Locks the save's folder with flock in two stages: non-blocking tries spaced by short sleeps,
 * then, after one message, a blocking wait. An error other than contention skips the wait and
 * prints a warning. The descriptor stays open only while the lock is held, which is what tenu()
 * reports.
 */
#include "core_logic/fichiers/verrou.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>

#include "core_logic/erreurs/erreurs.h"

namespace boutique {

namespace {

constexpr int PAS_MS = 20;

// The folder part of the path a save was given, as the user knows it.
int longueur_dossier(const char* chemin) {
    const char* barre = std::strrchr(chemin, '/');
    return barre == nullptr ? 0 : static_cast<int>(barre - chemin);
}

// Retries when a signal interrupts flock; on false, errno still holds the cause for the caller.
bool prendre(int fd, int mode) {
    while (::flock(fd, mode) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace

VerrouDossier::VerrouDossier(const Emplacement& lieu)
    // A descriptor of its own: the lock belongs to one open folder, released with it.
    : dossier_(::openat(lieu.dossier.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    const int n = longueur_dossier(lieu.chemin);
    const char* nom = n == 0 ? "." : lieu.chemin;
    const int longueur = n == 0 ? 1 : n;
    if (!dossier_.ouvert()) {
        ecrire_erreur("Impossible de verrouiller %.*s (%s) : la sauvegarde se fait sans verrou.\n",
                      longueur, nom, std::strerror(errno));
        return;
    }
    int numero = 0;
    // 1000 / 20 gives 50 tries, about one second; only the sleeps are counted, not real time.
    for (int attendu = 0; attendu < ATTENTE_SILENCIEUSE_MS; attendu += PAS_MS) {
        if (prendre(dossier_.fd(), LOCK_EX | LOCK_NB))
            return;
        numero = errno;
        if (numero != EWOULDBLOCK)
            break;
        const timespec pas{0, PAS_MS * 1000000L};
        ::nanosleep(&pas, nullptr);
    }
    // Still EWOULDBLOCK here means every try found the lock taken; other errors go straight to the
    // warning.
    if (numero == EWOULDBLOCK) {
        ecrire_erreur("Une sauvegarde d'un autre terminal est en cours dans %.*s : attente de "
                      "sa fin.\n",
                      longueur, nom);
        if (prendre(dossier_.fd(), LOCK_EX))
            return;
        numero = errno;
    }
    ecrire_erreur("Impossible de verrouiller %.*s (%s) : la sauvegarde se fait sans verrou.\n",
                  longueur, nom, std::strerror(numero));
    // Without this, tenu() would report a lock that was never obtained.
    dossier_.fermer();
}

}  // namespace boutique
