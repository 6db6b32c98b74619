#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core_logic/fichiers/lien.h"
#include "core_logic/fichiers/temporaires.h"

namespace boutique {

namespace {

// The folder of chemin, for the fsync that makes the rename itself durable.
void synchroniser_dossier(const char* chemin) {
    Descripteur dossier = ouvrir_dossier_de(chemin);
    if (dossier.ouvert())
        ::fsync(dossier.fd());
}

// Writes a copy of source as destination through a temporary file: the backup where the
// file system has no hard links. The copy keeps the source's owner, group and bits.
// Returns 0 or the errno of the failure.
int copier_sauvegarde(const char* source, const char* destination) {
    Descripteur entree(::open(source, O_RDONLY | O_CLOEXEC));
    if (!entree.ouvert())
        return errno;
    struct stat info {};
    bool connu = ::fstat(entree.fd(), &info) == 0;
    EcritureSure copie(destination, connu ? (info.st_mode & 07777) : 0600);
    if (connu)
        copie.adopter_attributs(info);
    char bloc[8192];
    ssize_t n;
    while ((n = ::read(entree.fd(), bloc, sizeof bloc)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        copie.ecrire(std::string_view(bloc, static_cast<std::size_t>(n)));
    }
    return copie.valider() ? 0 : copie.erreur();
}

}  // namespace

EcritureSure::EcritureSure(const char* chemin, mode_t mode_nouveau) {
    temporaire_[0] = '\0';
    cible_[0] = '\0';
    int numero = resoudre_lien(chemin, cible_);
    if (numero != 0) {
        echouer(numero);
        return;
    }
    struct stat actuel {};
    if (::stat(cible_, &actuel) == 0) {
        if (S_ISDIR(actuel.st_mode)) {
            echouer(EISDIR);
            return;
        }
        // Renaming over a file would bypass its own write protection.
        if (::faccessat(AT_FDCWD, cible_, W_OK, AT_EACCESS) != 0) {
            echouer(errno);
            return;
        }
        remplace_existant_ = true;
    } else if (errno != ENOENT) {
        echouer(errno);
        return;
    }
    supprimer_temporaires_abandonnes(cible_);
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE && !fichier_.ouvert(); ++essai) {
        if (!nommer_temporaire(temporaire_, cible_, ::getpid(), essai)) {
            temporaire_[0] = '\0';
            echouer(ENAMETOOLONG);
            return;
        }
        fichier_.reprendre(::open(temporaire_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                  remplace_existant_ ? 0600 : mode_nouveau));
        if (!fichier_.ouvert() && errno != EEXIST) {
            temporaire_[0] = '\0';
            echouer(errno);
            return;
        }
    }
    if (!fichier_.ouvert()) {
        temporaire_[0] = '\0';
        echouer(EEXIST);
        return;
    }
    if (remplace_existant_)
        adopter_attributs(actuel);
}

EcritureSure::~EcritureSure() {
    fichier_.fermer();
    if (!valide_ && temporaire_[0] != '\0')
        ::unlink(temporaire_);
}

bool EcritureSure::echouer(int numero) {
    if (erreur_ == 0)
        erreur_ = numero != 0 ? numero : EIO;
    return false;
}

bool EcritureSure::adopter_attributs(const struct stat& modele) {
    if (erreur_ != 0)
        return false;
    struct stat nouveau {};
    if (::fstat(fichier_.fd(), &nouveau) != 0)
        return echouer(errno);
    // Only root may give a file away; a user may still pass it to one of its groups.
    int fd = fichier_.fd();
    if ((nouveau.st_uid != modele.st_uid || nouveau.st_gid != modele.st_gid) &&
        ::fchown(fd, modele.st_uid, modele.st_gid) != 0 && nouveau.st_gid != modele.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), modele.st_gid);
    // After the owner: a change of owner may clear the set-id bits.
    if (::fchmod(fd, modele.st_mode & 07777) != 0)
        return echouer(errno);
    return true;
}

bool EcritureSure::vider_tampon() {
    std::size_t fait = 0;
    while (fait < rempli_) {
        ssize_t n = ::write(fichier_.fd(), tampon_ + fait, rempli_ - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return echouer(n < 0 ? errno : EIO);
        fait += static_cast<std::size_t>(n);
    }
    rempli_ = 0;
    return true;
}

bool EcritureSure::ecrire(std::string_view octets) {
    if (erreur_ != 0)
        return false;
    while (!octets.empty()) {
        if (rempli_ == sizeof tampon_ && !vider_tampon())
            return false;
        std::size_t n = octets.size() < sizeof tampon_ - rempli_ ? octets.size()
                                                                 : sizeof tampon_ - rempli_;
        std::memcpy(tampon_ + rempli_, octets.data(), n);
        rempli_ += n;
        octets.remove_prefix(n);
    }
    return true;
}

bool EcritureSure::ecrire_format(const char* format, ...) {
    if (erreur_ != 0)
        return false;
    for (int essai = 0; essai < 2; ++essai) {
        std::size_t libre = sizeof tampon_ - rempli_;
        std::va_list args;
        va_start(args, format);
        int n = std::vsnprintf(tampon_ + rempli_, libre, format, args);
        va_end(args);
        if (n < 0)
            return echouer(EINVAL);
        if (static_cast<std::size_t>(n) < libre) {
            rempli_ += static_cast<std::size_t>(n);
            return true;
        }
        if (!vider_tampon())
            return false;
    }
    return echouer(EOVERFLOW);
}

bool EcritureSure::valider(Sauvegarde sauvegarde) {
    if (erreur_ != 0 || !vider_tampon())
        return false;
    if (::fsync(fichier_.fd()) != 0)
        return echouer(errno);
    if (fichier_.fermer() != 0)
        return echouer(errno);
    // Beside the file replaced, which behind a link is not beside the link.
    char nom_sauvegarde[PATH_MAX];
    const char* chemin_sauvegarde = nullptr;
    if (sauvegarde == Sauvegarde::Gardee) {
        int n = std::snprintf(nom_sauvegarde, sizeof nom_sauvegarde, "%s%.*s", cible_,
                              static_cast<int>(SUFFIXE_SAUVEGARDE.size()),
                              SUFFIXE_SAUVEGARDE.data());
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof nom_sauvegarde)
            return echouer(ENAMETOOLONG);
        chemin_sauvegarde = nom_sauvegarde;
    }
    if (chemin_sauvegarde != nullptr && remplace_existant_) {
        // A hard link keeps the old version without the data file ever being missing.
        if (::unlink(chemin_sauvegarde) != 0 && errno != ENOENT)
            return echouer(errno);
        if (::link(cible_, chemin_sauvegarde) != 0) {
            int numero = errno;
            if (numero != EPERM && numero != EOPNOTSUPP)
                return echouer(numero);
            numero = copier_sauvegarde(cible_, chemin_sauvegarde);
            if (numero != 0)
                return echouer(numero);
        }
    }
    if (::rename(temporaire_, cible_) != 0)
        return echouer(errno);
    valide_ = true;
    synchroniser_dossier(cible_);
    return true;
}

}  // namespace boutique
