// The map of the three worlds: pixel buffers, temporary and permanent icons, the window upload,
// the three presentations and the map key.
#include "ui/g_ui_map.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_record.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_scrolls.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// One entry per local client, indexed by ui_client_index() in most functions here. The scroll,
// zoom and state kept in it belong to that client, while the map pixels in map_worlds are shared
// by all of them.
KVT_STATE map_display_data map_display_state[4];
KVT_STATE map_world_data map_worlds[3];
KVT_STATE uint32_t map_frame_material;
KVT_STATE uint32_t map_frame_model;
// This value, map_alpha_black and map_filter exist once for all clients, so the presentation
// applied last by ui_map_toggle sets the look that ui_map_get_display_values reports.
KVT_STATE float map_alpha_level;
KVT_STATE float map_alpha_black;
KVT_STATE bool map_filter;

// clang-format off
const uint8_t map_icon_ring[map_icon_size * map_icon_size] = {
    0, 0, 0, 1, 1, 1, 0, 0, 0,
    0, 1, 1, 0, 0, 0, 1, 1, 0,
    0, 1, 0, 0, 2, 0, 0, 1, 0,
    1, 0, 0, 2, 2, 2, 0, 0, 1,
    1, 0, 2, 2, 1, 2, 2, 0, 1,
    1, 0, 0, 2, 2, 2, 0, 0, 1,
    0, 1, 0, 0, 2, 0, 0, 1, 0,
    0, 1, 1, 0, 0, 0, 1, 1, 0,
    0, 0, 0, 1, 1, 1, 0, 0, 0};
// Uses indexes 1 to 4, so it needs a palette with all four colours filled, as map_palette_grave
// has. The ring uses only 1 and 2, which is why the other palettes end in two zeros.
const uint8_t map_icon_grave[map_icon_size * map_icon_size] = {
    0, 0, 1, 1, 1, 1, 1, 0, 0,
    0, 1, 2, 2, 2, 2, 2, 1, 0,
    1, 2, 2, 3, 3, 3, 2, 2, 1,
    1, 2, 3, 4, 4, 4, 3, 2, 1,
    1, 2, 3, 3, 3, 3, 3, 2, 1,
    1, 2, 3, 4, 4, 4, 3, 2, 1,
    1, 2, 3, 3, 3, 3, 3, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1};
// clang-format on
const uint32_t map_palette_own_player[5] = {0, 0xFFA48654u, 0xFFE7D7ABu, 0, 0};
// The own player's two colours with red and blue exchanged: A48654 becomes 5486A4 and E7D7AB
// becomes ABD7E7.
const uint32_t map_palette_other_players[5] = {0, 0xFF5486A4u, 0xFFABD7E7u, 0, 0};
const uint32_t map_palette_monsters[5] = {0, 0xFF800000u, 0xFFCC0000u, 0, 0};
const uint32_t map_palette_grave[5] = {0, 0xFFBA6212u, 0xFF383838u, 0xFFE87A17u, 0xFFBA6212u};

