// Monster save records: the monster's part of a unit save record (its 2112-byte record, then one
// 488-byte buff record per buff, in list order), its load, the remap of the unit ids it keeps and
// the upgrade of older records after a whole load.
//
// Use: n = monster_save(dest, m) after the unit header; monster_load(data, m, &size) when reading;
//      monster_remap_ids(m) per loaded monster, check_load_monster() after the whole load.
#pragma once
#include <cstdint>

struct unit;
struct monster_custom_data;

// Unique texture slots taken so far by loaded unique monsters (the world loads reset it to 0).
extern int32_t num_unique_gfx;

// Bytes of the monster's part: its custom data plus 488 a buff.
uint32_t monster_get_custom_save_size(unit *monster);
// Writes the part; its size, or 0 (asserted).
int32_t monster_save(uint8_t *dest, unit *monster);
// Reads the part of a loaded monster; *size holds the bytes available on entry and the bytes used
// on return; false when the part is refused (short, impossible).
bool monster_load(const uint8_t *data, unit *monster, int32_t *size);
// Maps the unit ids the monster keeps through the load's remap table.
void monster_remap_ids(unit *monster);
// Upgrades loaded monster records and restores special monsters.
void check_load_monster();
// Copies a whole 2112-byte monster record.
void monster_custom_data_copy(monster_custom_data *dest, const monster_custom_data *src);
