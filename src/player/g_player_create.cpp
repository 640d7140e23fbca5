// Player creation and removal: the player unit of a client, its record's starting values, its
// look from the equipment, the bars, the class and difficulty buffs and the map kill points.
#include "player/g_player_create.h"

#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "game/g_loading.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_character_create.h"
#include "player/g_player_actions.h"
#include "player/g_player_buildings.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/g_player_move.h"
#include "player/g_player_needs.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "units/unit_defs.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// Builds a player from an empty unit and later takes it down, keeping the unit, its pcd_data
// record and the game-wide settings in step. player_init makes the unit and client, then
// player_init_common places the unit, fills the record and computes its stats; look and bars
// follow because they read that record. Filling the record also overwrites the global style,
// difficulty and level ranges, so a snapshot protects a game already running. The later functions
// work on a finished record: look and weapon colour from equipment and hotbar, bar particles, map
// kill points and buffs. Throughout, invalid_id marks an empty slot or an absent object.
constexpr int32_t player_model_vertices = 48;

static void player_initialize_look(unit *player, pcd_data *pcd, uint32_t client_id) {
  // client_id indexes player_names, so an id out of range leaves the name, look and race as they
  // were.
  if (!KVT_ASSERT(client_id < (uint32_t)max_clients)) return;
  safestring_copy(&player->name, &player_names[client_id]);
  character_create_get_look(client_id, &pcd->look);
  // The race is held both in the record and in its look; it is copied here, after the look is
  // filled, so the two agree.
  pcd->race = pcd->look.race;
  player_update_texture(&pcd->look, false);
}

// Both copies of level_start below take their byte count from the snapshot member, so that member
// must be exactly as large as the global array.
static_assert(sizeof(game_setting_snapshot::level_start) == sizeof world_level_start);

// Copies by value the globals that player_record_start resets. The caller must take the snapshot
// before player_init_common runs; taken afterwards it would hold the new character's values.
game_setting_snapshot game_settings_keep() {
  game_setting_snapshot s{};
  s.style = game_style;
  s.difficulty = game_globals.difficulty;
  memcpy(s.level_start, world_level_start, sizeof s.level_start);
  memcpy(s.level_range, world_level_range, sizeof s.level_range);
  return s;
}

// Writes back the globals only. The new player's record is not touched, so what
// player_record_start stored there stays.
void game_settings_restore(const game_setting_snapshot &s) {
  game_style = s.style;
  game_globals.difficulty = s.difficulty;
  memcpy(world_level_start, s.level_start, sizeof s.level_start);
  memcpy(world_level_range, s.level_range, sizeof s.level_range);
}

// Whether another client than c already holds a player: c's new character joins a running game.
static bool joins_running_game(const client_data *c) {
  // c is skipped by address because this runs after client_add, when c itself may already hold the
  // new player.
  for (const client_data &other : client)
    if (&other != c && other.player_id != invalid_id) return true;
  return false;
}

// Returns the new client, or null with nothing left allocated if the unit or the client could not
// be made. On success the new client is also the current one.
client_data *player_init(bool new_world) {
  unit *player = unit_new(unit_type_player, 0, world_main);
  if (!KVT_ASSERT(player)) return nullptr;
  client_data *c = client_add(player);
  if (!KVT_ASSERT_TEXT(c, "client")) {
    // The unit has no client to own it at this point, so it must be freed here or it would leak.
    unit_free(player);
    return nullptr;
  }
  // Must come before player_init_common: player_create_model picks the material from the current
  // client's id, and the look and bar functions return early for a player that is not current.
  game_globals.client = c;
  dungeon_get_start(&player->position, c->client_id);
  player->forces = {1.0f, 0.0f};
  player->facing.x = 0.0f;
  player->level = 1;
  // A further local player's new character joins the first player's game: its record takes the
  // running style, and the game keeps the style, difficulty and level ranges it has.
  const bool joins = joins_running_game(c);
  // Taken every time but restored only when joining; a first player's starting values are meant to
  // become the game's.
  const game_setting_snapshot settings = game_settings_keep();
  player_init_common(player, player_classes[c->client_id], joins ? game_style : config.default_style, false, new_world);
  if (joins) game_settings_restore(settings);
  player->data_version = current_player_data_version;
  game_save_number = 100;
  player_initialize_look(player, pcd_of(player), c->client_id);
  player_finished_item_placing(player, true);
  if (config.hp_bar) player_init_hp_bar(player);
  // Targeting and auto-up are globals rather than record fields, so they are reset by hand or they
  // would carry over from an earlier character.
  skill_targeting_active = false;
  player_autoup_active = false;
  if (game_globals.uses_shared_town) player_update_buildings();
  return c;
}