namespace {

constexpr uint32_t opaque_black = 0xFF000000u;
constexpr uint32_t frame_colour = 0xFFE7D7ABu;
// Tested against monster_custom_data::flags; place_monsters draws a ring only for the invaders
// that carry this bit.
constexpr uint32_t monster_flag_on_map = 0x20000000u;
constexpr int32_t gatekeeper_class = monster_class_boar;
constexpr uint32_t gatekeeper_quest = 8, account_town_gatekeeper_quest = 46;
constexpr uint8_t gatekeeper_objective_done = 4;
constexpr int32_t full_panel_window = 126;
constexpr int32_t max_map_icon_pixels_per_pass = max_map_icon_pixels;

struct map_point {
  int32_t x, y;
};

bool world_ok(uint32_t world_id) { return KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds"); }

// The client plays with a controller: its input kind, as the controller module answers for the
// current client. A controller id alone says nothing: every single-player client has id 0.
bool uses_controller(const client_data *c) { return c && c == game_globals.client && controller_is_active(); }

// The window's row range of a world for a player row: first row and end row.
void world_row_range(uint32_t world_id, int32_t player_row, int32_t *first, int32_t *end) {
  *first = 0;
  *end = irlg_height;
  // World 1 is split at row 320 into two separate row spans, and the window stays within the one
  // the player stands in. Row 319 gives 0 to 320 and row 320 gives 320 to irlg_height; the end row
  // is exclusive.
  if (world_id == 1) {
    if (player_row < 320)
      *end = 320;
    else
      *first = 320;
  } else if (world_id == 2) {
    *end = 1312;
  }
}

// Hands the texture the whole buffer and the first window row for this client. A world without a
// buffer or a texture is skipped. Whatever markers are in the buffer at this moment go along, so
// the temporary ones must be painted before the call and restored after it.
void upload_window(uint32_t client_id, const unit *player) {
  const map_world_data &w = map_worlds[player->world_id];
  if (!w.texture_data || w.texture_id == invalid_id) return;
  vro_texture_update_subregion(w.texture_id, calculate_map_top_pixel(client_id, player), w.texture_data);
}

// The player's last death place in its world; false when there is none (tile (0, 0)).
bool death_place(unit *player, uint32_t *world_id, map_point *tile) {
  // The output arguments are written only on success, so callers set them beforehand, as
  // ui_process_map does.
  const pcd_data *pcd = player_get_pcd(player);
  if (!pcd || (pcd->death_location.x == 0 && pcd->death_location.y == 0)) return false;
  *world_id = pcd->death_world;
  *tile = map_point{pcd->death_location.x, pcd->death_location.y};
  return true;
}

// The gatekeeper quest is under way and its kill is not yet done.
bool has_active_gatekeeper(unit *player) {
  const pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return false;
  // The quest slot depends on town_id: 46 when the player has a town, otherwise 8. Both the state
  // and the objective bits must be read from the same slot. A quest state of 0 means not under
  // way.
  const uint32_t quest = pcd->town_id != invalid_id ? account_town_gatekeeper_quest : gatekeeper_quest;
  return pcd->quest_states[quest] != 0 && (pcd->quest_objectives[quest] & gatekeeper_objective_done) == 0;
}

// Picks a single kind of monster to mark, by priority: invaders first, then the gatekeeper, then
// the world boss. Only world 0 has such markers, so the quest and boss lookups are not reached for
// the other worlds.
int32_t monster_type_for(unit *player, uint32_t world_id) {
  if (world_id != 0) return map_monsters_none;
  if (invaders_left > 0) return map_monsters_invaders;
  if (has_active_gatekeeper(player)) return map_monsters_gatekeeper;
  if (player_get_world_boss_id() != invalid_id) return map_monsters_world_boss;
  return map_monsters_none;
}

// Uses floorf because a plain cast rounds toward zero: a position of -0.5 must give tile -1, not
// 0.
map_point tile_of(const unit *u) { return map_point{(int32_t)floorf(u->position.x), (int32_t)floorf(u->position.y)}; }

// Sets the zoom of one client and the shared shader inputs for a presentation. The off state
// changes nothing, so the values of the previous presentation stay until another one is chosen.
void apply_state_settings(map_display_data &m, int32_t state) {
  switch (state) {
    case map_state_overlay:
      map_alpha_black = 0.0f;
      map_filter = false;
      m.map_zoom = 3.0f;
      // The setting is a transparency, so it is inverted to an alpha and kept at 0.1 or more so
      // that the overlay stays visible: 0.3 gives 0.7, and 0.95 would give 0.05 but is raised to
      // 0.1.
      map_alpha_level = std::clamp(1.0f - config.map_transparency, 0.1f, 1.0f);
      break;
    case map_state_large:
      map_filter = false;
      m.map_zoom = 2.0f;
      map_alpha_level = 1.0f;
      map_alpha_black = 1.0f;
      break;
    case map_state_corner:
      map_filter = true;
      m.map_zoom = 0.75f;
      map_alpha_level = 1.0f;
      map_alpha_black = 1.0f;
      break;
    default:
      break;
  }
}

// Every panel that shares the screen with an opening map is closed.
void close_panels_for_map(const client_data *c) {
  // The inventory call is a toggle, so it must run only while the inventory is open; otherwise it
  // would open it over the map.
  if (ui_inventory_is_open()) ui_toggle_inventory();
  level_up_popup_close();
  ui_survival_panel_close();
  // A full panel has no close function used here, so its window, the open flag and the active
  // panel id are reset together. With a controller the left mode also goes back to 0;
  // ui_map_toggle sets it to 3 afterwards if the large map opens.
  if (panel_open) {
    ui_core_window_remove(full_panel_window);
    panel_open = false;
    active_panel_id = -1;
    if (uses_controller(c)) controller_set_left_mode(0);
  }
  ui_story_log_close();
  achievement_panel_close();
  ui_collector_close();
  ui_town_close();
  ui_quest_dialog_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_clear_popup();
}

void draw_hints(float H) {
  safestring line;
  safestring_create_from_id(&line, 3740);
  ui_font_append_glyph(&line, get_ps_special_char(6));
  ui_font_draw_outline_string(8.0f, H - 48.0f, &line, 0xFFFFFFFFu, 2.0f, true);
  safestring_create_from_id(&line, 3779);
  ui_font_append_glyph(&line, get_ps_special_char(11));
  ui_font_append_glyph(&line, get_ps_special_char(12));
  ui_font_draw_outline_string(8.0f, H - 80.0f, &line, 0xFFFFFFFFu, 2.0f, true);
}

}  // namespace

void ui_map_image_init() {
  for (map_display_data &m : map_display_state) m = map_display_data{map_state_off, 0, 3.0f, 0};
  for (map_world_data &w : map_worlds) {
    w.texture_data = nullptr;
    w.texture_id = w.map_material = w.map_model = w.minimap_material = w.minimap_model = invalid_id;
    w.num_icon_data_saved = 0;
  }
  map_frame_material = map_frame_model = invalid_id;
  map_alpha_level = 1.0f;
  map_alpha_black = 0.0f;
  map_filter = false;
}

// Makes only what does not exist yet, so a second call keeps the buffers and graphics and just
// resets the saved icons, the shader inputs and every client's map. Within a world the order
// matters: the material needs the texture id and the model needs the material id.
void ui_map_create() {
  for (map_world_data &w : map_worlds) {
    w.num_icon_data_saved = 0;
    if (!w.texture_data)
      w.texture_data = static_cast<uint32_t *>(
          KUV_MALLOC(map_texture_width * map_texture_rows * (int)sizeof(uint32_t), "map texture data"));
    if (!KVT_ASSERT_TEXT(w.texture_data, "texture_data")) continue;
    // The texture has only the 256 window rows, not the 2560 buffer rows, and starts with the top
    // of the buffer. Later uploads bring in the rows around the player.
    if (w.texture_id == invalid_id)
      vro_texture_safe_new_from_raw(&w.texture_id, w.texture_data, map_texture_width, map_window_rows);
    if (w.map_material == invalid_id) vro_material_safe_new(&w.map_material, material_type_map, w.texture_id, 17);
    if (w.map_model == invalid_id) vro_model_safe_new(&w.map_model, w.map_material, num_map_vertices);
    if (w.minimap_material == invalid_id)
      vro_material_safe_new(&w.minimap_material, material_type_map, w.texture_id, 1);
    if (w.minimap_model == invalid_id) vro_model_safe_new(&w.minimap_model, w.minimap_material, num_map_vertices);
  }
  if (map_frame_material == invalid_id)
    vro_material_safe_new(&map_frame_material, material_type_alpha_ui, invalid_id, 0);
  if (map_frame_model == invalid_id) vro_model_safe_new(&map_frame_model, map_frame_material, num_map_frame_vertices);
  map_alpha_level = 1.0f;
  map_alpha_black = 0.0f;
  map_filter = false;
  for (map_display_data &m : map_display_state) m = map_display_data{map_state_off, 0, 3.0f, 0};
}

// Releases in the reverse order of creation: models, then the materials they use, then the texture
// that both materials share, and the pixel buffer last.
void ui_map_free() {
  vro_model_safe_free(&map_frame_model);
  vro_material_safe_free(&map_frame_material);
  for (map_world_data &w : map_worlds) {
    vro_model_safe_free(&w.map_model);
    vro_model_safe_free(&w.minimap_model);
    vro_material_safe_free(&w.map_material);
    vro_material_safe_free(&w.minimap_material);
    vro_texture_safe_free(&w.texture_id);
    if (!KVT_ASSERT_TEXT(w.texture_data, "map_texture_data[ w ]")) return;
    kuv_free(w.texture_data);
    w.texture_data = nullptr;
    w.num_icon_data_saved = 0;
  }
}

void ui_map_clear_texture(uint32_t world_id) {
  if (!world_ok(world_id)) return;
  map_world_data &w = map_worlds[world_id];
  // The saved pixels belong to the old picture. Forgetting them keeps a later restore_temp_icons
  // from writing old pixels back into the cleared map.
  w.num_icon_data_saved = 0;
  if (!KVT_ASSERT_TEXT(w.texture_data, "texture_data")) return;
  std::fill_n(w.texture_data, (size_t)map_texture_width * map_texture_rows, 0u);
}

void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth) {
  *alpha_level = map_alpha_level;
  *alpha_black = map_alpha_black;
  *smooth = map_filter;
}

bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour) {
  // A world without a buffer ignores the pixel and reports success, so plotting code needs no
  // check of its own. A world id out of range is treated the same way, without an assertion.
  if (world_id >= num_worlds || !map_worlds[world_id].texture_data) return true;
  if (!KVT_ASSERT_TEXT(y >= 0, "my >= 0") || !KVT_ASSERT_TEXT(y < irlg_height, "my < irlg_height") ||
      !KVT_ASSERT_TEXT(x >= 0, "mx >= 0") || !KVT_ASSERT_TEXT(x < map_texture_width, "mx < irlg_width"))
    return false;
  // Opaque black is stored as 0, the same value as an unexplored tile. Both then take
  // map_alpha_black, so they are invisible in the overlay (0) and solid on the framed maps (1).
  map_worlds[world_id].texture_data[y * map_texture_width + x] = colour == opaque_black ? 0u : colour;
  return true;
}

// Take temporary icons out first, for example with ui_process_map(false, false). A temporary icon
// still covering one of these pixels has the old colour saved, and restoring it would erase this
// icon there.
bool permanent_map_icon(uint32_t world_id, int32_t x, int32_t y, const uint8_t *grid, const uint32_t *palette) {
  if (!world_ok(world_id)) return false;
  uint32_t *pixels = map_worlds[world_id].texture_data;
  if (!KVT_ASSERT_TEXT(pixels, "texture_data") || !grid || !palette) return false;
  for (int32_t r = 0; r < map_icon_size; r++) {
    // The icon covers rows y - 5 to y + 3 and columns x - 3 to x + 5. Rows outside the world are
    // cut off, while columns wrap around.
    const int32_t row = y - 5 + r;
    if (row < 0 || row >= irlg_height) continue;
    for (int32_t col = 0; col < map_icon_size; col++) {
      const uint8_t index = grid[r * map_icon_size + col];
      if (index == 0) continue;
      // The width is a power of two, so the mask wraps columns in both directions: with x = 1 the
      // first icon column is -2, which becomes 510, and 513 becomes 1.
      const int32_t column = (x - 3 + col) & (map_texture_width - 1);
      pixels[row * map_texture_width + column] = palette[index];
      if (dungeon_location *loc = dungeon_tile(world_id, column, row)) loc->flags |= dbits_map_icon;
    }
  }
  return true;
}

