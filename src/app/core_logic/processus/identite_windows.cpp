#include "core_logic/processus/identite.h"

namespace boutique {

// Windows has no set-id bits and no root to give up: a run always works with its own
// user's rights.
bool lance_en_set_id() { return false; }

bool lance_avec_privileges() { return false; }

PriseIdentite prendre_identite(const DossierDonnee&) { return {}; }

bool lance_en_root() { return false; }

PriseIdentite prendre_identite_du_nouveau(const DossierDonnee&, bool) { return {}; }

}  // namespace boutique
