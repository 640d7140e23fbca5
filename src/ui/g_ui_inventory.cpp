// Inventory panel: the per-client record, the window with its buttons, labels and bar, the
// controller neighbour graph, opening and closing.
#include "ui/g_ui_inventory.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_client.h"
#include "units/g_units.h"

// One record per local client. Buttons, labels and the bar are registered by their address in
// here, and the neighbour links point between these records.
KVT_STATE inventory_panel_data inventory_panel[4];
// The frame, icon and overlay models are single and shared by the four clients, unlike the look
// models, which exist once per client because each uses that client's own material.
KVT_STATE uint32_t inventory_frame_model;
KVT_STATE uint32_t inventory_icon_model;
KVT_STATE uint32_t inventory_overlay_model;
KVT_STATE uint32_t inventory_look_models[4];

// clang-format off
const int32_t block_page_classes[num_block_page_classes] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
    21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,
    359, 483, 630, 689, 690, 699, 700, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713,
    714, 715, 716, 859, 860, 861, 862, 863, 864, 865, 866, 867, 868, 869, 1001, 1002};

// One entry per equipment slot. Slots 5 and 6 share text 149; slots 0 and 9 have entries too,
// although add_equipment_buttons makes no button for either.
const int32_t equipment_empty_tooltips[num_equipment_buttons] = {
    -1, 147, 148, 146, 150, 149, 149, 151, 1299, 1300, 1849, 3679};
// clang-format on

