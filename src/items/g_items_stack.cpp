// Stacks: the tests, merges and splits of stacking items, the stack level that food stacks keep,
// crafting components and the ways a stack leaves a container (trash, blocks, the world).
#include "items/g_items_stack.h"

#include <initializer_list>

#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "player/g_player_buildings.h"
#include "sound/ec_fmod.h"
#include "units/g_units.h"

namespace {

// The unit, record and row of an id; false (asserted) when any is missing.
bool parts_of(uint32_t item_id, unit **u, item_custom_data **icd, const item_definition_data **row) {
  *u = item_from_id(item_id);
  return *u && item_get_parts(*u, icd, row);
}

// Whether the class of a live item stacks; no report for invalid_id.
bool class_stacks(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  // The row's stack_count only tells whether the class stacks at all; the units an item holds are
  // in the record's own stack_count, and its limit is the record's max_stack.
  return parts_of(item_id, &u, &icd, &row) && row->stack_count > 0;
}

// Moves the levels of n units from the giving stack's total to the receiving stack's total.
void move_levels(unit *from, item_custom_data *from_icd, unit *to, item_custom_data *to_icd, int32_t n,
                 bool from_keeps_units) {
  // Callers change both stack counts before calling, so the counts read here are already the new
  // ones. Stacks without an eat amount keep no level total and are skipped.
  if (to_icd->eat_amount <= 0) return;
  const int32_t moved = n * from->level;
  item_change_slevel_total(to, moved, to_icd->stack_count);
  // A stack left with 0 units must not come here, because the average over it would fail the
  // stack_size check; callers pass false when the giving stack is used up.
  if (from_keeps_units) item_change_slevel_total(from, -moved, from_icd->stack_count);
}

// A new unplaced item of the source's class and level holding n units.
uint32_t split_off(unit *src, item_custom_data *icd, int32_t n) {
  // n must be below the source's count, so that at least one unit stays behind; both split
  // functions ensure it by demanding more than one unit first.
  const uint32_t id = item_create(src->world_id, src->unit_class, src->level, src->level, -1);
  unit *nu = id != invalid_id ? unit_from_id(id) : nullptr;
  if (!KVT_ASSERT(nu)) return invalid_id;
  item_custom_data *nicd = item_get_custom_data(nu);
  nicd->stack_count = n;
  icd->stack_count -= n;
  nicd->player_id = icd->player_id;
  if (icd->eat_amount > 0) {
    nicd->total_slevel = (uint32_t)(n * nu->level);
    item_calculate_slevel_from_total(nu, n);
    // The source's count is already reduced, so its average is taken over the units that remain.
    // For 5 units of level 10 with a total of 50, splitting off 2 leaves 30 over 3 units, again
    // level 10.
    item_change_slevel_total(src, -n * src->level, icd->stack_count);
  }
  return id;
}

}  // namespace

// ---- stack level --------------------------------------------------------------------------------

void item_calculate_slevel_from_total(unit *item, int32_t stack_size) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !KVT_ASSERT(stack_size >= 1)) return;
  const uint32_t n = (uint32_t)stack_size;
  uint32_t level = icd->total_slevel / n;
  // Rounds the average up when the remainder reaches n / 2: a total of 18 over 4 units gives 4
  // remainder 2, so level 5, while 17 gives level 4. A single unit is excluded because its
  // remainder 0 would equal n / 2 = 0 and raise the level by one.
  if (n >= 2 && icd->total_slevel % n >= n / 2) level++;
  if (level < 1) level = 1;
  // Only the level is held within 1..max_ilevel; total_slevel keeps its unclamped sum for later
  // merges and splits.
  if (level > (uint32_t)max_ilevel) level = max_ilevel;
  item->level = (int32_t)level;
  // The eat amount depends on the level, so it is rescaled after every recalculation.
  item_scale_eat_amount(item);
}

void item_change_slevel_total(unit *item, int32_t delta, int32_t stack_size) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  // A negative delta works through unsigned wraparound: adding (uint32_t)-10 lowers the total by
  // 10, provided the total is at least 10. The stack_size passed must be the count after the
  // change.
  icd->total_slevel += (uint32_t)delta;
  item_calculate_slevel_from_total(item, stack_size);
}

// ---- queries ------------------------------------------------------------------------------------

bool item_can_stack(uint32_t item_id) { return class_stacks(item_id); }

