// Hits, healing, death, resurrection and restart of a player, the dropped-item list, and the
// repair of a player standing inside solid ground.
#include "player/g_player_death.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_death.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_create.h"
#include "player/g_player_forms.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_skills.h"
#include "player/g_player_step.h"
#include "player/player_local.h"
#include "ui/g_ui_menu.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_light.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

// Takes a player from a hit through death and back into play, and keeps the chain of items it
// lost. player_die picks between resurrection, staying at 1 hit point and do_player_die, which
// drops items, kills the pets and opens the death menu; the choice made there comes back through
// dead_menu_select to player_restart. Many functions here take no unit and act on the current
// client's player, so a client_scope for the right player must be in force when they run.
constexpr int32_t drop_min_level = 5;
// The hotbar and the equipment have separate caps, so one death drops at most 3 + 2 = 5 items.
constexpr int32_t max_hotbar_drops = 3;
constexpr int32_t max_equipment_drops = 2;
constexpr int32_t max_restart_tries = 4096;  // column draws of the surface search before it gives up

// ---- Hits and healing -----------------------------------------------------------------------------

void player_get_hit(unit *player, bool flash, bool sound) {
  // Handles the reaction only; the hit points are not changed here. The bar is refreshed last,
  // after sleep and the changed forms have ended.
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  if (!player_has_client(player) && !game_globals.client) return;
  client_scope scope(player);  // without a client of its own, the current client's interface
  if (sound) player_imports.play_sound(sound_level_up, 1.0f);
  if (flash) {
    // The drawing code turns the whole body white while this flag is set, over any status colour.
    player->flags |= player_flag_hurt_flash;
    pcd->hit_timer = 3;
  }
  player_end_sleep();
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  player_close_storage_uis();
  player_refresh_hp_bar();
}

void player_heal_amount(int32_t amount) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  // A player at 0 hit points or below is not healed, so whoever revives one must set a positive
  // value first, as player_resurrect does.
  if (!pcd || amount == 0 || player->stats.hit_points <= 0) return;
  int32_t hp = player->stats.hit_points + amount;
  player->stats.hit_points = hp < pcd->max_hit_points ? hp : pcd->max_hit_points;
  // The full amount is counted, including the part cut off by the maximum: 20 healed at 95 of 100
  // gives 100 hit points but adds 20 here.
  pcd->dps_heals += amount;
}

void player_heal_percent(int32_t percent, bool play_sound) {
  if (!KVT_ASSERT(percent > 0)) return;
  if (!KVT_ASSERT(percent <= 100)) return;
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return;
  // Integer division rounds down: 15 percent of 110 is 1650 / 100 = 16. A result of 0, such as 1
  // percent of 50, heals nothing, yet the sound still plays when asked for.
  player_heal_amount(percent * pcd->max_hit_points / 100);
  if (play_sound) player_imports.play_sound(sound_dig_dirt, 1.0f);
}

bool player_is_full_health() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  return pcd && player->stats.hit_points == pcd->max_hit_points;
}

// ---- Death ----------------------------------------------------------------------------------------

static void player_resurrect(unit *player) {
  pcd_data *pcd = pcd_of(player);
  // One hit point comes first because player_heal_amount ignores a player at 0 or below. The heal
  // is added to it: with a maximum of 200 and 50 percent the player wakes with 1 + 100 = 101.
  player->stats.hit_points = 1;
  player_heal_percent(player->stats.resurrect_percent, true);
  uint32_t res_id = unit_find_buffdebuff_type(player, buff_ancient_holy_vial);
  // Without the buff the function stops here: the player is already healed, but no cooldown starts
  // and no invulnerability is given.
  if (!KVT_ASSERT_TEXT(res_id != invalid_id, "res_id != invalid_id")) return;
  unit_remove_buffdebuff(player, res_id, true);
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id) item_activate_ancient_item_cooldown(id, 257);
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_activate_ancient_item_cooldown(id, 257);
  unit_buffdebuff_add(player, buff_crit_invulnerable, 0, invalid_id);
}

void player_die(unit *player) {
  if (!pcd_of(player)) return;
  // Resurrection is tested before invulnerability, so it wins when both flags are set. A player
  // without a client leaves here unchanged and does not fall through to the invulnerable case.
  if (player->stats.attribute_flags & attribute_flag_resurrect) {
    if (!player_has_client(player)) return;
    client_scope scope(player);
    player_resurrect(player);
    return;
  }
  if (player->stats.attribute_flags & attribute_flag_invulnerable) {
    player->stats.hit_points = 1;
    return;
  }
  if (!player_has_client(player)) return;  // no client: the death needs its interface
  client_scope scope(player);
  do_player_die(player);
}

