// Account check and save conversion (app mode 13) and the account-wide data.
#include "menus/g_account.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_bytes.h"
#include "core/ec_cursor.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_ambient.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_game_start.h"
#include "game/g_save_load.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "native_platform.h"
#include "player/g_player_create.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_missiles.h"
#include "units/g_teams.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon_create.h"

// Checks the account file, converts old saves, and holds the data shared by the whole account:
// vault item ids, closet and ancient flags, and the barn word. The mode's enter handler makes the
// bar's material and model. Its frame handler then does the whole job in one call, first the
// account file, then each slot, and switches to the main menu. Each conversion runs between
// account_data_init and account_data_free, which set up and tear down the unit and effect tables
// under one initialized flag. The vault functions work on one id array, and some also keep the
// items' vault marks in step.
KVT_STATE uint32_t account_ancient_flags[num_account_class_flags];
KVT_STATE uint32_t account_vault_ids[num_vault_slots];
KVT_STATE uint32_t account_outfit_flags;
KVT_STATE uint32_t account_hat_flags;
KVT_STATE uint32_t account_back_flags;
KVT_STATE uint32_t account_pet_flags;
KVT_STATE uint32_t account_barn_state;
KVT_STATE bool account_data_initialized;
KVT_STATE bool account_bar_drawn;
KVT_STATE static uint32_t account_bar_material;
KVT_STATE static uint32_t account_bar_model;
KVT_STATE static int32_t num_bar_verts;
KVT_STATE static ui_alpha_vertex account_bar_verts[max_account_bar_verts];

namespace {

constexpr const wchar16 *account_file = u"account.sav";
constexpr int32_t bar_layer = 2;
constexpr uint32_t bar_text = 3852;
constexpr uint32_t bar_clear_colour = 0xFF300000u;
constexpr int32_t conversion_flag = 4;  // game_start_flags: a one-file save is being split
constexpr int32_t max_damaged_copies = 10;

// Both ends are asserted in turn, so the report shows which one failed; callers leave the vault
// untouched on false.
bool slot_ok(int32_t index) {
  return KVT_ASSERT_TEXT(index >= 0, "index >= 0") &&
         KVT_ASSERT_TEXT(index < num_vault_slots, "index < num_vault_slots");
}

// A vertex past the capacity is dropped with an assertion, so the array is never overrun.
// draw_account_bar sets the count back to zero for each drawing.
void add_bar_vert(float x, float y, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(num_bar_verts < max_account_bar_verts, "num_bar_verts < max_bar_verts")) return;
  account_bar_verts[num_bar_verts++] = ui_alpha_vertex{x, y, 0.0f, 1.0f, colour};
}

void add_bar_quad(float x0, float y0, float x1, float y1, uint32_t colour) {
  vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float, float) { add_bar_vert(x, y, colour); });
}

// Builds the name in narrow characters and widens it one by one, which suits only ASCII patterns.
// out must have room for 32 characters: at most 31 are copied and the terminator follows.
void slot_file_name(wchar16 *out, const char *pattern, int32_t slot) {
  char name[32];
  snprintf(name, sizeof name, pattern, slot);
  int32_t i = 0;
  for (; name[i] && i < 31; i++) out[i] = (wchar16)name[i];
  out[i] = 0;
}

void reset_unit_lists() {
  memset(old_buff_debuffs, 0, sizeof old_buff_debuffs);
  game_unit_lists_reset();
}

// The account's one-file conversion of a slot, wrapped in the table set-up.
void split_slot(int32_t slot) {
  // The flag must be up before the tables are set up and the save is split, and it is cleared only
  // after they are freed, so that later loads are not taken for a conversion.
  game_start_flags[conversion_flag] = true;
  draw_account_bar(9 * slot);
  account_data_init();
  // Slots count from 1 in file names but from 0 here: slot 3 draws the bar at 27 percent and
  // splits index 2.
  game_split_saves(slot - 1);
  account_data_free();
  game_start_flags[conversion_flag] = false;
}

