// The hover popup of a monster under the cursor: name, level coloured by the gap to the player's
// level (with the experience share beyond ten levels), kind, health, nightmare buff and unique
// affix.
//
// Use: monster_set_popup(m) for the monster the pointer is over.
#pragma once

struct unit;

// Fills and commits the hover popup of a monster under the cursor.
void monster_set_popup(unit *monster);
