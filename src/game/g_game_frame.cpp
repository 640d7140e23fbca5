// The game mode's frame: the clients in slot order, the world step carried by the first client
// that steps, lighting, sounds, and the drawing of each local view.
#include "game/g_game_frame.h"

#include <cstdlib>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_random.h"
#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_ambient.h"
#include "environment/g_environment.h"
#include "environment/g_leaves.h"
#include "environment/g_objects.h"
#include "environment/g_sky.h"
#include "game/g_game.h"
#include "game/g_game_controller.h"
#include "game/g_game_world.h"
#include "game/g_quests.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_model.h"
#include "items/g_items_create.h"
#include "items/g_items_draw.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_draw.h"
#include "native/native_input.h"
#include "native/native_platform.h"
#include "player/g_player.h"
#include "player/g_player_needs.h"
#include "player/g_player_step.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_light.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_dungeon_timed.h"

KVT_STATE bool world_step_done;
KVT_STATE uint32_t game_ui_wall_ticks;
KVT_STATE bool game_ui_by_steps;

namespace {

constexpr int32_t sleep_steps_per_step = 4;
constexpr int32_t map_scroll_step = 5;
constexpr uint32_t paused_ui_interval_ms = 16;

void controller_buttons_age() {
  for (controller_state_data &c : controller_state)
    for (int32_t &b : c.buttons)
      if (b == button_state_pressed) b = button_state_held;
}

bool client_steps(bool step_due, bool all_asleep) {
  client_data *c = game_globals.client;
  if (c->game_state == game_state_window_open || c->game_state == game_state_playing) ui_do_unit_selection();
  if (!step_due) return false;
  ui_core_refresh_mouse();
  controller_buttons_age();
  process_controller_axis();
  if (c->game_state == game_state_dead) ui_menu_mousemove();
  // In a session the player turns towards its cursor here, from the input delivered for this
  // step, and not in the drawn frames: how many frames a machine draws between two steps must
  // not change what the step reads (facing, aim, the wand's angle and tip).
  if (KVT_input_net_session()) player_update_cursor_follow();
  const int32_t n = all_asleep ? sleep_steps_per_step : 1;
  for (int32_t k = 0; k < n; k++) {
    if (k > 0) game_tick_count++;
    game_process_world();
    process_player();
    player_process_quest_timer();
    ui_update();
    if (!world_step_done) game_delete_flagged_units();
  }
  try_map_scrolling();
  world_step_done = true;
  return true;
}

// A paused client runs only its interface. Its update is timed by the wall clock, or by game
// steps in automated runs so that scripted runs repeat exactly, and in a session: the interface's
// step draws from the shared random source (the low-stat warning's shake), and two machines'
// clocks and frames never agree.
bool client_interface_only(bool step_due) {
  ui_core_refresh_mouse();
  controller_buttons_age();
  process_controller_axis();
  ui_do_unit_selection();
  if (game_ui_by_steps || KVT_input_net_session()) {
    if (step_due) {
      ui_update();
      floating_damage_numbers_update(true);
    }
  } else {
    const uint32_t now = KVT_native_ticks();
    if (now - game_ui_wall_ticks >= paused_ui_interval_ms) {
      game_ui_wall_ticks = now;
      ui_update();
    }
    if (now - floating_numbers_last_ticks >= paused_ui_interval_ms) {
      floating_numbers_last_ticks = now;
      floating_damage_numbers_update(true);
    }
  }
  if (ui_menu_is_active()) ui_menu_mousemove();
  return true;
}

void process_particle_positions() {
  if (!KVT_ASSERT(game_globals.client)) return;
  const uint32_t id = game_globals.client->client_id;
  if (id < max_clients) particle_positions_due[id] = true;
}

void players_reset_models() {
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *player = unit_from_id(c.player_id);
    if (!KVT_ASSERT(player)) return;
    if (player->model_id != invalid_id) vro_model_reset_vertices(player->model_id);
  }
}

void draw_floating_numbers() {
  for (int32_t i = 0; i < num_floating_damage_numbers && i < max_floating_damage_numbers; i++) {
    const floating_damage_number_data &f = floating_damage_numbers[i];
    if (f.in_world)
      worldtext_draw_string(f.color, &f.text, f.scale, f.position.x, f.position.y);
    else
      ui_font_draw_string(f.position.x, f.position.y, &f.text, f.color, f.scale, true);
  }
}