// For slot 2 the pair is kvtc_2.sav (current) and kvt_2.sav (old). A slot is split only when the
// old file stands alone, so a current save is never converted over.
void convert_slot_saves() {
  for (int32_t slot = 1; slot <= num_account_slots; slot++) {
    wchar16 current[32], old[32];
    slot_file_name(current, "kvtc_%i.sav", slot);
    slot_file_name(old, "kvt_%i.sav", slot);
    if (!appdata_file_exist(current) && appdata_file_exist(old)) split_slot(slot);
    // Both files are looked up again after the split: the old save is deleted only once the
    // current one exists, so a split that wrote nothing leaves the old save for the next start.
    if (player_may_save[0] && appdata_file_exist(old) && appdata_file_exist(current)) {
      appdata_file_make_path(old);
      KVT_DeleteFileW(appdata_path.text);
    }
  }
}

// A missing account file and an unusable one take the same path: the damaged file, if there is
// one, is moved aside, then the account is built from the town data.
void check_account_file() {
  if (game_account_file_okay()) return;
  draw_account_bar(0);
  if (!account_move_damaged_file()) return;  // never write over a file that could not be kept
  account_data_init();
  game_convert_town_to_account();
  account_data_free();
}

}  // namespace

// ---- account data ----------------------------------------------------------------------------

void account_data_clear() {
  account_outfit_flags = account_hat_flags = account_back_flags = account_pet_flags = 0;
  for (uint32_t &word : account_ancient_flags) word = 0;
  account_barn_state = 0;
  // Empty slots hold invalid_id and not zero, since zero is a real unit id. Items that were in the
  // slots keep their vault marks; only the ids are forgotten.
  for (uint32_t &id : account_vault_ids) id = invalid_id;
}

void account_data_reset() {
  account_data_clear();
  account_data_initialized = false;
  account_bar_drawn = false;
}

// Must be paired with account_data_free: a second call without it is refused with an assertion.
// The flag goes up last because account_data_reset, called on the way, clears it.
void account_data_init() {
  if (!KVT_ASSERT_TEXT(account_data_initialized == false, "account_data_initialized == false")) return;
  clients_init();
  account_data_reset();
  init_units();
  particles_init();
  effects_init();
  emitters_init();
  reset_unit_lists();
  ui_core_init();
  account_data_initialized = true;
}

// Does nothing unless account_data_init has run, so an extra call is harmless. The units of each
// kind are freed through their own routines before free_units drops the unit table that they and
// the player lookup depend on.
void account_data_free() {
  if (!account_data_initialized) return;
  ambients_free();
  npcs_free();
  objects_free();
  units_free_type_list(monster_active_list, monster_free);
  units_free_type_list(monster_inactive_list, monster_free);
  missiles_free();
  if (game_globals.client) {
    unit *player = unit_from_id(game_globals.client->player_id);
    if (KVT_ASSERT_TEXT(player, "player")) do_player_free(player);
  }
  units_free_type_list(item_active_list, item_free);
  units_free_type_list(item_inactive_list, item_free);
  num_active_items = num_inactive_items = 0;
  free_units();
  dungeon_free_row_models();
  environment_free_models();
  effects_free();
  if (KVT_ASSERT_TEXT(emitters, "emitters")) emitters_free();
  particles_free();
  ui_core_free();
  account_data_initialized = false;
}

uint32_t account_vault_item(int32_t slot) { return account_vault_get_id(slot); }

uint32_t account_vault_get_id(int32_t index) { return slot_ok(index) ? account_vault_ids[index] : invalid_id; }

