// Item save records: the item part (364 bytes) of a unit save record, the id remap after a load,
// the upgrade of older data versions, and the owner queries of saved items.
//
// Use: n = item_save(buffer, u);  item_load(buffer, u, &size);  items_do_id_remap();
#pragma once
#include <cstdint>

struct unit;

void item_do_id_remap(unit *item);
void items_fix_crystal_bug();
// Copies the item's part into buffer; 364, or 0 after a failed check.
int32_t item_save(uint8_t *buffer, unit *item);
// Restores an item whose unit header is read from 364 bytes; the bytes used in *size; false when
// the record is refused.
bool item_load(const uint8_t *buffer, unit *item, int32_t *size);
// Maps the unit ids held by every item on both item lists except vault items.
void items_do_id_remap();
// Brings an item of an older data version up to the current one.
void check_upgrade_item(unit *item);
// Whether the item belongs to a character: dropped by its player in the world, or held by one.
bool item_is_on_character(const unit *item);
// The player owning or having dropped the item, invalid_id when none.
uint32_t item_get_player_id(const unit *item);
// Records the player owning a held item.
void item_set_player_id(uint32_t item_id, uint32_t player_id);
