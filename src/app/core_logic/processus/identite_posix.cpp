#include "core_logic/processus/identite.h"

#include <cerrno>
#include <grp.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/processus/identite_comptes.h"

namespace boutique {

namespace {

// Groups first: once the user id is given up, they can no longer be changed.
int devenir(uid_t utilisateur, const Compte& compte) {
    // (gid_t)-1 names no group: setresgid would keep root's own.
    if (compte.groupe == static_cast<gid_t>(-1))
        return EINVAL;
    if (::setgroups(compte.nb_groupes, compte.groupes) != 0 ||
        ::setresgid(compte.groupe, compte.groupe, compte.groupe) != 0 ||
        ::setresuid(utilisateur, utilisateur, utilisateur) != 0)
        return errno;
    // For good: not even the saved ids may lead back.
    if (::setresuid(0, 0, 0) == 0 || ::geteuid() == 0)
        return EPERM;
    return 0;
}

}  // namespace

bool lance_en_set_id() { return ::getuid() != ::geteuid() || ::getgid() != ::getegid(); }

// The kernel's own word: capabilities given by the file leave the ids alone.
bool lance_avec_privileges() { return ::getauxval(AT_SECURE) != 0; }

PriseIdentite prendre_identite(const DossierDonnee& donnee) {
    // No folder: nothing to protect, and every load and save fails on its own.
    if (::geteuid() != 0 || !donnee.ouvert())
        return {};
    struct stat info {};
    int echec = ::fstat(donnee.fd(), &info) == 0 ? 0 : errno;
    if (echec == 0 && info.st_uid == 0)
        return {};
    Compte compte;
    if (echec == 0)
        echec = chercher_compte(info.st_uid, compte);
    if (echec == ENOENT) {
        // Group 0 would give root's group to whoever could write into the folder.
        if (info.st_gid == 0)
            return {PriseIdentite::Refus::SansCompteGroupeZero, 0, info.st_uid, 0};
        compte.groupe = info.st_gid;
        compte.nb_groupes = 0;
        echec = 0;
    }
    if (echec == 0)
        echec = devenir(info.st_uid, compte);
    if (echec != 0)
        return {PriseIdentite::Refus::Echec, echec, info.st_uid, 0};
    return {};
}

bool lance_en_root() { return ::geteuid() == 0; }

PriseIdentite prendre_identite_du_nouveau(const DossierDonnee& donnee, bool root_au_depart) {
    if (!root_au_depart)
        return {};
    if (::geteuid() == 0)
        return prendre_identite(donnee);
    // The owner's identity cannot be given back: a folder the run may not open is judged
    // by its name, looked at only.
    struct stat info {};
    if ((donnee.ouvert() ? ::fstat(donnee.fd(), &info) : ::stat(donnee.chemin(), &info)) != 0 ||
        info.st_uid == ::geteuid())
        return {};
    return {PriseIdentite::Refus::AutreProprietaire, 0, info.st_uid, ::geteuid()};
}

}  // namespace boutique
