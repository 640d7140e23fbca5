// The map: one pixel per tile for each of the three worlds, a 256-row window of the player's world
// uploaded to a texture with the temporary markers (players, last death place, monsters of
// interest) painted in for the upload only, and three presentations per client: a translucent
// overlay, a large framed map and a small framed map in the bottom-left corner.
//
// Use: ui_map_create() from ui_init and ui_map_free() when the game ends; the world grid plots
//      tiles with ui_map_plot and clears a world with ui_map_clear_texture(world);
//      ui_process_map(true, shown) each step, ui_map_draw() each frame, ui_map_toggle() the key.
#pragma once
#include "core/ec_types.h"

struct unit;

constexpr int32_t map_texture_width = 512;
constexpr int32_t map_texture_rows = 2560;  // buffer rows; the worlds use rows 0..1951
constexpr int32_t map_window_rows = 256;
constexpr int32_t map_icon_size = 9;
constexpr int32_t max_map_icon_pixels = 5346;  // 66 icons of 9 x 9 per world
constexpr int32_t max_map_enemies = 64;
constexpr int32_t num_map_vertices = 12;
constexpr int32_t num_map_frame_vertices = 6;

enum map_state_id : int32_t {
  map_state_off = 0,
  map_state_overlay = 1,
  map_state_large = 2,
  map_state_corner = 3,
};

enum map_monster_type_id : int32_t {
  map_monsters_none = 0,
  map_monsters_invaders = 1,
  map_monsters_gatekeeper = 2,
  map_monsters_world_boss = 3,
  num_map_monster_types = 4,
};

// The map of one client.
struct map_display_data {
  int32_t map_state;         // map_state_id
  int32_t map_scroll;        // rows added to the window top; 0 when the map opens
  float map_zoom;            // drawing pixels per map pixel
  int32_t map_scroll_speed;  // -5, 0 or +5 rows a pass while a d-pad button is held
};

// The map pixels and graphics of one world.
struct map_world_data {
  uint32_t *texture_data;  // 512 x 2560 ARGB, 0 unexplored; null: the world has no map
  uint32_t texture_id;
  int32_t num_icon_data_saved;
  uint32_t icon_saved_pixels[max_map_icon_pixels];
  int32_t icon_saved_indexes[max_map_icon_pixels];
  uint32_t map_material, map_model;          // large map and overlay (layer 17)
  uint32_t minimap_material, minimap_model;  // corner map (layer 1)
};

extern map_display_data map_display_state[4];
extern map_world_data map_worlds[3];
extern uint32_t map_frame_material, map_frame_model;
// The map shader's inputs: alpha of every pixel drawn, alpha given to pixels whose own alpha is 0
// (0: not drawn), and whether the smoother sampler is used.
extern float map_alpha_level, map_alpha_black;
extern bool map_filter;

extern const uint8_t map_icon_ring[map_icon_size * map_icon_size];
extern const uint8_t map_icon_grave[map_icon_size * map_icon_size];
// Palettes by index (entry 0 unused).
extern const uint32_t map_palette_own_player[5], map_palette_other_players[5], map_palette_monsters[5],
    map_palette_grave[5];

// Image set-up: no buffers, no graphics, every client's map off.
void ui_map_image_init();
// Creates the three pixel buffers (zero), their textures, materials and models and the frame; sets
// the shader inputs and every client's map off. A buffer that cannot be had leaves its world
// without a map ("texture_data").
void ui_map_create();
// Frees what ui_map_create made.
void ui_map_free();
// Clears a world's map picture (every pixel unexplored, no temporary icon).
void ui_map_clear_texture(uint32_t world_id);
// Writes a 9 x 9 icon (palette indexes, 0 transparent; palette entry k colours index k) into a
// world's map picture around (x, y) for good and marks its tiles; false when it was not placed.
bool permanent_map_icon(uint32_t world_id, int32_t x, int32_t y, const uint8_t *grid, const uint32_t *palette);
// The same for one upload: the covered pixels are saved and put back by restore_temp_icons.
void place_temp_map_icon(uint32_t world_id, int32_t x, int32_t y, const uint8_t *grid, const uint32_t *palette);
void restore_temp_icons(uint32_t world_id);
// Icons of the monsters of interest of the type (map_monster_type_id) in a world.
void place_monsters(uint32_t world_id, int32_t type);
// One pass of the current client's map: the temporary icons (when place_icons), the upload of the
// window (when upload), and the icons taken out again. Both false only takes leftover icons out.
void ui_process_map(bool place_icons, bool upload);
// First row of the 256-row window of the unit's world for a client.
int32_t calculate_map_top_pixel(uint32_t client_id, const unit *player);
// The current client's map vertices for this frame.
void ui_map_draw();
// The controller's buttons while the large map is shown (button, controller button state).
void ui_map_controller_button(int32_t button, int32_t button_state);

// The client's map display state (0 hidden).
int32_t ui_map_state(uint32_t client_id);
// Scrolls the current client's shown map by rows when the window stays inside the world.
void ui_map_adjust_scroll(int32_t delta);
// Sets the client's map display state (0 hides the map).
void ui_map_set_state(uint32_t client_id, int32_t state);
// The current client's map state (0 closed; 2 the full map).
int32_t ui_map_get_state();
// Closes the current client's overlay or large map (the corner map stays).
void ui_map_close();
// The map's display values (map_alpha_level, map_alpha_black, map_smooth) the map material reads (map_smooth is
// map_filter).
void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth);
// Plots a map pixel of a world's map; false (reported) for a pixel outside the world (a world
// without a map takes nothing and answers true).
bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour);
// Whether the current client's overlay or large map is shown.
bool ui_map_is_open();
// The map key for the current client: with two local players the large map or off; else the
// next of the four states, or, with a map mode configured, that mode or off.
void ui_map_toggle();
// Clears the interface's controller button selection of the current client.
void ui_clear_controller_selection();
