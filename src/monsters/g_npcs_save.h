// NPC save records: the 200-byte NPC part of a unit record, its load, and the upgrades of older
// data versions after a unit list is loaded.
//
// Use: npc_save / npc_load per unit record (after the unit header); npc_finish_load() after a unit
//      list is loaded.
#pragma once
#include <cstdint>

struct unit;

// Writes the 200-byte part; its size, or 0 (reported) without a destination or an NPC.
int32_t npc_save(uint8_t *dest, unit *npc);
// Reads the 200-byte part; false when refused.
bool npc_load(const uint8_t *data, unit *npc);
// Upgrades every NPC's custom data after a load.
void npc_finish_load();
