// The customer file donnee/client.txt.
#include <algorithm>

#include "core_logic/client/client.h"
#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/fusion.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/format/nombres.h"
#include "core_logic/lecture/conversions.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN = "donnee/client.txt";

// One record "%d %f %d", read into locals and then stored into a row of some table.
struct Enregistrement {
    std::int32_t n = 0, e = 0;
    float c = 0;

    bool lire(Flux& flux) {
        return lire_entier(flux, n) == Lecture::Ok && lire_reel(flux, c) == Lecture::Ok &&
               lire_entier(flux, e) == Lecture::Ok;
    }
    void ranger(Vue<std::int32_t> num_client, Vue<float> cagnotte, Vue<std::int32_t> etat,
                std::int32_t rang) const {
        const auto i = static_cast<std::size_t>(rang);
        num_client[i] = n;
        cagnotte[i] = c;
        etat[i] = e;
    }
};

void ecrire_client(EcritureSure& fichier, std::int32_t num, float cagnotte, std::int32_t etat) {
    fichier.ecrire_format("%d %.2f %d\n", num, static_cast<double>(cagnotte), etat);
}

// Names each customer whose pot kept the other run's amount, as every amount prints.
void signaler_cagnottes_gardees(const FusionClients& fusion, const CagnottesGardees& gardees) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(gardees.nb); ++k) {
        const auto i = static_cast<std::size_t>(gardees.ligne[k]);
        char montant[MONTANT_MAX];
        const char* fin = ecrire_montant(montant, fusion.cagnotte[i]);
        ecrire_erreur("La cagnotte du client %d dépasserait la limite : elle reste à %.*s.\n",
                      fusion.num_client[i], static_cast<int>(fin - montant), montant);
    }
}

}  // namespace

// Reads records "%d %f %d" until the end, an unreadable record or a full table.
std::int32_t charger_clients(const DossierDonnee& donnee, Vue<std::int32_t> num_client,
                             Vue<float> cagnotte, Vue<std::int32_t> etat, std::int32_t capacite,
                             ReleveChargement& releve) {
    Enregistrement lu;
    return charger_enregistrements(
        donnee, CHEMIN, capacite, [&](Flux& flux) { return lu.lire(flux); },
        [&](std::int32_t rang) { lu.ranger(num_client, cagnotte, etat, rang); }, releve);
}

std::int32_t charger_clients(const DossierDonnee& donnee, Vue<std::int32_t> num_client,
                             Vue<float> cagnotte, Vue<std::int32_t> etat, std::int32_t capacite) {
    ReleveChargement releve;
    return charger_clients(donnee, num_client, cagnotte, etat, capacite, releve);
}

// Under the folder's lock: the rows with "%d %.2f %d\n", merged with the file when
// another run replaced it since the load, then the part of the file no load took.
std::int32_t sauvegarde_clients(const DossierDonnee& donnee, Vue<const std::int32_t> num_client,
                                Vue<const float> cagnotte, Vue<const std::int32_t> etat,
                                std::int32_t nb_clients, const TableClients& base,
                                const ReleveChargement& releve) {
    TableClients eux;
    Enregistrement lu;
    // The merge of the last attempt, the one that reached the disk.
    FusionClients fusion;
    CagnottesGardees gardees;
    gardees.nb = 0;
    auto relire = [&](Relecture& relue) {
        eux.nb_clients = relue.lire(
            CAPACITE, [&](Flux& flux) { return lu.lire(flux); },
            [&](std::int32_t rang) { lu.ranger(eux.num_client, eux.cagnotte, eux.etat, rang); });
        return 0;
    };
    auto ecrire = [&](EcritureSure& fichier, const Relecture& relue) {
        const PlanEcriture plan = planifier_ecriture(releve, relue);
        gardees.nb = 0;
        if (plan.fusion) {
            TableClients nous;
            nous.nb_clients = std::clamp(nb_clients, 0, CAPACITE);
            std::copy_n(num_client.begin(), nous.nb_clients, nous.num_client.begin());
            std::copy_n(cagnotte.begin(), nous.nb_clients, nous.cagnotte.begin());
            std::copy_n(etat.begin(), nous.nb_clients, nous.etat.begin());
            fusionner_clients(base, nous, eux, fusion, gardees);
            for (std::size_t i = 0; i < static_cast<std::size_t>(fusion.nb_clients); ++i)
                ecrire_client(fichier, fusion.num_client[i], fusion.cagnotte[i], fusion.etat[i]);
        } else {
            const auto nb = static_cast<std::size_t>(std::clamp(nb_clients, 0, CAPACITE));
            for (std::size_t i = 0; i < nb; ++i)
                ecrire_client(fichier, num_client[i], cagnotte[i], etat[i]);
        }
        return copier_reste(relue, plan.reste, fichier);
    };
    const BilanSauvegarde bilan =
        sauvegarder(donnee, CHEMIN, Protection::Partagee, Sauvegarde::Gardee, relire, ecrire);
    return signaler_sauvegarde(CHEMIN, bilan, LigneEchec::Fopen, [&] {
        signaler_cagnottes_gardees(fusion, gardees);
        return gardees.nb == 0;
    });
}

}  // namespace boutique
