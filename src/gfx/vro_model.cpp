// Models and the shared quad index buffer.
#include "gfx/vro_model.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "vro_gl_backend.h"

// Keeps a fixed table of models and draws them from buffers that are filled again and again. A
// creator claims a free slot, hangs it on its material and makes its buffers; the slot number is
// the id other calls take. Users then reset the counts, append vertices and indices behind what is
// already there, and render draws exactly the counted part. Quad lists own no index buffer but
// share one filled at init, so init must run before the first creation. The counters are shared by
// all models and must return to zero when everything is freed.
KVT_STATE vro_model_data models[max_models];
KVT_STATE int num_models;
// Bytes of vertex buffers, of the models' own index buffers and of the shared index buffer
// together, despite the name.
KVT_STATE int total_vertex_memory;
KVT_STATE gl_object *standard_index_buffer;

// Vertex buffers are sized vertices x vertex size in 32-bit arithmetic; this keeps that product
// far from overflowing whatever a caller asks for.
constexpr int max_model_vertices = 1 << 22;

// A free slot has no vertex buffer, since clear_model zeroes the pointer, so an id that was freed
// is refused as well as one out of range.
static bool model_ok(uint32_t model_id) {
  if (!KVT_ASSERT_TEXT(model_id < max_models, "model_id >= 0 && model_id < max_models")) return false;
  return KVT_ASSERT_TEXT(models[model_id].vertexbuffer, "models[ model_id ].vertexbuffer");
}

// An unused record. Cleared byte by byte: the record has padding and lives in the game image,
// where a whole-record copy could leave whatever bytes a temporary held there.
static void clear_model(vro_model_data &m) {
  memset(&m, 0, sizeof m);
  // Zero is a valid material and model number, so "none" has to be written as invalid_id after the
  // memset.
  m.material_id = invalid_id;
  m.next_model_id = invalid_id;
}

