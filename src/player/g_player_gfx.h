// Player sprite composition: one 256 x 512 texture per client slot, composed from the player
// layer sheets of the pack (the body base, the weapons, the back item and, by the look, the
// head, ears, arms, chest, legs, feet, hair, hats, helmet and face overlays of the race), each
// recoloured with the chosen skin and hair colours before it is painted. The texture is cut into
// 8 x 16 cells of 32 x 32 pixels (player_cell_uvs) for the player's model.
//
// Use: player_load_gfx() when the game graphics load, player_free_gfx() when they go;
//      player_update_texture(&look, false) after the look changed (recomposes only when a
//      compared member differs); update_texture(slot, &look) composes into a slot's texture data.
//
// A missing sheet leaves its option at invalid_id and paints nothing; the player is still drawn
// from whatever the other sheets gave.
#pragma once
#include <cstdint>

#include "player/player_defs.h"
#include "units/g_client.h"

constexpr int max_options_per_location = 64;
constexpr int num_pgfx_shared_locations = 11;
constexpr int num_pgfx_race_locations = 15;
constexpr int num_player_cells = 128;  // 8 columns x 16 rows of 32 x 32 pixels
constexpr int num_skin_shades = 5;
constexpr int num_hair_shades = 5;
constexpr int num_human_skin_colors = 6;
constexpr int num_ogre_skin_colors = 8;
constexpr int num_human_hair_colors = 8;
constexpr int num_ogre_hair_colors = 5;
constexpr int armor_look_empty = 0;
constexpr int num_armor_looks = 33;
constexpr int player_texture_words = 256 * 512;

// Shared locations of the layer sheets.
enum pgfx_shared_location : int32_t {
  pgfx_base = 0,
  pgfx_back = 1,
  pgfx_wand = 2,
  pgfx_pick = 3,
  pgfx_axe = 4,
  pgfx_staff = 5,
  pgfx_shield = 6,
  pgfx_one_handed = 7,
  pgfx_dual = 8,
  pgfx_two_handed = 9,
  pgfx_transform = 10,
};

// Locations of each race's layer sheets.
enum pgfx_race_location : int32_t {
  pgfx_head = 0,
  pgfx_ears = 1,
  pgfx_back_arms = 2,
  pgfx_front_arms = 3,
  pgfx_male_chest = 4,
  pgfx_female_chest = 5,
  pgfx_legs = 6,
  pgfx_feet = 7,
  pgfx_hair = 8,
  pgfx_hair_front = 9,
  pgfx_helmet = 10,
  pgfx_hat_back = 11,
  pgfx_hat = 12,
  pgfx_overlay_under = 13,
  pgfx_overlay_over = 14,
};

// The options of one location: sprite ids, invalid_id for an empty or missing sheet.
struct pgfx_location_data {
  int32_t num_options;
  uint32_t sprite_ids[max_options_per_location];
};

// One client slot's composed texture. The look is the one it was composed from.
struct player_gfx_data {
  player_look_data look;
  uint32_t texture_id;
  uint32_t *texture_data;   // 256 x 512 ARGB words (tracked allocation), null before the load
  uint32_t material_id;     // sprite material (type 3, parameter 15)
  uint32_t ui_material_id;  // interface material (type 6, parameter 4)
};

// Texture rectangle of one cell: left, top, right, bottom.
struct player_cell_uv {
  float ul, vt, ur, vb;
};

extern pgfx_location_data shared_pgfx_sprites[num_pgfx_shared_locations];
extern pgfx_location_data human_pgfx_sprites[num_pgfx_race_locations];
extern pgfx_location_data ogre_pgfx_sprites[num_pgfx_race_locations];
extern player_gfx_data player_gfx[max_clients];
extern player_cell_uv player_cell_uvs[num_player_cells];

// Loads every layer sheet, makes the four client textures and materials and the cell table.
void player_load_gfx();
// Frees the client textures and materials and the layer sheets.
void player_free_gfx();

// Sprite id of a race's option; invalid_id (asserted) for bad arguments.
uint32_t get_race_sprite_id(int32_t race, int32_t location, int32_t choice);
// Colours of a race's skin or hair band and shade, and the blush of a skin band; 0 (asserted) when
// out of range.
uint32_t get_race_skin_color(int32_t race, int32_t band, int32_t shade);
uint32_t get_race_hair_color(int32_t race, int32_t band, int32_t shade);
uint32_t get_race_skin_blush(int32_t race, int32_t band);

// The painting steps: each recolours its option's sheet and paints it into client slot index's
// texture data; an option without a sheet paints nothing.
void texture_head(uint32_t index, const player_look_data *look);
void texture_ears(uint32_t index, const player_look_data *look, int32_t armor_look);
void texture_back_arms(uint32_t index, const player_look_data *look, int32_t option);
void texture_front_arms(uint32_t index, const player_look_data *look, int32_t option);
void texture_chest(uint32_t index, const player_look_data *look, int32_t armor_look);
void texture_legs(uint32_t index, const player_look_data *look, int32_t armor_look);
void texture_feet(uint32_t index, const player_look_data *look, int32_t armor_look);
void texture_hair(uint32_t index, const player_look_data *look);
void texture_hair_front(uint32_t index, const player_look_data *look);
void texture_hat(uint32_t index, const player_look_data *look, bool back_part);
void texture_helm(uint32_t index, const player_look_data *look, int32_t armor_look);
void texture_overlay(uint32_t index, const player_look_data *look, bool under_hair);

// Composes a look into client slot index's texture data (not uploaded).
void update_texture(uint32_t index, const player_look_data *look);
// For the current client (client 0 when none is current): recomposes and uploads when the look
// differs from the stored one in a compared member (or with force).
void player_update_texture(const player_look_data *look, bool force);

// What character creation offers a race: heads (the last is left out), skin and hair colours,
// hair styles and overlays; 0 (asserted) for a bad look.
int32_t plrgfx_get_num_head_choices(const player_look_data *look);
int32_t plrgfx_get_num_skin_colors(const player_look_data *look);
int32_t plrgfx_get_num_hair_colors(const player_look_data *look);
int32_t plrgfx_get_num_hair_choices(const player_look_data *look);
int32_t plrgfx_get_num_overlay_choices(const player_look_data *look);

// ---- the composed picture -----------------------------------------------------------------------
// The material of the client's composed player picture; invalid_id before the sheets are loaded.
uint32_t player_get_material_id(uint32_t client_id);
