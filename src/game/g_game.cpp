// Game flow: the game mode's row of the app-mode table, and each client's game state with its
// transitions (pause menu, windows, leaving the game).
#include "game/g_game.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/gdi_main.h"
#include "game/g_game_controller.h"
#include "game/g_game_frame.h"
#include "game/g_game_input.h"
#include "game/g_game_start.h"
#include "game/g_loading.h"
#include "game/g_save_load.h"
#include "gfx/vro_material.h"
#include "gfx/vro_view.h"
#include "native/native_input.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "units/g_client.h"

namespace {

// Connects the game and loading modes to their handlers and moves a client's game_state between
// playing, paused, window open, town transfer and none. Two states are remembered separately:
// paused_state for the pause and utility menus, window_state for windows. A menu opened over a
// window can therefore return to the window, and the window to play. The start functions store the
// old state before changing it, and the matching end functions put it back. Leaving the game sets
// the state to none and then switches the app mode.
constexpr int32_t pause_menu_title = 65;
// The order must match pause_entry, whose values are positions in this list: entry 1 shows string
// 67 and saves.
constexpr int32_t pause_menu_entries[4] = {66, 67, 68, 69};
enum pause_entry : int32_t { pause_resume = 0, pause_save = 1, pause_main_menu = 2, pause_quit = 3 };
constexpr int32_t town_transfer_menu_title = 3569;
constexpr int32_t town_transfer_menu_entries[1] = {3570};
constexpr int game_start_town_transfer_flag = 0;  // of game_start_flags: the character moves to the account town

int32_t views_drawn() { return num_views; }

// The window was cut to the desktop's size: the camera's home distance and the interface scale
// follow the new size.
void window_cut_to_desktop(int32_t width, int32_t height) {
  config.camera_dist = home_camera_dist(width, height);
  ui_set_scale_from_resolution(width, height);
}

// The drawing engine's questions to the game: the views shown, the interface scale, the map.
void install_drawing_imports() {
  vro_view_imports.num_views = views_drawn;
  vro_view_imports.window_shrunk = window_cut_to_desktop;
  vro_material_imports.map_display_values = ui_map_get_display_values;
}

// Callers treat null as nothing to do, so a call without a client is reported by the assert and
// then ignored.
client_data *current() { return KVT_ASSERT(game_globals.client) ? game_globals.client : nullptr; }

void pause_menu_select(client_data *, int32_t entry) {
  switch (entry) {
    case pause_resume:
      game_end_pause_menu();
      break;
    case pause_save:
      // Saving comes first, while the client is still in the paused state; the menu closes
      // afterwards.
      game_save(false, false);
      game_end_pause_menu();
      break;
    case pause_main_menu:
      // The pause ends before the request to leave, so if the network session takes that request,
      // the client is already back in its former state.
      game_end_pause_menu();
      game_return_to_mainmenu();
      break;
    case pause_quit:
      game_force_shutdown();
      // Leaving has set the state to none, which game_end_pause_menu would reject with its assert,
      // so the menu is closed directly.
      ui_menu_close();
      break;
    default:  // no entry under the pointer: resume
      game_end_pause_menu();
      break;
  }
}

// Reads the client without a check, so the caller must have made sure there is one. The restored
// state may be an open window, and the cursor follow is updated only when play resumes.
void game_restore_state_post_menu_pause() {
  client_data *c = game_globals.client;
  c->game_state = c->paused_state;
  if (c->game_state == game_state_playing) player_update_cursor_follow();
}

// The states between which windows may open and close; a dead client, a town transfer or no
// running game is refused.
bool is_active_or_ui(int32_t state) {
  return state == game_state_window_open || state == game_state_playing || state == game_state_menu_paused;
}

// Leaves the game mode for another app mode, unless the network session takes the request.
void game_leave(int quit_kind, int32_t mode) {
  // When the session takes the request, state and app mode stay as they are.
  if (KVT_input_net_quit(quit_kind)) return;
  client_data *c = current();
  if (!c) return;
  c->game_state = game_state_none;
  set_app_mode(mode);
}

}  // namespace

void g_game_image_init() {
  install_drawing_imports();
  app_mode_data &game = app_mode_table[appmode_game];
  game.exit = appmode_game_exit;
  game.frame = appmode_game_frame;
  game.mouse_move = appmode_game_mousemove;
  game.left_button = appmode_game_lbutton;
  game.right_button = appmode_game_rbutton;
  game.wheel = appmode_game_mousewheel;
  game.key_down = appmode_game_keydown;
  game.key_up = appmode_game_keyup;
  game.character = appmode_game_char;
  game.controller_axis = appmode_game_controller_axis;
  game.controller_button = appmode_game_controller_button;
  app_mode_data &loading = app_mode_table[appmode_loading];
  loading.enter = loading_gfx_new;
  loading.exit = loading_gfx_free;
  loading.frame = appmode_loading_frame;
  // Marks the loading screen's objects as not yet made; the -1 values below likewise mean that
  // nothing is selected.
  loading_picture_texture = loading_picture_material = loading_picture_model = invalid_id;
  loading_bar_material = loading_bar_model = invalid_id;
  current_ancient_rank = -1;
  current_ancient_id = invalid_id;
  active_panel_id = -1;
  b_button_selected_id = -1;
}

// Not the opposite of game_is_active: a paused client, or no client at all, makes both false.
bool game_is_inactive() {
  client_data *c = current();
  return c && c->game_state == game_state_none;
}

