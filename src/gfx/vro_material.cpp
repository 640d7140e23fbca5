// Materials, material types and the shared drawing objects.
#include "gfx/vro_material.h"

#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "gfx/vro_present.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "port/vro_gl_backend.h"

// Keeps a fixed table of materials and draws them through a table of operations per material type.
// vro_materials_image_init fills that operations table and must run first, because shader loading
// and material creation both read it. vro_materials_init then loads the shaders and makes the
// shared buffers, blend states and samplers. vro_material_render binds a type's shaders, lets the
// type's handler bind layout, constants, texture, sampler and blending, and walks the material's
// linked list of models. The packed, interface and world target settings are module state that
// later draws read, so they must be set before the draws they affect.
KVT_STATE vro_material_import_table vro_material_imports;
// A material's id is its index here, and a slot whose type is invalid_id is free, so ids are
// reused after a free.
KVT_STATE vro_material_data materials[max_materials];
// Counts the slots in use. Start-up insists on 0, and the teardown goes on to the shared objects
// only once it is back to 0.
KVT_STATE int num_materials;
KVT_STATE vro_material_shaders shaders[num_material_types];
KVT_STATE material_type_operations material_type_tbl[num_material_types];
// One layout per type, filled by that type's create_layout while its vertex shader file is still
// loaded, and dropped by its release_layout.
KVT_STATE static gl_object *material_layouts[num_material_types];
KVT_STATE gl_object *matrix_buffer;
KVT_STATE gl_object *global_data_buffer;
KVT_STATE gl_object *alpha_blend_state;
KVT_STATE gl_object *opaque_blend_state;
KVT_STATE gl_object *interface_alpha_blend_state;
KVT_STATE gl_object *interface_opaque_blend_state;
// packed_drawing changes the grade computed for the global data, and interface_drawing picks the
// blend states. Both are read when those are next sent or bound, so switching them leaves what is
// already bound as it was.
KVT_STATE static bool packed_drawing, interface_drawing;
// A bloomed view's picture and bright targets and their depth while its world is drawn (none
// otherwise), and how many of them are bound.
KVT_STATE static gl_object *world_targets[2], *world_depth;
// Remembers the last binding so that vro_material_render rebinds targets only when a material
// needs a different number from the one before it.
KVT_STATE static int world_targets_bound;
KVT_STATE gl_object *sampler_states[num_sampler_kinds];

