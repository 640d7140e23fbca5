// The current client's player: lookups and queries, the record helpers shared by the player
// modules, and the bindings of the outside services.
#include "player/g_player.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "game/g_save_load.h"
#include "game/game_defs.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "player/g_player_actions.h"
#include "player/g_player_create.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/g_player_step.h"
#include "player/player_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_recipes.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"

// Answers questions about players, mainly the one of the current client in game_globals.client,
// and brings that player's state up to date when items change. A lookup goes from the client's
// player_id through the unit hash table to the unit, and from there to the record laid over its
// custom data. A failed step gives a neutral answer such as 0, -1 or null. Functions that update
// the player from its items refuse a unit that does not belong to the current client, so the right
// client must be set first. player_image_init fills this table of outside services and must run
// before a call goes through it.
KVT_STATE player_import_table player_imports;

static void open_menu_real(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                           void (*choice)(client_data *, int32_t)) {
  ui_init_menu(title, subtitle, entries, num_entries, choice);
}
static void message_id_real(int32_t string_id, uint32_t colour, int32_t kind) {
  ui_message_add_id(string_id, colour, kind);
}
static int32_t play_sound_real(uint32_t sound_id, float volume) { return channel_play(sound_id, volume); }

// Running this again puts the real services back over any entry that was replaced in between.
void player_image_init() {
  player_imports.game_save = game_save;
  player_imports.open_menu = open_menu_real;
  player_imports.return_to_main_menu = game_return_to_mainmenu;
  player_imports.mark_objective = mark_objective;
  player_imports.message_id = message_id_real;
  player_imports.play_sound = play_sound_real;
  player_imports.unlock_recipes = ui_unlock_recipes;
}

// ---- Record helpers -------------------------------------------------------------------------------

pcd_data *pcd_of(unit *player) {
  if (!KVT_ASSERT(player)) return nullptr;
  // The type decides what the custom data holds: in a monster the same bytes are a
  // monster_custom_data, so the cast below is valid only for a player.
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return nullptr;
  return reinterpret_cast<pcd_data *>(player->custom_data);
}

// Null is a quiet answer here, while pcd_of reports it; a unit of another type is still reported.
pcd_data *player_get_pcd(unit *player) { return player ? pcd_of(player) : nullptr; }

pcd_data *player_current_pcd(unit **out) {
  unit *player = player_get_unit();
  // Written before the checks, so the caller's pointer is set, perhaps to null, even when the
  // result is null.
  if (out) *out = player;
  if (!KVT_ASSERT(player)) return nullptr;
  return pcd_of(player);
}

// The gate of the update functions below. It also proves that the unit is a player, which is why
// they use the result of pcd_of without a null test.
bool player_is_current(unit *player) {
  if (!KVT_ASSERT(player)) return false;
  if (!KVT_ASSERT(game_globals.client)) return false;
  if (!KVT_ASSERT(player->id == game_globals.client->player_id)) return false;
  return pcd_of(player) != nullptr;
}

// Without a client, or with a client_id beyond the tables, table 0 is used and nothing is
// reported.
buffdebuff_data *player_current_buff_table() {
  uint32_t table = 0;
  if (game_globals.client && game_globals.client->client_id < (uint32_t)num_player_buff_debuff_tables)
    table = game_globals.client->client_id;
  return player_buff_debuff_tables[table];
}

// Looks for the buff first, so that a missing one (-1) can be told from one of rank 0.
int32_t player_buff_rank(unit *player, int32_t type) {
  if (unit_find_buffdebuff_type(player, type) == invalid_id) return -1;
  return unit_find_buffdebuff_rank(player, type);
}

// Searches all client slots, not just the current one, and reports a miss;
// player_unit_get_client_id makes the same search but misses silently. The player must not be
// null.
bool player_has_client(const unit *player) {
  for (const client_data &c : client)
    if (c.player_id == player->id) return true;
  KVT_ASSERT_TEXT(false, "game_globals.client != NULL");
  return false;
}

