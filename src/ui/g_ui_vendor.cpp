// Vendor panel: the per-client record, window 120 with its rows, arrows, close and buyback
// buttons, the clicks that buy, sell and buy back, the wheel and the drawing.
#include "ui/g_ui_vendor.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_names.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "monsters/g_npcs_vendors.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/ui_local.h"
#include "ui/ui_panel_pieces.h"
#include "units/g_client.h"

// Runs the trade window in which a player pages through a vendor's stock, buys, sells the item on
// the cursor and takes back earlier sales. ui_vendor_activate fills the current client's record
// and lays out window 120. The click, hover and wheel handlers then look the record up again and
// either hand a trade to the player or NPC code, or change the page or the stock/buyback flag.
// ui_vendor_draw rebuilds the picture from the same record, so a change shows at the next draw.
// Records are per client, but the two models are shared. ui_vendor_image_init belongs before
// ui_vendor_init, because it would forget model ids already created.
KVT_STATE vendor_panel_data vendor[4];
KVT_STATE uint32_t vendor_panel_model;
KVT_STATE uint32_t vendor_icon_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, label_colour = 0xFFE7D7ABu;
// Indexed by the currency code 0..5; entry_texts checks the range first and falls back to glyph
// 128.
constexpr int32_t currency_glyphs[6] = {128, 132, 130, 144, 162, 141};
// Sheet pieces: background, arrows (active, dimmed), buyback button (normal, lit), focus frame.
constexpr int32_t piece_background = piece_vendor_panel, piece_left = piece_arrow_left,
                  piece_left_dimmed = piece_arrow_left_dim, piece_right = piece_arrow_right,
                  piece_right_dimmed = piece_arrow_right_dim, piece_buyback = piece_button,
                  piece_buyback_lit = piece_button_lit, piece_focus = 172;
// One id per vendor row, turned into an inventory row by grid_button: rows 0 to 2 all lead to
// inventory row 0, and rows 3, 4 and 5 to rows 1, 2 and 3.
constexpr int32_t grid_column_ids[num_items_per_page] = {1030, 1030, 1030, 1020, 1010, 1000};

float u() { return ui_scale_x3; }
// Rounds panel units to whole pixels, halves upwards: at a scale of 1.5, 7 units are 10.5 pixels
// and give 11. Button rectangles use this, while the drawing multiplies by u() and keeps the
// fraction.
int32_t px(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }

// A client index of 4 or more falls back to record 0, so the array is not read past its end.
vendor_panel_data &panel(uint32_t client) { return vendor[client < 4 ? client : 0]; }
vendor_panel_data &current() { return panel(ui_client_index()); }

// Gives -1 when the cursor is over no window, the index is out of range or the slot is unused; -1
// can never equal vendor_window_id, so callers need no separate test.
int32_t mouse_over_window_id(uint32_t client) {
  const ui_core_data &c = ui_core[client];
  if (c.mouse_over_window < 0 || c.mouse_over_window >= max_windows) return -1;
  if (!c.ui_windows[c.mouse_over_window].used) return -1;
  return c.ui_windows[c.mouse_over_window].window_id;
}

// x and y arrive in pixels, already through px(), while w and h are panel units converted here.
// The whole record is cleared first, so neighbour links and on_mouse_over must be set after this
// call.
void set_button(button_definition_data &b, int32_t id, int32_t x, int32_t y, float w, float h, uint32_t anchor,
                void (*click)(int32_t, bool)) {
  b = button_definition_data{};
  b.window_id = vendor_window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = x;
  b.y = y;
  b.width = px(w);
  b.height = px(h);
  b.anchor_flags = anchor;
  b.on_left_click = click;
}

button_definition_data *grid_button(int32_t id) {
  // Ids fall by 10 for each row down: 1030 gives row 0, 1010 gives (1030 - 1010) / 10 = 2.
  const int32_t row_from_top = (1030 - id) / 10;
  return ui_inventory_get_inventory_button(0, row_from_top);
}

// Does no bounds check, so the callers test the page first. The popup and hover are dropped
// because the row under the cursor now stands for another entry.
void turn_page(vendor_panel_data &p, int32_t step) {
  ui_clear_popup();
  ui_clear_hover();
  p.vendor_page += step;
  channel_play(sound_ui_click, 1.0f);
}

