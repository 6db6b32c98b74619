#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#include "core_logic/fichiers/systeme_windows.h"
#include "core_logic/fichiers/temporaires.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

// Makes a new file of an unforeseeable name in the folder, never over anything already
// there. Returns its descriptor, or -1 with numero set.
int creer_temporaire(const Emplacement& lieu, std::string_view fichier,
                     char (&nom)[LONGUEUR_NOM_MAX + 1], int& numero) {
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE; ++essai) {
        sw::CheminLarge large;
        if (!nommer_temporaire(nom, fichier, processus_courant(), nombre_imprevisible()) ||
            !sw::chemin_dans(lieu, nom, large)) {
            numero = ENAMETOOLONG;
            break;
        }
        HANDLE h = ::CreateFileW(large, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            int fd = sw::descripteur_de(h, _O_RDWR);
            if (fd < 0) {
                numero = errno;
                ::DeleteFileW(large);
                break;
            }
            return fd;
        }
        numero = sw::derniere_erreur();
        if (numero != EEXIST)
            break;
    }
    nom[0] = '\0';
    return -1;
}

// Whether the name still holds the file read (or still nothing, when none was).
bool toujours_le_meme(const Emplacement& lieu, const char* nom, const FichierOuvert* lu) {
    sw::CheminLarge large;
    if (!sw::chemin_dans(lieu, nom, large))
        return false;
    HANDLE h = ::CreateFileW(large, FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD erreur = ::GetLastError();
        return (erreur == ERROR_FILE_NOT_FOUND || erreur == ERROR_PATH_NOT_FOUND) && lu == nullptr;
    }
    Identite identite;
    BY_HANDLE_FILE_INFORMATION info{};
    bool connu = sw::identite_de(h, identite, info);
    ::CloseHandle(h);
    constexpr DWORD AUTRE_CHOSE = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return connu && lu != nullptr && (info.dwFileAttributes & AUTRE_CHOSE) == 0 &&
           identite == lu->identite;
}

// A file another program has just opened (an indexer, an antivirus reading the new file)
// refuses the replace for a moment: the replace is tried again for up to half a second.
constexpr int ESSAIS_REMPLACEMENT = 10;
constexpr DWORD PAUSE_REMPLACEMENT_MS = 50;

bool refus_passager(DWORD erreur) {
    return erreur == ERROR_SHARING_VIOLATION || erreur == ERROR_LOCK_VIOLATION ||
           erreur == ERROR_ACCESS_DENIED || erreur == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

}  // namespace

// A backup made read-only by hand would refuse its replacement: it is replaced anyway, as
// the backup always is, and keeps its bit when the replace fails.
bool sw::changer_lecture_seule(const wchar_t* chemin, bool lecture_seule) {
    HANDLE h = ::CreateFileW(chemin, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FILE_BASIC_INFO info{};
    bool change = false;
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info) != 0 &&
        ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) != lecture_seule) {
        info.FileAttributes ^= FILE_ATTRIBUTE_READONLY;
        if (info.FileAttributes == 0)
            info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        change = ::SetFileInformationByHandle(h, FileBasicInfo, &info, sizeof info) != 0;
    }
    ::CloseHandle(h);
    return change;
}

namespace {

// The files a replace needs, and their names as the user knows them.
struct Remplacement {
    const wchar_t* cible;
    const wchar_t* nouveau;
    const wchar_t* ancien;  // null: no backup kept
    const char* nom_cible;
    const char* nom_ancien;
};

// While another program holds the file or its backup open without letting it be renamed
// (a spreadsheet showing it), the replace waits for it, saying so once: giving up would
// lose the session's work. Other refusals are retried a few times.
bool remplacer(const Remplacement& r, DWORD& erreur) {
    sw::Attente attente;
    for (int refus = 1;;) {
        if (::ReplaceFileW(r.cible, r.nouveau, r.ancien, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                           nullptr) != 0)
            return true;
        erreur = ::GetLastError();
        if (sw::tenu_par_un_autre(r.cible)) {
            attente.patienter(sw::MESSAGE_FICHIER_OCCUPE, r.nom_cible);
            continue;
        }
        if (r.ancien != nullptr && sw::tenu_par_un_autre(r.ancien)) {
            attente.patienter(sw::MESSAGE_FICHIER_OCCUPE, r.nom_ancien);
            continue;
        }
        if (!refus_passager(erreur) || refus++ == ESSAIS_REMPLACEMENT)
            return false;
        ::Sleep(PAUSE_REMPLACEMENT_MS);
    }
}

bool nommer_sauvegarde(const Emplacement& lieu, char (&nom)[LONGUEUR_NOM_MAX + 1]) {
    int n = std::snprintf(nom, sizeof nom, "%s%.*s", lieu.nom,
                          static_cast<int>(SUFFIXE_SAUVEGARDE.size()), SUFFIXE_SAUVEGARDE.data());
    return n >= 0 && static_cast<std::size_t>(n) < sizeof nom;
}

}  // namespace

