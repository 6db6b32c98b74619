// A fixture for tests that touch the data files: each test runs in a fresh folder that
// holds an empty donnee/, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
        char modele[] = "/tmp/boutique-essai-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
        std::filesystem::current_path(dossier_);
        std::filesystem::create_directory("donnee");
    }
    void TearDown() override {
        std::filesystem::current_path(ancien_);
        std::filesystem::remove_all(dossier_);
    }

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

    std::filesystem::path ancien_, dossier_;
};

}  // namespace boutique::essai
