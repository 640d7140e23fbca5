// The day hooks of the automation hook: KVT_TEST_DAY plays one fixed day of a game (eating,
// sleeping, digging and placing, planting and harvesting, crafting, buying and selling, the bank
// and the vault, socketing, levelling, a quest, the panels, a class skill, a wand, a boss, a death,
// saving and quitting) at fixed steps counted from the game's first step; KVT_WATCH_DAY=n reports
// the player's state every n of those steps; KVT_TEST_GIVE puts items into the bag at given game
// steps. The day presses the game's keys and clicks the interface's buttons where they are drawn
// (through the app mode's input handlers, as the main loop delivers input), and digs, places and
// uses the bed, the station, the traders and the plant through the world's own actions. It sets up
// only what walking or waiting would take long for: the items, the bed, the workbench, the seed
// bed and the traders beside the player, the boss, hunger, experience, the farming rank and
// recipe, the crystal identified, the sticks of the quest and the survival tree's quest (the
// quest's objectives are done by play: the sticks picked up, the weapon crafted at a workbench).
// The day is a table, day_script: each row a day step and the small named action that runs at it;
// a new part of the day is an action and its rows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app_test_hooks.h"
#include "core/gdi_main.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "gfx/vro_present.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_read.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_interact.h"
#include "player/g_player.h"
#include "player/g_player_experience.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_quests.h"
#include "player/g_player_recipes.h"
#include "player/player_defs.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_vendor.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

bool app_test_button_point(const button_definition_data *b, int *x, int *y) {
  if (!b) return false;
  const uint32_t c = ui_core_get_client_id();
  if (c >= 4) return false;
  const ui_core_data &core = ui_core[c];
  for (int32_t w = core.first_window, n = 0; w >= 0 && w < max_windows && n < max_windows;
       w = core.ui_windows[w].next_window, n++) {
    const ui_window_slot &win = core.ui_windows[w];
    if (!win.used || win.window_id != b->window_id) continue;
    *x = win.left + b->x + b->width / 2;
    *y = win.top + b->y + b->height / 2;
    return true;
  }
  return false;
}

namespace {

// ---- state of the day -----------------------------------------------------------------------------

struct day_state {
  int64_t first_step;  // game step of day step 0, -1 before the game's first step
  int64_t last_step;   // the last day step seen, -1 before the first
  uint32_t boss_id;
  uint32_t bed_id, station_id, mound_id, plant_id;
  uint32_t vendor_id, banker_id, vault_id;
  uint32_t socketed_id;  // the item given a crystal
  uint32_t crystal_id, skill_id;
  int32_t dug_x, dug_y;  // the tile dug (-1 none)
  int32_t quest;         // the quest taken, -1 none
  int32_t most_missiles;
};

constexpr day_state fresh_day = {-1,         -1,         invalid_id, invalid_id, invalid_id, invalid_id,
                                 invalid_id, invalid_id, invalid_id, invalid_id, invalid_id, invalid_id,
                                 invalid_id, -1,         -1,         -1,         0};
day_state day = fresh_day;

unit *day_player() { return player_get_unit(); }

uint32_t client_index() { return game_globals.client ? game_globals.client->client_id : 0; }

bool unit_alive(uint32_t id, int32_t type) {
  if (id == invalid_id) return false;
  const unit *u = unit_from_id(id & unit_id_mask);
  return u && u->id == id && u->unit_type == type && !(u->flags & unit_flag_delete);
}

// ---- input through the app mode's handlers, as the main loop delivers it ---------------------

void press_key(unsigned key) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  if (m.key_down) m.key_down(key);
  const app_mode_data &n = app_mode_table[current_app_mode];
  if (n.key_up) n.key_up(key);
}

void mouse_at(int x, int y) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  if (m.mouse_move) m.mouse_move(x, y, 0);
}

void left_button(bool down) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  if (m.left_button) m.left_button(down, 0);
}

constexpr unsigned key_return = 13, key_escape = 27;
constexpr unsigned key_map = 'm', key_story = 'l', key_survival = 'v', key_achievements = 'c', key_quests = 'k',
                   key_interact = 'e', key_sleep = 'z', key_hotbar_1 = '1', key_ancient_1 = '7', key_inventory = 'i';

// ---- counts for the watch line ---------------------------------------------------------------

int32_t used_slots(const uint32_t *slots, int32_t n) {
  int32_t used = 0;
  for (int32_t i = 0; i < n; i++)
    if (slots[i] != invalid_id && slots[i] != 0) used++;
  return used;
}

int32_t vault_count() {
  int32_t used = 0;
  for (int32_t i = 0; i < num_vault_slots; i++)
    if (account_vault_get_id(i) != invalid_id) used++;
  return used;
}

int32_t inventory_class_count(const pcd_data *pcd, int32_t item_class) {
  int32_t n = 0;
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id && id != 0 && item_get_class(id) == item_class)
      n += item_get_stack_count(id) > 0 ? item_get_stack_count(id) : 1;
  return n;
}

int32_t inventory_slot_of_class(const pcd_data *pcd, int32_t item_class) {
  for (int32_t slot = 0; slot < num_inventory_slots; slot++)
    if (pcd->inventory[slot] != invalid_id && pcd->inventory[slot] != 0 &&
        item_get_class(pcd->inventory[slot]) == item_class)
      return slot;
  return -1;
}

int32_t missiles_alive() {
  int32_t n = 0;
  for (unit *m = missile_list; m && n < 500; m = m->type_next) n++;
  return n;
}

