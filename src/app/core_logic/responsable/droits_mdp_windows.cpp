/*
 * Finds out whether Windows refuses a file by trying to open it, and reports no permission bits.
 */
#include "core_logic/responsable/droits_mdp.h"

#include "core_logic/fichiers/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

// Access is a matter of ACLs there, not of bits.
std::uint32_t bits_de_permission(const FichierOuvert&) { return 0; }

bool lecture_refusee_par_le_systeme(const char* chemin) {
    sw::CheminLarge large;
    if (!sw::elargir(chemin, large))
        return false;
    constexpr DWORD PARTAGE = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // The flags open a link itself instead of its target, and let a directory open too, so neither
    // is mistaken for a refusal.
    HANDLE h = ::CreateFileW(large, GENERIC_READ, PARTAGE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    ::CloseHandle(h);
    return false;
}

}  // namespace boutique
