// The customer file donnee/client.txt.
#include "core_logic/client/client.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/fichier_table.h"
#include "core_logic/format/nombres.h"

namespace boutique {

namespace {

// Passed to the load, to the save and to the report after it, so the file named in a message is
// the one that was worked on.
constexpr const char* CHEMIN = "donnee/client.txt";
// The conversions follow the order of the column tuple built in sauvegarde_clients: number, pot,
// state. A row holding 7, 12.5 and 1 becomes "7 12.50 1"; whatever a pot holds beyond two decimals
// is not in the file for the next load.
constexpr const char* FORMAT = "%d %.2f %d\n";

// Names each customer whose pot kept the other run's amount, as every amount prints.
void signaler_cagnottes_gardees(const FusionClients& fusion, const CagnottesGardees& gardees) {
    // gardees.ligne holds row indexes into the merged table, not into the session's columns, so
    // the number and the amount are both read from fusion.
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
                             ChargementClients& charge) {
    return charger_table(donnee, CHEMIN, std::tuple(num_client, cagnotte, etat), capacite, charge);
}

std::int32_t charger_clients(const DossierDonnee& donnee, Vue<std::int32_t> num_client,
                             Vue<float> cagnotte, Vue<std::int32_t> etat, std::int32_t capacite) {
    // The load record is dropped on return, so this overload suits callers that will not save:
    // sauvegarde_clients needs that record.
    ChargementClients charge;
    return charger_clients(donnee, num_client, cagnotte, etat, capacite, charge);
}

std::int32_t sauvegarde_clients(const DossierDonnee& donnee, Vue<const std::int32_t> num_client,
                                Vue<const float> cagnotte, Vue<const std::int32_t> etat,
                                std::int32_t nb_clients, const ChargementClients& charge) {
    FusionClients fusion;
    CagnottesGardees gardees;
    const BilanSauvegarde bilan =
        sauvegarder_table(donnee, CHEMIN, FORMAT, std::tuple(num_client, cagnotte, etat),
                          nb_clients, charge, fusion, gardees);
    // The lambda runs only if the file was replaced. Returning false when at least one pot was
    // kept turns an otherwise complete save into SAUVEGARDE_PARTIELLE.
    return signaler_sauvegarde(CHEMIN, bilan, LigneEchec::Fopen, [&] {
        signaler_cagnottes_gardees(fusion, gardees);
        return gardees.nb == 0;
    });
}

}  // namespace boutique
