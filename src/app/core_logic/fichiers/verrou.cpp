#include "core_logic/fichiers/verrou.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace boutique {

VerrouDossier::VerrouDossier(const char* dossier)
    : fd_(::open(dossier, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

// Closing the only descriptor of the open folder releases the lock.
VerrouDossier::~VerrouDossier() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace boutique
