// The game mode's mouse and keyboard handlers: each makes its client current and offers the
// event to the in-game menu, then the interface, then the player. Keys are the configuration's
// bindings; a key matching several bindings acts on each of them in table order.
#include "game/g_game_input.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_pickup.h"
#include "native/native_input.h"
#include "native/native_keys.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_porting.h"
#include "player/g_player_skills.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_vendor.h"
#include "units/g_client.h"
#include "units/g_units.h"

namespace {

// Turns raw mouse and keyboard events into actions on one client, chosen per event and left in
// game_globals.client for the helpers to read. The client's game state picks the branch, and for
// mouse buttons and the wheel the first handler that returns true ends the event. Held keys become
// bits and latches on the client at key-down, which stay until key-up clears them, so the game
// step can read them between events. Client selection must succeed before anything here reads the
// state.
constexpr uint32_t modifier_shift = 4;
constexpr int32_t vault_window_id = 130;
constexpr int32_t string_directional_dig_on = string_id_msg_directional_dig_on;
constexpr int32_t string_directional_dig_off = string_id_msg_directional_dig_off;

// Pairs a binding with its held-key bit. The member pointer is resolved against config at each
// event, so a changed binding counts from the next key press.
struct key_flag_binding {
  int32_t config_data::*key;
  uint32_t flag;
};
// clang-format off
constexpr key_flag_binding movement_keys[] = {
  {&config_data::key_move_left, key_flag_left},   {&config_data::key_move_right, key_flag_right},
  {&config_data::key_move_up, key_flag_up},       {&config_data::key_crouch, key_flag_crouch},
  {&config_data::key_jump, key_flag_jump},        {&config_data::key_shift, key_flag_shift},
  {&config_data::key_ctrl, key_flag_ctrl},
};
// The row is the slot and the two columns are its main and alternate key. binding_keys sends rows
// 0 to 5 to the hotbar selection and rows 6 to 11 to ancients 0 to 5.
constexpr int32_t config_data::*hotbar_keys[12][2] = {
  {&config_data::key_hotbar_1, &config_data::key_hotbar_alt_1},   {&config_data::key_hotbar_2, &config_data::key_hotbar_alt_2},
  {&config_data::key_hotbar_3, &config_data::key_hotbar_alt_3},   {&config_data::key_hotbar_4, &config_data::key_hotbar_alt_4},
  {&config_data::key_hotbar_5, &config_data::key_hotbar_alt_5},   {&config_data::key_hotbar_6, &config_data::key_hotbar_alt_6},
  {&config_data::key_hotbar_7, &config_data::key_hotbar_alt_7},   {&config_data::key_hotbar_8, &config_data::key_hotbar_alt_8},
  {&config_data::key_hotbar_9, &config_data::key_hotbar_alt_9},   {&config_data::key_hotbar_10, &config_data::key_hotbar_alt_10},
  {&config_data::key_hotbar_11, &config_data::key_hotbar_alt_11}, {&config_data::key_hotbar_12, &config_data::key_hotbar_alt_12},
};
// clang-format on

bool is_key(int32_t binding, unsigned key) { return binding != 0 && (unsigned)binding == key; }

// Dereferences the current client unchecked, so callers need one selected first.
int32_t state() { return game_globals.client->game_state; }

// Reads the live keyboard state, not config's Ctrl binding, so rebinding that key does not move
// the zoom. With no key table, Ctrl counts as not held.
bool ctrl_held() {
  const uint8_t *keys = KVT_input_keys();
  return keys && (keys[KVT_SCANCODE_LCTRL] || keys[KVT_SCANCODE_RCTRL]);
}

// The mouse test runs first, and its result decides whether the click sounds and selects; a click
// it rejects does nothing.
void menu_left_click() {
  if (ui_menu_mousemove()) {
    channel_play(sound_ui_click, 1.0f);
    ui_menu_select();
  }
}

// Offers the wheel to one panel after another and stops at the first that takes it. The hotbar
// gets it only when none of them did, so a scrolled list does not also change the held slot.
void wheel_in_window(int32_t delta) {
  if (crafting_mousewheel(delta) || inventory_mousewheel(delta) || banker_mousewheel(delta) ||
      vendor_mousewheel(delta) || survival_panel_mousewheel(delta))
    return;
  // A rank of -1 means no ancient tree is shown; any other value claims the wheel ahead of the
  // panels below.
  if (current_ancient_rank != -1) {
    item_change_ancient_page(delta);
    return;
  }
  if (story_log_mousewheel(delta) || achievement_panel_mousewheel(delta)) return;
  // An open vault is not enough: the mouse must also be over its window, otherwise the wheel falls
  // through to the hotbar.
  if (ui_vault_is_open() && ui_core_mouse_window_id() == vault_window_id) {
    if (delta < 0)
      vault_left_arrow_clicked(14300);
    else
      vault_right_arrow_clicked(14301);
    return;
  }
  player_wheel_hotbar_selection(delta);
}

// One press does one thing. Cancelling a cursor use consumes it, so a second press is needed to
// reach the menu or close a window. With no menu active, an open window is closed, while plain
// play goes to the pause menu.
void escape_key() {
  const int32_t s = state();
  if (s != game_state_window_open && s != game_state_playing && s != game_state_menu_paused) return;
  if (item_cancel_cursor_use()) return;
  if (s == game_state_menu_paused && ui_menu_is_active())
    game_end_pause_menu();
  else if (s == game_state_window_open && ui_menu_is_active())
    game_end_pause_menu();
  else if (s == game_state_window_open)
    game_close_any_ui();
  else
    game_save_state_pre_menu_pause();
}

// These compare against fixed key codes, not bindings, and run before the caller's game state
// check, so they work in every state once a client is selected.
void fixed_keys(unsigned key) {
  if (key == KVT_KEY_F1) debug_overlay = !debug_overlay;
  if (key == KVT_KEY_F2) debug_show_dps = !debug_show_dps;
  if (key == KVT_KEY_F3) debug_show_log = !debug_show_log;
  if (key == KVT_KEY_HOME) config.camera_dist = game_home_camera_dist(screen_size.x, screen_size.y, num_views);
}

// Each direction joins its two bindings in one test, so a key bound to both still moves the menu a
// single entry.
void menu_keys(unsigned key) {
  if (is_key(config.key_minimap_up, key) || is_key(config.key_move_up, key)) ui_menu_up();
  if (is_key(config.key_minimap_down, key) || is_key(config.key_crouch, key)) ui_menu_down();
  if (is_key(config.key_enter, key)) ui_menu_select();
}

// Only sets bits, so a repeated key-down changes nothing; appmode_game_keyup clears them.
void player_keys(unsigned key) {
  for (const key_flag_binding &b : movement_keys)
    if (is_key(config.*b.key, key)) game_globals.client->key_flags |= b.flag;
  if (is_key(config.key_recharge, key)) player_recharge();
  if (is_key(config.key_sleep, key)) {
    item_cancel_cursor_use();
    player_hit_sleep_button();
  }
  if (is_key(config.key_recall, key)) player_attempt_recall();
}

// Unlike Escape, cancelling a cursor use does not consume the press here. The attempts then run in
// order, and harvesting is tried only when selection, interface and seeds all declined.
void interact_key() {
  item_cancel_cursor_use();
  if (ui_selection_lbutton()) return;
  if (ui_core_operate()) return;
  if (player_operate_hotbar_seeds(true)) return;
  player_attempt_rapid_harvest();
}

void binding_keys(unsigned key) {
  for (int32_t slot = 0; slot < 12; slot++) {
    if (!is_key(config.*hotbar_keys[slot][0], key) && !is_key(config.*hotbar_keys[slot][1], key)) continue;
    item_cancel_cursor_use();
    // Slot 7, the eighth row, becomes ancient 1.
    if (slot < 6)
      player_set_hotbar_selection(slot, true);
    else
      player_use_hotbar_ancient(slot - 6);
  }
  if (is_key(config.key_interact, key)) interact_key();
  if (is_key(config.key_inventory, key) || is_key(config.key_inventory_alt, key)) ui_toggle_inventory();
  if (is_key(config.key_crafting, key) || is_key(config.key_crafting_alt, key)) ui_crafting_toggle();
  if (is_key(config.key_survival, key)) ui_survival_panel_toggle();
  if (is_key(config.key_story_log, key)) ui_story_log_activate();
  if (is_key(config.key_achievement_panel, key)) ui_achievement_panel_toggle();
  if (is_key(config.key_quest_log, key)) {
    // Only dialog state 2 makes the key close the dialog; every other state opens the quest log.
    if (ui_quest_dialog_state() == 2)
      ui_quest_dialog_close();
    else
      ui_quest_open();
  }
  if (is_key(config.key_directional_dig, key)) toggle_directional_dig();
  if (is_key(config.key_minimap, key) || is_key(config.key_minimap_alt, key)) {
    item_cancel_cursor_use();
    ui_map_toggle();
  }
}

}  // namespace

