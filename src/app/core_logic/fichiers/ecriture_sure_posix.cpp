#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdio>  // renameat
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
// put in its place between the two steps is not used. Returns 0 or an errno.
int creer_dossier_prive(const Emplacement& lieu, char (&nom)[LONGUEUR_NOM_MAX + 1],
                        Descripteur& prive, IdentiteFichier& identite) {
    return creer_sous_nom_neuf(nom, lieu.nom, [&] {
        if (::mkdirat(lieu.dossier.fd(), nom, 0700) != 0)
            return errno;
        prive.reprendre(
            ::openat(lieu.dossier.fd(), nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!prive.ouvert()) {
            const int echec = errno;
            // Empty, as just made: nothing of this save may stay behind. Only a folder put
            // in its place meanwhile makes it worth another name.
            ::unlinkat(lieu.dossier.fd(), nom, AT_REMOVEDIR);
            return echec == ELOOP || echec == ENOTDIR || echec == ENOENT ? EEXIST : echec;
        }
        struct stat info {};
        if (::fstat(prive.fd(), &info) == 0 && info.st_uid == ::geteuid() &&
            (info.st_mode & 077) == 0) {
            identite = identite_de(info);
            return 0;
        }
        prive.fermer();
        return EEXIST;
    });
}

// No access ACL on fd: drops what the folder's default ACL gave a new file. Looked for
// first: removing nothing still costs a journal transaction on ext4.
int retirer_acl(int fd) {
    if (::fgetxattr(fd, ACL_ACCES, nullptr, 0) < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return ::fremovexattr(fd, ACL_ACCES) == 0 || errno == ENODATA ? 0 : errno;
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

int poser_acl(int cible, const char* acl, ssize_t taille) {
    if (taille < 0)
        return retirer_acl(cible);
    if (::fsetxattr(cible, ACL_ACCES, acl, static_cast<std::size_t>(taille), 0) != 0 &&
        errno != ENOTSUP)
        return errno;
    return 0;
}

// The bits a replacement gets: the file read's, never executable nor set-id; the
// password file is its owner's alone whatever it was.
mode_t bits_voulus(mode_t ancien, Protection protection) {
    return protection == Protection::Privee ? 0600 : (ancien & 0666);
}

// Whether the mode the file read had when opened lets this user write it. The check by
// name that follows may meet a mode changed since, but the files made take this one: a
// group member must not have them made narrower than what he could write.
bool ecriture_permise(const FichierOuvert& modele) {
    const uid_t moi = ::geteuid();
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
    int numero = protection == Protection::Privee ? retirer_acl(fd)
                                                   : poser_acl(fd, acl, taille_acl);
    if (numero != 0)
        return numero;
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

// renameat2 by its system call: older C libraries have no wrapper. Without the call at
// all, ENOSYS, which the caller meets with a plain rename.
int renommer_avec(int depuis, const char* nom, int vers, const char* cible, unsigned drapeau) {
#ifdef SYS_renameat2
    return static_cast<int>(::syscall(SYS_renameat2, depuis, nom, vers, cible, drapeau));
#else
    (void)depuis, (void)nom, (void)vers, (void)cible, (void)drapeau;
    errno = ENOSYS;
    return -1;
#endif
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
    int numero = nouveau.ouvert() ? lire_acl(nouveau.fd(), acl, taille_acl) : errno;
    if (numero == 0)
        numero = adopter(copie.fd(), remplace, protection, acl, taille_acl);
    char bloc[16384];
    for (std::int64_t position = 0; numero == 0;) {
        long n = lire_bloc(remplace.fichier.fd(), bloc, sizeof bloc, position);
        if (n < 0)
            numero = errno;
        if (n <= 0)
            break;
        numero = ecrire_bloc(copie.fd(), bloc, static_cast<std::size_t>(n));
        position += n;
    }
    if (numero == 0 && ::fsync(copie.fd()) != 0)
        numero = errno;
    if (copie.fermer() != 0 && numero == 0)
        numero = errno;
    return numero;
}

}  // namespace

// The temporary lives in a private folder made for this save: no other user can rename,
// replace or open anything in there, whatever the data file's folder allows.
int EcritureSure::preparer() {
    // Renaming over a file would bypass its own write protection. What the files made get
    // is decided first, from the file as opened, and checked with it.
    char acl[TAILLE_ACL_MAX];
    ssize_t taille_acl = -1;
    if (remplace_ != nullptr) {
        if (!ecriture_permise(*remplace_))
            return EACCES;
        if (protection_ == Protection::Partagee) {
            if (int numero = lire_acl(remplace_->fichier.fd(), acl, taille_acl); numero != 0)
                return numero;
        }
        if (::faccessat(lieu_.dossier.fd(), lieu_.nom, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
            0)
            return errno;
    }
    supprimer_temporaires_abandonnes(lieu_);
    if (int numero = creer_dossier_prive(lieu_, temporaire_, prive_, identite_prive_); numero != 0)
        return numero;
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
}

// A hard link keeps the old version without the data file ever being missing: it is made
// in the private folder and checked there. It takes the old backup's place only once the
// new file is in place, so a failed save leaves that backup as it was.
Validation EcritureSure::garder_secours(const char* secours) {
    // Already the file read (two links to it): it is the backup as it stands. Renaming a
    // link over another link to the same file would do nothing.
    if (toujours_le_meme(lieu_.dossier.fd(), secours, remplace_))
        return Validation::Faite;
    int numero =
        ::linkat(lieu_.dossier.fd(), lieu_.nom, prive_.fd(), NOM_SECOURS, 0) == 0 ? 0 : errno;
    if (numero == EPERM || numero == EOPNOTSUPP) {
        numero = copier_dans(prive_.fd(), *remplace_, protection_);
    } else if (numero == 0 && !toujours_le_meme(prive_.fd(), NOM_SECOURS, remplace_)) {
        // The link was made by name: it must be the file read, not one put there meanwhile.
        return Validation::Changee;
    }
    if (numero != 0)
        return echouee(numero);
    secours_pret_ = true;
    return Validation::Faite;
}

int EcritureSure::ranger_secours(const char* secours) {
    if (::renameat(prive_.fd(), NOM_SECOURS, lieu_.dossier.fd(), secours) != 0)
        return errno != 0 ? errno : EIO;
    return 0;
}

// Swaps the new file with whatever the name holds, then checks that what came out is the
// file read: a file another hand put there after the last look is swapped back, and the
// save starts again from it. With no file read, the name must still be free. A file system
// that cannot exchange gets a plain rename, unchecked, as before the exchange existed.
Validation EcritureSure::installer() {
    const unsigned drapeau = remplace_ != nullptr ? ECHANGE : SANS_ECRASER;
    if (renommer_avec(prive_.fd(), NOM_NOUVEAU, lieu_.dossier.fd(), lieu_.nom, drapeau) != 0) {
        // A file made, or the file read removed, since the last look: read it again.
        if ((errno == EEXIST && remplace_ == nullptr) || (errno == ENOENT && remplace_ != nullptr))
            return Validation::Changee;
        if (errno != EINVAL && errno != ENOSYS)
            return echouee(errno);
        if (::renameat(prive_.fd(), NOM_NOUVEAU, lieu_.dossier.fd(), lieu_.nom) != 0)
            return echouee(errno);
        return Validation::Faite;
    }
    if (remplace_ == nullptr || toujours_le_meme(prive_.fd(), NOM_NOUVEAU, remplace_))
        return Validation::Faite;
    if (renommer_avec(prive_.fd(), NOM_NOUVEAU, lieu_.dossier.fd(), lieu_.nom, ECHANGE) != 0)
        // The other hand's file stays in the private folder, which is then removed: said
        // as a failure, never as a save.
        return echouee(errno);
    return Validation::Changee;
}

int EcritureSure::conclure() {
    // Gone before the folder is synced: one commit carries both.
    retirer_dossier_prive(lieu_.dossier.fd(), temporaire_, prive_.fd(), identite_prive_);
    prive_.fermer();
    // The rename itself reaches the disk only with its folder.
    return ::fsync(lieu_.dossier.fd()) == 0 ? 0 : errno;
}

}  // namespace boutique
