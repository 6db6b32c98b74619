#include "core_logic/tables/fusion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <type_traits>
#include <utility>

namespace boutique {

namespace {

constexpr std::int32_t AUCUNE = -1;

// Which rows of the three tables make one merged row; AUCUNE where a table has none.
struct LigneFusion {
    std::int32_t base;
    std::int32_t nous;
    std::int32_t eux;
};

struct PlanFusion {
    std::array<LigneFusion, CAPACITE_FUSION> lignes;
    std::int32_t nb;
};

using Cles = std::span<const std::int32_t>;

Cles cles(const Colonne<std::int32_t>& colonne, std::int32_t nb) {
    return Cles(colonne).first(static_cast<std::size_t>(std::clamp(nb, 0, CAPACITE)));
}

// How many rows before row i carry the same key.
std::int32_t rang(Cles c, std::size_t i) {
    const auto avant = c.first(i);
    return static_cast<std::int32_t>(std::count(avant.begin(), avant.end(), c[i]));
}

void ajouter(PlanFusion& plan, std::int32_t base, std::int32_t nous, std::int32_t eux) {
    plan.lignes[static_cast<std::size_t>(plan.nb++)] = {base, nous, eux};
}

// The row of the rang-th occurrence of cle, or AUCUNE.
std::int32_t trouver(Cles c, std::int32_t cle, std::int32_t rang_voulu) {
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i] == cle && rang_voulu-- == 0)
            return static_cast<std::int32_t>(i);
    return AUCUNE;
}

// Rows follow eux's order, then the rows only nous holds.
void planifier(Cles base, Cles nous, Cles eux, PlanFusion& plan) {
    plan.nb = 0;
    for (std::size_t j = 0; j < eux.size(); ++j) {
        std::int32_t r = rang(eux, j);
        std::int32_t b = trouver(base, eux[j], r);
        std::int32_t n = trouver(nous, eux[j], r);
        if (b != AUCUNE && n == AUCUNE)
            continue;  // deleted by this session
        if (b == AUCUNE && n != AUCUNE)
            ajouter(plan, AUCUNE, n, AUCUNE);  // both added this key: ours in theirs' place
        else
            ajouter(plan, b, n, static_cast<std::int32_t>(j));
    }
    for (std::size_t i = 0; i < nous.size(); ++i) {
        std::int32_t r = rang(nous, i);
        // Matched with the base (merged or deleted by the other run), or placed above.
        if (trouver(base, nous[i], r) != AUCUNE || trouver(eux, nous[i], r) != AUCUNE)
            continue;
        ajouter(plan, AUCUNE, static_cast<std::int32_t>(i), AUCUNE);
    }
}

// Bit for bit: 0 and -0 are written differently ("0.00", "-0.00"), so they differ here.
bool meme(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool meme(std::int32_t a, std::int32_t b) { return a == b; }

// The side that changed the field wins; when both did, this session.
template <class T>
T champ(T base, T nous, T eux) {
    return meme(nous, base) ? eux : nous;
}

// Both changes to a pot count: the other run's credit is not undone by this one's. No
// file may hold "inf": past the largest float the pot keeps eux's (garde is then true).
float cagnotte(float base, float nous, float eux, bool& garde) {
    garde = false;
    if (meme(nous, base))
        return eux;
    if (meme(eux, base))
        return nous;
    float ecart = nous - base;
    float somme = eux + ecart;
    garde = !std::isfinite(somme);
    return garde ? eux : somme;
}

std::size_t indice(std::int32_t i) { return static_cast<std::size_t>(i); }

template <class T>
T combiner(Regle regle, T base, T nous, T eux, bool& garde) {
    if constexpr (std::is_same_v<T, float>) {
        if (regle == Regle::Somme) {
            bool ici = false;
            const float somme = cagnotte(base, nous, eux, ici);
            garde = garde || ici;
            return somme;
        }
    }
    return regle == Regle::Cle ? eux : champ(base, nous, eux);
}

// Row s of fusion from one plan row: copied from the one side that has it, or merged
// column by column.
template <class Table, class Fusion, std::size_t... I>
bool fusionner_ligne(const Table& base, const Table& nous, const Table& eux, const LigneFusion& l,
                     Fusion& fusion, std::size_t s, std::index_sequence<I...>) {
    auto f = colonnes(fusion);
    if (l.base == AUCUNE) {
        const auto t = colonnes(l.nous != AUCUNE ? nous : eux);
        const std::size_t i = indice(l.nous != AUCUNE ? l.nous : l.eux);
        ((std::get<I>(f)[s] = std::get<I>(t)[i]), ...);
        return false;
    }
    const auto r = regles(base);
    const auto b = colonnes(base), n = colonnes(nous), e = colonnes(eux);
    const std::size_t ib = indice(l.base), in = indice(l.nous), ie = indice(l.eux);
    bool garde = false;
    ((std::get<I>(f)[s] = combiner(r[I], std::get<I>(b)[ib], std::get<I>(n)[in],
                                   std::get<I>(e)[ie], garde)),
     ...);
    return garde;
}

template <class Table, class Fusion>
void fusionner_table(const Table& base, const Table& nous, const Table& eux, Fusion& fusion,
                     CagnottesGardees& gardees) {
    gardees.nb = 0;
    PlanFusion plan;
    planifier(cles(std::get<0>(colonnes(base)), nombre(base)),
              cles(std::get<0>(colonnes(nous)), nombre(nous)),
              cles(std::get<0>(colonnes(eux)), nombre(eux)), plan);
    constexpr std::size_t COLONNES = std::tuple_size_v<decltype(colonnes(base))>;
    for (std::int32_t k = 0; k < plan.nb; ++k) {
        if (fusionner_ligne(base, nous, eux, plan.lignes[indice(k)], fusion, indice(k),
                            std::make_index_sequence<COLONNES>{}))
            gardees.ligne[indice(gardees.nb++)] = k;
    }
    nombre(fusion) = plan.nb;
}

}  // namespace

void fusionner(const TableArticles& base, const TableArticles& nous, const TableArticles& eux,
               FusionArticles& fusion, CagnottesGardees& gardees) {
    fusionner_table(base, nous, eux, fusion, gardees);
}

void fusionner(const TableClients& base, const TableClients& nous, const TableClients& eux,
               FusionClients& fusion, CagnottesGardees& gardees) {
    fusionner_table(base, nous, eux, fusion, gardees);
}

}  // namespace boutique