// The first open panel by name ("none" when the world is played without one).
const char *open_panel() {
  const uint32_t c = game_globals.client ? game_globals.client->client_id : 0;
  if (ui_menu_is_active()) return "menu";
  if (level_up_popup_mode() == level_up_mode_popup) return "level-up";
  if (ui_quest_dialog_state() == quest_ui_state_dialog) return "quest";
  if (ui_map_state(c) == map_state_large) return "map";
  if (ui_story_log_is_open()) return "story";
  if (ui_survival_panel_mode() == 2) return "survival";
  if (achievement_panel_is_open()) return "achievements";
  if (ui_vendor_is_shown()) return "vendor";
  if (ui_banker_is_active()) return "bank";
  if (ui_vault_is_active()) return "vault";
  if (ui_crafting_shown()) return "crafting";
  if (ui_inventory_open()) return "inventory";
  return "none";
}

int32_t quest_state(int32_t quest) {
  unit *player = day_player();
  return player && quest >= 0 ? player_get_quest_state(player, (uint32_t)quest) : -1;
}

int32_t crystals_in(uint32_t item_id) {
  if (item_id == invalid_id) return 0;
  int32_t slots = 0;
  const uint32_t *list = item_get_full_crystal_slot_info(item_id, &slots);
  int32_t n = 0;
  for (int32_t i = 0; list && i < slots && i < 8; i++)
    if (list[i] != invalid_id && list[i] != 0) n++;
  return n;
}

void print_day_line(uint32_t d) {
  unit *player = day_player();
  const pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!player || !pcd) return;
  const unit *boss = unit_alive(day.boss_id, unit_type_monster) ? unit_from_id(day.boss_id & unit_id_mask) : nullptr;
  fprintf(stderr,
          "native: day step %u: hp %d/%d, food %d/%d, sleeping %d, level %d, points %d, gold %d, bag %d, bank %d, "
          "vault %d, dug solid %d, crystals %d, quest %d state %d, panel %s, game state %d, world %d, "
          "missiles %d, boss hp %d, messages %d\n",
          d, player->stats.hit_points, pcd->max_hit_points, pcd->hunger, pcd->max_hunger, pcd->sleeping ? 1 : 0,
          player->level, pcd->leveling_points, pcd->gold, used_slots(pcd->inventory, num_inventory_slots),
          used_slots(pcd->bank, max_banking_slots), vault_count(),
          day.dug_x >= 0 ? (dungeon_location_is_solid(player->world_id, day.dug_x, day.dug_y) ? 1 : 0) : -1,
          crystals_in(day.socketed_id), day.quest, quest_state(day.quest), open_panel(),
          game_globals.client ? game_globals.client->game_state : -1, (int)player->world_id, missiles_alive(),
          boss ? boss->stats.hit_points : 0, messages[client_index()].num_messages);
}

// ---- KVT_TEST_GIVE ---------------------------------------------------------------------------

uint32_t last_given = invalid_id;  // the last item given

// Puts count items of a class into the bag (one stack when the class stacks); how many went in.
int32_t give(int32_t item_class, int32_t count) {
  unit *player = day_player();
  if (!player || item_class < 0 || item_class >= num_item_definitions || count < 1 || count > 999) return 0;
  int32_t given = 0;
  const int32_t stack = item_definitions[item_class].stack_count;
  while (given < count) {
    const int32_t n = stack > 1 ? (count - given < stack ? count - given : stack) : 1;
    const uint32_t id = item_new(player->world_id, item_class, player->level, 0, n, 0);
    if (id == invalid_id) break;
    if (!player_add_inventory_item(id, false, false)) {
      item_id_delete(id);
      break;
    }
    last_given = id;
    given += n;
  }
  return given;
}

// KVT_TEST_GIVE="step,class,count[;step,class,count...]": at each game step the items go into the
// bag. Outside input: at most 16 entries, each checked (a class the items table has, 1..999).
void test_give(uint32_t s) {
  const char *text = getenv("KVT_TEST_GIVE");
  if (!text) return;
  const char *p = text;
  for (int entry = 0; entry < 16 && *p; entry++) {
    char *end = nullptr;
    const long step = strtol(p, &end, 10);
    if (end == p || *end != ',') return;
    p = end + 1;
    const long item_class = strtol(p, &end, 10);
    if (end == p || *end != ',') return;
    p = end + 1;
    const long count = strtol(p, &end, 10);
    if (end == p || (*end != ';' && *end != 0)) return;
    p = *end ? end + 1 : end;
    if (step < 0 || (uint64_t)step != s) continue;
    if (item_class < 0 || item_class >= num_item_definitions || count < 1 || count > 999) {
      fprintf(stderr, "native: give refused: item class %ld, count %ld\n", item_class, count);
      continue;
    }
    const int32_t given = give((int32_t)item_class, (int32_t)count);
    fprintf(stderr, "native: give item class %ld: %d of %ld into the bag\n", item_class, given, count);
  }
}

// ---- the day ---------------------------------------------------------------------------------

constexpr int32_t item_meat = 48, item_seed = 408, item_ore_craft = 106, item_ore_bank = 96, item_ore_vault = 100,
                  item_armour = 115, item_crystal = 229, item_wand = 158;
// The seed is a crystal seed: it grows a crystal sprout (object 111).
constexpr int32_t object_bed = 33, object_workbench = 5, object_seed_mound = 152, object_planted = 111;
constexpr int32_t npc_general_vendor = 2, npc_banker = 3, npc_vault = 22;
constexpr int32_t quest_survival_tree = 7, recipe_farming = 162;
constexpr int32_t pause_entry_save = 1, pause_entry_quit = 3;
constexpr int32_t recipe_at_workbench = 126, monster_boss = 66;
constexpr uint8_t recipe_state_known = 0x40;

