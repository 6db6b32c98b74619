// The Windows side of plafond_posix.cpp: Windows has no limit on the size of the files a
// process writes, so a test there has only the time limit of ctest; the rest works the same.
#include "plafond.h"

#include <cstdio>
#include <filesystem>
#include <io.h>
#include <system_error>

namespace boutique::essai {

std::string dossier_des_temporaires() { return std::filesystem::temp_directory_path().string(); }

// tmpfile removes the file when it is closed, as the unlinked file of the POSIX side.
void sortie_vers_un_fichier() {
    std::FILE* fichier = std::tmpfile();
    if (fichier != nullptr)
        ::_dup2(::_fileno(fichier), 1);
}

bool rogner_si_plafond(const std::string& chemin) {
    std::error_code ec;
    const auto taille = std::filesystem::file_size(chemin, ec);
    if (ec || taille < PLAFOND_SORTIE)
        return false;
    std::filesystem::resize_file(chemin, DEBUT_GARDE, ec);
    return true;
}

}  // namespace boutique::essai
