// Crafting panel: the per-client record, window 119 with its slots, arrows and tabs, the clicks,
// the wheel, the new-recipe timer and the drawing.
#include "ui/g_ui_crafting.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_death.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_selection.h"
#include "ui/ui_local.h"
#include "ui/ui_panel_pieces.h"
#include "units/g_buffdebuff_display.h"
#include "world/g_blueprint.h"

// Keeps one crafting strip per client: the visible recipes of the chosen category become a list,
// and a row of slot buttons shows the stretch of it that starts at the scroll offset. Hovering,
// clicking and drawing turn a slot into a recipe through the same lookup, so scrolling changes one
// number and leaves the buttons alone. Opening adds the window first, then the tabs, then the
// slots, and links the tabs to the slots last. Changing category removes the old buttons before
// the list is rebuilt. Drawing refills the models from the current client's record.
KVT_STATE crafting_panel_data crafting[4];
// Unlike the panel records, the three models are shared by the clients, so each draw empties them
// and fills them for the current client.
KVT_STATE uint32_t crafting_panel_model;
KVT_STATE uint32_t crafting_icon_model;
KVT_STATE uint32_t crafting_overlay_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, green = 0xFF00FF00u, dark_red = 0xFF600000u;
// Indexed by category + 1, because category -1 (no filter) owns the first tab: category 3 reads
// index 4, string 1123.
constexpr int32_t tab_names[num_crafting_categories] = {1119, 1120, 1121, 1122, 1123, 1124,
                                                        1456, 1125, 1126, 1127, 1128, 1129};
constexpr int32_t homestone_recipe = 68;
// Sheet pieces: the panel background, slot frame, tab, tab highlight (mouse, controller),
// arrows (inactive, normal, lit), focus frame and new-recipe mark.
constexpr int32_t piece_background = piece_crafting_panel, piece_slot = 131, piece_tab = 87,
                  piece_tab_lit = piece_crafting_tab_lit, piece_tab_pad = piece_crafting_tab_pad, piece_focus = 172,
                  piece_new = 1;
// The arrows' images (inactive, normal, hovered), left then right.
constexpr int32_t arrow_pieces[2][3] = {{piece_crafting_left_off, piece_crafting_left, piece_crafting_left_lit},
                                        {piece_crafting_right_off, piece_crafting_right, piece_crafting_right_lit}};

float u() { return ui_scale_x3; }
// Rounds to the nearest whole pixel for button boxes; at a scale of 2.5, 9 units are 22.5 pixels
// and become 23. Drawing multiplies by u() without this rounding, so a picture and its hit box may
// differ by a fraction of a pixel.
int32_t px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

// An index outside 0 to 3 falls back to client 0, so the reference is valid for whatever is
// passed.
crafting_panel_data &panel(uint32_t client) { return crafting[client < 4 ? client : 0]; }

// A null state table means that nothing is known. The recipe id is not range checked here, so
// callers must pass a valid one.
bool known(const uint8_t *states, int32_t r) { return states && (states[r] & recipe_state_visible); }

int32_t max_scroll(const crafting_panel_data &p) {
  return p.num_recipes_listed > num_crafting_slots_across ? p.num_recipes_listed - num_crafting_slots_across : 0;
}

// A list that got shorter can leave the offset past its end: with ten slots, going from 13 recipes
// at scroll 3 to 11 recipes pulls the scroll back to 1.
void clamp_scroll(crafting_panel_data &p) {
  if (p.scroll > max_scroll(p)) p.scroll = max_scroll(p);
  if (p.scroll < 0) p.scroll = 0;
}

int32_t mouse_over_window_id(uint32_t client) {
  const ui_core_data &c = ui_core[client];
  if (c.mouse_over_window < 0 || c.mouse_over_window >= max_windows) return -1;
  // The hover field can outlive its window, since emptying the window table leaves it as it was,
  // so the slot must still be in use before its id is read.
  if (!c.ui_windows[c.mouse_over_window].used) return -1;
  return c.ui_windows[c.mouse_over_window].window_id;
}