// Where the view shows the world: the player stands 0.7 tiles below the window's centre and a tile
// is about 34 pixels of a window 720 high (the headless window is 1024 by 720); the view's angle
// is fixed, so a tile takes a share of the window's height, whatever its size.
constexpr float pixels_per_tile_at_720 = 34.0f, view_above_feet = 0.7f;

int window_width() {
  int w = 0, h = 0;
  vro_present_drawable_size(&w, &h);
  return w;
}
int window_height() {
  int w = 0, h = 0;
  vro_present_drawable_size(&w, &h);
  return h;
}
int window_centre_x() { return window_width() / 2; }
int window_centre_y() { return window_height() / 2; }
float pixels_per_tile() { return pixels_per_tile_at_720 * (float)window_height() / 720.0f; }

void point_at_tile_offset(float dx, float dy) {
  mouse_at(window_centre_x() + (int)(dx * pixels_per_tile()),
           window_centre_y() + (int)((dy + view_above_feet) * pixels_per_tile()));
}

uint32_t place_object(unit *player, int32_t object_class, float dx) {
  const vector2d at{player->position.x + dx, player->position.y};
  return object_create(player->world_id, &at, object_class, 0);
}

uint32_t place_npc(unit *player, int32_t npc_class, float dx) {
  const vector2d at{player->position.x + dx, player->position.y};
  return npc_spawn(player->world_id, &at, npc_class);
}

void use_npc(uint32_t id, const char *what) {
  unit *npc = unit_from_id(id);
  fprintf(stderr, "native: day %s: %s\n", what, npc ? "there" : "not made");
  if (npc) npc_interact(npc);
}

void select_hotbar_of(const pcd_data *pcd, int32_t item_class) {
  const int32_t slot = inventory_slot_of_class(pcd, item_class);
  fprintf(stderr, "native: day hotbar slot of item class %d: %d\n", item_class, slot);
  if (slot >= 0 && slot < num_hotbar_slots) press_key(key_hotbar_1 + (unsigned)slot);
}

// The live objects of a class within 4 tiles of the player: the first, and how many.
unit *object_near(const unit *player, int32_t object_class, int32_t *count = nullptr) {
  unit *first = nullptr;
  int32_t n = 0;
  for (int32_t i = 0; unit_hash_table && i < max_units; i++) {
    unit &u = unit_hash_table[i];
    if (!unit_slot_is_live(i) || u.unit_type != unit_type_object || u.unit_class != object_class ||
        u.world_id != player->world_id || (u.flags & unit_flag_delete))
      continue;
    if (u.position.x < player->position.x - 4.0f || u.position.x > player->position.x + 4.0f ||
        u.position.y < player->position.y - 4.0f || u.position.y > player->position.y + 4.0f)
      continue;
    if (!first) first = &u;
    n++;
  }
  if (count) *count = n;
  return first;
}

int32_t objects_near(const unit *player, int32_t object_class) {
  int32_t n = 0;
  object_near(player, object_class, &n);
  return n;
}

// The solid tile of the ground two columns right of the player (-1 when none within 3 rows).
bool find_ground(const unit *player, int32_t *x, int32_t *y) {
  const int32_t gx = (int32_t)player->position.x + 2;
  for (int32_t gy = (int32_t)player->position.y - 3; gy <= (int32_t)player->position.y + 3; gy++)
    if (dungeon_location_is_solid(player->world_id, gx, gy) &&
        !dungeon_location_is_solid(player->world_id, gx, gy - 1)) {
      *x = gx;
      *y = gy;
      return true;
    }
  return false;
}

int32_t day_tile = 0;  // the dug tile's id, placed back

// ---- the in-game menus ----------------------------------------------------------------------

void point_at_menu_entry(int32_t entry) { mouse_at(window_centre_x(), (int)(ui_menu_entry_y(entry) + 12.0f)); }

int32_t menu_entry_under_pointer() {
  const menu_data &m = menu[client_index() < 4 ? client_index() : 0];
  return m.menu_selection;
}

// ---- clicks on the interface's buttons, where they are drawn ---------------------------------

bool button_point(const button_definition_data *b, int *x, int *y) { return app_test_button_point(b, x, y); }

// A click waits two steps after the pointer moved onto its button: the interface finds what lies
// under the pointer in its own step.
struct pending_click {
  const button_definition_data *button;
  const char *what;
  bool right, shift;
  uint32_t due;  // day step of the press and release
};
pending_click pending = {nullptr, nullptr, false, false, 0};
uint32_t day_now = 0;

// Moves the pointer onto a button; two steps later the left (or right) button clicks it, shift
// held or not, as the main loop delivers a click, and the line says whether it was on the button.
bool click_button(const button_definition_data *b, const char *what, bool right = false, bool shift = false) {
  int x = 0, y = 0;
  if (!button_point(b, &x, &y)) {
    fprintf(stderr, "native: day click %s: no such button\n", what);
    return false;
  }
  mouse_at(x, y);
  pending = {b, what, right, shift, day_now + 2};
  return true;
}

