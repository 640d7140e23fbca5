// Porting and world changes of the current client's player: the timed teleport with its
// countdown and arrival, the homestone and the return point, the recall, the dungeon redo at a
// chosen difficulty, the world remake of a new game, the secret surface rebuilt after a map run,
// the map status, and the two maize trades.
#include "player/g_player_porting.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "environment/g_objects.h"
#include "game/g_loading.h"
#include "game/g_quests.h"
#include "game/g_story.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_gfx.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_death.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/g_player_save.h"
#include "player/g_player_scrolls.h"
#include "player/player_local.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_populate.h"
#include "world/g_dungeon_save.h"

namespace {

// Counted down by one in each player_update_porting. The full count shows 3, 2 and 1, at 180, 120
// and 60; the quick one starts at 135 and so shows only 2 and 1.
constexpr int32_t porting_steps = 180;
constexpr int32_t porting_steps_quick = 135;  // with the quick-porting stat flag
constexpr uint32_t quick_porting_flag = 0x10000;
constexpr int32_t countdown_period = 60;
constexpr int32_t porting_emitter = 10;
// The tile flag that dungeon_test_box_area looks for; a result other than 0 means that the
// player's box does not fit there.
constexpr uint32_t solid_mask = 0x80000000u;
constexpr int32_t homestone_item_class = item_class_misc_114;
constexpr int32_t recall_block_buff = 126;
// The last row still allowed: a player in row 287 passes, one in row 288 blocks the redo.
constexpr int32_t deepest_redo_row = 287;
constexpr int32_t maize_class = item_class_misc_888;
constexpr int32_t egg_cost = 500, twine_cost = 250;
constexpr int32_t zone_rows = 320;
constexpr int32_t secret_surface_rows = 320;

// Tests the first element only: an empty name means that no load is under way.
bool loading_a_character() { return load_character[0]; }

// The zone of a row: 320 rows each for 0..1919, the last rows count as zone 0.
int32_t zone_of_row(int32_t row) {
  if (!KVT_ASSERT_TEXT(row >= 0 && row < world_rows, "y >= 0 && y < irlg_height")) return 0;
  // Row 319 is zone 0, row 320 zone 1 and row 1919 zone 5; from row 1920 on the result is 0 again,
  // the same as for a reported bad row.
  return row < 6 * zone_rows ? row / zone_rows : 0;
}

// Clears the id after removal, so calling it twice, or with no emitter running, does no harm.
void remove_porting_emitter(pcd_data *pcd) {
  if (pcd->porting_emitter_id != invalid_id) emitter_remove(pcd->porting_emitter_id);
  pcd->porting_emitter_id = invalid_id;
}

// Ends a porting without arrival. The destination stays in the record, but nothing reads it while
// the count is 0.
void stop_porting(pcd_data *pcd) {
  pcd->porting = 0;
  remove_porting_emitter(pcd);
}

void refuse(int32_t string_id) {
  player_imports.message_id(string_id, colour_red, 0);
  player_imports.play_sound(sound_ui_refuse, 1.0f);
}

// The current client's player when it is the given one.
pcd_data *current_record(unit *player) { return player_is_current(player) ? pcd_of(player) : nullptr; }

// Puts the number between two texts of the string table, with a space on either side.
void countdown_line(int32_t seconds) {
  safestring line{};  // empty should the string table lack the id
  safestring_create_from_id(&line, 339);
  safestring_concat_charstr(&line, " ");
  safestring_concat_int(&line, seconds);
  safestring_concat_charstr(&line, " ");
  safestring_concat_from_id(&line, 340);
  ui_message_add_timed_str(&line, colour_white, 45, 2);
}

// The last step of a porting. player_update_porting has already set the count to 0, so each early
// exit only has to remove the emitter, and a failed arrival is not tried again.
void arrive(unit *player, pcd_data *pcd) {
  if (!KVT_ASSERT_TEXT(pcd->porting_world < num_worlds, "porting_world < num_worlds")) {
    remove_porting_emitter(pcd);
    return;
  }
  // A copy keeps the target fixed, whatever the calls below do to the record.
  const vector2d to = pcd->porting_destination;
  // Tested on arrival and not at the start, because the place can be filled in while the countdown
  // runs.
  if (dungeon_test_box_area(pcd->porting_world, &to, player->width, player->height, solid_mask)) {
    player_imports.message_id(338, colour_white, 0);
    player_imports.play_sound(sound_ui_refuse, 1.0f);
    remove_porting_emitter(pcd);
    return;
  }
  // A player who died during the countdown stays where the death happened.
  if (player->stats.hit_points <= 0) {
    remove_porting_emitter(pcd);
    return;
  }
  // Sleep and open storages belong to the old place, so both end before the move.
  player_end_sleep();
  player_close_storage_uis();
  // The zone is read before the move and again after it; the difference decides whether quests
  // hear of a new zone.
  const int32_t old_zone = zone_of_row((int32_t)floorf(player->position.y));
  // Within one world a warp is enough; another world needs the full transfer.
  if (pcd->porting_world == player->world_id) {
    dungeon_clear_nightvision(game_globals.client->client_id);
    dungeon_warp_unit(player, &to);
  } else {
    player_transfer_worlds(&to, pcd->porting_world);
  }
  if (pcd->homestone_id != invalid_id) pcd->terminal_fall_ticks = 0;
  const int32_t new_zone = zone_of_row((int32_t)floorf(player->position.y));
  // A porting inside one zone does not count as reaching it. Zone 5, rows 1600 to 1919, also
  // brings an achievement.
  if (new_zone != old_zone) {
    quest_check_zone_reached(player, new_zone);
    if (new_zone == 5) player_complete_achievement(player, 10);
  }
  player_imports.play_sound(sound_dig_ore, 1.0f);
  remove_porting_emitter(pcd);
}

// Every player ready for the dungeon to be made again: near the surface, not porting, no
// invasion running, in the main world.
bool all_players_ready_for_reset() {
  for (const client_data &c : client) {
    // Unused client slots do not count, but a client whose player has no unit or record makes the
    // answer false.
    if (c.player_id == invalid_id) continue;
    unit *player = unit_from_id(c.player_id);
    const pcd_data *pcd = player ? pcd_of(player) : nullptr;
    if (!pcd) return false;
    // Rounded down to a whole row before the comparison, so a position of 287.9 still passes.
    if ((int32_t)floorf(player->position.y) > deepest_redo_row) return false;
    if (pcd->porting > 0 || invaders_left != 0 || player->world_id != world_main) return false;
  }
  return true;
}

void set_map_start_level(unit *player, pcd_data *pcd, int32_t difficulty) {
  // These three difficulties start at a fixed level of 93. The others start 7 below the player's
  // level, but not below 1: level 20 gives 13, level 5 gives 1.
  if (difficulty == 6 || difficulty == 7 || difficulty == 11) {
    pcd->map_start_level = 93;
    return;
  }
  pcd->map_start_level = player->level - 7 < 1 ? 1 : player->level - 7;
}

// Every invader dies without rewards.
void abort_invasion() {
  if (invaders_left > 0) {
    // Invaders may be on either list, so both are walked.
    for (unit *list : {monster_active_list, monster_inactive_list}) {
      // The hop limit ends the walk even if the links ever form a loop.
      int32_t hops = 0;
      for (unit *m = list; m && hops < max_units; hops++) {
        unit *next = m->type_next;  // the deletion unlinks m
        monster_custom_data *mcd = monster_get_custom_data(m);
        // A monster already marked for deletion is skipped, so that its death is not run twice.
        if (mcd && (mcd->flags & monster_flags_invader) && !(m->flags & unit_flag_delete)) {
          monster_death_common(m);
          monster_delete(m);
        }
        m = next;
      }
    }
  }
  // Nothing here lowers the count directly; the check confirms that the deaths above brought it to
  // 0.
  KVT_ASSERT_TEXT(invaders_left == 0, "dungeon_invasion_count == 0");
}

// The trade of maize for an item of the class.
bool maize_trade(int32_t item_class, int32_t cost) {
  if (item_class == (int32_t)invalid_id) return false;
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return false;
  // Brings the component counts up to date before the maize is compared with the price.
  player_update_component_count(player);
  if (!KVT_ASSERT_TEXT(player_unit_get_client_id(player) >= 0, "client_id < max_clients")) return false;
  if (player_get_maize_count(player) < cost) {
    refuse(1952);
    return false;
  }
  if (!player_has_inventory_space(item_class, 1)) {
    refuse(138);
    return false;
  }
  // The item first: the maize goes only for an item that exists.
  const uint32_t made = item_new(player->world_id, item_class, 3, 1, 1, 0);
  if (!KVT_ASSERT_TEXT(made != invalid_id, "upgrade_item_id != invalid_id")) return false;
  // Payment is taken only here, once the item exists, and the item is handed over right after.
  player_remove_component(player, maize_class, -1, cost);
  player_add_inventory_item(made, false, false);
  player_imports.play_sound(sound_unequip, 1.0f);
  return true;
}

}  // namespace