// Whether a loaded player stands in solid ground or on nothing.
static bool player_is_stuck(unit *player) {
  // Two tests: the whole body box must be free of colliding blocks, and a box of zero height one
  // unit further down must touch some. y grows downwards, so a player hanging in the air also
  // counts as stuck.
  if (dungeon_test_box_area(player->world_id, &player->position, player->width, player->height, dbits_collide))
    return true;
  vector2d below = {player->position.x, player->position.y + 1.0f};
  return dungeon_test_box_area(player->world_id, &below, player->width, 0.0f, dbits_collide) == 0;
}

// The code tests ids against invalid_id, not zero. A slot left at the cleared unit's zero would
// pass as occupied, and do_player_free would hand id 0 to item_force_free.
static void fill_ids(uint32_t *ids, int count) {
  for (int i = 0; i < count; i++) ids[i] = invalid_id;
}

// The record's starting values (everything else stays as the cleared unit left it).
static void player_record_defaults(pcd_data *pcd) {
  // A new id field or id array in the record needs its own line here, since clearing the unit does
  // not make it empty.
  pcd->orbs = 1;
  pcd->survival_rank = 1;
  pcd->survival_tree_version = survival_tree_stamp;
  pcd->fire_emitter_id = invalid_id;
  pcd->recharge_max = 60;
  pcd->recharge_bar_id = invalid_id;
  pcd->recharge_bar_black_id = invalid_id;
  pcd->energy = start_energy;
  pcd->max_energy = start_energy;
  pcd->move_direction = 1.0f;
  pcd->chop_phase = true;
  pcd->melee_frame = 64;
  pcd->homestone_id = invalid_id;
  pcd->porting_emitter_id = invalid_id;
  fill_ids(pcd->equipment, num_equipment_slots);
  fill_ids(pcd->inventory, num_inventory_slots);
  fill_ids(pcd->ancient_bar, num_ancient_bar_slots);
  pcd->dropped_item_list = invalid_id;
  fill_ids(pcd->bank, max_banking_slots);
  pcd->num_banking_slots = start_banking_slots;
  fill_ids(pcd->altar, num_altar_slots);
  fill_ids(pcd->buyback, num_buyback_slots);
  fill_ids(pcd->fridge, num_fridge_slots);
  fill_ids(pcd->building_saved_unit_list, num_building_types);
  fill_ids(pcd->building_saved_blueprint_id, num_building_types);
  // player_add_map_mkp counts points only while this is 0, so a new character gathers none until a
  // map run sets it.
  pcd->map_status = invalid_id;
  pcd->hp_bar_visible = 1;
  // player_init_hp_bar creates bars only where the id is invalid_id, and asserts that the matching
  // dark bar is absent too.
  pcd->hp_bar_id = invalid_id;
  pcd->hp_bar_black = invalid_id;
  pcd->shield_bar_id = invalid_id;
  pcd->shield_bar_black = invalid_id;
  pcd->ambient_id = invalid_id;
  pcd->linked_unit_id = invalid_id;
  fill_ids(pcd->monster_pet_ids, max_monster_pets);
  fill_ids(pcd->vendor_items, max_vendor_items);
}

// The record's game-wide values, in their order: style, difficulty, tag, town, world levels,
// cursor item and the vital values before the stats.
static void player_record_start(unit *player, pcd_data *pcd, int32_t style) {
  // Style and difficulty are written to the record and to the globals alike. This is why
  // player_init has to snapshot and restore the globals when a second player joins.
  pcd->game_style = style;
  game_style = style;
  pcd->difficulty = 0;
  game_globals.difficulty = 0;
  pcd->character_tag = KVT_RAND();
  // Anything but invalid_id means the shared town; player_has_killed_gatekeeper chooses its quest
  // by this field.
  pcd->town_id = game_globals.uses_shared_town ? 0 : invalid_id;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++)
    game_get_difficulty_start_and_range(w, 0, &world_level_start[w], &world_level_range[w]);
  player_clear_mouse_item(player);
  // Provisional values. player_init_common replaces them after the stats are calculated, but with
  // skip_stats they remain: 100 of 100 hit points and 0 of 12 mana.
  player->stats.hit_points = 100;
  pcd->max_hit_points = 100;
  player->stats.mana = 0;
  pcd->max_mana = 12;
}

