// Inventory panel: the per-client window 112 with the bag grid (inventory slots 6..45), the paper
// doll of equipment slots, the two block pages, the side buttons and the statistics page's scroll
// bar. The panel owns its button, label and bar records (the interface core keeps pointers to them
// while the window is open, other panels keep pointers to its buttons as controller neighbours);
// every click is mapped onto the player's container operations, the panel never moves items
// itself. Geometry is given in units of the interface sheet: px(v) = floor(v * ui_scale_x3 + 0.5).
//
// Use: ui_inventory_init() once from ui_init; ui_toggle_inventory() opens or closes the current
//      client's panel; ui_inventory_draw() each frame from ui_draw; a storage panel that opens
//      beside it removes window 112 and calls inventory_setup_buttons() again.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_core.h"

struct unit;

constexpr int32_t inventory_window_id = 112;
constexpr int32_t inventory_button_id_start = 1000;
constexpr int32_t inventory_slots_horizontal = 10;
constexpr int32_t inventory_slots_vertical = 4;
constexpr int32_t num_inventory_grid_buttons = inventory_slots_horizontal * inventory_slots_vertical;
constexpr int32_t equipment_button_id_start = 2000;
constexpr int32_t num_equipment_buttons = 12;  // indexed by equipment slot; 0 and 9 unused
constexpr int32_t trash_button_id = 3000;
constexpr int32_t close_button_id = 3001;
constexpr int32_t scroll_up_button_id = 3002;
constexpr int32_t scroll_down_button_id = 3003;
constexpr int32_t to_block_button_id = 3004;
constexpr int32_t invmode_left_button_id = 3005;
constexpr int32_t invmode_right_button_id = 3006;
constexpr int32_t to_world_button_id = 3007;
constexpr int32_t player_ring2_unlock_level = 25;
constexpr int32_t num_currency_labels = 6;
constexpr int32_t max_stats_scroll = 40;
constexpr int32_t num_block_page_classes = 76;
constexpr int32_t max_inventory_vertices = 512;
constexpr int32_t max_inv_icon_vertices = 306;
constexpr int32_t max_inv_overlay_vertices = 1530;
constexpr int32_t max_inv_player_vertices = 6;

enum inventory_mode_id : int32_t {
  inventory_mode_bag = 0,
  inventory_mode_blocks_1 = 1,
  inventory_mode_blocks_2 = 2,
};

// One client's panel. Invariant: while window 112 is open for the client the interface core holds
// pointers into this record, so it is only rebuilt in place (inventory_setup_buttons).
struct inventory_panel_data {
  bool visible;
  int32_t controller_hint_id;  // second hint line: 3779, 3757, -1 none
  int32_t stats_scroll;        // 0..40
  int32_t mode;                // inventory_mode_id
  button_definition_data inventory_buttons[num_inventory_grid_buttons];
  button_definition_data equipment_buttons[num_equipment_buttons];
  button_definition_data trash_button, to_world_button, to_block_button, close_button;
  button_definition_data scroll_up_button, scroll_down_button, invmode_left_button, invmode_right_button;
  label_definition_data currency_labels[num_currency_labels];
  bar_definition_data stats_bar;
};
extern inventory_panel_data inventory_panel[4];
extern uint32_t inventory_frame_model, inventory_icon_model, inventory_overlay_model;
extern uint32_t inventory_look_models[4];

// The 76 block classes of the two block pages (page 1 entries 0..39, page 2 entries 40..75).
extern const int32_t block_page_classes[num_block_page_classes];
// Equipment slot tables: position in units, small-slot flag, empty-slot tooltip text id.
struct equipment_slot_position {
  int32_t x, y;
};
// The paper doll's slots on the panel (its background art draws a frame at each), by slot.
// clang-format off
inline constexpr equipment_slot_position equipment_slot_positions[num_equipment_buttons] = {
    {0, 0}, {5, 20}, {71, 20}, {71, 42}, {71, 64}, {5, 42}, {5, 64}, {10, 7}, {54, 7}, {27, 65}, {76, 7}, {32, 7}};
inline constexpr bool equipment_slot_small[num_equipment_buttons] = {
    false, false, false, false, false, false, false, true, true, false, true, true};
// clang-format on
extern const int32_t equipment_empty_tooltips[num_equipment_buttons];

