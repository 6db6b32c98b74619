#include "core_logic/fichiers/fusion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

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

}  // namespace

void fusionner_articles(const TableArticles& base, const TableArticles& nous,
                        const TableArticles& eux, FusionArticles& fusion) {
    PlanFusion plan;
    planifier(cles(base.ref, base.nb_articles), cles(nous.ref, nous.nb_articles),
              cles(eux.ref, eux.nb_articles), plan);
    for (std::int32_t k = 0; k < plan.nb; ++k) {
        const LigneFusion& l = plan.lignes[indice(k)];
        const std::size_t s = indice(k);
        if (l.base == AUCUNE) {
            const TableArticles& t = l.nous != AUCUNE ? nous : eux;
            const std::size_t i = indice(l.nous != AUCUNE ? l.nous : l.eux);
            fusion.ref[s] = t.ref[i];
            fusion.poids[s] = t.poids[i];
            fusion.volume[s] = t.volume[i];
            fusion.prix[s] = t.prix[i];
            continue;
        }
        const std::size_t b = indice(l.base), n = indice(l.nous), e = indice(l.eux);
        fusion.ref[s] = eux.ref[e];
        fusion.poids[s] = champ(base.poids[b], nous.poids[n], eux.poids[e]);
        fusion.volume[s] = champ(base.volume[b], nous.volume[n], eux.volume[e]);
        fusion.prix[s] = champ(base.prix[b], nous.prix[n], eux.prix[e]);
    }
    fusion.nb_articles = plan.nb;
}

void fusionner_clients(const TableClients& base, const TableClients& nous,
                       const TableClients& eux, FusionClients& fusion,
                       CagnottesGardees& gardees) {
    gardees.nb = 0;
    PlanFusion plan;
    planifier(cles(base.num_client, base.nb_clients), cles(nous.num_client, nous.nb_clients),
              cles(eux.num_client, eux.nb_clients), plan);
    for (std::int32_t k = 0; k < plan.nb; ++k) {
        const LigneFusion& l = plan.lignes[indice(k)];
        const std::size_t s = indice(k);
        if (l.base == AUCUNE) {
            const TableClients& t = l.nous != AUCUNE ? nous : eux;
            const std::size_t i = indice(l.nous != AUCUNE ? l.nous : l.eux);
            fusion.num_client[s] = t.num_client[i];
            fusion.cagnotte[s] = t.cagnotte[i];
            fusion.etat[s] = t.etat[i];
            continue;
        }
        const std::size_t b = indice(l.base), n = indice(l.nous), e = indice(l.eux);
        fusion.num_client[s] = eux.num_client[e];
        bool garde = false;
        fusion.cagnotte[s] = cagnotte(base.cagnotte[b], nous.cagnotte[n], eux.cagnotte[e], garde);
        if (garde)
            gardees.ligne[indice(gardees.nb++)] = k;
        fusion.etat[s] = champ(base.etat[b], nous.etat[n], eux.etat[e]);
    }
    fusion.nb_clients = plan.nb;
}

void garder_base(const TableArticles& chargee, TableArticles& base) {
    const std::int32_t nb = std::clamp(chargee.nb_articles, 0, CAPACITE);
    std::copy_n(chargee.ref.begin(), nb, base.ref.begin());
    std::copy_n(chargee.poids.begin(), nb, base.poids.begin());
    std::copy_n(chargee.volume.begin(), nb, base.volume.begin());
    std::copy_n(chargee.prix.begin(), nb, base.prix.begin());
    base.nb_articles = chargee.nb_articles;
}

void garder_base(const TableClients& chargee, TableClients& base) {
    const std::int32_t nb = std::clamp(chargee.nb_clients, 0, CAPACITE);
    std::copy_n(chargee.num_client.begin(), nb, base.num_client.begin());
    std::copy_n(chargee.cagnotte.begin(), nb, base.cagnotte.begin());
    std::copy_n(chargee.etat.begin(), nb, base.etat.begin());
    base.nb_clients = chargee.nb_clients;
}

}  // namespace boutique
