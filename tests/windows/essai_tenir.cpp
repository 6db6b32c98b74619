// Plays another program that holds a file of the shop folder, for the unit tests: opens
// the file as that program would, writes "pret\n" on standard output, then keeps it until
// standard input ends (the test closes its end), and exits.
//   essai_tenir.exe MODE FICHIER
//     ouvert      read and write, without letting it be deleted or renamed (a spreadsheet)
//     effacement  opened for its attributes and marked for deletion, so that the name stays
//                 but cannot be opened again until this process lets go (an indexer)
//   essai_tenir.exe attendre     nothing held: a process alive until its input ends
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace {

HANDLE tenir(const char* mode, const char* fichier) {
    constexpr DWORD TOUT = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (std::strcmp(mode, "ouvert") == 0)
        return ::CreateFileA(fichier, GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (std::strcmp(mode, "effacement") == 0) {
        HANDLE h = ::CreateFileA(fichier, FILE_READ_ATTRIBUTES | DELETE, TOUT, nullptr, OPEN_ALWAYS,
                                 0, nullptr);
        FILE_DISPOSITION_INFO effacer{TRUE};
        if (h != INVALID_HANDLE_VALUE &&
            ::SetFileInformationByHandle(h, FileDispositionInfo, &effacer, sizeof effacer) == 0) {
            ::CloseHandle(h);
            return INVALID_HANDLE_VALUE;
        }
        return h;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int main(int argc, char** argv) {
    HANDLE tenu = nullptr;
    if (argc == 3) {
        tenu = tenir(argv[1], argv[2]);
        if (tenu == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "essai_tenir : %s %s impossible (erreur %lu)\n", argv[1], argv[2],
                         ::GetLastError());
            return 1;
        }
    } else if (argc != 2 || std::strcmp(argv[1], "attendre") != 0) {
        std::fprintf(stderr, "usage : essai_tenir.exe ouvert|effacement FICHIER | attendre\n");
        return 2;
    }
    ::_setmode(1, _O_BINARY);  // "pret\n", not "pret\r\n"
    std::fputs("pret\n", stdout);
    std::fflush(stdout);
    char octet;
    while (std::fread(&octet, 1, 1, stdin) == 1) {
    }
    if (tenu != nullptr)
        ::CloseHandle(tenu);
    return 0;
}