namespace {

// Stored in controller_hint_id whenever the buttons are built; linking a side panel with
// clear_hint replaces it with -1.
constexpr int32_t hint_panel_built = 3779;
// Windows whose button may get the controller focus back when the inventory opens, provided the
// window is open then. The hotbar window, 110, counts as one of them.
constexpr int32_t storage_window_ids[] = {110, 112, 119, 120, 121, 122, 123, 130};

// A client index of 4 or more falls back to record 0 instead of reading past the array.
inventory_panel_data &panel(uint32_t client) { return inventory_panel[client < 4 ? client : 0]; }

// Scales with ui_scale, not ui_scale_x3 as inventory_px does, and rounds halves up: at ui_scale
// 1.25, 37.5 becomes 38.
int32_t small_slot_px() { return (int32_t)std::floor(30.0f * ui_scale + 0.5f); }

// The button record of grid row r (0 the bottom row) and column c.
button_definition_data *grid(inventory_panel_data &p, int32_t r, int32_t c) {
  // Row 3 is the top row, so row 3, column 9 is record 39. Nothing is checked here; callers must
  // pass a valid row and column.
  return &p.inventory_buttons[r * inventory_slots_horizontal + c];
}

// Starts from a zeroed record, so callbacks and neighbours stay null until set. Assigning the
// result over a button therefore wipes its old links, which is why links are always written
// afterwards.
button_definition_data make_button(int32_t id, int32_t tooltip, int32_t x, int32_t y, int32_t w, int32_t h) {
  button_definition_data b{};
  b.window_id = inventory_window_id;
  b.text_string_id = -1;
  b.popup_string_id = tooltip;
  b.button_id = id;
  b.x = x, b.y = y, b.width = w, b.height = h;
  return b;
}

// The up neighbour of the grid's top row by column.
button_definition_data *top_row_up(inventory_panel_data &p, int32_t c, int32_t level) {
  // Column 0 leads to ring slot 6 once the level unlocks it, otherwise to slot 5. Columns 4 to 7
  // have nothing to go up to and return null.
  switch (c) {
    case 0:
      return &p.equipment_buttons[level >= player_ring2_unlock_level ? 6 : 5];
    case 1:
      return &p.equipment_buttons[11];
    case 2:
      return &p.equipment_buttons[8];
    case 3:
      return &p.equipment_buttons[4];
    case 8:
      return &p.scroll_down_button;
    case 9:
      return &p.to_block_button;
    default:
      return nullptr;
  }
}

// The down neighbour of the grid's bottom row by column (the HUD's hotbar and ancient bar).
button_definition_data *bottom_row_down(int32_t c) {
  // Columns 0 to 4 go to hotbar slots 1 to 5, columns 5 to 8 to ancient slots 0 to 3, and column 9
  // to ancient slot 5. The indices stay below 6, the limit from which the getters report an error.
  if (c <= 4) return hotbar_get_hotbar_button(c + 1);
  if (c <= 8) return hotbar_get_ancient_button(c - 5);
  return hotbar_get_ancient_button(5);
}

// Builds the grid from the bottom row up. Neighbours are addresses of records in the same panel,
// so a link may point to a button that is only filled in later in the loop or by a later step.
void add_grid_buttons(inventory_panel_data &p, int32_t level) {
  const int32_t size = inventory_px(20);
  for (int32_t i = 0; i < num_inventory_grid_buttons; i++) {
    const int32_t r = i / inventory_slots_horizontal, c = i % inventory_slots_horizontal;
    // Guards the record array: if the button count ever exceeded rows times columns, the loop
    // would stop before writing past the grid.
    if (!KVT_ASSERT_TEXT(r < inventory_slots_vertical, "index < num_inventory_slots - num_hotbar_slots")) return;
    button_definition_data &b = *grid(p, r, c);
    // Cells are 20 units wide at a pitch of 22, leaving a gap of 2. Index 39 is row 3, column 9,
    // at x 5 + 198 = 203 and y 188 - 66 = 122.
    b = make_button(inventory_button_id_start + i, -1, inventory_px(5 + 22 * c), inventory_px(188 - 22 * r), size,
                    size);
    b.on_left_click = inventory_left_clicked;
    b.on_right_click = inventory_right_clicked;
    b.on_mouse_over = inventory_mouse_over;
    b.on_operate = inventory_operate_item;
    b.anchor_flags = 1;
    // Only the edge rows leave the grid, upwards to equipment or side buttons and downwards to the
    // HUD bars. The left and right edges stay null until a side panel links column 0.
    b.neighbour_up = r < 3 ? grid(p, r + 1, c) : top_row_up(p, c, level);
    b.neighbour_down = r > 0 ? grid(p, r - 1, c) : bottom_row_down(c);
    b.neighbour_left = c > 0 ? grid(p, r, c - 1) : nullptr;
    b.neighbour_right = c < 9 ? grid(p, r, c + 1) : nullptr;
    ui_core_button_add(&b);
  }
}

void add_equipment_buttons(uint32_t client, inventory_panel_data &p, int32_t level) {
  for (int32_t slot = 1; slot < num_equipment_buttons; slot++) {
    // A skipped slot is neither rebuilt nor registered. Slot 6 must be skipped below the unlock
    // level, because set_controller_equipment_directions asserts that level for it.
    if (slot == 9 || (slot == 6 && level < player_ring2_unlock_level)) continue;
    const int32_t size = equipment_slot_small[slot] ? small_slot_px() : inventory_px(20);
    button_definition_data &b = p.equipment_buttons[slot];
    b = make_button(equipment_button_id_start + slot, -1, inventory_px((float)equipment_slot_positions[slot].x),
                    inventory_px((float)equipment_slot_positions[slot].y), size, size);
    b.on_left_click = equipment_left_clicked;
    b.on_right_click = equipment_right_clicked;
    b.on_mouse_over = equipment_mouse_over;
    b.anchor_flags = 1;
    // Has to follow the assignment from make_button, which clears the neighbours.
    set_controller_equipment_directions(client, slot, level);
    ui_core_button_add(&b);
  }
}

// The side buttons in record order: id, tooltip, x, y, size, callback.
struct side_button_row {
  // A pointer to member, so one table of rows serves the records of all four clients.
  button_definition_data inventory_panel_data::*record;
  int32_t id, tooltip, x, y, size;
  void (*on_click)(int32_t, bool);
};
// clang-format off
const side_button_row side_rows[] = {
    {&inventory_panel_data::trash_button,         trash_button_id,         153,  203, 11,  20, trash_left_clicked},
    {&inventory_panel_data::to_world_button,      to_world_button_id,      4297, 203, 64,  20, to_world_left_clicked},
    {&inventory_panel_data::to_block_button,      to_block_button_id,      4188, 203, 94,  20, to_block_left_clicked},
    {&inventory_panel_data::close_button,         close_button_id,         154,  220, 3,   6,  inv_close_left_clicked},
    {&inventory_panel_data::scroll_up_button,     scroll_up_button_id,     1301, 191, 8,   9,  stats_up_left_clicked},
    {&inventory_panel_data::scroll_down_button,   scroll_down_button_id,   1302, 191, 104, 9,  stats_down_left_clicked},
    {&inventory_panel_data::invmode_left_button,  invmode_left_button_id,  4191, 4,   111, 9,  invmode_left_clicked},
    {&inventory_panel_data::invmode_right_button, invmode_right_button_id, 4191, 78,  111, 9,  invmode_right_clicked},
};
// Currency labels: tooltip, x, y (units), each 42 x 9.
const int32_t currency_rows[num_currency_labels][3] = {
    {315, 5, 86}, {3315, 49, 86}, {316, 5, 96}, {1712, 49, 96}, {4295, 27, 75}, {4299, 27, 65}};
// clang-format on

void link_side_buttons(inventory_panel_data &p) {
  // The close button and the two mode buttons get no neighbours here.
  p.trash_button.neighbour_down = &p.to_world_button;
  p.trash_button.neighbour_left = &p.scroll_up_button;
  p.to_world_button.neighbour_up = &p.trash_button;
  p.to_world_button.neighbour_down = &p.to_block_button;
  p.to_block_button.neighbour_up = &p.to_world_button;
  // Mirrors top_row_up, where column 9 leads up to this button and column 8 to the scroll-down
  // button. Change both places together, or the focus will not return the way it came.
  p.to_block_button.neighbour_down = grid(p, 3, 9);
  p.to_block_button.neighbour_left = &p.scroll_down_button;
  p.scroll_up_button.neighbour_down = &p.scroll_down_button;
  p.scroll_up_button.neighbour_left = &p.equipment_buttons[10];
  p.scroll_up_button.neighbour_right = &p.trash_button;
  p.scroll_down_button.neighbour_up = &p.scroll_up_button;
  p.scroll_down_button.neighbour_down = grid(p, 3, 8);
  p.scroll_down_button.neighbour_left = &p.equipment_buttons[4];
  p.scroll_down_button.neighbour_right = &p.to_block_button;
}

// Works in two passes: every record is filled before linking, since make_button would erase links
// already made, and registration comes last, when the records are complete.
void add_side_buttons(inventory_panel_data &p) {
  for (const side_button_row &row : side_rows) {
    const int32_t size = inventory_px((float)row.size);
    button_definition_data &b = p.*row.record;
    b = make_button(row.id, row.tooltip, inventory_px((float)row.x), inventory_px((float)row.y), size, size);
    b.on_left_click = row.on_click;
  }
  link_side_buttons(p);
  for (const side_button_row &row : side_rows) ui_core_button_add(&(p.*row.record));
}

// left and top are the window's screen corner. The bar needs them added in, while labels, like
// buttons, are given as offsets within the window.
void add_labels_and_bar(inventory_panel_data &p, int32_t left, int32_t top) {
  for (int32_t i = 0; i < num_currency_labels; i++) {
    p.currency_labels[i] = label_definition_data{currency_rows[i][0],
                                                 -1,
                                                 inventory_px((float)currency_rows[i][1]),
                                                 inventory_px((float)currency_rows[i][2]),
                                                 inventory_px(42),
                                                 inventory_px(9),
                                                 nullptr};
    ui_core_label_add(inventory_window_id, &p.currency_labels[i]);
  }
  // The bar starts at the scroll-up button's lower edge: that button is at y 8 and 9 high, and
  // both parts are rounded separately as the button's own are. The casts keep the scroll fraction
  // from becoming an integer division.
  ui_bar_set_definition(&p.stats_bar, false, left + inventory_px(191), top + inventory_px(9) + inventory_px(8),
                        (int32_t)std::floor(26.0f * ui_scale + 0.5f), (int32_t)std::floor(258.0f * ui_scale + 0.5f),
                        (float)p.stats_scroll / (float)max_stats_scroll);
}

// Looks only at the current client's windows and skips slots not in use, whose window_id may be
// left over.
bool window_is_open(int32_t window_id) {
  const ui_core_data &c = ui_core[ui_client_index()];
  for (const ui_window_slot &w : c.ui_windows)
    if (w.used && w.window_id == window_id) return true;
  return false;
}

// Undoes hotbar_link_inventory_buttons. The hotbar stays on screen after the inventory closes, and
// without this its up links would lead the focus to buttons of a removed window.
void clear_hotbar_links() {
  for (int32_t n = 0; n < num_hotbar_slots; n++) {
    // The getter returns null for an index it does not accept, so the result is tested before use.
    if (button_definition_data *b = hotbar_get_hotbar_button(n)) b->neighbour_up = nullptr;
    if (button_definition_data *b = hotbar_get_ancient_button(n)) b->neighbour_up = nullptr;
  }
}

// The storage panels are not closed here, because they stand beside the inventory and
// inventory_side_width makes room for them.
void close_other_panels_for_opening() {
  // The survival panel is closed only in mode 2; in other modes it stays as it is.
  if (ui_survival_panel_mode() == 2) ui_survival_panel_close();
  ui_story_log_close();
  achievement_panel_close();
  ui_ancient_close();
  ui_collector_close();
  ui_town_close();
  ui_quest_dialog_close();
  level_up_popup_close();
  ui_clear_popup();
  player_stop_actions();
  ui_map_close();
}

void open_panel(uint32_t client) {
  // Without a player nothing opens: no window is left behind without its buttons.
  if (!KVT_ASSERT_TEXT(player_get_unit(), "player")) return;
  close_other_panels_for_opening();
  // Builds the window and every record before the focus code below, which takes the address of a
  // grid button and moves the pointer to it.
  inventory_setup_buttons();
  inventory_panel_data &p = panel(client);
  p.visible = true;
  p.mode = inventory_mode_bag;
  if (controller_is_active()) {
    // The focus must be chosen first, since the pointer is then moved to the focused button and
    // the mouse state refreshed from that position.
    restore_controller_button(client);
    controller_set_left_mode(left_mode_interface_pointer);
    ui_core_button_set_controller_pos_to_controller_button();
    ui_core_refresh_mouse();
  }
  // Paired with game_end_ui_state in close_panel. The early return without a player skips it and
  // leaves visible false, so the pair stays balanced.
  game_start_ui_state();
}

void close_storage_panels() {
  if (ui_vendor_is_shown()) ui_vendor_close();
  if (ui_banker_is_active()) ui_banker_close();
  if (ui_vault_is_active()) ui_vault_close();
  if (ui_altar_panel_is_open()) ui_altar_close();
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
}

void reset_models() {
  // These models are shared, and the loop below covers all four look models, so closing one
  // client's panel empties the vertices of every client. Models not yet created hold invalid_id
  // and are skipped.
  for (uint32_t id : {inventory_frame_model, inventory_icon_model, inventory_overlay_model})
    if (id != invalid_id) vro_model_reset_vertices(id);
  for (uint32_t id : inventory_look_models)
    if (id != invalid_id) vro_model_reset_vertices(id);
}

// Takes the panel down in the reverse sense of open_panel: flag, vertices, window and hotbar
// links, then the held item, the storage panels and the controller focus.
void close_panel(uint32_t client) {
  panel(client).visible = false;
  reset_models();
  ui_core_window_remove(inventory_window_id);
  clear_hotbar_links();
  unit *player = player_get_unit();
  // The cursor item is kept while the crafting panel is shown, and also while it is being placed;
  // otherwise it is cleared. A missing player is reported only when crafting is not shown.
  if (!ui_crafting_shown() && KVT_ASSERT_TEXT(player, "player")) {
    if (!player_get_mouse_item(player).placing) player_clear_mouse_item(player);
  }
  close_storage_panels();
  ui_clear_hover();
  game_end_ui_state();
  if (!controller_is_active()) return;
  ui_core_data &c = ui_core[client];
  // Remembers the focus for restore_controller_button at the next opening, falling back to the
  // previous button when there is no current one. It must run before both are cleared on the next
  // line.
  c.stored_controller_button = c.game_ui_controller_button ? c.game_ui_controller_button : c.previous_controller_button;
  c.game_ui_controller_button = c.previous_controller_button = nullptr;
  controller_set_left_mode(left_mode_rest);
  // The player may be null here, as the assertion above does not return.
  if (player) player_finished_item_placing(player, true);
}

}  // namespace

