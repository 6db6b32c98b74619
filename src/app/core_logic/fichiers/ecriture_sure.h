// Replaces a data file without ever leaving it partial or missing, and without letting
// anyone who can write into its folder redirect the replacement: the new content goes to
// a temporary file no one else can reach, and only a complete, flushed file is renamed
// over the very file that was read. Content equal to the file's is not written at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/systeme/descripteur.h"
#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// Whether a replacement keeps the version it replaces as "<file>.bak".
enum class Secours : std::uint8_t { Aucun, Garde };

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
    // for the re-read (its owner, group, access ACL and permission bits pass to the new
    // one, without the set-id, sticky and execute bits), or null when there is none yet.
    // While the bytes written are the ones remplace holds, nothing is made; the temporary
    // is made at the first byte that differs (at once when there is no file). Making it
    // refuses a file the program may not write, and removes first what earlier saves
    // whose process is gone left. lieu and remplace must outlive this object.
    EcritureSure(const Emplacement& lieu, const FichierOuvert* remplace, Protection protection);
    ~EcritureSure();
    EcritureSure(const EcritureSure&) = delete;
    EcritureSure& operator=(const EcritureSure&) = delete;

    bool ecrire(std::string_view octets);
    [[gnu::format(printf, 2, 3)]] bool ecrire_format(const char* format, ...);

    // When the content written is exactly the file's, and its bits already those a new
    // file would get, leaves everything as it is: done. Otherwise flushes and syncs the
    // new file; checks that the name still holds the file read; puts the new file in its
    // place (POSIX: exchanges them and checks that the file read is what came out), the
    // file read kept aside when asked to; only then renames it over the old "<file>.bak",
    // and syncs the folder. A failure before the file is in place leaves the file and the
    // old ".bak" as they were; a failure after it is kept in bilan().
    Validation valider(Secours secours = Secours::Aucun);

    // errno of the first failure (0 while all went well).
    int erreur() const { return bilan_.echec; }
    // What the save left: after Faite, the steps past the file's own replacement that
    // failed (the old ".bak" kept, the folder not synced).
    const BilanSauvegarde& bilan() const { return bilan_; }

private:
    bool vider_tampon();
    bool echouer(int echec);
    Validation echouee(int echec);
    bool identique(const char* octets, std::size_t taille) const;
    bool commencer();
    Validation mettre_en_place(Secours secours);

    // Per platform, mechanisms only, each giving 0 or an errno unless said otherwise.
    // Makes the temporary, open as fichier_, with the attributes the replacement gets.
    int preparer();
    // Whether the file read already has the attributes the replacement would give it.
    bool attributs_conformes() const;
    // The temporary's bytes on the disk.
    int synchroniser();
    // Whether the name still holds the file read (or still nothing, when none was).
    bool nom_inchange() const;
    // Sets the file read aside, to become the ".bak" named secours once the new file
    // is in place; Changee when what was set aside is not the file read. (POSIX: the
    // exchange in installer sets it aside.)
    Validation garder_secours(const char* secours);
    // Puts the new file in place of the file read.
    Validation installer();
    // POSIX: the same where the file system cannot exchange.
    Validation installer_sans_echange();
    // The file set aside takes the place of the old ".bak" named secours.
    int ranger_secours(const char* secours);
    // What this save made is gone, and the folder's new entries are on the disk.
    int conclure();
    // Removes what this save made and no longer needs: never the file put in place.
    void nettoyer();

    const Emplacement& lieu_;
    const FichierOuvert* remplace_;
    Protection protection_;
    // The name of what this save made in the file's folder: the temporary, or (where the
    // system gives one folder to this user alone) the private folder holding it.
    char temporaire_[LONGUEUR_NOM_MAX + 1] = {};
    // The name the file read waits under until it becomes the ".bak": in the file's
    // folder on Windows, in the private folder on POSIX (else empty).
    char secours_[LONGUEUR_NOM_MAX + 1] = {};
    Descripteur prive_;    // the private folder, where the system has one
    IdentiteFichier identite_prive_{};
    Descripteur fichier_;  // the temporary file
    bool prepare_ = false;
    std::int64_t identiques_ = 0;  // bytes passed on that equal the file's, before it exists
    BilanSauvegarde bilan_;
    bool valide_ = false;
    bool secours_pret_ = false;  // the file read kept, to become the ".bak" once in place
    char tampon_[8192];
    std::size_t rempli_ = 0;
};

}  // namespace boutique
