#include "interface/fenetre/fenetre.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace boutique {
namespace {

// What the console's process list and the two streams say, and whether the run then waits
// for Entrée before its window closes.
struct CasFenetre {
    const char* nom;
    std::uint32_t processus;
    bool entree_console;
    bool sortie_console;
    bool garder;
};

TEST(FenetreAGarder, SeulementUneConsoleAElleSeule) {
    constexpr CasFenetre cas[] = {
        {"double-clic ou raccourci : seule dans sa console", 1, true, true, true},
        {"lancée d'une invite de commandes", 2, true, true, false},
        {"boucle du comptoir : cmd et le programme", 2, true, true, false},
        {"un script qui en lance un autre", 3, true, true, false},
        {"pas de console du tout", 0, false, false, false},
        {"seule, sortie redirigée vers un fichier", 1, true, false, false},
        {"seule, entrée redirigée depuis un fichier", 1, false, true, false},
        {"seule, les deux redirigées", 1, false, false, false},
    };
    for (const CasFenetre& c : cas)
        EXPECT_EQ(fenetre::a_garder(c.processus, c.entree_console, c.sortie_console), c.garder)
            << c.nom;
}

}  // namespace
}  // namespace boutique
