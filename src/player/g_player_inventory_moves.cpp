// The move family: one engine for every member try_OP_to_D_from_S, steered by the member's row
// (destination, source, follow-ups). The held item H lies in its source slot until a move writes
// the slots; T is the item in the clicked slot.
#include "core/ec_assert.h"
#include "game/g_quests.h"
#include "items/g_items_ancient.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/player_inventory_local.h"
#include "units/g_client.h"
#include "units/g_units.h"

namespace {

// The member list uses these short names as tokens: the row macro reads them as values, while the
// macro at the end pastes the same spelling into function names. Renaming one here therefore
// breaks both expansions.
constexpr int32_t inv = mouse_item_from_inventory;
constexpr int32_t equip = mouse_item_from_equipment;
constexpr int32_t ancient = mouse_item_from_ancient;
constexpr int32_t bank = mouse_item_from_bank;
constexpr int32_t vault = mouse_item_from_vault;
constexpr int32_t altar = mouse_item_from_altar;
constexpr int32_t fridge = mouse_item_from_fridge;

// The first three fields form the key that find_row matches; rules is a mask of container_rule
// bits that switches the optional steps of the move functions on or off.
struct member_row {
  int32_t op, destination, source;
  uint32_t rules;
};

#define KVT_CONTAINER_ROW(prefix, op, d, s, rules) {op, d, s, rules},
// Expanded from the same list that defines the named functions at the end, so a new list entry
// yields both its row and its function.
const member_row member_rows[] = {KVT_CONTAINER_MEMBERS(KVT_CONTAINER_ROW)};
#undef KVT_CONTAINER_ROW

// A linear search in which the first match wins. Null means the combination has no member, and
// both run_member and player_container_move turn that into a plain false.
const member_row *find_row(int32_t op, int32_t destination, int32_t source) {
  for (const member_row &r : member_rows)
    if (r.op == op && r.destination == destination && r.source == source) return &r;
  return nullptr;
}

// One move under way.
struct move_ctx {
  unit *player;
  pcd_data *pcd;
  // Points into the constant table, except in do_drop_one, which hands finish a local copy with
  // one rule removed.
  const member_row *row;
  int32_t slot;  // in the destination
  int32_t from;  // in the source
  // Copied from mouse_item_id when the move starts. A full merge can use this item up, so after
  // stacking go by the id that the stacking call returned.
  uint32_t held;
};

// The string id refusing an item's entry into a container slot, -1 when it may enter.
int32_t entry_refusal(const move_ctx &m, uint32_t item_id, int32_t location, int32_t slot) {
  switch (location) {
    case ancient:
      return item_is_ancient(item_id) ? -1 : 1417;
    case vault:
      return item_id_is_character_bound(item_id) ? 3450 : -1;
    case fridge:
      return item_id_can_fridge(item_id) ? -1 : 1504;
    case altar:
      // The altar takes single units: a stack of 5 gets 137, a count of 1 passes.
      return item_get_stack_count(item_id) > 1 ? 137 : -1;
    case equip:
      // The order of the three checks decides which message appears when several fail. The slot is
      // handed to the crystal check so that the item being replaced there does not count as worn.
      if (!item_is_indended_slot(m.player, item_id, slot)) return 137;
      if (!player_meets_item_level_req(m.player, item_id)) return 3368;
      return player_check_equipment_item_for_equipped_unique_crystals(m.player, item_id, &slot) ? 4173 : -1;
    default:
      return -1;
  }
}

// The result tells the caller whether the click was dealt with: true after a refusal, unless the
// row carries container_rule_refuse_false.
bool refuse(const move_ctx &m, int32_t string_id) {
  inventory_refuse(string_id);
  return !(m.row->rules & container_rule_refuse_false);
}

// Reads the slot itself instead of taking an item id, so it must run after the containers have
// been written. An emptied slot is skipped.
void hotbar_quest(const move_ctx &m, int32_t location, int32_t slot) {
  if (location != inv || slot < 0 || slot >= num_hotbar_slots) return;
  const uint32_t id = m.pcd->inventory[slot];
  if (id != invalid_id) quest_check_item_hotbar_place(id);
}

// Matters just for the inventory slot that is the current hotbar selection, because that is where
// a move changes the selected item.
void growth(const move_ctx &m, int32_t location, int32_t slot) {
  if (location == inv && (uint32_t)slot == m.pcd->hotbar_selection) check_growth_remove(m.player);
}

// Accepts invalid_id, so callers can pass the result of a split without testing it first.
void reset_item(uint32_t item_id) {
  if (item_id != invalid_id) item_if_ancient_then_reset(item_id, true);
}

// The follow-ups after a move that placed items, then the end of the placing when asked.
void finish(const move_ctx &m, bool end_placing, bool wake) {
  const uint32_t rules = m.row->rules;
  if (rules & container_rule_growth_src) growth(m, m.row->source, m.from);
  if (rules & container_rule_growth_dst) growth(m, m.row->destination, m.slot);
  if (rules & container_rule_quest) {
    hotbar_quest(m, m.row->destination, m.slot);
    // A swap also puts an item into the source slot, which may itself be on the hotbar, so both
    // ends are checked.
    if (m.row->op == container_op_swap) hotbar_quest(m, m.row->source, m.from);
  }
  if (rules & container_rule_recount) player_needs_recipe_component_update();
  // Skipped while single units are being put down, since the rest of the stack stays on the
  // cursor.
  if (end_placing) player_finished_item_placing(m.player, wake);
  inventory_click_sound();
}

// Two separate writes leave the other item's id in both slots for a moment. Within the vault a
// single swap call avoids that state.
void exchange(move_ctx &m, uint32_t other) {
  if (m.row->destination == vault && m.row->source == vault) {
    account_vault_swap_id(m.slot, m.from);
    return;
  }
  // The source is written first, which takes the held id out of its old slot before it appears in
  // the new one.
  container_set(m.pcd, m.row->source, m.from, other);
  container_set(m.pcd, m.row->destination, m.slot, m.held);
}

// A unit split off a vault item into the player's own containers becomes the player's.
void own_split(const move_ctx &m, uint32_t split_id) {
  if (split_id != invalid_id && m.row->source == vault && m.row->destination != vault)
    item_set_player_id(split_id, m.player->id);
}

// Ends in one of two ways: the held stack merges into the target and the remainder returns to the
// source slot, or the two items change places. Both ways end the placing.
bool do_swap(move_ctx &m, uint32_t target) {
  const uint32_t rules = m.row->rules;
  // An item moved within one container has already been admitted there, so the entry check applies
  // just between different containers.
  if (m.row->destination != m.row->source) {
    const int32_t refusal = entry_refusal(m, m.held, m.row->destination, m.slot);
    if (refusal >= 0) return refuse(m, refusal);
  }
  if ((rules & container_rule_stack) && m.pcd->mouse_item_stack_mode != stack_mode_none &&
      items_can_stack_together(m.held, target)) {
    const uint32_t left = items_stack_together(m.held, target, m.pcd->mouse_item_stack_mode);
    container_set(m.pcd, m.row->source, m.from, left);
  } else {
    // In an exchange the target enters the held item's container, so it has to pass that side's
    // rules too; with equipment as the source it must fit the slot being vacated. A merge skips
    // this because the target stays where it is.
    if (m.row->destination != m.row->source) {
      const int32_t refusal = entry_refusal(m, target, m.row->source, m.from);
      if (refusal >= 0) return refuse(m, refusal);
    }
    // The item that leaves the ancient bar is the one reset: the target if the bar is the
    // destination, the held item if the bar is the source.
    if ((rules & container_rule_reset) && m.row->destination == ancient) reset_item(target);
    exchange(m, target);
    if ((rules & container_rule_reset) && m.row->source == ancient) reset_item(m.held);
  }
  finish(m, true, (rules & container_rule_wake) != 0);
  return true;
}

// Places one unit, half the stack or the whole item. In the two split cases the source slot is not
// written, because the reduced stack keeps its id and stays there.
bool do_to_empty(move_ctx &m) {
  const uint32_t rules = m.row->rules;
  // With a held stack of 5 this is true and the entry check below is skipped: that check judges
  // the whole stack, and an altar would answer 137 although a single unit goes in.
  const bool one = (rules & container_rule_split_one) && item_get_stack_count(m.held) > 1;
  if (m.row->destination != m.row->source && !one) {
    const int32_t refusal = entry_refusal(m, m.held, m.row->destination, m.slot);
    if (refusal >= 0) return refuse(m, refusal);
  }
  uint32_t placed = m.held;  // the item now in the clicked slot
  if (one || ((rules & container_rule_stack) && m.pcd->mouse_item_stack_mode == stack_mode_half)) {
    placed = one ? item_split_by_one(m.held) : item_split_stack(m.held);
    own_split(m, placed);
    container_set(m.pcd, m.row->destination, m.slot, placed);
  } else if (m.row->destination == vault && m.row->source == vault) {
    // The clicked slot is empty, so swapping moves the item over and leaves the source slot empty.
    account_vault_swap_id(m.slot, m.from);
  } else {
    // Clearing the source before filling the destination keeps the held id from lying in two slots
    // at once.
    container_set(m.pcd, m.row->source, m.from, invalid_id);
    container_set(m.pcd, m.row->destination, m.slot, m.held);
  }
  if ((rules & container_rule_reset) && m.row->source == ancient) reset_item(placed);
  finish(m, true, (rules & container_rule_wake) != 0);
  return true;
}

// Adds one unit per call and counts down mouse_item_count. Starting from 3, two calls take the
// branch for a remaining stack and leave 1; the third merges the last unit, empties the source
// slot and ends the placing.
bool do_add_one(move_ctx &m, uint32_t target) {
  if (m.row->destination != m.row->source) {
    const int32_t refusal = entry_refusal(m, m.held, m.row->destination, m.slot);
    if (refusal >= 0 && m.row->destination != altar) return refuse(m, refusal);
  }
  if (!items_can_stack_by_one(m.held, target)) {
    inventory_error_sound();
    return false;
  }
  // Onto the vault, the stack still on the ancient bar is reset after each unit and nothing after
  // the last; the inventory and bank stacks are reset after every unit.
  const bool onto_vault = m.row->destination == vault;
  if (m.pcd->mouse_item_count != 1) {
    if (!items_stack_by_one(m.held, target)) return false;
    m.pcd->mouse_item_count--;
    if (m.row->rules & container_rule_reset) reset_item(onto_vault ? m.held : target);
    finish(m, false, false);
    return true;
  }
  const uint32_t left = items_stack_together(m.held, target, stack_mode_full);
  container_set(m.pcd, m.row->source, m.from, left);
  // The last unit must use up the held item. Anything still in the source slot would be left there
  // while the cursor lets go of it.
  if (!KVT_ASSERT(container_get(m.pcd, m.row->source, m.from) == invalid_id)) return false;
  if ((m.row->rules & container_rule_reset) && !onto_vault) reset_item(target);
  finish(m, true, false);
  return true;
}

// Splits off one unit per call until the count is 1, then moves the held item itself. From 3 that
// means two splits and one move, so the original id ends up in the last slot clicked.
bool do_drop_one(move_ctx &m) {
  if (m.row->destination != m.row->source) {
    const int32_t refusal = entry_refusal(m, m.held, m.row->destination, m.slot);
    // The altar's refusal concerns stacks above one, and here a single unit enters, so a held
    // stack is let through.
    if (refusal >= 0 && m.row->destination != altar) return refuse(m, refusal);
  }
  const uint32_t rules = m.row->rules;
  if (m.pcd->mouse_item_count == 1) {
    if (m.row->destination == vault && m.row->source == vault) {
      account_vault_swap_id(m.slot, m.from);
    } else {
      container_set(m.pcd, m.row->source, m.from, invalid_id);
      container_set(m.pcd, m.row->destination, m.slot, m.held);
    }
    if ((rules & container_rule_reset) && m.row->destination != vault) reset_item(m.held);
    finish(m, true, false);
    return true;
  }
  const uint32_t split = item_split_by_one(m.held);
  own_split(m, split);
  // If the split fails, this writes invalid_id into a slot that was already empty, and the count
  // below stays unchanged.
  container_set(m.pcd, m.row->destination, m.slot, split);
  if (split != invalid_id) m.pcd->mouse_item_count--;
  // The held stack on the ancient bar is reset after each split, except that the bank resets the
  // unit it received.
  if (rules & container_rule_reset) reset_item(m.row->destination == bank ? split : m.held);
  // The row belongs to the shared constant table, so the quest bit is cleared on a local copy.
  // That copy lives just for the finish call below.
  move_ctx quiet = m;
  member_row no_quest = *m.row;
  no_quest.rules &= ~container_rule_quest;  // the quest check is for the last unit only
  quiet.row = &no_quest;
  finish(quiet, false, false);
  return true;
}

// The checks every member makes; false (reported) when one fails.
bool member_checks(move_ctx &m) {
  const member_row &r = *m.row;
  // Equipment slots start at 1, so index 0 is rejected there, while the other containers start at
  // 0.
  if (!KVT_ASSERT(m.slot >= (r.destination == equip ? 1 : 0) && m.slot < container_size(m.pcd, r.destination)))
    return false;
  if (r.destination != altar && r.source != altar && !KVT_ASSERT(m.pcd->mouse_item_from_location == r.source))
    return false;
  if (!KVT_ASSERT(m.from >= (r.source == equip ? 1 : 0) && m.from < container_size(m.pcd, r.source))) return false;
  if (!container_panel_open(r.source)) return false;
  // Worn items move whole, so no stacking or splitting mode may be active when equipment is at
  // either end.
  if ((r.source == equip || r.destination == equip) && !KVT_ASSERT(m.pcd->mouse_item_stack_mode == stack_mode_none))
    return false;
  // The held item still lies in its source slot: a move never duplicates or loses it.
  return KVT_ASSERT(m.held != invalid_id && container_get(m.pcd, r.source, m.from) == m.held);
}

// Only the two ring slots exchange within the equipment.
bool ring_pair(const move_ctx &m) { return (m.slot == 5 && m.from == 6) || (m.slot == 6 && m.from == 5); }

// The shared entry of the family: it builds the context, runs the checks and reads the clicked
// slot. Swap and add-one need an occupied slot, to-empty and drop-one a free one.
bool run_member(unit *player, const member_row *row, int32_t slot) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd || !row) return false;
  move_ctx m{player, pcd, row, slot, pcd->mouse_item_from_index, pcd->mouse_item_id};
  if (!member_checks(m)) return false;
  if ((row->rules & container_rule_ring_only) && !ring_pair(m)) return false;
  const uint32_t target = container_get(pcd, row->destination, slot);
  switch (row->op) {
    case container_op_swap:
      // Clicking the held item's own slot must be handled by the caller beforehand; here it would
      // mean swapping an item with itself.
      if (!KVT_ASSERT(target != invalid_id && target != m.held)) return false;
      return do_swap(m, target);
    case container_op_to_empty:
      if (!KVT_ASSERT(target == invalid_id)) return false;
      return do_to_empty(m);
    case container_op_add_one:
      if (!KVT_ASSERT(target != invalid_id && target != m.held)) return false;
      return do_add_one(m, target);
    case container_op_drop_one:
      if (!KVT_ASSERT(target == invalid_id)) return false;
      return do_drop_one(m);
    default:
      return false;
  }
}

}  // namespace

// Picks the source from where the held item came from, so click handlers need to name just the
// operation and the destination. A combination without a row returns false and shows no message.
bool player_container_move(unit *player, int32_t op, int32_t destination, int32_t slot) {
  pcd_data *pcd = inventory_checked_pcd(player);
  if (!pcd) return false;
  const member_row *row = find_row(op, destination, pcd->mouse_item_from_location);
  return row ? run_member(player, row, slot) : false;
}

// An entry with bank as destination and inv as source defines a function whose name ends in
// bank_from_inv. It fixes the source in its row, which member_checks then compares with the real
// one.
#define KVT_CONTAINER_DEFINE(prefix, op, d, s, rules) \
  bool prefix##d##_from_##s(unit *player, int32_t slot) { return run_member(player, find_row(op, d, s), slot); }
KVT_CONTAINER_MEMBERS(KVT_CONTAINER_DEFINE)
#undef KVT_CONTAINER_DEFINE
