#include "core_logic/fichiers/ecriture_sure.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core_logic/fichiers/temporaires.h"

namespace boutique {

EcritureSure::EcritureSure(const Emplacement& lieu, const FichierOuvert* remplace,
                           Protection protection)
    : lieu_(lieu), remplace_(remplace), protection_(protection) {
    // A missing file is written, whatever the content (even none).
    if (remplace_ == nullptr)
        commencer();
}

EcritureSure::~EcritureSure() { nettoyer(); }

bool EcritureSure::echouer(int echec) {
    if (bilan_.echec == 0)
        bilan_.echec = echec != 0 ? echec : EIO;
    return false;
}

Validation EcritureSure::echouee(int echec) {
    echouer(echec);
    return Validation::Echouee;
}

// Whether the file read holds these bytes at identiques_. Read through the descriptor the
// re-read opened: no name is looked up again.
bool EcritureSure::identique(const char* octets, std::size_t taille) const {
    char lu[sizeof tampon_];
    for (std::size_t fait = 0; fait < taille;) {
        long n = lire_bloc(remplace_->fichier.fd(), lu, taille - fait,
                           identiques_ + static_cast<std::int64_t>(fait));
        // A failed read or an early end counts as a difference, not as an error: the content is
        // then simply written out.
        if (n <= 0 || std::memcmp(lu, octets + fait, static_cast<std::size_t>(n)) != 0)
            return false;
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the temporary, then gives it the bytes passed on so far, which are the file's.
bool EcritureSure::commencer() {
    if (int echec = preparer(); echec != 0)
        return echouer(echec);
    prepare_ = true;
    // With no file read, nothing was passed on: nothing is read.
    const int echec = transmettre<sizeof tampon_>(
        remplace_ != nullptr ? remplace_->fichier.fd() : -1, 0, identiques_, EIO,
        [&](const char* bloc, std::size_t n) { return ecrire_bloc(fichier_.fd(), bloc, n); });
    return echec == 0 || echouer(echec);
}

// Passes the buffer on: compared with the file read while it holds the same bytes, written
// to the temporary from the first that differs.
bool EcritureSure::vider_tampon() {
    if (!prepare_) {
        if (identique(tampon_, rempli_)) {
            identiques_ += static_cast<std::int64_t>(rempli_);
            rempli_ = 0;
            return true;
        }
        if (!commencer())
            return false;
    }
    if (int echec = ecrire_bloc(fichier_.fd(), tampon_, rempli_); echec != 0)
        return echouer(echec);
    rempli_ = 0;
    return true;
}

bool EcritureSure::ecrire(std::string_view octets) {
    if (bilan_.echec != 0)
        return false;
    while (!octets.empty()) {
        if (rempli_ == sizeof tampon_ && !vider_tampon())
            return false;
        const std::size_t n = std::min(octets.size(), sizeof tampon_ - rempli_);
        std::memcpy(tampon_ + rempli_, octets.data(), n);
        rempli_ += n;
        octets.remove_prefix(n);
    }
    return true;
}

Validation EcritureSure::valider(Secours secours) {
    if (bilan_.echec != 0 || !vider_tampon())
        return Validation::Echouee;
    if (!prepare_) {
        // Rewriting the same bytes would only cost the backup its older version. Nothing
        // may follow them: the file must end where the content written does.
        char octet = 0;
        if (lire_bloc(remplace_->fichier.fd(), &octet, 1, identiques_) == 0 &&
            attributs_conformes())
            return Validation::Faite;
        if (!commencer())
            return Validation::Echouee;
    }
    return mettre_en_place(secours);
}

// The replacement, step by step the same on every system; each step is a mechanism of this
// one. The content is all in the temporary by now.
Validation EcritureSure::mettre_en_place(Secours secours) {
    if (int echec = synchroniser(); echec != 0)
        return echouee(echec);
    if (fichier_.fermer() != 0)
        return echouee(errno);
    if (!nom_inchange())
        return Validation::Changee;
    char nom_secours[LONGUEUR_NOM_MAX + 1];
    if (secours == Secours::Garde && remplace_ != nullptr) {
        if (!nommer_secours(nom_secours, lieu_.nom))
            return echouee(ENAMETOOLONG);
        if (Validation v = garder_secours(nom_secours); v != Validation::Faite)
            return v;
    }
    if (Validation v = installer(); v != Validation::Faite)
        return v;
    valide_ = true;
    // Failing from here on loses no record: the file is in place, and the caller tells
    // what is missing.
    if (secours_pret_)
        bilan_.secours = ranger_secours(nom_secours);
    bilan_.disque = conclure();
    return Validation::Faite;
}

bool EcritureSure::ecrire_format(const char* format, ...) {
    if (bilan_.echec != 0)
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

}  // namespace boutique