// The final death menu's one entry: the menu closes (resuming a banner it paused), then the game
// leaves for the main menu.
static void dead_menu_quit(client_data *, int32_t) {
  ui_menu_close();
  player_imports.return_to_main_menu();
}

void dead_menu_select(client_data *c, int32_t entry) {
  if (!KVT_ASSERT(c)) return;
  // player_restart and the menu call work on the current client, so the client that made the
  // choice has to be current for both.
  client_scope scope(c);
  player_restart(entry == 0);
  if (c->game_state == game_state_dead) {
    // The key flags are cleared along with the change of state, so that none set while dead carry
    // over into play.
    c->key_flags = 0;
    c->game_state = game_state_playing;
  }
  ui_menu_close();
}

static constexpr int32_t death_menu_hard_entries[1] = {75};

static void open_death_menu(unit *player) {
  // Styles 2 and 4 offer no restart: the single entry leads to dead_menu_quit.
  if (game_style == 2 || game_style == 4) {
    player_imports.open_menu(74, -1, death_menu_hard_entries, 1, dead_menu_quit);
    return;
  }
  // The subtitle appears under the same conditions as player_drop_stuff drops anything: level 5 or
  // higher and a style other than 1.
  int32_t subtitle = (player->level >= drop_min_level && game_style != 1) ? 71 : -1;
  int32_t entries[2] = {1296, 72};
  // The count of 1 hides the second entry when there is no homestone to return to. The order of
  // the entries matters, since dead_menu_select takes index 0 as the restart at the surface.
  player_imports.open_menu(70, subtitle, entries, player_has_homestone(false) ? 2 : 1, dead_menu_select);
}

void do_player_die(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // Targeting and open windows end before the player's state is changed.
  if (skill_targeting_active) player_end_skill_targeting();
  game_close_any_ui();
  pcd->death_location = {(int32_t)floorf(player->position.x), (int32_t)floorf(player->position.y)};
  pcd->death_world = player->world_id;
  // Mode 7 is the death in the air; player_death_fall changes it to 6 on landing.
  player_set_animation_mode(player, (player->flags & player_flag_in_air) ? 7 : 6);
  player->flags &= ~player_flag_held_pose;
  // Frame 64 matches none of the frames that draw a weapon trail, and lies below 88, where the
  // two-handed layers begin.
  pcd->melee_frame = 64;
  pcd->melee_swinging = 0;
  if (pcd->recharge_count != 0) {
    pcd->recharge_count = 0;
    player_remove_recharge_bar(player);
  }
  player_remove_hp_bar(player);
  // Acts on the current client's player, not on the parameter, so the two must be the same unit
  // here.
  player_cure_all_status(100);
  player_drop_stuff(player);
  player_kill_all_pets(player);
  // Comes after the drops and the pets, so that the game is saved with both already settled.
  if (game_style == 2 || game_style == 4) player_imports.game_save(true, false);
  if (!KVT_ASSERT(game_globals.client)) return;
  game_globals.client->game_state = game_state_dead;
  open_death_menu(player);
}

void player_death_fall(unit *player) {
  // Does nothing once the player is on the ground, so it can be called repeatedly during the
  // death.
  if (!(player->flags & player_flag_in_air)) return;
  player->movement = {0.0f, 0.0f};
  // facing.y serves as the fall speed here. It grows by about 0.01 a call and stops at 0.5, which
  // takes some 50 calls from 0.
  player->facing.y += 0.0099999998f;
  if (player->facing.y > 0.5f) player->facing.y = 0.5f;
  player->unwrapped_position = {player->facing.x * player->forces.x, player->facing.y};
  collision_result cr{};
  dungeon_box_collide_unit(player, &cr, 0);
  // The flag is read again because the collision call above can end the fall; the player then
  // changes to the death pose on the ground.
  if (!(player->flags & player_flag_in_air)) player_set_animation_mode(player, 6);
}

// The debuffs each status flag stands for, in removal order; the flags are read again before
// each entry, as every removal recomputes them.
struct status_cure {
  uint32_t status;
  int32_t buff;
  bool if_present;  // a missing buff is no fault
};
// clang-format off
static constexpr status_cure status_cures[] = {
  {unit_status_poisoned, debuff_poisoned,               true},
  {unit_status_poisoned, debuff_mushroom_poison,        true},
  {unit_status_poisoned, debuff_mushroom_poison_strong, true},
  {unit_status_frozen,   debuff_cold,                   false},
  {unit_status_burning,  debuff_on_fire,                false},
  {unit_status_burning,  debuff_mushroom_burning,       true},
  {unit_status_shocked,  debuff_lightning,              false},
  {unit_status_stunned,  debuff_stun,                   false},
};
// clang-format on