void quad(int32_t piece, float x, float y, float w, float h, uint32_t colour = white) {
  ui_add_polys(x, y, x + w, y + h, &ui_uv_boxes[piece], colour);
}

// Draws the text centred in a box of `width` units from x units.
void centred(const safestring *s, float x0, float y0, float x, float width, float y, uint32_t colour) {
  // The width is measured in pixels, so the box is scaled before the text is subtracted: 64 units
  // at a scale of 3 are 192 pixels, and a text of 100 starts 46 pixels into the box.
  const float w = ui_font_pixel_strlen(s, ui_scale);
  ui_font_draw_string(x0 + x * u() + (width * u() - w) / 2.0f, y0 + y * u(), s, colour, ui_scale, true);
}

}  // namespace

void ui_vendor_image_init() {
  // invalid_id marks a model as not created, which is what ui_vendor_free and ui_vendor_draw test
  // before touching it.
  vendor_panel_model = vendor_icon_model = invalid_id;
  for (vendor_panel_data &p : vendor) {
    p = vendor_panel_data{};
    p.vendor_npc = invalid_id;
    p.vendor_title = -1;
    p.vendor_num_pages = 1;
    p.vendor_showing_stock = true;
  }
}

void ui_vendor_init() {
  vro_model_safe_new(&vendor_panel_model, ui_gfx.ui_material, max_vendor_panel_vertices);
  vro_model_safe_new(&vendor_icon_model, ui_gfx.item_icon_material, max_vendor_icon_vertices);
  for (vendor_panel_data &p : vendor) {
    p.vendor_panel_visible = false;
    p.vendor_npc = invalid_id;
    p.vendor_title = -1;
    p.vendor_item_list = nullptr;
    p.vendor_buyback_list = nullptr;
    p.vendor_page = 0;
    p.vendor_num_pages = 1;
    p.vendor_showing_stock = true;
    p.vendor_currency = 0;
  }
}

void ui_vendor_free() {
  for (uint32_t *id : {&vendor_panel_model, &vendor_icon_model})
    if (*id != invalid_id) vro_model_safe_free(id);
}

bool ui_vendor_is_shown() { return current().vendor_panel_visible; }

// The result points into the player's own data rather than to a copy, so the panel sees changes to
// the list without fetching it again.
uint32_t *player_get_buyback_list() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return nullptr;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT_TEXT(pcd, "pcd")) return nullptr;
  return pcd->buyback;
}

button_definition_data *ui_vendor_get_button(int32_t y) {
  if (!KVT_ASSERT(y >= 0 && y < num_items_per_page)) return nullptr;
  return &current().vendor_slot_buttons[y];
}

void vendor_setup_buttons(uint32_t client_id) {
  vendor_panel_data &p = panel(client_id);
  const int32_t w = px(100), h = px(170);
  // Centres the vendor panel and the 228-unit inventory as one pair with a 4-pixel gap. At a scale
  // of 2 in a view 1280 wide: (1280 - 200 - 456 - 4) / 2 = 310. ui_vendor_draw works out its
  // origin from the same sizes, so a change here must be made there too.
  const int32_t left = (ui_view_width() - w - px(228) - 4) / 2;
  const int32_t bottom = screen_size.y - px(32) - 4;
  const window_definition_data window{vendor_window_id, left, bottom - h, left + w, bottom, nullptr};
  ui_core_window_add(&window);
  const bool gold = p.vendor_currency == 0;
  const int32_t step = px(22);
  for (int32_t i = 0; i < num_items_per_page; i++) {
    button_definition_data &b = p.vendor_slot_buttons[i];
    // Button positions are relative to the window: the first row starts 17 units down and each
    // next one 22 units lower. The id carries the row number, which the handlers recover by
    // subtracting vendor_button_id_start.
    set_button(b, vendor_button_id_start + i, px(7), px(17) + step * i, 16.0f, 16.0f, 1, vendor_left_clicked);
    b.on_mouse_over = vendor_mouse_over;
    b.neighbour_up = i > 0 ? &p.vendor_slot_buttons[i - 1] : nullptr;
    // The last row leads down to the buyback button for gold vendors and nowhere for others;
    // vendor_add_arrow_buttons redirects it to the left arrow when there are arrows.
    b.neighbour_down = i + 1 < num_items_per_page ? &p.vendor_slot_buttons[i + 1]
                       : gold                     ? &p.vendor_buyback_button
                                                  : nullptr;
    b.neighbour_right = grid_button(grid_column_ids[i]);
    ui_core_button_add(&b);
  }
  set_button(p.vendor_close_button, vendor_close_button_id, px(92), px(2), 6.0f, 6.0f, 0, close_left_clicked);
  ui_core_button_add(&p.vendor_close_button);
  if (gold) {
    set_button(p.vendor_buyback_button, vendor_buyback_button_id, px(18), px(156), 64.0f, 9.0f, 0, buyback_clicked);
    p.vendor_buyback_button.neighbour_up = &p.vendor_slot_buttons[num_items_per_page - 1];
    ui_core_button_add(&p.vendor_buyback_button);
  }
  // Must come last: it writes links into the last row and the buyback button, and set_button above
  // would wipe them.
  vendor_add_arrow_buttons(client_id);
}