// ---- the material types ---------------------------------------------------------------------------------------
namespace {
// The game's map display values; the plain values (level 1, black 0, point sampling) without it.
void map_display_values(float *alpha_level, float *alpha_black, bool *smooth) {
  // Without the import the outputs are not written at all, so each caller sets the plain values in
  // its variables before calling.
  if (vro_material_imports.map_display_values)
    vro_material_imports.map_display_values(alpha_level, alpha_black, smooth);
}

// These values index the layouts array below, so both must keep the same order. The world kinds
// carry a position of three floats, the screen kinds one of four.
enum layout_kind {
  layout_world_colour,
  layout_world_textured,
  layout_world_weighted,
  layout_screen_textured,
  layout_screen_colour
};

// Both special values are negative so that they cannot clash with a real sampler kind, 0 to 3.
constexpr int sampler_none = -1;
constexpr int sampler_map = -2;  // kind 1, or 2 when the map draws smoothly

// The fixed properties of one material type, from which its handlers and its row in
// material_type_tbl are made.
struct material_type_info {
  const char *shader_file;
  layout_kind layout;
  // Bytes per vertex, which must equal the sum of the layout's elements. For
  // layout_world_weighted: 12 for position, 8 for texture coordinates, 4 for weight and 4 for
  // colour give 28.
  int vertex_size;
  int sampler;
  bool alpha;
  bool bright;  // its program gives bright parts (the others write black into the bright target)
};

// Rows are indexed by material_type_id, so their order must follow that enum. Rows 6 and 10 name
// the same shader file and differ in sampler and blending; each still gets its own shader objects.
constexpr material_type_info type_info[num_material_types] = {
    {"shaders\\dx11\\plain", layout_world_colour, 16, sampler_none, true, true},
    {"shaders\\dx11\\block", layout_world_textured, 24, 0, false, true},
    {"shaders\\dx11\\overlay", layout_world_weighted, 28, 0, true, true},
    {"shaders\\dx11\\sprite", layout_world_weighted, 28, 0, true, true},
    {"shaders\\dx11\\alpha_sprite", layout_world_textured, 24, 0, true, true},
    {"shaders\\dx11\\parallax", layout_screen_textured, 28, 0, false, false},
    {"shaders\\dx11\\ui", layout_screen_textured, 28, 0, false, false},
    {"shaders\\dx11\\alpha_ui", layout_screen_colour, 20, sampler_none, true, false},
    {"shaders\\dx11\\alpha_sprite_ui", layout_screen_textured, 28, 0, true, false},
    {"shaders\\dx11\\title_ui", layout_screen_textured, 28, 0, true, false},
    {"shaders\\dx11\\ui", layout_screen_textured, 28, 2, true, false},
    {"shaders\\dx11\\map", layout_screen_textured, 28, sampler_map, true, false},
    {"shaders\\dx11\\blur", layout_screen_textured, 28, 0, true, false},
    {"shaders\\dx11\\bloom_blend", layout_screen_textured, 28, 2, false, false},
};

// The zeros mean semantic index 0, input slot 0 and data that advances per vertex, so a layout
// describes one interleaved vertex buffer.
constexpr D3D11_INPUT_ELEMENT_DESC element(const char *semantic, uint32_t format, uint32_t offset) {
  return D3D11_INPUT_ELEMENT_DESC{semantic, 0, format, 0, offset, 0, 0};
}

// The colour is four unsigned bytes taken in memory order (format 28); the shaders reorder the
// bytes of the 0xAARRGGBB word themselves.
const D3D11_INPUT_ELEMENT_DESC world_colour[] = {element("POSITION", vro_format_r32g32b32_float, 0),
                                                 element("COLOR", vro_format_r8g8b8a8_unorm, 12)};
const D3D11_INPUT_ELEMENT_DESC world_textured[] = {element("POSITION", vro_format_r32g32b32_float, 0),
                                                   element("TEXCOORD", vro_format_r32g32_float, 12),
                                                   element("COLOR", vro_format_r8g8b8a8_unorm, 20)};
const D3D11_INPUT_ELEMENT_DESC world_weighted[] = {
    element("POSITION", vro_format_r32g32b32_float, 0), element("TEXCOORD", vro_format_r32g32_float, 12),
    element("BLENDWEIGHT", vro_format_r32_float, 20), element("COLOR", vro_format_r8g8b8a8_unorm, 24)};
const D3D11_INPUT_ELEMENT_DESC screen_textured[] = {element("SV_POSITION", vro_format_r32g32b32a32_float, 0),
                                                    element("TEXCOORD", vro_format_r32g32_float, 16),
                                                    element("COLOR", vro_format_r8g8b8a8_unorm, 24)};
const D3D11_INPUT_ELEMENT_DESC screen_colour[] = {element("SV_POSITION", vro_format_r32g32b32a32_float, 0),
                                                  element("COLOR", vro_format_r8g8b8a8_unorm, 16)};

struct element_list {
  const D3D11_INPUT_ELEMENT_DESC *elements;
  uint32_t count;
};

// In layout_kind order. Each count must match its array, since the arrays are passed on as bare
// pointers.
constexpr element_list layouts[] = {
    {world_colour, 2}, {world_textured, 3}, {world_weighted, 4}, {screen_textured, 3}, {screen_colour, 2}};

// Instantiated per type so that the handler table can hold plain function pointers. It needs the
// vertex shader's bytes because Direct3D checks a layout against the shader's input signature.
template <int T>
void create_layout(const void *bytes, size_t size) {
  const element_list &list = layouts[type_info[T].layout];
  vro_gl_CreateInputLayout(vro_gl_current_device(), list.elements, list.count, bytes, size, &material_layouts[T]);
}

template <int T>
void release_layout() {
  vro_gl_Release(material_layouts[T]);
  // Cleared so that the entry cannot be bound or released again after the object is gone.
  material_layouts[T] = nullptr;
}

// Binds what the shaders of type T need beyond the programs themselves. vro_material_render calls
// it after vro_material_set_shaders and before the models are drawn.
template <int T>
void fx_set_globals(uint32_t client, uint32_t material_id, int pass) {
  const material_type_info &info = type_info[T];
  vro_gl_IASetInputLayout(vro_gl_current_context(), material_layouts[T]);
  vro_material_set_shader_vars(client, pass);
  // Types without a sampler skip this whole block, so whatever texture and sampler were bound
  // before stay bound.
  if (info.sampler != sampler_none) {
    gl_object *rv = vro_texture_get_texture_rv(materials[material_id].texture_id);
    // A missing view raises the assertion but does not stop the draw: the previous texture stays
    // in slot 0.
    if (KVT_ASSERT(rv)) vro_material_set_shader_texture_resource_view(rv);
    int kind = info.sampler;
    if (kind == sampler_map) {
      float level = 1.0f, black = 0.0f;
      bool smooth = false;
      // Asked again at each draw, so a change in the game's smoothing setting takes effect without
      // reloading anything.
      map_display_values(&level, &black, &smooth);
      kind = smooth ? 2 : 1;
    }
    vro_material_set_shader_sampler(kind);
  }
  vro_material_set_alpha_blend(info.alpha);
}

// Writes count vertices at vertex position start. Empty or negative requests and null pointers are
// dropped quietly, while a range past the buffer's end raises an assertion and copies nothing.
void copy_vertices(int vertex_size, gl_object *buffer, int start, int count, const void *vertices) {
  if (!buffer || !vertices || start < 0 || count <= 0) return;
  // The buffer was made for a fixed number of vertices: never write past it.
  size_t end = ((size_t)start + (size_t)count) * (size_t)vertex_size;
  // The end is worked out in size_t so that large ints cannot overflow. With 24-byte vertices,
  // start 10 and count 6, it is 16 * 24 = 384 bytes, and the copy writes 144 bytes at offset 240.
  if (!KVT_ASSERT(end <= buffer->size)) return;
  gl_object *context = vro_gl_current_context();
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Starting at 0 discards the old contents, so the driver can hand out fresh memory. A later
  // start promises not to touch vertices already queued for drawing, so callers must append behind
  // them and go back to 0 to begin again.
  vro_gl_Map(context, buffer, 0, start > 0 ? vro_map_write_no_overwrite : vro_map_write_discard, 0, &mapped);
  // pData stays null if the mapping fails, because the struct was zeroed, and then the copy is
  // skipped.
  if (mapped.pData)
    memcpy(static_cast<uint8_t *>(mapped.pData) + (size_t)start * vertex_size, vertices, (size_t)count * vertex_size);
  vro_gl_Unmap(context, buffer, 0);
}

template <int T>
void vertex_copy(gl_object *buffer, int start, int count, const void *vertices) {
  copy_vertices(type_info[T].vertex_size, buffer, start, count, vertices);
}

// The handlers of each material type, in type order (the shader file and vertex size come from
// type_info).
struct type_handlers {
  void (*create_layout)(const void *vertex_shader_bytes, size_t size);
  void (*release_layout)();
  void (*fx_set_globals)(uint32_t client, uint32_t material_id, int pass);
  void (*vertex_copy)(gl_object *buffer, int start, int count, const void *vertices);
};

// clang-format off
constexpr type_handlers handler_rows[num_material_types] = {
    {create_layout<material_type_plain>, release_layout<material_type_plain>, fx_set_globals<material_type_plain>, vertex_copy<material_type_plain>},
    {create_layout<material_type_block>, release_layout<material_type_block>, fx_set_globals<material_type_block>, vertex_copy<material_type_block>},
    {create_layout<material_type_overlay>, release_layout<material_type_overlay>, fx_set_globals<material_type_overlay>, vertex_copy<material_type_overlay>},
    {create_layout<material_type_sprite>, release_layout<material_type_sprite>, fx_set_globals<material_type_sprite>, vertex_copy<material_type_sprite>},
    {create_layout<material_type_alpha_sprite>, release_layout<material_type_alpha_sprite>, fx_set_globals<material_type_alpha_sprite>, vertex_copy<material_type_alpha_sprite>},
    {create_layout<material_type_parallax>, release_layout<material_type_parallax>, fx_set_globals<material_type_parallax>, vertex_copy<material_type_parallax>},
    {create_layout<material_type_ui>, release_layout<material_type_ui>, fx_set_globals<material_type_ui>, vertex_copy<material_type_ui>},
    {create_layout<material_type_alpha_ui>, release_layout<material_type_alpha_ui>, fx_set_globals<material_type_alpha_ui>, vertex_copy<material_type_alpha_ui>},
    {create_layout<material_type_alpha_sprite_ui>, release_layout<material_type_alpha_sprite_ui>, fx_set_globals<material_type_alpha_sprite_ui>, vertex_copy<material_type_alpha_sprite_ui>},
    {create_layout<material_type_title_ui>, release_layout<material_type_title_ui>, fx_set_globals<material_type_title_ui>, vertex_copy<material_type_title_ui>},
    {create_layout<material_type_ui_linear>, release_layout<material_type_ui_linear>, fx_set_globals<material_type_ui_linear>, vertex_copy<material_type_ui_linear>},
    {create_layout<material_type_map>, release_layout<material_type_map>, fx_set_globals<material_type_map>, vertex_copy<material_type_map>},
    {create_layout<material_type_blur>, release_layout<material_type_blur>, fx_set_globals<material_type_blur>, vertex_copy<material_type_blur>},
    {create_layout<material_type_bloom_blend>, release_layout<material_type_bloom_blend>, fx_set_globals<material_type_bloom_blend>, vertex_copy<material_type_bloom_blend>},
};
// clang-format on

bool material_ok(uint32_t material_id) {
  if (!KVT_ASSERT_TEXT(material_id < max_materials, "material_id >= 0 && material_id < max_materials")) return false;
  return KVT_ASSERT_TEXT(materials[material_id].material_type != (int)invalid_id,
                         "materials[ material_id ].material_type != invalid_id");
}
}  // namespace

