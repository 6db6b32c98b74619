/*
 * Opens the folder and blocks until it holds an exclusive flock, retrying after signals; on any
 * other error the descriptor is closed.
 */
#include "core_logic/fichiers/verrou.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace boutique {

VerrouDossier::VerrouDossier(const char* dossier)
    : dossier_(::open(dossier, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!dossier_.ouvert())
        return;
    while (::flock(dossier_.fd(), LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        dossier_.fermer();
        return;
    }
}

}  // namespace boutique