// Each covered pixel is saved before it is overwritten, in painting order. Icons may overlap,
// since the later one then saves the colour of the earlier one, and restore_temp_icons undoes them
// in reverse.
void place_temp_map_icon(uint32_t world_id, int32_t x, int32_t y, const uint8_t *grid, const uint32_t *palette) {
  if (!world_ok(world_id)) return;
  map_world_data &w = map_worlds[world_id];
  if (!KVT_ASSERT_TEXT(w.texture_data, "texture_data")) return;
  for (int32_t r = 0; r < map_icon_size; r++) {
    const int32_t row = y - 5 + r;
    if (row < 0 || row >= irlg_height) continue;
    for (int32_t col = 0; col < map_icon_size; col++) {
      const uint8_t index = grid[r * map_icon_size + col];
      if (index == 0) continue;
      // The save lists hold 66 icons; a pass never places more, but a full list keeps the pixel.
      if (!KVT_ASSERT_TEXT(w.num_icon_data_saved < max_map_icon_pixels_per_pass,
                           "num_icon_data_saved < max_icon_pixels"))
        return;
      const int32_t at = row * map_texture_width + ((x - 3 + col) & (map_texture_width - 1));
      w.icon_saved_indexes[w.num_icon_data_saved] = at;
      w.icon_saved_pixels[w.num_icon_data_saved] = w.texture_data[at];
      w.num_icon_data_saved++;
      w.texture_data[at] = palette[index];
    }
  }
}