// Levels count from 1 and rows from 0, so level 5 reads row 4. *past_end is set, without a report,
// when the table is not loaded or the level is beyond its last row; that lets a caller tell the
// end of the table from a bad level or a row out of order, which are reported.
const level_definition_data *player_level_row(int32_t level, bool *past_end) {
  *past_end = false;
  if (!KVT_ASSERT(level > 0)) return nullptr;
  if (!level_definitions || level > num_level_definitions) {
    *past_end = true;
    return nullptr;
  }
  const level_definition_data *row = &level_definitions[level - 1];
  if (!KVT_ASSERT_TEXT(row->level == level, "level_definitions_611490[index].level == level")) return nullptr;
  return row;
}

// ---- Queries --------------------------------------------------------------------------------------

unit *player_get_unit() {
  if (!KVT_ASSERT(game_globals.client)) return nullptr;
  uint32_t id = game_globals.client->player_id;
  if (!KVT_ASSERT(game_globals.client->player_id != invalid_id)) return nullptr;
  if (!KVT_ASSERT_TEXT(id < (uint32_t)unit_hash_size, "( id >= 0 ) && ( id < unit_hash_size )")) return nullptr;
  if (!unit_hash_table) return nullptr;
  unit *u = &unit_hash_table[id & unit_id_mask];
  // The slot may be empty or hold another unit by now, so the stored id must match; otherwise the
  // answer is null, without a report here.
  return u->id == id ? u : nullptr;
}

// On failure *position is left untouched, so a caller that ignores the result must fill it
// beforehand.
int32_t player_get_position(vector2d *position) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return 0;
  *position = player->position;
  return (int32_t)player->world_id;
}

uint32_t player_get_world_id() {
  if (!KVT_ASSERT(game_globals.client)) return 0;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return 0;
  return player->world_id;
}

// The result tells whether a wand or staff is selected, not whether the numbers were filled in.
// Both outputs are written before the hotbar is looked at, so they are valid even when a player
// holding a sword gets false.
bool player_get_mana_stats(int32_t *mana, int32_t *max_mana) {
  if (!KVT_ASSERT(mana)) return false;
  if (!KVT_ASSERT(max_mana)) return false;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return false;
  *mana = player->stats.mana;
  *max_mana = pcd->max_mana;
  if (!KVT_ASSERT(pcd->hotbar_selection < num_hotbar_slots)) return false;
  uint32_t item_id = player_check_sel_id(player, nullptr);
  if (item_id == invalid_id) return false;
  unit *wand = unit_from_id(item_id);
  if (!KVT_ASSERT(wand)) return false;
  return item_is_wand(wand) || item_is_staff(wand);
}

static int32_t current_action_mode() {
  pcd_data *pcd = player_current_pcd(nullptr);
  // -1 matches none of the modes tested below, so without a player those questions are answered
  // with false.
  return pcd ? pcd->action_mode : -1;
}

bool player_is_chopping() {
  int32_t mode = current_action_mode();
  return mode == 3 || mode == 6;
}

bool player_is_interactive_placing() { return current_action_mode() == 7; }

bool player_is_any_placing(unit *player) {
  pcd_data *pcd = pcd_of(player);
  return pcd && (pcd->action_mode == 7 || pcd->action_mode == 8);
}

int32_t player_get_character_class() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return -1;
  return player->unit_class;
}

// Reads only the field that belongs to the player's own class. 0 can mean no flags, a class
// without a case, or a refused unit.
uint32_t player_get_class_flags(unit *player) {
  if (!KVT_ASSERT(player)) return 0;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return 0;
  const unit_stats &s = player->stats;
  // clang-format off
  switch (player->unit_class) {
    case character_class_bard:        return s.bard_flags;
    case character_class_cleric:      return s.cleric_flags;
    case character_class_enchanter:   return s.enchanter_flags;
    case character_class_necromancer: return s.necro_flags;
    case character_class_paladin:     return s.paladin_flags;
    case character_class_rogue:       return s.rogue_flags;
    case character_class_warrior:     return s.warrior_flags;
    case character_class_wizard:      return s.wizard_flags;
    default:                          return 0;
  }
  // clang-format on
}

