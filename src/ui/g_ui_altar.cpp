// Altar panel: the per-client record, window 122 with its slots, combine and close buttons, the
// combination rules over the runeword table and the drawing.
#include "ui/g_ui_altar.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_upgrade.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "ui/ui_local.h"
#include "ui/ui_panel_pieces.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"

// Runs the altar panel, where a player lays items in slots and combines them by the runeword
// table. A click on combine turns the player's slot ids into item pointers, picks a table row by
// the runeword item present, matches the items against that row, and then makes a new item or
// changes the armour, weapon or crystal that matched. The per-client record carries the pointers
// and matched indices between these steps, so altar_ids_to_items must run before
// altar_match_runeword, and that before the make functions. The ids themselves stay with the
// player, and closing the panel puts the items on the ground.
KVT_STATE altar_panel_data altar[4];
KVT_STATE uint32_t altar_panel_model;
KVT_STATE uint32_t altar_icon_model;
KVT_STATE uint32_t altar_overlay_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
// Sheet pieces: background, combine button (normal, disabled).
constexpr int32_t piece_background = piece_altar_panel, piece_combine = piece_button;
constexpr uint32_t sound_combined = sound_trash, sound_failed = sound_land;
// This row gives a weapon a crystal slot. It is singled out by number in altar_match_runeword and
// make_special_weapon, so it must follow the row if the runeword table is reordered.
constexpr int32_t row_crystal_slot = 28;

struct row_result {
  int32_t row, value;
};
// Keyed by row number in the runeword table: row 18 turns the armour into set type 319. Inserting
// a table row shifts these keys, those of wand_classes and the row numbers written into the make
// functions.
constexpr row_result set_types[] = {{4, 598},  {5, 599},  {6, 600},  {7, 601},  {18, 319}, {19, 320}, {20, 321},
                                    {21, 322}, {23, 324}, {24, 325}, {25, 326}, {26, 327}, {29, 735}, {30, 736},
                                    {31, 737}, {32, 738}, {34, 740}, {35, 741}, {36, 742}, {37, 743}, {39, 745},
                                    {40, 746}, {41, 747}, {42, 748}, {44, 750}, {45, 751}, {46, 752}, {47, 753},
                                    {49, 755}, {50, 756}, {51, 757}, {52, 758}};
// Row 56 stands here and in make_special_melee as well; the weapon on the altar decides, so a wand
// becomes class 849 and a melee weapon class 850.
constexpr row_result wand_classes[] = {{2, 485},  {3, 488},  {14, 173}, {15, 172}, {16, 171},
                                       {17, 174}, {56, 849}, {57, 851}, {58, 852}, {62, 858}};

// The value of a row in a table; -1 for a row the table does not hold.
template <size_t n>
int32_t lookup(const row_result (&table)[n], int32_t row) {
  for (const row_result &r : table)
    if (r.row == row) return r.value;
  return -1;
}

int32_t px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

// An index of 4 or more falls back to the first record instead of reading past the array.
altar_panel_data &panel(uint32_t client) { return altar[client < 4 ? client : 0]; }
altar_panel_data &current() { return panel(ui_client_index()); }

const item_definition_data *row_of(const unit *item) { return item ? item_definition_get(item->unit_class) : nullptr; }
int32_t weapon_type_of(const unit *item) {
  const item_definition_data *r = row_of(item);
  return r ? r->weapon_type : weapon_type_none;
}
// The -1 for an item without custom data differs from a real quality, so find_weapon does not take
// such an item for a unique one.
int32_t quality_of(unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  return icd ? icd->item_quality : -1;
}
// True only if none of the set fields is filled. find_armor uses it so that armour already
// belonging to a set cannot be turned into another.
bool in_no_set(const unit *item) {
  const unit_stats &s = item->stats;
  if (s.aspire_set || s.cosmic_set || s.regen_set || s.holiday_set) return false;
  for (int32_t i = 0; i < 7; i++)
    if (s.future_sets[i]) return false;
  return true;
}

void set_button(button_definition_data &b, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                void (*click)(int32_t, bool)) {
  // Clearing first drops the handlers and neighbour links of an earlier opening; callers add their
  // own links and popup text after this call, not before.
  b = button_definition_data{};
  b.window_id = altar_window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = px((float)x), b.y = px((float)y), b.width = px((float)w), b.height = px((float)h);
  b.on_left_click = click;
}

