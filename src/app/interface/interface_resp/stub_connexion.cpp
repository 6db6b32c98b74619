// Placeholder until the manager screens exist.
#include "interface/interface_resp/interface_resp.h"

namespace boutique {

std::int32_t affichageConnexion(Console&) { return MDP_INCORRECT; }
void global_resp(Console&) {}

}  // namespace boutique