void set_button(button_definition_data &b, int32_t id, float x, float y, float w, float h, uint32_t anchor) {
  // Wipes the whole record, pressed bits included, so callbacks, neighbours and popup text must be
  // assigned after this call. The string ids then need an explicit -1, as zero does not mean none.
  b = button_definition_data{};
  b.window_id = crafting_window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = px(x);
  b.y = px(y);
  b.width = px(w);
  b.height = px(h);
  b.anchor_flags = anchor;
}

void move_scroll(crafting_panel_data &p, bool right) {
  if (right) {
    // With fewer recipes than slots the difference is zero or negative, so a short list cannot
    // scroll.
    if (p.scroll < p.num_recipes_listed - num_crafting_slots_across) p.scroll++;
  } else if (p.scroll > 0) {
    p.scroll--;
  }
}

// The inventory's top row points up into the strip (with a controller).
void link_inventory_up(crafting_panel_data &p) {
  // Columns beyond the last filled slot lead to that last slot: with 4 recipes shown, column 6
  // goes up to slot 3. With no recipes the link is null.
  button_definition_data *last = p.num_slots_shown > 0 ? &p.slot_buttons[p.num_slots_shown - 1] : nullptr;
  for (int32_t col = 1; col < inventory_slots_horizontal; col++) {
    if (col == 3) continue;
    button_definition_data *cell = ui_inventory_get_inventory_button(col, 0);
    if (!cell) continue;
    cell->neighbour_up = col < p.num_slots_shown ? &p.slot_buttons[col] : last;
  }
  // The equipment buttons the grid leaves columns 0 and 3 through.
  for (int32_t col : {0, 3}) {
    // In these two columns the link goes on the button above the cell, which the inventory must
    // already have set as the cell's upper neighbour. A column without a slot of its own gets null
    // here, not the last slot.
    button_definition_data *cell = ui_inventory_get_inventory_button(col, 0);
    if (!cell || !cell->neighbour_up) continue;
    cell->neighbour_up->neighbour_up = col < p.num_slots_shown ? &p.slot_buttons[col] : nullptr;
  }
}

// The focus is stored first because the cursor is then placed on the stored button, and the hover
// is refreshed last because placing the cursor does not do it. Both calls act on the current
// client, so the client passed in should be that one.
void controller_focus(uint32_t client, button_definition_data *b) {
  ui_core[client].game_ui_controller_button = b;
  ui_core_button_set_controller_pos_to_controller_button();
  ui_core_refresh_mouse();
}

bool focus_in_window(uint32_t client) {
  const button_definition_data *b = ui_core[client].game_ui_controller_button;
  // No focus at all counts as being in this window, so a refresh may then claim it.
  return !b || b->window_id == crafting_window_id;
}

void quad(int32_t piece, float x, float y, float w, float h, uint32_t colour = white) {
  ui_add_polys(x, y, x + w, y + h, &ui_uv_boxes[piece], colour);
}

void reset_models() {
  // An id is invalid until its model has been created, and such ids are skipped.
  for (uint32_t id : {crafting_panel_model, crafting_icon_model, crafting_overlay_model})
    if (id != invalid_id) vro_model_reset_vertices(id);
}

// Draws two centred lines: one in the 48 pixels left free above the panel in controller mode, the
// other 8 pixels below the strip, ending with the current category's name.
void draw_controller_lines(const crafting_panel_data &p, float bottom) {
  const float view = (float)ui_view_width();
  safestring line{};
  safestring_create_from_id(&line, 3744);
  ui_font_append_glyph(&line, 155);
  ui_font_append_glyph(&line, 156);
  float w = ui_font_pixel_strlen(&line, 2.0f);
  ui_font_draw_outline_string((view - w) / 2.0f, 8.0f, &line, white, 2.0f, true);
  safestring_create_from_id(&line, 3745);
  const int32_t tab = p.category + 1;
  if (tab >= 0 && tab < num_crafting_categories) safestring_concat_from_id(&line, (uint32_t)tab_names[tab]);
  w = ui_font_pixel_strlen(&line, 2.0f);
  ui_font_draw_outline_string((view - w) / 2.0f, bottom + 8.0f, &line, white, 2.0f, true);
}

}  // namespace