// Lays out the window and its buttons for the present view size. The neighbour links are pointers
// into the static per-client record, so they stay valid as long as the record is not moved.
void setup_buttons(uint32_t client) {
  altar_panel_data &p = panel(client);
  const int32_t u74 = px(74.0f), u228 = px(228.0f), u213 = px(213.0f), u106 = px(106.0f), u32 = px(32.0f);
  // The altar (74 units), a gap of 4 pixels and the inventory (228 units) are centred as one
  // block. With a view of 1920 and ui_scale 1 that is (1920 - 222 - 684 - 4) / 2 = 505.
  // ui_altar_panel_draw works out the same place for the quads, so both must change together.
  const int32_t left = (ui_view_width() - u74 - u228 - 4) / 2;
  const int32_t top = screen_size.y - u32 - u213 - 4 + (u213 - u106) / 2;
  const window_definition_data window{altar_window_id, left, top, left + u74, top + u106, nullptr};
  ui_core_window_add(&window);
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    // Slots run left to right in four rows of two: slot 5 is row 2, column 1, at 39 and 50 units.
    const int32_t row = l / 2, column = l % 2;
    button_definition_data &b = p.slot_buttons[l];
    set_button(b, altar_button_start_id + l, 17 + 22 * column, 6 + 22 * row, 20, 20, altar_left_clicked);
    b.on_right_click = altar_right_clicked;
    b.on_mouse_over = altar_mouse_over;
    b.neighbour_up = row > 0 ? &p.slot_buttons[l - 2] : nullptr;
    b.neighbour_down = row < 3 ? &p.slot_buttons[l + 2] : &p.combine_button;
    b.neighbour_left = column == 1 ? &p.slot_buttons[l - 1] : nullptr;
    // The right column leads into the first column of the inventory on the same row, which is why
    // ui_altar_activate sets up the inventory before it calls this.
    b.neighbour_right = column == 0 ? &p.slot_buttons[l + 1] : ui_inventory_get_inventory_button(0, row);
  }
  set_button(p.combine_button, altar_combine_button_id, 6, 93, 64, 9, altar_combine_clicked);
  p.combine_button.neighbour_up = &p.slot_buttons[6];
  set_button(p.cancel_button, altar_cancel_button_id, 66, 2, 6, 6, altar_cancel_clicked);
  p.cancel_button.popup_string_id = 251;
  for (button_definition_data &b : p.slot_buttons) ui_core_button_add(&b);
  ui_core_button_add(&p.combine_button);
  ui_core_button_add(&p.cancel_button);
}

bool slot_id_ok(int32_t button_id) {
  return KVT_ASSERT(button_id >= altar_button_start_id && button_id < altar_button_start_id + num_altar_panel_slots);
}

// Resolves the player's altar ids; false (reported) when one names no live item.
bool altar_ids_to_items(uint32_t client, unit *player) {
  altar_panel_data &p = panel(client);
  bool whole = true;
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    const uint32_t id = player_get_altar_id(player, l);
    p.items[l] = nullptr;
    if (id == invalid_id) continue;
    p.items[l] = item_from_id(id);
    // The loop goes on after a bad id so that each entry is written and no pointer from an earlier
    // click remains.
    if (!KVT_ASSERT_TEXT(p.items[l], "altar item")) whole = false;
  }
  return whole;
}

// Creates the result in the player's world and marks it as the player's. Null when no item could
// be created, which the combine click treats as a failure.
unit *make_final_item(const runeword_definition_data &r, unit *player) {
  const uint32_t id = item_new(player->world_id, r.final_item, 0, 0, 1, 0);
  if (id == invalid_id) return nullptr;
  item_set_player_id(id, player->id);
  return item_from_id(id);
}

// Changes the matched armour itself and returns the same unit, so the result keeps its id. Needs
// armor_index from a successful find_armor.
unit *make_special_armor(uint32_t client, int32_t row) {
  const int32_t set_type = lookup(set_types, row);
  altar_panel_data &p = panel(client);
  if (!KVT_ASSERT_TEXT(set_type != -1, "set type of the row") || p.armor_index < 0) return nullptr;
  unit *armor = p.items[p.armor_index];
  item_armor_to_set(armor, set_type);
  return armor;
}