int32_t inventory_px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

// Later tests overwrite earlier ones, so the widths do not add up; the last open panel in this
// order decides. The extra 4 is a fixed pixel gap that does not scale.
int32_t inventory_side_width() {
  int32_t s = 0;
  if (ui_vendor_is_shown()) s = inventory_px(100) + 4;
  if (ui_banker_is_active() || ui_vault_is_active()) s = inventory_px(118) + 4;
  if (ui_altar_panel_is_open()) s = inventory_px(74) + 4;
  if (ui_refrigerator_is_active()) s = inventory_px(74) + 4;
  return s;
}

// Centres the panel in what is left beside the side panel, above a strip of 32 units plus 4
// pixels. With ui_scale_x3 at 3 on 1920 x 1080 it is 684 wide: left is 618 alone, or 304 + (1920 -
// 304 - 684) / 2 = 770 beside the vendor.
void inventory_window_rect(int32_t *left, int32_t *top, int32_t *right, int32_t *bottom) {
  const int32_t w = inventory_px(228), h = inventory_px(213), strip = inventory_px(32);
  const int32_t s = inventory_side_width();
  // With two views each has half the screen's width, so the panel is centred within that half.
  const int32_t a = num_views == 2 ? screen_size.x >> 1 : screen_size.x;
  *left = s + ((a - s - w) >> 1);
  *right = *left + w;
  *bottom = screen_size.y - strip - 4;
  *top = *bottom - h;
}

