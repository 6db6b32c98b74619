// The three in-memory tables: parallel fixed columns plus a separate row count.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace boutique {

inline constexpr std::int32_t CAPACITE = 100;
inline constexpr double TAUX_CAGNOTTE = 0.1;

inline constexpr std::int32_t ETAT_ACTIF = 0;
inline constexpr std::int32_t ETAT_SUSPENDU = 1;

template <class T>
using Colonne = std::array<T, CAPACITE>;

// A column handed to an operation: the whole fixed storage, read or changed in place.
template <class T>
using Vue = std::span<T, CAPACITE>;

// Rows at or past the count hold nothing the program wrote: the columns are not cleared.
struct TableArticles {
    Colonne<std::int32_t> ref;
    Colonne<float> poids;
    Colonne<float> volume;
    Colonne<float> prix;
    std::int32_t nb_articles;
};

struct TableClients {
    Colonne<std::int32_t> num_client;
    Colonne<float> cagnotte;
    Colonne<std::int32_t> etat;
    std::int32_t nb_clients;
};

struct Panier {
    Colonne<std::int32_t> panier_ref;
    Colonne<std::int32_t> panier_qte;
    std::int32_t nb_panier;
};

}  // namespace boutique
