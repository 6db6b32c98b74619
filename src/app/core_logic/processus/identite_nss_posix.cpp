// The account from the C library's user database, whatever its sources (files, LDAP...).
#include "core_logic/processus/identite_comptes.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>

namespace boutique {

int chercher_compte(uid_t uid, Compte& compte) {
    passwd entree{};
    passwd* trouvee = nullptr;
    char tampon[16384];
    int numero = 0;
    do {
        numero = ::getpwuid_r(uid, &entree, tampon, sizeof tampon, &trouvee);
    } while (numero == EINTR);
    if (trouvee == nullptr) {
        // What the C libraries give for "no such user".
        if (numero == 0 || numero == ENOENT || numero == ESRCH || numero == EBADF ||
            numero == EPERM)
            return ENOENT;
        return numero;
    }
    compte.groupe = entree.pw_gid;
    int nb = static_cast<int>(GROUPES_MAX);
    if (::getgrouplist(entree.pw_name, entree.pw_gid, compte.groupes, &nb) < 0)
        return E2BIG;
    compte.nb_groupes = static_cast<std::size_t>(nb);
    return 0;
}

}  // namespace boutique
