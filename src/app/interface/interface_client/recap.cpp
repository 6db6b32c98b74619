#include <cmath>
#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/format/ligne.h"
#include "interface/interface_client/interface_client.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

struct Totaux {
    float charge = 0;
    float volume = 0;
    float prix = 0;
};

// Adds one cart line to the running totals, one single-precision fused multiply-add each.
void cumuler(Totaux& t, float poids, float volume, float prix, float q) {
    t.charge = std::fma(poids, q, t.charge);
    t.volume = std::fma(volume, q, t.volume);
    t.prix = std::fma(prix, q, t.prix);
}

// Prints one warning, the first behind "Attention : ".
template <Modele M>
void avertir(bool& premier, float depassement) {
    if (premier)
        afficher("Attention : ");
    premier = false;
    imprimer<M>(depassement);
}

// Walks the totals again, testing them after every line as they grow, so every warning
// is printed in full and in order without gathering them first.
void afficher_avertissements(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                             Vue<const std::int32_t> ref, Vue<const float> poids,
                             Vue<const float> volume, Vue<const float> prix,
                             Vue<const std::int32_t> panier_qte, float volume_max, float charge_max,
                             float budget) {
    Totaux t;
    bool premier = true;
    for (std::int32_t i = 0; i < nb_panier; ++i) {
        std::int32_t r = trouver_index_article(panier_ref[i], ref, CAPACITE);
        if (r < 0)
            continue;
        cumuler(t, poids[r], volume[r], prix[r], static_cast<float>(panier_qte[i]));
        if (t.charge > charge_max)
            avertir<"Dépassement de la charge autorisée de %.2f kg.\n">(premier,
                                                                      t.charge - charge_max);
        if (t.volume > volume_max)
            avertir<"Dépassement du volume autorisé de %.2f litres.\n">(premier,
                                                                      t.volume - volume_max);
        if (budget > 0 && t.prix > budget)
            avertir<"Dépassement du budget autorisé de %.2f euros.\n">(premier, t.prix - budget);
    }
}

}  // namespace

void affiche_recap_panier(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                          Vue<const std::int32_t> ref, Vue<const float> poids,
                          Vue<const float> volume, Vue<const float> prix,
                          Vue<const std::int32_t> panier_qte, Vue<const float> cagnotte,
                          float volume_max, float charge_max, float budget,
                          std::int32_t num_session, Vue<const std::int32_t> num_client,
                          std::int32_t nb_clients) {
    afficher("Contenu du panier : ");
    for (std::int32_t i = 0; i < nb_panier; ++i)
        imprimer<"%d ">(panier_ref[i]);
    afficher("\n");
    afficher("Récap :\n");
    afficher("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n");
    Totaux t;
    for (std::int32_t i = 0; i < nb_panier; ++i) {
        std::int32_t r = trouver_index_article(panier_ref[i], ref, CAPACITE);
        if (r < 0)
            continue;
        const float q = static_cast<float>(panier_qte[i]);
        imprimer<"%d\t %d\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\t %.2f\n">(
            panier_ref[i], panier_qte[i], poids[r], volume[r], prix[r], poids[r] * q,
            volume[r] * q, prix[r] * q);
        cumuler(t, poids[r], volume[r], prix[r], q);
    }
    std::int32_t c = trouver_index_client(num_session, num_client, nb_clients);
    imprimer<"Prix total à payer: %.2f euros\n">(t.prix);
    imprimer<"Cagnotte totale : %.2f euros\n">(c >= 0 ? cagnotte[c] : 0.0f);
    imprimer<"Volume utilise : %.2f litres\n">(t.volume);
    imprimer<"Charge Actuelle: %.2f kg\n">(t.charge);
    afficher_avertissements(panier_ref, nb_panier, ref, poids, volume, prix, panier_qte, volume_max,
                            charge_max, budget);
}

}  // namespace boutique
