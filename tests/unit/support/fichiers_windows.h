// What the Windows tests of the file layer share: other processes (a program holding a
// file of donnee\, a run of boutique.exe) and a fixture that saves two known customers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <windows.h>

#include "core_logic/client/client.h"
#include "support/donnees.h"

namespace boutique::essai {

using namespace std::chrono_literals;

// A file named beside this test program, or in a folder above it (boutique.exe).
inline std::wstring programme_voisin(const wchar_t* nom) {
    wchar_t chemin[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, chemin, MAX_PATH);
    std::wstring dossier(chemin, n);
    for (int niveau = 0; niveau < 4; ++niveau) {
        dossier.resize(dossier.find_last_of(L'\\') == std::wstring::npos
                           ? 0
                           : dossier.find_last_of(L'\\'));
        std::wstring candidat = dossier + L"\\" + nom;
        if (::GetFileAttributesW(candidat.c_str()) != INVALID_FILE_ATTRIBUTES)
            return candidat;
    }
    return nom;
}

// Another process, its standard input a pipe that this side closes to end it.
class Processus {
public:
    // sortie and erreur: inheritable handles, or null for none.
    bool lancer(std::wstring ligne, HANDLE sortie, HANDLE erreur,
                SECURITY_ATTRIBUTES* securite = nullptr) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE lecture = nullptr;
        if (::CreatePipe(&lecture, &entree_, &heritable, 0) == 0)
            return false;
        ::SetHandleInformation(entree_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = lecture;
        si.hStdOutput = sortie;
        si.hStdError = erreur;
        const bool lance = ::CreateProcessW(nullptr, ligne.data(), securite, nullptr, TRUE,
                                            CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi_) != 0;
        ::CloseHandle(lecture);
        return lance;
    }
    // Gives it these bytes, then the end of its input.
    void donner(const std::string& octets) {
        DWORD ecrits = 0;
        ::WriteFile(entree_, octets.data(), static_cast<DWORD>(octets.size()), &ecrits, nullptr);
        ::CloseHandle(entree_);
        entree_ = nullptr;
    }
    // Ends its input and waits for it to exit; its exit code, or -1.
    int finir() {
        if (entree_ != nullptr)
            ::CloseHandle(entree_), entree_ = nullptr;
        if (pi_.hProcess == nullptr)
            return -1;
        if (::WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0)
            ::TerminateProcess(pi_.hProcess, 99);
        DWORD code = 0;
        ::GetExitCodeProcess(pi_.hProcess, &code);
        ::CloseHandle(pi_.hProcess);
        ::CloseHandle(pi_.hThread);
        pi_ = {};
        return static_cast<int>(code);
    }
    DWORD pid() const { return pi_.dwProcessId; }
    ~Processus() { finir(); }

private:
    HANDLE entree_ = nullptr;
    PROCESS_INFORMATION pi_{};
};

// essai_tenir.exe holding a file (or nothing) until libere; tient() once it said so.
class AutreProgramme {
public:
    AutreProgramme(const std::string& mode, const std::string& fichier,
                   SECURITY_ATTRIBUTES* securite = nullptr) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE lecture = nullptr, ecriture = nullptr;
        if (::CreatePipe(&lecture, &ecriture, &heritable, 0) == 0)
            return;
        ::SetHandleInformation(lecture, HANDLE_FLAG_INHERIT, 0);
        std::wstring ligne = L"\"" + programme_voisin(L"essai_tenir.exe") + L"\" " +
                             std::wstring(mode.begin(), mode.end()) + L" " +
                             std::wstring(fichier.begin(), fichier.end());
        const bool lance = processus_.lancer(ligne, ecriture, ::GetStdHandle(STD_ERROR_HANDLE),
                                             securite);
        ::CloseHandle(ecriture);
        char pret[5] = {};
        DWORD lus = 0;
        tient_ = lance && ::ReadFile(lecture, pret, 5, &lus, nullptr) != 0 && lus == 5 &&
                 std::string(pret, 5) == "pret\n";
        ::CloseHandle(lecture);
    }
    bool tient() const { return tient_; }
    DWORD pid() const { return processus_.pid(); }
    void liberer() { processus_.finir(); }

private:
    Processus processus_;
    bool tient_ = false;
};

// A run of boutique.exe in the current folder: its input given at once, its standard
// error kept in a file that can be read while it runs.
class Course {
public:
    Course(const std::string& entree, const wchar_t* journal) : journal_(journal) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &heritable, OPEN_EXISTING, 0, nullptr);
        HANDLE erreur = ::CreateFileW(journal, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &heritable, CREATE_ALWAYS, 0, nullptr);
        lance_ = processus_.lancer(L"\"" + programme_voisin(L"boutique.exe") + L"\"", nul, erreur);
        ::CloseHandle(nul);
        ::CloseHandle(erreur);
        if (lance_)
            processus_.donner(entree);
    }
    bool lance() const { return lance_; }
    std::string erreur() const {
        std::ifstream f(std::filesystem::path(journal_), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Whether its standard error shows texte within ten seconds.
    bool attendre(const std::string& texte) const {
        for (int essai = 0; essai < 500; ++essai, std::this_thread::sleep_for(20ms))
            if (erreur().find(texte) != std::string::npos)
                return true;
        return false;
    }
    int finir() { return processus_.finir(); }

private:
    std::wstring journal_;
    Processus processus_;
    bool lance_ = false;
};

class FichiersWindows : public AvecTables {
protected:
    // Loads donnee/client.txt as a session does, then makes the table two known rows.
    void remplir_deux_clients() {
        c_.nb_clients = charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte,
                                        c_.etat, CAPACITE, charge_);
        c_.num_client[0] = 1, c_.cagnotte[0] = 12.5f, c_.etat[0] = 0;
        c_.num_client[1] = 2, c_.cagnotte[1] = 0, c_.etat[1] = 1;
        c_.nb_clients = 2;
    }
    std::int32_t sauver_clients() const {
        return sauvegarde_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat,
                                  c_.nb_clients, charge_);
    }
    static std::wstring large(const std::string& chemin) {
        return std::wstring(chemin.begin(), chemin.end());
    }
    // The save of remplir_deux_clients's rows, in a thread that attendre_sauvegarde joins.
    void demarrer_sauvegarde() {
        fini_ = false;
        sauvegarde_ = std::thread([this] {
            resultat_ = sauver_clients();
            fini_ = true;
        });
    }
    std::int32_t attendre_sauvegarde() {
        sauvegarde_.join();
        return resultat_;
    }

    std::thread sauvegarde_;
    std::atomic<bool> fini_ = false;
    std::atomic<std::int32_t> resultat_ = -1;

    ChargementClients charge_{};
};

}  // namespace boutique::essai