// Two blocks of eight rows map to sixteen affixes: rows 70 to 77 give 0 to 7 and rows 81 to 88
// give 8 to 15, so row 83 gives 10. Rows between the blocks are reported and give null.
unit *make_special_crystal(uint32_t client, int32_t row) {
  int32_t affix = -1;
  if (row >= 70 && row <= 77) affix = row - 70;
  if (row >= 81 && row <= 88) affix = row - 81 + 8;
  altar_panel_data &p = panel(client);
  if (!KVT_ASSERT_TEXT(affix != -1, "crystal affix of the row") || p.crystal_index < 0) return nullptr;
  unit *crystal = p.items[p.crystal_index];
  item_crystal_add_ancient_affix(crystal, affix);
  return crystal;
}

uint32_t make_special_wand(int32_t row, unit *wand) {
  const int32_t target = lookup(wand_classes, row);
  if (!KVT_ASSERT_TEXT(target != -1, "wand class of the row")) return invalid_id;
  item_wand_upgrade(wand, target);
  return wand->id;
}

uint32_t make_special_melee(int32_t row, unit *weapon) {
  const int32_t type = weapon_type_of(weapon);
  // The type must have at least one melee bit and no bit outside the melee mask.
  if (!KVT_ASSERT_TEXT((type & ~weapon_type_all_melee_mask) == 0 && type != 0, "melee weapon")) return invalid_id;
  int32_t target = -1;
  switch (row) {
    case 0:
      target = 453;
      break;
    case 1:
      target = 454;
      break;
    case 55:
      target = 848;
      break;
    case 56:
      target = 850;
      break;
    case 59:
      // Rows 59 and 61 accept more than one weapon type, and the type laid on the altar picks the
      // class: a two-handed mace on row 59 becomes 854, another melee weapon 853.
      target = type == weapon_type_mace2h ? 854 : 853;
      break;
    case 60:
      target = 855;
      break;
    case 61:
      target = type == weapon_type_sword_and_shield ? 856 : 857;
      break;
    default:
      break;
  }
  if (!KVT_ASSERT_TEXT(target != -1, "melee class of the row")) return invalid_id;
  item_melee_upgrade(weapon, target);
  return weapon->id;
}

// Both refusals come before the first write, so a weapon that is turned down is left unchanged and
// the caller gets invalid_id.
uint32_t item_add_crystal_slot(unit *weapon) {
  item_custom_data *icd = item_get_custom_data(weapon);
  if (!icd || weapon_type_of(weapon) == weapon_type_none || icd->num_crystal_slots > 0) return invalid_id;
  if (icd->slot_shape != 0 && item_get_old_crystal_id(weapon->id) != invalid_id) return invalid_id;
  icd->num_crystal_slots = 1;
  // The remainder plus one keeps the shape within 1 to 5, since 0 counts as no shape in the test
  // above: a draw of 13 gives 4.
  icd->slot_shape = 1 + KVT_rand_at("g_ui_altar", 534) % 5;
  return weapon->id;
}

}  // namespace

void ui_altar_image_init() {
  altar_panel_model = altar_icon_model = altar_overlay_model = invalid_id;
  for (altar_panel_data &p : altar) p = altar_panel_data{};
}

void ui_altar_init() {
  // As the storage panels: the background on the interface layer, the icons above it and the
  // crystal slots and cooldown shading above the icons.
  vro_model_safe_new(&altar_panel_model, ui_gfx.ui_material, max_altar_panel_vertices);
  vro_model_safe_new(&altar_icon_model, ui_gfx.item_icon_material, max_altar_icon_vertices);
  vro_model_safe_new(&altar_overlay_model, ui_gfx.ui_panel_material, max_altar_overlay_vertices);
  for (altar_panel_data &p : altar) p = altar_panel_data{};
}

void ui_altar_free() {
  vro_model_safe_free(&altar_panel_model);
  vro_model_safe_free(&altar_icon_model);
  vro_model_safe_free(&altar_overlay_model);
}

bool ui_altar_shown() { return current().visible; }
bool ui_altar_panel_is_open() { return current().visible; }

