// Declarations shared by the interface modules only.
#pragma once
#include "core/ec_types.h"

// The current client's index: 0 without a current client, 0 (with an assertion) for an index of
// 4 or more.
uint32_t ui_client_index();