void run_pending_click() {
  if (!pending.button || pending.due != day_now) return;
  const pending_click p = pending;
  pending.button = nullptr;
  int x = 0, y = 0;
  const bool shown = button_point(p.button, &x, &y);
  const bool over = shown && ui_core_get_mouse_over_button() == p.button;
  fprintf(stderr, "native: day click %s at %d,%d: %s\n", p.what, x, y, over ? "on it" : "missed");
  const app_mode_data &m = app_mode_table[current_app_mode];
  void (*button)(bool, unsigned) = p.right ? m.right_button : m.left_button;
  if (!button) return;
  button(true, p.shift ? 4u : 0u);
  const app_mode_data &n = app_mode_table[current_app_mode];
  void (*release)(bool, unsigned) = p.right ? n.right_button : n.left_button;
  if (release) release(false, p.shift ? 4u : 0u);
}

// The interface button of an inventory slot: the hotbar's for slots 0..5, else the bag grid's.
const button_definition_data *slot_button(int32_t slot) {
  if (slot < 0 || slot >= num_inventory_slots) return nullptr;
  if (slot < num_hotbar_slots) return hotbar_get_hotbar_button(slot);
  const int32_t i = slot - num_hotbar_slots;
  return ui_inventory_get_inventory_button(i % inventory_slots_horizontal, 3 - i / inventory_slots_horizontal);
}

void click_slot_of_item(const pcd_data *pcd, uint32_t item_id, const char *what) {
  int32_t slot = -1;
  for (int32_t i = 0; i < num_inventory_slots && slot < 0; i++)
    if (item_id != invalid_id && pcd->inventory[i] == item_id) slot = i;
  fprintf(stderr, "native: day %s: item in slot %d\n", what, slot);
  if (slot >= 0) click_button(slot_button(slot), what);
}

void click_slot_of(const pcd_data *pcd, int32_t item_class, const char *what, bool right = false, bool shift = false) {
  const int32_t slot = inventory_slot_of_class(pcd, item_class);
  fprintf(stderr, "native: day %s: item class %d in slot %d\n", what, item_class, slot);
  if (slot >= 0) click_button(slot_button(slot), what, right, shift);
}

int32_t crafting_slot_of(int32_t recipe) {
  for (int32_t slot = 0; slot < num_crafting_slots_across; slot++)
    if (crafting_slot_recipe(client_index(), slot) == recipe) return slot;
  return -1;
}

// ---- the day's actions -------------------------------------------------------------------------

// What an action works on: the player, its character data and the client, as at the day step.
struct day_context {
  unit *player;
  pcd_data *pcd;
  uint32_t c;  // the client's index into the interface's per-client records
};

// Keys and the pointer alone.
void press_escape(const day_context &) { press_key(key_escape); }
void press_map_key(const day_context &) { press_key(key_map); }
void press_story_key(const day_context &) { press_key(key_story); }
void press_survival_key(const day_context &) { press_key(key_survival); }
void press_achievements_key(const day_context &) { press_key(key_achievements); }
void press_quests_key(const day_context &) { press_key(key_quests); }
void press_sleep_key(const day_context &) { press_key(key_sleep); }
void hold_left_button(const day_context &) { left_button(true); }
void release_left_button(const day_context &) { left_button(false); }
// The pointer away in the window's corner: an opening menu follows the entry under the pointer.
void pointer_to_corner(const day_context &) { mouse_at(4, 4); }

void report_day_begins(const day_context &now) {
  fprintf(stderr, "native: day begins: level %d, ancient slot 0 item class %d\n", now.player->level,
          now.pcd->ancient_bar[0] != invalid_id ? item_get_class(now.pcd->ancient_bar[0]) : -1);
}

// Eating: a hungry player opens the bag and right-clicks the meat.
void eat_get_hungry(const day_context &now) {
  now.pcd->hunger = now.pcd->max_hunger / 2;
  fprintf(stderr, "native: day eat: gave %d\n", give(item_meat, 1));
  press_key(key_inventory);
}

void eat_click_meat(const day_context &now) { click_slot_of(now.pcd, item_meat, "eat", true); }

// Sleeping: a bed beside the player, used; the sleep key wakes the player.
void sleep_in_bed(const day_context &now) {
  day.bed_id = place_object(now.player, object_bed, 1.5f);
  fprintf(stderr, "native: day sleep: bed %s\n", day.bed_id != invalid_id ? "made" : "not made");
  if (unit *bed = unit_from_id(day.bed_id)) object_interact(bed);
}

// Digging and placing: the ground two columns right dug out and the block put back.
void dig_ground(const day_context &now) {
  unit *player = now.player;
  if (find_ground(player, &day.dug_x, &day.dug_y)) {
    day_tile = dungeon_get_foreground_tile(player->world_id, day.dug_x, day.dug_y);
    const bool struck = dungeon_dig(player->world_id, day.dug_x, day.dug_y, 10000, 10000, 0, 0, false, 0, false, 0);
    fprintf(stderr, "native: day dig: tile %d at %d,%d struck %d, solid now %d\n", day_tile, day.dug_x, day.dug_y,
            struck ? 1 : 0, dungeon_location_is_solid(player->world_id, day.dug_x, day.dug_y) ? 1 : 0);
  } else {
    fprintf(stderr, "native: day dig: no ground\n");
  }
}

void place_block_back(const day_context &now) {
  if (day.dug_x < 0) return;
  const bool placed = dungeon_try_place_block(now.player->world_id, day.dug_x, day.dug_y, 0, day_tile, false);
  fprintf(stderr, "native: day place: placed %d, solid now %d\n", placed ? 1 : 0,
          dungeon_location_is_solid(now.player->world_id, day.dug_x, day.dug_y) ? 1 : 0);
}

