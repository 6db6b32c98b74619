// The catalogue file donnee/articles.txt.
#include "core_logic/fichiers/fichier_table.h"
#include "core_logic/responsable/responsable.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN = "donnee/articles.txt";
// One %d then three %.2f, matching the tuple passed with it: 12, 1.5, 0.25 and 2.346 are written
// as 12, 1.50, 0.25 and 2.35.
constexpr const char* FORMAT = "\t %d\t  %.2f\t %.2f\t %.2f\n";

}  // namespace

// Reads records "%d %f %f %f" until the end, an unreadable record or a full table.
std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite, ChargementArticles& charge) {
    // The tuple's order is the record's column order: it must stay the same here and in
    // sauvegardArticles, or a save would swap columns.
    return charger_table(donnee, CHEMIN, std::tuple(ref, poids, volume, prix), capacite, charge);
}

// For callers that will not save: charge ends with this call, while sauvegardArticles has to be
// given one.
std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite) {
    ChargementArticles charge;
    return chargementArticles(donnee, ref, poids, volume, prix, capacite, charge);
}

std::int32_t sauvegardArticles(const DossierDonnee& donnee, Vue<const std::int32_t> ref,
                               Vue<const float> poids, Vue<const float> volume,
                               Vue<const float> prix, std::int32_t nb_articles,
                               const ChargementArticles& charge) {
    // The call needs both objects, but they are dropped on return; only bilan goes on to
    // signaler_sauvegarde, which gives the result.
    FusionArticles fusion;
    CagnottesGardees gardees;
    const BilanSauvegarde bilan =
        sauvegarder_table(donnee, CHEMIN, FORMAT, std::tuple(ref, poids, volume, prix),
                          nb_articles, charge, fusion, gardees);
    return signaler_sauvegarde(CHEMIN, bilan, LigneEchec::ProblemeOuverture);
}

}  // namespace boutique
