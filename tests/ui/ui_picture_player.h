// The player an interface picture is drawn for: the drawing modules started on a window of the
// given size, client 0 playing a fresh player at half its hit points with empty hands, bag, bar
// and equipment, the plain game style (no hunger or energy rows), one view and the interface scale
// of that window. The caller's fixture has set up the unit table and stops the modules.
#pragma once

#include <cstdint>

#include "gfx_fixture.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

inline unit *ui_picture_player_start(int32_t width, int32_t height) {
  gfx_window_size(width, height);
  gfx_start_modules();
  clients_init();
  unit *player = unit_new(unit_type_player, 0, 0);
  player->stats.hit_points = 50;
  pcd_data *pcd = reinterpret_cast<pcd_data *>(player->custom_data);
  pcd->max_hit_points = 100;
  pcd->hotbar_selection = 0;
  pcd->mouse_item_id = invalid_id;
  for (uint32_t &slot : pcd->inventory) slot = invalid_id;
  for (uint32_t &slot : pcd->ancient_bar) slot = invalid_id;
  for (uint32_t &slot : pcd->equipment) slot = invalid_id;
  client[0].player_id = player->id;
  game_globals.client = &client[0];
  game_style = 1;
  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_set_scale_from_resolution(width, height);
  return player;
}