// ---- porting ------------------------------------------------------------------------------------

void player_start_porting(unit *player, vector2d destination, uint32_t world_id) {
  pcd_data *pcd = current_record(player);
  if (!pcd) return;
  // A porting started over a running one takes its place, effect included.
  remove_porting_emitter(pcd);
  pcd->porting = (player->stats.attribute2_flags & quick_porting_flag) ? porting_steps_quick : porting_steps;
  // Destination and world are stored by value, so the object ported to may change or vanish during
  // the countdown.
  pcd->porting_destination = destination;
  pcd->porting_world = world_id;
  // The emitter is tied to the player's id, and its own id is kept so that arrival or a stop can
  // remove it.
  pcd->porting_emitter_id = emitter_create(player->id, porting_emitter, vector2d{0.0f, 0.0f}, -1);
  player_imports.play_sound(sound_dig_stone, 1.0f);
}

void player_update_porting(unit *player) {
  pcd_data *pcd = current_record(player);
  if (!pcd || pcd->porting == 0) return;
  // A count below 0 (a save's) is no porting.
  if (!KVT_ASSERT_TEXT(pcd->porting > 0, "pcd->porting >= 0")) {
    stop_porting(pcd);
    return;
  }
  const int32_t p = pcd->porting;
  // Written before arrive runs, so player_is_porting already answers false during the arrival.
  pcd->porting = p - 1;
  // p is the count before this step: 120 shows a line with 2, 119 shows nothing and 1 means
  // arrival.
  if (p != 1) {
    if (p % countdown_period == 0) countdown_line(p / countdown_period);
    return;
  }
  arrive(player, pcd);
}