static void remove_buff(unit *player, int32_t type, bool if_present) {
  // A missing buff is reported unless the caller allows for it; in both cases nothing is removed.
  uint32_t index = unit_find_buffdebuff_type(player, type);
  if (index == invalid_id) {
    if (!if_present) KVT_ASSERT_TEXT(false, "debuff_id != invalid_id");
    return;
  }
  unit_remove_buffdebuff(player, index, true);
}

// The percentage is ignored: the cure is complete whatever is passed. With mushroom poison alone,
// the first poison row finds nothing and stays silent, the second removes the debuff, and the
// third is skipped if the recomputed flag is clear.
void player_cure_all_status(int32_t) {
  unit *player = nullptr;
  if (!player_current_pcd(&player) || player->stats.status_flags == 0) return;
  for (const status_cure &cure : status_cures)
    if (player->stats.status_flags & cure.status) remove_buff(player, cure.buff, cure.if_present);
  if (player->stats.status_flags & unit_status_blind) {
    // Blindness can come from either of two debuffs. Looking for the trigger one first avoids a
    // false report about the other when it is the cause.
    bool trigger = unit_find_buffdebuff_type(player, debuff_trigger_blind) != invalid_id;
    remove_buff(player, trigger ? debuff_trigger_blind : debuff_blind, false);
  }
  if (player->stats.status_flags & unit_status_confused) remove_buff(player, debuff_mushroom_confused, false);
}

static bool drop_item(unit *player, uint32_t item_id, const vector2d *point, int32_t slot) {
  unit *item = unit_from_id(item_id);
  if (!item) return false;
  // The item is moved to the player's world before it is placed, so that the placing happens in
  // the right one.
  item_change_worlds(item_id, player->world_id);
  item_place_in_dungeon(item_id, point, true);
  item_mark_player_dropped(player, item_id, slot);
  return true;
}

void player_drop_stuff(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || player->level < drop_min_level || game_style == 1) return;
  vector2d point{};
  // One open spot is found near the player and shared by all the dropped items.
  dungeon_find_open_location(&point, player->world_id, &player->position);
  int32_t dropped = 0;
  for (int32_t slot = 0; slot < num_hotbar_slots; slot++) {
    // The number is drawn before the slot is looked at, so a slot uses one draw whether or not it
    // is empty.
    int32_t draw = KVT_RAND();
    uint32_t id = pcd->inventory[slot];
    // Remainders 0 to 49 drop the item and 50 to 99 keep it, an even chance: a draw of 149 drops,
    // 150 keeps. Blueprints stay with the player.
    if (draw % 100 > 49 || dropped >= max_hotbar_drops || id == invalid_id || item_is_blueprint(id)) continue;
    if (!KVT_ASSERT_TEXT(!item_is_in_world(id), "icd->in_world == false")) continue;
    if (drop_item(player, id, &point, slot)) {
      pcd->inventory[slot] = invalid_id;
      dropped++;
    }
  }
  dropped = 0;
  // Equipment slot 0 is left out and so is never lost. Slot -1 is passed on for these items, as
  // they have no hotbar place.
  for (int32_t slot = 1; slot <= 7; slot++) {
    int32_t draw = KVT_RAND();
    uint32_t id = pcd->equipment[slot];
    if (draw % 100 > 49 || dropped >= max_equipment_drops || id == invalid_id) continue;
    pcd->equipment[slot] = invalid_id;
    drop_item(player, id, &point, -1);
    dropped++;
  }
}

void player_kill_all_pets(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // The id is held by reference because the loop never clears it itself: the check at the end
  // reads the record again to see that the monster's removal emptied the entry. A copy would still
  // show the old id.
  for (uint32_t &pet_id : pcd->monster_pet_ids) {
    if (pet_id == invalid_id) continue;
    unit *monster = pet_id < (uint32_t)unit_hash_size ? unit_from_id(pet_id) : nullptr;
    if (!KVT_ASSERT(monster)) return;
    if (!KVT_ASSERT(monster->unit_type == unit_type_monster)) return;
    if (!(monster->flags & unit_flag_delete)) {
      monster_death_common(monster);
      monster_delete(monster);
    }
    if (!KVT_ASSERT_TEXT(pet_id == invalid_id, "pcd->monster_pet_ids[i] == invalid_id")) return;
  }
}