bool game_is_active() {
  client_data *c = current();
  return c && c->game_state == game_state_playing;
}

bool game_state_process_ui_input() {
  client_data *c = current();
  if (!c) return false;
  const int32_t s = c->game_state;
  // Wider than game_is_ui_state: a dead client and one in town transfer also take interface input
  // without counting as a window or pause.
  return s == game_state_window_open || s == game_state_menu_paused || s == game_state_dead ||
         s == game_state_town_transfer;
}

bool game_is_ui_state() {
  client_data *c = current();
  return c && (c->game_state == game_state_window_open || c->game_state == game_state_menu_paused);
}

void game_save_state_pre_menu_pause() {
  client_data *c = current();
  // A second call with a menu up must not go on: it would store menu_paused as the state to return
  // to, and resuming would stay paused.
  if (!c || ui_menu_is_active()) return;
  if (platform_kind == 2) {
    game_start_utility_menu();
    return;
  }
  c->paused_state = c->game_state;
  c->game_state = game_state_menu_paused;
  ui_init_menu(pause_menu_title, -1, pause_menu_entries, 4, pause_menu_select);
}

// No earlier state is stored, so game_end_pause_menu cannot end this one; the way out is through
// town_transfer_menu_select. Clearing key_flags drops keys still held when the menu appears.
void game_start_town_transfer() {
  client_data *c = current();
  if (!c) return;
  c->key_flags = 0;
  c->game_state = game_state_town_transfer;
  game_globals.uses_shared_town = true;
  game_start_flags[game_start_town_transfer_flag] = true;
  ui_init_menu(town_transfer_menu_title, -1, town_transfer_menu_entries, 1, town_transfer_menu_select);
}

void game_start_utility_menu() {
  client_data *c = current();
  if (!c) return;
  if (!KVT_ASSERT_TEXT(!ui_menu_is_active(), "ui_menu_is_active() == false")) return;
  c->paused_state = c->game_state;
  c->game_state = game_state_menu_paused;
  ui_init_utility_menu();
}

// Both the state and the menu must be active, otherwise nothing changes. The state goes back to
// whatever was stored when the menu opened, which need not be playing.
void game_end_pause_menu() {
  client_data *c = current();
  if (!c) return;
  if (!KVT_ASSERT_TEXT(c->game_state == game_state_menu_paused,
                       "game_globals.client->game_state == game_state_menu_paused"))
    return;
  if (!KVT_ASSERT_TEXT(ui_menu_is_active(), "ui_menu_is_active()")) return;
  ui_menu_close();
  game_restore_state_post_menu_pause();
}

void game_start_ui_state() {
  client_data *c = current();
  if (!c) return;
  const int32_t s = c->game_state;
  // A window opened over another keeps the stored state: after playing, a first and a second
  // window, window_state is still playing. Storing again would save window_open, and closing could
  // not get back to play.
  if (s == game_state_window_open) return;
  if (!KVT_ASSERT_TEXT(is_active_or_ui(s), "game_is_active_or_ui()")) return;
  c->window_state = s;
  c->game_state = game_state_window_open;
  achievement_banner_pause();
}

void game_end_ui_state() {
  client_data *c = current();
  if (!c) return;
  const int32_t s = c->game_state;
  // Closing when play has already resumed does nothing, so a repeated call does not restore an old
  // state.
  if (s == game_state_playing) return;
  if (!KVT_ASSERT_TEXT(is_active_or_ui(s), "game_is_active_or_ui()")) return;
  c->game_state = c->window_state;
  if (c->game_state == game_state_playing) player_update_cursor_follow();
  achievement_banner_resume();
}

// Closes the first open item in a fixed order and leaves the others for later calls; only
// inventory and crafting go together.
void game_close_any_ui() {
  client_data *c = current();
  if (!c) return;
  if (ui_inventory_open()) {
    if (ui_crafting_shown()) ui_crafting_toggle();
    ui_toggle_inventory();
  } else if (ui_crafting_shown()) {
    ui_crafting_toggle();
  } else if (ui_map_is_open()) {
    // An open map whose state is already 0 ends the chain here with nothing closed. With a
    // controller, selection and stick mode are reset and the window state is ended as well.
    if (ui_map_state(c->client_id) != 0) {
      ui_map_set_state(c->client_id, 0);
      if (controller_is_active()) {
        ui_clear_controller_selection();
        controller_set_left_mode(0);
        game_end_ui_state();
      }
    }
  } else if (ui_survival_panel_mode() == 2) {
    ui_survival_panel_close();
  } else if (ui_collector_is_open()) {
    ui_collector_close();
  } else if (ui_town_is_open()) {
    ui_town_close();
  } else if (ui_quest_dialog_state() == 2) {
    ui_quest_dialog_close();
  } else if (panel_open) {
    ui_ancient_close();
  } else if (ui_story_log_is_open()) {
    ui_story_log_close();
  } else if (ui_blink_is_running()) {
    player_set_story_flag(1, false);  // the tutorial counts as seen
    ui_blink_stop();
  } else if (level_up_popup_mode() == 2) {
    level_up_popup_close();
  } else if (achievement_panel_is_open()) {
    achievement_panel_close();
  }
}

// The first argument tells the network session which request this is: 1 for the main menu, 2 for
// quitting.
void game_return_to_mainmenu() { game_leave(1, appmode_main_menu); }

void game_force_shutdown() { game_leave(2, appmode_quit); }