bool player_is_porting() {
  const pcd_data *pcd = player_current_pcd(nullptr);
  // Tests for more than 0, in line with player_update_porting, where a negative count is no
  // porting.
  return pcd && pcd->porting > 0;
}

// ---- the homestone and the return point ---------------------------------------------------------

void player_set_homestone_id(uint32_t homestone_id) {
  // During a character load there may be no client yet; returning here avoids asking for a current
  // player who does not exist.
  if (!game_globals.client && loading_a_character()) return;
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd || pcd->homestone_id == homestone_id) return;
  // With several local players the first id stays and later ones are ignored. With a single player
  // the new id replaces the old one, and an old id that was not cleared first is reported.
  if (num_local_players >= 2) {
    if (pcd->homestone_id == invalid_id) pcd->homestone_id = homestone_id;
    return;
  }
  KVT_ASSERT_TEXT(pcd->homestone_id == invalid_id, "pcd->homestone_id == invalid_id");
  pcd->homestone_id = homestone_id;
}

uint32_t player_get_homestone_id(const unit *player) {
  // The cast only satisfies the parameter type of pcd_of; the record is just read.
  const pcd_data *pcd = pcd_of(const_cast<unit *>(player));
  return pcd ? pcd->homestone_id : invalid_id;
}

void player_all_clear_homestone_id() {
  if (!game_globals.client && loading_a_character()) return;
  for (const client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *player = unit_from_id(c.player_id);
    pcd_data *pcd = player && player->unit_type == unit_type_player ? pcd_of(player) : nullptr;
    if (!pcd) continue;
    pcd->homestone_id = invalid_id;
    // A running porting may be heading for the homestone that is now gone, so it stops too,
    // whatever its target.
    if (pcd->porting > 0) stop_porting(pcd);
  }
}

void player_init_homestone_id() {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return;
  // An id that names a homestone item is kept. Anything else, such as a missing unit or another
  // kind of unit, is replaced by the placed homestone's id.
  if (pcd->homestone_id != invalid_id) {
    unit *held = unit_from_id(pcd->homestone_id);
    if (held && held->unit_type == unit_type_item && held->unit_class == homestone_item_class) return;
  }
  pcd->homestone_id = placed_homestone_id;
}

