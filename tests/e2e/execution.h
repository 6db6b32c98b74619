// Runs one program the way a transcript case needs it: in a given folder, stdin from a
// file, both output streams captured apart and capped, a bare environment and a hard time
// limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace harnais {

struct Resultat {
    std::string sortie;
    std::string erreur;
    bool demarre = false;        // false: could not start, see probleme
    bool delai_depasse = false;  // killed after the time limit
    bool plafond_atteint = false;  // stopped at the output cap; captures cut to their start
    int code = 0;                // exit status, when it exited
    int signal = 0;              // the signal that ended it, or 0
    std::string probleme;
};

struct Lancement {
    std::filesystem::path programme;
    std::filesystem::path lanceur;  // empty, or what runs programme (wine for a .exe)
    std::filesystem::path dossier;  // working directory
    std::filesystem::path entree;   // empty path: no input at all
    std::filesystem::path captures; // folder for the captured streams (outside dossier)
    std::chrono::milliseconds delai{10'000};
};

Resultat executer(const Lancement& lancement);

// "0", "3" or "signal 11": how a case's attendu/code writes an ending.
std::string fin_en_texte(const Resultat& resultat);

}  // namespace harnais
