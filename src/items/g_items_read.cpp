// Reading scrolls and books for the current client's player: buffs, recipe groups, bank pages,
// dungeon redos and the one-shot scrolls; the identify, enchant and unbind scrolls arm a
// targeting cursor of the client whose click on an item then identifies or unbinds it and uses
// the scroll up.
#include "items/g_items_read.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_affix.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/g_treasure.h"
#include "items/items_local.h"
#include "menus/g_account.h"
#include "monsters/g_npcs_farm.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_experience.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_porting.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/g_player_save.h"
#include "player/g_player_scrolls.h"
#include "player/g_player_skills.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_recipes.h"
#include "units/g_buffdebuff.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_rooms.h"

namespace {

// Maps the class of a readable item to its effect and reports the outcome as a number: invalid_id
// when the reading went through, otherwise one of the refusal codes below. item_read tries the
// families of classes first and leaves the rest to read_one_of_a_kind. Identify scrolls, enchant
// books and unbind keys only arm a cursor at that point. A later call to item_use_identify_scroll
// or item_use_unbind_key fetches the armed item through armed_item, checks the target, applies the
// effect and only then spends the item.
constexpr uint32_t not_now = 111;
constexpr uint32_t recipes_known = 249;
constexpr uint32_t redo_refused = 832;
constexpr int32_t unbind_key_class = item_class_readable_768;  // item_type_ancient_unbind_key

void add_buff(unit *player, int32_t kind) { unit_buffdebuff_add(player, kind, 0, invalid_id); }

// A recipe group learnt from a book: 249 when the book's group is known already.
uint32_t learn_unless_known(unit *player, int32_t group) {
  if (ui_has_unlocked_recipes(player, group)) return recipes_known;
  ui_unlock_recipes(player, group, false);
  return invalid_id;
}

// Turns the yes or no of the redo attempt into the result item_read passes on: invalid_id or 832.
uint32_t redo(int32_t level) { return player_attempt_dungeon_redo(level, true) ? invalid_id : redo_refused; }

// Arms the client's targeting cursor with the scroll, book or key.
uint32_t arm_cursor(int32_t cursor_type, uint32_t *ids, uint32_t item_id) {
  // Returns invalid_id although nothing is used up yet; the item stays in its slot until a target
  // is chosen. Its id is stored, not its pointer, so armed_item looks the unit up afresh when the
  // click comes.
  ui_set_cursor_type(cursor_type);
  channel_play(sound_ui_click, 1.0f);
  ids[item_targeting_client()] = item_id;
  return invalid_id;
}

// A bank-page deed adds its page only when the page is new and room is left; the deed is used
// only when a page was added.
uint32_t read_bank_page(unit *player, uint32_t item_id) {
  pcd_data *pcd = player_get_pcd(player);
  const uint32_t flag = bank_page_item_get_flag(item_id);
  // bank_flags holds one bit per page already added, so the same deed can't add its page twice. A
  // flag of 0 means the item stands for no page.
  if (!pcd || flag == 0 || (pcd->bank_flags & flag) || pcd->num_banking_slots >= max_banking_slots) return not_now;
  const int32_t before = pcd->num_banking_slots;
  player_add_bank_page(item_id);
  // The slot count before and after shows whether a page was really added, so a call that changed
  // nothing is reported as a refusal.
  return pcd->num_banking_slots > before ? invalid_id : not_now;
}

void player_scroll_acquirement(unit *player) {
  const uint32_t world = player->world_id;
  const int32_t level = item_get_drop_ilevel(world, (int32_t)floorf(player->position.y));
  // The pick below uses definition 13, which exists only when at least 14 are loaded.
  if (!KVT_ASSERT(num_treasure_definitions >= 14)) return;
  const int32_t item_class = do_treasure_pick(13);
  if (!KVT_ASSERT(item_class != (int32_t)invalid_id)) return;
  const uint32_t made = item_create(world, item_class, level, player_get_survival_rank(), -1);
  // A failed creation leaves nothing to place, and the scroll counts as read all the same.
  if (made != invalid_id) item_place_in_dungeon(made, &player->position, false);
}

void player_scroll_cleanse() {
  player_end_sleep();
  player_close_storage_uis();
  player_cure_all_status(100);
}

void player_scroll_room_location(unit *player) {
  // Both outcomes count as a successful reading, since the caller returns invalid_id either way; a
  // search without result only changes the message and the sound.
  if (dungeon_scroll_room_location(player->world_id, &player->position)) {
    ui_message_add_id(589, 0xFFFFFFFFu, 0);
    channel_play(sound_item_pickup, 1.0f);
  } else {
    ui_message_add_id(1655, 0xFFFF0000u, 0);
    channel_play(sound_ui_refuse, 1.0f);
  }
}

void player_respec(unit *player) {
  player_respec_and_refund(player, false);
  level_up_button_activate();
  ui_message_add_id(2147, 0xFF00FFFFu, 0);
  emitter_create(player->id, 15, vector2d{0.0f, -player->height * 0.5f}, 60);
  channel_play(sound_item_pickup, 1.0f);
}

// The shared town transfer; 111 unless the player stands in its own town's rows of world 0 with
// nothing else going on.
uint32_t read_town_transfer(unit *player) {
  const client_data *c = game_globals.client;
  // The row is floored first, so a y of 287.9 still passes and 288.0 is refused. account_town has
  // to be -1, and a second local player rules the transfer out.
  if (!c || (int32_t)floorf(player->position.y) > 287 || player_is_porting() || invaders_left != 0 ||
      player->world_id != 0 || c->account_town != -1 || num_local_players > 1)
    return not_now;
  // Runs only after every condition above has passed, so a refused reading neither marks the town
  // use nor finishes quest 46.
  player_set_account_town_use();
  player_force_finish_quest(player, 46);
  game_start_town_transfer();
  return invalid_id;
}

// The recipe books' classes in the order of their groups.
constexpr int32_t ring_recipe_classes[16] = {206, 208, 210, 212, 214, 216, 218, 220,
                                             222, 224, 226, 228, 806, 808, 810, 812};

// The recipe group of a ring-recipe class; -1 for other classes.
int32_t ring_recipe_group(int32_t item_class) {
  // The position in the table gives the group, so reordering the classes would change what each
  // recipe teaches. Class 206 gives 201, 228 at index 11 gives 212, and 806 follows with 213.
  for (int32_t i = 0; i < 16; i++)
    if (ring_recipe_classes[i] == item_class) return 201 + i;
  return -1;
}

// Returns the position of the class in the list, which callers use as an index into a parallel
// table; list and table must keep the same order and length.
int32_t index_of(int32_t item_class, std::initializer_list<int32_t> classes) {
  int32_t i = 0;
  for (int32_t c : classes) {
    if (c == item_class) return i;
    i++;
  }
  return -1;
}

// The targeting cursor's scroll used up: one unit off a stack, or the item taken out of its slot
// and deleted. True when it was deleted.
bool use_up_targeting_item(unit *scroll, item_custom_data *icd, const item_definition_data *row) {
  // A stack of 3 becomes 2 and returns false. A single item, or one of a class that doesn't stack,
  // goes on to be deleted.
  if (row->stack_count > 0 && icd->stack_count > 1) {
    icd->stack_count--;
    return false;
  }
  // The slot is emptied before the deletion, so no container is left holding the id of a deleted
  // item.
  KVT_ASSERT_TEXT(item_read_take_out_of_slots(scroll->id), "found");
  item_delete(scroll);
  return true;
}

// The current client's armed item of the cursor type, with its parts; null after a failed check.
unit *armed_item(int32_t cursor_type, const uint32_t *ids, item_custom_data **icd, const item_definition_data **row) {
  // Checks the cursor and the id of the current client only. Callers stop on null before changing
  // the target.
  const uint32_t client_index = item_targeting_client();
  if (!KVT_ASSERT(ui_get_cursor_type(client_index) == cursor_type)) return nullptr;
  const uint32_t id = ids[client_index];
  if (!KVT_ASSERT(id != invalid_id)) return nullptr;
  unit *item = item_from_id(id);
  // The armed item may have gone since the cursor was set; that gives null without a failed check.
  return item && item_get_parts(item, icd, row) ? item : nullptr;
}

}  // namespace