// Deals the mushroom types (a new world) or copies client 0's; false when there is nothing to
// copy (the set-up then stops).
static bool player_init_mushrooms(pcd_data *pcd, bool new_world) {
  // The types are dealt in two batches of eight. In the first batch, an entry of type 7 also gets
  // its top bit set, becoming 0x80000007; the second batch is left as dealt.
  if (new_world) {
    items_init_mushrooms(&pcd->mushroom_type_info[0], 0, 0);
    for (int i = 0; i < 8; i++)
      if (pcd->mushroom_type_info[i] == 7) pcd->mushroom_type_info[i] |= 0x80000000u;
    items_init_mushrooms(&pcd->mushroom_type_info[8], 0, 8);
    return true;
  }
  // The types are shared by the whole world, so a player entering an existing one takes client 0's
  // array, top bits included. Client 0's player must therefore exist first.
  if (!KVT_ASSERT_TEXT(client[0].player_id != invalid_id, "client[ 0 ].player_id != invalid_id")) return false;
  unit *primary = unit_from_id(client[0].player_id);
  if (!KVT_ASSERT_TEXT(primary, "primary_player")) return false;
  pcd_data *primary_cd = pcd_of(primary);
  if (!KVT_ASSERT_TEXT(primary_cd, "primary_cd")) return false;
  memcpy(pcd->mushroom_type_info, primary_cd->mushroom_type_info, sizeof pcd->mushroom_type_info);
  return true;
}

static void player_create_model(unit *player) {
  // Falls back to client 0's material when there is no current client.
  uint32_t material = player_get_material_id(game_globals.client ? game_globals.client->client_id : 0);
  if (material == invalid_id) return;  // no player sprites loaded: the model stays invalid_id
  vro_model_safe_new(&player->model_id, material, player_model_vertices);
}

// Sets up a player unit whose position and world are already filled in. A wrong unit type, class
// or style is refused before anything is written. The order matters: the position is settled
// before the unit is placed, and the record is filled before stats are calculated from it.
void player_init_common(unit *player, int32_t character_class, int32_t style, bool skip_stats, bool new_world) {
  if (!KVT_ASSERT(player)) return;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return;
  if (!KVT_ASSERT(character_class >= 0)) return;
  if (!KVT_ASSERT(character_class < num_character_classes)) return;
  if (!KVT_ASSERT(style >= 0)) return;
  if (!KVT_ASSERT(style < num_game_styles)) return;
  pcd_data *pcd = pcd_of(player);
  player->flags |= player_flag_held_default;
  player->unit_class = character_class;
  player->collision_shape = unit_collision_shape_rectangle;
  player->width = player_width;
  player->height = player_height;
  unit_set_collision_box(player);
  player_create_model(player);
  player->light_radius = 10.0f;
  player->light_intensity = 32.0f;
  player->light_color = 0xFFFFFF;
  // Written as a negated comparison so that a NaN height is caught as well as a negative one;
  // either sends the player to the main world's start.
  if (!(player->position.y >= 0.0f)) {
    dungeon_get_start(&player->position, 0);
    player->world_id = world_main;
  }
  // A fresh world outside the shared town skips the stuck test and trusts the start position. A
  // loaded world or the shared town may have blocks where the player stands, so there it is
  // tested. A requested new world moves the player to the start without any test.
  bool check = !new_world || game_globals.uses_shared_town;
  if (game_new_world_requested() || (check && player_is_stuck(player))) {
    dungeon_get_start(&player->position, 0);
    player->world_id = world_main;
  }
  dungeon_place_unit(player);
  player_record_defaults(pcd);
  player_record_start(player, pcd, style);
  if (!skip_stats) {
    player_calculate_stats(player);
    // The bars start full, which needs the maxima that player_calculate_stats has just worked out.
    player->stats.hit_points = pcd->max_hit_points;
    player->stats.mana = pcd->max_mana;
  }
  // The stomach size is that of level 1, and a zero or negative answer gives a hunger maximum of
  // 0.
  int32_t stomach = level_def_get_max_hunger(1);
  pcd->hunger = pcd->max_hunger = stomach > 0 ? stomach : 0;
  pcd->vendor_refresh = game_globals.uses_shared_town;
  if (!player_init_mushrooms(pcd, new_world)) return;
  const uint32_t hotbar[num_controller_hotbar] = {10, 11, 5, 4};
  memcpy(pcd->controller_hotbar, hotbar, sizeof hotbar);
  pcd->layer_state = 0;
  pcd->world_boss_id = invalid_id;
  player_set_animation_mode(player, 0);
  // Clears the old team bits before setting the good team, so that the unit never carries two
  // teams; flags outside the mask are kept.
  player->flags = (player->flags & ~unit_team_mask) | unit_flag_team_good;
  team_add_to_good_guys(player);
}