// The class number is the row index, counted from 0: with 8 rows, 7 is the last class accepted. A
// table that is not loaded is refused with the same message.
static const character_class_definition_data *class_row(int32_t char_class) {
  if (!KVT_ASSERT(char_class >= 0)) return nullptr;
  if (!KVT_ASSERT_TEXT(character_class_definitions && char_class < num_character_class_definitions,
                       "char_class < num_character_class_definitions"))
    return nullptr;
  return &character_class_definitions[char_class];
}

int32_t player_get_weapon_flags(uint32_t player_id) {
  if (!KVT_ASSERT(player_id != invalid_id)) return 0;
  unit *player = unit_from_id(player_id);
  if (!KVT_ASSERT(player)) return 0;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return 0;
  const character_class_definition_data *row = class_row(player->unit_class);
  return row ? row->weapon_flags : 0;
}

bool player_uses_int() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return false;
  const character_class_definition_data *row = class_row(player->unit_class);
  return row && row->uses_int != 0;
}

int32_t player_get_quest_state(unit *player, uint32_t quest_id) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return -1;
  if (!KVT_ASSERT(quest_id != invalid_id)) return -1;
  // The unsigned comparison also refuses negative numbers, which turn into very large ones. -1 is
  // the answer for every refusal.
  if (!KVT_ASSERT_TEXT(quest_id < (uint32_t)num_quests, "quest_id < num_quests")) return -1;
  return pcd->quest_states[quest_id];
}

void player_update_cursor_follow() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  // player_get_unit has already checked the client, so it can be read directly here.
  int32_t state = game_globals.client->game_state;
  if (state == game_state_menu_paused || state == game_state_town_transfer) return;
  if (player->stats.status_flags & (unit_status_frozen | unit_status_stunned)) return;
  player_update_facing(player);
  player_update_wand_positions(player);
}

static void player_set_mana_from_wand(unit *player, pcd_data *pcd) {
  // Cleared first, so that with no usable item selected the player is left with 0 mana.
  player->stats.mana = 0;
  if (!KVT_ASSERT(pcd->hotbar_selection < num_hotbar_slots)) return;
  uint32_t wand = player_check_sel_id(player, nullptr);
  if (wand == invalid_id) return;
  uint32_t item_id = pcd->inventory[pcd->hotbar_selection];
  int32_t charges = item_get_charges(item_id);
  // Charges of -1 or above the maximum become the maximum, which is also written back to the item.
  // With max_mana 100, 250 becomes 100 and 40 stays. The unsigned comparison catches other
  // negative values too: -2 counts as 4294967294.
  if (charges == -1 || (uint32_t)charges > (uint32_t)pcd->max_mana) {
    charges = pcd->max_mana;
    item_set_charges(item_id, charges);
  }
  player->stats.mana = charges;
}

// Call this after the equipment or the selected item changes. player_update_pet_stats tests a bit
// in the player's stats, so it has to stay after player_calculate_stats.
void player_update_item_changes(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  player_update_pet_slot(player);
  player_set_mana_from_wand(player, pcd);
  player_calculate_stats(player);
  player_check_reset_handed_animation(player);
  player_set_action_mode(player);
  player_update_look(player);
  player_set_weapon_flash_and_swoosh(player);
  player_update_pet_stats(player);
  achievement_check_equipped(player);
}

void player_update_pet_slot(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  uint32_t pet_item = pcd->equipment[equipment_slot_pet];
  if (pet_item == invalid_id) {
    if (pcd->ambient_id != invalid_id) player_despawn_ambient_pet(player);
    return;
  }
  int32_t type = item_get_ambient_pet_type(pet_item);
  // A pet of the right type stays as it is. If the slot's item changes from type 2 to type 5, the
  // old pet is despawned before the new one spawns.
  if (pcd->ambient_id != invalid_id && pcd->ambient_type == type) return;
  if (pcd->ambient_id != invalid_id) player_despawn_ambient_pet(player);
  player_spawn_ambient_pet(player, type);
}