void vendor_add_arrow_buttons(uint32_t client_id) {
  vendor_panel_data &p = panel(client_id);
  // A single page gets no arrow buttons, although panel_pieces still draws both arrows dimmed.
  if (p.vendor_num_pages == 1) return;
  const bool gold = p.vendor_currency == 0;
  button_definition_data &l = p.vendor_left_button, &r = p.vendor_right_button;
  set_button(l, vendor_left_button_id, px(5), px(146), 9.0f, 9.0f, 0, left_arrow_clicked);
  set_button(r, vendor_right_button_id, px(86), px(146), 9.0f, 9.0f, 0, right_arrow_clicked);
  l.neighbour_up = r.neighbour_up = &p.vendor_slot_buttons[num_items_per_page - 1];
  // For gold vendors the buyback button sits between the arrows, so the sideways path is left
  // arrow, buyback, right arrow; for the others the arrows link straight to each other.
  l.neighbour_right = gold ? &p.vendor_buyback_button : &r;
  r.neighbour_left = gold ? &p.vendor_buyback_button : &l;
  ui_core_button_add(&l);
  ui_core_button_add(&r);
  p.vendor_slot_buttons[num_items_per_page - 1].neighbour_down = &l;
  if (gold) {
    p.vendor_buyback_button.neighbour_left = &l;
    p.vendor_buyback_button.neighbour_right = &r;
  }
}

void ui_vendor_activate(uint32_t npc, int32_t title, uint32_t *item_list, int32_t currency) {
  if (!KVT_ASSERT(title != -1) || !KVT_ASSERT_TEXT(item_list, "item_list")) return;
  const uint32_t c = ui_client_index();
  vendor_panel_data &p = panel(c);
  // Activating while a panel is already open changes nothing: the first vendor and its page stay,
  // and game_start_ui_state is not called a second time.
  if (p.vendor_panel_visible) return;
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
  if (ui_banker_is_active()) ui_banker_close();
  // Set before the inventory is rebuilt or opened, so that ui_vendor_is_shown already answers true
  // during that set-up.
  p.vendor_panel_visible = true;
  if (ui_inventory_open()) {
    ui_core_window_remove(inventory_window_id);
    inventory_setup_buttons();
  } else {
    ui_toggle_inventory();
  }
  p.vendor_npc = npc;
  p.vendor_title = title;
  p.vendor_item_list = item_list;
  p.vendor_buyback_list = player_get_buyback_list();
  if (!KVT_ASSERT_TEXT(p.vendor_buyback_list, "vendor[ client_id ].vendor_buyback_list")) return;
  int32_t last = 0;
  // Finds the position just after the last filled entry, so gaps in the stock still take up rows.
  // If the last filled entry is index 6, last is 7 and the page count is (7 + 5) / 6 = 2; all 16
  // entries give 3.
  for (int32_t i = 0; i < vendor_stock_entries; i++)
    if (item_list[i] != invalid_id) last = i + 1;
  p.vendor_num_pages = (last + num_items_per_page - 1) / num_items_per_page;
  p.vendor_page = 0;
  p.vendor_showing_stock = true;
  p.vendor_currency = currency;
  // Needs the currency and page count set above, since they decide whether the buyback and arrow
  // buttons exist.
  vendor_setup_buttons(c);
  if (controller_is_active()) {
    // Runs after the vendor buttons are set up, because set_button clears the records the
    // inventory links to.
    inventory_link_vendor_buttons();
    inventory_panel[c].controller_hint_id = 3757;
  }
  game_start_ui_state();
}