void ui_crafting_image_init() {
  crafting_panel_model = crafting_icon_model = crafting_overlay_model = invalid_id;
  for (crafting_panel_data &p : crafting) {
    p = crafting_panel_data{};
    // Zero would be a real category filter, so the unfiltered state has to be set explicitly.
    p.category = -1;
  }
}

// Marks the panel closed for each client. The recipe list and its counts are left alone, because
// opening the panel rebuilds them.
void ui_crafting_init() {
  vro_model_safe_new(&crafting_panel_model, ui_gfx.ui_material, max_crafting_panel_vertices);
  vro_model_safe_new(&crafting_icon_model, ui_gfx.item_icon_material, max_crafting_icon_vertices);
  // The new-recipe marks lie above the strip and its icons (a material draws its newest model
  // first, so on the strip's own material they would lie under it).
  vro_model_safe_new(&crafting_overlay_model, ui_gfx.ui_panel_material, max_crafting_overlay_vertices);
  for (crafting_panel_data &p : crafting) {
    p.scroll = 0;
    p.visible = false;
    p.category = -1;
    p.new_recipe_timer = 0;
  }
}

void ui_crafting_free() {
  for (uint32_t *id : {&crafting_panel_model, &crafting_icon_model, &crafting_overlay_model})
    if (*id != invalid_id) vro_model_safe_free(id);
}

bool ui_crafting_shown() { return panel(ui_client_index()).visible; }

// Stores the filter only; the list and buttons follow when they are next set up. The highest
// category is two below the tab count, since the first tab stands for -1.
void ui_crafting_set_category(int32_t category) {
  if (!KVT_ASSERT(category >= -1 && category < num_crafting_categories - 1)) return;
  panel(ui_client_index()).category = category;
}

// Adds the scroll offset to the slot: at scroll 3, slot 2 is entry 5 of the list. An empty or
// out-of-range slot gives -1, which callers must handle.
int32_t crafting_slot_recipe(uint32_t client_id, int32_t slot) {
  const crafting_panel_data &p = panel(client_id);
  if (slot < 0 || slot >= p.num_slots_shown) return -1;
  const int32_t at = p.scroll + slot;
  if (at < 0 || at >= p.num_recipes_listed || at >= num_recipes) return -1;
  return p.recipes[at];
}

// Rebuilds the list and adds its buttons. The window must already be open and the previous slot
// and arrow buttons removed, since this only adds. Without recipe states the list comes out empty.
void crafting_setup_recipe_buttons(uint32_t client_id) {
  crafting_panel_data &p = panel(client_id);
  p.num_recipes_listed = 0;
  p.num_slots_shown = 0;
  const uint8_t *states = player_get_recipe_states();
  // Walks the order table from its end, so the recipe in its last position takes the first slot.
  for (int32_t pos = num_recipes - 1; pos >= 0 && states; pos--) {
    const int32_t r = recipe_order[pos];
    const recipe_definition_data *row = recipe_row(r);
    if (!row) continue;
    if (p.category != -1 && row->category != p.category) continue;
    if (!known(states, r)) continue;
    p.recipes[p.num_recipes_listed++] = r;
    if (p.num_slots_shown < num_crafting_slots_across) p.num_slots_shown++;
  }
  // The category or the known recipes may have changed since the offset was set, so it is fitted
  // to the new list.
  clamp_scroll(p);
  const bool arrows = p.num_recipes_listed > num_crafting_slots_across;
  for (int32_t i = 0; i < p.num_slots_shown; i++) {
    button_definition_data &b = p.slot_buttons[i];
    // Slots are 22 units apart, so slot 3 starts at 80. The box is 16 units wide while the drawn
    // frame is 20, which leaves a strip between neighbouring slots that takes no click.
    set_button(b, crafting_button_id_start + i, (float)(14 + 22 * i), 15.0f, 16.0f, 16.0f, 2);
    b.on_left_click = crafting_left_clicked;
    b.on_mouse_over = crafting_mouse_over;
    b.neighbour_up = &p.category_buttons[i];
    b.neighbour_down = ui_inventory_get_inventory_button(i, 0);
    // The outer slots lead to the arrows only when the arrows exist; otherwise the focus stops at
    // the ends of the row.
    b.neighbour_left = i > 0 ? &p.slot_buttons[i - 1] : arrows ? &p.left_arrow_button : nullptr;
    b.neighbour_right = i + 1 < p.num_slots_shown ? &p.slot_buttons[i + 1] : arrows ? &p.right_arrow_button : nullptr;
    ui_core_button_add(&b);
  }
  // Arrows appear only when the list overflows the row, so there is at least one slot and the
  // index of the last one below is valid.
  if (arrows) {
    set_button(p.left_arrow_button, crafting_left_arrow_id, 4.0f, 14.0f, 9.0f, 22.0f, 0);
    p.left_arrow_button.on_left_click = crafting_arrow_clicked;
    p.left_arrow_button.neighbour_right = &p.slot_buttons[0];
    ui_core_button_add(&p.left_arrow_button);
    set_button(p.right_arrow_button, crafting_right_arrow_id, 235.0f, 14.0f, 9.0f, 22.0f, 0);
    p.right_arrow_button.on_left_click = crafting_arrow_clicked;
    p.right_arrow_button.neighbour_left = &p.slot_buttons[p.num_slots_shown - 1];
    ui_core_button_add(&p.right_arrow_button);
  }
  if (controller_is_active()) link_inventory_up(p);
}

