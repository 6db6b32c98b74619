// Placeholder until the customer screens exist.
#include "interface/interface_client/interface_client.h"

namespace boutique {

void global_client(Console&) {}

}  // namespace boutique