void ui_vendor_close() {
  vendor_panel_data &p = current();
  if (!p.vendor_panel_visible) return;
  // Cleared before the inventory is toggled below, so ui_vendor_is_shown is already false then and
  // a nested call to this function would return at the guard. The buyback list, currency and stock
  // flag keep their values until the next activation overwrites them.
  p.vendor_panel_visible = false;
  p.vendor_npc = invalid_id;
  p.vendor_title = -1;
  p.vendor_item_list = nullptr;
  p.vendor_page = 0;
  p.vendor_num_pages = 1;
  ui_core_window_remove(vendor_window_id);
  if (ui_inventory_open()) ui_toggle_inventory();
  game_end_ui_state();
}

void player_attempt_mouse_item_selling() {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (!KVT_ASSERT_TEXT(player_get_pcd(player), "pcd")) return;
  // Taken by value, so from_index is still valid after the cursor has been cleared below. An item
  // from any other location stays on the cursor and nothing is sold.
  const player_mouse_data m = player_get_mouse_item(player);
  if (m.item_id == invalid_id) return;
  if (m.from_location == mouse_item_from_inventory) {
    player_clear_mouse_item(player);
    player_attempt_selling(m.from_index);
  } else if (m.from_location == mouse_item_from_ancient) {
    player_clear_mouse_item(player);
    player_attempt_ancient_selling(m.from_index);
  }
}

void vendor_window_left_clicked() {
  vendor_panel_data &p = current();
  if (!KVT_ASSERT(p.vendor_panel_visible)) return;
  // On the buyback list a sale is refused with a sound; a vendor with another currency ignores the
  // click silently.
  if (!p.vendor_showing_stock) {
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  if (p.vendor_currency != 0) return;
  player_attempt_mouse_item_selling();
}

// Handles a click on a row in three ways: on the buyback list it takes the entry back, with an
// unrelated item on the cursor it sells that item, and otherwise it buys.
void vendor_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id >= vendor_button_id_start && button_id < vendor_button_id_start + num_items_per_page))
    return;
  vendor_panel_data &p = current();
  const int32_t r = button_id - vendor_button_id_start;
  if (!p.vendor_showing_stock) {
    player_attempt_buyback(r);
    channel_play(sound_ui_click, 1.0f);
    return;
  }
  // Page 1, row 3 is entry 1 * 6 + 3 = 9. The last page has only four entries, so page 2, row 4
  // gives 16 and is rejected.
  const int32_t index = p.vendor_page * num_items_per_page + r;
  if (index < 0 || index >= vendor_stock_entries || !p.vendor_item_list) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const uint32_t entry = p.vendor_item_list[index];
  const uint32_t held = player_get_mouse_item(player).item_id;
  // An item on the cursor turns the click into a sale when the row is empty or holds another
  // class. If the classes match, the click goes on as a purchase.
  if (held != invalid_id && (entry == invalid_id || item_get_class(entry) != item_get_class(held))) {
    vendor_window_left_clicked();
    return;
  }
  npc_buy_vendor_item(p.vendor_npc, index);
  // The entry is read again because the purchase may have emptied it, and the hover must not keep
  // describing an item that is gone. The pointer is tested again since closing the panel nulls it.
  if (p.vendor_item_list && p.vendor_item_list[index] == invalid_id) ui_clear_hover();
  channel_play(sound_ui_click, 1.0f);
}