int32_t inventory_block_entry(int32_t mode, int32_t button_id) {
  // Gives -1 outside the two block modes and for ids that are not grid buttons, so callers must
  // test the result before using it as an index.
  const int32_t i = button_id - inventory_button_id_start;
  if (mode < inventory_mode_blocks_1 || mode > inventory_mode_blocks_2 || i < 0 || i >= num_inventory_grid_buttons)
    return -1;
  const int32_t r = i / inventory_slots_horizontal, c = i % inventory_slots_horizontal;
  // Buttons count from the bottom row but pages read from the top, so the row is flipped. Button
  // 30 (row 3, column 0) is entry 0 on page one and 40 on page two. Page two can reach 79, while
  // block_page_classes lists 76 classes, so check the entry against the table's size too.
  return (mode == inventory_mode_blocks_2 ? 40 : 0) + (3 - r) * 10 + c;
}

// Marks the models as not created. reset_models and ui_inventory_free rely on invalid_id to skip
// such models, so this has to run before either of them.
void ui_inventory_image_init() {
  inventory_frame_model = inventory_icon_model = inventory_overlay_model = invalid_id;
  for (uint32_t &id : inventory_look_models) id = invalid_id;
  for (inventory_panel_data &p : inventory_panel) p = inventory_panel_data{};
}

