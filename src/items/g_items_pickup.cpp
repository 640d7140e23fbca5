// Picking items up: the right-click pickup, the automatic pickup by touch with the slide of a
// resting item toward a player within two tiles, the counted pickups (currencies and blocks),
// the move of a world item into the player's containers, and the targeting-cursor cancel.
#include "items/g_items_pickup.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/kvt_image.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_death.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/g_player_stats.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

// Turns an item lying in a world into something the current player owns. A click enters at
// item_pick_up and a touch at item_check_auto_pickup. Both ask counted_pickup first, which adds
// the amount to a total and deletes the item; other classes go on to item_into_player_inventory,
// which clears the item's world state once the containers have accepted it. The handlers credit
// the current player instead of taking one as a parameter, so the current client has to be the
// right one before they run. The arrays below remember, per client, which item armed a targeting
// cursor.
KVT_STATE uint32_t identify_scroll_id[max_clients];
KVT_STATE uint32_t enchant_book_id[max_clients];
KVT_STATE uint32_t unbind_key_id[max_clients];

void items_pickup_image_init() { item_targeting_ids_reset(); }

// Covers all max_clients entries whichever client is current, whereas item_cancel_cursor_use
// clears the current client's alone.
void item_targeting_ids_reset() {
  for (int32_t c = 0; c < max_clients; c++) identify_scroll_id[c] = enchant_book_id[c] = unbind_key_id[c] = invalid_id;
}

// KVT_ASSERT yields its condition, so a failed check falls back to 0 and the result can index the
// arrays without a further test. The id is held as unsigned, so a negative one would turn into a
// huge value and fail the same check.
uint32_t item_targeting_client() {
  const uint32_t index = game_globals.client ? game_globals.client->client_id : 0;
  return KVT_ASSERT(index < (uint32_t)max_clients) ? index : 0;
}

namespace {

// Recipe groups revealed by a class entering the inventory: the ore rows (first group announced,
// the second only in the survival styles) and the rows of the other classes.
struct reveal_row {
  // Two single classes, not the ends of a range: {98, 100} leaves 99 out. A row with one class
  // repeats it.
  int32_t first_class, second_class;
  int32_t group, survival_group;  // -1 none
};
// clang-format off
constexpr reveal_row ore_reveals[] = {
  {96, 96, 6, 112},   {98, 100, 7, -1},   {102, 102, 8, -1},  {106, 108, 9, 120},
  {396, 398, 10, -1}, {489, 491, 11, -1}, {503, 505, 12, 113}, {635, 637, 13, -1},
  {639, 641, 14, -1},
};
// clang-format on

void reveal(int32_t group, bool quiet) {
  unit *player = item_current_player();
  if (player) ui_unlock_recipes(player, group, quiet);
}

// The groups of classes 81, 481 and 724..727 entering the inventory.
void reveal_pickup_groups(int32_t item_class) {
  if (item_class == 81) reveal(game_is_survival_style() ? 156 : 108, false);
  if (item_class == 481) reveal(game_is_survival_style() ? 157 : 146, false);
  if (item_class < 724 || item_class > 727) return;
  // A higher class also reveals the groups of the lower ones: 726 gives 15, 16 and 17. Quiet is
  // false for 15 alone, so one pickup doesn't announce several groups.
  for (int32_t g = 15; g <= 15 + (item_class - 724); g++) reveal(g, g != 15);
}

// Compared with the squared distance, so the root is taken only for items within reach; 4 stands
// for two tiles.
constexpr float slide_radius_squared = 4.0f;
constexpr double slide_step = 0.05;

void play_inv_sound(const item_definition_data *row) {
  // A negative inv_sound means the class has no sound, which is why the sign is tested before the
  // cast to unsigned.
  if (row->inv_sound >= 0) channel_play((uint32_t)row->inv_sound, 0.75f);
}

// A floating number of a type at the item, shown only in the current player's world.
void show_amount(unit *item, int32_t fdn_type, int32_t amount) {
  unit *player = item_current_player();
  if (!player || player->world_id != item->world_id) return;
  floating_damage_number(item->world_id, item->position, fdn_type, floating_damage_number_get_color(fdn_type), amount);
}

// The counted pickups by class; false for a class that goes into the containers.
bool counted_pickup(unit *item, const item_definition_data *row) {
  // True says that the class is a counted one, not that something was added: the handlers return
  // nothing, and callers must not touch the item again after true because it may be deleted.
  switch (item->unit_class) {
    case item_type_gold:
      item_gold_pickup(item);
      return true;
    case 533:
      item_event_pickup(item, 1);
      return true;
    case 1022:
      item_event_pickup(item, 5);
      return true;
    case item_type_compost_currency:
      item_compost_pickup(item);
      return true;
    case item_type_quartz_normal:
      item_quartz_pickup(item);
      return true;
    case item_type_heroic_emblem:
      item_emblem_pickup(item);
      return true;
    default:
      break;
  }
  // Reached by classes without a case above; -1 marks a class that is no block and so belongs in
  // the containers.
  if (row->block_class == -1) return false;
  item_block_pickup(item);
  return true;
}

// Whether the current player could wear the item at once.
bool player_has_equipment_space(unit *player, uint32_t item_id) {
  const pcd_data *pcd = player_get_pcd(player);
  if (!pcd || !player_can_use_item_id(player, item_id, nullptr) || !item_id_is_identified(item_id)) return false;
  const int32_t s = item_id_get_slot(item_id);
  // Slot 0 and below count as not wearable, and the upper bound keeps the index inside the
  // equipment array.
  if (s <= 0 || s >= num_equipment_slots) return false;
  if (pcd->equipment[s] == invalid_id) return true;
  // A ring whose own slot is taken may still fit slot 6, but only from level 25 on.
  return s == equipment_slot_ring && pcd->equipment[6] == invalid_id && player->level > 24;
}

// Edges that just touch count as overlapping: with a.x1 = 5 and b.x0 = 5 neither strict comparison
// separates the boxes.
bool boxes_overlap(const box &a, const box &b) { return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1); }

