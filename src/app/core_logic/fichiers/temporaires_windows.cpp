// rand_s, the system's generator, is declared only on request.
#define _CRT_RAND_S
#include "core_logic/fichiers/temporaires.h"

#include <cstdlib>
#include <ctime>

#include "core_logic/systeme/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

// A process that cannot be opened for lack of rights is alive; one that exited but is
// still held open by someone is gone.
bool processus_disparu(std::int64_t pid) {
    if (pid <= 0 || pid > 0xffffffffLL)
        return false;
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    bool fini = ::GetExitCodeProcess(h, &code) != 0 && code != STILL_ACTIVE;
    ::CloseHandle(h);
    return fini;
}

}  // namespace

std::uint64_t nombre_imprevisible() {
    unsigned int haut = 0, bas = 0;
    if (::rand_s(&haut) == 0 && ::rand_s(&bas) == 0)
        return (static_cast<std::uint64_t>(haut) << 32) | bas;
    // Without the generator the name is still new: the exclusive create and its retries
    // keep a planted file from being used.
    LARGE_INTEGER t{};
    ::QueryPerformanceCounter(&t);
    return static_cast<std::uint64_t>(t.QuadPart) * 0x9e3779b97f4a7c15ull ^
           static_cast<std::uint64_t>(std::time(nullptr));
}

std::int64_t processus_courant() { return ::GetCurrentProcessId(); }

void supprimer_temporaires_abandonnes(const Emplacement& lieu) {
    sw::CheminLarge motif;
    if (!sw::chemin_dans(lieu.dossier.fd(), "*", motif))
        return;
    WIN32_FIND_DATAW entree{};
    HANDLE liste = ::FindFirstFileW(motif, &entree);
    if (liste == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only plain files: never a folder, and never a link, which might lead elsewhere.
        if (sw::est_dossier(entree.dwFileAttributes) || sw::est_lien(entree.dwFileAttributes))
            continue;
        char nom[LONGUEUR_NOM_MAX * 3 + 1];
        if (::WideCharToMultiByte(CP_UTF8, 0, entree.cFileName, -1, nom, sizeof nom, nullptr,
                                  nullptr) <= 0)
            continue;
        std::int64_t pid = 0;
        sw::CheminLarge chemin;
        if (est_temporaire_de(nom, lieu.nom, pid) && processus_disparu(pid) &&
            sw::chemin_dans(lieu.dossier.fd(), nom, chemin))
            ::DeleteFileW(chemin);
    } while (::FindNextFileW(liste, &entree) != 0);
    ::FindClose(liste);
}

}  // namespace boutique
