// Tables for the tests that save them, and the saves of a table that no load preceded, as
// when its file was missing at the start.
#pragma once

#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/responsable/responsable.h"
#include "support/dossier.h"

namespace boutique::essai {

inline constexpr const char* ARTICLES_CANONIQUES =
    "\t 1001\t  1.50\t 2.00\t 3.99\n"
    "\t 1002\t  10.00\t 12.25\t 0.50\n";

// A fresh folder holding an empty donnee/, and one empty table of each kind.
class AvecTables : public AvecDossierDonnee {
protected:
    TableArticles a_{};
    TableClients c_{};
};

inline std::int32_t sauver(const TableArticles& a) {
    return sauvegardArticles(DossierDonnee("donnee"), a.ref, a.poids, a.volume, a.prix,
                             a.nb_articles, ChargementArticles{});
}

inline std::int32_t sauver(const TableClients& c) {
    return sauvegarde_clients(DossierDonnee("donnee"), c.num_client, c.cagnotte, c.etat,
                              c.nb_clients, ChargementClients{});
}

}  // namespace boutique::essai
