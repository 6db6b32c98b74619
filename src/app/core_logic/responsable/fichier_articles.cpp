// The catalogue file donnee/articles.txt.
#include <algorithm>

#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/fusion.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/responsable/responsable.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN = "donnee/articles.txt";

// One record "%d %f %f %f", read into locals and then stored into a row of some table.
struct Enregistrement {
    std::int32_t r = 0;
    float p = 0, v = 0, x = 0;

    bool lire(Flux& flux) {
        return lire_entier(flux, r) == Lecture::Ok && lire_reel(flux, p) == Lecture::Ok &&
               lire_reel(flux, v) == Lecture::Ok && lire_reel(flux, x) == Lecture::Ok;
    }
    void ranger(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume, Vue<float> prix,
                std::int32_t rang) const {
        const auto i = static_cast<std::size_t>(rang);
        ref[i] = r;
        poids[i] = p;
        volume[i] = v;
        prix[i] = x;
    }
};

void ecrire_article(EcritureSure& fichier, std::int32_t ref, float poids, float volume,
                    float prix) {
    fichier.ecrire_format("\t %d\t  %.2f\t %.2f\t %.2f\n", ref, static_cast<double>(poids),
                          static_cast<double>(volume), static_cast<double>(prix));
}

}  // namespace

// Reads records "%d %f %f %f" until the end, an unreadable record or a full table.
std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite, ReleveChargement& releve) {
    Enregistrement lu;
    return charger_enregistrements(
        donnee, CHEMIN, capacite, [&](Flux& flux) { return lu.lire(flux); },
        [&](std::int32_t rang) { lu.ranger(ref, poids, volume, prix, rang); }, releve);
}

std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite) {
    ReleveChargement releve;
    return chargementArticles(donnee, ref, poids, volume, prix, capacite, releve);
}

// Under the folder's lock: the rows with "\t %d\t  %.2f\t %.2f\t %.2f\n", merged with
// the file when another run replaced it since the load, then the part no load took.
std::int32_t sauvegardArticles(const DossierDonnee& donnee, Vue<const std::int32_t> ref,
                               Vue<const float> poids, Vue<const float> volume,
                               Vue<const float> prix, std::int32_t nb_articles,
                               const TableArticles& base, const ReleveChargement& releve) {
    TableArticles eux;
    Enregistrement lu;
    auto relire = [&](Relecture& relue) {
        eux.nb_articles = relue.lire(
            CAPACITE, [&](Flux& flux) { return lu.lire(flux); },
            [&](std::int32_t rang) { lu.ranger(eux.ref, eux.poids, eux.volume, eux.prix, rang); });
        return 0;
    };
    auto ecrire = [&](EcritureSure& fichier, const Relecture& relue) {
        const PlanEcriture plan = planifier_ecriture(releve, relue);
        if (plan.fusion) {
            TableArticles nous;
            nous.nb_articles = std::clamp(nb_articles, 0, CAPACITE);
            std::copy_n(ref.begin(), nous.nb_articles, nous.ref.begin());
            std::copy_n(poids.begin(), nous.nb_articles, nous.poids.begin());
            std::copy_n(volume.begin(), nous.nb_articles, nous.volume.begin());
            std::copy_n(prix.begin(), nous.nb_articles, nous.prix.begin());
            FusionArticles fusion;
            fusionner_articles(base, nous, eux, fusion);
            for (std::size_t i = 0; i < static_cast<std::size_t>(fusion.nb_articles); ++i)
                ecrire_article(fichier, fusion.ref[i], fusion.poids[i], fusion.volume[i],
                               fusion.prix[i]);
        } else {
            const auto nb = static_cast<std::size_t>(std::clamp(nb_articles, 0, CAPACITE));
            for (std::size_t i = 0; i < nb; ++i)
                ecrire_article(fichier, ref[i], poids[i], volume[i], prix[i]);
        }
        return copier_reste(relue, plan.reste, fichier);
    };
    const BilanSauvegarde bilan =
        sauvegarder(donnee, CHEMIN, Protection::Partagee, Sauvegarde::Gardee, relire, ecrire);
    return signaler_sauvegarde(CHEMIN, bilan, LigneEchec::ProblemeOuverture);
}

}  // namespace boutique
