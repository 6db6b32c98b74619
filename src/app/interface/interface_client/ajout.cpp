#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/client/panier.h"
#include "core_logic/format/ligne.h"
#include "interface/interface_client/interface_client.h"
#include "interface/interface_client/invites_panier.h"
#include "interface/interface_client/lecture_cle.h"
#include "interface/interface_client/lecture_quantite.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

constexpr std::string_view REFERENCE_INCONNUE =
    "ERREUR : Article non trouvé. Veuillez entrer une référence valide : ";

// A line's own figures, each one single-precision product.
struct FiguresLigne {
    float poids;
    float volume;
    float prix;
};

// Warns about each limit that this line alone exceeds; the line is added regardless.
void avertir_depassements(const FiguresLigne& l, float volume_max, float charge_max, float budget) {
    float charge = l.poids > charge_max ? l.poids - charge_max : 0.0f;
    float vol = l.volume > volume_max ? l.volume - volume_max : 0.0f;
    float montant = budget > 0 && l.prix > budget ? l.prix - budget : 0.0f;
    if (charge == 0 && vol == 0 && montant == 0)
        return;
    afficher("Attention : \n");
    if (charge != 0)
        imprimer<"\tDépassement de la charge autorisée de %.2f kg \n">(charge);
    if (vol != 0)
        imprimer<"\tDépassement du volume autorisé de %.2f litres \n">(vol);
    if (montant != 0)
        imprimer<"\tDépassement du budget autorisé de %.2f euros \n">(montant);
    afficher("\n");
}

// The cart's references, then the new line's figures against the limits.
void afficher_recap_ligne(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                          std::int32_t reference, std::int32_t q, float poids, float volume,
                          float prix, const FiguresLigne& l, float pot, float volume_max,
                          float charge_max) {
    afficher("Contenu du panier : ");
    for (std::int32_t i = 0; i < nb_panier; ++i)
        imprimer<"%d ">(panier_ref[i]);
    afficher("\n");
    imprimer<"Référence : %d\nQuantité : %d\n">(reference, q);
    afficher("Récap :\n");
    afficher("Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot   Cagnotte\n");
    imprimer<"%d   %d     %.2f        %.2f      %.2f     %.2f           %.2f      %.2f      "
             "%.2f\n">(reference, q, poids, volume, prix, l.poids, l.volume, l.prix, pot);
    imprimer<"Prix total à payer: %.2f euros\n">(l.prix);
    imprimer<"Cagnotte totale : %.2f euros\n">(pot);
    imprimer<"Volume utilise : %.2f litres\n">(l.volume);
    imprimer<"Volume restant : %.2f litres\n">(volume_max - l.volume);
    imprimer<"Charge Actuelle: %.2f kg\n">(l.poids);
    imprimer<"Charge restante: %.2f kg\n">(charge_max - l.poids);
}

}  // namespace

void ajouter_article_au_panier(Console& console, std::int32_t num_session,
                               Vue<const std::int32_t> ref, Vue<const float> poids,
                               Vue<const float> volume, Vue<const float> prix,
                               Vue<const std::int32_t> num_client, Vue<float> cagnotte,
                               float volume_max, float charge_max, float budget,
                               std::int32_t nb_articles, std::int32_t nb_clients,
                               Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                               std::int32_t& nb_panier) {
    if (nb_articles <= 0) {
        afficher("ERREUR : Aucun article disponible.\n");
        return;
    }
    if (nb_panier >= CAPACITE) {
        afficher("ERREUR : Le panier est plein.\n");
        return;
    }
    std::int32_t r = lire_cle_connue(console, INVITE_REFERENCE, REFERENCE_INCONNUE,
                                     trouver_index_article, ref, nb_articles);
    const std::int32_t c = trouver_index_client(num_session, num_client, nb_clients);
    const std::int32_t q = lire_quantite(console, prix[r], [&](std::int32_t n) {
        return c >= 0 ? cagnotte_ajustee(cagnotte[c], prix[r] * static_cast<float>(n),
                                         TAUX_CAGNOTTE)
                      : 0.0f;
    });
    const float fq = static_cast<float>(q);
    const FiguresLigne l{poids[r] * fq, volume[r] * fq, prix[r] * fq};
    avertir_depassements(l, volume_max, charge_max, budget);
    if (c >= 0)
        cagnotte[c] = cagnotte_ajustee(cagnotte[c], l.prix, TAUX_CAGNOTTE);
    panier_ref[nb_panier] = ref[r];
    panier_qte[nb_panier] = q;
    ++nb_panier;
    afficher_recap_ligne(panier_ref, nb_panier, ref[r], q, poids[r], volume[r], prix[r], l,
                         c >= 0 ? cagnotte[c] : 0.0f, volume_max, charge_max);
}

}  // namespace boutique
