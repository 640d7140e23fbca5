// Models: dynamic vertex buffers (and, when indexed, index lists) that belong to one material and
// are drawn with it.
//
// Almost all drawing works the same way: each frame a user resets a model's vertex count, appends
// the vertices of what it shows, and the frame's material drawing draws whatever the model holds.
// At most 1024 models. Lists of quads share one index buffer of 2730 quads: a quad is four
// vertices appended top-left, top-right, bottom-left, bottom-right, drawn as the triangles
// (0, 2, 3) and (0, 3, 1).
//
// Use: vro_model_safe_standard_indexed_new(&model, material, 4 * quads, 6 * quads);
//      each frame: vro_model_reset_vertices(model);
//                  vro_model_add_standard_indexed_vertices(model, 4, quad, 6);
#pragma once
#include "core/ec_types.h"

struct gl_object;

constexpr uint32_t max_models = 1024;
constexpr int model_flags_visible = 1;
constexpr int model_flags_indexed = 4;
constexpr int model_flags_standard_indexed = 8;
constexpr int standard_max_index_buffer_size = 16384;
constexpr int standard_index_buffer_bytes = 32768;

struct vro_model_data {
  int flags;  // 0 for a free slot
  gl_object *vertexbuffer;
  int vertexbuffer_size;
  gl_object *indexbuffer;
  int indexbuffer_size;
  int num_vertices;
  int max_vertices;
  int num_indices;
  int max_indices;
  uint32_t material_id;
  uint32_t next_model_id;
};

extern vro_model_data models[max_models];
extern int num_models;
extern int total_vertex_memory;
extern gl_object *standard_index_buffer;

// Module start: clears the table, makes and fills the shared quad index buffer.
void vro_models_init();
// Module end: frees every model and the shared buffer; expects no vertex memory left.
void vro_models_free();
// New plain model of a material; its id, or invalid_id.
uint32_t vro_model_new(uint32_t material_id, int max_vertices);
// New model with its own index buffer of max_indices 16-bit indices.
uint32_t vro_model_indexed_new(uint32_t material_id, int max_vertices, int max_indices);
// New model drawn with the shared quad index buffer (max_indices at most 16383).
uint32_t vro_model_standard_indexed_new(uint32_t material_id, int max_vertices, int max_indices);
void vro_model_safe_new(uint32_t *id, uint32_t material_id, int max_vertices);
void vro_model_safe_indexed_new(uint32_t *id, uint32_t material_id, int max_vertices, int max_indices);
void vro_model_safe_standard_indexed_new(uint32_t *id, uint32_t material_id, int max_vertices, int max_indices);
// Frees a model (unlinks it from its material).
void vro_model_free(uint32_t model_id);
void vro_model_safe_free(uint32_t *id);
// Vertex and index counts become 0 (buffers keep their contents).
void vro_model_reset_vertices(uint32_t model_id);
// Whether count more vertices fit.
bool vro_model_do_vertices_fit(uint32_t model_id, int count);
// Appends vertices to a plain model (nothing when they do not fit).
void vro_model_add_vertices(uint32_t model_id, int count, const void *vertices);
// Appends vertices and 16-bit indices (positions in the whole buffer) to an indexed model.
void vro_model_add_indexed_vertices(uint32_t model_id, int vertex_count, const void *vertices, int index_count,
                                    const uint16_t *indices);
// Appends vertices to a standard-indexed model and counts index_count more indices.
void vro_model_add_standard_indexed_vertices(uint32_t model_id, int vertex_count, const void *vertices,
                                             int index_count);
// Copies indices into the model's index buffer at position start.
void vro_model_copy_indices(uint32_t model_id, int start, int count, const uint16_t *indices);
uint32_t vro_model_get_next_id(uint32_t model_id);
void vro_model_set_next_id(uint32_t model_id, uint32_t next_id);
// Visible, with vertices and, when indexed, with indices.
bool vro_model_should_render(uint32_t model_id);
// Draws the model with the given vertex size as stride.
void vro_model_render(int vertex_size, uint32_t model_id);