// Planting: a seed bed beside the player, the seed selected on the hotbar, the interact key.
void plant_make_seed_bed(const day_context &now) {
  // The farming the seed asks for: its survival rank and its recipe.
  if (now.pcd->survival_rank < 1) now.pcd->survival_rank = 1;
  now.pcd->recipe_states[recipe_farming] |= recipe_state_known;
  day.mound_id = place_object(now.player, object_seed_mound, 1.0f);
  fprintf(stderr, "native: day plant: mound %s, gave %d\n", day.mound_id != invalid_id ? "made" : "not made",
          give(item_seed, 1));
}

void plant_select_seed(const day_context &now) { select_hotbar_of(now.pcd, item_seed); }

void plant_seed(const day_context &now) {
  const pcd_data *pcd = now.pcd;
  fprintf(stderr, "native: day plant: selection %u, can plant %d, near bed %d\n", pcd->hotbar_selection,
          pcd->hotbar_selection < 6 && pcd->inventory[pcd->hotbar_selection] != invalid_id
              ? item_can_plant(pcd->inventory[pcd->hotbar_selection])
              : -9,
          player_is_nearby_object(object_seed_mound) ? 1 : 0);
  press_key(key_interact);
  fprintf(stderr, "native: day plant: seeds left %d, planted objects near %d\n", inventory_class_count(pcd, item_seed),
          objects_near(now.player, object_planted));
}

// Harvesting: the grown plant picked up.
void harvest_plant(const day_context &now) {
  unit *plant = object_near(now.player, object_planted);
  fprintf(stderr, "native: day harvest: plant %s\n", plant ? "found" : "not found");
  if (plant) {
    object_test_grow(plant);
    object_pick_up(plant, false);
  }
}

// Crafting: a workbench beside the player, used; the recipe's tab and its slot clicked.
void craft_use_workbench(const day_context &now) {
  day.station_id = place_object(now.player, object_workbench, -1.5f);
  now.pcd->recipe_states[recipe_at_workbench] |= recipe_state_known;
  fprintf(stderr, "native: day craft: workbench %s, gave %d\n", day.station_id != invalid_id ? "made" : "not made",
          give(item_ore_craft, 4));
  if (unit *station = unit_from_id(day.station_id)) object_interact(station);
}

void craft_click_tab(const day_context &now) {
  const int32_t category = recipe_row(recipe_at_workbench) ? recipe_row(recipe_at_workbench)->category : 0;
  click_button(&crafting[now.c].category_buttons[category + 1], "crafting tab");
}

void craft_click_recipe(const day_context &now) {
  const int32_t slot = crafting_slot_of(recipe_at_workbench);
  fprintf(stderr, "native: day craft: recipe in slot %d\n", slot);
  if (slot >= 0) click_button(&crafting[now.c].slot_buttons[slot], "recipe");
}

// What the workbench's recipe makes (the pack's row says; none without the row).
int32_t crafted_item() {
  const recipe_definition_data *row = recipe_row(recipe_at_workbench);
  return row ? row->final_item : -1;
}

void craft_report(const day_context &now) {
  fprintf(stderr, "native: day craft: made %d, ore left %d\n", inventory_class_count(now.pcd, crafted_item()),
          inventory_class_count(now.pcd, item_ore_craft));
}

// Trading: a vendor beside the player, used; its first stock slot bought, the crafted item sold
// (taken onto the pointer and dropped on the vendor's panel).
void trade_use_vendor(const day_context &now) {
  now.pcd->gold += 1000;
  day.vendor_id = place_npc(now.player, npc_general_vendor, 2.0f);
  use_npc(day.vendor_id, "vendor");
}

void trade_buy(const day_context &now) { click_button(&vendor[now.c].vendor_slot_buttons[0], "buy"); }

// The bought item comes on the pointer: into the first empty bag slot.
void trade_buy_into_bag(const day_context &now) {
  for (int32_t slot = num_hotbar_slots; slot < num_inventory_slots; slot++)
    if (now.pcd->inventory[slot] == invalid_id) {
      click_button(slot_button(slot), "buy: into the bag");
      break;
    }
}

void trade_sell_take(const day_context &now) { click_slot_of(now.pcd, crafted_item(), "sell: take"); }

void trade_sell_onto_stock(const day_context &now) {
  click_button(&vendor[now.c].vendor_slot_buttons[1], "sell: onto the vendor's stock");
}

void trade_close_vendor(const day_context &now) { click_button(&vendor[now.c].vendor_close_button, "vendor close"); }

// Storing: the banker and the vault keeper beside the player; shift and a right click on a bag
// slot moves its item into the open store.
void store_use_banker(const day_context &now) {
  give(item_ore_bank, 5);
  give(item_ore_vault, 5);
  day.banker_id = place_npc(now.player, npc_banker, -2.0f);
  use_npc(day.banker_id, "banker");
}

void store_in_bank(const day_context &now) { click_slot_of(now.pcd, item_ore_bank, "bank", true, true); }
void store_close_bank(const day_context &now) { click_button(&banker[now.c].banker_close_button, "bank close"); }

void store_use_vault_keeper(const day_context &now) {
  day.vault_id = place_npc(now.player, npc_vault, 3.0f);
  use_npc(day.vault_id, "vault keeper");
}

void store_in_vault(const day_context &now) { click_slot_of(now.pcd, item_ore_vault, "vault", true, true); }
void store_close_vault(const day_context &now) { click_button(&vault[now.c].vault_close_button, "vault close"); }