// Keeps the vault marks in step with the slots: the item that leaves is unmarked before the new
// one is marked. Setting the id already there changes nothing, and invalid_id empties the slot.
void account_vault_set_id(int32_t index, uint32_t id) {
  if (!slot_ok(index) || account_vault_ids[index] == id) return;
  if (account_vault_ids[index] != invalid_id) item_remove_vault(account_vault_ids[index]);
  if (id != invalid_id) item_mark_vault(id);
  account_vault_ids[index] = id;
}

// Writes the id without touching the vault mark of the old or the new item; the caller must see to
// the marks.
void account_vault_force_id(int32_t index, uint32_t id) {
  if (slot_ok(index)) account_vault_ids[index] = id;
}

// Both items stay in the vault, so their marks need no change. Equal indices leave the slot as it
// was.
void account_vault_swap_id(int32_t index_1, int32_t index_2) {
  if (!KVT_ASSERT_TEXT(index_1 >= 0, "index_1 >= 0") ||
      !KVT_ASSERT_TEXT(index_1 < num_vault_slots, "index_1 < num_vault_slots") ||
      !KVT_ASSERT_TEXT(index_2 >= 0, "index_2 >= 0") ||
      !KVT_ASSERT_TEXT(index_2 < num_vault_slots, "index_2 < num_vault_slots"))
    return;
  const uint32_t kept = account_vault_ids[index_1];
  account_vault_ids[index_1] = account_vault_ids[index_2];
  account_vault_ids[index_2] = kept;
}

// Translates the saved ids in slots first to first + count - 1 through unit_id_remap. Run it once
// per load: a second pass would take the new ids for old ones. Empty slots are skipped, and an id
// with no valid translation is reported and left as it stands.
void account_vault_remap_ids(int32_t first, int32_t count) {
  if (!KVT_ASSERT(first >= 0 && count >= 0 && first + count <= num_vault_slots)) return;
  for (int32_t i = first; i < first + count; i++) {
    const uint32_t old_id = account_vault_ids[i];
    if (old_id == invalid_id) continue;
    if (!KVT_ASSERT_TEXT(old_id < (uint32_t)max_units, "old_id < max_units") ||
        !KVT_ASSERT_TEXT(unit_id_remap, "unit_id_remap"))
      continue;
    const uint32_t new_id = unit_id_remap[old_id];
    if (!KVT_ASSERT_TEXT(new_id != invalid_id, "new_id != invalid_id")) continue;
    account_vault_ids[i] = new_id;
    // The item list remap passes vault items by: each remaps the ids it holds (its crystals) here.
    if (unit *item = item_from_id(new_id)) item_do_id_remap(item);
  }
}

// Copies raw ids into the first count slots; later slots keep their contents. No item is marked
// and no id is translated here.
void account_vault_load(const uint32_t *list, int32_t count) {
  if (!KVT_ASSERT_TEXT(list, "list") || !KVT_ASSERT(count >= 0 && count <= num_vault_slots)) return;
  memcpy(account_vault_ids, list, sizeof(uint32_t) * (size_t)count);
}

void account_load_ancient_flags(const uint32_t *list) {
  if (KVT_ASSERT_TEXT(list, "list")) memcpy(account_ancient_flags, list, sizeof account_ancient_flags);
}

uint32_t account_get_ancient_flags(int32_t char_class) {
  if (!KVT_ASSERT_TEXT(char_class >= 0, "index >= 0") ||
      !KVT_ASSERT_TEXT(char_class < num_account_class_flags, "index < num_account_class_flags"))
    return 0;
  return account_ancient_flags[char_class];
}

// list must have room for num_vault_slots ids, as the whole array is copied, empty slots included.
void account_save_vault_ids(uint32_t *list) {
  if (KVT_ASSERT_TEXT(list, "list")) memcpy(list, account_vault_ids, sizeof account_vault_ids);
}
void account_save_ancient_flags(uint32_t *list) {
  if (KVT_ASSERT_TEXT(list, "list")) memcpy(list, account_ancient_flags, sizeof account_ancient_flags);
}
void account_save_cosmetic_flags(uint32_t *hat, uint32_t *back, uint32_t *pet, uint32_t *outfit) {
  if (!KVT_ASSERT(hat && back && pet && outfit)) return;
  *hat = account_hat_flags;
  *back = account_back_flags;
  *pet = account_pet_flags;
  *outfit = account_outfit_flags;
}
void account_save_barn_state(uint32_t *state) {
  if (KVT_ASSERT_TEXT(state, "list")) *state = account_barn_state;
}