// Moves the item one step of 0.05 tiles straight toward the player and lets the collision call
// deal with walls. With the item at (10, 5) and the player at (11, 5), d is 1, forces becomes (1,
// 0) and the step (0.05, 0).
void slide_toward(unit *player, unit *item) {
  // The player's x is first brought to the side of the world's wrap nearest the item, so dx is the
  // short way across the seam.
  const float px = dungeon_wrap_toward(player->position.x, item->position.x);
  const float dx = px - item->position.x;
  const float dy = player->position.y - item->position.y;
  const float d2 = dx * dx + dy * dy;
  if (d2 >= slide_radius_squared) return;
  const float d = sqrtf(d2);
  // Keeps the divisions below from running with a distance of zero or nearly zero.
  if ((double)d <= 0.0001) return;
  item->forces = {dx / d, dy / d};
  item->unwrapped_position = {(float)(item->forces.x * slide_step), (float)(item->forces.y * slide_step)};
  collision_result cr{};
  dungeon_box_collide_unit(item, &cr, 0);
}

}  // namespace

// ---- counted pickups ----------------------------------------------------------------------------

void item_gold_pickup(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return;
  // The amount is shown and added before item_delete because both steps read the item. The sound
  // needs only the definition row, so it can come last.
  show_amount(item, 8, icd->gold);
  player_add_gold(icd->gold, false);
  item_delete(item);
  play_inv_sound(row);
}

void item_event_pickup(unit *item, int32_t kind) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return;
  // Both event currencies keep their amount in the gold field; kind selects the number type shown
  // and is passed on to the player's total.
  show_amount(item, kind == 5 ? 14 : 12, icd->gold);
  player_add_event_currency(icd->gold, kind);
  item_delete(item);
  play_inv_sound(row);
}

void item_compost_pickup(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return;
  show_amount(item, 18, icd->gold);
  player_add_compost(icd->gold);
  item_delete(item);
  play_inv_sound(row);
}

void item_quartz_pickup(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return;
  // No show_amount here: player_add_quartz receives the item's position, so it has to run before
  // the deletion.
  player_add_quartz(icd->gold, &item->position);
  item_delete(item);
  play_inv_sound(row);
}

void item_emblem_pickup(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row) return;
  const int32_t amount = icd->gold;
  // An amount of zero or less credits nothing, yet the item is still deleted and its sound played,
  // so it can't be touched again on the next step.
  if (KVT_ASSERT(amount > 0)) {
    show_amount(item, 23, amount);
    player_add_heroic_emblems(amount);
  }
  item_delete(item);
  play_inv_sound(row);
}

void item_block_pickup(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(row->block_class != -1) || !KVT_ASSERT(icd->in_world)) return;
  // A stack with a dropper that never decays tries the containers first. On success
  // item_into_player_inventory has already done the sound and the quest check, so returning here
  // avoids doing them twice; only without room does it become blocks.
  if (icd->dropper_id != invalid_id && icd->never_decay) {
    if (item_into_player_inventory(item)) return;
    // A lost stack keeps its whole count in the block inventory.
    player_add_to_block_inventory(row->block_class, icd->stack_count > 0 ? icd->stack_count : 1, false);
  } else if (icd->stack_count > 1) {
    // A stack put down from a container (not only a dug block) keeps its count too.
    player_add_to_block_inventory(row->block_class, icd->stack_count, false);
  } else {
    player_add_to_block_inventory(row->block_class, 1, true);
  }
  play_inv_sound(row);
  // The quest check reads the class from the unit and so precedes the deletion.
  if (item->unit_class == 1 || item->unit_class == 2) quest_check_item_pickup(item->unit_class);
  item_delete(item);
}

// ---- pickups ------------------------------------------------------------------------------------

