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
                        Descripteur& prive) {
    int numero = EEXIST;
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE; ++essai) {
        if (!nommer_temporaire(nom, lieu.nom, processus_courant(), nombre_imprevisible())) {
            numero = ENAMETOOLONG;
            break;
        }
        if (::mkdirat(lieu.dossier.fd(), nom, 0700) != 0) {
            numero = errno;
            if (numero != EEXIST)
                break;
            continue;
        }
        prive.reprendre(
            ::openat(lieu.dossier.fd(), nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!prive.ouvert()) {
            numero = errno;
            // Empty, as just made: nothing of this save may stay behind. Only a folder put
            // in its place meanwhile makes it worth another name.
            ::unlinkat(lieu.dossier.fd(), nom, AT_REMOVEDIR);
            if (numero != ELOOP && numero != ENOTDIR && numero != ENOENT)
                break;
            numero = EEXIST;
            continue;
        }
        struct stat info {};
        if (::fstat(prive.fd(), &info) == 0 && info.st_uid == ::geteuid() &&
            (info.st_mode & 077) == 0)
            return 0;
        prive.fermer();
        numero = EEXIST;
    }
    nom[0] = '\0';
    return numero;
}

// No access ACL on fd: drops what the folder's default ACL gave a new file. Looked for
// first: removing nothing still costs a journal transaction on ext4.
int retirer_acl(int fd) {
    if (::fgetxattr(fd, ACL_ACCES, nullptr, 0) < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return ::fremovexattr(fd, ACL_ACCES) == 0 || errno == ENODATA ? 0 : errno;
}

// The access ACL of the file read, or none. A file system without ACLs has none to keep.
int copier_acl(int source, int cible) {
    char acl[TAILLE_ACL_MAX];
    ssize_t n = ::fgetxattr(source, ACL_ACCES, acl, sizeof acl);
    if (n < 0)
        return errno == ENODATA || errno == ENOTSUP ? retirer_acl(cible) : errno;
    if (::fsetxattr(cible, ACL_ACCES, acl, static_cast<std::size_t>(n), 0) != 0 &&
        errno != ENOTSUP)
        return errno;
    return 0;
}

// The bits a replacement gets: the file read's, never executable nor set-id; the
// password file is its owner's alone whatever it was.
mode_t bits_voulus(mode_t ancien, Protection protection) {
    return protection == Protection::Privee ? 0600 : (ancien & 0666);
}

// The owner, group, access ACL and permission bits of the file read (see bits_voulus).
// Only root may give a file away; a user may still pass it to one of its groups.
int adopter(int fd, const FichierOuvert& modele, Protection protection) {
    struct stat ancien {};
    struct stat nouveau {};
    if (::fstat(modele.fichier.fd(), &ancien) != 0 || ::fstat(fd, &nouveau) != 0)
        return errno;
    if (nouveau.st_uid != ancien.st_uid || nouveau.st_gid != ancien.st_gid) {
        if (::fchown(fd, ancien.st_uid, ancien.st_gid) != 0 && nouveau.st_gid != ancien.st_gid) {
            if (::fchown(fd, static_cast<uid_t>(-1), ancien.st_gid) != 0) {
                // Not one of this user's groups: the new file keeps the user's own.
            }
        }
    }
    // The ACL first: setting it sets the group bits, which the chmod then narrows.
    // The password file grants no one else anything, whatever the old one did.
    int numero = protection == Protection::Privee ? retirer_acl(fd)
                                                   : copier_acl(modele.fichier.fd(), fd);
    if (numero != 0)
        return numero;
    return ::fchmod(fd, bits_voulus(ancien.st_mode, protection)) == 0 ? 0 : errno;
}

// Whether nom in dossier holds the file read (or nothing, when none was).
bool toujours_le_meme(int dossier, const char* nom, const FichierOuvert* lu) {
    struct stat info {};
    if (::fstatat(dossier, nom, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && lu == nullptr;
    return lu != nullptr && S_ISREG(info.st_mode) &&
           IdentiteFichier{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)} == lu->identite;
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

// Copies the file read into NOM_SECOURS of the private folder, with its attributes.
int copier_dans(int prive, const FichierOuvert& remplace) {
    Descripteur copie(::openat(prive, NOM_SECOURS,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copie.ouvert())
        return errno;
    int numero = adopter(copie.fd(), remplace, Protection::Partagee);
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
    // Renaming over a file would bypass its own write protection.
    if (remplace_ != nullptr &&
        ::faccessat(lieu_.dossier.fd(), lieu_.nom, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    supprimer_temporaires_abandonnes(lieu_);
    if (int numero = creer_dossier_prive(lieu_, temporaire_, prive_); numero != 0)
        return numero;
    const mode_t mode = remplace_ != nullptr || protection_ == Protection::Privee ? 0600 : 0666;
    fichier_.reprendre(::openat(prive_.fd(), NOM_NOUVEAU,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fichier_.ouvert())
        return errno;
    return remplace_ != nullptr ? adopter(fichier_.fd(), *remplace_, protection_) : 0;
}

bool EcritureSure::attributs_conformes() const {
    struct stat info {};
    return ::fstat(remplace_->fichier.fd(), &info) == 0 &&
           (info.st_mode & 07777) == bits_voulus(info.st_mode, protection_);
}

int EcritureSure::synchroniser() { return ::fsync(fichier_.fd()) == 0 ? 0 : errno; }

bool EcritureSure::nom_inchange() const {
    return toujours_le_meme(lieu_.dossier.fd(), lieu_.nom, remplace_);
}

void EcritureSure::nettoyer() {
    fichier_.fermer();
    if (prive_.ouvert())
        retirer_dossier_prive(lieu_.dossier.fd(), temporaire_, prive_.fd());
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
        numero = copier_dans(prive_.fd(), *remplace_);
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
    retirer_dossier_prive(lieu_.dossier.fd(), temporaire_, prive_.fd());
    prive_.fermer();
    // The rename itself reaches the disk only with its folder.
    return ::fsync(lieu_.dossier.fd()) == 0 ? 0 : errno;
}

}  // namespace boutique