void ui_inventory_init() {
  vro_model_safe_new(&inventory_frame_model, ui_gfx.ui_material, max_inventory_vertices);
  vro_model_safe_new(&inventory_icon_model, ui_gfx.item_icon_material, max_inv_icon_vertices);
  vro_model_safe_new(&inventory_overlay_model, ui_gfx.ui_panel_material, max_inv_overlay_vertices);
  for (uint32_t c = 0; c < 4; c++) {
    inventory_panel[c].visible = false;
    inventory_panel[c].stats_scroll = 0;
    inventory_panel[c].mode = inventory_mode_bag;
    // Uses the client's ui_material_id, which must therefore be set before this runs.
    vro_model_safe_new(&inventory_look_models[c], player_gfx[c].ui_material_id, max_inv_player_vertices);
  }
}

// Skips models that still hold invalid_id, so it can also run when some were never created.
void ui_inventory_free() {
  for (uint32_t *id : {&inventory_frame_model, &inventory_icon_model, &inventory_overlay_model})
    if (*id != invalid_id) vro_model_safe_free(id);
  for (uint32_t &id : inventory_look_models)
    if (id != invalid_id) vro_model_safe_free(&id);
}

// Reads the visible flag, not the window list, so calling inventory_setup_buttons alone does not
// make the panel count as open.
bool ui_inventory_open() { return panel(ui_client_index()).visible; }
bool ui_inventory_is_open() { return ui_inventory_open(); }

