// Textures: the pictures in the drawing device that materials draw with, and the 19 rendering
// layers that order the drawing of all materials.
//
// At most 256 textures, made from sprite files (sprite 0 of an ".rz6" file) or from raw
// 0xAARRGGBB pixels, updated later (whole, from one or two sprite files, with a palette, or a
// 256-row band of a larger map picture) and freed. Each texture heads a list of the materials
// that use it (newest first); materials without a texture sit in null_material_id_list. Once per
// drawn frame the layer lists are rebuilt from those lists, so inside a layer materials are drawn
// by texture id, newest material first, untextured materials last.
//
// Use: vro_texture_safe_new(&my_texture, "ui_gfx\\ui.rz6");
//      ... vro_render_layers(client, 1, 0) ... vro_texture_safe_free(&my_texture);
// Every misuse is reported by an assertion and changes nothing.
#pragma once
#include "core/ec_types.h"

struct gl_object;

constexpr uint32_t max_textures = 256;
constexpr int num_rendering_layers = 19;
constexpr int max_materials_per_layer = 128;
constexpr int max_rendering_surface_allocs = 16;
constexpr int max_texture_side = 16384;  // larger sides (outside input) give an empty texture

struct vro_texture_data {
  bool active;
  gl_object *texture;     // device texture, null until created
  gl_object *texture_rv;  // shader-resource view of texture
  uint32_t memory_size;   // width * height * 4
  uint32_t material_id_list;
};

extern vro_texture_data textures[max_textures];
extern int num_textures;
extern int total_texture_memory;
extern uint32_t null_material_id_list;
extern uint32_t rendering_surface_allocations_tbl[max_rendering_surface_allocs];
extern uint32_t rendering_layers[num_rendering_layers][max_materials_per_layer];
extern int num_rendering_layer_materials[num_rendering_layers];
extern const int rendering_layer_pass[num_rendering_layers];  // 0 before the bloom, 1 after it

// Module start: every slot inactive, lists empty, memory counts 0.
void vro_textures_init();
// Module end: frees every texture; expects no material and no memory to be left.
void vro_textures_free_all();
// Texture from sprite 0 of a sprite file into id (which must be invalid_id).
void vro_texture_safe_new(uint32_t *id, const char *filename);
// Texture of width x height 0xAARRGGBB pixels into id (which must be invalid_id).
void vro_texture_safe_new_from_raw(uint32_t *id, const uint32_t *pixels, int width, int height);
// Texture of a sprite file's size with zero pixels into id (which must be invalid_id).
void vro_texture_safe_new_empty_from_file(uint32_t *id, const char *filename);
// Frees id's texture and sets id to invalid_id.
void vro_texture_safe_free(uint32_t *id);
uint32_t vro_texture_add_rz6file(const char *filename);
uint32_t vro_texture_add_from_raw(const uint32_t *pixels, int width, int height);
uint32_t vro_texture_add_empty_from_rz6file(const char *filename);
// Releases the device objects; the slot is freed only when no material uses it.
void vro_texture_free(uint32_t texture_id);
// Replaces the pixels (width and height must fit the texture).
void vro_texture_update(uint32_t texture_id, const uint32_t *pixels, int width, int height);
// Replaces the pixels with sprite 0 of a sprite file of the texture's size.
void vro_texture_update_rz6file(uint32_t texture_id, const char *filename);
// The same, decoded with 256 supplied palette colours (monster sheets).
void vro_texture_update_monster_texture_with_palette(uint32_t texture_id, const char *filename,
                                                     const uint32_t *palette);
// Base file's sprite with the overlay file's non-transparent pixels on top.
void vro_texture_update_combined_rz6files(uint32_t texture_id, const char *base_file, const char *overlay_file);
// 256 rows of a 512-wide picture from first_row into a 512 x 256 texture.
void vro_texture_update_subregion(uint32_t texture_id, int first_row, const uint32_t *pixels);
// Map, copy rows, unmap.
void copy_texture_to_card(uint32_t index, const uint32_t *pixels, int width, int height);
// Creates slot index's device texture and view; counts its memory.
void texture_create(int width, uint32_t index, int height);
// Lowest inactive slot, or invalid_id.
uint32_t get_next_texture_index();
// Puts a material at the head of the texture's list (invalid_id: the untextured list).
void vro_texture_add_material(uint32_t texture_id, uint32_t material_id);
// Unlinks a material from the texture's list (invalid_id: the untextured list).
void vro_texture_remove_material(uint32_t texture_id, uint32_t material_id);
// The view materials bind to draw with the texture, or null.
gl_object *vro_texture_get_texture_rv(uint32_t texture_id);
// Rebuilds the 19 layer lists from the texture lists.
void sort_into_rendering_layers();
// Draws materials by layer: pass 0 every layer; pass 1 the layers whose pass flag equals stage.
// Stage 0 rebuilds the layer lists first.
void vro_render_layers(uint32_t client, int pass, int stage);