// With two views each gets half the width, so 1920 by 1080 is measured as 960 by 1080.
float game_home_camera_dist(int32_t width, int32_t height, int32_t views) {
  return home_camera_dist(views == 2 ? width / 2 : width, height);
}

// Replaces whatever client was current. When the input layer names none, the first occupied slot
// of kind single or first is used; on failure the current client stays null, so handlers must
// return at once.
bool game_select_mouse_client() {
  game_globals.client = KVT_input_select_client();
  if (!game_globals.client) {
    for (client_data &c : client) {
      if (c.player_id == invalid_id) continue;
      if (c.client_kind == client_kind_single || c.client_kind == client_kind_first) {
        game_globals.client = &c;
        break;
      }
    }
  }
  return KVT_ASSERT(game_globals.client);
}

void appmode_game_mousemove(int x, int y, unsigned) {
  if (!game_select_mouse_client()) return;
  // Stored before the state check, so the cursor position stays current even when the event goes
  // no further.
  cursor_set_position(x, y);
  if (state() == game_state_none) return;
  if (game_state_process_ui_input()) {
    ui_core_refresh_mouse();
    if (ui_menu_is_active()) {
      ui_menu_mousemove();
      return;
    }
  }
  inventory_bar_mousemove(x, y);
}

void process_lbutton(bool down, uint32_t modifiers) {
  const int32_t s = state();
  if (s == game_state_none) return;
  const bool ui_state = s != game_state_playing;
  // An active menu swallows the release as well, so neither half of the click reaches the windows
  // or the player.
  if (ui_state && ui_menu_is_active()) {
    if (down) menu_left_click();
    return;
  }
  if (inventory_bar_lbutton(down) || ui_core_lbutton(down, modifiers) || item_cancel_cursor_use()) return;
  if (s == game_state_playing) {
    if (down)
      player_start_left_button();
    else
      player_end_left_button();
    return;
  }
  // Outside plain play, a press starts the player's action only when the mouse is over no window
  // (-1). Any other event that gets here ends it.
  if (down && ui_core_mouse_window_id() == -1)
    player_start_left_button();
  else
    player_end_left_button();
}