// Expects at least one saved pixel; callers check the count first, as an empty list is reported by
// the assertion.
void restore_temp_icons(uint32_t world_id) {
  if (!world_ok(world_id)) return;
  map_world_data &w = map_worlds[world_id];
  if (!KVT_ASSERT_TEXT(w.num_icon_data_saved > 0, "num_icon_data_saved[ world_id ] > 0")) return;
  if (!KVT_ASSERT_TEXT(w.texture_data, "texture_data")) return;
  // Goes backwards because overlapping icons save the same pixel more than once. If icon A covers
  // a map pixel and icon B then covers A, B's entry puts A's colour back first and A's entry then
  // restores the map. Going forwards would leave A's colour in the picture.
  for (int32_t i = w.num_icon_data_saved - 1; i >= 0; i--)
    w.texture_data[w.icon_saved_indexes[i]] = w.icon_saved_pixels[i];
  w.num_icon_data_saved = 0;
}

// Collects tile positions first and paints them afterwards, each with the red ring. The pixels go
// into the world's save list, so restore_temp_icons has to follow.
void place_monsters(uint32_t world_id, int32_t type) {
  if (!KVT_ASSERT_TEXT(type != map_monsters_none, "map_monster_type != map_monsters_none")) return;
  if (!KVT_ASSERT_TEXT(type < num_map_monster_types, "map_monster_type < num_map_monster_types")) return;
  if (!world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT(map_worlds[world_id].texture_data, "texture_data")) return;
  map_point positions[max_map_enemies];
  int32_t count = 0;
  if (type == map_monsters_invaders) {
    // Both lists are searched, so a monster is marked whether it is active or not. The walked
    // counter bounds each walk at max_units steps, even if the links formed a loop.
    for (unit *list : {monster_active_list, monster_inactive_list}) {
      int32_t walked = 0;
      for (unit *m = list; m && walked < max_units && count < max_map_enemies; m = m->type_next, walked++) {
        const auto *data = reinterpret_cast<const monster_custom_data *>(m->custom_data);
        if (data->flags & monster_flag_on_map) positions[count++] = tile_of(m);
      }
    }
    if (!KVT_ASSERT_TEXT(count < max_map_enemies, "num_monsters < max_map_enemies")) return;
  } else if (type == map_monsters_gatekeeper) {
    // One gatekeeper is enough: the search stops at the first match, with the active list taking
    // precedence.
    for (unit *list : {monster_active_list, monster_inactive_list}) {
      int32_t walked = 0;
      for (unit *m = list; m && walked < max_units && count == 0; m = m->type_next, walked++)
        if (m->unit_class == gatekeeper_class) positions[count++] = tile_of(m);
      if (count) break;
    }
  } else {
    // The boss id may no longer resolve to a unit; then nothing is collected and no ring is drawn.
    unit *boss = unit_from_id(player_get_world_boss_id());
    if (boss && KVT_ASSERT_TEXT(boss->unit_type == unit_type_monster, "monster->unit_type == unit_type_monster"))
      positions[count++] = tile_of(boss);
  }
  for (int32_t i = 0; i < count; i++)
    place_temp_map_icon(world_id, positions[i].x, positions[i].y, map_icon_ring, map_palette_monsters);
}