// Gives 0 for invalid_id and for a class that does not stack, but -1 when the id cannot be
// resolved, so callers must not take every result as a count.
int32_t item_get_stack_count(uint32_t item_id) {
  if (item_id == invalid_id) return 0;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return -1;
  return row->stack_count > 0 ? icd->stack_count : 0;
}

// Compares classes only and does not look at free room; a full stack still answers true here.
bool items_can_stack_together(uint32_t to_stack, uint32_t on_item) {
  if (!class_stacks(to_stack) || on_item == invalid_id) return false;
  return item_get_class(to_stack) == item_get_class(on_item);
}

bool item_and_class_can_be_stacked_together(uint32_t on_item, int32_t item_class) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (on_item == invalid_id || !parts_of(on_item, &u, &icd, &row)) return false;
  // Tests room for exactly one more unit: at max_stack 99 a stack of 98 passes and one of 99 does
  // not.
  return row->stack_count > 0 && u->unit_class == item_class && icd->stack_count + 1 <= icd->max_stack;
}

bool items_can_stack_by_one(uint32_t to_stack, uint32_t on_item) {
  if (!item_and_class_can_be_stacked_together(on_item, item_get_class(to_stack))) return false;
  return class_stacks(to_stack);
}

bool item_is_block(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  return parts_of(item_id, &u, &icd, &row) && row->block_class != -1;
}

bool item_class_is_blueprint(int32_t item_class) {
  // Membership is by class number alone, so a class not in this list is never recognised here.
  for (int32_t c : {277, 279, 281, 282, 283, 479, 530, 624, 631, 632, 663, 669, 698, 733})
    if (c == item_class) return true;
  return false;
}

void item_get_gold_amounts(uint32_t item_id, int32_t *count, int32_t *cost, int32_t *sell_percent) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  // When a check fails the outputs are left untouched, so callers should set them beforehand.
  if (!KVT_ASSERT(count && cost && sell_percent) || !parts_of(item_id, &u, &icd, &row)) return;
  *cost = icd->cost;
  *sell_percent = row->sell_percent;
  *count = row->stack_count > 0 ? icd->stack_count : 1;
}

// Currencies 2 and 3 take the row's compost cost and 4 its emblem cost; any other value takes the
// cost stored in the item's record. A class that does not stack reports a count and maximum of 1.
void item_get_currency_class_stack_cost(uint32_t item_id, int32_t currency, int32_t *item_class, int32_t *count,
                                        int32_t *max_count, int32_t *cost) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!KVT_ASSERT(item_class && count && max_count && cost) || !parts_of(item_id, &u, &icd, &row)) return;
  *item_class = u->unit_class;
  *cost = currency == 2 || currency == 3 ? row->compost_cost : currency == 4 ? row->emblem_cost : icd->cost;
  const bool stacks = row->stack_count > 0;
  *count = stacks ? icd->stack_count : 1;
  *max_count = stacks ? icd->max_stack : 1;
}

void item_get_class_stack_cost_slevel(uint32_t item_id, int32_t *item_class, int32_t *count, int32_t *max_count,
                                      int32_t *cost, bool buyback) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!KVT_ASSERT(item_class && count && max_count && cost) || !parts_of(item_id, &u, &icd, &row)) return;
  *item_class = u->unit_class;
  *cost = buyback ? icd->buyback_price : icd->cost;
  const bool stacks = row->stack_count > 0;
  *count = stacks ? icd->stack_count : 1;
  *max_count = stacks ? icd->max_stack : 1;
}

bool item_okay_to_trash(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  return parts_of(item_id, &u, &icd, &row) && row->can_trash;
}

// ---- changes ------------------------------------------------------------------------------------

bool item_attempt_stacking(uint32_t to_stack, uint32_t on_item) {
  unit *tu, *ou;
  item_custom_data *ticd, *oicd;
  const item_definition_data *trow, *orow;
  if (!parts_of(to_stack, &tu, &ticd, &trow) || !parts_of(on_item, &ou, &oicd, &orow)) return false;
  if (!KVT_ASSERT(trow->stack_count > 0)) return false;
  if (tu->unit_class != ou->unit_class) return false;
  const int32_t sum = ticd->stack_count + oicd->stack_count;
  // All or nothing: with max_stack 99, 30 units onto 80 are refused outright, where
  // items_stack_together would move 19.
  if (sum > oicd->max_stack) return false;
  // Only the target changes. The source keeps its count and is not deleted, so the caller has to
  // dispose of it after true or the units exist twice.
  oicd->stack_count = sum;
  if (oicd->eat_amount != 0) item_change_slevel_total(ou, ticd->stack_count * tu->level, sum);
  return true;
}