// Must run after the recipe list is built, as it reads the new count. Tabs to the right of the
// last slot lead down to that slot: with 4 recipes, tab 2 goes to slot 2 and tab 7 to slot 3. An
// empty list gives null.
void crafting_link_category_buttons(uint32_t client_id) {
  crafting_panel_data &p = panel(client_id);
  for (int32_t j = 0; j < num_crafting_categories; j++) {
    button_definition_data *down = nullptr;
    if (p.num_recipes_listed > num_crafting_slots_across)
      down = &p.slot_buttons[j < 9 ? j : 9];
    else if (p.num_recipes_listed > 0)
      down = &p.slot_buttons[j < p.num_recipes_listed - 1 ? j : p.num_recipes_listed - 1];
    p.category_buttons[j].neighbour_down = down;
  }
}

// Opens the window and fills it, but does not set the visible flag; the toggle does that
// beforehand. The window has to come first because buttons can only join an open one.
void ui_crafting_show(uint32_t client_id) {
  crafting_panel_data &p = panel(client_id);
  const int32_t w = px(248), h = px(40);
  const int32_t left = (ui_view_width() - w) / 2;
  // In controller mode the strip moves down to make room for the hint line above it. The drawing
  // uses the same offset, so the two must change together.
  const int32_t top = controller_is_active() ? 48 : 0;
  const window_definition_data window{crafting_window_id, left, top, left + w, top + h, nullptr};
  ui_core_window_add(&window);
  for (int32_t j = 0; j < num_crafting_categories; j++) {
    button_definition_data &b = p.category_buttons[j];
    set_button(b, category_button_id_start + j, (float)(59 + 11 * j), 4.0f, 9.0f, 9.0f, 1);
    b.popup_string_id = tab_names[j];
    b.on_left_click = category_left_clicked;
    b.neighbour_left = j > 0 ? &p.category_buttons[j - 1] : nullptr;
    b.neighbour_right = j + 1 < num_crafting_categories ? &p.category_buttons[j + 1] : nullptr;
    ui_core_button_add(&b);
  }
  crafting_setup_recipe_buttons(client_id);
  crafting_link_category_buttons(client_id);
  if (!controller_is_active()) return;
  controller_set_left_mode(4);
  // With nothing listed there is no slot to focus, so the focus goes to an inventory cell instead.
  controller_focus(client_id, p.num_recipes_listed > 0 ? &p.slot_buttons[0] : ui_inventory_get_inventory_button(5, 1));
}

void ui_crafting_toggle() {
  const uint32_t c = ui_client_index();
  crafting_panel_data &p = panel(c);
  if (p.visible) {
    ui_crafting_hide();
  } else {
    const uint8_t *states = player_get_recipe_states();
    bool any = false;
    // Looks through all recipes regardless of category and stops at the first known one. A player
    // who knows none cannot open the panel.
    for (int32_t r = 0; r < num_recipes && states && !any; r++) any = known(states, r);
    if (any) {
      p.visible = true;
      ui_crafting_show(c);
      // Starts the countdown after which ui_crafting_update clears the new-recipe marks.
      p.new_recipe_timer = crafting_new_recipe_steps;
    }
  }
  buffdebuff_redo_labels();
}