// The traders go home: they belong to no building of this world.
void traders_go_home(const day_context &) {
  for (uint32_t id : {day.vendor_id, day.banker_id, day.vault_id})
    if (unit_from_id(id)) npc_delete(id);
}

// Socketing: the crystal taken onto the pointer and clicked onto the armour.
void socket_give_crystal_and_armour(const day_context &now) {
  give(item_crystal, 1);
  day.crystal_id = last_given;
  if (unit *crystal = unit_from_id(day.crystal_id); crystal && !item_id_is_identified(day.crystal_id))
    item_identify(crystal);  // as a read scroll would
  // The crystal's kind is drawn at its making: the armour has a socket of its shape.
  give(item_armour + (crystal_get_shape(day.crystal_id) + 3) % 4, 1);
  day.socketed_id = last_given;
  fprintf(stderr, "native: day socket: armour in slot %d, equipment slot 1 holds it %d\n",
          player_find_inventory_index(now.player, day.socketed_id), now.pcd->equipment[1] == day.socketed_id ? 1 : 0);
  press_key(key_inventory);
}

void socket_take_crystal(const day_context &now) { click_slot_of_item(now.pcd, day.crystal_id, "socket: take"); }

void socket_report(const day_context &now) {
  fprintf(stderr, "native: day socket: crystal shape %d identified %d, socket shape %d, held %d\n",
          crystal_get_shape(day.crystal_id), item_id_is_identified(day.crystal_id) ? 1 : 0,
          unit_from_id(day.socketed_id) ? item_get_crystal_slot_shape(unit_from_id(day.socketed_id)) : -1,
          now.pcd->mouse_item_id == day.crystal_id ? 1 : 0);
}

void socket_onto_armour(const day_context &now) { click_slot_of_item(now.pcd, day.socketed_id, "socket: onto"); }

// Levelling: the experience of a level; the level-up button, a point on the first attribute,
// accept.
void level_gain_experience(const day_context &now) {
  player_gain_experience(now.player, (int64_t)player_level_get_exp_needed(now.player->level));
}

void level_click_button(const day_context &now) { click_button(&level_up[now.c].hud_button, "level-up button"); }
void level_click_plus(const day_context &now) { click_button(&level_up[now.c].plus_buttons[0], "level-up plus"); }
void level_click_accept(const day_context &now) { click_button(&level_up[now.c].accept_button, "level-up accept"); }

// The panels: the map, the story log, the survival tree and the achievements, each opened by its
// key and closed with Escape (the map by its key again); the tree opens with its quest.
void survival_tree_quest(const day_context &) { quest_set_new(quest_survival_tree, false); }

// The class skill: the first ancient bar key.
void skill_give(const day_context &now) {
  const int32_t cls = now.player->unit_class;
  const int32_t skill = character_class_definitions && cls >= 0 && cls < num_character_class_definitions
                            ? character_class_definitions[cls].ancient_1
                            : -1;
  fprintf(stderr, "native: day skill: class %d, skill item class %d, gave %d\n", cls, skill,
          skill >= 0 ? give(skill, 1) : 0);
  day.skill_id = last_given;
  press_key(key_inventory);
}

void skill_take(const day_context &now) { click_slot_of_item(now.pcd, day.skill_id, "skill: take"); }

void skill_onto_ancient_bar(const day_context &) {
  click_button(hotbar_get_ancient_button(0), "skill: onto the ancient bar");
}

void skill_report_slot(const day_context &now) {
  fprintf(stderr, "native: day skill: ancient slot 0 holds it %d\n",
          day.skill_id != invalid_id && now.pcd->ancient_bar[0] == day.skill_id ? 1 : 0);
  press_key(key_escape);
}

void skill_use(const day_context &) {
  day.most_missiles = 0;
  press_key(key_ancient_1);
}

void skill_report_use(const day_context &now) {
  fprintf(stderr, "native: day skill: item %x, cooldown %d, mana %d\n", day.skill_id, item_get_cooldown(day.skill_id),
          now.player->stats.mana);
}

void skill_report_missiles(const day_context &) {
  fprintf(stderr, "native: day skill: most missiles %d\n", day.most_missiles);
}

// A quest: the quest key opens the dialog, OK takes the quest; its objectives done by play (below),
// the quest key and OK finish it.
void quest_open(const day_context &now) {
  const uint32_t c = now.c;
  press_key(key_quests);
  if (quest_ui[c].state == quest_ui_state_dialog && quest_ui[c].current_index >= 0 &&
      quest_ui[c].current_index < quest_ui[c].num_active_quests)
    day.quest = quest_ui[c].active_quests[quest_ui[c].current_index];
  fprintf(stderr, "native: day quest: dialog %d, quest %d\n", quest_ui[c].state, day.quest);
}

void quest_take(const day_context &now) { click_button(&quest_ui[now.c].ok_button, "quest take"); }

void quest_close_dialog(const day_context &now) {
  if (quest_ui[now.c].state == quest_ui_state_dialog) press_key(key_quests);
}

// The start quest's objectives done as a player does them: two sticks laid beside the player and
// picked up (the surface's sticks, item 85), and the class weapon crafted at a workbench from them.
constexpr int32_t object_sticks = 28, item_stick = 85;
constexpr int32_t class_weapons[] = {157, 420, 438, 464, 547, 561};
int32_t day_weapon_recipe = -1;