// ---- Look, weapon flash and swing colour -------------------------------------------------------

static int32_t hat_tech_of(uint32_t hat) {
  // No hat and class 139 both give 0, class 142 gives 3, and other hats give 1.
  if (hat == invalid_id) return 0;
  int32_t c = item_get_class(hat);
  return c == 139 ? 0 : c == 142 ? 3 : 1;
}

// Writes only the look fields that match the held item. Empty hands, an unusable item or a
// selection above 5 return early, so the fields keep what an earlier selection left there.
static void look_from_selection(unit *player, pcd_data *pcd) {
  if (pcd->hotbar_selection > 5) return;
  // The hotbar has no storage of its own: a selection is an index straight into the first
  // inventory slots.
  uint32_t id = pcd->inventory[pcd->hotbar_selection];
  if (id == invalid_id || !player_can_use_item_id(player, id, nullptr)) return;
  unit *item = unit_from_id(id);
  if (!item) return;
  player_look_data &look = pcd->look;
  int32_t item_look = item_unit_get_look(item);
  // The pick and axe tests are independent of each other and of the weapon type, so one item can
  // set several look fields.
  if (item_is_pick(item)) look.pick_look = item_look;
  // unit_class indexes item_definitions, so both ends of the range and the table itself are
  // checked first.
  if (item->unit_class >= 0 && item_definitions && item->unit_class < num_item_definitions &&
      item_definitions[item->unit_class].is_axe)
    look.axe_look = item_look;
  switch (item_get_weapon_type(item)) {
    case weapon_type_wand:
      look.wand_look = item_look;
      break;
    case weapon_type_staff:
      look.staff_look = item_look;
      break;
    case weapon_type_sword_and_shield:
    case weapon_type_mace_and_shield:
      look.melee_look_a = item_look;
      break;
    case weapon_type_dual_swords:
      look.melee_look_b = item_look;
      break;
    case weapon_type_sword2h:
    case weapon_type_mace2h:
      look.melee_look_c = item_look;
      break;
    default:
      break;
  }
}

// Rebuilds the look from fixed equipment slots, then the held item, and refreshes the texture last
// so that it sees all the changes. Call it after equipment, hotbar selection or the transform
// flags change.
void player_update_look(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  player_look_data &look = pcd->look;
  const uint32_t *eq = pcd->equipment;
  look.hat_look = item_get_look(eq[7]);
  look.hat_tech = hat_tech_of(eq[7]);
  look.back_look = item_get_look(eq[10]);
  look.helm_look = item_get_look(eq[1]);
  // The chest item's look packs two values: the low byte is the chest and the next byte the arms.
  // For example, 0x0503 gives chest 3 and arms 5.
  int32_t chest = item_get_look(eq[2]);
  look.chest_look = chest & 0xFF;
  look.arms_look = (chest >> 8) & 0xFF;
  look.legs_look = item_get_look(eq[3]);
  look.feet_look = item_get_look(eq[4]);
  look.outfit_look = item_get_outfit(eq[11]);
  look_from_selection(player, pcd);
  uint32_t a2 = player->stats.attribute2_flags;
  // Bit 0x20 wins when both are set, so flags of 0x24 give transform 2.
  look.transform = (a2 & 0x20) ? 2 : (a2 & 0x4) ? 1 : 0;
  player_update_texture(&look, false);
}

static uint32_t swoosh_of_damage_type(int32_t damage_type) {
  // clang-format off
  switch (damage_type) {
    case 1:  return 0xFF9C0EB3;
    case 2:  return 0xFFFF8800;
    case 3:  return 0xFF39B1D8;
    case 4:  return 0xFFD2EDF9;
    case 5:  return 0xFF178F39;
    default: return 0xFFFFFFFF;
  }
  // clang-format on
}

