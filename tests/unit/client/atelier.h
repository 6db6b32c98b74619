// Test bench for the customer side: small tables filled row by row, and the screen runner.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core_logic/tables/tables.h"
#include "support/ecran.h"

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

}  // namespace boutique::essai
