// Vendor panel: the per-client trade window (window 120) a town vendor opens left of the inventory
// panel: the stock six rows a page, each row an icon, a name and a price in the vendor's currency,
// and for gold vendors the buyback list of the player's last six sales. Clicks are handed to the
// player's trade operations; the panel only decides which one and shows prices.
//
// Use: ui_vendor_init() from ui_init; ui_vendor_activate(...) from the NPC interaction;
//      ui_vendor_draw() each frame; ui_vendor_close() from whatever takes its place.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

struct unit;

constexpr int32_t vendor_stock_entries = 16;
constexpr int32_t num_vendor_buyback_slots = 6;
constexpr int32_t num_items_per_page = 6;
constexpr int32_t vendor_window_id = 120;
constexpr int32_t vendor_button_id_start = 15000;
constexpr int32_t vendor_left_button_id = 15100;
constexpr int32_t vendor_right_button_id = 15101;
constexpr int32_t vendor_close_button_id = 15102;
constexpr int32_t vendor_buyback_button_id = 15103;
constexpr int32_t max_vendor_panel_vertices = 30;
constexpr int32_t max_vendor_icon_vertices = 36;

// One client's panel. Invariant: while visible, vendor_item_list and vendor_buyback_list are set
// and window 120 holds pointers into the button records.
struct vendor_panel_data {
  bool vendor_panel_visible;
  uint32_t vendor_npc;            // invalid_id when closed
  int32_t vendor_title;           // string id, -1 when closed
  uint32_t *vendor_item_list;     // 16 entries (the NPC's stock), null when closed
  uint32_t *vendor_buyback_list;  // 6 entries (the player's buyback list)
  int32_t vendor_page;
  int32_t vendor_num_pages;
  bool vendor_showing_stock;
  int32_t vendor_currency;  // 0 gold .. 5
  button_definition_data vendor_slot_buttons[num_items_per_page];
  button_definition_data vendor_left_button;
  button_definition_data vendor_right_button;
  button_definition_data vendor_close_button;
  button_definition_data vendor_buyback_button;
};
extern vendor_panel_data vendor[4];
extern uint32_t vendor_panel_model, vendor_icon_model;

// Opens the vendor panel for the current client: the NPC's id, its title string, its stock list and
// the currency kind 0..5.
void ui_vendor_activate(uint32_t npc_id, int32_t title_string_id, uint32_t *item_list, int32_t currency);
// Closes the current client's vendor panel (nothing when closed).
void ui_vendor_close();
// Whether the current client's vendor panel is shown.
bool ui_vendor_is_shown();
// The current client's vendor slot button n the inventory links its grid to; null (reported)
// outside 0..5.
button_definition_data *ui_vendor_get_button(int32_t n);
// The wheel over the panel; true when taken.
bool vendor_mousewheel(int32_t delta);
// Image set-up: models unset, every record closed.
void ui_vendor_image_init();
// Creates the two models; every record closed on the stock, page 0 of 1, gold.
void ui_vendor_init();
void ui_vendor_free();
// Adds window 120 and its buttons for a client.
void vendor_setup_buttons(uint32_t client_id);
void vendor_add_arrow_buttons(uint32_t client_id);
// Sells the item on the cursor (gold vendors, stock shown); the error sound on the buyback list.
void vendor_window_left_clicked();
void vendor_left_clicked(int32_t button_id, bool shift);
void vendor_mouse_over(int32_t button_id);
void close_left_clicked(int32_t button_id, bool shift);
void left_arrow_clicked(int32_t button_id, bool shift);
void right_arrow_clicked(int32_t button_id, bool shift);
void buyback_clicked(int32_t button_id, bool shift);
// Sells the cursor's item from its inventory or ancient-bar slot.
void player_attempt_mouse_item_selling();
// The current client's player's buyback list; null (reported) without one.
uint32_t *player_get_buyback_list();
// The price of an item in a currency and its stack count (1 for a class that does not stack).
void vendor_item_price(uint32_t item_id, int32_t currency, bool buyback, int32_t *price, int32_t *count);
// The player's amount of a currency code (0 for a code above 5).
int32_t vendor_player_amount(unit *player, int32_t currency);
// Builds the current client's two models and texts for this frame.
void ui_vendor_draw();
