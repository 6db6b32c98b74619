// Test bench for the customer side: small tables filled row by row, and a screen run
// on a given input with its standard output captured.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"
#include "support/entree.h"

namespace boutique::essai {

struct Magasin {
    TableArticles a{};
    TableClients c{};
    Panier p{};

    void article(std::int32_t ref, float poids, float volume, float prix) {
        const std::int32_t i = a.nb_articles++;
        a.ref[i] = ref;
        a.poids[i] = poids;
        a.volume[i] = volume;
        a.prix[i] = prix;
    }
    void client(std::int32_t num, float pot, std::int32_t etat = ETAT_ACTIF) {
        const std::int32_t i = c.nb_clients++;
        c.num_client[i] = num;
        c.cagnotte[i] = pot;
        c.etat[i] = etat;
    }
    void ligne(std::int32_t ref, std::int32_t q) {
        const std::int32_t i = p.nb_panier++;
        p.panier_ref[i] = ref;
        p.panier_qte[i] = q;
    }
};

struct Dialogue {
    std::string sortie;
    std::string reste;  // input the screen left unread
};

// The console ends the run at the end of the input; inside a test that exit must not
// pass for a success.
inline bool& ecran_en_cours() {
    static bool en_cours = false;
    return en_cours;
}

inline void refuser_sortie_prematuree() {
    if (ecran_en_cours()) {
        static constexpr char message[] = "\nthe screen read past the end of its input\n";
        [[maybe_unused]] auto n = ::write(2, message, sizeof message - 1);
        ::_exit(1);
    }
}

// Runs ecran(console) with standard input holding exactly entree.
template <class Ecran>
Dialogue dialoguer(const std::string& entree, Ecran&& ecran) {
    static const bool garde = (std::atexit(refuser_sortie_prematuree), true);
    (void)garde;
    Entree tube(entree);
    Dialogue d;
    {
        Console console(tube.fd());
        ::testing::internal::CaptureStdout();
        ecran_en_cours() = true;
        ecran(console);
        ecran_en_cours() = false;
        std::fflush(stdout);
        d.sortie = ::testing::internal::GetCapturedStdout();
        d.reste = reste(console);
    }
    return d;
}

}  // namespace boutique::essai