void player_port_to_homestone(unit *player) {
  pcd_data *pcd = current_record(player);
  if (!pcd || !KVT_ASSERT_TEXT(pcd->homestone_id != invalid_id, "pcd->homestone_id != invalid_id")) return;
  unit *homestone = unit_from_id(pcd->homestone_id);
  if (!KVT_ASSERT_TEXT(homestone, "homestone")) return;
  // Only a placed homestone, which is an object, can be a target; one in item form is reported and
  // no porting starts.
  if (!KVT_ASSERT_TEXT(homestone->unit_type == unit_type_object, "homestone->unit_type == unit_type_object")) return;
  // The return point is saved when the porting starts, so it is kept even if the arrival fails.
  pcd->homestone_return_set = true;
  pcd->homestone_return_location = player->position;
  pcd->homestone_return_world = player->world_id;
  // The homestone's position is taken to be in the main world, whichever world the player leaves.
  player_start_porting(player, homestone->position, world_main);
  player_imports.mark_objective(player, 9, 2, 7);
}

void player_port_to_return(unit *player) {
  pcd_data *pcd = current_record(player);
  if (!pcd || !KVT_ASSERT_TEXT(pcd->homestone_return_set, "pcd->homestone_return_set")) return;
  // The return point stays set after use, so the player can go back to it again until a dungeon
  // redo clears it.
  player_start_porting(player, pcd->homestone_return_location, pcd->homestone_return_world);
  player_imports.mark_objective(player, 9, 4, 7);
}

bool player_has_return_set() {
  const pcd_data *pcd = player_current_pcd(nullptr);
  return pcd && pcd->homestone_return_set;
}

bool player_return_location_ok() {
  unit *player = nullptr;
  const pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !KVT_ASSERT_TEXT(pcd->homestone_return_set, "pcd->homestone_return_set")) return false;
  if (!KVT_ASSERT_TEXT(pcd->homestone_return_world < num_worlds, "homestone_return_world < num_worlds")) return false;
  // The same test that arrive makes, so a caller can learn beforehand whether the return would be
  // refused.
  return dungeon_test_box_area(pcd->homestone_return_world, &pcd->homestone_return_location, player->width,
                               player->height, solid_mask) == 0;
}

// The order of the checks matters. Near the homestone the recall becomes a trip back to the return
// point, decided before the blocking buff is looked at, so that buff stops only the trip to the
// homestone.
void player_attempt_recall() {
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return;
  if (!player_has_homestone(false)) return refuse(336);
  if (player_is_porting()) return refuse(341);
  if (player_is_nearby_object(object_class_homestone)) return player_port_to_return(player);
  if (unit_find_buffdebuff_type(player, recall_block_buff) != invalid_id) return refuse(3267);
  player_port_to_homestone(player);
}

// ---- world changes ------------------------------------------------------------------------------