// If opening fails for lack of a player, visible stays false and the next toggle tries to open
// again.
void ui_toggle_inventory() {
  const uint32_t client = ui_client_index();
  if (panel(client).visible)
    close_panel(client);
  else
    open_panel(client);
}

// Rebuilds the window and all records for the current client, which also drops any links to a side
// panel; those must be made again afterwards. A player is required: the window is added before the
// check below, so open_panel tests for one first.
void inventory_setup_buttons() {
  const uint32_t client = ui_client_index();
  inventory_panel_data &p = panel(client);
  window_definition_data window{inventory_window_id, 0, 0, 0, 0, nullptr};
  // The position depends on which side panels are shown at this moment.
  inventory_window_rect(&window.left, &window.top, &window.right, &window.bottom);
  ui_core_window_add(&window);
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const int32_t level = player->level;
  add_grid_buttons(p, level);
  add_equipment_buttons(client, p, level);
  add_side_buttons(p);
  add_labels_and_bar(p, window.left, window.top);
  p.controller_hint_id = hint_panel_built;
  // Comes last, once the grid buttons that the hotbar slots will point up to are built.
  hotbar_link_inventory_buttons();
}

// Overwrites all four neighbours of one slot; a direction not named in its case becomes null.
// Slots 0, 9 and out of range are ignored, and slot 6 is refused below its unlock level.
void set_controller_equipment_directions(uint32_t client, int32_t slot, int32_t player_level) {
  inventory_panel_data &p = panel(client);
  if (slot == 6 &&
      !KVT_ASSERT_TEXT(player_level >= player_ring2_unlock_level, "player_level >= player_ring2_unlock_level"))
    return;
  if (slot <= 0 || slot == 9 || slot >= num_equipment_buttons) return;
  // Decides whether slot 6 takes part in the graph. With it the path down is 5, 6, grid; without
  // it slot 5 goes straight to the grid and slot 4 has no left neighbour, so the focus cannot land
  // on a button that was not added.
  const bool ring2 = player_level >= player_ring2_unlock_level;
  button_definition_data *e = p.equipment_buttons;
  button_definition_data *up = nullptr, *down = nullptr, *left = nullptr, *right = nullptr;
  switch (slot) {
    case 1:
      up = &e[7], down = &e[5], right = &e[2];
      break;
    case 2:
      up = &e[10], down = &e[3], left = &e[1], right = &p.scroll_up_button;
      break;
    case 3:
      up = &e[2], down = &e[4], left = &e[5], right = &p.scroll_down_button;
      break;
    case 4:
      up = &e[3], down = grid(p, 3, 3), left = ring2 ? &e[6] : nullptr, right = &p.scroll_down_button;
      break;
    case 5:
      up = &e[1], down = ring2 ? &e[6] : grid(p, 3, 0), right = &e[3];
      break;
    case 6:
      up = &e[5], down = grid(p, 3, 0), right = &e[4];
      break;
    case 7:
      down = &e[1], right = &e[11];
      break;
    case 8:
      down = grid(p, 3, 2), left = &e[11], right = &e[10];
      break;
    case 10:
      down = &e[2], left = &e[8], right = &p.scroll_up_button;
      break;
    case 11:
      down = grid(p, 3, 1), left = &e[7], right = &e[8];
      break;
    default:
      break;
  }
  // This also clears left links set by inventory_link_side_column on slots 1, 5, 6 and 7, so side
  // panels must be linked after it.
  e[slot].neighbour_up = up;
  e[slot].neighbour_down = down;
  e[slot].neighbour_left = left;
  e[slot].neighbour_right = right;
}

