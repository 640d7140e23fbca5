// Storage panels beside the inventory: the bank (window 121, per-character pages of 30 slots), the
// account vault (window 130: the shared vault, the leveling ancients of every class and the closet
// of cosmetics) and the refrigerator (window 123, eight food slots). Each client has its own record
// of each panel; the panels only route clicks, hovers and uses to the player's container
// operations and draw the slots, they never move items themselves. Geometry is in interface units:
// a unit is ui_scale_x3 pixels, boxes are rounded as floor(units * ui_scale_x3 + 0.5).
//
// Use: ui_banker_init(), ui_vault_init(), ui_refrigerator_init() from ui_init; the three draws
//      each frame from ui_draw; ui_banker_activate() / ui_banker_close() and their kin from the
//      NPC and object interactions and from whatever closes the storage panels.
#pragma once
#include "menus/g_account.h"
#include "ui/g_ui_core.h"
#include "ui/ui_storage_pieces.h"
#include "units/unit_defs.h"

// ---- bank ----------------------------------------------------------------------------------------
constexpr int32_t banker_window_id = 121;
constexpr int32_t banker_button_id_start = 16000;  // slots 16000..16029
constexpr int32_t banker_left_button_id = 16100;
constexpr int32_t banker_right_button_id = 16101;
constexpr int32_t banker_close_button_id = 16102;
constexpr int32_t banker_items_per_page = 30;
constexpr int32_t num_new_banking_pages = 10;  // pages beyond the first 2
constexpr int32_t max_banker_panel_vertices = 198;
constexpr int32_t max_banker_icon_vertices = 180;
constexpr int32_t max_banker_overlay_vertices = 720;

struct banker_panel_data {
  bool banker_visible;
  int32_t banker_page;  // from 0
  int32_t num_pages;    // num_banking_slots / 30
  button_definition_data banker_slot_buttons[banker_items_per_page];
  button_definition_data banker_left_button;
  button_definition_data banker_right_button;
  button_definition_data banker_close_button;
};
extern banker_panel_data banker[4];
extern uint32_t banker_panel_model, banker_icon_model, banker_overlay_model;

// Image set-up: models unset, every record zero.
void ui_banker_image_init();
// Creates the three models; every client's bank closed on page 0.
void ui_banker_init();
void ui_banker_free();
// Opens and closes the current client's bank; whether it is shown; the page (0..11) it shows.
void ui_banker_activate();
void ui_banker_close();
bool ui_banker_is_active();
int32_t ui_banker_get_page();
// The current client's bank slot button n the inventory links its grid to; null (reported)
// outside 0..29.
button_definition_data *ui_banker_get_slot_button(int32_t n);
// The wheel over the bank; true when taken.
bool banker_mousewheel(int32_t delta);
// Builds the current client's bank models and texts for this frame (nothing while closed).
void ui_banker_draw();
// Adds window 121, the 30 slot buttons, the close button and both arrows of a client.
void banker_setup_buttons(uint32_t client);
// The current player's num_banking_slots (0, reported, without a player).
int32_t player_get_num_bank_slots();
// Hover and use of a bank slot (0 .. num_banking_slots - 1) of the current player.
void player_mouse_over_bank(int32_t slot);
bool player_operate_bank_item(int32_t slot);
// Button callbacks.
void banker_left_clicked(int32_t button_id, bool shift);
void banker_right_clicked(int32_t button_id, bool shift);
void banker_mouse_over(int32_t button_id);
bool banker_operate_item(int32_t button_id);
void banker_close_left_clicked(int32_t button_id, bool shift);
void banker_left_arrow_clicked(int32_t button_id, bool shift);
void banker_right_arrow_clicked(int32_t button_id, bool shift);

// ---- account vault -------------------------------------------------------------------------------
constexpr int32_t vault_window_id = 130;
constexpr int32_t vault_button_id_start = 14000;    // 14000..14029
constexpr int32_t ancient_button_id_start = 14100;  // 14100..14104
constexpr int32_t closet_button_id_start = 14200;   // 14200..14229
constexpr int32_t vault_left_button_id = 14300;
constexpr int32_t vault_right_button_id = 14301;
constexpr int32_t vault_close_button_id = 14302;
constexpr int32_t num_closet_buttons = 30;
constexpr int32_t num_vault_pages = 13;
constexpr int32_t max_vault_panel_vertices = 198;
constexpr int32_t max_vault_icon_vertices = 180;
constexpr int32_t max_vault_overlay_vertices = 720;

struct vault_panel_data {
  bool vault_visible;
  int32_t vault_page;  // 0 vault, 1..8 class ancients, 9..12 closet
  button_definition_data vault_slot_buttons[num_vault_slots];
  button_definition_data vault_ancient_buttons[num_leveling_ancient_items];
  button_definition_data closet_buttons[num_closet_buttons];
  button_definition_data vault_left_button;
  button_definition_data vault_right_button;
  button_definition_data vault_close_button;
};
extern vault_panel_data vault[4];
extern uint32_t vault_panel_model, vault_icon_model, vault_overlay_model;

