// A fresh folder under TMPDIR (else /tmp) for one test, removed with all it holds when the test ends,
// failed or not.
#pragma once

#include <gtest/gtest.h>

#include "plafond.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace boutique::essai {

class DossierTemporaire {
public:
    // prefixe names the folder, so that a leftover one tells which tests made it.
    explicit DossierTemporaire(const char* prefixe) {
        std::string modele = dossier_des_temporaires() + "/" + prefixe + "-XXXXXX";
        if (::mkdtemp(modele.data()) != nullptr)
            chemin_ = modele;
        else
            ADD_FAILURE() << "mkdtemp " << modele << ": " << std::strerror(errno);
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