// ---- the panel (window, buttons, opening and closing) ----
// Image set-up: the models unset, every record zero.
void ui_inventory_image_init();
// Creates the shared models and each client's picture model; every panel closed, bag, scroll 0.
void ui_inventory_init();
// Frees those models.
void ui_inventory_free();
// Opens the current client's panel when closed, closes it when open.
void ui_toggle_inventory();
// Whether the current client's panel is shown (two names, one answer).
bool ui_inventory_open();
bool ui_inventory_is_open();
// Adds window 112 and all its elements where the visible side panels leave room.
void inventory_setup_buttons();
// Fills the four neighbours of one equipment button of a client.
void set_controller_equipment_directions(uint32_t client, int32_t slot, int32_t player_level);
// Chooses the controller focus of a client when the panel opens.
void restore_controller_button(uint32_t client);
// Grid button of column x (0..9) and row y (0 the top row) of the current client; null outside.
button_definition_data *ui_inventory_get_inventory_button(int32_t inventory_x, int32_t inventory_y);
// Links the grid's left column (1030, 1020, 1010, 1000) to four buttons of a side panel, top to
// bottom, and, with a doll button, the paper doll's left column (slots 5, 6, 1, 7) to it; a
// cleared hint leaves no second hint line.
void inventory_link_side_column(button_definition_data *const column[4], button_definition_data *doll, bool clear_hint);
// The storage panels' links into the grid, called by their activation with a controller.
void inventory_link_banker_buttons();
void inventory_link_refrigerator_buttons();
void inventory_link_vault_item_buttons();
void inventory_link_vault_ancient_buttons();
void inventory_link_vault_closet_buttons();
void inventory_link_altar_buttons();
void inventory_link_vendor_buttons();
// The window rectangle the panel takes now (the drawing and the wheel test use it too).
void inventory_window_rect(int32_t *left, int32_t *top, int32_t *right, int32_t *bottom);
// floor(v * ui_scale_x3 + 0.5): interface units to pixels.
int32_t inventory_px(float v);
// Width reserved left of the panel for the visible side panel (0 none).
int32_t inventory_side_width();
// The block-page entry of grid button id in a block page (-1 for no entry); entries above 75 too.
int32_t inventory_block_entry(int32_t mode, int32_t button_id);

// ---- clicks, hovers and input hooks ----
void inventory_left_clicked(int32_t button_id, bool shift);
// A pending targeting cursor (identify, composter, enchant, unbind) acts on the item in hotbar or
// bag slot `slot` instead of the click taking it; false when no such cursor is pending.
bool inventory_cursor_acts_on_slot(int32_t slot);
void inventory_right_clicked(int32_t button_id, bool shift);
void inventory_mouse_over(int32_t button_id);
bool inventory_operate_item(int32_t button_id);
void equipment_left_clicked(int32_t button_id, bool shift);
void equipment_right_clicked(int32_t button_id, bool shift);
void equipment_mouse_over(int32_t button_id);
void trash_left_clicked(int32_t button_id, bool shift);
void inv_close_left_clicked(int32_t button_id, bool shift);
void stats_up_left_clicked(int32_t button_id, bool shift);
void stats_down_left_clicked(int32_t button_id, bool shift);
void to_world_left_clicked(int32_t button_id, bool shift);
void to_block_left_clicked(int32_t button_id, bool shift);
void invmode_left_clicked(int32_t button_id, bool shift);
void invmode_right_clicked(int32_t button_id, bool shift);
// The wheel over the statistics page; true when taken.
bool inventory_mousewheel(int32_t amount);
// A left press or release for the statistics bar; true when the press took its nub.
bool inventory_bar_lbutton(bool pressed);
// Dragging the statistics bar's nub.
void inventory_bar_mousemove(int32_t x, int32_t y);

// ---- drawing ----
// Builds the current client's panel models for this frame.
void ui_inventory_draw();
// A stack count right-aligned to end at x + 2 units (nothing for a count of 0 or less).
void ui_draw_stack_count(int32_t count, bool flag, float x, float y);
// The crystal slots of an item in a 16-unit cell at (x, y); the number of slots drawn.
int32_t ui_draw_crystal_slots(uint32_t item_id, float x, float y);
// An item's remaining cooldown centred in a cell of the size at (x, y).
void ui_draw_cooldown(uint32_t item_id, float x, float y, float size);
// The cooldown text of a remaining time in steps ("1.0s", "2s", "1m"); empty below 1 step.
void ui_cooldown_text(int32_t ticks, safestring *out);
// The sheet piece of a crystal slot's content: empty slot of a shape (class 0) or a crystal class;
// -1 for a class without a piece.
int32_t ui_crystal_piece(int32_t shape, int32_t crystal_class);
// The statistics page of a client's panel with the window's drawn origin.
void draw_player_stats(uint32_t client, float x0, float y0);
// base + attack power x base / 25 + base x (intelligence or dexterity) / 50 (+ armour damage).
int32_t player_get_attribute_damage(unit *player, int32_t base);
// The hover popup of a block-page class (hover kind 10).
void ui_block_inventory_fill_popup(int32_t item_class);