void item_pick_up(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  // A counted pick-up stays on its tile, flagged, until the step's removal: it is taken once.
  if (!row || !icd->in_world || (item->flags & unit_flag_delete)) return;
  // Comes before the space checks, so a full inventory never stops gold, other currencies or
  // blocks.
  if (counted_pickup(item, row)) return;
  unit *player = item_current_player();
  if (!KVT_ASSERT(player)) return;
  // These checks only decide whether a move is worth trying. If the move itself fails, control
  // still reaches the refusal message below.
  if (player_has_inventory_space(item->unit_class, true) || player_has_equipment_space(player, item->id)) {
    if (item_into_player_inventory(item)) return;
  }
  ui_message_add_id(138, 0xFFFF0000u, 0);
  channel_play(sound_ui_refuse, 1.0f);
}

void item_check_auto_pickup(unit *player, unit *item) {
  if (!KVT_ASSERT(player && player->unit_type == unit_type_player)) return;
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row || !row->auto_pickup) return;
  if (!config.pickup_seeds && item_class_is_seed(item->unit_class)) return;
  // Skips items still in their spawn phase, already carried or flagged for removal, and keeps a
  // dead player from collecting.
  if (icd->spawn_life >= 1 || !icd->in_world || (item->flags & unit_flag_delete) || player->stats.hit_points <= 0)
    return;
  if (player->world_id != item->world_id) return;
  if (boxes_overlap(player->aabb, item->aabb)) {
    if (counted_pickup(item, row)) return;
    // Unlike item_pick_up this gives up silently; it runs from the player's step, so a message
    // would repeat for as long as the player stood on the item.
    if (!player_has_inventory_space(item->unit_class, true)) return;
    item_into_player_inventory(item);
    ui_clear_selected();
    return;
  }
  // Only an item that has finished bouncing slides.
  if (icd->bounces >= item_bounces_at_rest) slide_toward(player, item);
}

bool item_into_player_inventory(unit *item) {
  item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(icd->in_world)) return false;
  // Has to come before the changes below: on refusal the item must stay in the world exactly as it
  // was.
  if (!player_add_inventory_item(item->id, true, false)) return false;
  // A stack merged into one of the player's is deleted already; it leaves the world all the same.
  dungeon_remove_unit(item);
  if (icd->glow_id != invalid_id) constant_particle_end(icd->glow_id);
  icd->glow_id = invalid_id;
  icd->player_id = KVT_ASSERT(game_globals.client) ? game_globals.client->player_id : invalid_id;
  icd->in_world = false;
  icd->never_decay = false;
  icd->dropper_id = invalid_id;
  icd->on_ground_count = 0;
  // The flag and next_dropped are cleared only after player_remove_dropped_item, so the link still
  // stands while the item is taken off the dropped ones.
  if (icd->item_flags & item_flag_player_dropped) {
    player_remove_dropped_item(item->id);
    icd->item_flags &= ~item_flag_player_dropped;
    icd->next_dropped = invalid_id;
    icd->dropper_id = invalid_id;
  }
  icd->original_slot = -1;
  quest_check_item_pickup(item->unit_class);
  unit *player = item_current_player();
  if (player && row->unique_rarity != 0) player_complete_achievement(player, 1);
  play_inv_sound(row);
  // True only with the active-list bit set and the delete bit clear, so a stack that was merged
  // away isn't moved between lists.
  const bool active_only = (item->flags & (unit_flag_active_list | unit_flag_delete)) == unit_flag_active_list;
  if (!row->is_ancient && !(icd->item_flags & item_flag_always_active) && active_only) {
    item_remove_active_list(item);
    item_add_inactive_list(item);
  }
  if (row->is_ore) item_reveal_recipe_group(item->unit_class);
  reveal_pickup_groups(item->unit_class);
  return true;
}

// ---- small queries ------------------------------------------------------------------------------

void item_reveal_recipe_group(int32_t item_class) {
  // Class 108 matches the row {106, 108, 9, 120}: group 9 is revealed aloud and, in a survival
  // style, 120 quietly.
  for (const reveal_row &r : ore_reveals) {
    if (item_class != r.first_class && item_class != r.second_class) continue;
    reveal(r.group, false);
    if (r.survival_group >= 0 && game_is_survival_style()) reveal(r.survival_group, true);
  }
}

// An unknown id gives -1, the same value as a class without a sound, so callers need just one
// test.
int32_t item_get_inv_sound(uint32_t item_id) {
  unit *u = item_from_id(item_id);
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  return row ? row->inv_sound : -1;
}

bool item_class_is_unique(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  return row && row->unique_rarity != 0;
}

bool item_cancel_cursor_use() {
  const uint32_t index = item_targeting_client();
  if (ui_get_cursor_type(index) == 0) return false;
  ui_set_cursor_type(0);
  // All three ids are cleared without looking at which cursor was set, so no stale id outlives the
  // cursor.
  identify_scroll_id[index] = invalid_id;
  enchant_book_id[index] = invalid_id;
  unbind_key_id[index] = invalid_id;
  return true;
}