// Puts the player's row in the middle of the window, adds the client's scroll and keeps the window
// inside the player's row span. A client id of 4 or more falls back to client 0.
int32_t calculate_map_top_pixel(uint32_t client_id, const unit *player) {
  if (!KVT_ASSERT_TEXT(player, "player")) return 0;
  if (client_id >= 4) client_id = 0;
  const int32_t row = (int32_t)floorf(player->position.y);
  int32_t first = 0, end = 0;
  world_row_range(player->world_id, row, &first, &end);
  int32_t top = std::max(first, row - 128) + map_display_state[client_id].map_scroll;
  top = std::max(top, first);
  // At the lower end the window stops one row short of the span's last row. In world 2 (end 1312)
  // a player on row 1300 gives 1172; 1172 + 256 = 1428 passes the end, so the top becomes 1055 and
  // rows 1055 to 1310 show. In world 1 row 200 gives 72 and is pulled to 63.
  if (top + map_window_rows >= end) top = end - 257;
  return std::clamp(top, 0, irlg_height - map_window_rows);
}

void ui_map_adjust_scroll(int32_t delta) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  map_display_data &m = map_display_state[ui_client_index()];
  const int32_t row = (int32_t)floorf(player->position.y);
  int32_t first = 0, end = 0;
  world_row_range(player->world_id, row, &first, &end);
  // Same starting row as in calculate_map_top_pixel, so the two must change together. The step is
  // taken whole or not at all: with the player on row 130 of world 0 the top is 2, and a delta of
  // -5 is refused because it would give -3.
  const int32_t top = std::max(first, row - 128) + m.map_scroll + delta;
  if (delta < 0 ? top >= first : top + map_window_rows < end) m.map_scroll += delta;
}

// Paints the markers into the pixel buffer, uploads the window and puts the covered pixels back,
// all in one call. Between passes the buffer therefore holds only the lasting map picture, which
// ui_map_plot can write to freely.
void ui_process_map(bool place_icons, bool upload) {
  // The world grid's rebuilds only need the icons out of the pixels they are about to change:
  // no player is needed then, and the map does not scroll once per rebuilt row.
  if (!place_icons && !upload) {
    for (uint32_t w = 0; w < num_worlds; w++)
      if (map_worlds[w].num_icon_data_saved > 0) restore_temp_icons(w);
    return;
  }
  const client_data *c = game_globals.client;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(c && player, "player")) return;
  map_display_data &m = map_display_state[ui_client_index()];
  // Runs once per pass, so a held button moves the map 5 rows each time. It comes before the
  // upload so that the new scroll already counts in this pass.
  if (uses_controller(c) && m.map_scroll_speed != 0) ui_map_adjust_scroll(m.map_scroll_speed);
  const uint32_t world = player->world_id;
  if (!world_ok(world)) return;
  const map_point tile = tile_of(player);
  uint32_t death_world = 0;
  map_point death{0, 0};
  const bool has_death = death_place(player, &death_world, &death);
  const int32_t monster_type = monster_type_for(player, world);

  if (map_worlds[world].texture_data) {
    // Other players are marked whether or not place_icons is set, and only if they are in the same
    // world. They are painted first, so where markers overlap the own ring, then the grave, then
    // the monsters lie on top.
    for (const client_data &other : client) {
      if (other.player_id == invalid_id || other.player_id == player->id) continue;
      unit *u = other.player_id < (uint32_t)max_units ? unit_from_id(other.player_id) : nullptr;
      if (!KVT_ASSERT_TEXT(u, "other_player")) break;
      if (u->world_id == world) {
        const map_point t = tile_of(u);
        place_temp_map_icon(world, t.x, t.y, map_icon_ring, map_palette_other_players);
      }
    }
    if (place_icons) {
      place_temp_map_icon(world, tile.x, tile.y, map_icon_ring, map_palette_own_player);
      if (has_death && death_world == world)
        place_temp_map_icon(world, death.x, death.y, map_icon_grave, map_palette_grave);
      if (monster_type != map_monsters_none) place_monsters(world, monster_type);
    }
  }
  for (uint32_t w = 0; w < num_worlds; w++) {
    // A world with nothing saved is skipped, upload included; with place_icons set, the own
    // player's ring provides the saved pixels in the player's world.
    if (map_worlds[w].num_icon_data_saved <= 0) continue;
    // Only the player's world is uploaded, and it must happen before the restore or the texture
    // would show no markers. Other worlds just get leftover icons removed.
    if (upload && w == world) upload_window(c->client_id, player);
    restore_temp_icons(w);
  }
}