// client must be the current client, because window_is_open searches the current client's windows
// while the focus is read from the given one.
void restore_controller_button(uint32_t client) {
  if (!KVT_ASSERT(controller_is_active())) return;
  ui_core_data &c = ui_core[client < 4 ? client : 0];
  button_definition_data *stored = c.stored_controller_button;
  bool usable = false;
  if (stored)
    for (int32_t id : storage_window_ids) usable = usable || (stored->window_id == id && window_is_open(id));
  if (usable) {
    c.game_ui_controller_button = c.previous_controller_button = stored;
    return;
  }
  // Without a usable stored button the focus goes to the grid's top left. If it is already there,
  // nothing is written and previous_controller_button keeps its value.
  button_definition_data *top_left = grid(panel(client), 3, 0);
  if (c.game_ui_controller_button != top_left) c.game_ui_controller_button = c.previous_controller_button = top_left;
}

button_definition_data *ui_inventory_get_inventory_button(int32_t inventory_x, int32_t inventory_y) {
  if (!KVT_ASSERT(inventory_x >= 0) || !KVT_ASSERT(inventory_x < inventory_slots_horizontal) ||
      !KVT_ASSERT(inventory_y >= 0) || !KVT_ASSERT(inventory_y < inventory_slots_vertical))
    return nullptr;
  // inventory_y counts from the top while grid rows count from the bottom: x 2, y 0 is row 3,
  // column 2, record 32.
  return grid(panel(ui_client_index()), 3 - inventory_y, inventory_x);
}

// ---- the storage panels' links --------------------------------------------------------------------

void inventory_link_side_column(button_definition_data *const column[4], button_definition_data *doll,
                                bool clear_hint) {
  // Makes the one-way links from the inventory to a side panel. column runs from the top row down,
  // and a null entry leaves that row without a left neighbour.
  inventory_panel_data &p = panel(ui_client_index());
  for (int32_t k = 0; k < 4; k++) grid(p, 3 - k, 0)->neighbour_left = column[k];
  // These four slots form the left edge of the equipment, where
  // set_controller_equipment_directions leaves left null. With a null doll their links stay
  // untouched.
  if (doll)
    for (int32_t slot : {5, 6, 1, 7}) p.equipment_buttons[slot].neighbour_left = doll;
  if (clear_hint) p.controller_hint_id = -1;
}

namespace {

// Four buttons n0 + step * k of a panel's accessor.
template <typename Get>
void link_column(Get get, int32_t n0, int32_t step, button_definition_data *doll, bool clear_hint) {
  // The indices run from the top row down: n0 14 with step 5 gives 14, 19, 24 and 29.
  button_definition_data *const column[4] = {get(n0), get(n0 + step), get(n0 + 2 * step), get(n0 + 3 * step)};
  inventory_link_side_column(column, doll, clear_hint);
}

}  // namespace

void inventory_link_banker_buttons() {
  link_column(ui_banker_get_slot_button, 14, 5, ui_banker_get_slot_button(4), false);
}
// Rows lead to slots 1, 3, 5 and 7; the equipment gets no link to this panel.
void inventory_link_refrigerator_buttons() { link_column(ui_refrigerator_get_slot_button, 1, 2, nullptr, true); }
void inventory_link_vault_item_buttons() {
  link_column(ui_vault_get_item_button, 14, 5, ui_vault_get_item_button(4), true);
}
void inventory_link_vault_ancient_buttons() {
  // Rows lead to buttons 1 to 4, and button 0 serves the equipment slots.
  link_column(ui_vault_get_ancient_button, 1, 1, ui_vault_get_ancient_button(0), true);
}
void inventory_link_vault_closet_buttons() {
  // A step of 0 sends all four rows, as well as the equipment slots, to button 0.
  link_column(ui_vault_get_closet_button, 0, 0, ui_vault_get_closet_button(0), true);
}
void inventory_link_altar_buttons() { link_column(ui_altar_get_slot_button, 1, 2, nullptr, true); }
// Rows lead to buttons 2 to 5 and the equipment to button 0. As with the banker, the hint set when
// the panel was built is kept.
void inventory_link_vendor_buttons() { link_column(ui_vendor_get_button, 2, 1, ui_vendor_get_button(0), false); }
