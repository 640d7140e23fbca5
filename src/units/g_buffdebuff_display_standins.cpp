// Stand-ins for the buff display until it is built: no labels.
#include "units/g_buffdebuff_display.h"

void add_new_buffdebuff_label(unit *, buffdebuff_data *, uint32_t, uint32_t) {}
void remove_buffdebuff_label(unit *, buffdebuff_data *, uint32_t, uint32_t) {}
void buffdebuff_create_label_window() {}