// ---- Restart --------------------------------------------------------------------------------------

void player_restart_actions(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  pcd->button_state = 0;
  pcd->dash_direction = {0.0f, 0.0f};
  // The drawing code shows the whirl pose while player_flag_angle_locked is set, so leaving it
  // would carry that pose past the restart.
  player->flags &= ~(unit_flag_ghost | unit_flag_dashing | player_flag_angle_locked);
  player->anim_speed_mod = 1.0f;
  player_set_animation_mode(player, 0);
}

void player_restart(bool at_start) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  item_cancel_cursor_use();
  player->stats.hit_points = pcd->max_hit_points;
  player->stats.mana = pcd->max_mana;
  // Hunger is raised to a fifth of its maximum but never lowered: with a maximum of 100, 5 becomes
  // 20 and 60 stays.
  if (pcd->hunger < pcd->max_hunger / 5) pcd->hunger = pcd->max_hunger / 5;
  player_restart_actions(player);
  player_remove_all_death_buffdebuffs(player, player_current_buff_table());
  player_finished_item_placing(player, true);
  // Added after the death buffs are removed, so that step cannot take it away again.
  player_add_class_buff();
  player_restart_location(player, at_start);
}

// The first non-empty foreground tile of a column from row 2 down; -1 when the column is empty.
static int32_t surface_row(int32_t column) {
  for (int32_t row = 2; row < irlg_height; row++) {
    dungeon_location *tile = dungeon_tile(world_main, column, row);
    if (tile && tile->tile[tile_layer_fore] != 0) return row;
  }
  return -1;
}

// A random surface spot of world 0 where the player's box is free; the world's start when the
// bounded search finds none (reported).
static vector2d surface_spot(unit *player) {
  for (int32_t tries = 0; tries < max_restart_tries; tries++) {
    int32_t column = KVT_RAND() % world_columns;
    int32_t row = surface_row(column);
    if (row < 0) continue;
    // Stands the player in the middle of the column, just above the surface tile; y grows
    // downwards. Column 40 with its surface at row 300 gives (40.5, 299.9999), which still lies in
    // row 299.
    vector2d target = {(float)column + 0.5f, (float)(row - 1) + 1.0f - 9.9999997e-05f};
    if (dungeon_test_box_area(world_main, &target, player->width, player->height, dbits_collide) == 0) return target;
  }
  KVT_ASSERT_TEXT(false, "restart spot found");
  vector2d start = player->position;
  dungeon_get_start(&start, 0);
  return start;
}

void player_restart_location(unit *player, bool at_start) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  vector2d target{};
  bool have_target = false;
  if (!at_start && pcd->homestone_id != invalid_id) {
    unit *homestone = unit_from_id(pcd->homestone_id);
    if (!KVT_ASSERT_TEXT(homestone, "homestone")) return;
    // The homestone counts only while its unit is an object, the same test as
    // player_has_homestone(false). Otherwise the player goes to the surface.
    if (homestone->unit_type == unit_type_object) {
      target = homestone->position;
      have_target = true;
    }
  }
  if (!have_target) target = surface_spot(player);
  // The transfer clears night vision itself, so only the warp within the main world needs the call
  // below.
  if (player->world_id != world_main) {
    player_transfer_worlds(&target, world_main);
    return;
  }
  dungeon_clear_nightvision((uint32_t)player_unit_get_client_id(player));
  dungeon_warp_unit(player, &target);
}

bool player_transfer_worlds(const vector2d *position, uint32_t world_id) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return false;
  int32_t pet_type = -1;
  if (pcd->ambient_id != invalid_id) {
    // The type is kept before the pet is despawned, so that the same kind can be spawned after the
    // move. -1 means there was none.
    pet_type = pcd->ambient_type;
    player_despawn_ambient_pet(player);
  }
  dungeon_clear_all_selected();
  dungeon_clear_nightvision(game_globals.client->client_id);
  dungeon_unit_transfer_worlds(player, position, world_id);
  for (uint32_t pet_id : pcd->monster_pet_ids) {
    if (pet_id == invalid_id) continue;
    unit *monster = pet_id < (uint32_t)unit_hash_size ? unit_from_id(pet_id) : nullptr;
    if (!KVT_ASSERT_TEXT(monster, "pet")) break;
    if (!KVT_ASSERT(monster->unit_type == unit_type_monster)) continue;
    dungeon_unit_transfer_worlds(monster, position, world_id);
    // A target picked in the old world must not be followed in the new one.
    monster_clear_target(monster);
  }
  if (pet_type >= 0) player_spawn_ambient_pet(player, pet_type);
  return true;
}