// The buffer starts without contents and is filled later through a map. The pointer starts as
// null, so a creation that stores nothing is reported as null.
static gl_object *create_buffer(uint32_t bytes, uint32_t bind) {
  D3D11_BUFFER_DESC desc{bytes, 2 /* dynamic */, bind, 0x10000, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(vro_gl_current_device(), &desc, nullptr, &buffer);
  return buffer;
}

void vro_models_init() {
  total_vertex_memory = 0;
  num_models = 0;
  // The table is cleared before the device test, so its slots are in the free state even when init
  // stops early.
  for (vro_model_data &m : models) clear_model(m);
  if (!KVT_ASSERT_TEXT(vro_gl_current_device(), "d3d_device")) return;
  standard_index_buffer = create_buffer(standard_index_buffer_bytes, vro_bind_index_buffer);
  if (!standard_index_buffer) return;
  total_vertex_memory += standard_index_buffer_bytes;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  gl_object *context = vro_gl_current_context();
  vro_gl_Map(context, standard_index_buffer, 0, vro_map_write_discard, 0, &mapped);
  if (mapped.pData) {
    uint16_t *indices = static_cast<uint16_t *>(mapped.pData);
    // The bound is 16378, so the last i is 16374: 2730 quads or 16380 indices are written, and the
    // last four places of the buffer stay unused.
    for (int i = 0; i < (standard_max_index_buffer_size - 6); i += 6) {
      // First vertex of this quad: i = 6 gives b = 4 and the indices 4, 6, 7, 4, 7, 5. The last
      // quad has b = 10916 and reaches vertex 10919, well within 16 bits.
      uint16_t b = (uint16_t)(4 * (i / 6));
      const uint16_t quad[6] = {b, (uint16_t)(b + 2), (uint16_t)(b + 3), b, (uint16_t)(b + 3), (uint16_t)(b + 1)};
      memcpy(indices + i, quad, sizeof quad);
    }
  }
  vro_gl_Unmap(context, standard_index_buffer, 0);
}

void vro_models_free() {
  for (uint32_t i = 0; i < max_models; ++i)
    if (models[i].flags) vro_model_free(i);
  if (standard_index_buffer) {
    total_vertex_memory -= standard_index_buffer_bytes;
    vro_gl_Release(standard_index_buffer);
    standard_index_buffer = nullptr;
  }
  // Holds only if each size added at creation was subtracted again on release; the shared buffer
  // is taken off just above for that reason.
  KVT_ASSERT(total_vertex_memory == 0);
  KVT_ASSERT(num_models == 0);
}

static uint32_t make_model(uint32_t material_id, int max_vertices, int max_indices, int flags) {
  if (!KVT_ASSERT_TEXT(num_models < (int)max_models, "num_models < max_models")) return invalid_id;
  // A bad material has no vertex size: a buffer sized from it would be nonsense, so refuse.
  if (!KVT_ASSERT(material_id < max_materials)) return invalid_id;
  if (!KVT_ASSERT_TEXT(materials[material_id].material_type != (int)invalid_id,
                       "materials[ material_id ].material_type != invalid_id"))
    return invalid_id;
  if (!KVT_ASSERT(max_vertices >= 0 && max_vertices <= max_model_vertices)) return invalid_id;
  if (!KVT_ASSERT(max_indices >= 0 && max_indices <= max_model_vertices)) return invalid_id;
  // The lowest free slot is taken, so the id of a freed model can soon name a different one; do
  // not keep stale ids.
  uint32_t index = 0;
  while (index < max_models && models[index].flags) ++index;
  if (!KVT_ASSERT(index < max_models)) return invalid_id;
  vro_model_data &m = models[index];
  // Must come before the material is told about the model: it resets next_model_id, and a later
  // clear would drop a link stored there.
  clear_model(m);
  // Each creator passes at least the visible bit, so flags is nonzero and the slot counts as taken
  // from here on.
  m.flags = flags;
  m.max_vertices = max_vertices;
  m.material_id = material_id;
  vro_material_add_model(material_id, index);
  int vertex_size = vro_material_get_vertex_size(material_id);
  // At the cap of 4194304 vertices this still fits in an int for vertex sizes up to 511 bytes.
  m.vertexbuffer_size = max_vertices * vertex_size;
  m.vertexbuffer = create_buffer((uint32_t)m.vertexbuffer_size, vro_bind_vertex_buffer);
  bool vb_okay = m.vertexbuffer != nullptr;
  KVT_ASSERT_TEXT(models[index].vertexbuffer, "models[ index ].vertexbuffer");
  KVT_ASSERT(vb_okay);
  total_vertex_memory += m.vertexbuffer_size;
  if (flags & model_flags_indexed) {
    m.max_indices = max_indices;
    m.indexbuffer_size = max_indices * 2;
    m.indexbuffer = create_buffer((uint32_t)m.indexbuffer_size, vro_bind_index_buffer);
    KVT_ASSERT_TEXT(models[index].indexbuffer, "models[ index ].indexbuffer");
    total_vertex_memory += m.indexbuffer_size;
  } else if (flags & model_flags_standard_indexed) {
    // Only a limit for appending: indexbuffer stays null and its size 0, so freeing takes nothing
    // off the total for it.
    m.max_indices = max_indices;
  }
  ++num_models;
  return index;
}

uint32_t vro_model_new(uint32_t material_id, int max_vertices) {
  return make_model(material_id, max_vertices, 0, model_flags_visible);
}

uint32_t vro_model_indexed_new(uint32_t material_id, int max_vertices, int max_indices) {
  return make_model(material_id, max_vertices, max_indices, model_flags_visible | model_flags_indexed);
}

uint32_t vro_model_standard_indexed_new(uint32_t material_id, int max_vertices, int max_indices) {
  if (!KVT_ASSERT_TEXT(max_indices < standard_max_index_buffer_size, "max_indicies < standard_max_index_buffer_size"))
    return invalid_id;
  return make_model(material_id, max_vertices, max_indices, model_flags_visible | model_flags_standard_indexed);
}

void vro_model_safe_new(uint32_t *id, uint32_t material_id, int max_vertices) {
  // The handle must hold invalid_id beforehand; overwriting a live id would lose the only way to
  // free that model.
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_model_new(material_id, max_vertices);
  // After a failure the handle still holds invalid_id, so the same call can be tried again.
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_model_safe_indexed_new(uint32_t *id, uint32_t material_id, int max_vertices, int max_indices) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_model_indexed_new(material_id, max_vertices, max_indices);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_model_safe_standard_indexed_new(uint32_t *id, uint32_t material_id, int max_vertices, int max_indices) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_model_standard_indexed_new(material_id, max_vertices, max_indices);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_model_free(uint32_t model_id) {
  if (!model_ok(model_id)) return;
  vro_model_data &m = models[model_id];
  // Unlinking and the subtractions below need the material id, the link and the sizes, all of
  // which clear_model wipes.
  vro_material_remove_from_model_list(m.material_id, model_id);
  total_vertex_memory -= m.vertexbuffer_size;
  total_vertex_memory -= m.indexbuffer_size;
  vro_gl_Release(m.vertexbuffer);
  vro_gl_Release(m.indexbuffer);
  clear_model(m);
  --num_models;
}

void vro_model_safe_free(uint32_t *id) {
  if (!KVT_ASSERT_TEXT(id && *id != invalid_id, "id != invalid_id")) return;
  // With the handle set back to invalid_id afterwards, a second call stops at the assertion above,
  // and the safe creators accept the handle again.
  vro_model_free(*id);
  *id = invalid_id;
}

// The next append starts at position 0 again, which for an index buffer also selects the
// discarding map in vro_model_copy_indices.
void vro_model_reset_vertices(uint32_t model_id) {
  if (!model_ok(model_id)) return;
  models[model_id].num_vertices = 0;
  models[model_id].num_indices = 0;
}

bool vro_model_do_vertices_fit(uint32_t model_id, int count) {
  if (!model_ok(model_id)) return false;
  // An exact fit counts: with 8 of 12 vertices used, 4 more fit and 5 do not.
  return models[model_id].num_vertices + count <= models[model_id].max_vertices;
}

// Appends vertices through the material's copy; false when they do not fit.
static bool append_vertices(uint32_t model_id, int count, const void *vertices) {
  vro_model_data &m = models[model_id];
  // All or nothing: a batch that is too large is refused whole, never cut short.
  if (!KVT_ASSERT_TEXT(count >= 0 && (m.num_vertices + count) <= m.max_vertices,
                       "( models[model_id].num_vertices + num_to_add ) <= models[model_id].max_vertices"))
    return false;
  if (count > 0) {
    // The old count is the position to write at, so it may only be raised after the copy.
    vro_material_copy_vertices(m.material_id, m.vertexbuffer, m.num_vertices, count, vertices);
    m.num_vertices += count;
  }
  // An empty batch succeeds too, which lets an indexed model gain indices over vertices it already
  // holds.
  return true;
}

void vro_model_add_vertices(uint32_t model_id, int count, const void *vertices) {
  if (!model_ok(model_id)) return;
  const vro_model_data &m = models[model_id];
  if (!KVT_ASSERT_TEXT(count >= 0 && (m.num_vertices + count) <= m.max_vertices,
                       "( models[model_id].num_vertices + num_to_add ) <= models[model_id].max_vertices"))
    return;
  // Indexed models draw by their index count, so vertices added here without indices would not
  // show up.
  if (!KVT_ASSERT_TEXT((models[model_id].flags & (model_flags_standard_indexed | model_flags_indexed)) == 0,
                       "( models[ model_id ].flags & ( model_flags_standard_indexed | model_flags_indexed ) ) == 0"))
    return;
  append_vertices(model_id, count, vertices);
}

// Leaves num_indices alone; vro_model_add_indexed_vertices raises it after the copy, and indices
// beyond that count are not drawn.
void vro_model_copy_indices(uint32_t model_id, int start, int count, const uint16_t *indices) {
  if (!model_ok(model_id)) return;
  vro_model_data &m = models[model_id];
  if (!m.indexbuffer || !indices || start < 0 || count <= 0) return;
  if (!KVT_ASSERT(start + count <= m.max_indices)) return;
  gl_object *context = vro_gl_current_context();
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Writing at position 0 discards the old contents, so that piece must come first. Later pieces
  // keep the buffer and promise not to touch indices a pending draw may read, which holds as long
  // as they are appended behind the earlier ones.
  vro_gl_Map(context, m.indexbuffer, 0, start > 0 ? vro_map_write_no_overwrite : vro_map_write_discard, 0, &mapped);
  if (mapped.pData) memcpy(static_cast<uint16_t *>(mapped.pData) + start, indices, (size_t)count * 2);
  vro_gl_Unmap(context, m.indexbuffer, 0);
}

void vro_model_add_indexed_vertices(uint32_t model_id, int vertex_count, const void *vertices, int index_count,
                                    const uint16_t *indices) {
  if (!model_ok(model_id)) return;
  vro_model_data &m = models[model_id];
  if (!KVT_ASSERT_TEXT(models[model_id].flags & model_flags_indexed, "models[ model_id ].flags & model_flags_indexed"))
    return;
  if (!KVT_ASSERT_TEXT((models[model_id].flags & model_flags_standard_indexed) == 0,
                       "( models[ model_id ].flags & model_flags_standard_indexed ) == 0"))
    return;
  // The index list has a fixed size: indices past it would be written out of bounds.
  if (!KVT_ASSERT(index_count >= 0 && m.num_indices + index_count <= m.max_indices)) return;
  // The index room was tested first, so a refusal on either side leaves both counts as they were.
  if (!append_vertices(model_id, vertex_count, vertices)) return;
  // Indices are copied unshifted and drawn with base vertex 0: a quad appended behind 4 vertices
  // must use 4 to 7.
  vro_model_copy_indices(model_id, m.num_indices, index_count, indices);
  m.num_indices += index_count;
}

void vro_model_add_standard_indexed_vertices(uint32_t model_id, int vertex_count, const void *vertices,
                                             int index_count) {
  if (!model_ok(model_id)) return;
  vro_model_data &m = models[model_id];
  if (!KVT_ASSERT_TEXT(models[model_id].flags & model_flags_standard_indexed,
                       "models[ model_id ].flags & model_flags_standard_indexed"))
    return;
  // The shared buffer holds 16380 quad indices: drawing more would read past it.
  if (!KVT_ASSERT(index_count >= 0 && m.num_indices + index_count <= m.max_indices)) return;
  if (!append_vertices(model_id, vertex_count, vertices)) return;
  // No index is written, because the shared buffer already holds the pattern. Two quads make 8
  // vertices and 12 indices, and the first 12 shared indices name just vertices 0 to 7. Appending
  // anything but 4 vertices per 6 indices would break that match.
  m.num_indices += index_count;
}

// Checks only the range, so it also works on a slot without a vertex buffer, as it is when
// make_model calls vro_material_add_model.
uint32_t vro_model_get_next_id(uint32_t model_id) {
  if (!KVT_ASSERT_TEXT(model_id < max_models, "model_id >= 0 && model_id < max_models")) return invalid_id;
  return models[model_id].next_model_id;
}

void vro_model_set_next_id(uint32_t model_id, uint32_t next_id) {
  if (!KVT_ASSERT_TEXT(model_id < max_models, "model_id >= 0 && model_id < max_models")) return;
  if (!KVT_ASSERT_TEXT(next_id < max_models || next_id == invalid_id,
                       "( next_id >= 0 && next_id < max_models ) || ( next_id == invalid_id )"))
    return;
  models[model_id].next_model_id = next_id;
}

// Answers quietly where vro_model_render would assert, so ask this first; a free slot has no
// visible bit and gives false.
bool vro_model_should_render(uint32_t model_id) {
  if (model_id >= max_models) return false;
  const vro_model_data &m = models[model_id];
  if (!(m.flags & model_flags_visible) || m.num_vertices <= 0) return false;
  if ((m.flags & (model_flags_indexed | model_flags_standard_indexed)) && m.num_indices <= 0) return false;
  return true;
}

void vro_model_render(int vertex_size, uint32_t model_id) {
  if (!model_ok(model_id)) return;
  const vro_model_data &m = models[model_id];
  if (!KVT_ASSERT_TEXT(models[model_id].flags & model_flags_visible, "models[ model_id ].flags & model_flags_visible"))
    return;
  if (!KVT_ASSERT_TEXT(models[model_id].num_vertices, "models[ model_id ].num_vertices")) return;
  gl_object *context = vro_gl_current_context();
  // The stride is the caller's and must equal the vertex size of the model's material, by which
  // the buffer was sized.
  uint32_t stride = (uint32_t)vertex_size, offset = 0;
  vro_gl_IASetVertexBuffers(context, 0, 1, &m.vertexbuffer, &stride, &offset);
  if (m.flags & (model_flags_indexed | model_flags_standard_indexed)) {
    // Both kinds use 16-bit indices, so only the buffer differs.
    gl_object *indices = (m.flags & model_flags_indexed) ? m.indexbuffer : standard_index_buffer;
    vro_gl_IASetIndexBuffer(context, indices, vro_format_r16_uint, 0);
    vro_gl_DrawIndexed(context, (uint32_t)m.num_indices, 0, 0);
  } else {
    vro_gl_Draw(context, (uint32_t)m.num_vertices, 0);
  }
}
