#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <fcntl.h>

#include "core_logic/fichiers/attente_windows.h"
#include "core_logic/fichiers/temporaires.h"
#include "core_logic/systeme/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

// A file another program has just opened (an indexer, an antivirus reading the new file)
// refuses the replace for a moment: the replace is tried again for up to half a second.
constexpr int ESSAIS_REMPLACEMENT = 10;
constexpr DWORD PAUSE_REMPLACEMENT_MS = 50;

bool refus_passager(DWORD erreur) {
    return erreur == ERROR_SHARING_VIOLATION || erreur == ERROR_LOCK_VIOLATION ||
           erreur == ERROR_ACCESS_DENIED || erreur == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Asking only to delete conflicts with any handle opened without FILE_SHARE_DELETE, and
// with nothing else: the open itself tells whether another program holds the file at
// chemin open without letting it be renamed.
bool tenu_par_un_autre(const wchar_t* chemin) {
    sw::Poignee h = sw::ouvrir_tel_quel(chemin, DELETE);
    const DWORD erreur = h.ouverte() ? ERROR_SUCCESS : ::GetLastError();
    return erreur == ERROR_SHARING_VIOLATION || erreur == ERROR_LOCK_VIOLATION;
}

// While another program holds the file at chemin open without letting it be renamed (a
// spreadsheet showing it), a replace waits for it as an Attente does; other refusals are
// retried a few times. essai() makes one attempt.
template <class Essai>
bool remplacer(const wchar_t* chemin, const char* nom, DWORD& erreur, Essai essai) {
    Attente attente;
    for (int refus = 1;;) {
        if (essai())
            return true;
        erreur = ::GetLastError();
        if (tenu_par_un_autre(chemin)) {
            attente.patienter(Attendu::FichierOccupe, nom);
            continue;
        }
        if (!refus_passager(erreur) || refus++ == ESSAIS_REMPLACEMENT)
            return false;
        ::Sleep(PAUSE_REMPLACEMENT_MS);
    }
}

}  // namespace

