// The customer interface: session set-up, menu loop, cart screens, summary and checkout.
#pragma once

#include "interface/saisie/console.h"

namespace boutique {

// Runs the whole shopping session, from loading the tables to choice 9.
void global_client(Console& console);

}  // namespace boutique