// Returns to_stack while that stack still holds units; invalid_id means it was used up and
// deleted, or that a check failed.
uint32_t items_stack_together(uint32_t to_stack, uint32_t on_item, int32_t mode) {
  if (!KVT_ASSERT(mode == stack_mode_half || mode == stack_mode_full)) return invalid_id;
  unit *tu, *ou;
  item_custom_data *ticd, *oicd;
  const item_definition_data *trow, *orow;
  if (!parts_of(to_stack, &tu, &ticd, &trow) || !parts_of(on_item, &ou, &oicd, &orow)) return invalid_id;
  if (!KVT_ASSERT(trow->stack_count > 0) || !KVT_ASSERT(tu->unit_class == ou->unit_class)) return invalid_id;
  // Stacking an item onto itself would add and subtract on the same record and could end in
  // deleting it.
  if (!KVT_ASSERT(to_stack != on_item)) return invalid_id;
  int32_t n = ticd->stack_count;
  // Half rounds down, so 7 gives 3; a single unit moves whole, since 1 / 2 would move nothing.
  if (mode == stack_mode_half && n != 1) n /= 2;
  if (oicd->stack_count + n > oicd->max_stack) {
    // Fills the target to its limit: 20 units onto 90 with max_stack 99 move 9 and leave 11. A
    // target already full takes nothing.
    const int32_t m = oicd->max_stack - oicd->stack_count;
    if (m <= 0) return to_stack;
    oicd->stack_count += m;
    ticd->stack_count -= m;
    // Here m is less than n, so the giving stack surely keeps units and its level can be
    // recalculated.
    move_levels(tu, ticd, ou, oicd, m, true);
    return to_stack;
  }
  oicd->stack_count += n;
  ticd->stack_count -= n;
  move_levels(tu, ticd, ou, oicd, n, ticd->stack_count > 0);
  if (ticd->stack_count > 0) return to_stack;
  // Deletion comes last because move_levels still reads the giving stack's level.
  item_delete(tu);
  return invalid_id;
}

bool items_stack_by_one(uint32_t to_stack, uint32_t on_item) {
  unit *tu, *ou;
  item_custom_data *ticd, *oicd;
  const item_definition_data *trow, *orow;
  if (!parts_of(to_stack, &tu, &ticd, &trow) || !parts_of(on_item, &ou, &oicd, &orow)) return false;
  // Demanding more than one unit means the giving stack is never emptied, so nothing needs
  // deleting here.
  if (!KVT_ASSERT(trow->stack_count > 0) || !KVT_ASSERT(ticd->stack_count > 1)) return false;
  if (!KVT_ASSERT(tu->unit_class == ou->unit_class)) return false;
  const int32_t total_size = oicd->stack_count + 1;
  if (!KVT_ASSERT(total_size <= oicd->max_stack)) return false;
  oicd->stack_count++;
  ticd->stack_count--;
  move_levels(tu, ticd, ou, oicd, 1, true);
  return true;
}

uint32_t item_split_stack(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  if (!KVT_ASSERT(row->stack_count > 0) || !KVT_ASSERT(icd->stack_count > 1)) return invalid_id;
  // The new stack gets the smaller half: 7 units split into 3 new and 4 kept.
  return split_off(u, icd, icd->stack_count / 2);
}

uint32_t item_split_by_one(uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  if (!KVT_ASSERT(row->stack_count > 0) || !KVT_ASSERT(icd->stack_count > 1)) return invalid_id;
  return split_off(u, icd, 1);
}

