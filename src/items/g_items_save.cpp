// Item save records: the item part of a unit record is the whole 364-byte item_custom_data;
// loading re-links an item lying in a world, ids are remapped after every unit of a file is
// read, and the upgrade chain brings an older record to the current data version.
#include "items/g_items_save.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_recipes.h"
#include "player/g_player_save.h"
#include "player/g_player_survival.h"
#include "units/g_character_class.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

constexpr int32_t max_saved_rank = 8;  // ranks of an ancient are 0..8

}  // namespace

int32_t item_save(uint8_t *buffer, unit *item) {
  if (!KVT_ASSERT(buffer)) return 0;
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return 0;
  memcpy(buffer, icd, sizeof(item_custom_data));
  return item_save_size;
}

namespace {

// An item of the account-wide town lying inside a wall or in the air above row 320 is moved
// onto the ground of its column.
void shared_town_repair(unit *item) {
  if (!game_globals.uses_shared_town || item->world_id != world_main) return;
  const int32_t row = (int32_t)floorf(item->position.y);
  if (row >= 320) return;
  const int32_t col = (int32_t)floorf(item->position.x);
  if (!dungeon_location_is_solid(world_main, col, row) && dungeon_location_is_solid(world_main, col, row + 1)) return;
  const int32_t ground = dungeon_get_column_ground(world_main, col, 0);
  item->position.x = (float)col + 0.5f;
  item->position.y = (float)((double)((float)ground + 1.0f) - 0.0001);
}

// Counts a damaged file may carry out of range are reported and brought into it here, so no
// later reader follows them out of the record: the sockets index crystal_ids (at most
// max_crystal_slots), and a stack is never negative.
void bound_counts(item_custom_data *icd) {
  int32_t &sockets = icd->num_crystal_slots;
  if (!KVT_ASSERT_TEXT(sockets >= 0 && sockets <= max_crystal_slots, "num_crystal_slots <= max_crystal_slots"))
    sockets = sockets < 0 ? 0 : max_crystal_slots;
  if (!KVT_ASSERT_TEXT(icd->stack_count >= 0, "stack_count >= 0")) icd->stack_count = 0;
  if (!KVT_ASSERT_TEXT(icd->max_stack >= 0, "max_stack >= 0")) icd->max_stack = 0;
}

}  // namespace

bool item_load(const uint8_t *buffer, unit *item, int32_t *size) {
  if (!KVT_ASSERT(buffer) || !KVT_ASSERT(size)) return false;
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return false;
  // A class outside the table or a rank outside 0..8 cannot be read safely by any later rule.
  if (!KVT_ASSERT(item->unit_class >= 0 && item->unit_class < num_item_definitions)) return false;
  if (!KVT_ASSERT_TEXT(item->stats.rank >= 0 && item->stats.rank <= max_saved_rank, "rank <= max_saved_rank"))
    return false;
  const uint32_t flags = item->flags;
  item->flags &= ~(unit_flag_active_list | unit_flag_delete);
  item_init_common(item);
  memcpy(icd, buffer, sizeof(item_custom_data));
  bound_counts(icd);
  // Before version 22 an empty link was written as 0, which is a real unit id.
  if (item->data_version < item_record_version && icd->next_dropped == 0) icd->next_dropped = invalid_id;
  if (!(icd->item_flags & item_flag_player_dropped)) icd->next_dropped = invalid_id;
  icd->glow_id = invalid_id;
  if (icd->in_world) {
    shared_town_repair(item);
    unit_set_collision_box(item);
    dungeon_place_unit(item);
    item_activate(item);
    item_add_glow(item);
  }
  if (flags & unit_flag_delete) item_delete(item);
  const int32_t c = item->unit_class;
  if (c == 259 || c == 583 || c == 587) icd->item_flags |= item_flag_always_active;
  if (c == 634) item->stats.attribute2_flags |= 0x200;
  if (icd->item_flags & item_flag_always_active) item_activate(item);
  *size = item_save_size;
  return true;
}