// The new file gets its folder's inherited permissions; the replace then gives it the
// replaced file's own security and attributes, so Protection has nothing to choose here.
// A read-only file stays so: the replace must not go round its protection.
int EcritureSure::preparer() {
    if (remplace_ != nullptr) {
        sw::Etat lu;
        if (int echec = sw::lire_etat(sw::poignee_de(remplace_->fichier.fd()), lu); echec != 0)
            return echec;
        if ((lu.attributs & FILE_ATTRIBUTE_READONLY) != 0)
            return EACCES;
    }
    supprimer_temporaires_abandonnes(lieu_);
    const int dossier = lieu_.dossier.fd();
    return creer_sous_nom_neuf(temporaire_, lieu_.nom, [&] {
        sw::CheminLarge large;
        if (!sw::chemin_dans(dossier, temporaire_, large))
            return ENAMETOOLONG;
        sw::Poignee h(::CreateFileW(large, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.ouverte())
            return sw::derniere_erreur();
        const int echec = h.confier(_O_RDWR, fichier_);
        if (echec != 0)
            ::DeleteFileW(large);
        return echec;
    });
}

// No mode bits to mend: the replace keeps the file's own security.
bool EcritureSure::attributs_conformes() const { return true; }

int EcritureSure::synchroniser() {
    return ::FlushFileBuffers(sw::poignee_de(fichier_.fd())) != 0 ? 0 : sw::derniere_erreur();
}

bool EcritureSure::nom_inchange() const {
    sw::Poignee h = sw::ouvrir_dans(lieu_.dossier.fd(), lieu_.nom, FILE_READ_ATTRIBUTES);
    if (!h.ouverte()) {
        const DWORD erreur = ::GetLastError();
        return (erreur == ERROR_FILE_NOT_FOUND || erreur == ERROR_PATH_NOT_FOUND) &&
               remplace_ == nullptr;
    }
    sw::Etat etat;
    return sw::lire_etat(h.brute(), etat) == 0 && remplace_ != nullptr &&
           !sw::est_lien(etat.attributs) && !sw::est_dossier(etat.attributs) &&
           etat.identite == remplace_->identite;
}

void EcritureSure::nettoyer() {
    fichier_.fermer();
    const int dossier = lieu_.dossier.fd();
    sw::CheminLarge large;
    if (!valide_ && temporaire_[0] != '\0' && sw::chemin_dans(dossier, temporaire_, large))
        ::DeleteFileW(large);
    if (secours_[0] != '\0' && sw::chemin_dans(dossier, secours_, large))
        ::DeleteFileW(large);
}

// The replace turns the file read into a file of a temporary name of its ".bak": nothing
// is made yet, the name only has to be new.
Validation EcritureSure::garder_secours(const char* secours) {
    if (!nommer_temporaire(secours_, secours, processus_courant(), nombre_imprevisible()))
        return echouee(ENAMETOOLONG);
    return Validation::Faite;
}

// ReplaceFileW puts the new file in place keeping the old one's security, attributes and
// streams, and moves the old one aside in the same call. A file not there yet is simply
// moved in, never over one made meanwhile.
Validation EcritureSure::installer() {
    const int dossier = lieu_.dossier.fd();
    const bool garder = secours_[0] != '\0';
    sw::CheminLarge cible, nouveau, ancien;
    if (!sw::chemin_dans(dossier, lieu_.nom, cible) ||
        !sw::chemin_dans(dossier, temporaire_, nouveau) ||
        (garder && !sw::chemin_dans(dossier, secours_, ancien)))
        return echouee(ENAMETOOLONG);
    if (remplace_ == nullptr) {
        if (::MoveFileExW(nouveau, cible, MOVEFILE_WRITE_THROUGH) != 0)
            return Validation::Faite;
        const DWORD erreur = ::GetLastError();
        if (erreur == ERROR_ALREADY_EXISTS || erreur == ERROR_FILE_EXISTS)
            return Validation::Changee;
        return echouee(sw::numero_de(erreur));
    }
    DWORD erreur = ERROR_SUCCESS;
    if (!remplacer(cible, lieu_.chemin, erreur, [&] {
            return ::ReplaceFileW(cible, nouveau, garder ? ancien : nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        })) {
        // The old file is already out of the way (set aside, or gone) but the new one
        // could not take the name: try once more to move it there, never leaving none.
        const bool rien_bouge = erreur != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
                                erreur != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
        if (rien_bouge || ::MoveFileExW(nouveau, cible, MOVEFILE_WRITE_THROUGH) == 0)
            return echouee(sw::numero_de(erreur));
    }
    secours_pret_ = garder;
    return Validation::Faite;
}

// A backup made read-only by hand would refuse its replacement: it is replaced anyway, as
// the backup always is, and keeps its bit when the replace fails.
int EcritureSure::ranger_secours(const char* secours) {
    const int dossier = lieu_.dossier.fd();
    sw::CheminLarge ancien, cible;
    if (!sw::chemin_dans(dossier, secours_, ancien) || !sw::chemin_dans(dossier, secours, cible))
        return ENAMETOOLONG;
    char nom[LONGUEUR_CHEMIN_MAX + LONGUEUR_NOM_MAX];
    nommer_secours(nom, lieu_.chemin);
    const bool relache = sw::changer_lecture_seule(cible, false);
    DWORD erreur = ERROR_SUCCESS;
    if (remplacer(cible, nom, erreur, [&] {
            return ::MoveFileExW(ancien, cible,
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        secours_[0] = '\0';
        return 0;
    }
    if (relache)
        sw::changer_lecture_seule(cible, true);
    return sw::numero_de(erreur);
}

// The moves were written through: nothing is left to make durable.
int EcritureSure::conclure() { return 0; }

}  // namespace boutique
