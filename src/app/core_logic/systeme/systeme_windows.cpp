/*
 * Turns UTF-8 names inside an open folder into full UTF-16 paths, opens them, and reads or changes
 * what the handles show. A handle stays in a Poignee until confier moves it into a Descripteur,
 * from which poignee_de gets it back. Failures pass through the thread's last error, so it must be
 * turned into an errno before another system call replaces it.
 */
#include "core_logic/systeme/systeme_windows.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <fcntl.h>
#include <io.h>

namespace boutique::systeme_windows {

namespace {

// Each system error and its errno; EIO for any other.
constexpr struct {
    DWORD erreur;
    int numero;
} NUMEROS[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},       {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},        {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},         {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EACCES},   {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_EXISTS, EEXIST},          {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},            {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_NOT_SAME_DEVICE, EXDEV},       {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_NAME, EINVAL},         {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NOT_SUPPORTED, ENOTSUP},       {ERROR_INVALID_FUNCTION, ENOTSUP},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

}  // namespace

int numero_de(DWORD erreur) {
    for (const auto& rang : NUMEROS)
        if (rang.erreur == erreur)
            return rang.numero;
    return EIO;
}

int derniere_erreur() {
    errno = numero_de(::GetLastError());
    return errno;
}

bool elargir(const char* texte, std::span<wchar_t> large) {
    // The length -1 makes the conversion include the final NUL, so on success large is terminated,
    // which chemin_dans needs for its wcslen.
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texte, -1, large.data(),
                                 static_cast<int>(large.size())) > 0;
}

bool chemin_dans(int dossier, const char* nom, CheminLarge& large) {
    DWORD n = ::GetFinalPathNameByHandleW(poignee_de(dossier), large,
                                          static_cast<DWORD>(LARGEUR_CHEMIN_MAX),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small, n is the size needed rather than the length written; the 2
    // leaves room for the added '\' and a NUL.
    const bool dossier_lu = n > 0 && n + 2 < LARGEUR_CHEMIN_MAX;
    if (dossier_lu && large[n - 1] != L'\\')
        large[n++] = L'\\';
    if (!dossier_lu || !elargir(nom, std::span(large).subspan(n))) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::replace(large + n, large + std::wcslen(large), L'/', L'\\');
    return true;
}

HANDLE poignee_de(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int Poignee::confier(int drapeaux, Descripteur& fichier) {
    // The Poignee lets go first, so that its destructor cannot close a handle the descriptor now
    // owns.
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    fichier.reprendre(
        ::_open_osfhandle(reinterpret_cast<intptr_t>(h), drapeaux | _O_BINARY | _O_NOINHERIT));
    if (fichier.ouvert())
        return 0;
    ::CloseHandle(h);
    errno = EMFILE;
    return errno;
}

Poignee ouvrir_tel_quel(const wchar_t* chemin, DWORD acces, DWORD partage) {
    // Backup semantics are what lets CreateFileW open a folder, and the reparse flag opens a link
    // itself instead of its target.
    return Poignee(::CreateFileW(chemin, acces, partage, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
}

Poignee ouvrir_dans(int dossier, const char* nom, DWORD acces) {
    CheminLarge large;
    // The last error set by chemin_dans is still there for lire_etat, which then reports
    // ENAMETOOLONG for the handle that is not open.
    if (!chemin_dans(dossier, nom, large))
        return Poignee(INVALID_HANDLE_VALUE);
    return ouvrir_tel_quel(large, acces);
}

int lire_etat(HANDLE h, Etat& etat) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || ::GetFileInformationByHandle(h, &info) == 0)
        return derniere_erreur();
    etat.identite = {info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    etat.attributs = info.dwFileAttributes;
    etat.taille = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return 0;
}

bool changer_lecture_seule(const wchar_t* chemin, bool lecture_seule) {
    Poignee h = ouvrir_tel_quel(chemin, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    FILE_BASIC_INFO info{};
    // A file already in the wanted state also gives false, so the caller does not later undo a
    // change that was not made here.
    if (!h.ouverte() ||
        ::GetFileInformationByHandleEx(h.brute(), FileBasicInfo, &info, sizeof info) == 0 ||
        ((info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) == lecture_seule)
        return false;
    // The test above showed that the bit differs from what is wanted, so flipping it sets it right
    // and keeps the other attributes.
    info.FileAttributes ^= FILE_ATTRIBUTE_READONLY;
    // Zero would mean "leave the attributes alone": a file whose only attribute is read-only would
    // come to 0 here and stay read-only.
    if (info.FileAttributes == 0)
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(h.brute(), FileBasicInfo, &info, sizeof info) != 0;
}

}  // namespace boutique::systeme_windows
