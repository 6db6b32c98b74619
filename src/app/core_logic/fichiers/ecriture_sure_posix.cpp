#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core_logic/fichiers/temporaires.h"

namespace boutique {

namespace {

constexpr const char* ACL_ACCES = "system.posix_acl_access";
// The largest extended attribute the kernel stores.
constexpr std::size_t TAILLE_ACL_MAX = 65536;
// renameat2's flags, as the kernel defines them (not every C library does).
constexpr unsigned SANS_ECRASER = 1U << 0;  // RENAME_NOREPLACE
constexpr unsigned ECHANGE = 1U << 1;       // RENAME_EXCHANGE

// Makes a folder of an unforeseeable name in lieu's folder, never over anything already
// there, and opens it. It must then be this user's, closed to everyone else: a folder
// put in its place between the two steps is not used.
int creer_dossier_prive(const Emplacement& lieu, uid_t moi, char (&nom)[LONGUEUR_NOM_MAX + 1],
                        Descripteur& prive, IdentiteFichier& identite) {
    const int dossier = lieu.dossier.fd();
    return creer_sous_nom_neuf(nom, lieu.nom, [&] {
        if (::mkdirat(dossier, nom, 0700) != 0)
            return errno;
        prive.reprendre(::openat(dossier, nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!prive.ouvert()) {
            const int echec = errno;
            // Empty, as just made: nothing of this save may stay behind. Only a folder put
            // in its place meanwhile makes it worth another name.
            ::unlinkat(dossier, nom, AT_REMOVEDIR);
            return echec == ELOOP || echec == ENOTDIR || echec == ENOENT ? EEXIST : echec;
        }
        struct stat info {};
        if (::fstat(prive.fd(), &info) == 0 && info.st_uid == moi && (info.st_mode & 077) == 0) {
            identite = identite_de(info);
            return 0;
        }
        prive.fermer();
        return EEXIST;
    });
}

// The access ACL of fd, taille -1 when it has none. A file system without ACLs has none.
int lire_acl(int fd, char (&acl)[TAILLE_ACL_MAX], ssize_t& taille) {
    // Its size first: a buffer offered makes the kernel allocate and clear as much.
    taille = ::fgetxattr(fd, ACL_ACCES, nullptr, 0);
    if (taille > 0)
        taille = ::fgetxattr(fd, ACL_ACCES, acl, sizeof acl);
    if (taille >= 0)
        return 0;
    return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
}

// Gives fd the access ACL acl, or none when taille is negative: what the folder's default
// ACL gave a new file is dropped. Looked for first: removing nothing still costs a journal
// transaction on ext4.
int poser_acl(int fd, const char* acl, ssize_t taille) {
    if (taille >= 0) {
        const auto octets = static_cast<std::size_t>(taille);
        return ::fsetxattr(fd, ACL_ACCES, acl, octets, 0) == 0 || errno == ENOTSUP ? 0 : errno;
    }
    if (::fgetxattr(fd, ACL_ACCES, nullptr, 0) < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return ::fremovexattr(fd, ACL_ACCES) == 0 || errno == ENODATA ? 0 : errno;
}

// The bits a replacement gets: the file read's, never executable nor set-id (see
// Protection for the password file).
mode_t bits_voulus(mode_t ancien, Protection protection) {
    return protection == Protection::Privee ? 0600 : (ancien & 0666);
}

// Whether the mode the file read had when opened lets this user write it. The check by
// name that follows may meet a mode changed since, but the files made take this one: a
// group member must not have them made narrower than what he could write.
bool ecriture_permise(const FichierOuvert& modele, uid_t moi) {
    if (moi == 0)
        return true;
    const mode_t ecriture = modele.proprietaire == moi ? S_IWUSR : S_IWGRP | S_IWOTH;
    return (modele.bits & ecriture) != 0;
}

// The owner, group and permission bits of the file read as it was opened (see
// bits_voulus), and the access ACL acl. Only root may give a file away; a user may still
// pass it to one of its groups.
int adopter(int fd, const FichierOuvert& modele, Protection protection, const char* acl,
            ssize_t taille_acl) {
    struct stat nouveau {};
    if (::fstat(fd, &nouveau) != 0)
        return errno;
    const auto uid = static_cast<uid_t>(modele.proprietaire);
    const auto gid = static_cast<gid_t>(modele.groupe);
    if ((nouveau.st_uid != uid || nouveau.st_gid != gid) && ::fchown(fd, uid, gid) != 0 &&
        nouveau.st_gid != gid && ::fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
        // Not one of this user's groups: the new file keeps the user's own.
    }
    // The ACL first: setting it sets the group bits, which the chmod then narrows.
    // The password file grants no one else anything, whatever the old one did.
    if (int echec = poser_acl(fd, acl, protection == Protection::Privee ? -1 : taille_acl);
        echec != 0)
        return echec;
    return ::fchmod(fd, bits_voulus(static_cast<mode_t>(modele.bits), protection)) == 0 ? 0
                                                                                        : errno;
}

// Whether nom in dossier holds the file read (or nothing, when none was).
bool toujours_le_meme(int dossier, const char* nom, const FichierOuvert* lu) {
    struct stat info {};
    if (::fstatat(dossier, nom, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && lu == nullptr;
    return lu != nullptr && S_ISREG(info.st_mode) && identite_de(info) == lu->identite;
}

// renameat2 by its system call: older C libraries have no wrapper. A kernel without the
// call answers ENOSYS, which the caller meets with a plain rename.
int renommer_avec(int depuis, const char* nom, int vers, const char* cible, unsigned drapeau) {
    return static_cast<int>(::syscall(SYS_renameat2, depuis, nom, vers, cible, drapeau));
}

// Copies the file read into NOM_SECOURS of the private folder, with the attributes the new
// file got: the file read's own may have changed since they were decided.
int copier_dans(int prive, const FichierOuvert& remplace, Protection protection) {
    Descripteur copie(::openat(prive, NOM_SECOURS,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copie.ouvert())
        return errno;
    char acl[TAILLE_ACL_MAX];
    ssize_t taille_acl = -1;
    Descripteur nouveau(::openat(prive, NOM_NOUVEAU, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    int echec = nouveau.ouvert() ? lire_acl(nouveau.fd(), acl, taille_acl) : errno;
    if (echec == 0)
        echec = adopter(copie.fd(), remplace, protection, acl, taille_acl);
    // To its end, whatever its size when it was opened.
    if (echec == 0)
        echec = transmettre<16384>(
            remplace.fichier.fd(), 0, INT64_MAX, 0,
            [&](const char* bloc, std::size_t n) { return ecrire_bloc(copie.fd(), bloc, n); });
    if (echec == 0 && ::fsync(copie.fd()) != 0)
        echec = errno;
    if (copie.fermer() != 0 && echec == 0)
        echec = errno;
    return echec;
}

}  // namespace

// The temporary lives in a private folder made for this save: no other user can rename,
// replace or open anything in there, whatever the data file's folder allows.
int EcritureSure::preparer() {
    // Renaming over a file would bypass its own write protection. What the files made get
    // is decided first, from the file as opened, and checked with it.
    const uid_t moi = ::geteuid();
    const int dossier = lieu_.dossier.fd();
    char acl[TAILLE_ACL_MAX];
    ssize_t taille_acl = -1;
    if (remplace_ != nullptr) {
        if (!ecriture_permise(*remplace_, moi))
            return EACCES;
        if (protection_ == Protection::Partagee) {
            if (int echec = lire_acl(remplace_->fichier.fd(), acl, taille_acl); echec != 0)
                return echec;
        }
        if (::faccessat(dossier, lieu_.nom, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
    }
    supprimer_temporaires_abandonnes(lieu_);
    if (int echec = creer_dossier_prive(lieu_, moi, temporaire_, prive_, identite_prive_);
        echec != 0)
        return echec;
    const mode_t mode = remplace_ != nullptr || protection_ == Protection::Privee ? 0600 : 0666;
    fichier_.reprendre(::openat(prive_.fd(), NOM_NOUVEAU,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fichier_.ouvert())
        return errno;
    return remplace_ != nullptr
               ? adopter(fichier_.fd(), *remplace_, protection_, acl, taille_acl)
               : 0;
}

bool EcritureSure::attributs_conformes() const {
    const auto mode = static_cast<mode_t>(remplace_->bits);
    return mode == bits_voulus(mode, protection_);
}

int EcritureSure::synchroniser() { return ::fsync(fichier_.fd()) == 0 ? 0 : errno; }

bool EcritureSure::nom_inchange() const {
    return toujours_le_meme(lieu_.dossier.fd(), lieu_.nom, remplace_);
}

void EcritureSure::nettoyer() {
    fichier_.fermer();
    if (prive_.ouvert())
        retirer_dossier_prive(lieu_.dossier.fd(), temporaire_, prive_.fd(), identite_prive_);
    prive_.fermer();
}

// Nothing to do yet: the exchange that puts the new file in place brings the file read out
// into the private folder, where it waits to become the backup.
Validation EcritureSure::garder_secours(const char*) {
    secours_pret_ = true;
    return Validation::Faite;
}

// Over a ".bak" that is already a link to the file read, the rename does nothing: the
// link stays as it was.
int EcritureSure::ranger_secours(const char* secours) {
    return ::renameat(prive_.fd(), secours_, lieu_.dossier.fd(), secours) == 0 ? 0 : errno;
}

// Swaps the new file with whatever the name holds, then checks that what came out is the
// file read: a file another hand put there after the last look is swapped back, and the
// save starts again from it. With no file read, the name must still be free.
Validation EcritureSure::installer() {
    const int prive = prive_.fd();
    const int dossier = lieu_.dossier.fd();
    const unsigned drapeau = remplace_ != nullptr ? ECHANGE : SANS_ECRASER;
    if (renommer_avec(prive, NOM_NOUVEAU, dossier, lieu_.nom, drapeau) != 0) {
        // A file made, or the file read removed, since the last look: read it again.
        if ((errno == EEXIST && remplace_ == nullptr) || (errno == ENOENT && remplace_ != nullptr))
            return Validation::Changee;
        return errno == EINVAL || errno == ENOSYS ? installer_sans_echange() : echouee(errno);
    }
    std::snprintf(secours_, sizeof secours_, "%s", NOM_NOUVEAU);
    if (remplace_ == nullptr || toujours_le_meme(prive, NOM_NOUVEAU, remplace_))
        return Validation::Faite;
    // The other hand's file, if it cannot be swapped back, stays in the private folder,
    // which is then removed: said as a failure, never as a save.
    if (renommer_avec(prive, NOM_NOUVEAU, dossier, lieu_.nom, ECHANGE) != 0)
        return echouee(errno);
    return Validation::Changee;
}

// Without the exchange, the file read to keep is linked aside first (copied where links are
// refused), so that the data file is never missing; then a plain rename, unchecked, as
// before the exchange existed.
Validation EcritureSure::installer_sans_echange() {
    const int prive = prive_.fd();
    const int dossier = lieu_.dossier.fd();
    if (secours_pret_) {
        int echec = ::linkat(dossier, lieu_.nom, prive, NOM_SECOURS, 0) == 0 ? 0 : errno;
        if (echec == EPERM || echec == EOPNOTSUPP)
            echec = copier_dans(prive, *remplace_, protection_);
        else if (echec == 0 && !toujours_le_meme(prive, NOM_SECOURS, remplace_))
            return Validation::Changee;  // linked by name: not the file read
        if (echec != 0)
            return echouee(echec);
        std::snprintf(secours_, sizeof secours_, "%s", NOM_SECOURS);
    }
    return ::renameat(prive, NOM_NOUVEAU, dossier, lieu_.nom) == 0 ? Validation::Faite
                                                                   : echouee(errno);
}

int EcritureSure::conclure() {
    // Gone before the folder is synced: one commit carries both. The renames themselves
    // reach the disk only with their folder.
    nettoyer();
    return ::fsync(lieu_.dossier.fd()) == 0 ? 0 : errno;
}

}  // namespace boutique
