#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/fichiers/temporaires.h"

namespace boutique {

namespace {

// Makes a new file of an unforeseeable name in the folder, never over anything already
// there. Returns its descriptor, or -1 with numero set.
int creer_temporaire(const Emplacement& lieu, std::string_view fichier, mode_t mode,
                     char (&nom)[LONGUEUR_NOM_MAX + 1], int& numero) {
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE; ++essai) {
        if (!nommer_temporaire(nom, fichier, processus_courant(), nombre_imprevisible())) {
            numero = ENAMETOOLONG;
            break;
        }
        int fd = ::openat(lieu.dossier.fd(), nom,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        numero = errno;
        if (numero != EEXIST)
            break;
    }
    nom[0] = '\0';
    return -1;
}

// The owner, group and permission bits of the file read, less the set-id and sticky bits.
// Only root may give a file away; a user may still pass it to one of its groups.
int adopter(int fd, const FichierOuvert& modele) {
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
    return ::fchmod(fd, ancien.st_mode & 0777) == 0 ? 0 : errno;
}

// Whether the name still holds the file read (or still nothing, when none was).
bool toujours_le_meme(const Emplacement& lieu, const char* nom, const FichierOuvert* lu) {
    struct stat info {};
    if (::fstatat(lieu.dossier.fd(), nom, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && lu == nullptr;
    return lu != nullptr && S_ISREG(info.st_mode) &&
           Identite{static_cast<std::uint64_t>(info.st_dev),
                    static_cast<std::uint64_t>(info.st_ino)} == lu->identite;
}

bool nommer_sauvegarde(const Emplacement& lieu, char (&nom)[LONGUEUR_NOM_MAX + 1]) {
    int n = std::snprintf(nom, sizeof nom, "%s%.*s", lieu.nom,
                          static_cast<int>(SUFFIXE_SAUVEGARDE.size()), SUFFIXE_SAUVEGARDE.data());
    return n >= 0 && static_cast<std::size_t>(n) < sizeof nom;
}

}  // namespace

EcritureSure::EcritureSure(const Emplacement& lieu, const FichierOuvert* remplace,
                           Protection protection)
    : lieu_(lieu), remplace_(remplace) {
    // Renaming over a file would bypass its own write protection.
    if (remplace_ != nullptr &&
        ::faccessat(lieu_.dossier.fd(), lieu_.nom, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        echouer(errno);
        return;
    }
    supprimer_temporaires_abandonnes(lieu_);
    const mode_t mode = remplace_ != nullptr              ? 0600
                        : protection == Protection::Privee ? 0600
                                                           : 0666;
    int numero = 0;
    fichier_.reprendre(creer_temporaire(lieu_, lieu_.nom, mode, temporaire_, numero));
    if (!fichier_.ouvert()) {
        echouer(numero);
        return;
    }
    if (remplace_ != nullptr) {
        if (int n = adopter(fichier_.fd(), *remplace_); n != 0)
            echouer(n);
        // A private file is its owner's alone again, whatever bits it was given meanwhile.
        else if (protection == Protection::Privee && ::fchmod(fichier_.fd(), 0600) != 0)
            echouer(errno);
    }
}

EcritureSure::~EcritureSure() {
    fichier_.fermer();
    if (!valide_ && temporaire_[0] != '\0')
        ::unlinkat(lieu_.dossier.fd(), temporaire_, 0);
}

// A hard link keeps the old version without the data file ever being missing; it is made
// under a new name and renamed over the old backup, which is never removed first.
Validation EcritureSure::garder_ancien() {
    char sauvegarde[LONGUEUR_NOM_MAX + 1];
    if (!nommer_sauvegarde(lieu_, sauvegarde))
        return echouer(ENAMETOOLONG), Validation::Echouee;
    char lien[LONGUEUR_NOM_MAX + 1] = {};
    int numero = EEXIST;
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE && numero == EEXIST; ++essai) {
        if (!nommer_temporaire(lien, sauvegarde, processus_courant(), nombre_imprevisible()))
            return echouer(ENAMETOOLONG), Validation::Echouee;
        numero = ::linkat(lieu_.dossier.fd(), lieu_.nom, lieu_.dossier.fd(), lien, 0) == 0 ? 0 : errno;
    }
    if (numero == EPERM || numero == EOPNOTSUPP) {
        numero = copier_en_sauvegarde(lieu_, *remplace_);
        return numero == 0 ? Validation::Faite : (echouer(numero), Validation::Echouee);
    }
    if (numero != 0)
        return echouer(numero), Validation::Echouee;
    // The link was made by name: it must be the file read, not one put there meanwhile.
    if (!toujours_le_meme(lieu_, lien, remplace_)) {
        ::unlinkat(lieu_.dossier.fd(), lien, 0);
        return Validation::Changee;
    }
    if (::renameat(lieu_.dossier.fd(), lien, lieu_.dossier.fd(), sauvegarde) != 0) {
        echouer(errno);
        ::unlinkat(lieu_.dossier.fd(), lien, 0);
        return Validation::Echouee;
    }
    return Validation::Faite;
}

Validation EcritureSure::valider(Sauvegarde sauvegarde) {
    if (erreur_ != 0 || !vider_tampon())
        return Validation::Echouee;
    if (::fsync(fichier_.fd()) != 0)
        return echouer(errno), Validation::Echouee;
    if (fichier_.fermer() != 0)
        return echouer(errno), Validation::Echouee;
    if (!toujours_le_meme(lieu_, lieu_.nom, remplace_))
        return Validation::Changee;
    if (sauvegarde == Sauvegarde::Gardee && remplace_ != nullptr) {
        if (Validation v = garder_ancien(); v != Validation::Faite)
            return v;
    }
    if (::renameat(lieu_.dossier.fd(), temporaire_, lieu_.dossier.fd(), lieu_.nom) != 0)
        return echouer(errno), Validation::Echouee;
    valide_ = true;
    // The rename itself reaches the disk only with its folder.
    if (::fsync(lieu_.dossier.fd()) != 0)
        return echouer(errno), Validation::Echouee;
    return Validation::Faite;
}

int copier_en_sauvegarde(const Emplacement& lieu, const FichierOuvert& remplace) {
    char sauvegarde[LONGUEUR_NOM_MAX + 1];
    if (!nommer_sauvegarde(lieu, sauvegarde))
        return ENAMETOOLONG;
    char nom[LONGUEUR_NOM_MAX + 1] = {};
    int numero = 0;
    Descripteur copie(creer_temporaire(lieu, sauvegarde, 0600, nom, numero));
    if (!copie.ouvert())
        return numero;
    numero = adopter(copie.fd(), remplace);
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
    if (numero == 0 && ::renameat(lieu.dossier.fd(), nom, lieu.dossier.fd(), sauvegarde) != 0)
        numero = errno;
    if (numero != 0)
        ::unlinkat(lieu.dossier.fd(), nom, 0);
    return numero;
}

}  // namespace boutique