button_definition_data *ui_altar_get_slot_button(int32_t n) {
  if (!KVT_ASSERT(n >= 0 && n < num_altar_panel_slots)) return nullptr;
  return &current().slot_buttons[n];
}

// Opens the panel together with the inventory; an index of 4 or more means the current client. A
// second call while open returns early, so game_start_ui_state stays matched by one
// game_end_ui_state in ui_altar_close.
void ui_altar_activate(uint32_t client_id) {
  if (client_id >= 4) client_id = ui_client_index();
  altar_panel_data &p = panel(client_id);
  if (p.visible) return;
  p.visible = true;
  if (ui_inventory_open()) {
    // An inventory that is already open stays open, but its window is taken out and its buttons
    // are set up anew.
    ui_core_window_remove(inventory_window_id);
    inventory_setup_buttons();
  } else {
    ui_toggle_inventory();
  }
  setup_buttons(client_id);
  if (controller_is_active()) inventory_link_altar_buttons();
  game_start_ui_state();
}

void ui_altar_close() {
  altar_panel_data &p = current();
  if (!p.visible) return;
  // Cleared before the other steps, so a call that comes back here during the closing returns at
  // once.
  p.visible = false;
  if (altar_panel_model != invalid_id) vro_model_reset_vertices(altar_panel_model);
  if (altar_icon_model != invalid_id) vro_model_reset_vertices(altar_icon_model);
  if (altar_overlay_model != invalid_id) vro_model_reset_vertices(altar_overlay_model);
  ui_core_window_remove(altar_window_id);
  if (ui_inventory_open()) ui_toggle_inventory();
  // What lies on the altar goes to the player's feet; an item the world cannot take there (not
  // even at the nearest open spot) stays on the altar rather than being lost.
  unit *player = player_get_unit();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (pcd) {
    // The loop takes each id by reference, so writing invalid_id empties the player's own slot.
    // The item is moved to the player's world first, as the position it is placed at belongs to
    // that world.
    for (uint32_t &id : pcd->altar) {
      if (id == invalid_id) continue;
      item_change_worlds(id, player->world_id);
      if (item_place_in_dungeon(id, &player->position, false)) id = invalid_id;
    }
  }
  game_end_ui_state();
}

void altar_left_clicked(int32_t button_id, bool) {
  if (!slot_id_ok(button_id)) return;
  // A click that cancels a pending cursor use is spent on that and does not also touch the slot.
  if (item_cancel_cursor_use()) return;
  player_clicked_altar(button_id - altar_button_start_id);
}

void altar_right_clicked(int32_t button_id, bool shift) {
  if (!slot_id_ok(button_id)) return;
  // The cancel is tested first, so a plain right click still ends a pending cursor use; beyond
  // that only a click with shift does anything.
  if (item_cancel_cursor_use() || !shift) return;
  player_shift_rmb_at_altar(button_id - altar_button_start_id);
}

void altar_mouse_over(int32_t button_id) {
  if (!slot_id_ok(button_id)) return;
  unit *player = player_get_unit();
  if (!player) return;
  const uint32_t id = player_get_altar_id(player, button_id - altar_button_start_id);
  // An item held on the cursor still has its id in the slot, so it is skipped here and in the icon
  // drawing.
  if (id == invalid_id || id == player_get_mouse_item(player).item_id) return;
  ui_selection_data &s = selection[ui_client_index()];
  // The ancient ids are reset only when the hovered item changes; repeated calls over the same
  // item keep them.
  if (s.hover_id != (int32_t)id) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = (int32_t)id;
  s.hover_kind = 0;
}

void altar_cancel_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == altar_cancel_button_id)) return;
  ui_altar_close();
  channel_play(sound_ui_click, 1.0f);
}

// Claims one slot for each call. A recipe that names the same class twice therefore needs two
// items, since the first is already claimed when the second is looked for.
bool try_runeword_find(uint32_t client, int32_t item_class, bool claimed[num_altar_panel_slots]) {
  altar_panel_data &p = panel(client);
  for (int32_t l = 0; l < num_altar_panel_slots; l++)
    if (!claimed[l] && p.items[l] && p.items[l]->unit_class == item_class) return claimed[l] = true;
  return false;
}