// May be called while the panel is closed: the window part is skipped, but the new-recipe marks,
// the cursor item and the labels are still dealt with.
void ui_crafting_hide() {
  crafting_panel_data &p = panel(ui_client_index());
  if (p.visible) {
    p.visible = false;
    p.new_recipe_timer = 0;
    reset_models();
    ui_core_window_remove(crafting_window_id);
  }
  player_clear_new_recipes();
  unit *player = player_get_unit();
  // The item on the cursor is dropped only when the inventory is closed too and the item is not
  // being placed.
  if (player && !ui_inventory_open() && !player_get_mouse_item(player).placing) player_clear_mouse_item(player);
  buffdebuff_redo_labels();
}

void crafting_refresh_recipe_buttons(uint32_t client_id) {
  crafting_panel_data &p = panel(client_id);
  // Removal relies on the old counts, so it must come before the setup overwrites them; otherwise
  // buttons of the longer list would stay in the window.
  for (int32_t i = 0; i < p.num_slots_shown && i < num_crafting_slots_across; i++)
    ui_core_button_remove(&p.slot_buttons[i]);
  if (p.num_recipes_listed > num_crafting_slots_across) {
    ui_core_button_remove(&p.left_arrow_button);
    ui_core_button_remove(&p.right_arrow_button);
  }
  crafting_setup_recipe_buttons(client_id);
  crafting_link_category_buttons(client_id);
  // Resetting after the setup is enough, because slots look up their recipe through the scroll
  // each time they are used.
  p.scroll = 0;
  // A focus resting elsewhere, such as in the inventory, is left where it is.
  if (!controller_is_active() || !focus_in_window(client_id)) return;
  const int32_t tab = p.category + 1 >= 0 && p.category + 1 < num_crafting_categories ? p.category + 1 : 0;
  controller_focus(client_id, p.num_recipes_listed > 0 ? &p.slot_buttons[0] : &p.category_buttons[tab]);
}

void crafting_mouse_over(int32_t button_id) {
  if (!KVT_ASSERT(button_id >= crafting_button_id_start &&
                  button_id < crafting_button_id_start + num_crafting_slots_across))
    return;
  const uint32_t c = ui_client_index();
  const int32_t r = crafting_slot_recipe(c, button_id - crafting_button_id_start);
  if (r < 0) return;
  ui_selection_data &s = selection[c];
  // Moving to another recipe drops the adjusted ancient rank, while staying on the same one keeps
  // it.
  if (s.hover_kind == 0 || s.hover_id != r) {
    current_ancient_id = -1;
    current_ancient_rank = -1;
  }
  s.hover_id = r;
  s.hover_kind = 1;
}

// Moves the row by one recipe. The click sounds even when the row is already at its end.
void crafting_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == crafting_left_arrow_id || button_id == crafting_right_arrow_id)) return;
  move_scroll(panel(ui_client_index()), button_id == crafting_right_arrow_id);
  channel_play(sound_ui_click, 1.0f);
}

// Returns true whenever the pointer is over the open panel, even if the row cannot move further. A
// delta of 1 or more scrolls right, anything else left.
bool crafting_mousewheel(int32_t delta) {
  const uint32_t c = ui_client_index();
  crafting_panel_data &p = panel(c);
  if (!p.visible || mouse_over_window_id(c) != crafting_window_id) return false;
  move_scroll(p, delta >= 1);
  return true;
}

void category_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id >= category_button_id_start &&
                  button_id < category_button_id_start + num_crafting_categories))
    return;
  // A click that cancels a cursor action is used up by that and does not change the tab.
  if (item_cancel_cursor_use()) return;
  const uint32_t c = ui_client_index();
  crafting_panel_data &p = panel(c);
  p.category = button_id - category_button_id_start - 1;
  crafting_refresh_recipe_buttons(c);
  // The refresh may have put the focus on the first slot, so it is moved back to the chosen tab
  // afterwards. In the reverse order the refresh would take it away again.
  if (controller_is_active()) controller_focus(c, &p.category_buttons[button_id - category_button_id_start]);
}