void player_set_weapon_flash_and_swoosh(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // Set before the slot is checked, so an empty slot or an item that is neither wand nor staff
  // ends with this default instead of the previous weapon's offset.
  pcd->weapon_flash_offset = {26.0f, 21.0f};
  if (!KVT_ASSERT(pcd->hotbar_selection < num_hotbar_slots)) return;
  uint32_t id = pcd->inventory[pcd->hotbar_selection];
  unit *item = id == invalid_id ? nullptr : unit_from_id(id);
  if (!item) return;
  int32_t type = item_get_weapon_type(item);
  if (item_is_wand(item) || item_is_staff(item)) item_get_weapon_flash(item, &pcd->weapon_flash_offset);
  if (type != 0 && game_globals.uses_shared_town) player_imports.mark_objective(player, 46, 2, 7);
  // Only weapon types with one of bits 2 to 6 set change the colour; for the rest swoosh_color
  // keeps its last value.
  if (type & 0x7C) pcd->swoosh_color = swoosh_of_damage_type(item_get_damage_type(item));
}

// ---- Buff tables and bars -----------------------------------------------------------------------

void player_buffdebuff_tables_clear() {
  // Resets only the type and duration of each entry; other fields keep old data, so an entry of
  // type -1 must not be read further.
  for (auto &table : player_buff_debuff_tables) {
    for (buffdebuff_data &entry : table) {
      entry.buffdebuff_type = -1;
      entry.duration = 0;
    }
  }
}

// Returns invalid_id when no particle could be made, and skips the settings that need a real id.
// Callers store the result as it is, which then reads as no bar.
static uint32_t bar_particle(vector2d *anchor, float width, uint32_t colour) {
  uint32_t id = particle_plain_add(invalid_id, anchor, colour, width, 0.2f);
  if (id == invalid_id) return id;
  particle_anchor_move(id, false, false);
  particle_set_unlit(id);
  particle_set_depth(id, 1.5f);
  return id;
}

static bool player_has_shield(const unit *player) {
  return (player->stats.attribute_flags & attribute_flag_frozen_shield) ||
         (player->stats.attribute2_flags & attribute2_flag_shield);
}

// May be called repeatedly: each call restarts the timer and adds only the pair that is missing. A
// shield gained later thus gets its bar on the next call, while the health bar stays as it is.
void player_init_hp_bar(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  pcd->hp_bar_timer = hp_bar_steps;
  if (pcd->hp_bar_id == invalid_id) {
    if (!KVT_ASSERT(pcd->hp_bar_black == invalid_id)) return;
    pcd->hp_bar_position = pcd->hp_bar_black_position = player->position;
    // The coloured bar starts at width 1 and the dark one at width 0, which is a full bar.
    pcd->hp_bar_id = bar_particle(&pcd->hp_bar_position, 1.0f, 0xFFFF0000);
    pcd->hp_bar_black = bar_particle(&pcd->hp_bar_black_position, 0.0f, 0xFF600000);
  }
  if (player_has_shield(player) && pcd->shield_bar_id == invalid_id) {
    if (!KVT_ASSERT(pcd->shield_bar_black == invalid_id)) return;
    pcd->shield_bar_position = pcd->shield_bar_black_position = player->position;
    pcd->shield_bar_id = bar_particle(&pcd->shield_bar_position, 1.0f, 0xFFFFFF00);
    pcd->shield_bar_black = bar_particle(&pcd->shield_bar_black_position, 0.0f, 0xFF606000);
  }
}

// Resetting the stored id makes a second removal harmless and lets player_init_hp_bar create the
// bar anew.
static void remove_particle(uint32_t *id) {
  if (*id == invalid_id) return;
  particle_remove(*id);
  *id = invalid_id;
}

void player_remove_hp_bar(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  remove_particle(&pcd->shield_bar_id);
  remove_particle(&pcd->shield_bar_black);
  remove_particle(&pcd->hp_bar_id);
  remove_particle(&pcd->hp_bar_black);
}

void player_remove_recharge_bar(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  remove_particle(&pcd->recharge_bar_id);
  remove_particle(&pcd->recharge_bar_black_id);
}

// The ids of the model, bar and items live in the unit and its record, so everything they name
// must go before unit_free. The unit pointer must not be used afterwards.
void do_player_free(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  vro_model_safe_free(&player->model_id);
  player_remove_recharge_bar(player);
  for (uint32_t id : pcd->equipment)
    if (id != invalid_id) item_force_free(id);
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id) item_force_free(id);
  unit_free(player);
}

// ---- Map runs and buffs ---------------------------------------------------------------------------

