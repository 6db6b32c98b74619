// Replaces a data file without ever leaving it partial or missing, and without letting
// anyone who can write into its folder redirect the replacement: the new content goes to
// a temporary file of an unforeseeable name beside it, and only a complete, flushed file
// is renamed over the very file that was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core_logic/fichiers/descripteur.h"
#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// Whether a replacement keeps the version it replaces as "<file>.bak".
enum class Sauvegarde : std::uint8_t { Aucune, Gardee };

// The permission bits of a file made new (less the umask): the data files are shared
// with the folder's group, the password file is its owner's alone (0600 also when it
// replaces a file that had other bits).
enum class Protection : std::uint8_t { Partagee, Privee };

enum class Validation : std::uint8_t {
    Faite,
    Changee,  // the name no longer holds the file that was read: read again and retry
    Echouee,
};

class EcritureSure {
public:
    // Prepares the replacement of the file named in lieu. remplace is that file as opened
    // for the re-read (its owner, group and permission bits pass to the new one, without
    // the set-id and sticky bits), or null when there is none yet. Refuses a file the
    // program may not write. Temporaries of earlier saves whose process is gone are
    // removed first. lieu and remplace must outlive this object.
    EcritureSure(const Emplacement& lieu, const FichierOuvert* remplace, Protection protection);
    // Removes the temporary file unless the replacement was made.
    ~EcritureSure();
    EcritureSure(const EcritureSure&) = delete;
    EcritureSure& operator=(const EcritureSure&) = delete;

    bool ecrire(std::string_view octets);
    [[gnu::format(printf, 2, 3)]] bool ecrire_format(const char* format, ...);

    // Flushes and syncs the new file; checks that the name still holds the file read;
    // keeps that file as "<file>.bak" when asked (the old ".bak" stays until the new one
    // takes its place); renames the new file over it and syncs the folder.
    Validation valider(Sauvegarde sauvegarde = Sauvegarde::Aucune);

    // errno of the first failure (0 while all went well).
    int erreur() const { return erreur_; }

private:
    bool vider_tampon();
    bool echouer(int numero);
    bool adopter_attributs();
    Validation garder_ancien();

    const Emplacement& lieu_;
    const FichierOuvert* remplace_;
    char temporaire_[LONGUEUR_NOM_MAX + 1] = {};
    Descripteur fichier_;  // the temporary file
    int erreur_ = 0;
    bool valide_ = false;
    char tampon_[8192];
    std::size_t rempli_ = 0;
};

// Makes "<file>.bak" a copy of the file read, for a file system without hard links: a
// new file with that file's owner, group and bits, renamed over the old backup only once
// complete. Returns 0 or an errno. POSIX only: on Windows the replace itself keeps the
// backup, and nothing calls this.
int copier_en_sauvegarde(const Emplacement& lieu, const FichierOuvert& remplace);

}  // namespace boutique
