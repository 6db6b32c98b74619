// Replaces a data file without ever leaving it partial or missing: the new content goes
// to a temporary file beside it, and only a complete, flushed file is renamed over it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

#include "core_logic/fichiers/descripteur.h"

namespace boutique {

// Whether a replacement keeps the version it replaces.
enum class Sauvegarde : std::uint8_t { Aucune, Gardee };

class EcritureSure {
public:
    // Prepares the replacement of chemin. A new file gets mode_nouveau (less the umask);
    // a replaced one keeps its permission bits, and its owner and group where the program
    // may set them. Refuses a file the program may not write. Where chemin is a symbolic
    // link, the file it leads to is replaced and the link stays. Temporaries of earlier
    // saves of that file whose process is gone are removed first.
    EcritureSure(const char* chemin, mode_t mode_nouveau);
    // Removes the temporary file unless the replacement was made.
    ~EcritureSure();
    EcritureSure(const EcritureSure&) = delete;
    EcritureSure& operator=(const EcritureSure&) = delete;

    bool ecrire(std::string_view octets);
    [[gnu::format(printf, 2, 3)]] bool ecrire_format(const char* format, ...);

    // Gives the new file the owner and group of modele where allowed (a refusal is no
    // error), then its permission bits. False when the bits cannot be set.
    bool adopter_attributs(const struct stat& modele);

    // Flushes and closes the new file, keeps the old one as "<file>.bak" when asked (the
    // file replaced: behind a link, beside the link's target), then renames the new one
    // over it. False on any failure, the old file untouched.
    bool valider(Sauvegarde sauvegarde = Sauvegarde::Aucune);

    // errno of the first failure (0 while all went well).
    int erreur() const { return erreur_; }

private:
    bool vider_tampon();
    bool echouer(int numero);

    char cible_[PATH_MAX];  // the file really replaced: the path given, past its links
    char temporaire_[PATH_MAX];
    Descripteur fichier_;  // the temporary file
    int erreur_ = 0;
    bool remplace_existant_ = false;
    bool valide_ = false;
    char tampon_[8192];
    std::size_t rempli_ = 0;
};

}  // namespace boutique
