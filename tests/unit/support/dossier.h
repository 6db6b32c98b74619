// A fixture for tests that touch the data files: each test runs in a fresh folder that
// holds an empty donnee/, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include "dossier_temporaire.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace boutique::essai {

class AvecDossierDonnee : public ::testing::Test {
protected:
    void SetUp() override {
        ancien_ = std::filesystem::current_path();
        ASSERT_TRUE(dossier_.cree());
        std::filesystem::current_path(dossier_.chemin());
        std::filesystem::create_directory("donnee");
    }
    void TearDown() override { std::filesystem::current_path(ancien_); }

    static void ecrire(const std::string& chemin, const std::string& contenu) {
        std::ofstream(chemin, std::ios::binary) << contenu;
    }
    static std::string lire(const std::string& chemin) {
        std::ifstream f(chemin, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // The names in donnee/, sorted.
    static std::vector<std::string> contenu_donnee() {
        std::vector<std::string> noms;
        for (const auto& e : std::filesystem::directory_iterator("donnee"))
            noms.push_back(e.path().filename().string());
        std::sort(noms.begin(), noms.end());
        return noms;
    }

    std::filesystem::path ancien_;
    DossierTemporaire dossier_{"boutique-essai"};
};

}  // namespace boutique::essai