// Wants exactly one fitting piece. With two candidates the match fails instead of picking one, and
// armor_index stays at -1.
bool find_armor(uint32_t client, int32_t equipment_slot, bool claimed[num_altar_panel_slots]) {
  altar_panel_data &p = panel(client);
  int32_t found = -1, count = 0;
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    if (claimed[l] || !p.items[l] || item_get_slot(p.items[l]) != equipment_slot || !in_no_set(p.items[l])) continue;
    if (!KVT_ASSERT_TEXT(equipment_slot != 0, "armour with an equipment slot")) continue;
    found = l, count++;
  }
  if (count != 1) return false;
  claimed[found] = true;
  p.armor_index = found;
  return true;
}

// An item fits when its type shares at least one bit with the mask. Unique weapons are passed
// over, and as they stay unclaimed they make the match fail in the end.
bool find_weapon(uint32_t client, bool claimed[num_altar_panel_slots], int32_t type_mask) {
  altar_panel_data &p = panel(client);
  int32_t found = -1, count = 0;
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    if (claimed[l] || !p.items[l] || (weapon_type_of(p.items[l]) & type_mask) == 0) continue;
    if (quality_of(p.items[l]) == item_quality_unique) continue;
    found = l, count++;
  }
  if (count != 1) return false;
  claimed[found] = true;
  p.weapon_index = found;
  return true;
}

namespace {

// Unlike find_weapon this does not look at quality, so the crystal slot row accepts unique weapons
// too.
bool find_any_weapon_type(uint32_t client, bool claimed[num_altar_panel_slots]) {
  altar_panel_data &p = panel(client);
  int32_t found = -1, count = 0;
  for (int32_t l = 0; l < num_altar_panel_slots; l++)
    if (!claimed[l] && p.items[l] && weapon_type_of(p.items[l]) != weapon_type_none) found = l, count++;
  if (count != 1) return false;
  claimed[found] = true;
  p.weapon_index = found;
  return true;
}

bool find_crystal(uint32_t client, bool claimed[num_altar_panel_slots]) {
  altar_panel_data &p = panel(client);
  int32_t found = -1, count = 0;
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    unit *item = p.items[l];
    if (claimed[l] || !item) continue;
    const item_definition_data *r = row_of(item);
    const item_custom_data *icd = item_get_custom_data(item);
    if (!r || !icd || r->crystal_shape == 0) continue;
    // Only an identified crystal that has no ancient affix yet may be used, because
    // make_special_crystal is about to add one.
    if (!icd->identified || icd->item_quality == item_quality_ancient_affix || icd->crystal_ancient_affix_id != -1)
      continue;
    found = l, count++;
  }
  if (count != 1) return false;
  claimed[found] = true;
  p.crystal_index = found;
  return true;
}

}  // namespace

// Checks that the altar holds what the row asks for and nothing else, and leaves the indices of
// the items to change in the client's record. They are reset first, so an index from an earlier
// match cannot reach the make functions.
bool altar_match_runeword(uint32_t client, int32_t row) {
  if (!KVT_ASSERT(row >= 0 && row < num_runeword_definitions)) return false;
  const runeword_definition_data &r = runeword_definitions[row];
  altar_panel_data &p = panel(client);
  p.armor_index = p.weapon_index = p.crystal_index = -1;
  bool claimed[num_altar_panel_slots];
  // Empty slots count as claimed from the start, so the last loop only has to find one unclaimed
  // slot to know that an item was left over.
  for (int32_t l = 0; l < num_altar_panel_slots; l++) claimed[l] = p.items[l] == nullptr;
  const int32_t wanted[8] = {r.runeword_item, r.item_1, r.item_2, r.item_3, r.item_4, r.item_5, r.item_6, r.item_7};
  // Ingredients of a fixed class are claimed before the open searches. If a row names a certain
  // weapon and also wants any weapon, searching first would count two candidates and fail. An
  // entry of -1 is unused.
  for (int32_t c : wanted)
    if (c != -1 && !try_runeword_find(client, c, claimed)) return false;
  if (r.armor_slot != -1 && !find_armor(client, r.armor_slot, claimed)) return false;
  if (r.any_weapon) {
    const bool ok =
        row == row_crystal_slot ? find_any_weapon_type(client, claimed) : find_weapon(client, claimed, 0xFF);
    if (!ok) return false;
  }
  if (r.weapon_type != 0 && !find_weapon(client, claimed, r.weapon_type)) return false;
  if (r.any_crystal && !find_crystal(client, claimed)) return false;
  for (bool c : claimed)
    if (!c) return false;
  return true;
}