void process_rbutton(bool down, uint32_t modifiers) {
  const int32_t s = state();
  if (s != game_state_window_open && s != game_state_playing && s != game_state_menu_paused) return;
  // The held bit is updated before the interface can take the event; otherwise a release over a
  // window would leave the button marked as held.
  if (down)
    game_globals.client->key_flags |= key_flag_right_button;
  else
    game_globals.client->key_flags &= ~key_flag_right_button;
  if (item_cancel_cursor_use() || ui_core_rbutton(down, modifiers)) return;
  // Shift arrives as bit 4 of the modifiers: a value of 5 has it set, 3 does not.
  if (down && !game_is_ui_state()) ui_selection_rbutton((modifiers & modifier_shift) != 0);
}

void appmode_game_lbutton(bool down, unsigned modifiers) {
  if (game_select_mouse_client()) process_lbutton(down, modifiers);
}

void appmode_game_rbutton(bool down, unsigned modifiers) {
  if (game_select_mouse_client()) process_rbutton(down, modifiers);
}

void appmode_game_mousewheel(int delta) {
  if (game_select_mouse_client()) handle_mousewheel(delta);
}

// Ctrl is tested before the game state, so zooming works in every state and never scrolls a panel.
// Each unit of delta moves the camera by 0.5: from 41.5, a delta of 1 gives 42 and is clamped back
// to 41.5.
void handle_mousewheel(int32_t delta) {
  if (ctrl_held()) {
    config.camera_dist += (float)delta * 0.5f;
    if (config.camera_dist < camera_dist_min) config.camera_dist = camera_dist_min;
    if (config.camera_dist > camera_dist_max) config.camera_dist = camera_dist_max;
    return;
  }
  const int32_t s = state();
  if (s == game_state_window_open) {
    wheel_in_window(delta);
  } else if (s == game_state_playing) {
    if (crafting_mousewheel(delta)) return;
    if (current_ancient_rank != -1)
      item_change_ancient_page(delta);
    else
      player_wheel_hotbar_selection(delta);
  }
}