// ---- Homestone, death cost and the dropped-item list ---------------------------------------------

bool player_has_homestone(bool any) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd || pcd->homestone_id == invalid_id) return false;
  if (any) return true;
  unit *homestone = unit_from_id(pcd->homestone_id);
  if (!KVT_ASSERT_TEXT(homestone, "homestone")) return false;
  return homestone->unit_type == unit_type_object;
}

int32_t player_get_death_cost() {
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return 0;
  bool past_end = false;
  const level_definition_data *row = player_level_row(player->level, &past_end);
  // A level past the end of the table costs 0, while -1 marks a level with no row for another
  // reason.
  if (row) return row->death_cost;
  return past_end ? 0 : -1;
}

uint32_t player_add_dropped_item(unit *player, uint32_t item_id) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return invalid_id;
  // The caller has to store the returned id as the new item's next link, or the rest of the chain
  // is lost. With head 12, adding 30 makes 30 the head and returns 12.
  uint32_t previous = pcd->dropped_item_list;
  pcd->dropped_item_list = item_id;
  return previous;
}

void player_remove_dropped_item(uint32_t item_id) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return;
  uint32_t previous = invalid_id;
  // The walk is bounded by the unit table's size, so a looped chain from a save cannot hang it.
  uint32_t id = pcd->dropped_item_list;
  for (int32_t steps = 0; id != invalid_id && steps < max_units; steps++) {
    uint32_t next = item_get_dropped_next(id);
    if (id == item_id) {
      // The head has no predecessor, so its link is in the player record. In the chain 30, 12, 7,
      // removing 12 links 30 to 7, and removing 30 makes 12 the head.
      if (previous == invalid_id)
        pcd->dropped_item_list = next;
      else
        item_set_dropped_next(previous, next);
      return;
    }
    previous = id;
    id = next;
  }
}

int32_t player_get_num_dropped(unit *u) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd || !KVT_ASSERT(u)) return 0;
  int32_t count = 0;
  uint32_t id = pcd->dropped_item_list;
  for (int32_t steps = 0; id != invalid_id && steps < max_units; steps++) {
    unit *item = unit_from_id(id);
    if (!item) break;
    vector2d a = u->position, b = item->position;
    // The world wraps around sideways, so x is first moved to the side nearer the item.
    a.x = dungeon_wrap_toward(a.x, b.x);
    float dx = a.x - b.x, dy = a.y - b.y;
    // Counts the items at least 8 tiles away (8 * 8 = 64): an offset of 5 and 6 gives 61 and is
    // left out, 6 and 6 gives 72 and counts.
    if (dx * dx + dy * dy >= 64.0f) count++;
    id = item_get_dropped_next(id);
  }
  return count;
}

// ---- Stuck repair ---------------------------------------------------------------------------------

static bool tile_solid(uint32_t world, int32_t x, int32_t y) {
  dungeon_location *tile = dungeon_tile(world, x, y);
  return tile && (tile->flags & dbits_collide);
}

void KVT_fix_stuck_player(unit *u) {
  if (!u || u->unit_type != unit_type_player || u->world_id >= (uint32_t)num_worlds || !world_list) return;
  // Written with a negation so that a NaN position is turned away too, before the conversion to
  // int.
  if (!(u->position.x >= 0.0f) || !(u->position.y >= 0.0f)) return;
  int32_t x = (int32_t)u->position.x, y = (int32_t)u->position.y;
  if (x > 511 || y < 3 || y > 1951 || !tile_solid(u->world_id, x, y)) return;
  // Searches up to 399 rows upwards for the nearest three free tiles on top of each other and puts
  // the player at the bottom of the lowest. If row 300 is solid and 299 and 298 too, but 297 to
  // 295 are free, y becomes 297.9999.
  for (int32_t c = y - 1; c >= 3 && c > y - 400; c--) {
    if (tile_solid(u->world_id, x, c) || tile_solid(u->world_id, x, c - 1) || tile_solid(u->world_id, x, c - 2))
      continue;
    fprintf(stderr, "fix stuck player: was inside solid ground at %d,%d; moved up to %d,%d\n", x, y, x, c);
    u->position.y = (float)c + 0.9999f;
    return;
  }
  // No gap was found in this column, so the start position replaces x as well as y.
  dungeon_get_start(&u->position, 0);
  fprintf(stderr, "fix stuck player: was inside solid ground at %d,%d; moved to the world's start\n", x, y);
}