void quest_pick_up_sticks(const day_context &now) {
  for (float dx : {0.5f, -0.5f}) {
    const uint32_t id = place_object(now.player, object_sticks, dx);
    if (unit *sticks = unit_from_id(id)) object_pick_up(sticks, false);
  }
  fprintf(stderr, "native: day quest sticks: %d carried, objectives %d\n", inventory_class_count(now.pcd, item_stick),
          day.quest >= 0 ? player_get_quest_objectives(now.player, (uint32_t)day.quest) : -1);
}

void quest_weapon_workbench(const day_context &now) {
  day.station_id = place_object(now.player, object_workbench, -1.5f);
}

void quest_weapon_use_workbench(const day_context &) {
  day_weapon_recipe = -1;
  for (int32_t item : class_weapons)
    for (int32_t r = 0; recipe_definitions && r < num_recipe_definitions && day_weapon_recipe < 0; r++)
      if (recipe_definitions[r].final_item == item && player_has_unlocked_recipe(day_player(), r))
        day_weapon_recipe = r;
  fprintf(stderr, "native: day quest weapon: recipe %d\n", day_weapon_recipe);
  if (unit *station = unit_from_id(day.station_id)) object_interact(station);
}

void quest_weapon_click_tab(const day_context &now) {
  if (const recipe_definition_data *row = recipe_row(day_weapon_recipe))
    click_button(&crafting[now.c].category_buttons[row->category + 1], "weapon tab");
}

void quest_weapon_click_recipe(const day_context &now) {
  const int32_t slot = crafting_slot_of(day_weapon_recipe);
  fprintf(stderr, "native: day quest weapon: recipe in slot %d\n", slot);
  if (slot >= 0) click_button(&crafting[now.c].slot_buttons[slot], "weapon recipe");
}

void quest_report(const day_context &now) {
  fprintf(stderr, "native: day quest: objectives %d, state %d\n",
          day.quest >= 0 ? player_get_quest_objectives(now.player, (uint32_t)day.quest) : -1, quest_state(day.quest));
}

void quest_finish(const day_context &now) { click_button(&quest_ui[now.c].ok_button, "quest finish"); }

// A ranged weapon: the wand on the hotbar, the pointer right of the player, the button held.
void wand_give(const day_context &now) {
  fprintf(stderr, "native: day wand: gave %d\n", give(item_wand, 1));
  select_hotbar_of(now.pcd, item_wand);
  point_at_tile_offset(5.0f, -1.0f);
  day.most_missiles = 0;
}

void wand_release(const day_context &) {
  left_button(false);
  fprintf(stderr, "native: day wand: most missiles %d\n", day.most_missiles);
}

// A boss beside the player, shot with the wand, then finished off.
void boss_make(const day_context &now) {
  const vector2d at{now.player->position.x + 6.0f, now.player->position.y};
  day.boss_id = monster_create(monster_boss, now.player->world_id, &at, -1, 0);
  const unit *boss = unit_from_id(day.boss_id);
  fprintf(stderr, "native: day boss: %s, hit points %d\n", boss ? "made" : "not made",
          boss ? boss->stats.hit_points : 0);
  point_at_tile_offset(6.0f, boss ? -boss->height / 2.0f : -0.5f);  // at its middle
}

void boss_follow(const day_context &now) {
  const unit *player = now.player;
  if (const unit *boss = unit_alive(day.boss_id, unit_type_monster) ? unit_from_id(day.boss_id) : nullptr) {
    point_at_tile_offset(boss->position.x - player->position.x,
                         boss->position.y - boss->height / 2.0f - player->position.y);  // at its middle
    fprintf(stderr, "native: day boss at %.1f,%.1f, player at %.1f,%.1f\n", (double)boss->position.x,
            (double)boss->position.y, (double)player->position.x, (double)player->position.y);
  }
}

void boss_finish(const day_context &now) {
  if (unit_alive(day.boss_id, unit_type_monster)) {
    const unit *boss = unit_from_id(day.boss_id);
    unit_take_undefended_damage(day.boss_id, now.player->id, boss->stats.hit_points, 0, 0xFFFFFF00u);
  }
}

// Dying and coming back: a blow past the hit points; Enter picks the death menu's first entry.
void death_blow(const day_context &now) {
  unit_take_undefended_damage(now.player->id, invalid_id, now.pcd->max_hit_points * 4, 0, 0xFFFFFF00u);
}

void point_at_first_entry(const day_context &) { point_at_menu_entry(0); }

void death_menu_enter(const day_context &) {
  fprintf(stderr, "native: day death menu: entry %d under the pointer\n", menu_entry_under_pointer());
  press_key(key_return);
}

// Saving and quitting through the pause menu: Escape, the pointer on an entry, Enter (an open
// menu's selection follows the entry under the pointer): "save" (the second entry) goes back to
// the game, "quit" (the fourth) leaves it.
void point_at_save_entry(const day_context &) { point_at_menu_entry(pause_entry_save); }
void point_at_quit_entry(const day_context &) { point_at_menu_entry(pause_entry_quit); }

void pause_menu_enter(const day_context &) {
  fprintf(stderr, "native: day pause menu: entry %d under the pointer\n", menu_entry_under_pointer());
  press_key(key_return);
}

// ---- the day's script ------------------------------------------------------------------------

// One row of the day: at the day step (counted from the game's first step) the action runs.
struct day_row {
  uint32_t step;
  void (*action)(const day_context &);
};