// The new file gets its folder's inherited permissions; the replace then gives it the
// replaced file's own security and attributes, so Protection has nothing to choose here.
bool EcritureSure::preparer() {
    // A read-only file stays so: the replace must not go round its protection.
    if (remplace_ != nullptr) {
        Identite identite;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!sw::identite_de(sw::poignee(remplace_->fichier.fd()), identite, info))
            return echouer(sw::derniere_erreur());
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            return echouer(EACCES);
    }
    supprimer_temporaires_abandonnes(lieu_);
    int numero = 0;
    fichier_.reprendre(creer_temporaire(lieu_, lieu_.nom, temporaire_, numero));
    return fichier_.ouvert() || echouer(numero);
}

// No mode bits to mend: the replace keeps the file's own security.
bool EcritureSure::attributs_conformes() const { return true; }

EcritureSure::~EcritureSure() {
    fichier_.fermer();
    sw::CheminLarge large;
    if (!valide_ && temporaire_[0] != '\0' && sw::chemin_dans(lieu_, temporaire_, large))
        ::DeleteFileW(large);
}

// ReplaceFileW puts the new file in place keeping the old one's security, attributes and
// streams, and turns the old one into the backup (over the previous backup) in the same
// call. A file not there yet is simply moved in, never over one made meanwhile.
Validation EcritureSure::mettre_en_place(Sauvegarde sauvegarde) {
    if (erreur_ != 0 || !vider_tampon())
        return Validation::Echouee;
    if (::FlushFileBuffers(sw::poignee(fichier_.fd())) == 0)
        return echouer(sw::derniere_erreur()), Validation::Echouee;
    if (fichier_.fermer() != 0)
        return echouer(errno), Validation::Echouee;
    if (!toujours_le_meme(lieu_, lieu_.nom, remplace_))
        return Validation::Changee;
    sw::CheminLarge cible, nouveau, ancien;
    char nom_sauvegarde[LONGUEUR_NOM_MAX + 1];
    const bool garder = sauvegarde == Sauvegarde::Gardee;
    if (!sw::chemin_dans(lieu_, lieu_.nom, cible) ||
        !sw::chemin_dans(lieu_, temporaire_, nouveau) ||
        (garder && (!nommer_sauvegarde(lieu_, nom_sauvegarde) ||
                    !sw::chemin_dans(lieu_, nom_sauvegarde, ancien))))
        return echouer(ENAMETOOLONG), Validation::Echouee;
    if (remplace_ == nullptr) {
        if (::MoveFileExW(nouveau, cible, MOVEFILE_WRITE_THROUGH) == 0) {
            DWORD erreur = ::GetLastError();
            if (erreur == ERROR_ALREADY_EXISTS || erreur == ERROR_FILE_EXISTS)
                return Validation::Changee;
            return echouer(sw::numero_de(erreur)), Validation::Echouee;
        }
        valide_ = true;
        return Validation::Faite;
    }
    char nom_ancien[LONGUEUR_CHEMIN_MAX + SUFFIXE_SAUVEGARDE.size()];
    std::snprintf(nom_ancien, sizeof nom_ancien, "%s%.*s", lieu_.chemin,
                  static_cast<int>(SUFFIXE_SAUVEGARDE.size()), SUFFIXE_SAUVEGARDE.data());
    const bool relache = garder && sw::changer_lecture_seule(ancien, false);
    const Remplacement r{cible, nouveau, garder ? ancien : nullptr, lieu_.chemin, nom_ancien};
    DWORD erreur = ERROR_SUCCESS;
    if (!remplacer(r, erreur)) {
        // The old file is already out of the way (as the backup, or gone) but the new one
        // could not take the name: try once more to move it there, never leaving none.
        const bool rien_bouge = erreur != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
                                erreur != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
        if (rien_bouge || ::MoveFileExW(nouveau, cible, MOVEFILE_WRITE_THROUGH) == 0) {
            if (rien_bouge && relache)
                sw::changer_lecture_seule(ancien, true);
            return echouer(sw::numero_de(erreur)), Validation::Echouee;
        }
    }
    valide_ = true;
    return Validation::Faite;
}

}  // namespace boutique