// ---- ids ----------------------------------------------------------------------------------------

namespace {

uint32_t remap(uint32_t id) { return id == invalid_id ? invalid_id : unit_get_remap_id(id); }

}  // namespace

namespace {

// How deep crystals may sit inside crystals in a loaded record (the item, its crystals, and what
// only a damaged record could hold below them).
constexpr int32_t max_loaded_crystal_chain = 4;

// Remaps the ids the item holds, then those of its crystals (a crystal in a vault item is passed
// by the list remap, so its holder remaps it). A socket must name a crystal item that is not
// already in the chain from the top item (the item itself, or items holding each other, as only
// a damaged save can make): any other id is dropped with a report, so no loop of crystals loads.
void remap_item(unit *item, uint32_t *chain, int32_t depth) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd || (item->flags & unit_flag_remap_done)) return;
  item->flags |= unit_flag_remap_done;
  chain[depth] = item->id;
  icd->crystal_id = remap(icd->crystal_id);
  for (uint32_t &id : icd->crystal_ids) {
    id = remap(id);
    if (id == invalid_id) continue;
    unit *crystal = item_from_id(id);
    const item_definition_data *crystal_row = crystal ? item_get_definition(crystal) : nullptr;
    bool in_chain = false;
    for (int32_t k = 0; k <= depth; k++) in_chain = in_chain || chain[k] == id;
    if (!KVT_ASSERT_TEXT(
            !in_chain && crystal_row && crystal_row->crystal_shape != 0 && depth + 1 < max_loaded_crystal_chain,
            "socket names a crystal")) {
      id = invalid_id;
      continue;
    }
    remap_item(crystal, chain, depth + 1);
  }
  icd->next_dropped = remap(icd->next_dropped);
  icd->player_id = remap(icd->player_id);
  if (icd->player_id != invalid_id)
    icd->dropper_id = invalid_id;
  else if (icd->item_flags & item_flag_player_dropped)
    icd->dropper_id = remap(icd->dropper_id);
  else
    icd->dropper_id = invalid_id;
}

}  // namespace

void item_do_id_remap(unit *item) {
  uint32_t chain[max_loaded_crystal_chain];
  if (item) remap_item(item, chain, 0);
}

void items_do_id_remap() {
  for (unit *list : {item_active_list, item_inactive_list}) {
    for (unit *item = list; item; item = item->type_next) {
      const item_custom_data *icd = item_get_custom_data(item);
      if (icd && !(icd->item_flags & item_flag_in_vault)) item_do_id_remap(item);
    }
  }
}

// ---- the upgrade chain --------------------------------------------------------------------------

