#include "core_logic/processus/identite.h"

namespace boutique {

// Windows has no set-id bits and no root to give up: a run always works with its own
// user's rights.
bool lance_en_set_id() { return false; }

bool lance_avec_privileges() { return false; }

bool travailler_comme_proprietaire(const DossierDonnee&) { return true; }

bool lance_en_root() { return false; }

bool travailler_comme_proprietaire_du_nouveau(const DossierDonnee&, bool) { return true; }

}  // namespace boutique
