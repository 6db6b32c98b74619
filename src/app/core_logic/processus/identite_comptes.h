// The user database as a login reads it: an account's primary group and every group it is
// a member of. Two sources, chosen when building: the C library's (for a program linked
// dynamically) or the local files themselves (for a static one, where the C library
// would load its modules from the machine's shared libraries at run time).
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace boutique {

// More than any login gives; an account in more groups is refused, not cut.
inline constexpr std::size_t GROUPES_MAX = 4096;

struct Compte {
    gid_t groupe = 0;                 // the primary group
    gid_t groupes[GROUPES_MAX] = {};  // the primary group first, then the others
    std::size_t nb_groupes = 0;
};

// Fills compte for the account uid. Returns 0, ENOENT when uid has no entry, or the
// errno of a failure (E2BIG: more than GROUPES_MAX groups; ENAMETOOLONG: from the local
// files, a name longer than any the reader keeps, refused rather than cut).
int chercher_compte(uid_t uid, Compte& compte);

}  // namespace boutique
