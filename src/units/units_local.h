// Declarations shared by the unit subsystem's own modules (and its tests), not by other folders.
#pragma once
#include "units/g_units.h"

// What each unit type does when it comes into view, is drawn on a visible tile or is deleted:
// one row per unit_type, bound into the image by units_image_init. Empty slots hold named no-ops.
struct unit_type_handler_row {
  void (*activate)(unit *u);  // move from the type's inactive list to its active list
  void (*draw)(uint32_t world_id, unit *u, bool infrared, bool labels);
  void (*remove)(unit *u);  // flag for removal through the type's own delete
};
extern unit_type_handler_row unit_type_handlers[num_unit_types];

// Monsters on a tile's list that count towards its crowd label (the players' pet classes do not).
int32_t units_tile_monster_count(unit *list);
// The crowd label of a tile with count monsters: U+00A0 and the count, white below 6, yellow to 9,
// red from 10; false (text and colour untouched) below 3.
bool units_crowd_label(int32_t count, safestring *text, uint32_t *colour);