void ui_map_draw() {
  // The models of all worlds are emptied each frame, before the check for a hidden map. Otherwise
  // closing the map, changing its presentation or moving to another world would leave the old quad
  // on screen.
  for (const map_world_data &w : map_worlds) {
    if (w.map_model != invalid_id) vro_model_reset_vertices(w.map_model);
    if (w.minimap_model != invalid_id) vro_model_reset_vertices(w.minimap_model);
  }
  if (map_frame_model != invalid_id) vro_model_reset_vertices(map_frame_model);
  const map_display_data &m = map_display_state[ui_client_index()];
  if (m.map_state == map_state_off) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player") || !world_ok(player->world_id)) return;
  const float W = (float)ui_view_width(), H = (float)screen_size.y;
  float w, h, left, top;
  // The corner map is sized from the view width, not from map_zoom, and keeps the 2 to 1 shape of
  // the 512 x 256 window. With a view of 1920 and a ui_scale_x3 of 3 the width is (1920 - 885) / 2
  // - 16 = 501.5. The other two are centred: zoom 2 gives 1024 x 512, zoom 3 gives 1536 x 768.
  if (m.map_state == map_state_corner) {
    w = (W - 295.0f * ui_scale_x3) * 0.5f - 16.0f;
    h = w / 2.0f;
    left = 8.0f;
    top = H - h - 8.0f;
  } else {
    w = 512.0f * m.map_zoom;
    h = 256.0f * m.map_zoom;
    left = (W - w) / 2.0f;
    top = (H - h) / 2.0f;
  }
  left = truncf(left) - 0.5f;
  top = truncf(top) - 0.5f;
  if (m.map_state == map_state_large || m.map_state == map_state_corner) {
    // The shared vertex array is emptied before and after, so the frame model receives only this
    // quad and nothing of it is left for later users. The frame is a filled quad reaching 4 pixels
    // beyond the map on each side; the overlay has none.
    num_alpha_ui_verts = 0;
    vro_quad_corners(left - 4.0f, top - 4.0f, left + w + 4.0f, top + h + 4.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     [](float x, float y, float, float) { alpha_ui_add_vert(x, y, 0.0f, frame_colour); });
    if (map_frame_model != invalid_id && num_alpha_ui_verts <= num_map_frame_vertices)
      vro_model_add_vertices(map_frame_model, num_alpha_ui_verts, alpha_ui_verts);
    num_alpha_ui_verts = 0;
  }
  // Shifts the texture by half its width so that the player's column lies in the middle. For x =
  // 100, a is 356 / 512 = 0.695 and the centre is at a + 0.5 = 1.195, which wraps to 0.195 = 100 /
  // 512. The coordinates run past 1, so sampling must repeat horizontally.
  const float a = (float)(((int32_t)floorf(player->position.x) + 256) & (map_texture_width - 1)) / 512.0f;
  num_ui_verts = 0;
  vro_quad_corners(left, top, left + w, top + h, a, 0.0f, 1.0f + a, 1.0f,
                   [](float x, float y, float u, float v) { ui_add_vert(x, y, u, v, 0xFFFFFFFFu); });
  const map_world_data &wd = map_worlds[player->world_id];
  ui_copy_verts_to_model(m.map_state == map_state_corner ? wd.minimap_model : wd.map_model, num_map_vertices,
                         "num_ui_verts <= num_map_vertices");
  if (m.map_state == map_state_large && uses_controller(game_globals.client)) draw_hints(H);
}