// Records the entry under the cursor as the client's hovered item. An empty row returns early and
// leaves the previous hover as it was.
void vendor_mouse_over(int32_t button_id) {
  if (!KVT_ASSERT(button_id >= vendor_button_id_start && button_id < vendor_button_id_start + num_items_per_page))
    return;
  const uint32_t c = ui_client_index();
  vendor_panel_data &p = panel(c);
  const int32_t r = button_id - vendor_button_id_start;
  uint32_t entry = invalid_id;
  if (p.vendor_showing_stock) {
    const int32_t index = p.vendor_page * num_items_per_page + r;
    if (index < 0 || index >= vendor_stock_entries || !p.vendor_item_list) return;
    entry = p.vendor_item_list[index];
  } else if (p.vendor_buyback_list) {
    entry = p.vendor_buyback_list[r];
  }
  if (entry == invalid_id) return;
  ui_selection_data &s = selection[c];
  // The ancient rank and id are reset only when the hover starts or moves to another entry, so
  // staying on one row keeps them.
  if (s.hover_kind == 0 || s.hover_id != (int32_t)entry) {
    current_ancient_rank = -1;
    current_ancient_id = -1;
  }
  s.hover_id = (int32_t)entry;
  s.hover_kind = 4;
}

void close_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == vendor_close_button_id)) return;
  ui_vendor_close();
  channel_play(sound_ui_click, 1.0f);
}

void left_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == vendor_left_button_id)) return;
  vendor_panel_data &p = current();
  if (p.vendor_page > 0) turn_page(p, -1);
}

void right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == vendor_right_button_id)) return;
  vendor_panel_data &p = current();
  // With 2 pages, page 0 passes (1 < 2) and page 1 does not (2 < 2).
  if ((uint32_t)(p.vendor_page + 1) < (uint32_t)p.vendor_num_pages) turn_page(p, 1);
}

void buyback_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == vendor_buyback_button_id)) return;
  const uint32_t c = ui_client_index();
  vendor_panel_data &p = panel(c);
  if (p.vendor_currency != 0) return;
  // Only this flag changes, not vendor_page, so going back to the stock shows the page the player
  // left.
  p.vendor_showing_stock = !p.vendor_showing_stock;
  if (p.vendor_showing_stock) {
    vendor_add_arrow_buttons(c);
    return;
  }
  if (p.vendor_num_pages == 1) return;
  // The buyback list has no pages, so the arrows go and the links pointing at them are undone.
  // Otherwise controller focus could move to a removed button. vendor_add_arrow_buttons restores
  // both on the way back.
  ui_core_button_remove(&p.vendor_left_button);
  ui_core_button_remove(&p.vendor_right_button);
  p.vendor_buyback_button.neighbour_left = p.vendor_buyback_button.neighbour_right = nullptr;
  p.vendor_slot_buttons[num_items_per_page - 1].neighbour_down = &p.vendor_buyback_button;
}

// A negative delta goes back a page. The wheel counts as taken even on the first or last page, as
// long as the cursor is over this window.
bool vendor_mousewheel(int32_t delta) {
  const uint32_t c = ui_client_index();
  vendor_panel_data &p = panel(c);
  if (!p.vendor_panel_visible || mouse_over_window_id(c) != vendor_window_id) return false;
  if (delta < 0) {
    if (p.vendor_page >= 1) turn_page(p, -1);
  } else if ((uint32_t)(p.vendor_page + 1) < (uint32_t)p.vendor_num_pages) {
    turn_page(p, 1);
  }
  return true;
}

// For an unknown code the amount is 0, so ui_vendor_draw shows every price above 0 in red.
int32_t vendor_player_amount(unit *player, int32_t currency) {
  switch (currency) {
    case 0:
      return player_get_gold(player);
    case 1:
      return player_get_event_currency(player, 1);
    case 2:
      return player_get_compost(player);
    case 3:
      return player_get_quartz(player);
    case 4:
      return player_get_heroic_emblems(player);
    case 5:
      return player_get_event_currency(player, 5);
    default:
      return 0;
  }
}