// A recipe without a row, or with no required object (-1), passes.
bool recipe_nearby_ok(int32_t recipe) {
  const recipe_definition_data *row = recipe_row(recipe);
  if (!row || row->nearby_object == -1) return true;
  return player_is_nearby_object(row->nearby_object);
}

// True means no more may be built. The homestone recipe has its own test; other recipes count only
// if they make a blueprint item, and 3 buildings with a maximum of 3 already give true.
bool recipe_has_unique_max_built(int32_t recipe) {
  if (recipe == homestone_recipe) return player_has_homestone(true);
  const recipe_definition_data *row = recipe_row(recipe);
  if (!row || !item_class_is_blueprint(row->final_item)) return false;
  const int32_t type = item_class_get_blueprint_type(row->final_item);
  if (!KVT_ASSERT(type >= 0 && type < num_blueprint_types)) return false;
  return player_get_building_count(type) >= blueprint_get_building_max(type);
}

void crafting_left_clicked(int32_t button_id, bool shift) {
  if (!KVT_ASSERT(button_id >= crafting_button_id_start &&
                  button_id < crafting_button_id_start + num_crafting_slots_across))
    return;
  if (item_cancel_cursor_use()) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const int32_t r = crafting_slot_recipe(ui_client_index(), button_id - crafting_button_id_start);
  const recipe_definition_data *row = recipe_row(r);
  if (!row) return;
  // Only the place and the building limit are tested here. A recipe with unmet requirements still
  // goes on to player_attempt_crafting.
  if (!recipe_nearby_ok(r) || recipe_has_unique_max_built(r)) return;
  const int32_t cost = recipe_get_crystal_cost(player, r);
  // The arrays run in parallel: the same index in all three describes one ingredient.
  const int32_t classes[4] = {row->item_1, row->item_2, row->item_3, row->item_4};
  const int32_t mushrooms[4] = {row->mushroom_1, row->mushroom_2, row->mushroom_3, row->mushroom_4};
  const int32_t quantities[4] = {row->quantity_1, row->quantity_2, row->quantity_3, row->quantity_4};
  player_attempt_crafting(r, row->final_item, row->final_quantity, classes, mushrooms, quantities, cost, row->compost,
                          shift);
}

void ui_crafting_update() {
  crafting_panel_data &p = panel(ui_client_index());
  // Zero means idle, and leaving here keeps the timer from dropping below it. A timer of 1 reaches
  // zero on this call and clears the marks once.
  if (!p.visible || p.new_recipe_timer == 0) return;
  if (--p.new_recipe_timer == 0) player_clear_new_recipes();
}

