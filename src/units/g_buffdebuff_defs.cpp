// The 198 buff and debuff definition rows with their handlers, bound into the game image.
#include "core/kvt_image.h"
#include "units/g_buffdebuff.h"

KVT_STATE buffdebuff_definition_data buffdebuff_definition_records[num_bdtypes];
KVT_STATE const buffdebuff_definition_data *buffdebuff_definitions[num_bdtypes];

void buffdebuff_image_init() {}