void vendor_item_price(uint32_t item_id, int32_t currency, bool buyback, int32_t *price, int32_t *count) {
  // The defaults, price 0 and count 1, are written before the lookup so both outputs start
  // defined. The class and maximum count are discarded, and buyback matters only for gold.
  int32_t item_class = -1, max_count = 1;
  *price = 0;
  *count = 1;
  if (currency == 0)
    item_get_class_stack_cost_slevel(item_id, &item_class, count, &max_count, price, buyback);
  else
    item_get_currency_class_stack_cost(item_id, currency, &item_class, count, &max_count, price);
}

namespace {

// The panel's pieces: background, page arrows, the buy-back button with gold, the controller focus.
void panel_pieces(const vendor_panel_data &p, uint32_t c, float x0, float y0) {
  const bool stock = p.vendor_showing_stock;
  quad(piece_background, x0, y0, 100.0f * u(), 170.0f * u());
  // Arrows light up only when there is a page to go to and the stock is shown; pages count from 0,
  // so with 3 pages the right arrow dims at page 2.
  const bool left_on = p.vendor_page > 0 && stock;
  const bool right_on = p.vendor_page + 1 < p.vendor_num_pages && stock;
  quad(left_on ? piece_left : piece_left_dimmed, x0 + 5.0f * u(), y0 + 146.0f * u(), 9.0f * u(), 9.0f * u());
  quad(right_on ? piece_right : piece_right_dimmed, x0 + 86.0f * u(), y0 + 146.0f * u(), 9.0f * u(), 9.0f * u());
  if (p.vendor_currency == 0)
    quad(ui_core_get_button_state(&p.vendor_buyback_button) == 0 ? piece_buyback : piece_buyback_lit, x0 + 18.0f * u(),
         y0 + 156.0f * u(), 64.0f * u(), 9.0f * u());
  const button_definition_data *focus = ui_core[c].game_ui_controller_button;
  if (controller_is_active() && focus) {
    // Button ids are distinct, so at most one row gets the frame. With it the panel has at most
    // five quads, which at six vertices each just fills max_vendor_panel_vertices; another piece
    // needs a higher limit.
    for (const button_definition_data &b : p.vendor_slot_buttons)
      if (b.button_id == focus->button_id)
        quad(piece_focus, x0 + (float)b.x, y0 + (float)b.y, (float)b.width, (float)b.height);
  }
}

// One entry's two texts at (x, y): its name with the count (cut to the column), then its price.
void entry_texts(const vendor_panel_data &p, uint32_t e, int32_t price, int32_t n, uint32_t tint, float x, float y,
                 safestring *s) {
  const safestring *name = item_get_name(e);
  if (name)
    safestring_copy(s, name);
  else
    safestring_create_from_char(s, "");
  // The count is added before the cut to 60 units, and characters are dropped from the end, so a
  // long name loses its count first.
  if (n >= 2) {
    safestring_concat_charstr(s, " (");
    safestring_concat_int(s, n);
    safestring_concat_charstr(s, ")");
  }
  while (s->length > 0 && ui_font_pixel_strlen(s, ui_scale) > 60.0f * u()) safestring_truncate(s, s->length - 1);
  ui_font_draw_string(x, y + 2.0f * u(), s, tint, ui_scale, true);
  // A price below 1 shows string 1297 in place of a number. The buffer is reused here, which works
  // because the name has already been drawn.
  if (price >= 1) {
    safestring_create_from_char(s, "");
    safestring_concat_int(s, price);
    const int32_t glyph = p.vendor_currency >= 0 && p.vendor_currency < 6 ? currency_glyphs[p.vendor_currency] : 128;
    ui_font_append_glyph(s, glyph);
    if (n >= 2) safestring_concat_from_id(s, 1106);
  } else {
    safestring_create_from_id(s, 1297);
  }
  ui_font_draw_string(x, y + 4.0f * u() + 16.0f * ui_scale, s, white, ui_scale, true);
}

}  // namespace