namespace {

void upgrade_v1_to_v2(unit *item, item_custom_data *icd, const item_definition_data *row) {
  icd->total_slevel = 0;
  if (item->stats.attribute_flags & 0x10000) {
    item->stats.attribute_flags &= ~0x10000u;
    item->stats.attribute_flags |= 0x80000000u;
  }
  if (item->unit_class == 356) item->stats.attribute_flags |= 0x40;
  if (row->feed > 0) item->level = player_get_survival_rank();
}

void upgrade_v4_to_v5(unit *item, item_custom_data *icd, const item_definition_data *row) {
  unit_stats &s = item->stats;
  if (s.old_wisdom > 0) s.vigor += s.old_wisdom;
  if (s.old_wisdom_scaled > 0) s.vigor_scaled += s.old_wisdom_scaled;
  if (icd->prefix_string_id == 906) icd->prefix_string_id = 1490;
  if (icd->suffix_string_id == 934) icd->suffix_string_id = 1492;
  if (row->is_ancient && !icd->can_upgrade) {
    icd->stack_count = 1;
    icd->max_stack = row->stack_count;
  }
  if (row->weapon_type == weapon_type_wand || row->weapon_type == weapon_type_staff) {
    calculate_wand_recharge(item);
    int32_t &t = icd->wand_recharge_ticks;
    if (icd->prefix_string_id == 985) t = t * 3 / 2;
    if (icd->prefix_string_id == 983) t = t * 2 / 3;
    if (icd->prefix_string_id == 981) t = t * 125 / 100;
  }
}

void upgrade_v5_to_v6(unit *item) {
  unit_stats &s = item->stats;
  if (!(s.attribute_flags & 0x800)) return;
  s.attribute_flags &= ~0x800u;
  const int32_t r = ITEM_DRAW();
  const int32_t q = (3 * item->level + r % 100 - 50) / 10;
  s.armor_penetration = q + 10 > 0 ? q + 10 : 1;
}

void upgrade_v8_to_v9(unit *item, item_custom_data *icd, const item_definition_data *row) {
  const int32_t a = item_get_armor_ilevel(item);
  if (a != 0) item->level = a;
  const unit_stats &s = item->stats;
  if (s.aspire_set || s.cosmic_set || s.holiday_set) item->level = player_get_level();
  item_set_required_level(item);
  item_set_character_bound(item);
  if (!row->is_mushroom) return;
  const int32_t index = item_class_get_mushroom_index(item->unit_class);
  const int32_t info = player_get_mushroom_type_info(index);
  if (info < 0) {
    icd->rare_string_id = 3506 + (info & 0xFFFF);
    icd->prefix_string_id = 3490 + index;
  } else {
    icd->identified = 0;
    icd->prefix_string_id = 219;
  }
  icd->mushroom_type = info & 0xFFFF;
}

void clear_sockets(item_custom_data *icd) {
  icd->num_crystal_slots = 0;
  for (uint32_t &id : icd->crystal_ids) id = invalid_id;
}

void upgrade_v17_to_v18(unit *item, item_custom_data *icd, const item_definition_data *row) {
  icd->unique_crystal_type = 0;
  if (icd->item_quality != item_quality_unique || row->crystal_shape == 0) return;
  unit_stats &s = item->stats;
  switch (icd->unique_string_id) {
    case 1320:
      icd->unique_crystal_type = 1;
      s.critical_hit = 25, s.crit_damage_percent = 50, s.hit_points_crit_steal = 20;
      break;
    case 1321:
      icd->unique_crystal_type = 2, s.ele_damage[2] *= 2, s.min_plus *= 2, s.max_plus *= 2;
      break;
    case 1322:
      icd->unique_crystal_type = 3, s.armor *= 10;
      break;
    case 1323:
      icd->unique_crystal_type = 4, s.ele_damage[5] *= 2;
      break;
    case 1324:
      icd->unique_crystal_type = 5;
      for (int32_t j = 2; j <= 5; j++) s.ele_damage[j] *= 2;
      break;
    default:
      break;
  }
}

int32_t halve_plus(int32_t v) {
  if (v <= 0) return v;
  return v / 2 > 1 ? v / 2 : 1;
}

// One step of the chain: the record at version v becomes version v + 1.
void upgrade_step(unit *item, item_custom_data *icd, const item_definition_data *row, int32_t v) {
  const int32_t c = item->unit_class;
  switch (v) {
    case 1:
      upgrade_v1_to_v2(item, icd, row);
      break;
    case 2:
    case 3:
      item_init_feed_amount(item);
      break;
    case 4:
      upgrade_v4_to_v5(item, icd, row);
      break;
    case 5:
      upgrade_v5_to_v6(item);
      break;
    case 6:
      if (row->is_ancient && icd->can_upgrade) memset(icd->ancient_tree, 0, sizeof(icd->ancient_tree));
      break;
    case 7:
      if (row->is_crop > 0 || row->slevel_req > 0) icd->cost = row->gold_cost;
      break;
    case 8:
      upgrade_v8_to_v9(item, icd, row);
      break;
    case 9:
      clear_sockets(icd);
      break;
    case 10:
      if (c == 890) item->stats.attribute_flags |= 0x40040;
      break;
    case 11:
      if (row->is_ancient && icd->can_upgrade) icd->level_required = character_class_get_ancient_level_requirement(c);
      break;
    case 12:
      if (c == 205) item->stats.critical_hit = 10;
      break;
    case 13:
      item->stats.min_plus = halve_plus(item->stats.min_plus);
      item->stats.max_plus = halve_plus(item->stats.max_plus);
      break;
    case 14:
      icd->crystal_ancient_affix_id = -1;
      break;
    case 15:
      if (c == 217) item->stats.expansion_stats[5] = 25;
      break;
    case 16:
      clear_sockets(icd);
      if (icd->slot_shape != 0) {
        icd->num_crystal_slots = 1;
        icd->crystal_ids[0] = icd->crystal_id;
      }
      break;
    case 17:
      upgrade_v17_to_v18(item, icd, row);
      break;
    case 18:
      break;
    case 19:
      if (icd->item_quality >= 10 && icd->item_quality <= 12) {
        icd->prefix_string_id = icd->suffix_string_id = -1;
        if (item->stats.regen_set != 0) icd->item_quality = item_quality_set;
      }
      break;
    case 20:
      if (c == 979) icd->item_quality = item_quality_unique;
      break;
    case 21:
      if (c == 194) icd->max_stack = 250;
      break;
    default:
      break;
  }
}

}  // namespace

