/*
 * Turns Win32 results into what the portable file code expects: errno values, C runtime
 * descriptors and UTF-16 paths. A path is built from the open folder's handle, then opened by
 * name, and the handle becomes a descriptor or is asked for its identity. Failures go through one
 * table of error codes, so callers compare errno values as on POSIX. The waiting code keeps its
 * state in its own object; the rest keeps none.
 */
#include "core_logic/fichiers/systeme_windows.h"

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
    // Reached for code 0 too, so a failure is never reported as 0, which callers read as success.
    return EIO;
}

// Call it right after the failed call: another system call in between, even a CloseHandle, may
// replace the code.
int derniere_erreur() {
    errno = numero_de(::GetLastError());
    return errno;
}

bool elargir(const char* texte, CheminLarge& large) {
    // Length -1 converts the final zero as well and counts it, so even an empty text gives 1 and 0
    // can only mean failure.
    int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texte, -1, large,
                                  static_cast<int>(LARGEUR_CHEMIN_MAX));
    return n > 0;
}

bool chemin_dans(const Emplacement& lieu, const char* nom, CheminLarge& large) {
    return chemin_dans(lieu.dossier.fd(), nom, large);
}

bool chemin_dans(int dossier, const char* nom, CheminLarge& large) {
    DWORD n = ::GetFinalPathNameByHandleW(poignee(dossier), large,
                                          static_cast<DWORD>(LARGEUR_CHEMIN_MAX),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // When the buffer is too small, n is the size needed, not a length; this test catches that
    // too, and keeps room for a separator and the final zero.
    if (n == 0 || n + 2 >= LARGEUR_CHEMIN_MAX)
        return false;
    // A drive's root already ends with a backslash; other folders do not.
    if (large[n - 1] != L'\\')
        large[n++] = L'\\';
    int m = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, nom, -1, large + n,
                                  static_cast<int>(LARGEUR_CHEMIN_MAX - n));
    return m > 0;
}

HANDLE poignee(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

int descripteur_de(HANDLE h, int drapeaux) {
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    // From here the descriptor owns h: closing both would close the handle twice.
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), drapeaux | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        ::CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

HANDLE ouvrir_tel_quel(const wchar_t* chemin, DWORD acces, DWORD partage) {
    // CreateFileW opens a folder only with the backup flag; the reparse flag stops it at the link
    // itself.
    return ::CreateFileW(chemin, acces, partage, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool identite_de(HANDLE h, IdentiteFichier& identite, BY_HANDLE_FILE_INFORMATION& info) {
    if (::GetFileInformationByHandle(h, &info) == 0)
        return false;
    // Widened before the shift, since shifting 32 bits by 32 is undefined: high 1 and low 2 give
    // 0x100000002.
    identite = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

void Attente::patienter(Attendu attendu, std::string_view nom) {
    // Counted from the object's construction, so one Attente must serve the whole wait; a new one
    // per step would never speak.
    if (!annoncee_ && ::GetTickCount64() - debut_ >= ATTENTE_SILENCIEUSE_MS) {
        annoncee_ = true;
        signaler_attente(attendu, nom);
    }
    ::Sleep(PAS_ATTENTE_MS);
}

// Asking only to delete conflicts with any handle opened without FILE_SHARE_DELETE, and
// with nothing else: the open itself tells who holds the file.
bool tenu_par_un_autre(const wchar_t* chemin) {
    HANDLE h = ouvrir_tel_quel(chemin, DELETE);
    if (h == INVALID_HANDLE_VALUE) {
        // Any other failure, such as a missing file or denied access, answers false.
        const DWORD erreur = ::GetLastError();
        return erreur == ERROR_SHARING_VIOLATION || erreur == ERROR_LOCK_VIOLATION;
    }
    ::CloseHandle(h);
    return false;
}

}  // namespace boutique::systeme_windows
