// Plays icacls.exe for the installer's test (wine has no Windows ACLs): writes down the
// command line it was given, one line each time, in "<its own path>.journal", and succeeds.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    wchar_t chemin[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, chemin, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    const std::wstring journal = std::wstring(chemin, n) + L".journal";
    const wchar_t* ligne = ::GetCommandLineW();
    char octets[8192];
    const int taille =
        ::WideCharToMultiByte(CP_UTF8, 0, ligne, -1, octets, sizeof octets, nullptr, nullptr);
    FILE* f = ::_wfopen(journal.c_str(), L"ab");
    if (f == nullptr || taille <= 0)
        return 1;
    std::fprintf(f, "%s\n", octets);
    return std::fclose(f) == 0 ? 0 : 1;
}
