// Sprite files: the run-length coded pictures (".rz6") of the packed data file.
//
// A sprite file holds one palette (8-bit files) or none (32-bit files) and one or more coded
// sprites. This module keeps up to 1024 open files, answers sprite sizes, lets callers recolour
// palette entries, and decodes a sprite into 32-bit 0xAARRGGBB pixels: into a caller buffer with
// a clip box, into the engine's one 64 MB decompression buffer, or (8-bit player and monster
// sheets of fixed size) straight into texture memory. It is the first engine module to start.
//
// Use:  vro_rz6_init();
//       uint32_t id = vro_rz6_new_sprites("ui_gfx\\ui.rz6");
//       const uint32_t *pixels = vro_rz6_decompress(id, 0, true);   // valid until the next decode
//       vro_rz6_free_sprites(id);  ...  vro_rz6_free();
//
// The file bytes come from outside: every read of the coded data is checked against the loaded
// size, and a truncated or malformed sprite stops its decode with an assertion; no pixel is ever
// written outside the target.
#pragma once
#include "core/ec_types.h"

constexpr int max_sprite_files = 1024;
constexpr uint32_t max_rz6_8bit_colors = 256;
constexpr uint32_t rz6_32bit_marker = 0xFFFFFFFFu;  // num_colors of a file of 32-bit sprites
constexpr int sprite_type_8bit = 0;
constexpr int sprite_type_32bit = 1;
constexpr uint8_t rz6_sprite_control_byte_jump = 0x40;      // kind bits of an 8-bit jump run
constexpr uint32_t rz6_sprite_control_dword_jump = 0x4000;  // kind bits of a 32-bit jump run
constexpr int max_32bit_sprite_scale = 4096;
constexpr int decomp_buffer_bytes = 0x4000000;
constexpr int player_texture_width = 256;
constexpr int player_texture_height = 512;
constexpr int monster_texture_width = 128;
constexpr int monster_texture_height_128 = 128;
constexpr int monster_texture_height_256 = 256;

// One open sprite file. `data` is the whole file as the packed data file handed it out.
struct sprite_file_data {
  bool active;
  int sprite_type;     // sprite_type_8bit or sprite_type_32bit
  uint8_t *data;       // owned until vro_rz6_free_sprites
  uint32_t data_size;  // bytes in data (every read is checked against it)
  uint32_t num_colors;
  uint32_t palette[max_rz6_8bit_colors];  // decoders read this copy, never the file's bytes
  int num_sprites;
  const uint8_t *offsets;  // the file's offset table (num_sprites u32, unaligned-safe reads)
};

// Clip box of a decode target; right and bottom are exclusive.
struct vro_rz6_clip_box {
  int left, top, right, bottom;
};

// A decode target: pixel (x, y) is data[y * width + x].
struct vro_rz6_buffer_data {
  uint32_t *data;
  int width;
  int height;
  vro_rz6_clip_box clip;
};

extern sprite_file_data sprite_data[max_sprite_files];
extern int num_sprite_files;
extern vro_rz6_buffer_data decomp_buffer;

// Module start: allocates the decompression buffer and clears the file table.
void vro_rz6_init();
// Module end: frees the buffer and every open file.
void vro_rz6_free();
// Opens a sprite file of the packed data file; its id, or invalid_id on any failure.
uint32_t vro_rz6_new_sprites(const char *filename);
// Closes an open sprite file and releases its data.
void vro_rz6_free_sprites(uint32_t sprite_id);
// Writes the size of one sprite of the file; out-values untouched on failure.
void vro_rz6_get_sprite_size(uint32_t sprite_id, int sprite_index, int *width, int *height);
// Sets one entry (0..255) of an 8-bit file's palette copy.
void vro_rz6_change_color(uint32_t sprite_id, int color_index, uint32_t color);
// Decodes sprite 0 into a caller buffer at (0, 0), writing only inside its clip box.
void vro_rz6_decompress_into_buffer(uint32_t sprite_id, vro_rz6_buffer_data *buffer);
// Decodes a sprite into decomp_buffer (cleared first when clear); its pixels, or null.
uint32_t *vro_rz6_decompress(uint32_t sprite_id, int sprite_index, bool clear);
// Paints an 8-bit 256-wide sheet (at most 512 high) into 256-pixel rows; jumps keep old pixels.
void vro_rz6_decompress_player_graphics(uint32_t sprite_id, uint32_t *texture_memory);
// Paints an 8-bit 128-wide sheet (128 or 256 high) into 128-pixel rows; jumps keep old pixels.
void vro_rz6_decompress_monster_graphics(uint32_t sprite_id, uint32_t *texture_memory);
// Decodes a monster sheet with a caller palette (256 colours) into cleared decomp_buffer; or null.
uint32_t *vro_rz6_decompress_monster_graphics_with_palette(uint32_t sprite_id, const uint32_t *palette);
// Writes one pixel, skipping it when clip is set and (x, y) lies outside the clip box.
void vro_rz6_put_pixel(vro_rz6_buffer_data *buffer, int x, int y, uint32_t color, bool clip);
