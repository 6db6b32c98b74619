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
// The tables hold CAPACITE rows; only a merge of two saves needs more (see fusion.h).
template <std::int32_t N>
struct LignesArticles {
    std::array<std::int32_t, N> ref;
    std::array<float, N> poids;
    std::array<float, N> volume;
    std::array<float, N> prix;
    std::int32_t nb_articles;
};
using TableArticles = LignesArticles<CAPACITE>;

template <std::int32_t N>
struct LignesClients {
    std::array<std::int32_t, N> num_client;
    std::array<float, N> cagnotte;
    std::array<std::int32_t, N> etat;
    std::int32_t nb_clients;
};
using TableClients = LignesClients<CAPACITE>;

struct Panier {
    Colonne<std::int32_t> panier_ref;
    Colonne<std::int32_t> panier_qte;
    std::int32_t nb_panier;
};

}  // namespace boutique
