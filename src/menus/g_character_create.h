// Character creation's choices per client slot, read when a client's player is created.
#pragma once
#include "core/ec_strings.h"
#include "player/player_defs.h"
#include "units/g_client.h"

extern safestring player_names[max_clients];    // names entered
extern player_look_data cc_looks[max_clients];  // looks chosen
extern int32_t player_classes[max_clients];     // character classes chosen