int32_t account_get_barn_state() { return (int32_t)account_barn_state; }
void account_set_barn_state(int32_t state) { account_barn_state = (uint32_t)state; }
// This pair reads and writes the same word as the barn state accessors, so a change through either
// name shows in both.
int32_t msogre_state() { return account_get_barn_state(); }
void msogre_set_state(int32_t state) { account_set_barn_state(state); }

uint32_t account_get_closet_word(int32_t kind) {
  switch (kind) {
    case 0:
      return account_hat_flags;
    case 1:
      return account_pet_flags;
    case 2:
      return account_back_flags;
    case 3:
      return account_outfit_flags;
    default:
      KVT_ASSERT(kind >= 0 && kind < 4);
      return 0;
  }
}

void account_set_closet_word(int32_t kind, uint32_t word) {
  // The order must match the cases of account_get_closet_word: hat, pet, back, outfit.
  // account_save_cosmetic_flags takes back before pet, so its argument order cannot serve as an
  // index here.
  uint32_t *words[4] = {&account_hat_flags, &account_pet_flags, &account_back_flags, &account_outfit_flags};
  if (KVT_ASSERT(kind >= 0 && kind < 4)) *words[kind] = word;
}

// ---- account check ---------------------------------------------------------------------------

bool game_account_file_okay() {
  if (!KVT_ASSERT_TEXT(account_header_memory, "header_data")) return false;
  appdata_file_make_path(account_file);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (file == KVT_INVALID_HANDLE_VALUE) return false;
  uint32_t got = 0;
  KVT_ReadFile(file, account_header_memory, (uint32_t)account_header_check_size, &got);
  KVT_CloseHandle(file);
  // A version-1 file has a 176-byte header and may be shorter than the current one; the account
  // load converts it, so it is judged by its own header size.
  uint32_t version = 0;
  // With fewer than four bytes read, version stays 0, so the full header size is required and the
  // file fails.
  if (got >= 4) memcpy(&version, account_header_memory, 4);
  const uint32_t needed = version == 1 ? (uint32_t)account_header_v1_size : (uint32_t)account_header_check_size;
  if (!KVT_ASSERT_TEXT(got >= needed, "read_ok")) return false;
  uint16_t magic = 0;
  memcpy(&magic, account_header_memory + 4, 2);
  return magic == account_magic;
}

// Returns true when nothing stands in the way of a new account file: either there was none, or it
// now has another name. The names tried are account.damaged, then account.damaged.1 to
// account.damaged.9.
bool account_move_damaged_file() {
  if (!appdata_file_exist(account_file)) return true;
  for (int32_t n = 0; n < max_damaged_copies; n++) {
    char name[40];
    if (n == 0)
      snprintf(name, sizeof name, "account.damaged");
    else
      snprintf(name, sizeof name, "account.damaged.%d", n);
    wchar16 wide[40];
    int32_t i = 0;
    for (; name[i]; i++) wide[i] = (wchar16)name[i];
    wide[i] = 0;
    if (appdata_file_exist(wide)) continue;
    // Only the first free name is tried. The old name is checked again, so true means that it
    // really is free.
    return appdata_file_rename(account_file, wide) && !appdata_file_exist(account_file);
  }
  // All ten names are taken. The caller then skips the conversion, which keeps the damaged file
  // and its earlier copies.
  return false;
}

