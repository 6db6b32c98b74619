#include "core_logic/fichiers/identite.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boutique {

int travailler_comme_proprietaire(const char* dossier) {
    if (::geteuid() != 0)
        return 0;
    struct stat info {};
    // No folder: nothing to protect, and every load and save will fail on its own.
    if (::stat(dossier, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid == 0)
        return 0;
    // Groups first: once the user id is given up, they can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(info.st_gid, info.st_gid, info.st_gid) != 0 ||
        ::setresuid(info.st_uid, info.st_uid, info.st_uid) != 0)
        return errno;
    // For good: not even the saved ids may lead back.
    if (::setresuid(0, 0, 0) == 0 || ::geteuid() == 0)
        return EPERM;
    return 0;
}

}  // namespace boutique