// Builds the strip, then the icons, then the new-recipe marks, passing each through the shared
// vertex buffer into its own model. The models are emptied before the visibility test, so a closed
// panel shows nothing.
void ui_crafting_panel_draw() {
  const uint32_t c = ui_client_index();
  reset_models();
  num_ui_verts = 0;
  const crafting_panel_data &p = panel(c);
  if (!p.visible) return;
  const bool pad = controller_is_active();
  // Matches the window's box, shifted by half a pixel: a view 1920 wide at scale 3 gives a strip
  // of 744 pixels, a window at 588 and a drawing at 587.5.
  const float x0 = std::round(((float)ui_view_width() - 248.0f * u()) / 2.0f) - 0.5f;
  const float y0 = pad ? 47.5f : -0.5f;
  const bool arrows = p.num_recipes_listed > num_crafting_slots_across;
  quad(piece_background, x0, y0, 248.0f * u(), 40.0f * u());
  for (int32_t i = 0; i < p.num_slots_shown; i++)
    quad(piece_slot, x0 + (float)(14 + 22 * i) * u(), y0 + 15.0f * u(), 20.0f * u(), 20.0f * u());
  for (int32_t j = 0; j < num_crafting_categories; j++)
    quad(piece_tab + j, x0 + (float)(59 + 11 * j) * u(), y0 + 4.0f * u(), 9.0f * u(), 9.0f * u());
  const int32_t tab = p.category + 1;
  if (tab >= 0 && tab < num_crafting_categories)
    quad(pad ? piece_tab_pad : piece_tab_lit, x0 + (float)(59 + 11 * tab) * u(), y0 + 4.0f * u(), 9.0f * u(),
         9.0f * u());
  const button_definition_data *arrow_buttons[2] = {&p.left_arrow_button, &p.right_arrow_button};
  const float arrow_x[2] = {4.0f, 235.0f};
  for (int32_t a = 0; a < 2; a++) {
    // Without scrolling both arrows look inactive. Otherwise only the hover state 1 lights an
    // arrow; a pressed one shows the normal image.
    const int32_t piece = arrow_pieces[a][!arrows ? 0 : ui_core_get_button_state(arrow_buttons[a]) == 1 ? 2 : 1];
    quad(piece, x0 + arrow_x[a] * u(), y0 + 14.0f * u(), 9.0f * u(), 22.0f * u());
  }
  const button_definition_data *focus = ui_core[c].game_ui_controller_button;
  if (pad && focus && focus->window_id == crafting_window_id && focus->button_id >= crafting_button_id_start &&
      focus->button_id < 11000) {
    // The frame's place comes from the button id, hence the range test above: the fifth slot gives
    // i = 4 and an offset of 102 units.
    const int32_t i = focus->button_id - crafting_button_id_start;
    quad(piece_focus, x0 + (float)(14 + 22 * i) * u(), y0 + 15.0f * u(), 20.0f * u(), 20.0f * u());
  }
  if (!ui_copy_verts_to_model(crafting_panel_model, max_crafting_panel_vertices,
                              "num_ui_verts <= max_crafting_panel_vertices"))
    return;

  const uint8_t *states = player_get_recipe_states();
  if (!states) return;
  for (int32_t i = 0; i < p.num_slots_shown; i++) {
    const int32_t r = crafting_slot_recipe(c, i);
    const recipe_definition_data *row = recipe_row(r);
    if (!row) continue;
    // The list is from the last setup, so a recipe may have lost its visible bit since then. The
    // icons gathered so far are then thrown away, so that they do not stay in the shared buffer.
    if (!KVT_ASSERT_TEXT(states[r] & recipe_state_visible, "recipe_states[r] & recipe_state_visible")) {
      num_ui_verts = 0;
      return;
    }
    uint32_t tint = white;
    // The first match wins: building limit, then requirements, then place. A recipe lacking both
    // ingredients and its nearby object is therefore red; green means that only the place is
    // wrong.
    if (recipe_has_unique_max_built(r))
      tint = dark_red;
    else if ((states[r] & recipe_state_requirements) != recipe_state_requirements)
      tint = red;
    else if (!recipe_nearby_ok(r))
      tint = green;
    const box *uvs = item_class_get_icon_uvs(row->final_item);
    // Two units in from the frame on each side, which centres the 16-unit icon in the 20-unit
    // frame.
    const float x = x0 + (float)(16 + 22 * i) * u(), y = y0 + 17.0f * u();
    if (uvs) ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), uvs, tint);
  }
  if (!ui_copy_verts_to_model(crafting_icon_model, max_crafting_icon_vertices,
                              "num_ui_verts <= max_crafting_icon_vertices"))
    return;
  if (pad) draw_controller_lines(p, y0 + 40.0f * u());
  // Makes the marks blink: bit 4 of the tick count is clear for 16 ticks and set for the next 16,
  // so they are missing on ticks 0 to 15 and drawn on 16 to 31.
  if (!(game_tick_count & 0x10)) return;
  for (int32_t i = 0; i < p.num_slots_shown; i++) {
    const int32_t r = crafting_slot_recipe(c, i);
    if (r >= 0 && (states[r] & recipe_state_new))
      quad(piece_new, x0 + (float)(14 + 22 * i) * u(), y0 + 15.0f * u(), 20.0f * u(), 20.0f * u());
  }
  ui_copy_verts_to_model(crafting_overlay_model, max_crafting_overlay_vertices,
                         "num_ui_verts <= max_crafting_overlay_vertices");
}
