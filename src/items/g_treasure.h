// Treasure tables: an item class from a table, following the table's outcomes; table 16 first
// rolls for a unique against the magic find.
//
// Use: int32_t item_class = treasure_pick(world, table);   (-1 when the table gives none)
#pragma once
#include <cstdint>

// An item class from a treasure table (following table outcomes), or -1.
int32_t do_treasure_pick(int32_t table);
// As do_treasure_pick; table 16 first rolls for a unique against the magic find.
int32_t treasure_pick(uint32_t world_id, int32_t table);
// A rarity 1..3.
int32_t treasure_roll_quality();