static uint32_t map_boss_threshold(int32_t difficulty) {
  // The four difficulties that need 500 points are the same ones that get the ultimate debuff in
  // player_add_map_difficulty_buff; keep the two lists in step.
  return (difficulty == 6 || difficulty == 7 || difficulty == 9 || difficulty == 11) ? 500 : 350;
}

static constexpr int32_t difficulty_4_lines[4] = {4048, 4111, 4112, 4113};

// Difficulty 4 draws one of four lines at random, while 5 to 11 each have a fixed one. Any other
// difficulty is not a map and asserts.
static int32_t map_boss_line(int32_t difficulty) {
  switch (difficulty) {
    case 4:
      return difficulty_4_lines[KVT_RAND() % 4];
    case 5:
    case 6:
      return 4126;
    case 7:
      return 4213;
    case 8:
    case 9:
      return 4224;
    case 10:
    case 11:
      return 4277;
    default:
      KVT_ASSERT_TEXT(false, "dungeon_difficulty_is_map( game_globals.difficulty )");
      return 0;
  }
}

// A class without a speaker gives -1, and the caller then shows the line as a plain red message.
static int32_t map_boss_speaker(int32_t monster_class) {
  // clang-format off
  switch (monster_class) {
    case 15: return 139;
    case 21: return 140;
    case 28: return 141;
    case 39: return 142;
    case 50: return 143;
    default: return -1;
  }
  // clang-format on
}

// Points go to client 0's player whichever client is current, so the run has one shared total.
// Reaching the threshold exactly is enough: on difficulty 7, 480 points plus 20 make 500 and bring
// the boss.
void player_add_map_mkp(uint32_t points) {
  if (!game_globals.client) return;
  if (!KVT_ASSERT(client[0].player_id != invalid_id)) return;
  unit *player = unit_from_id(client[0].player_id);
  pcd_data *pcd = pcd_of(player);
  if (!pcd || pcd->map_status != 0) return;
  pcd->map_kill_points += points;
  if (pcd->map_kill_points < map_boss_threshold(game_globals.difficulty)) return;
  int32_t monster_type = dungeon_spawn_map_boss(pcd->map_start_level);
  // Set before the spawn result is checked, so each run tries for its boss once: even after a
  // failed spawn, later kills return at the status test.
  pcd->map_status = 1;
  if (!KVT_ASSERT(monster_type != (int32_t)invalid_id)) return;
  int32_t line = map_boss_line(game_globals.difficulty);
  int32_t speaker = map_boss_speaker(monster_type);
  if (speaker >= 0)
    ui_message_add_monster_msg_id(speaker, line);
  else
    player_imports.message_id(line, colour_red, 3);
  player_imports.play_sound(sound_boss_death, 1.0f);
}

// Looks for the type first, so that repeated calls do not stack the same buff.
static void add_buff_once(unit *player, int32_t type) {
  if (unit_find_buffdebuff_type(player, type) == invalid_id) unit_buffdebuff_add(player, type, 0, invalid_id);
}

void player_add_map_difficulty_buff(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  int32_t d = game_globals.difficulty;
  if (d == 6 || d == 7 || d == 9 || d == 11) {
    add_buff_once(player, debuff_ultimate_map_debuff);
    return;
  }
  // The debuff follows the start level plus 7. A start of 22 gives 29 and no debuff, 23 gives 30
  // and nightmare, 53 gives 60 and hell, 77 gives 84 and still hell, and 78 gives 85 and inferno.
  int32_t level = pcd->map_start_level + 7;
  if (level < 30) return;
  add_buff_once(player, level < 60 ? debuff_nightmare : level <= 84 ? debuff_hell : debuff_inferno);
}

void player_add_class_buff() {
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return;
  int32_t char_class = player->unit_class;
  if (!KVT_ASSERT_TEXT(char_class >= 0 && char_class < num_character_classes, "bdtype != (int)invalid_id")) return;
  // The buff is found by adding the class number to the bard's, so the class buffs must stay
  // consecutive and in class order. Unlike the difficulty debuffs it is added without looking for
  // an existing one.
  unit_buffdebuff_add(player, buff_class_bard + char_class, 0, invalid_id);
  switch (game_globals.difficulty) {
    case 0:
      break;
    case 1:
      add_buff_once(player, debuff_nightmare);
      break;
    case 2:
      add_buff_once(player, debuff_hell);
      break;
    case 3:
      add_buff_once(player, debuff_inferno);
      break;
    default:
      // Difficulties above 3 are maps, where the debuff depends on the map and its start level.
      player_add_map_difficulty_buff(player);
      break;
  }
}