void check_upgrade_item(unit *item) {
  if (!KVT_ASSERT(item)) return;
  // A version below 1 has no step to start from; it is reported once and left alone.
  if (!KVT_ASSERT(item->data_version >= 1)) return;
  while (item->data_version < item_record_version) {
    item_custom_data *icd;
    const item_definition_data *row;
    if (!item_get_parts(item, &icd, &row)) return;
    upgrade_step(item, icd, row, item->data_version);
    item->data_version++;
  }
}

// ---- crystals and owners ------------------------------------------------------------------------

void items_fix_crystal_bug() {
  unit *player = item_current_player();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  for (unit *list : {item_inactive_list, item_active_list}) {
    unit *item = list;
    while (item) {
      unit *next = item->type_next;
      item_custom_data *icd;
      const item_definition_data *row;
      const bool candidate = !(item->flags & unit_flag_delete) && item_get_parts(item, &icd, &row) && !icd->in_world &&
                             row->crystal_shape != 0;
      if (candidate && !player_find_crystal_anywhere(player, item->id)) {
        if (icd->item_flags & item_flag_in_vault) item_remove_vault(item->id);
        item->world_id = player->world_id;
        item_place_in_dungeon(item->id, &player->position, true);
      }
      item = next;
    }
  }
}

void item_set_player_id(uint32_t item_id, uint32_t player_id) {
  if (item_id == invalid_id) return;
  unit *item = item_from_id(item_id);
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (!icd) return;
  if (icd->in_world || (item->flags & unit_flag_item_unowned)) {
    icd->player_id = invalid_id;
    return;
  }
  icd->player_id = player_id;
  for (uint32_t crystal_id : icd->crystal_ids) {
    if (crystal_id == invalid_id) continue;
    unit *crystal = crystal_id < (uint32_t)unit_hash_size ? unit_from_id(crystal_id) : nullptr;
    if (!KVT_ASSERT_TEXT(crystal && crystal->unit_type == unit_type_item, "crystal")) return;
    item_custom_data *ccd = item_get_custom_data(crystal);
    if (!KVT_ASSERT_TEXT(!ccd->in_world, "ccd->in_world == false")) return;
    ccd->player_id = player_id;
  }
}

uint32_t item_get_player_id(const unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return invalid_id;
  if (icd->player_id != invalid_id) return icd->player_id;
  return (icd->item_flags & item_flag_player_dropped) ? icd->dropper_id : invalid_id;
}

bool item_is_on_character(const unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return false;
  if (icd->in_world) return (icd->item_flags & item_flag_player_dropped) != 0;
  return icd->player_id != invalid_id;
}
