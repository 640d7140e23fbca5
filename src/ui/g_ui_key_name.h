// Names of the configured keys for the interface's hint lines, as the platform layer names them.
//
// Use: ui_key_name(config.key_recall) where a hint line names the key that does something.
#pragma once
#include "core/ec_types.h"

// The name of a configured key; empty for a key the platform layer has no name for.
const char *ui_key_name(int32_t key);
