// A fresh folder under TMPDIR (else /tmp; on Windows, the temporary folder) for one test,
// removed with all it holds when the test ends, failed or not.
#pragma once

#include <gtest/gtest.h>

#include "plafond.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace boutique::essai {

class DossierTemporaire {
public:
    // prefixe names the folder, so that a leftover one tells which tests made it.
    explicit DossierTemporaire(const char* prefixe) {
#ifdef _WIN32
        // No mkdtemp: a random name, taken only when the folder is new.
        std::random_device alea;
        for (int essai = 0; essai < 100 && chemin_.empty(); ++essai) {
            auto candidat = std::filesystem::temp_directory_path() /
                            (std::string(prefixe) + "-" + std::to_string(alea()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidat, ec))
                chemin_ = candidat;
        }
        if (chemin_.empty())
            ADD_FAILURE() << "no temporary folder for " << prefixe;
#else
        std::string modele = dossier_des_temporaires() + "/" + prefixe + "-XXXXXX";
        if (::mkdtemp(modele.data()) != nullptr)
            chemin_ = modele;
        else
            ADD_FAILURE() << "mkdtemp " << modele << ": " << std::strerror(errno);
#endif
    }
    ~DossierTemporaire() {
        std::error_code ignoree;
        if (!chemin_.empty())
            std::filesystem::remove_all(chemin_, ignoree);
    }
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;

    bool cree() const { return !chemin_.empty(); }
    const std::filesystem::path& chemin() const { return chemin_; }

private:
    std::filesystem::path chemin_;
};

}  // namespace boutique::essai