void draw_account_bar(int32_t percent) {
  const int32_t W = vro_view_width(), H = screen_size.y;
  const float u = ui_scale;
  ui_font_reset();
  safestring text;
  safestring_create_from_id(&text, bar_text);
  const float text_width = ui_font_pixel_strlen(&text, 2.0f * u);
  ui_font_draw_string(((float)W - text_width) / 2.0f, (float)H / 2.0f, &text, 0xFFFFFFFFu, 2.0f * u, true);
  // The model keeps its vertices between drawings, so the last bar is cleared before the new one
  // is added.
  if (account_bar_model != invalid_id) vro_model_reset_vertices(account_bar_model);
  num_bar_verts = 0;
  const int32_t w = (int32_t)floorf(1024.0f * u + 0.5f), b = (int32_t)floorf(64.0f * u + 0.5f);
  // The bar is centred, one bar height above the bottom edge. With a width of 1920 and a scale of
  // 1, w is 1024 and x0 is 448; at 25 percent the filled part ends at xf = 448 + 256 = 704.
  const int32_t x0 = (W - w) / 2, y0 = H - 2 * b, y1 = y0 + b, xf = x0 + percent * w / 100;
  // The first quad reaches four pixels past the bar on each side and forms its frame. The unfilled
  // and filled parts follow over it and meet at xf.
  add_bar_quad((float)(x0 - 4), (float)(y0 - 4), (float)(x0 + w + 4), (float)(y1 + 4), 0xFFFFFFFFu);
  add_bar_quad((float)xf, (float)y0, (float)(x0 + w), (float)y1, 0xFF000000u);
  add_bar_quad((float)x0, (float)y0, (float)xf, (float)y1, 0xFF600000u);
  if (KVT_ASSERT_TEXT(num_bar_verts == max_account_bar_verts, "num_bar_verts == max_bar_verts") &&
      account_bar_model != invalid_id)
    vro_model_add_vertices(account_bar_model, num_bar_verts, account_bar_verts);
  ui_font_draw();
  vro_menu_render(bar_clear_colour);
  account_bar_drawn = true;
}

// ---- app mode 13 -----------------------------------------------------------------------------

void g_account_image_init() {
  // The ids must be invalid before the mode is entered, since draw_account_bar tests the model id
  // before using it.
  account_bar_material = account_bar_model = invalid_id;
  account_data_reset();
  app_mode_table[appmode_account].enter = appmode_account_init;
  app_mode_table[appmode_account].exit = appmode_account_exit;
  app_mode_table[appmode_account].frame = appmode_account_frame;
}

void appmode_account_init() {
  // The material comes first because the model is created with its id; the exit handler frees them
  // in the opposite order.
  vro_material_safe_new(&account_bar_material, material_type_alpha_ui, invalid_id, bar_layer);
  vro_model_safe_new(&account_bar_model, account_bar_material, max_account_bar_verts);
  if (system_cursor_shown) cursor_show_system(false);
}

void appmode_account_exit() {
  vro_model_safe_free(&account_bar_model);
  vro_material_safe_free(&account_bar_material);
}

void appmode_account_frame() {
  ui_font_init();
  account_bar_drawn = false;
  account_data_initialized = false;
  const uint32_t t0 = KVT_native_ticks();
  // The account file is dealt with before the slots, and each step sets up and frees the tables
  // for itself.
  check_account_file();
  convert_slot_saves();
  if (account_bar_drawn) {
    // Keeps redrawing until the minimum display time since t0 has passed, with the bar showing the
    // share of that time; at half of it the bar stands at 50.
    for (uint32_t elapsed = KVT_native_ticks() - t0; elapsed < account_minimum_display_ms;
         elapsed = KVT_native_ticks() - t0)
      draw_account_bar((int32_t)(elapsed * 100 / account_minimum_display_ms));
    draw_account_bar(100);
  }
  account_data_free();
  ui_font_free();
  set_app_mode(appmode_main_menu);
}
