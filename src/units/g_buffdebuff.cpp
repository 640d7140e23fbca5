// Buff and debuff lists: pools, add with the stacking rules, find, remove, countdown, stat sum.
#include "units/g_buffdebuff.h"

#include "core/kvt_image.h"

KVT_STATE buffdebuff_data monster_buff_debuffs[max_monster_buff_debuffs];
KVT_STATE buffdebuff_data player_buff_debuff_tables[num_player_buff_debuff_tables][max_player_buff_debuffs];
KVT_STATE buffdebuff_import_table buffdebuff_imports;

uint32_t unit_buffdebuff_add(unit *, int32_t, int32_t, uint32_t) { return invalid_id; }
uint32_t unit_find_buffdebuff_type(unit *, int32_t) { return invalid_id; }
void unit_remove_buffdebuff(unit *, uint32_t, bool) {}
void unit_remove_buffdebuff_stack(unit *, uint32_t, int32_t) {}
void unit_remove_all_buffdebuffs(unit *, bool) {}
void player_remove_all_death_buffdebuffs(unit *, buffdebuff_data *) {}
void unit_process_buffdebuffs(unit *, buffdebuff_data *, uint32_t) {}
int32_t unit_buffdebuff_calculate_stats(unit *, buffdebuff_data *, uint32_t) { return 0; }
unit_stats *buffdebuff_get_stats(buffdebuff_data *, uint32_t, uint32_t) { return nullptr; }
int32_t buffdebuff_get_stack_size(buffdebuff_data *, uint32_t, uint32_t) { return 0; }
int32_t unit_find_buffdebuff_rank(unit *, int32_t) { return 0; }
uint32_t unit_find_buffdebuff_item_id(unit *, int32_t) { return invalid_id; }
const uint8_t *unit_find_buffdebuff_ancient_tree(unit *, int32_t) { return nullptr; }
int32_t unit_find_buffdebuff_stack_size(unit *, int32_t) { return 0; }
buffdebuff_data *player_get_buff_debuff_table(unit *, uint32_t *) { return nullptr; }