namespace {

// The readable classes that act on their own (scrolls, recipe books, the town transfer, ...);
// any other class cannot be read now.
uint32_t read_one_of_a_kind(unit *item, unit *player, int32_t c) {
  // Each case returns its own result; those that arm a cursor, redo a dungeon or start the town
  // transfer pass on what their helper says.
  switch (c) {
    case 185:
      return arm_cursor(cursor_type_identify, identify_scroll_id, item->id);
    case 768:
      return arm_cursor(cursor_type_unbind, unbind_key_id, item->id);
    case 186:
      player_scroll_magic_map();
      return invalid_id;
    case 187:
      add_buff(player, 7);
      return invalid_id;
    case 188:
      player_scroll_destruction();
      return invalid_id;
    case 189:
      player_scroll_acquirement(player);
      return invalid_id;
    case 190:
      player_scroll_death();
      return invalid_id;
    case 191:
      player_scroll_cleanse();
      return invalid_id;
    case 192:
      player_scroll_room_location(player);
      return invalid_id;
    case 193:
      player_scroll_portal_location();
      return invalid_id;
    case 278: {
      ui_unlock_recipes(player, 103, false);
      const pcd_data *pcd = player_get_pcd(player);
      // The timer for quest 10 is set only while its state is still 0, so a later reading doesn't
      // set it again.
      if (pcd && pcd->quest_states[10] == 0) set_next_quest_timer(player, 10);
      return invalid_id;
    }
    case 280:
      // The recipe groups in this switch are unlocked without asking whether they are known, so a
      // repeated reading succeeds, unlike the ring recipes, which answer 249.
      ui_unlock_recipes(player, 104, false);
      return invalid_id;
    case 302:
      ui_unlock_recipes(player, 106, false);
      return invalid_id;
    case 303:
      ui_unlock_recipes(player, 109, false);
      return invalid_id;
    case 480:
      ui_unlock_recipes(player, 104, false);
      ui_unlock_recipes(player, 145, false);
      // Group 158 comes along only in game styles 3 and 4, and quietly; class 577 unlocks it in
      // any style.
      if (game_style == 3 || game_style == 4) ui_unlock_recipes(player, 158, true);
      return invalid_id;
    case 529:
      player_unlock_magic_ore_recipes(player, true);
      player_unlock_magic_crystal_recipes(player, true);
      ui_unlock_recipes(player, 134, false);
      return invalid_id;
    case 531:
      ui_unlock_recipes(player, 159, false);
      return invalid_id;
    case 577:
      ui_unlock_recipes(player, 104, false);
      ui_unlock_recipes(player, 158, true);
      return invalid_id;
    case 607:
      player_scroll_xmas();
      return invalid_id;
    case 609:
      return redo(3);
    case 627:
      player_respec(player);
      return invalid_id;
    case 672:
      // Only states up to 1 are set to 1, so a barn already at 2 or more isn't put back.
      if (account_get_barn_state() <= 1) account_set_barn_state(1);
      return invalid_id;
    case 673:
      ui_unlock_recipes(player, 179, false);
      npcs_update_food_particles();
      return invalid_id;
    case 804:
      return read_town_transfer(player);
    case 872:
      ui_unlock_recipes(player, 183, false);
      npcs_update_food_particles();
      return invalid_id;
    case 891:
      return redo(4);
    default:
      return not_now;
  }
}

}  // namespace