// Field by field, so the record's padding keeps the image's zeros (a whole-record copy would
// carry whatever bytes a temporary held there, and two processes would differ).
void vro_materials_image_init() {
  // The same index reads type_info and handler_rows, which is why both must follow the enum's
  // order.
  for (int t = 0; t < num_material_types; t++) {
    material_type_operations &op = material_type_tbl[t];
    op.material_shader_file = type_info[t].shader_file;
    op.create_layout = handler_rows[t].create_layout;
    op.release_layout = handler_rows[t].release_layout;
    op.fx_set_globals = handler_rows[t].fx_set_globals;
    op.vertex_size = type_info[t].vertex_size;
    op.vertex_copy = handler_rows[t].vertex_copy;
  }
}

// ---- module ---------------------------------------------------------------------------------------------------
static void free_slot(vro_material_data &m) {
  // Unlike the records made at start-up, the texture id is invalid_id here rather than 0. The type
  // is what marks the slot as free in both cases.
  m = vro_material_data{(int)invalid_id, invalid_id, invalid_id, 0, 0, invalid_id};
}

// Direct3D wants constant buffer sizes in multiples of 16 bytes; the two sizes used, 128 and 32,
// hold 32 and 8 floats.
static gl_object *make_constant_buffer(uint32_t bytes) {
  D3D11_BUFFER_DESC desc{bytes, vro_usage_dynamic, vro_bind_constant_buffer, vro_cpu_access_write, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(vro_gl_current_device(), &desc, nullptr, &buffer);
  return buffer;
}

// The interface blend states blend the colour as the others do and keep in alpha how much of the
// picture below still shows: each alpha material lets through 1 - its alpha of it, an opaque one
// nothing.
static gl_object *make_blend(bool alpha, bool interface = false) {
  D3D11_BLEND_DESC desc{};
  // Only target 0 is described. Independent blending stays off in the zeroed description, and
  // Direct3D then applies these settings to the other bound targets too, such as the bright one.
  D3D11_RENDER_TARGET_BLEND_DESC &rt = desc.RenderTarget[0];
  // The opaque interface state needs blending on as well: its colour factors just replace the
  // colour, but its alpha must become 0 instead of the source alpha.
  rt.BlendEnable = alpha || interface ? 1 : 0;
  rt.SrcBlend = alpha ? vro_blend_src_alpha : vro_blend_one;
  rt.DestBlend = alpha ? vro_blend_inv_src_alpha : vro_blend_zero;
  rt.BlendOp = vro_blend_op_add;
  rt.SrcBlendAlpha = interface ? vro_blend_zero : vro_blend_one;  // otherwise the result keeps the source alpha
  // From a stored alpha of 1, a material of alpha 0.25 leaves 0.75, and a second one of 0.5 leaves
  // 0.375. An opaque one multiplies by zero and leaves 0.
  rt.DestBlendAlpha = interface && alpha ? vro_blend_inv_src_alpha : vro_blend_zero;
  rt.BlendOpAlpha = vro_blend_op_add;
  rt.RenderTargetWriteMask = vro_colour_write_all;
  gl_object *state = nullptr;
  vro_gl_CreateBlendState(vro_gl_current_device(), &desc, &state);
  return state;
}

static gl_object *make_sampler(bool linear, bool wrap_across) {
  D3D11_SAMPLER_DESC desc{};
  desc.Filter = linear ? vro_filter_linear : vro_filter_point;
  // Wrapping applies to the horizontal direction alone; the vertical one is clamped in each
  // sampler.
  desc.AddressU = wrap_across ? vro_address_wrap : vro_address_clamp;
  desc.AddressV = vro_address_clamp;
  desc.AddressW = vro_address_clamp;
  // The largest float, meaning no upper limit on the mip level. The zeroed default would hold
  // sampling to the most detailed level.
  desc.MaxLOD = 3.402823466e+38f;
  gl_object *sampler = nullptr;
  vro_gl_CreateSamplerState(vro_gl_current_device(), &desc, &sampler);
  return sampler;
}

void vro_materials_init() {
  // Clearing the table while materials exist would lose their links to textures and models, so a
  // second start without vro_materials_free is refused.
  if (!KVT_ASSERT(num_materials == 0)) return;
  // A free record: type, model list and next material invalid_id, every other field 0.
  for (vro_material_data &m : materials) m = vro_material_data{(int)invalid_id, 0, invalid_id, 0, 0, invalid_id};
  for (int i = 0; i < num_material_types; ++i) shader_load(i);
  matrix_buffer = make_constant_buffer(128);
  global_data_buffer = make_constant_buffer(32);
  alpha_blend_state = make_blend(true);
  opaque_blend_state = make_blend(false);
  interface_alpha_blend_state = make_blend(true, true);
  interface_opaque_blend_state = make_blend(false, true);
  // The index is the sampler kind that type_info and the binding functions use, so this order is
  // part of the interface.
  sampler_states[0] = make_sampler(false, false);
  sampler_states[1] = make_sampler(false, true);
  sampler_states[2] = make_sampler(true, true);
  sampler_states[3] = make_sampler(true, false);
}

void vro_materials_free() {
  for (uint32_t i = 0; i < max_materials; ++i)
    if (materials[i].material_type != (int)invalid_id) vro_material_free(i);
  // A material that is still counted stops the teardown here, before the shaders and shared
  // objects go.
  if (!KVT_ASSERT(num_materials == 0)) return;
  for (int i = 0; i < num_material_types; ++i) {
    material_type_tbl[i].release_layout();
    vro_gl_Release(shaders[i].vertex_shader);
    vro_gl_Release(shaders[i].pixel_shader);
    shaders[i] = vro_material_shaders{};
  }
  // Addresses are collected rather than the objects, so that the loop can also set each global to
  // null. A new shared object must be added here to be released.
  gl_object **shared[] = {&matrix_buffer,      &global_data_buffer,          &alpha_blend_state,
                          &opaque_blend_state, &interface_alpha_blend_state, &interface_opaque_blend_state,
                          &sampler_states[0],  &sampler_states[1],           &sampler_states[2],
                          &sampler_states[3]};
  for (gl_object **object : shared) {
    vro_gl_Release(*object);
    *object = nullptr;
  }
}

void shader_load(int index) {
  if (!KVT_ASSERT_TEXT(index >= 0 && index < num_material_types, "index < num_material_types")) return;
  // A null name means that vro_materials_image_init has not filled the table yet.
  if (!KVT_ASSERT_TEXT(material_type_tbl[index].material_shader_file,
                       "material_type_tbl[ index ].material_shader_file"))
    return;
  char name[256];
  uint32_t size = 0;
  snprintf(name, sizeof name, "%s.vso", material_type_tbl[index].material_shader_file);
  void *bytes = pack_file_load(name, &size);
  vro_gl_CreateVertexShader(vro_gl_current_device(), bytes, bytes ? size : 0, nullptr, &shaders[index].vertex_shader);
  // Done before the file is closed, because the layout is made from the same vertex shader bytes.
  // If the file did not load, both calls receive a null pointer with size 0.
  material_type_tbl[index].create_layout(bytes, bytes ? size : 0);
  if (bytes) pack_file_close(bytes);
  size = 0;
  snprintf(name, sizeof name, "%s.pso", material_type_tbl[index].material_shader_file);
  bytes = pack_file_load(name, &size);
  vro_gl_CreatePixelShader(vro_gl_current_device(), bytes, bytes ? size : 0, nullptr, &shaders[index].pixel_shader);
  if (bytes) pack_file_close(bytes);
}

// Takes the lowest free slot. All arguments are checked before anything is written, so a refused
// call leaves the table and the count unchanged.
uint32_t vro_material_new(int material_type, uint32_t texture_id, int rendering_layer) {
  if (!KVT_ASSERT(material_type >= 0 && material_type < num_material_types)) return invalid_id;
  // The layer indexes the layer lists: one outside 0..18 would be written out of bounds.
  if (!KVT_ASSERT(rendering_layer >= 0 && rendering_layer < num_rendering_layers)) return invalid_id;
  if (!KVT_ASSERT_TEXT(num_materials < (int)max_materials, "num_materials < max_materials")) return invalid_id;
  // invalid_id is a valid choice here and means a material without a texture.
  if (texture_id != invalid_id && !KVT_ASSERT(texture_id < max_textures)) return invalid_id;
  uint32_t index = 0;
  while (index < max_materials && materials[index].material_type != (int)invalid_id) ++index;
  if (!KVT_ASSERT(index < max_materials)) return invalid_id;
  // A vertex size of 0 shows that the operations table has not been filled.
  if (!KVT_ASSERT_TEXT(material_type_tbl[material_type].vertex_size, "material_type_tbl[mt].vertex_size"))
    return invalid_id;
  vro_material_data &m = materials[index];
  m.material_type = material_type;
  m.texture_id = texture_id;
  m.rendering_layer = rendering_layer;
  // Copied from the type so that models and vro_material_render can use it without looking up the
  // type.
  m.vertex_size = material_type_tbl[material_type].vertex_size;
  m.model_id_list = invalid_id;
  m.next_material_id = invalid_id;
  // Comes after the record is filled, because vro_material_get_next_id and
  // vro_material_set_next_id refuse a material whose type is still invalid_id.
  vro_texture_add_material(texture_id, index);
  ++num_materials;
  return index;
}

// Requires the caller's id to be invalid_id beforehand, so that a live material's id is not
// overwritten and lost. After a failure the id is still invalid_id.
void vro_material_safe_new(uint32_t *id, int material_type, uint32_t texture_id, int rendering_layer) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_material_new(material_type, texture_id, rendering_layer);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_material_free(uint32_t material_id) {
  if (!KVT_ASSERT(material_id < max_materials)) return;
  vro_material_data &m = materials[material_id];
  if (!KVT_ASSERT_TEXT(m.material_type != (int)invalid_id, "materials[ material_id ].material_type != invalid_id"))
    return;  // already free
  // Must come before the type is cleared: the functions that read and change a material's next id
  // reject a slot without a type.
  vro_texture_remove_material(m.texture_id, material_id);
  m.material_type = (int)invalid_id;
  m.texture_id = invalid_id;
  if (!KVT_ASSERT_TEXT(materials[material_id].model_id_list == invalid_id,
                       "materials[ material_id ].model_id_list == invalid_id"))
    return;
  free_slot(m);
  --num_materials;
}

// Resets the caller's id after the free, so a second call with the same variable stops at the
// assertion instead of freeing a slot that may have been reused.
void vro_material_safe_free(uint32_t *id) {
  if (!KVT_ASSERT_TEXT(id && *id != invalid_id, "id != invalid_id")) return;
  vro_material_free(*id);
  *id = invalid_id;
}

// Returns false if either shader is missing, and binds nothing in that case. The matrices go to
// slot 0 and the global data to slot 1 in both shader stages.
bool vro_material_set_shaders(int material_type) {
  if (!KVT_ASSERT_TEXT(material_type >= 0 && material_type < num_material_types, "material_type < num_material_types"))
    return false;
  if (!KVT_ASSERT_TEXT(shaders[material_type].vertex_shader, "shaders[ material_type ].vertex_shader")) return false;
  if (!KVT_ASSERT_TEXT(shaders[material_type].pixel_shader, "shaders[ material_type ].pixel_shader")) return false;
  gl_object *context = vro_gl_current_context();
  vro_gl_VSSetShader(context, shaders[material_type].vertex_shader, nullptr, 0);
  vro_gl_PSSetShader(context, shaders[material_type].pixel_shader, nullptr, 0);
  gl_object *buffers[2] = {matrix_buffer, global_data_buffer};
  vro_gl_VSSetConstantBuffers(context, 0, 2, buffers);
  vro_gl_PSSetConstantBuffers(context, 0, 2, buffers);
  return true;
}

bool vro_material_set_layout(int material_type) {
  if (!KVT_ASSERT_TEXT(material_type >= 0 && material_type < num_material_types, "material_type < num_material_types"))
    return false;
  vro_gl_IASetInputLayout(vro_gl_current_context(), material_layouts[material_type]);
  return true;
}

// Draws the models in list order, which is newest first because vro_material_add_model puts each
// at the head.
void vro_material_render(uint32_t client, uint32_t material_id, int pass) {
  if (!KVT_ASSERT(material_id < max_materials)) return;
  if (!KVT_ASSERT_TEXT(materials[material_id].material_type != (int)invalid_id,
                       "materials[ material_id ].material_type != invalid_id"))
    return;
  const vro_material_data &m = materials[material_id];
  // Leaves before any state is bound, so an empty material costs no binding calls.
  if (m.model_id_list == invalid_id) return;
  if (world_targets[0]) {
    // The screen materials of the world (its text first, the sky and the parallax behind it at
    // the far depth, which the depth test lets through only where nothing nearer was drawn) land
    // where the bright target still holds the black they would write: they draw into the picture
    // alone, at half the writes.
    const int wanted = type_info[m.material_type].bright ? 2 : 1;
    // For a run of types block, sprite, parallax, the first two keep both targets and only the
    // third rebinds, to one. The next bright type binds two again.
    if (wanted != world_targets_bound)
      vro_gl_OMSetRenderTargets(vro_gl_current_context(), (uint32_t)wanted, world_targets, world_depth);
    world_targets_bound = wanted;
  }
  bool set_ok = vro_material_set_shaders(m.material_type);
  if (!KVT_ASSERT(set_ok)) return;
  const material_type_operations &ops = material_type_tbl[m.material_type];
  if (!KVT_ASSERT_TEXT(material_type_tbl[m.material_type].fx_set_globals, "material_type_tbl[ mt ].fx_set_globals"))
    return;
  ops.fx_set_globals(client, material_id, pass);
  uint32_t model = m.model_id_list;
  // The step limit ends the walk even if the links form a loop, since no proper list is longer
  // than max_models.
  for (uint32_t steps = 0; model != invalid_id && steps < max_models; ++steps) {
    if (vro_model_should_render(model)) vro_model_render(m.vertex_size, model);
    model = vro_model_get_next_id(model);
  }
}

void vro_material_set_shader_vars(uint32_t client, int pass) {
  // Two matrices of 16 floats, which together fill the 128 bytes of matrix_buffer.
  float matrices[32];
  vro_view_get_client_matrices(client, pass == 0, matrices, matrices + 16);
  vro_gl_UpdateSubresource(vro_gl_current_context(), matrix_buffer, 0, nullptr, matrices, 0, 0);
  // Passing the pass as split makes pass 1 use half the width when there are two views, while pass
  // 0 keeps the full width.
  vro_material_set_global_data_shader_vars(1, pass, 1.0f);
}

void vro_material_set_global_data_shader_vars(int horizontal, int split, float scale) {
  vro_material_set_blur_global_data(horizontal, split, scale, 0);
}

// Fills the eight floats of the global data block. Their order is what the shaders read, so it
// must change together with them.
void vro_material_set_blur_global_data(int horizontal, int split, float scale, int repetitions) {
  float level = 1.0f, black = 0.0f;
  bool smooth = false;
  map_display_values(&level, &black, &smooth);
  int width = 0, height = 0;
  vro_view_get_drawing_size(&width, &height);
  // With two views a drawing width of 1920 is sent as 960; the height is not changed.
  if (split && vro_view_get_num_views() == 2) width = (int)((unsigned)width / 2u);
  float data[8];
  data[1] = config.gamma;             // contrast
  // Chosen so that the grade (c + brightness) * contrast keeps mid-grey: at contrast 1.2 the
  // brightness is 0.1, and 0 becomes 0.12, 0.5 becomes 0.72 and 1 becomes 1.32.
  data[0] = (data[1] - 1.0f) * 0.5f;  // brightness
  // A positive contrast is needed for the division by it below, and it also makes the range
  // positive.
  if (packed_drawing && data[1] > 0.0f) {
    // ((c + brightness) * contrast - low) / range, as a grade of its own.
    float low = 0.0f, range = 1.0f;
    vro_material_packed_range(&low, &range);
    // Uses the contrast before the next line divides it. At contrast 0.8, low is -0.08 and range
    // 0.8, so the brightness goes from -0.1 to 0 and the contrast becomes 1.
    data[0] -= low / data[1];
    data[1] /= range;
  }
  data[2] = black;
  data[3] = level;
  data[4] = (float)width * scale;
  data[5] = (float)height * scale;
  data[6] = horizontal != 0 ? 1.0f : 0.0f;
  data[7] = (float)repetitions;
  vro_gl_UpdateSubresource(vro_gl_current_context(), global_data_buffer, 0, nullptr, data, 0, 0);
}

// Replaces slot 0 only; views bound earlier in slots 1 and 2 stay there.
void vro_material_set_shader_texture_resource_view(gl_object *view) {
  if (!KVT_ASSERT_TEXT(view, "rv")) return;
  vro_gl_PSSetShaderResources(vro_gl_current_context(), 0, 1, &view);
}

void vro_material_set_shader_blend_textures_resource_view(gl_object *view0, gl_object *view1) {
  gl_object *views[2] = {view0, view1};
  vro_gl_PSSetShaderResources(vro_gl_current_context(), 0, 2, views);
}

void vro_material_set_shader_textures_resource_views(gl_object *view0, gl_object *view1, gl_object *view2) {
  gl_object *views[3] = {view0, view1, view2};
  vro_gl_PSSetShaderResources(vro_gl_current_context(), 0, 3, views);
}

void vro_material_set_shader_sampler(int kind) {
  if (kind < 0 || kind >= num_sampler_kinds) return;
  gl_object *samplers[3] = {sampler_states[kind], nullptr, nullptr};
  vro_gl_PSSetSamplers(vro_gl_current_context(), 0, 3, samplers);
}

void vro_material_set_shader_samplers(int kind0, int kind1, int kind2) {
  const int kinds[3] = {kind0, kind1, kind2};
  gl_object *samplers[3];
  // Collects the three samplers before binding, so a bad kind in the last place cannot leave the
  // slots half changed.
  for (int i = 0; i < 3; ++i) {
    if (kinds[i] < 0 || kinds[i] >= num_sampler_kinds) return;
    samplers[i] = sampler_states[kinds[i]];
  }
  vro_gl_PSSetSamplers(vro_gl_current_context(), 0, 3, samplers);
}

void vro_material_set_alpha_blend(bool alpha) {
  // The choice is made at bind time, so the interface states apply to materials drawn after
  // vro_material_set_packed_drawing, with no change to the types.
  gl_object *state = interface_drawing ? (alpha ? interface_alpha_blend_state : interface_opaque_blend_state)
                                       : (alpha ? alpha_blend_state : opaque_blend_state);
  vro_gl_OMSetBlendState(vro_gl_current_context(), state, nullptr, 0xFFFFFFFFu);
}

void vro_material_packed_range(float *low, float *range) {
  const float contrast = config.gamma, brightness = (contrast - 1.0f) * 0.5f;
  const float darkest = brightness * contrast, lightest = (1.0f + brightness) * contrast;
  *low = darkest < 0.0f ? darkest : 0.0f;
  *range = lightest - *low;
}

void vro_material_set_world_targets(gl_object *picture, gl_object *bright, gl_object *depth) {
  // The two targets are taken together or not at all, so a single null argument switches the
  // target handling off.
  const bool both = picture && bright;
  world_targets[0] = both ? picture : nullptr;
  world_targets[1] = both ? bright : nullptr;
  world_depth = both ? depth : nullptr;
  // Records what the caller must already have bound. If both targets were not bound, the first
  // bright material would draw without binding them.
  world_targets_bound = 2;
}

void vro_material_set_packed_drawing(bool packed, bool interface) {
  packed_drawing = packed;
  // The interface states count only in packed drawing; asking for interface without packed has no
  // effect.
  interface_drawing = packed && interface;
}

void vro_material_copy_vertices(uint32_t material_id, gl_object *buffer, int start, int count, const void *vertices) {
  if (!KVT_ASSERT(material_id < max_materials)) return;
  int mt = materials[material_id].material_type;
  // Also catches a free slot, whose type of -1 would otherwise index before the table.
  if (!KVT_ASSERT_TEXT((mt >= 0) && (mt < num_material_types), "( mt >= 0 ) && ( mt < num_material_types )")) return;
  if (!KVT_ASSERT_TEXT(material_type_tbl[mt].vertex_copy, "material_type_tbl[ mt ].vertex_copy")) return;
  material_type_tbl[mt].vertex_copy(buffer, start, count, vertices);
}

// Needs no material id: the vertex size comes straight from the type, 28 bytes each.
void vro_mat_alpha_sprite_ui_copy_vertices(gl_object *vertexbuffer, int start, int count, const void *list) {
  if (!KVT_ASSERT(vertexbuffer)) return;
  if (!KVT_ASSERT(list)) return;
  copy_vertices(type_info[material_type_alpha_sprite_ui].vertex_size, vertexbuffer, start, count, list);
}

uint32_t vro_material_get_next_id(uint32_t material_id) {
  if (!material_ok(material_id)) return invalid_id;
  return materials[material_id].next_material_id;
}

void vro_material_set_next_id(uint32_t material_id, uint32_t next_id) {
  if (!material_ok(material_id)) return;
  // Accepts a material's id or invalid_id, which ends the chain.
  if (!KVT_ASSERT_TEXT(next_id < max_materials || next_id == invalid_id,
                       "( next_id >= 0 && next_id < max_materials ) || ( next_id == invalid_id )"))
    return;
  materials[material_id].next_material_id = next_id;
}

int vro_material_get_vertex_size(uint32_t material_id) {
  // Checks the range alone, not whether the slot is in use. The failure value is -1 once converted
  // to int, so callers must not use it as a size untested.
  if (!KVT_ASSERT(material_id < max_materials)) return (int)invalid_id;
  return materials[material_id].vertex_size;
}

int vro_material_get_rendering_layer(uint32_t material_id) {
  if (!KVT_ASSERT(material_id < max_materials)) return -1;
  return materials[material_id].rendering_layer;
}

void vro_material_add_model(uint32_t material_id, uint32_t model_id) {
  if (!KVT_ASSERT(material_id < max_materials)) return;
  // The model is pointed at the old head before it becomes the head, or the rest of the list would
  // be lost. Adding 7 to the list 5, 3 gives 7, 5, 3. A model already in the list must not be
  // added again, as its link would then form a loop.
  vro_model_set_next_id(model_id, materials[material_id].model_id_list);
  materials[material_id].model_id_list = model_id;
}

void vro_material_remove_from_model_list(uint32_t material_id, uint32_t model_id) {
  if (!KVT_ASSERT(material_id < max_materials)) return;
  uint32_t previous = invalid_id;
  uint32_t current = materials[material_id].model_id_list;
  for (uint32_t steps = 0; current != invalid_id && steps < max_models; ++steps) {
    // Read before any link changes, because the model's own link is cleared once it is taken out.
    uint32_t next = vro_model_get_next_id(current);
    if (current == model_id) {
      // No previous model means that it is the head, so the material's own field is changed.
      // Removing 5 from 7, 5, 3 instead links 7 to 3.
      if (previous == invalid_id)
        materials[material_id].model_id_list = next;
      else
        vro_model_set_next_id(previous, next);
      vro_model_set_next_id(model_id, invalid_id);
      return;
    }
    previous = current;
    current = next;
  }
  // Reached when the model is not in this material's list; no link has been changed by then.
  KVT_ASSERT_TEXT(false, "list != invalid_id");
}