void ui_map_toggle() {
  const client_data *c = game_globals.client;
  if (!c) return;
  map_display_data &m = map_display_state[ui_client_index()];
  const int32_t old = m.map_state;
  int32_t state;
  // With several local players only the large map is offered. With map_mode 0 the key steps from
  // off to overlay, large, corner and off again. Any other map_mode is limited to 1 to 3, so 5
  // opens the corner map, and the next press closes it.
  if (num_local_players > 1)
    state = old == map_state_off ? map_state_large : map_state_off;
  else if (config.map_mode == 0)
    state = (old + 1) % 4;
  else
    state = old != map_state_off ? map_state_off : std::clamp(config.map_mode, 1, 3);
  m.map_state = state;
  apply_state_settings(m, state);
  // Opening from off closes the panels, stops the player's actions and starts without scroll.
  // Steps between two shown presentations skip all this and keep the scroll.
  if (old == map_state_off) {
    close_panels_for_map(c);
    unit *player = player_get_unit();
    if (!KVT_ASSERT_TEXT(player, "player")) return;
    player_stop_actions();
    m.map_scroll = 0;
    // Uploads at once so that the first frame shows the rows around the player instead of those of
    // the last upload. Markers appear with the next ui_process_map pass. The scroll has to be
    // reset first because it shifts the window.
    if (world_ok(player->world_id)) upload_window(c->client_id, player);
    if (state == map_state_large && uses_controller(c)) {
      ui_clear_controller_selection();
      controller_set_left_mode(3);
      game_start_ui_state();
    }
  } else if ((state == map_state_large || old == map_state_large) && uses_controller(c)) {
    // Leaving the large map gives the game back as well as entering it from the corner does.
    ui_clear_controller_selection();
    controller_set_left_mode(0);
    game_end_ui_state();
  }
}

// Acts only while the large map is shown; in other states the buttons have no effect here. Closing
// works on release, scrolling from press to release.
void ui_map_controller_button(int32_t button, int32_t button_state) {
  map_display_data &m = map_display_state[ui_client_index()];
  if (m.map_state != map_state_large) return;
  const bool pressed = button_state == button_state_pressed, released = button_state == button_state_released;
  switch (button) {
    case 4:
      if (released) ui_map_toggle();
      break;
    case 6:
      if (released) {
        // Goes straight to off, unlike button 4, whose toggle moves on to the corner map when
        // map_mode is 0. The controller state that the toggle would reset is therefore reset here.
        m.map_state = map_state_off;
        if (uses_controller(game_globals.client)) {
          ui_clear_controller_selection();
          controller_set_left_mode(0);
          game_end_ui_state();
        }
      }
      break;
    case 7:
      if (pressed) m.map_scroll_speed = -5;
      if (released) m.map_scroll_speed = 0;
      break;
    case 8:
      if (pressed) m.map_scroll_speed = 5;
      if (released) m.map_scroll_speed = 0;
      break;
    default:
      break;
  }
}

// A client id out of range answers 0, the same as a hidden map.
int32_t ui_map_state(uint32_t client_id) { return client_id < 4 ? map_display_state[client_id].map_state : 0; }

// Changes the state alone: no shader inputs, zoom, panels, upload or controller mode, which
// ui_map_toggle handles. Out of range client ids are ignored.
void ui_map_set_state(uint32_t client_id, int32_t state) {
  if (client_id < 4) map_display_state[client_id].map_state = state;
}

int32_t ui_map_get_state() { return map_display_state[ui_client_index()].map_state; }

// The corner map does not count as open, matching ui_map_close, which leaves it in place.
bool ui_map_is_open() {
  const int32_t s = ui_map_get_state();
  return s == map_state_overlay || s == map_state_large;
}

void ui_map_close() {
  map_display_data &m = map_display_state[ui_client_index()];
  if (m.map_state != map_state_off && m.map_state != map_state_corner) m.map_state = map_state_off;
}

// Only forgets which buttons are selected; the button objects belong elsewhere and are not
// touched. Both the current and the previous selection are dropped so that neither outlives a
// change of screen.
void ui_clear_controller_selection() {
  ui_core_data &c = ui_core[ui_client_index()];
  if (c.game_ui_controller_button) c.game_ui_controller_button = nullptr;
  if (c.previous_controller_button) c.previous_controller_button = nullptr;
}