void ui_vault_image_init();
void ui_vault_init();
void ui_vault_free();
void ui_vault_draw();
// Opens and closes (nothing when closed) the current client's vault.
void ui_vault_activate();
void ui_vault_close();
// Whether the current client's vault is shown (two names, one answer).
bool ui_vault_is_open();
bool ui_vault_is_active();
// The item class of closet bit `flag` (a single bit) of page 9 hats, 10 backs, 11 outfits, 12 pets;
// 0 for another page, 0 (reported) for a bit outside the page's table.
int32_t cosmetic_flag_to_item_class(int32_t page, uint32_t flag);
// The number of closet cosmetics of page 9..12 (0 for another page) and the page's unlock word.
int32_t closet_page_size(int32_t page);
uint32_t closet_unlock_word(int32_t page);
// The hover popup of a leveling ancient (hover kind 8); -1 is a locked one.
void vault_ancient_fill_popup(int32_t item_class);
// The hover popup of a closet cosmetic (hover kind 9): the class's name in cyan, centred.
void closet_fill_popup(int32_t item_class);
// The current client's vault buttons the inventory links its grid to: item n, ancient n, closet n;
// null (reported) outside their counts.
button_definition_data *ui_vault_get_item_button(int32_t n);
button_definition_data *ui_vault_get_ancient_button(int32_t n);
button_definition_data *ui_vault_get_closet_button(int32_t n);
// The page arrows.
void vault_left_arrow_clicked(int32_t button_id);
void vault_right_arrow_clicked(int32_t button_id);
void vault_setup_arrow_buttons(uint32_t client);
void vault_add_slot_buttons(uint32_t client);
void vault_add_ancient_buttons(uint32_t client);
void add_closet_buttons(uint32_t client, int32_t n);
void player_mouse_over_vault(int32_t slot);
bool player_operate_vault_item(int32_t slot);
void player_attempt_identify_vault(int32_t slot);
void player_attempt_enchant_vault(int32_t slot);
void player_mouse_over_vault_ancient(int32_t character_class, int32_t rank);
void vault_left_clicked(int32_t button_id, bool shift);
void vault_right_clicked(int32_t button_id, bool shift);
void vault_mouse_over(int32_t button_id);
bool vault_operate_item(int32_t button_id);
void vault_close_left_clicked(int32_t button_id, bool shift);
void vault_ancient_left_clicked(int32_t button_id, bool shift);
void vault_ancient_right_clicked(int32_t button_id, bool shift);
void vault_ancient_mouse_over(int32_t button_id);
void closet_left_clicked(int32_t button_id, bool shift);
void closet_right_clicked(int32_t button_id, bool shift);
void closet_mouse_over(int32_t button_id);

// ---- refrigerator --------------------------------------------------------------------------------
constexpr int32_t refrigerator_window_id = 123;
constexpr int32_t refrigerator_button_id_start = 18000;  // 18000..18007
constexpr int32_t refrigerator_close_button_id = 18101;
constexpr int32_t refrigerator_items_per_page = 8;
constexpr int32_t max_refrigerator_panel_vertices = 6;
constexpr int32_t max_refrigerator_icon_vertices = 48;
constexpr int32_t max_refrigerator_overlay_vertices = 192;

struct refrigerator_panel_data {
  bool visible;
  button_definition_data slot_buttons[refrigerator_items_per_page];
  button_definition_data close_button;
};
extern refrigerator_panel_data refrigerator[4];
extern uint32_t refrigerator_panel_model, refrigerator_icon_model, refrigerator_overlay_model;

void ui_refrigerator_image_init();
void ui_refrigerator_init();
void ui_refrigerator_free();
void ui_refrigerator_draw();
// Opens and closes (nothing when closed) the current client's refrigerator; whether it is shown.
void ui_refrigerator_activate();
void ui_refrigerator_close();
bool ui_refrigerator_is_active();
// The current client's refrigerator slot button n the inventory links its grid to; null
// (reported) outside 0..7.
button_definition_data *ui_refrigerator_get_slot_button(int32_t n);
void refrigerator_setup_buttons();
void player_mouse_over_refrigerator(int32_t slot);
bool player_operate_refrigerator_item(int32_t slot);
void refrigerator_left_clicked(int32_t button_id, bool shift);
void refrigerator_right_clicked(int32_t button_id, bool shift);
void refrigerator_mouse_over(int32_t button_id);
bool refrigerator_operate_item(int32_t button_id);
void refrigerator_close_left_clicked(int32_t button_id, bool shift);

// ---- shared by the three panels ------------------------------------------------------------------
