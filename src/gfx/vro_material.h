// Materials and material types: how a group of models is drawn.
//
// A material is one of 14 material types (shader pair, vertex layout, texture sampling and
// blending), an optional texture and one of the 19 rendering layers. Every model belongs to one
// material and takes its vertex size from it. This module keeps at most 256 materials, loads the
// shader files of the types at engine start ("shaders\dx11\<name>.vso/.pso" from the pack), owns
// the two constant buffers (matrices, global data), two blend states and three samplers that all
// drawing shares, and draws a material: binds its type's objects, then draws each of its models.
//
// The map's display values (its fade level, its black level, smooth sampling) come from the game
// through vro_material_imports, set during the image set-up (without it: 1, 0, point sampling).
//
// Use: vro_material_safe_new(&m, material_type_sprite, my_texture, 12);
//      vro_model_safe_new(&model, m, 600); ... (each frame: reset, append) ...
//      vro_model_safe_free(&model); vro_material_safe_free(&m);
#pragma once
#include <cstddef>

#include "core/ec_types.h"

struct gl_object;

constexpr uint32_t max_materials = 256;
constexpr int num_material_types = 14;

enum material_type_id : int {
  material_type_plain = 0,
  material_type_block = 1,
  material_type_overlay = 2,
  material_type_sprite = 3,
  material_type_alpha_sprite = 4,
  material_type_parallax = 5,
  material_type_ui = 6,
  material_type_alpha_ui = 7,
  material_type_alpha_sprite_ui = 8,
  material_type_title_ui = 9,
  material_type_ui_linear = 10,
  material_type_map = 11,
  material_type_blur = 12,
  material_type_bloom_blend = 13,
};

// Sampler kinds: 0 point and clamped, 1 point wrapping across, 2 linear wrapping across, 3 linear
// and clamped.
constexpr int num_sampler_kinds = 4;

struct vro_material_data {
  int material_type;  // invalid_id (-1) when the slot is free
  uint32_t texture_id;
  uint32_t model_id_list;
  int rendering_layer;
  int vertex_size;
  uint32_t next_material_id;
};

struct vro_material_shaders {
  gl_object *vertex_shader;
  gl_object *pixel_shader;
};

// One row of operations per material type.
struct material_type_operations {
  const char *material_shader_file;  // without extension
  void (*create_layout)(const void *vertex_shader_bytes, size_t size);
  void (*release_layout)();
  void (*fx_set_globals)(uint32_t client, uint32_t material_id, int pass);
  int vertex_size;
  void (*vertex_copy)(gl_object *buffer, int start, int count, const void *vertices);
};

// What the materials ask the game.
struct vro_material_import_table {
  // The map's alpha level, its black level and whether it is sampled smoothly.
  void (*map_display_values)(float *alpha_level, float *alpha_black, bool *smooth);
};

extern vro_material_import_table vro_material_imports;  // set by the game's image set-up
extern vro_material_data materials[max_materials];
extern int num_materials;
extern vro_material_shaders shaders[num_material_types];
extern material_type_operations material_type_tbl[num_material_types];

// Binds the material-type table (game image build).
void vro_materials_image_init();
// Module start: frees all slots, loads the types' shaders, makes the shared objects.
void vro_materials_init();
// Module end: frees the materials, then the types' shaders and layouts and the shared objects.
void vro_materials_free();
// Loads one type's vertex and pixel shader files and makes its input layout.
void shader_load(int index);
// New material; its id, or invalid_id (bad type or layer, table full).
uint32_t vro_material_new(int material_type, uint32_t texture_id, int rendering_layer);
void vro_material_safe_new(uint32_t *id, int material_type, uint32_t texture_id, int rendering_layer);
// Frees a material (its models must be freed first).
void vro_material_free(uint32_t material_id);
void vro_material_safe_free(uint32_t *id);
// Draws every drawable model of the material.
void vro_material_render(uint32_t client, uint32_t material_id, int pass);
// Binds the type's shaders and the two constant buffers.
bool vro_material_set_shaders(int material_type);
// Binds the type's vertex layout (the engine's full-screen passes draw without a material).
bool vro_material_set_layout(int material_type);
// Fills the matrix buffer for a client (pass 1: its view; pass 0: the whole drawing) and the globals.
void vro_material_set_shader_vars(uint32_t client, int pass);
// Sends the global data: gamma grading, map alpha values, screen size (halved when split with
// two views) times scale, blur direction.
void vro_material_set_global_data_shader_vars(int horizontal, int split, float scale);
// The same for a blur pass that does `repetitions` passes of the kernel along one axis at once
// (sent in the block's last float; 0 elsewhere).
void vro_material_set_blur_global_data(int horizontal, int split, float scale, int repetitions);
void vro_material_set_shader_texture_resource_view(gl_object *view);
void vro_material_set_shader_blend_textures_resource_view(gl_object *view0, gl_object *view1);
void vro_material_set_shader_textures_resource_views(gl_object *view0, gl_object *view1, gl_object *view2);
// Binds sampler kind 0 to 3 to slot 0 and empties slots 1 and 2, so that every texture is read
// through it (other kinds change nothing).
void vro_material_set_shader_sampler(int kind);
// Binds one sampler kind to each of slots 0 to 2, for a program that reads its three textures
// differently (nothing changes unless all three are kinds 0 to 3).
void vro_material_set_shader_samplers(int kind0, int kind1, int kind2);
// Binds the alpha (true) or opaque (false) blend state.
void vro_material_set_alpha_blend(bool alpha);
// A bloomed view is drawn into 8-bit targets. The graded colours of colours 0 to 1, and black, lie
// from `low` to `low + range`; such a target holds (graded colour - low) / range.
void vro_material_packed_range(float *low, float *range);
// Draws packed (the global data grade into the range above) or as it is. The interface of a
// bloomed view is drawn packed over black with the interface blend states too: its alpha keeps
// how much of the picture below still shows through (opaque materials hide it).
void vro_material_set_packed_drawing(bool packed, bool interface);
// While a bloomed view's world is drawn, with both targets bound: the materials whose programs
// give no bright parts are drawn into the picture alone (nullptr: every material draws into what
// is bound).
void vro_material_set_world_targets(gl_object *picture, gl_object *bright, gl_object *depth);
// Copies count vertices of the material's type into buffer from vertex position start.
void vro_material_copy_vertices(uint32_t material_id, gl_object *buffer, int start, int count, const void *vertices);
// The alpha_sprite_ui copy, used directly for the client views.
void vro_mat_alpha_sprite_ui_copy_vertices(gl_object *vertexbuffer, int start, int count, const void *list);
uint32_t vro_material_get_next_id(uint32_t material_id);
void vro_material_set_next_id(uint32_t material_id, uint32_t next_id);
int vro_material_get_vertex_size(uint32_t material_id);
int vro_material_get_rendering_layer(uint32_t material_id);
// Puts a model at the head of the material's model list.
void vro_material_add_model(uint32_t material_id, uint32_t model_id);
// Unlinks a model from the material's model list.
void vro_material_remove_from_model_list(uint32_t material_id, uint32_t model_id);

// The shared drawing objects (for the engine's own full-screen passes).
extern gl_object *matrix_buffer;
extern gl_object *global_data_buffer;
extern gl_object *alpha_blend_state;
extern gl_object *opaque_blend_state;
extern gl_object *sampler_states[num_sampler_kinds];