// The crystal slot row is tested first because it is an any-weapon row too and would otherwise go
// to item_weapon_to_runeword. For the remaining rows the weapon's type, not the row, chooses
// between the wand and the melee upgrade.
uint32_t make_special_weapon(int32_t row, unit *weapon) {
  if (!KVT_ASSERT(weapon) || !KVT_ASSERT(row >= 0 && row < num_runeword_definitions)) return invalid_id;
  if (row == row_crystal_slot) return item_add_crystal_slot(weapon);
  if (runeword_definitions[row].any_weapon) {
    item_weapon_to_runeword(weapon, row);
    return weapon->id;
  }
  if (weapon_type_of(weapon) == weapon_type_wand) return make_special_wand(row, weapon);
  return make_special_melee(row, weapon);
}

void altar_combine_fail() {
  channel_play(sound_failed, 1.0f);
  unit *player = player_get_unit();
  if (!config.screen_shake || !player || player->world_id != world_secret) return;
  // A shake that is still running at 0.25 or more is left alone, so failing does not cut a
  // stronger one short.
  if (screen_shake_frames <= 0 || screen_shake_magnitude < 0.25f) screen_shake(0.25f, 60, 1.0f / 240.0f);
}

// Finds the row, matches it and makes the result. Failures up to and including the match leave the
// items as they were and end in altar_combine_fail.
void altar_combine_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == altar_combine_button_id)) return;
  if (player_has_mouse_item()) {
    ui_message_add_id(253, red, 0);
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  channel_play(sound_ui_click, 1.0f);
  // The hover and the popup are dropped before anything is combined, as they may refer to an item
  // that is about to change.
  ui_clear_hover();
  ui_clear_popup();
  const uint32_t client = ui_client_index();
  altar_panel_data &p = panel(client);
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player") || !altar_ids_to_items(client, player)) return altar_combine_fail();
  int32_t item_class = -1;
  // The first runeword item in slot order decides the class. A second one is not tried as a key;
  // it has to be an ingredient of the row or the match fails.
  for (unit *item : p.items) {
    const item_definition_data *r = row_of(item);
    if (r && r->is_runeword) {
      item_class = item->unit_class;
      break;
    }
  }
  int32_t row = -1;
  for (int32_t i = 0; item_class != -1 && i < num_runeword_definitions; i++)
    if (runeword_definitions[i].runeword_item == item_class) {
      // Only the first table row with this runeword item is used, so a later row with the same
      // item would not be reached.
      row = i;
      break;
    }
  if (row == -1 || !altar_match_runeword(client, row)) return altar_combine_fail();
  const runeword_definition_data &r = runeword_definitions[row];
  const int32_t results =
      (r.final_item != -1) + (r.armor_slot != -1) + (r.any_weapon != 0) + (r.weapon_type != 0) + (r.any_crystal != 0);
  // The chain below takes the first kind of result that is set, so a row asking for two kinds
  // would lose one without this check.
  if (!KVT_ASSERT_TEXT(results <= 1, "one result a row")) return;
  uint32_t result = invalid_id;
  unit *made = nullptr;
  if (r.final_item != -1) {
    made = make_final_item(r, player);
  } else if (r.armor_slot != -1) {
    made = make_special_armor(client, row);
  } else if (r.any_weapon || r.weapon_type != 0) {
    if (p.weapon_index >= 0) result = make_special_weapon(row, p.items[p.weapon_index]);
  } else if (r.any_crystal) {
    made = make_special_crystal(client, row);
  }
  // Armour, crystals and new items come back as a unit, weapons as an id; from here on only the id
  // counts, and invalid_id covers the failures of both.
  if (made) result = made->id;
  if (result == invalid_id) return altar_combine_fail();
  channel_play(sound_combined, 1.0f);
  player_did_altar_combine(result);
}