// Tests the class families one after another, and the first match decides. invalid_id also comes
// back when the row or player check fails, so it doesn't prove that an effect took place.
uint32_t item_read(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!KVT_ASSERT(row)) return invalid_id;
  unit *player = item_current_player();
  if (!KVT_ASSERT(player)) return invalid_id;
  const int32_t c = item->unit_class;
  int32_t i;
  if ((i = index_of(c, {181, 182, 183, 184})) >= 0) {
    // The buff kinds don't follow the class order: 181 gives kind 1 and 182 gives kind 0.
    const int32_t kinds[4] = {1, 0, 2, 3};
    add_buff(player, kinds[i]);
    return invalid_id;
  }
  if ((i = index_of(c, {769, 770, 771, 772, 773, 774, 775, 776})) >= 0) {
    // Out of order from the fifth entry on: class 773 gives 185, 774 gives 186, and 775 goes back
    // to 184.
    const int32_t kinds[8] = {180, 181, 182, 183, 185, 186, 184, 187};
    add_buff(player, kinds[i]);
    return invalid_id;
  }
  if ((i = ring_recipe_group(c)) >= 0) return learn_unless_known(player, i);
  if (index_of(c, {339, 340, 341, 342, 610, 611, 973, 974, 975, 976}) >= 0) return read_bank_page(player, item->id);
  if (index_of(c, {728, 729, 730, 731}) >= 0) return arm_cursor(cursor_type_enchant, enchant_book_id, item->id);
  // Here the index itself is the level, 0 to 2. Levels 3 and 4 are reached through classes 609 and
  // 891 in read_one_of_a_kind.
  if ((i = index_of(c, {284, 285, 286})) >= 0) return redo(i);
  if ((i = index_of(c, {977, 978, 999, 1000, 1015, 1016})) >= 0) {
    // Class 999 is at index 2 and so redoes level 8; no class in this list leads to level 7.
    const int32_t levels[6] = {5, 6, 8, 9, 10, 11};
    return redo(levels[i]);
  }
  return read_one_of_a_kind(item, player, c);
}