uint32_t item_try_remove_component(uint32_t item_id, int32_t component_class, int32_t count, int32_t *num_removed) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!KVT_ASSERT(num_removed) || !KVT_ASSERT(component_class >= 0 && component_class < num_item_definitions))
    return invalid_id;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  *num_removed = 0;
  // Another class is no error: the id comes back unchanged with 0 removed.
  if (u->unit_class != component_class) return item_id;
  // These two classes are not used up: one is reported as removed, but the item stays and gets a
  // cooldown instead.
  if (component_class == 802 || component_class == 498) {
    *num_removed = 1;
    unique_item_set_cooldown(item_id);
    return item_id;
  }
  // The whole item goes when the request covers it, so num_removed can be below count: asking 5 of
  // a stack of 3 reports 3, and the caller must find the other 2 elsewhere.
  if (row->stack_count <= 0 || count >= icd->stack_count) {
    *num_removed = row->stack_count <= 0 ? 1 : icd->stack_count;
    item_delete(u);
    return invalid_id;
  }
  *num_removed = count;
  icd->stack_count -= count;
  if (icd->eat_amount > 0) item_change_slevel_total(u, -count * u->level, icd->stack_count);
  return item_id;
}

int32_t item_combine_component_slevel(uint32_t item_id, int32_t component_class, int32_t count, int32_t *slevel_total) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!KVT_ASSERT(slevel_total) || !parts_of(item_id, &u, &icd, &row)) return 0;
  if (u->unit_class != component_class) return 0;
  // Classes without feed carry no levels into the sum, and the requested count is returned without
  // comparing it to the stack.
  if (row->feed == 0) {
    *slevel_total = 0;
    return count;
  }
  if (row->stack_count <= 0) {
    *slevel_total = u->level;
    return 1;
  }
  // Nothing is removed here, only counted: asking 5 of a stack of 3 at level 12 returns 3 with a
  // level total of 36.
  const int32_t n = count < icd->stack_count ? count : icd->stack_count;
  *slevel_total = n * u->level;
  return n;
}

uint32_t item_try_trash(uint32_t item_id, int32_t mode, bool sound) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  if (sound) channel_play(sound_coins, 1.0f);
  // Half mode applies only to stacking classes; anything else is deleted whole.
  if (mode != stack_mode_half || row->stack_count <= 0) {
    if (sound) item_if_ancient_then_reset(item_id, true);
    // Asked before the deletion, while the id still names a live item; the buildings are updated
    // afterwards so they no longer count it.
    const bool blueprint = item_is_blueprint(item_id);
    item_delete(u);
    if (blueprint) player_update_buildings();
    return invalid_id;
  }
  if (!KVT_ASSERT(icd->stack_count > 1)) return item_id;
  // Rounds down, so 5 units lose 2 and keep 3.
  const int32_t thrown = icd->stack_count / 2;
  icd->stack_count -= thrown;
  if (icd->eat_amount > 0) item_change_slevel_total(u, -thrown * u->level, icd->stack_count);
  return item_id;
}

uint32_t item_try_to_block(uint32_t item_id, int32_t mode) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  if (!KVT_ASSERT(row->stack_count > 0) || !KVT_ASSERT(row->block_class != -1)) return invalid_id;
  if (row->inv_sound >= 0) channel_play((uint32_t)row->inv_sound, 1.0f);
  if (mode != stack_mode_half) {
    // The count is handed over before the item is deleted.
    player_add_to_block_inventory(row->block_class, icd->stack_count, false);
    item_delete(u);
    return invalid_id;
  }
  // A single unit gives n = 0: nothing moves and the item stays with its id.
  const int32_t n = icd->stack_count / 2;
  if (n > 0) player_add_to_block_inventory(row->block_class, n, false);
  icd->stack_count -= n;
  return item_id;
}

bool item_if_block_add_block_inventory(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || row->block_class == -1) return false;
  // An item with a count of 0 still yields one block. After true the item is deleted and its id
  // must be dropped by the caller.
  player_add_to_block_inventory(row->block_class, icd->stack_count > 0 ? icd->stack_count : 1, false);
  item_delete(u);
  return true;
}

uint32_t item_try_to_world(uint32_t item_id, uint32_t world_id, const vector2d *position) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || !KVT_ASSERT(position)) return item_id;
  // Every refusal returns item_id, meaning the caller still holds the item; invalid_id means it
  // now lies in the world.
  if (!KVT_ASSERT(!(icd->item_flags & item_flag_character_bound)) || !KVT_ASSERT(!icd->in_world)) return item_id;
  // The placing call takes no world, so the unit's world must be set first. The owner is cleared
  // because an item in the world has no player_id, the same rule item_set_player_id keeps.
  u->world_id = world_id;
  icd->player_id = invalid_id;
  item_place_in_dungeon(item_id, position, false);
  return invalid_id;
}