// Fills three models in turn from the one ui_verts buffer: background, icons, then what lies over
// the icons. Each copy leaves the buffer empty for the next, so the quads of one layer must all be
// added before its copy.
void ui_altar_panel_draw() {
  if (altar_panel_model != invalid_id) vro_model_reset_vertices(altar_panel_model);
  if (altar_icon_model != invalid_id) vro_model_reset_vertices(altar_icon_model);
  if (altar_overlay_model != invalid_id) vro_model_reset_vertices(altar_overlay_model);
  altar_panel_data &p = current();
  unit *player = player_get_unit();
  if (!p.visible || !player) return;
  const float u = ui_scale_x3;
  // The same centring as in setup_buttons, but worked in floats and moved by half a pixel: a view
  // of 1920 at ui_scale 1 gives 504.5 for a window at 505.
  const float x0 = std::round(((float)ui_view_width() - (228.0f * u + 74.0f * u + 4.0f)) * 0.5f) - 0.5f;
  const float y0 =
      std::round((213.0f * u - 106.0f * u) * 0.5f + ((float)screen_size.y - 32.0f * u - 213.0f * u - 4.0f)) - 0.5f;
  num_ui_verts = 0;
  ui_add_polys(x0, y0, x0 + 74.0f * u, y0 + 106.0f * u, &ui_uv_boxes[piece_background], white);
  const bool disabled = (p.combine_button.button_flags & button_flag_disabled) != 0;
  ui_add_polys(x0 + 6.0f * u, y0 + 93.0f * u, x0 + 70.0f * u, y0 + 102.0f * u,
               &ui_uv_boxes[disabled ? piece_combine_disabled : piece_combine], white);
  ui_copy_verts_to_model(altar_panel_model, max_altar_panel_vertices, "num_ui_verts <= max_altar_panel_vertices");
  const player_mouse_data m = player_get_mouse_item(player);
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    const uint32_t id = player_get_altar_id(player, l);
    if (id == invalid_id || id == m.item_id) continue;
    uint32_t tint = white;
    const box *uvs = item_get_icon_uvs(id, &tint);
    // Icons start one unit inside their buttons, at 18 and 7 against 17 and 6; the overlay loop
    // repeats the formula so that counts and shading land on the icons.
    const float x = x0 + (18.0f + 22.0f * (float)(l % 2)) * u, y = y0 + (7.0f + 22.0f * (float)(l / 2)) * u;
    if (uvs) ui_add_polys(x, y, x + 16.0f * u, y + 16.0f * u, uvs, tint);
  }
  ui_copy_verts_to_model(altar_icon_model, max_altar_icon_vertices, "num_ui_verts <= max_altar_icon_vertices");
  for (int32_t l = 0; l < num_altar_panel_slots; l++) {
    const uint32_t id = player_get_altar_id(player, l);
    if (id == invalid_id) continue;
    const bool half = id == m.item_id && m.stack_mode == 1;
    if (id == m.item_id && !half) continue;
    const float x = x0 + (18.0f + 22.0f * (float)(l % 2)) * u, y = y0 + (7.0f + 22.0f * (float)(l / 2)) * u;
    int32_t count = item_get_stack_count(id);
    // With half the stack on the cursor the slot shows what remains, and an odd count leaves the
    // larger part: 7 becomes 7 - 3 = 4.
    if (half) count -= count / 2;
    ui_draw_stack_count(count, true, x + 13.0f * u, y + 1.0f * u);
    ui_draw_crystal_slots(id, x, y);
    ui_draw_cooldown(id, x, y, 16.0f * u);
  }
  ui_copy_verts_to_model(altar_overlay_model, max_altar_overlay_vertices, "num_ui_verts <= max_altar_overlay_vertices");
  safestring caption;
  safestring_create_from_id(&caption, 250);
  const float w = ui_font_pixel_strlen(&caption, ui_scale);
  // Centres the caption in the combine button of 64 by 9 units. At ui_scale 1 the button is 27
  // pixels high and the text 16, so the caption starts 5.5 pixels below its top.
  ui_font_draw_string(x0 + 6.0f * u + (64.0f * u - w) * 0.5f, y0 + 93.0f * u + (9.0f * u - 16.0f * ui_scale) * 0.5f,
                      &caption, white, ui_scale, true);
}