void copy_worldtext_verts() {
  if (num_worldtext_verts <= 0) return;
  if (!KVT_ASSERT(num_worldtext_verts <= max_worldtext_vertices)) return;
  vro_model_add_vertices(effects_model_id, num_worldtext_verts, worldtext_verts);
}

}  // namespace

bool game_automated_run() {
  const char *frames = getenv("KVT_FRAMES");
  const char *keys = getenv("KVT_TEST_KEYS");
  return (frames && *frames) || (keys && *keys);
}

void game_follow_cursors() {
  if (KVT_input_net_session()) return;
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    game_globals.client = &c;
    player_update_cursor_follow();
  }
}

// The frame walks the clients: each loop makes every client current in turn, and the last one
// stays current after it (no client is put back).
void appmode_game_frame() {
  game_process_clients();
  game_follow_cursors();
  const uint32_t no_ui_argument[4] = {0, 0, 0, 0};
  for (int32_t v = 0; v < num_views && v < max_clients; v++) {
    game_globals.client = &client[v];
    player_set_view_focus(false);
    game_draw_client((uint32_t)v, no_ui_argument);
  }
  vro_game_render_present(num_views);
}

// Walks the clients as the frame does: each is made current in turn, the last one stays current.
void game_process_clients() {
  const bool step_due = game_tick_ready();
  bool all_asleep = true;
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    game_globals.client = &c;
    if (!player_is_asleep()) {
      all_asleep = false;
      break;
    }
  }
  world_step_done = false;
  bool processed[max_clients] = {};
  for (int32_t i = 0; i < max_clients; i++) {
    if (client[i].player_id == invalid_id) continue;
    game_globals.client = &client[i];
    processed[i] = game_state_process(step_due, all_asleep);
  }
  for (int32_t i = 0; i < max_clients; i++) {
    if (!processed[i]) continue;
    game_globals.client = &client[i];
    player_set_view_focus(false);
    dungeon_clear_lighting();
    process_particle_positions();
  }
  for (int32_t i = 0; i < max_clients; i++) {
    if (!processed[i]) continue;
    game_globals.client = &client[i];
    dungeon_lighting();
  }
  sounds_update();
}

bool game_state_process(bool step_due, bool all_asleep) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  switch (game_globals.client->game_state) {
    case game_state_window_open:
    case game_state_playing:
    case game_state_dead:
      return client_steps(step_due, all_asleep);
    case game_state_menu_paused:
    case game_state_town_transfer:
      return client_interface_only(step_due);
    default:
      return false;
  }
}

void try_map_scrolling() {
  client_data *c = game_globals.client;
  if (!c || ui_map_state(c->client_id) == 0) return;
  if (c->map_scroll[0]) ui_map_adjust_scroll(-map_scroll_step);
  if (c->map_scroll[1]) ui_map_adjust_scroll(map_scroll_step);
}

void game_draw_client(uint32_t view, const uint32_t ui_argument[4]) {
  players_reset_models();
  monsters_reset_vertices();
  objects_reset_vertices();
  if (item_icon_gfx.model_id != invalid_id) vro_model_reset_vertices(item_icon_gfx.model_id);
  num_item_verts = 0;
  num_item_name_boxes = 0;
  npcs_reset_vertices();
  ambient_reset_models();
  ui_font_reset();
  if (effects_model_id != invalid_id) vro_model_reset_vertices(effects_model_id);
  num_worldtext_verts = 0;
  dungeon_draw_rows();
  dungeon_draw_units();
  update_unwrapped();
  draw_floating_numbers();
  copy_worldtext_verts();
  environment_draw_sky();
  debug_draw_overlay();
  (void)ui_argument;  // always all zero; the interface draws the current client
  ui_draw();
  objects_submit_vertices();
  items_verticies_to_model();
  npcs_vertices_to_model();
  vro_game_render_client_to_texture(num_views, view);
}

void game_delete_flagged_units() {
  missiles_delete_flagged();
  destroy_monsters();
  destroy_objects();
  npcs_delete_flagged();
  ambient_delete_flagged();
  destroy_items();
}