// Makes one buff on each pet follow bit 0x8 of the player's stats. It looks for the buff before
// adding or removing it, so repeated calls add no second copy.
void player_update_pet_stats(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  bool wanted = (player->stats.expansion_stats[0] & 0x8) != 0;
  for (uint32_t pet_id : pcd->monster_pet_ids) {
    if (pet_id == invalid_id) continue;
    // The range is tested before the lookup, so an id outside the table counts as a missing pet.
    unit *pet = pet_id < (uint32_t)unit_hash_size ? unit_from_id(pet_id) : nullptr;
    if (!KVT_ASSERT_TEXT(pet, "pet")) return;
    uint32_t index = unit_find_buffdebuff_type(pet, buff_unique_minion_power);
    if (wanted && index == invalid_id) unit_buffdebuff_add(pet, buff_unique_minion_power, 0, invalid_id);
    if (!wanted && index != invalid_id) unit_remove_buffdebuff(pet, index, false);
  }
}

uint32_t player_get_client_id() {
  if (!KVT_ASSERT(game_globals.client)) return 0;
  if (!KVT_ASSERT(game_globals.client->player_id != invalid_id)) return 0;
  return game_globals.client->client_id;
}

int32_t player_unit_get_client_id(unit *player) {
  if (!KVT_ASSERT(player)) return -1;
  for (const client_data &c : client)
    if (c.player_id == player->id) return (int32_t)c.client_id;
  return -1;
}

uint32_t player_id_get_client_id(uint32_t player_id) {
  // An empty slot holds invalid_id as its player, so without the second test a search for
  // invalid_id would find that slot. A miss gives invalid_id here, but 0 in player_get_client_id
  // and -1 in player_unit_get_client_id.
  for (const client_data &c : client)
    if (c.player_id == player_id && player_id != invalid_id) return c.client_id;
  return invalid_id;
}

// Falls back to 1, the lowest level that player_level_row accepts.
int32_t player_get_level() {
  if (!KVT_ASSERT(game_globals.client)) return 1;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return 1;
  return player->level;
}

// A null unit is reported and counts as not dead. 0 hit points is already dead.
bool player_is_dead(unit *player) { return KVT_ASSERT(player) && player->stats.hit_points <= 0; }

void player_set_view_focus(bool camera_only) {
  if (!KVT_ASSERT(game_globals.client)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  dungeon_set_view_focus(player->world_id, &player->position, camera_only);
}

// A stored level outside 1 to max_player_level is reported and answered with 1; the record itself
// is not corrected.
int32_t player_get_map_start_level() {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd) return 1;
  if (!KVT_ASSERT(pcd->map_start_level >= 1)) return 1;
  if (!KVT_ASSERT(pcd->map_start_level <= max_player_level)) return 1;
  return pcd->map_start_level;
}

uint32_t player_get_survival_flags(int32_t page) {
  // Having no client is an ordinary case here and gives 0 without a report, unlike a page outside
  // the range.
  if (!game_globals.client) return 0;
  if (!KVT_ASSERT_TEXT(page >= 0, "survival_page >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(page < num_survival_pages, "survival_page < num_ui_survival_pages")) return 0;
  pcd_data *pcd = player_current_pcd(nullptr);
  return pcd ? pcd->survival_tree[page] : 0;
}

int32_t player_get_max_hit_points(unit *player) {
  pcd_data *pcd = pcd_of(player);
  return pcd ? pcd->max_hit_points : 0;
}

// Recomputes the stats alone, without the pet, mana and look updates of
// player_update_item_changes.
void player_buffdebuff_recalculate(unit *player) {
  if (!KVT_ASSERT(player)) return;
  if (!KVT_ASSERT(game_globals.client)) return;
  if (!KVT_ASSERT(player->id == game_globals.client->player_id)) return;
  player_calculate_stats(player);
}

bool player_fill_status_string(safestring *text) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return false;
  char line[128];
  // The number printed as velocity is the length of the facing vector: (0.6, 0.8) prints 1.00.
  float velocity = sqrtf(player->facing.x * player->facing.x + player->facing.y * player->facing.y);
  // snprintf cuts the text at 127 characters plus the closing zero, so very large coordinates
  // cannot overrun line.
  snprintf(line, sizeof line, "Player Position: (%0.2f,%0.2f) Velocity: %0.2f  Wand: %0.2f", player->position.x,
           player->position.y, velocity, pcd->wand_angle);
  safestring_create_from_char(text, line);
  return true;
}