void ui_vendor_draw() {
  const uint32_t c = ui_client_index();
  // Both models are emptied before the visibility test, so a closed panel leaves nothing behind
  // from the previous frame.
  for (uint32_t id : {vendor_panel_model, vendor_icon_model})
    if (id != invalid_id) vro_model_reset_vertices(id);
  num_ui_verts = 0;
  vendor_panel_data &p = panel(c);
  if (!p.vendor_panel_visible) return;
  const float view_w = (float)ui_view_width(), view_h = (float)screen_size.y;
  // Rounding and then taking off half a pixel puts the origin on a half-pixel position: 310
  // becomes 309.5.
  const float x0 = std::round((view_w - (228.0f * u() + 100.0f * u() + 4.0f)) * 0.5f) - 0.5f;
  const float y0 = std::round(view_h - 32.0f * u() - 170.0f * u() - 4.0f) - 0.5f;
  const bool stock = p.vendor_showing_stock;
  const bool gold = p.vendor_currency == 0;
  panel_pieces(p, c, x0, y0);
  if (!ui_copy_verts_to_model(vendor_panel_model, max_vendor_panel_vertices,
                              "num_ui_verts <= max_vendor_panel_vertices"))
    return;

  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const int32_t amount = vendor_player_amount(player, p.vendor_currency);
  const uint32_t *list = stock ? p.vendor_item_list : p.vendor_buyback_list;
  if (!KVT_ASSERT_TEXT(list,
                       stock ? "vendor[ client_id ].vendor_item_list" : "vendor[ client_id ].vendor_buyback_list"))
    return;
  const int32_t first = stock ? p.vendor_page * num_items_per_page : 0;
  const int32_t size = stock ? vendor_stock_entries : num_vendor_buyback_slots;
  int32_t count = num_items_per_page;
  // The last page is shorter: page 2 starts at entry 12, leaving 16 - 12 = 4 rows. The buyback
  // list starts at 0 and fills all six.
  if (size - first < count) count = size - first;
  if (first < 0) count = 0;
  // The rows are walked twice: this pass gathers the icon quads for a single copy into the icon
  // model, the later one draws the texts. Both get the price from the same call, so icon and name
  // agree on the tint.
  for (int32_t i = 0; i < count; i++) {
    const uint32_t e = list[first + i];
    if (e == invalid_id) continue;
    int32_t price, n;
    vendor_item_price(e, p.vendor_currency, !stock, &price, &n);
    // A price equal to the amount held still counts as affordable: with 50 held, 50 is white and
    // 51 is red.
    const uint32_t tint = price > amount ? red : white;
    uint32_t icon_tint = tint;
    const box *uvs = item_get_icon_uvs(e, &icon_tint);
    const float y = y0 + (float)(17 + 22 * i) * u();
    if (uvs) ui_add_polys(x0 + 7.0f * u(), y, x0 + 23.0f * u(), y + 16.0f * u(), uvs, tint);
  }
  if (!ui_copy_verts_to_model(vendor_icon_model, max_vendor_icon_vertices, "num_ui_verts <= max_vendor_icon_vertices"))
    return;
  safestring s{};
  for (int32_t i = 0; i < count; i++) {
    const uint32_t e = list[first + i];
    if (e == invalid_id) continue;
    int32_t price, n;
    vendor_item_price(e, p.vendor_currency, !stock, &price, &n);
    entry_texts(p, e, price, n, price > amount ? red : white, x0 + 28.0f * u(), y0 + (float)(17 + 22 * i) * u(), &s);
  }
  if (!KVT_ASSERT_TEXT(p.vendor_title != -1, "vendor[ client_id ].vendor_title != invalid_id")) return;
  // The vendor's own title gives way to string 1117 while the buyback list is shown.
  safestring_create_from_id(&s, (uint32_t)(stock ? p.vendor_title : 1117));
  centred(&s, x0, y0, 6.0f, 82.0f, 7.0f, white);
  if (stock) {
    safestring_create_from_id(&s, 1107);
    // Pages are stored from 0 but shown from 1.
    safestring_concat_int(&s, p.vendor_page + 1);
    safestring_concat_from_id(&s, 1108);
    safestring_concat_int(&s, p.vendor_num_pages);
    centred(&s, x0, y0, 16.0f, 68.0f, 148.0f, white);
  }
  if (gold) {
    // The button's label follows the flag that buyback_clicked flips, so it changes with each
    // click.
    safestring_create_from_id(&s, stock ? 1114 : 1115);
    centred(&s, x0, y0, 18.0f, 64.0f, 158.0f, label_colour);
  }
}