bool player_attempt_dungeon_redo(int32_t difficulty, bool effects) {
  if (!KVT_ASSERT_TEXT(difficulty >= 0, "difficulty >= 0")) return false;
  if (!KVT_ASSERT_TEXT(difficulty < num_dungeon_difficulties, "difficulty < num_dungeon_difficulties")) return false;
  // All checks on the difficulty and the players come before the first change, so a refusal leaves
  // the world and the record untouched.
  if (!all_players_ready_for_reset()) {
    player_imports.play_sound(sound_ui_refuse, 1.0f);
    return false;
  }
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return false;
  // The return point and the place of death refer to the dungeon about to be replaced, so both are
  // forgotten.
  pcd->homestone_return_location = {0.0f, 0.0f};
  pcd->homestone_return_world = 0;
  pcd->homestone_return_set = false;
  pcd->death_location = {0, 0};
  pcd->death_world = 0;
  // At most one of these buffs is taken off: the first one found ends the loop. The first three
  // are the ones given below for difficulties 1 to 3.
  for (int32_t type : {96, 113, 114, 196}) {
    const uint32_t index = unit_find_buffdebuff_type(player, type);
    if (index == invalid_id) continue;
    unit_remove_buffdebuff(player, index, true);
    break;
  }
  // Difficulties from 4 up are map runs, with a start level, progress and kill points of their
  // own.
  const bool map = difficulty >= 4;
  if (map) set_map_start_level(player, pcd, difficulty);
  // Read before the record is overwritten, because dungeon_redo needs both the old and the new
  // difficulty.
  const int32_t old_difficulty = (int32_t)pcd->difficulty;
  // invalid_id stands for no map run; the branch for maps below sets 0 to begin one.
  pcd->map_status = invalid_id;
  pcd->difficulty = (uint32_t)difficulty;
  game_set_difficulty(difficulty);
  dungeon_redo(old_difficulty, difficulty);
  // The drawn maps show the old dungeon, so the textures of all worlds are cleared before the map
  // is rebuilt.
  for (uint32_t w = 0; w < num_worlds; w++) ui_map_clear_texture(w);
  dungeon_rebuild_map();
  monsters_set_difficulty_textures();
  if (difficulty >= 1 && difficulty <= 3) {
    static constexpr int32_t difficulty_buffs[3] = {96, 113, 114};
    // Difficulty 1 takes the first entry, so difficulty 2 gives buff 113. Difficulty 0 gives none.
    unit_buffdebuff_add(player, difficulty_buffs[difficulty - 1], 0, invalid_id);
  } else if (map) {
    player_add_map_difficulty_buff(player);
    pcd->map_progress = 0;
    pcd->map_kill_points = 0;
    pcd->map_status = 0;
  }
  player_imports.message_id(833, colour_yellow, 0);
  // Gives objectives 41 to 43 for difficulties 1 to 3.
  if (difficulty >= 1 && difficulty <= 3) mark_player_objective(40 + difficulty, 1, 3);
  player_complete_achievement(player, 5);
  if (effects) {
    emitter_create(player->id, 15, vector2d{0.0f, -player->height / 2.0f}, 120);
    player_imports.play_sound(sound_torch_light, 1.0f);
  }
  return true;
}

bool player_remake_world() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return false;
  // Prepares for the readiness test in player_attempt_dungeon_redo, which refuses while a porting
  // runs or invaders are left; both therefore end before it is called.
  player_restart_actions(player);
  player_restart_location(player, false);
  items_retrieve_player_dropped(&player->position);
  stop_porting(pcd);
  abort_invasion();
  // Keeps the current difficulty and leaves out the emitter and sound of a redo chosen by the
  // player.
  const bool remade = player_attempt_dungeon_redo(game_globals.difficulty, false);
  KVT_ASSERT_TEXT(remade, "remake_okay");
  dungeon_shift_down();
  return remade;
}

bool player_attempt_secret_surface() {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return false;
  // State 0 means that the secret surface needs no rebuilding, which counts as success.
  if (pcd->map_state == 0) return true;
  // Players are moved out first, because the sweep below deletes every unit in these rows without
  // looking at its type.
  for (const client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *other = unit_from_id(c.player_id);
    // The warp moves the current client's player: each player is made current for its own.
    if (!other || other->unit_type != unit_type_player || !player_has_client(other)) continue;
    client_scope scope(other);
    player_warp_to_main_world(other);
  }
  for (int32_t y = 0; y < secret_surface_rows; y++)
    for (dungeon_location &loc : world_list[world_secret].dungeon[y])
      for (unit *u = loc.unit_list; u;) {
        unit *next = u->dungeon_next;  // the owner may unlink u
        unit_delete(u);
        u = next;
      }
  // Built only after the old units are gone, so that none of them remain in the new surface.
  dungeon_create_secret_surface();
  // Set at the end, so that the next call returns early instead of building again.
  pcd->map_state = 0;
  if (game_globals.client) game_globals.client->town_value = 0.0f;
  return true;
}

// The count is optional and is left unwritten when there is no current player, in which case the
// result is -1.
int32_t player_get_map_status(int32_t *count) {
  const pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return -1;
  if (count) *count = (int32_t)pcd->map_kill_points;
  return (int32_t)pcd->map_status;
}

uint32_t player_get_dropped_item_head(unit *player) {
  const pcd_data *pcd = pcd_of(player);
  // Unit id 0 is a real item; the load turns the 0 of older records (none) into invalid_id.
  return pcd ? pcd->dropped_item_list : invalid_id;
}

// ---- maize trades -------------------------------------------------------------------------------

bool player_attempt_upgrade_mysterious_egg(int32_t item_class) { return maize_trade(item_class, egg_cost); }

bool player_attempt_maize_twine(int32_t item_class) { return maize_trade(item_class, twine_cost); }