void appmode_game_keydown(unsigned key) {
  if (!game_select_mouse_client()) return;
  if (is_key(config.key_escape, key)) escape_key();
  fixed_keys(key);
  // Read after escape_key, which may have changed it, so the rest of the handler follows the new
  // state.
  const int32_t s = state();
  if (s == game_state_none) return;
  if (ui_menu_is_active()) {
    menu_keys(key);
    return;
  }
  // Movement, recharge, sleep and recall need an open window or plain play; the panel and hotbar
  // bindings below also run in other states, such as dead.
  if (s == game_state_window_open || s == game_state_playing) player_keys(key);
  binding_keys(key);
  client_data *c = game_globals.client;
  // Checked after binding_keys, so a key that toggles the map is judged by the state the toggle
  // left. The flags are held state: try_map_scrolling moves the map by 5 for each step while they
  // are set.
  if (ui_map_state(c->client_id) != 0) {
    if (is_key(config.key_minimap_up, key)) c->map_scroll[0] = 1;
    if (is_key(config.key_minimap_down, key)) c->map_scroll[1] = 1;
  }
}

// Has no state or menu check on purpose of the held flags: a key pressed in play and released
// under a menu must still clear its bit, or the player would keep moving.
void appmode_game_keyup(unsigned key) {
  if (!game_select_mouse_client()) return;
  client_data *c = game_globals.client;
  for (const key_flag_binding &b : movement_keys)
    if (is_key(config.*b.key, key)) c->key_flags &= ~b.flag;
  if (is_key(config.key_interact, key)) c->key_flags &= ~(key_flag_repeat_planting | key_flag_rapid_harvest);
  if (is_key(config.key_sleep, key)) c->sleep_latch = false;
  if (is_key(config.key_minimap_up, key)) c->map_scroll[0] = 0;
  if (is_key(config.key_minimap_down, key)) c->map_scroll[1] = 0;
}

void appmode_game_char(unsigned) {}

void player_quick_sleep(int32_t) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  if (!check_sleep_ok(player)) return;
  // Sleep starts before the pcd fields are written, so the values below are the ones that stand.
  // Without a pcd the player still sleeps, with those fields left as start_sleep had them.
  start_sleep(player);
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return;
  pcd->sleep_rate = 4;
  pcd->sleep_offset = vector2d{0.0f, 0.0f};
  pcd->sleep_angle = player->forces.x;
}

void player_hit_sleep_button() {
  if (!KVT_ASSERT(game_globals.client)) return;
  client_data *c = game_globals.client;
  // Repeated key-downs stop here while the latch is set; without it, a held key could wake the
  // player it had just put to sleep. Key-up clears it.
  if (c->sleep_latch) return;
  if (player_is_asleep()) {
    player_end_sleep();
  } else {
    // The client id is checked before it indexes the selection table; an id out of range counts as
    // nothing selected and leads to sleeping on the spot.
    const uint32_t selected = c->client_id < max_clients ? selection[c->client_id].unit_id : invalid_id;
    if (selected != invalid_id && ui_selected_in_range(false)) {
      unit *u = unit_from_id(selected);
      if (!KVT_ASSERT(u)) return;
      if (u->unit_type == unit_type_object && u->unit_class == object_class_bed) {
        ui_selection_lbutton();
        return;
      }
    }
    player_quick_sleep(0);
  }
  c->sleep_latch = true;
}

// The ancient skill tree's rank moves by delta, kept within 0 .. the item's ranks - 1.
void item_change_ancient_page(int32_t delta) {
  // The lower bound is applied before the item checks, so rank 0 with delta -1 stays 0 even if a
  // check returns early.
  current_ancient_rank = current_ancient_rank + delta < 0 ? 0 : current_ancient_rank + delta;
  if (!KVT_ASSERT_TEXT(current_ancient_id != -1, "current_ancient_id != invalid_id")) return;
  unit *item = unit_from_id(current_ancient_id);
  if (!KVT_ASSERT(item)) return;
  if (!KVT_ASSERT(item->unit_type == unit_type_item)) return;
  const item_definition_data *row = item_get_definition(item);
  // With 5 ranks the last is 4, so moving up from 4 gives 5 and is set back to 4. Without a
  // definition there is no upper limit to apply.
  if (row && current_ancient_rank > row->ancient_ranks - 1) current_ancient_rank = row->ancient_ranks - 1;
}

void toggle_directional_dig() {
  if (!KVT_ASSERT(game_globals.client)) return;
  client_data *c = game_globals.client;
  c->direction_dig = !c->direction_dig;
  // Placed 48 pixels above the bottom edge: on a 1080 high screen, y is 1032.
  const vector2d location{8.0f, (float)(screen_size.y - 48)};
  ui_message_add_id_at_location(&location, c->direction_dig ? string_directional_dig_on : string_directional_dig_off,
                                0xFFFFFF00u, 2);
}