bool item_use_identify_scroll(uint32_t item_id) {
  if (!KVT_ASSERT(item_id != invalid_id)) return false;
  item_custom_data *scroll_icd = nullptr;
  const item_definition_data *scroll_row = nullptr;
  unit *scroll = armed_item(cursor_type_identify, identify_scroll_id, &scroll_icd, &scroll_row);
  if (!scroll) return false;
  unit *target = item_from_id(item_id);
  item_custom_data *icd = target ? item_get_custom_data(target) : nullptr;
  if (!icd) return false;
  // A target that is already identified ends the cursor without spending the scroll.
  if (icd->identified) {
    item_cancel_cursor_use();
    return false;
  }
  if (!KVT_ASSERT(item_identify(target))) return false;
  // Cursor and id are cleared before the scroll is used up, so the targeting state never names a
  // deleted item.
  ui_set_cursor_type(0);
  identify_scroll_id[item_targeting_client()] = invalid_id;
  channel_play(sound_ui_click, 1.0f);
  if (scroll->unit_class == 803) {
    // The identify book stays; its class cooldown starts.
    unique_item_set_cooldown(scroll->id);
    // cooldown_ticks is read after the book's own cooldown has been set, so the call for the whole
    // class gets the fresh value.
    player_set_all_item_class_cooldowns(803, scroll_icd->cooldown_ticks);
    return true;
  }
  use_up_targeting_item(scroll, scroll_icd, scroll_row);
  return true;
}

bool item_use_unbind_key(uint32_t item_id) {
  if (!KVT_ASSERT(item_id != invalid_id)) return false;
  item_custom_data *key_icd = nullptr;
  const item_definition_data *key_row = nullptr;
  unit *key = armed_item(cursor_type_unbind, unbind_key_id, &key_icd, &key_row);
  if (!key || !KVT_ASSERT(key->unit_class == unbind_key_class)) return false;
  unit *target = item_from_id(item_id);
  item_custom_data *icd = target ? item_get_custom_data(target) : nullptr;
  if (!icd) return false;
  // Only a character-bound target can be unbound, and another key is refused as a target. Either
  // case cancels the cursor and keeps the key.
  if (!(icd->item_flags & item_flag_character_bound) || target->unit_class == unbind_key_class) {
    item_cancel_cursor_use();
    return false;
  }
  icd->item_flags &= ~item_flag_character_bound;
  ui_set_cursor_type(0);
  unbind_key_id[item_targeting_client()] = invalid_id;
  // The sounds play only when the last key was deleted; taking one off a stack is silent.
  if (use_up_targeting_item(key, key_icd, key_row)) {
    channel_play(sound_ui_click, 1.0f);
    channel_play(sound_chicken_cluck, 1.0f);
  }
  return true;
}

bool item_identify(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row) || !KVT_ASSERT(!icd->identified)) return false;
  // Mushrooms are identified by colour for the player, not one item at a time, so this unit's own
  // identified field stays as it is.
  if (row->is_mushroom) {
    player_identify_mushroom_color(item_class_get_mushroom_index(item->unit_class));
    return true;
  }
  icd->unidentified_string_id = -1;
  icd->identified = 1;
  return true;
}

bool item_is_known_ring_recipe(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!KVT_ASSERT(row)) return false;
  unit *player = item_current_player();
  const int32_t group = ring_recipe_group(item->unit_class);
  // A class that is no ring recipe has group -1 and answers false before the player is checked.
  return group >= 0 && KVT_ASSERT(player) && ui_has_unlocked_recipes(player, group);
}

// Empties the first slot that holds the id and stops there. It searches the player's containers
// and then the account vault; worn equipment is not among them.
bool item_read_take_out_of_slots(uint32_t item_id) {
  unit *player = item_current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!KVT_ASSERT(pcd) || item_id == invalid_id) return false;
  // Letting go of the mouse item doesn't end the search: the result tells only whether a slot held
  // the id.
  if (pcd->mouse_item_id == item_id) player_clear_mouse_item(player);
  for (uint32_t *slots : {pcd->inventory, pcd->ancient_bar, pcd->bank, pcd->altar, pcd->fridge}) {
    // The loop sees bare pointers without a length, so the slot count is found by comparing
    // addresses. A container added to the list above needs its own branch here, or it would be
    // searched with the fridge's count.
    const int32_t count = slots == pcd->inventory     ? num_inventory_slots
                          : slots == pcd->ancient_bar ? num_ancient_bar_slots
                          : slots == pcd->bank        ? max_banking_slots
                          : slots == pcd->altar       ? num_altar_slots
                                                      : num_fridge_slots;
    for (int32_t s = 0; s < count; s++) {
      if (slots[s] != item_id) continue;
      slots[s] = invalid_id;
      return true;
    }
  }
  // The vault belongs to the account, not to pcd, so it is read and written through its own
  // functions.
  for (int32_t s = 0; s < num_vault_slots; s++) {
    if (account_vault_get_id(s) != item_id) continue;
    account_vault_set_id(s, invalid_id);
    return true;
  }
  return false;
}
