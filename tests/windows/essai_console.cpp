// Runs boutique.exe on this console and reports the console's settings before, while the
// password is typed, and after the run was interrupted: echo (ENABLE_ECHO_INPUT) and the
// output code page. The keys come from outside (tmux): digits, the hidden word, Ctrl-C.
//   essai_console.exe BOUTIQUE.EXE    (in the shop folder; exit 77: no console here)
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

BOOL WINAPI survivre(DWORD) { return TRUE; }  // this process outlives the Ctrl-C

bool echo_de(HANDLE entree) {
    DWORD mode = 0;
    return ::GetConsoleMode(entree, &mode) != 0 && (mode & ENABLE_ECHO_INPUT) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::_setmode(2, _O_BINARY);  // the log is read on Linux: "\n" line ends
    HANDLE entree = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (argc != 2 || ::GetConsoleMode(entree, &mode) == 0) {
        std::fprintf(stderr, "pas de console\n");
        return 77;
    }
    const UINT page_avant = ::GetConsoleOutputCP();
    std::fprintf(stderr, "avant echo=%d page=%u\n", echo_de(entree), page_avant);
    // Not SetConsoleCtrlHandler(NULL, TRUE): the child would inherit it and ignore Ctrl-C.
    ::SetConsoleCtrlHandler(survivre, TRUE);
    std::string ligne = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessA(nullptr, ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                         &pi) == 0) {
        std::fprintf(stderr, "CreateProcess: %lu\n", ::GetLastError());
        return 2;
    }
    std::fprintf(stderr, "lance\n");
    // The password prompt turns echo off: wait for it (the keys come from outside).
    bool muet = false;
    for (int i = 0; i < 300 && !(muet = !echo_de(entree)); ++i)
        ::Sleep(100);
    std::fprintf(stderr, "pendant echo=%d page=%u\nPRET\n", !muet, ::GetConsoleOutputCP());
    const DWORD attente = ::WaitForSingleObject(pi.hProcess, 30000);
    std::fprintf(stderr, "fin=%d\napres echo=%d page=%u\n", attente == WAIT_OBJECT_0,
                 echo_de(entree), ::GetConsoleOutputCP());
    return 0;
}