// The day, in the order of its steps (the rows of one step would run in the order written).
constexpr day_row day_script[] = {
    {20, report_day_begins},
    // eating
    {30, eat_get_hungry},
    {40, eat_click_meat},
    {50, press_escape},
    // sleeping
    {60, sleep_in_bed},
    {120, press_sleep_key},
    // digging and placing
    {150, dig_ground},
    {180, place_block_back},
    // planting and harvesting
    {200, plant_make_seed_bed},
    {210, plant_select_seed},
    {240, plant_seed},
    {270, harvest_plant},
    // crafting
    {300, craft_use_workbench},
    {310, craft_click_tab},
    {320, craft_click_recipe},
    {325, craft_report},
    {330, press_escape},
    // trading
    {360, trade_use_vendor},
    {370, trade_buy},
    {375, trade_buy_into_bag},
    {380, trade_sell_take},
    {385, trade_sell_onto_stock},
    {390, trade_close_vendor},
    // the bank and the vault
    {420, store_use_banker},
    {430, store_in_bank},
    {440, store_close_bank},
    {450, store_use_vault_keeper},
    {460, store_in_vault},
    {470, store_close_vault},
    {475, traders_go_home},
    // socketing
    {480, socket_give_crystal_and_armour},
    {490, socket_take_crystal},
    {494, socket_report},
    {495, socket_onto_armour},
    {505, press_escape},
    // levelling
    {540, level_gain_experience},
    {550, level_click_button},
    {560, level_click_plus},
    {570, level_click_accept},
    // the panels
    {600, press_map_key},
    {610, press_map_key},
    {620, press_story_key},
    {630, press_escape},
    {640, survival_tree_quest},
    {650, press_survival_key},
    {660, press_escape},
    {670, press_achievements_key},
    {680, press_escape},
    // the class skill
    {700, skill_give},
    {705, skill_take},
    {710, skill_onto_ancient_bar},
    {715, skill_report_slot},
    {720, skill_use},
    {722, skill_report_use},
    {780, skill_report_missiles},
    // a quest taken, its objectives done, the quest finished
    {820, quest_open},
    {830, quest_take},
    {845, quest_close_dialog},
    {900, quest_pick_up_sticks},
    {905, quest_weapon_workbench},
    {915, quest_weapon_use_workbench},
    {925, quest_weapon_click_tab},
    {935, quest_weapon_click_recipe},
    {945, press_escape},
    {1060, quest_report},
    {1070, press_quests_key},
    {1080, quest_finish},
    {1095, quest_close_dialog},
    // the wand
    {1120, wand_give},
    {1130, hold_left_button},
    {1190, wand_release},
    // the boss
    {1220, boss_make},
    {1230, hold_left_button},
    {1250, boss_follow},
    {1270, boss_follow},
    {1290, boss_follow},
    {1310, boss_follow},
    {1330, release_left_button},
    {1340, boss_finish},
    // a death and the way back
    {1390, pointer_to_corner},
    {1400, death_blow},
    {1490, point_at_first_entry},
    {1500, death_menu_enter},
    // saving, then quitting
    {1590, pointer_to_corner},
    {1600, press_escape},
    {1610, point_at_save_entry},
    {1620, pause_menu_enter},
    {1640, pointer_to_corner},
    {1650, press_escape},
    {1660, point_at_quit_entry},
    {1670, pause_menu_enter},
};

// Day step d: its row's action, then the most missiles alive so far.
void act(uint32_t d, unit *player, pcd_data *pcd) {
  const day_context now{player, pcd, client_index()};
  for (const day_row &row : day_script)
    if (row.step == d) row.action(now);
  const int32_t missiles = missiles_alive();
  if (missiles > day.most_missiles) day.most_missiles = missiles;
}

// The day's pictures: with KVT_SCREENSHOTS, each screen the day opens is saved by name
// (tools/screenshots.sh keeps them).
struct day_picture {
  uint32_t step;
  const char *name;
};
constexpr day_picture day_pictures[] = {
    {45, "day-eat"},           {100, "day-sleep"},  {245, "day-plant"},     {318, "day-crafting"},
    {378, "day-trade"},        {435, "day-bank"},   {465, "day-vault"},     {498, "day-socket"},
    {565, "day-level-up"},     {605, "day-map"},    {625, "day-story-log"}, {655, "day-survival-tree"},
    {675, "day-achievements"}, {725, "day-skill"},  {828, "day-quest"},     {1180, "day-wand"},
    {1300, "day-boss"},        {1450, "day-death"}, {1615, "day-pause"},
};

void take_day_picture(uint32_t t) {
  if (!getenv("KVT_SCREENSHOTS")) return;
  for (const day_picture &p : day_pictures)
    if (p.step == t) vro_gl_screenshot_named(p.name);
}

void test_day(uint32_t s) {
  if (!getenv("KVT_TEST_DAY") && !getenv("KVT_WATCH_DAY")) return;
  if (day.first_step < 0) day.first_step = s;
  const uint32_t d = s - (uint32_t)day.first_step;
  unit *player = day_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!player || !pcd) return;
  if (getenv("KVT_TEST_DAY")) {
    // Every day step in turn: a sleeping player's world runs several steps in one.
    for (uint32_t t = day.last_step + 1; t <= d; t++) {
      day_now = t;
      run_pending_click();
      act(t, player, pcd);
      take_day_picture(t);
    }
  }
  day.last_step = d;
  const char *every_text = getenv("KVT_WATCH_DAY");
  const int every = every_text ? atoi(every_text) : 0;
  if (every > 0 && every <= 1000 && d % (uint32_t)every == 0) print_day_line(d);
}

}  // namespace

void app_test_day_reset() { day = fresh_day; }

void app_test_day(uint32_t s) {
  test_give(s);
  test_day(s);
}
