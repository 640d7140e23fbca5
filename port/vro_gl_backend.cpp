// The Direct3D 11-shaped drawing device over OpenGL 3.3 core.
#include "port/vro_gl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "gfx/vro_present.h"
#include "native/native_input.h"
#include "port/vro_gl_core.h"
#include "port/vro_gl_shaders.h"

// Platform-side state (outside the game image): the device's objects are restored by
// vro_gl_snapshot/vro_gl_restore, not by copying the image.
gl_state vro_gl_state;
vro_gl_present_state vro_gl_present;
// Head of a list threaded through next_in_all. new_object pushes at the front, so newer objects
// come before older ones, and destroy_object takes them out. Snapshot, restore and parking all
// find their objects by walking it.
gl_object *all_objects;
// Limits the unusable-target message to one per run, since the same set may be applied every
// frame.
static bool target_set_reported;
// Neither pointer holds a reference of its own. destroy_object clears them, so the getters give
// null rather than freed memory.
static gl_object *current_device;
static gl_object *current_context;

// ---- mapping tables -------------------------------------------------------------------------------------
unsigned vro_gl_blend_factor(uint32_t d3d_blend) {
  // Zero and the undefined value below it both end up here, so an all-zero description gives
  // GL_ZERO.
  if (d3d_blend <= vro_blend_zero) return GL_ZERO;
  if (d3d_blend == vro_blend_one) return GL_ONE;
  // Direct3D and OpenGL list these eight factors in the same order, so a subtraction is enough.
  // Source alpha is two past source colour and becomes 0x0302, GL_SRC_ALPHA.
  if (d3d_blend <= vro_blend_inv_dest_colour)
    return GL_SRC_COLOR + (d3d_blend - vro_blend_src_colour);  // 0x0300 .. 0x0307 in order
  // Factors past inverse destination colour, such as the constant blend factor, have no mapping
  // and act as one.
  return GL_ONE;
}

// Add and any unknown operation share the default, so a zeroed description still gives OpenGL a
// valid equation.
unsigned vro_gl_blend_op(uint32_t d3d_op) {
  switch (d3d_op) {
    case vro_blend_op_subtract:
      return GL_FUNC_SUBTRACT;
    case vro_blend_op_rev_subtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case vro_blend_op_min:
      return GL_MIN;
    case vro_blend_op_max:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

unsigned vro_gl_comparison(uint32_t d3d_func) {
  // The eight tests run in the same order in both APIs, from never to always. Less-or-equal is
  // three past never and becomes GL_NEVER + 3, which is GL_LEQUAL.
  if (d3d_func >= vro_comparison_never && d3d_func <= vro_comparison_always)
    return GL_NEVER + (d3d_func - vro_comparison_never);
  // Out of range, as in a zeroed description, the depth test passes everything.
  return GL_ALWAYS;
}

namespace {
// What glVertexAttribPointer needs for one element, plus its size, which vro_gl_CreateInputLayout
// uses to place the element after it.
struct vertex_format {
  int components;
  unsigned type;
  int normalized;
  unsigned bytes;
};

// Fills the output even when it returns false: an unknown format is taken as four floats, so the
// caller can report it and carry on with defined values.
bool vertex_format_of(uint32_t format, vertex_format *out) {
  switch (format) {
    case vro_format_r32g32b32a32_float:
      *out = {4, GL_FLOAT, 0, 16};
      return true;
    case vro_format_r32g32b32_float:
      *out = {3, GL_FLOAT, 0, 12};
      return true;
    case vro_format_r32g32_float:
      *out = {2, GL_FLOAT, 0, 8};
      return true;
    case vro_format_r32_float:
      *out = {1, GL_FLOAT, 0, 4};
      return true;
    // Normalized bytes reach the shader as fractions, 255 as 1.0.
    case vro_format_r8g8b8a8_unorm:
    case vro_format_b8g8r8a8_unorm:
      *out = {4, GL_UNSIGNED_BYTE, 1, 4};
      return true;
    default:
      *out = {4, GL_FLOAT, 0, 16};
      return false;
  }
}

// Maps a semantic to its fixed attribute location, with position, null and unknown names all at 0.
// prepare_draw switches off locations 0 to 3 before each draw, so a higher location added here
// needs that loop widened too.
int semantic_location(const char *semantic) {
  if (!semantic) return 0;
  if (strcmp(semantic, "TEXCOORD") == 0) return 1;
  if (strcmp(semantic, "BLENDWEIGHT") == 0) return 2;
  if (strcmp(semantic, "COLOR") == 0) return 3;
  return 0;
}

// The object starts zeroed, so it has no OpenGL name, no copy and no snapshot mark, and its single
// reference belongs to the caller. Returns null when memory runs out, which callers must check
// before filling it in.
gl_object *new_object(int kind) {
  gl_object *object = static_cast<gl_object *>(calloc(1, sizeof(gl_object)));
  if (!object) {
    fprintf(stderr, "vro_gl: out of memory for a device object\n");
    return nullptr;
  }
  object->kind = kind;
  object->references = 1;
  object->next_in_all = all_objects;
  all_objects = object;
  return object;
}

void unlink_object(gl_object *object) {
  // Walks the links rather than the objects, so removing the head needs no special case.
  for (gl_object **link = &all_objects; *link; link = &(*link)->next_in_all) {
    if (*link == object) {
      *link = object->next_in_all;
      return;
    }
  }
}

// Clears every state entry that refers to the object.
void unbind_object(gl_object *object) {
  // The pointers from layout to the second target are handled as one array. The assertion stops
  // the build if the end of targets no longer lies gl_state_object_slots pointers from the start
  // of gl_state, so keep object pointers together there and update the count with them.
  gl_object **slots = &vro_gl_state.layout;
  static_assert(offsetof(gl_state, targets) + 2 * sizeof(gl_object *) == gl_state_object_slots * sizeof(gl_object *));
  for (int i = 0; i < gl_state_object_slots; ++i)
    if (slots[i] == object) slots[i] = nullptr;
  // Set even when no slot matched; the cost is one extra pass through apply_targets.
  vro_gl_state.dirty_targets = 1;
}

// Clearing the name makes a second call do nothing and marks the texture as having no storage,
// which parkable and upload_texture test for.
void delete_gl_name(gl_object *object) {
  if (!object->name) return;
  GLuint name = object->name;
  if (object->kind == gl_kind_buffer) gl.DeleteBuffers(1, &name);
  if (object->kind == gl_kind_texture) gl.DeleteTextures(1, &name);
  if (object->kind == gl_kind_sampler) gl.DeleteSamplers(1, &name);
  object->name = 0;
}

// Pass release_resource as false when the view's texture must not lose a count here, as in
// vro_gl_restore, which settles the counts itself.
void destroy_object(gl_object *object, bool release_resource) {
  if (object == current_device) current_device = nullptr;
  if (object == current_context) current_context = nullptr;
  unlink_object(object);
  delete_gl_name(object);
  unbind_object(object);
  // Gives back the count taken in new_view. This can destroy the texture in turn if the view was
  // its last holder.
  if (release_resource && object->kind == gl_kind_view && object->texture) vro_gl_Release(object->texture);
  native_packed_free(&object->parked);
  free(object->copy);
  free(object);
}

// A buffer with several bind flags gets one target, index before constant before vertex. Binding
// an index buffer for upload changes the bound vertex array, but vro_gl_DrawIndexed binds its own
// index buffer each time.
unsigned buffer_target(const gl_object *buffer) {
  if (buffer->bind_flags & vro_bind_index_buffer) return GL_ELEMENT_ARRAY_BUFFER;
  if (buffer->bind_flags & vro_bind_constant_buffer) return GL_UNIFORM_BUFFER;
  return GL_ARRAY_BUFFER;
}

// Size of the copy handed out by vro_gl_Map, at four bytes a pixel whatever the format. The cast
// comes first so the product is formed in size_t and not in 32 bits.
size_t texture_bytes(const gl_object *texture) { return (size_t)texture->width * texture->height * 4; }

gl_object *new_view(gl_object *resource) {
  gl_object *view = new_object(gl_kind_view);
  if (!view) return nullptr;
  view->texture = resource;
  // The view keeps its texture alive until destroy_object gives the count back. AddRef accepts
  // null, so a view of no resource is still made and resource_of then yields null.
  vro_gl_AddRef(resource);
  return view;
}

gl_object *resource_of(gl_object *view) { return view ? view->texture : nullptr; }

// Applies targets and viewport when they changed since the last clear or draw.
void apply_targets() {
  gl_state &s = vro_gl_state;
  if (!s.dirty_targets) return;
  // Cleared before the work, so until a setter marks the targets dirty again, further draws return
  // at the test above.
  s.dirty_targets = 0;
  gl_object *first = resource_of(s.targets[0]);
  // No first target means the window, as does a view of the surface from vro_gl_GetBuffer, which
  // has no OpenGL texture to attach.
  s.target_is_window = (!first || first->is_backbuffer) ? 1 : 0;
  if (s.target_is_window) {
    int width = 0, height = 0;
    // A non-zero result is a framebuffer to draw into in place of the window's own, with its size
    // filled in. On 0 the default framebuffer is bound and the size is asked for below.
    unsigned scaled = scaled_target(&width, &height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, scaled);
    // Zero to one is Direct3D's clip depth range. The lower-left origin goes with the turned-over
    // viewport row below.
    gl.ClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    if (!scaled) vro_present_drawable_size(&width, &height);
    // Computed in floats and truncated once, so a fractional view rectangle lands where it would
    // on the window's own rows.
    float offset = (float)KVT_input_view_offset();
    // Direct3D measures the viewport from the top, OpenGL from the bottom. With a height of 720, a
    // viewport at row 100 that is 200 high starts at 720 - 300 = 420. The view offset moves it
    // left: column 100 with an offset of 40 becomes 60.
    gl.Viewport((int)(s.viewport[0] - offset), (int)((float)height - (s.viewport[1] + s.viewport[3])),
                (int)s.viewport[2], (int)s.viewport[3]);
    return;
  }
  // One framebuffer serves every texture target set, so all three attachments are written each
  // time. An unused one gets 0, which removes what the last set left there.
  gl.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first->name, 0);
  gl_object *second = resource_of(s.targets[1]);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D,
                          second && !second->is_backbuffer ? second->name : 0, 0);
  // A view of a colour texture is not attached as depth; the 0 in its place leaves the set without
  // a depth buffer.
  gl_object *depth = resource_of(s.depth_view);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                          depth && depth->is_depth ? depth->name : 0, 0);
  GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  // Drawing carries on after the message, and OpenGL then rejects what is drawn into an incomplete
  // set.
  if (status != GL_FRAMEBUFFER_COMPLETE && !target_set_reported) {
    target_set_reported = true;
    fprintf(stderr, "vro_gl: a render target set is not usable (status %x; colour %ux%u)\n", status, first->width,
            first->height);
  }
  static const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  // The draw buffer list stays with the framebuffer, so a set with one target must reduce it again
  // after a set with two.
  gl.DrawBuffers(s.targets[1] ? 2 : 1, both);
  // With the upper-left origin the top of the image lands in row 0 of the texture, as in Direct3D,
  // so the viewport goes through without being turned over.
  gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  gl.Viewport((int)s.viewport[0], (int)s.viewport[1], (int)s.viewport[2], (int)s.viewport[3]);
}

// Brings OpenGL in line with vro_gl_state just before a draw; the setters only record. Returns
// false, and the caller skips the draw, when the pixel shader, layout, vertex buffer or program is
// missing. The pixel shader's name alone picks the program, since vro_gl_VSSetShader records
// nothing.
bool prepare_draw() {
  gl_state &s = vro_gl_state;
  if (!s.pixel_shader || !s.pixel_shader->shader_name || !s.layout || !s.vertex_buffer) return false;
  const vro_gl_program *program = vro_gl_find_program(s.pixel_shader->shader_name);
  if (!program || !program->program) return false;
  // Comes after the checks, so a refused draw leaves dirty_targets set for the next one.
  apply_targets();
  unsigned program_name = program->program;
  if (strcmp(program->name, "blur") == 0) {
    // The blur program depends on the constants and on the width of its source. The constants are
    // read from the buffer's own copy in memory, which saves asking the driver, and they are
    // passed only if the buffer holds at least eight floats (32 bytes).
    const gl_object *globals = s.constants[1];
    const gl_object *source = resource_of(s.textures[0]);
    program_name = vro_gl_blur_variant(
        program_name,
        globals && globals->size >= 8 * sizeof(float) ? reinterpret_cast<const float *>(globals->copy) : nullptr,
        source ? source->width : 0);
  }
  gl.UseProgram(program_name);
  // Slots 0 and 1 become uniform block bindings 0 and 1. An empty slot leaves the earlier binding
  // in place.
  for (int i = 0; i < 2; ++i)
    if (s.constants[i]) gl.BindBufferBase(GL_UNIFORM_BUFFER, i, s.constants[i]->name);
  for (int unit = 0; unit < 3; ++unit) {
    gl_object *texture = resource_of(s.textures[unit]);
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    // Binding 0 for an empty slot keeps a texture from an earlier draw from being sampled.
    gl.BindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
    // A unit without a sampler of its own reads through the first slot's.
    const gl_object *sampler = s.samplers[unit] ? s.samplers[unit] : s.samplers[0];
    gl.BindSampler(unit, sampler ? sampler->name : 0);
  }
  // Texture uploads bind to the active unit, so it is left at a known one. What they disturb there
  // is bound again by the next draw.
  gl.ActiveTexture(GL_TEXTURE0);
  if (s.blend && s.blend->blend_enable) {
    gl.Enable(GL_BLEND);
    // The factors and equations were turned into OpenGL values when the blend state was made.
    gl.BlendFuncSeparate(s.blend->src, s.blend->dst, s.blend->src_alpha, s.blend->dst_alpha);
    gl.BlendEquationSeparate(s.blend->op, s.blend->op_alpha);
  } else {
    gl.Disable(GL_BLEND);
  }
  if (s.depth && s.depth->depth_enable) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(s.depth->depth_func);
    gl.DepthMask(s.depth->depth_write ? GL_TRUE : GL_FALSE);
  } else {
    // OpenGL writes no depth while the test is off, so the depth mask can stay as it is.
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.BindVertexArray(s.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.vertex_buffer->name);
  // An attribute left enabled by a larger layout would go on reading from an older buffer, so all
  // four go off before the layout turns on its own.
  for (int location = 0; location < 4; ++location) gl.DisableVertexAttribArray(location);
  for (int i = 0; i < s.layout->num_elements; ++i) {
    const gl_layout_element &e = s.layout->elements[i];
    gl.EnableVertexAttribArray(e.location);
    // The pointer argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER at this call,
    // which is why that binding comes first. An element at offset 12 with a vertex offset of 48
    // starts at byte 60, and each vertex is one stride further on.
    gl.VertexAttribPointer(e.location, e.components, e.type, e.normalized ? GL_TRUE : GL_FALSE, s.stride,
                           reinterpret_cast<const void *>((uintptr_t)(e.offset + s.vertex_offset)));
  }
  return true;
}

// Slots from 4 up are dropped without a message: slot 3 with a count of 2 sets slot 3 alone. A
// null array clears the range. The pointers are stored without taking a reference; unbind_object
// removes them when the object goes.
void copy_slots(gl_object **slots, uint32_t slot, uint32_t count, gl_object *const *objects) {
  for (uint32_t i = 0; i < count; ++i)
    if (slot + i < 4) slots[slot + i] = objects ? objects[i] : nullptr;
}

// Replaces the whole texture, so the pixels must cover width * height * 4 bytes, blue first, with
// no padding between rows.
void upload_texture(gl_object *texture, const void *pixels) {
  if (!texture->name || !pixels) return;
  gl.BindTexture(GL_TEXTURE_2D, texture->name);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

// Sends the whole copy, however little of it changed.
void upload_buffer(gl_object *buffer) {
  unsigned target = buffer_target(buffer);
  gl.BindBuffer(target, buffer->name);
  gl.BufferSubData(target, 0, buffer->size, buffer->copy);
}

// How a texture's pixels are held by OpenGL and handed over.
struct texel_layout {
  GLenum internal, format, type;
  size_t bytes;  // per pixel
};

texel_layout texture_layout(const gl_object *texture) {
  // Format 55 is held and moved as 16 bits, so it comes back bit for bit. The other depth formats
  // are held in 24 bits but moved as 32-bit integers, and parkable leaves those out.
  if (texture->is_depth)
    return texture->format == 55 ? texel_layout{GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2}
                                 : texel_layout{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4};
  if (texture->is_float) return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16};
  // Pixels are handed over blue first and the driver reorders them. Reading back with the same
  // pair gives the same bytes in the same order.
  return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
}

// Makes the texture's OpenGL texture with the given pixels (depth: none, contents undefined).
void make_gl_texture(gl_object *texture, const void *pixels) {
  gl.GenTextures(1, &texture->name);
  gl.BindTexture(GL_TEXTURE_2D, texture->name);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Level 0 is the sole level supplied. With this limit OpenGL counts the texture as complete
  // without smaller ones.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const texel_layout l = texture_layout(texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, l.internal, (GLsizei)texture->width, (GLsizei)texture->height, 0, l.format, l.type,
                pixels);
}

// ---- parking: textures that only the snapshot still holds ---------------------------------------------------
// A snapshot object released to 0 is kept for vro_gl_restore but unused until then. A texture that
// only such objects hold (its own count and its views) gives back its OpenGL storage; its pixels
// are kept packed, so it comes back exactly as it was. Only formats that read back and upload
// unchanged are parked (colour, and 16-bit depth, which the engine uses).

bool parkable(const gl_object *texture) {
  // Needs a live name and no packed pixels, so a texture already parked is not parked again. The
  // size test avoids packing an empty block.
  return texture && texture->kind == gl_kind_texture && texture->in_snapshot && texture->name &&
         !texture->is_backbuffer && !texture->parked.data && (!texture->is_depth || texture->format == 55) &&
         texture->width > 0 && texture->height > 0;
}

// Size of the driver's pixels in their real format, unlike texture_bytes. A 256 by 256 texture of
// 16-bit depth takes 131072 bytes here and 262144 there.
size_t texture_pixel_bytes(const gl_object *texture) {
  return (size_t)texture->width * texture->height * texture_layout(texture).bytes;
}

// A snapshot view released to 0 keeps its count on the texture. If such views account for all the
// references, nothing live is left. With two views and the texture's own count released,
// references is 2: one live view gives 2 against 1, and none gives 2 against 2.
bool held_by_snapshot_alone(const gl_object *texture) {
  int kept_views = 0;
  for (const gl_object *o = all_objects; o; o = o->next_in_all)
    if (o->kind == gl_kind_view && o->texture == texture && o->in_snapshot && o->references == 0) kept_views++;
  return texture->references == kept_views;
}

// The texture's pixels as the driver holds them, rows tight, as the screenshots read them too (the
// driver finishes what is drawn into it first).
static void read_texture(const gl_object *texture, void *pixels) {
  const texel_layout l = texture_layout(texture);
  // OpenGL's default of 4 would pad rows: three 16-bit pixels take 6 bytes but would be written 8
  // apart, past the end of a tightly sized buffer.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.BindTexture(GL_TEXTURE_2D, texture->name);
  gl.GetTexImage(GL_TEXTURE_2D, 0, l.format, l.type, pixels);
}

// The OpenGL texture is deleted last, after its pixels are read and packed. If memory or packing
// fails before that, the texture stays as it was and still works.
void park_texture(gl_object *texture) {
  if (!parkable(texture) || !held_by_snapshot_alone(texture)) return;
  const size_t bytes = texture_pixel_bytes(texture);
  uint8_t *pixels = static_cast<uint8_t *>(malloc(bytes));
  if (!pixels) return;
  read_texture(texture, pixels);
  bool packed = native_pack(&texture->parked, pixels, bytes);
  free(pixels);
  if (!packed) return;
  // The texture target set may still name it; detached, its storage really goes.
  gl.BindFramebuffer(GL_FRAMEBUFFER, vro_gl_state.framebuffer);
  // Clears all three attachments without checking whose they are. Marking the targets dirty below
  // makes the next draw or clear attach the bound set again.
  for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_DEPTH_ATTACHMENT})
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  vro_gl_state.dirty_targets = 1;
  delete_gl_name(texture);
}

// Does nothing unless packed pixels exist, so callers can run it on any object, or null, before
// using it.
void unpark_texture(gl_object *texture) {
  if (!texture || !texture->parked.data) return;
  const size_t bytes = texture_pixel_bytes(texture);
  uint8_t *pixels = static_cast<uint8_t *>(malloc(bytes));
  // On failure the packed pixels are kept and the name stays 0, so a later call can try again.
  if (!pixels || !native_unpack(&texture->parked, pixels, bytes)) {
    fprintf(stderr, "vro_gl: a kept texture of %ux%u could not be brought back\n", texture->width, texture->height);
    free(pixels);
    return;
  }
  make_gl_texture(texture, pixels);
  free(pixels);
  // Freed after the texture is made again; the empty data pointer is what marks it as no longer
  // parked.
  native_packed_free(&texture->parked);
}

void unpark_all() {
  for (gl_object *object = all_objects; object; object = object->next_in_all) unpark_texture(object);
}
}  // namespace

// ---- creation -----------------------------------------------------------------------------------------------
vro_hresult vro_gl_create_device(void *, uint32_t, void *, uint32_t, const uint32_t *, uint32_t, uint32_t,
                                 const DXGI_SWAP_CHAIN_DESC *, gl_object **swap_chain, gl_object **device,
                                 uint32_t *feature_level, gl_object **context) {
  // A driver without some entry points still gets a device: their calls go to stand-ins that
  // report and skip them (the lookup has named each missing one).
  KVT_ASSERT_TEXT(vro_gl_loaded(), "every OpenGL entry point");
  // The three handles carry no state. The device and context calls ignore the one they are given
  // and work on vro_gl_state.
  gl_object *chain = new_object(gl_kind_device);
  gl_object *dev = new_object(gl_kind_device);
  gl_object *ctx = new_object(gl_kind_device);
  if (swap_chain) *swap_chain = chain;
  if (device) *device = dev;
  if (context) *context = ctx;
  if (feature_level) *feature_level = 0xb000;  // level 11.0
  current_device = dev;
  current_context = ctx;
  gl_state &s = vro_gl_state;
  // One vertex array and one framebuffer are made here and reused. The core profile cannot draw
  // without a vertex array bound.
  gl.GenVertexArrays(1, &s.vao);
  gl.BindVertexArray(s.vao);
  gl.GenFramebuffers(1, &s.framebuffer);
  gl.Disable(GL_DEPTH_TEST);
  // Stays off, because vro_gl_RSSetState applies nothing from a rasterizer state.
  gl.Disable(GL_CULL_FACE);
  // Callers' rows are tightly packed, so uploads must not expect each to start on a multiple of
  // four bytes.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  s.target_is_window = 1;
  s.dirty_targets = 1;
  return vro_s_ok;
}

// No reference is added for the caller.
gl_object *vro_gl_current_device() { return current_device; }
gl_object *vro_gl_current_context() { return current_context; }

int vro_gl_AddRef(gl_object *object) {
  if (!object) return 0;
  // A new holder may use the texture at once, so its storage has to be back before the count goes
  // up.
  unpark_texture(object);
  return ++object->references;
}

// At 0 an object is destroyed, unless a snapshot includes it. Then it stays in the list with no
// references and no bindings so that vro_gl_restore can give its count back.
int vro_gl_Release(gl_object *object) {
  if (!object) return 0;
  if (object->references > 0) --object->references;
  // Checked on every release and not just at 0, because the references that remain may all belong
  // to kept views.
  if (object->in_snapshot && object->kind == gl_kind_texture) park_texture(object);
  if (object->references > 0) return object->references;
  if (object->in_snapshot) {
    unbind_object(object);  // kept for vro_gl_restore
    // This view may have been the last live holder. It does not give up its count on the texture,
    // which is what held_by_snapshot_alone relies on.
    if (object->kind == gl_kind_view) park_texture(object->texture);
    return 0;
  }
  destroy_object(object, true);
  return 0;
}

bool vro_gl_parked(const gl_object *texture) { return texture && texture->parked.data; }

vro_hresult vro_gl_CreateBuffer(gl_object *, const D3D11_BUFFER_DESC *desc, const D3D11_SUBRESOURCE_DATA *initial,
                                gl_object **out) {
  // The result code is success even when nothing was made, so callers must look for null in the
  // output to notice a failure. The other creation functions follow the same rule.
  if (out) *out = nullptr;
  if (!desc || !out) return vro_s_ok;
  gl_object *buffer = new_object(gl_kind_buffer);
  if (!buffer) return vro_s_ok;
  // A request for zero bytes gets one, so there is still a copy to map and upload.
  buffer->size = desc->ByteWidth ? desc->ByteWidth : 1;
  buffer->bind_flags = desc->BindFlags;
  // Kept for as long as the buffer lives: vro_gl_Map hands it out, and the blur choice in
  // prepare_draw reads it.
  buffer->copy = static_cast<uint8_t *>(calloc(1, buffer->size));
  if (!buffer->copy) {
    fprintf(stderr, "vro_gl: out of memory for a buffer of %u bytes\n", buffer->size);
    destroy_object(buffer, false);
    return vro_s_ok;
  }
  // Copies ByteWidth and not size, since a buffer asked for with zero bytes has a size of 1 but
  // nothing to read from.
  if (initial && initial->pSysMem) memcpy(buffer->copy, initial->pSysMem, desc->ByteWidth);
  unsigned target = buffer_target(buffer);
  gl.GenBuffers(1, &buffer->name);
  gl.BindBuffer(target, buffer->name);
  gl.BufferData(target, buffer->size, buffer->copy, GL_DYNAMIC_DRAW);
  *out = buffer;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateTexture2D(gl_object *, const D3D11_TEXTURE2D_DESC *desc, const D3D11_SUBRESOURCE_DATA *initial,
                                   gl_object **out) {
  if (out) *out = nullptr;
  if (!desc || !out) return vro_s_ok;
  gl_object *texture = new_object(gl_kind_texture);
  if (!texture) return vro_s_ok;
  texture->width = desc->Width;
  texture->height = desc->Height;
  texture->bind_flags = desc->BindFlags;
  uint32_t format = desc->Format;
  texture->format = format;
  texture->is_depth = (format == 40 || format == 45 || format == 55) ? 1 : 0;
  texture->is_float = format == vro_format_r32g32b32a32_float ? 1 : 0;
  GLsizei w = (GLsizei)desc->Width, h = (GLsizei)desc->Height;
  // The pitch of the initial data is not used, so its rows must follow each other without gaps.
  const void *pixels = initial ? initial->pSysMem : nullptr;
  if (texture->is_depth) {
    make_gl_texture(texture, nullptr);
  } else {
    size_t texel = texture->is_float ? 16 : 4;
    void *zeros = nullptr;
    // Without initial pixels the texture is filled with zeros, because OpenGL would leave the
    // contents undefined. If this allocation fails, the texture is still made, with undefined
    // contents.
    if (!pixels && w > 0 && h > 0) pixels = zeros = calloc((size_t)w * (size_t)h, texel);
    make_gl_texture(texture, pixels);
    free(zeros);
  }
  *out = texture;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateShaderResourceView(gl_object *, gl_object *resource, const void *, gl_object **view) {
  // The view description is not used. Shader, target and depth views are the same kind of object,
  // and the slot one is bound to decides its role.
  if (view) *view = new_view(resource);
  return vro_s_ok;
}

vro_hresult vro_gl_CreateRenderTargetView(gl_object *, gl_object *resource, const void *, gl_object **view) {
  if (view) *view = new_view(resource);
  return vro_s_ok;
}

vro_hresult vro_gl_CreateDepthStencilView(gl_object *, gl_object *resource, const void *, gl_object **view) {
  if (view) *view = new_view(resource);
  return vro_s_ok;
}

vro_hresult vro_gl_CreateBlendState(gl_object *, const D3D11_BLEND_DESC *desc, gl_object **out) {
  if (out) *out = nullptr;
  if (!desc || !out) return vro_s_ok;
  gl_object *state = new_object(gl_kind_blend);
  if (!state) return vro_s_ok;
  // The first target's blend settings apply to both colour targets, as prepare_draw sets one blend
  // state for all.
  const D3D11_RENDER_TARGET_BLEND_DESC &rt = desc->RenderTarget[0];
  state->blend_enable = rt.BlendEnable ? 1 : 0;
  state->src = vro_gl_blend_factor(rt.SrcBlend);
  state->dst = vro_gl_blend_factor(rt.DestBlend);
  state->op = vro_gl_blend_op(rt.BlendOp);
  state->src_alpha = vro_gl_blend_factor(rt.SrcBlendAlpha);
  state->dst_alpha = vro_gl_blend_factor(rt.DestBlendAlpha);
  state->op_alpha = vro_gl_blend_op(rt.BlendOpAlpha);
  state->write_mask = rt.RenderTargetWriteMask;
  *out = state;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateDepthStencilState(gl_object *, const D3D11_DEPTH_STENCIL_DESC *desc, gl_object **out) {
  if (out) *out = nullptr;
  if (!desc || !out) return vro_s_ok;
  gl_object *state = new_object(gl_kind_state);
  if (!state) return vro_s_ok;
  state->depth_enable = desc->DepthEnable ? 1 : 0;
  state->depth_write = desc->DepthWriteMask ? 1 : 0;
  state->depth_func = vro_gl_comparison(desc->DepthFunc);
  *out = state;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateRasterizerState(gl_object *, const D3D11_RASTERIZER_DESC *, gl_object **out) {
  // Exists so that the caller has an object to bind and release; nothing from the description is
  // kept.
  if (out) *out = new_object(gl_kind_state);
  return vro_s_ok;
}

vro_hresult vro_gl_CreateSamplerState(gl_object *, const D3D11_SAMPLER_DESC *desc, gl_object **out) {
  if (out) *out = nullptr;
  if (!desc || !out) return vro_s_ok;
  gl_object *sampler = new_object(gl_kind_sampler);
  if (!sampler) return vro_s_ok;
  // Pure point filtering maps to nearest. Every other filter, mixed and anisotropic ones included,
  // becomes linear.
  GLint filter = desc->Filter == vro_filter_point ? GL_NEAREST : GL_LINEAR;
  auto address = [](uint32_t mode) -> GLint {
    // Border and other modes fall back to clamping at the edge.
    return mode == vro_address_wrap ? GL_REPEAT : mode == vro_address_mirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
  };
  gl.GenSamplers(1, &sampler->name);
  gl.SamplerParameteri(sampler->name, GL_TEXTURE_MIN_FILTER, filter);
  gl.SamplerParameteri(sampler->name, GL_TEXTURE_MAG_FILTER, filter);
  gl.SamplerParameteri(sampler->name, GL_TEXTURE_WRAP_S, address(desc->AddressU));
  gl.SamplerParameteri(sampler->name, GL_TEXTURE_WRAP_T, address(desc->AddressV));
  *out = sampler;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateInputLayout(gl_object *, const D3D11_INPUT_ELEMENT_DESC *elements, uint32_t count,
                                     const void *, size_t, gl_object **out) {
  if (out) *out = nullptr;
  if (!out) return vro_s_ok;
  gl_object *layout = new_object(gl_kind_layout);
  if (!layout) return vro_s_ok;
  // Elements past the fixed capacity are left out, and a null array gives an empty layout.
  uint32_t n = elements ? (count < gl_max_layout_elements ? count : gl_max_layout_elements) : 0;
  unsigned running = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const D3D11_INPUT_ELEMENT_DESC &d = elements[i];
    vertex_format format;
    if (!vertex_format_of(d.Format, &format))
      fprintf(stderr, "vro_gl: vertex format %u for %s is not handled\n", d.Format,
              d.SemanticName ? d.SemanticName : "(none)");
    gl_layout_element &e = layout->elements[i];
    e.location = semantic_location(d.SemanticName);
    e.components = format.components;
    e.type = format.type;
    e.normalized = format.normalized;
    // An appended element starts where the one before it ended; an explicit offset moves that
    // point. Three floats, two floats and a byte colour, all appended, land at 0, 12 and 20 and
    // leave running at 24.
    e.offset = d.AlignedByteOffset == vro_append_aligned_element ? running : d.AlignedByteOffset;
    running = e.offset + format.bytes;
  }
  layout->num_elements = (int)n;
  *out = layout;
  return vro_s_ok;
}

static vro_hresult create_shader(const void *bytes, size_t size, bool pixel, gl_object **out) {
  if (out) *out = nullptr;
  if (!out) return vro_s_ok;
  gl_object *shader = new_object(gl_kind_shader);
  if (!shader) return vro_s_ok;
  shader->shader_name = vro_gl_identify_shader(bytes, bytes ? size : 0, pixel);
  // The object is returned even without a name, so creation goes through, and prepare_draw later
  // skips draws that use it as the pixel shader.
  if (!shader->shader_name)
    fprintf(stderr, "vro_gl: a %s shader of %u bytes is not one of the game's known shaders\n",
            pixel ? "pixel" : "vertex", (unsigned)size);
  *out = shader;
  return vro_s_ok;
}

vro_hresult vro_gl_CreateVertexShader(gl_object *, const void *bytes, size_t size, void *, gl_object **shader) {
  return create_shader(bytes, size, false, shader);
}

vro_hresult vro_gl_CreatePixelShader(gl_object *, const void *bytes, size_t size, void *, gl_object **shader) {
  return create_shader(bytes, size, true, shader);
}

// ---- context operations ---------------------------------------------------------------------------------------
void vro_gl_IASetInputLayout(gl_object *, gl_object *layout) { vro_gl_state.layout = layout; }

void vro_gl_IASetVertexBuffers(gl_object *, uint32_t, uint32_t count, gl_object *const *buffers,
                               const uint32_t *strides, const uint32_t *offsets) {
  // One vertex stream is kept. The start slot is ignored and the first entry of each array is
  // taken.
  if (count == 0) return;
  vro_gl_state.vertex_buffer = buffers ? buffers[0] : nullptr;
  vro_gl_state.stride = strides ? strides[0] : 0;
  vro_gl_state.vertex_offset = offsets ? offsets[0] : 0;
}

void vro_gl_IASetIndexBuffer(gl_object *, gl_object *buffer, uint32_t format, uint32_t offset) {
  vro_gl_state.index_buffer = buffer;
  // Any format but the 16-bit one is taken as 32-bit indices.
  vro_gl_state.index_type = format == vro_format_r16_uint ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  vro_gl_state.index_offset = offset;
}

// Not recorded, since both draw calls issue plain triangle lists.
void vro_gl_IASetPrimitiveTopology(gl_object *, uint32_t) {}
void vro_gl_VSSetShader(gl_object *, gl_object *, void *const *, uint32_t) {}
void vro_gl_PSSetShader(gl_object *, gl_object *shader, void *const *, uint32_t) { vro_gl_state.pixel_shader = shader; }

void vro_gl_VSSetConstantBuffers(gl_object *, uint32_t slot, uint32_t count, gl_object *const *buffers) {
  // Vertex and pixel constants share one set of slots, so binding a slot for either stage replaces
  // what the other had there.
  copy_slots(vro_gl_state.constants, slot, count, buffers);
}

void vro_gl_PSSetConstantBuffers(gl_object *, uint32_t slot, uint32_t count, gl_object *const *buffers) {
  copy_slots(vro_gl_state.constants, slot, count, buffers);
}

void vro_gl_PSSetShaderResources(gl_object *, uint32_t slot, uint32_t count, gl_object *const *views) {
  copy_slots(vro_gl_state.textures, slot, count, views);
}

void vro_gl_PSSetSamplers(gl_object *, uint32_t slot, uint32_t count, gl_object *const *samplers) {
  copy_slots(vro_gl_state.samplers, slot, count, samplers);
}

void vro_gl_RSSetState(gl_object *, gl_object *) {}

void vro_gl_RSSetViewports(gl_object *, uint32_t count, const D3D11_VIEWPORT *viewports) {
  if (count == 0 || !viewports) return;
  vro_gl_state.viewport[0] = viewports[0].TopLeftX;
  vro_gl_state.viewport[1] = viewports[0].TopLeftY;
  vro_gl_state.viewport[2] = viewports[0].Width;
  vro_gl_state.viewport[3] = viewports[0].Height;
  // The viewport is sent from apply_targets and not from here, because its origin depends on
  // whether the window or a texture is the target.
  vro_gl_state.dirty_targets = 1;
}

void vro_gl_OMSetBlendState(gl_object *, gl_object *blend, const float *, uint32_t) { vro_gl_state.blend = blend; }

void vro_gl_OMSetDepthStencilState(gl_object *, gl_object *depth, uint32_t) { vro_gl_state.depth = depth; }

void vro_gl_OMSetRenderTargets(gl_object *, uint32_t count, gl_object *const *views, gl_object *depth_view) {
  vro_gl_state.targets[0] = count > 0 && views ? views[0] : nullptr;
  vro_gl_state.targets[1] = count > 1 && views ? views[1] : nullptr;
  vro_gl_state.depth_view = depth_view;
  vro_gl_state.dirty_targets = 1;
}

void vro_gl_ClearRenderTargetView(gl_object *, gl_object *view, const float colour[4]) {
  gl_state &s = vro_gl_state;
  // A texture of the bound set is cleared where it is bound: a software driver runs every change
  // of the set as a pass of its own, while a clear of the bound set is done tile by tile with the
  // drawing that follows. (The window is cleared as before.)
  const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const gl_object *first = resource_of(s.targets[0]);
  for (int i = 0; i < 2 && view && first && !first->is_backbuffer; i++) {
    if (s.targets[i] != view) continue;
    apply_targets();
    // Clears obey the colour mask, so every channel is opened first.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Clears attachment i alone; a plain glClear would wipe both targets of the set.
    gl.ClearBufferfv(GL_COLOR, i, colour ? colour : none);
    return;
  }
  // A view outside the bound set is put in as the sole target, cleared, and swapped out again. The
  // dirty mark before the clear makes apply_targets take it, and the one after makes the next draw
  // go back to the saved set. A null view clears the window.
  gl_object *saved[2] = {s.targets[0], s.targets[1]};
  s.targets[0] = view;
  s.targets[1] = nullptr;
  s.dirty_targets = 1;
  apply_targets();
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(colour ? colour[0] : 0.0f, colour ? colour[1] : 0.0f, colour ? colour[2] : 0.0f,
                colour ? colour[3] : 0.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  s.targets[0] = saved[0];
  s.targets[1] = saved[1];
  s.dirty_targets = 1;
}

void vro_gl_ClearDepthStencilView(gl_object *, gl_object *, uint32_t, float depth, uint8_t) {
  // Works on the depth attachment of the bound set and does not look at the view argument, so bind
  // the depth view before clearing it.
  apply_targets();
  // A depth clear writes nothing while the mask is off, and the last draw may have left it off.
  // Draws that test depth set the mask again themselves.
  gl.DepthMask(GL_TRUE);
  gl.ClearDepthf(depth);
  gl.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

vro_hresult vro_gl_Map(gl_object *, gl_object *resource, uint32_t, uint32_t map_type, uint32_t,
                       D3D11_MAPPED_SUBRESOURCE *mapped) {
  if (!mapped) return vro_s_ok;
  *mapped = D3D11_MAPPED_SUBRESOURCE{};
  // The result was zeroed above, so a null data pointer tells the caller that nothing was mapped.
  if (!resource) return vro_s_ok;
  unpark_texture(resource);
  if (resource->kind == gl_kind_texture) {
    const bool read = map_type == vro_map_read;
    // Only an 8-bit colour texture the driver holds can be read back into a copy of four bytes a
    // pixel; any other read map hands out nothing (its copy would go back over the texture).
    if (read && (resource->is_depth || resource->is_float || !resource->name || resource->copy)) return vro_s_ok;
    // A texture's copy exists just between map and unmap. A second map for writing before the
    // unmap gets the same memory, with what was written so far.
    if (!resource->copy && texture_bytes(resource)) {
      resource->copy = static_cast<uint8_t *>(calloc(1, texture_bytes(resource)));
      if (!resource->copy) fprintf(stderr, "vro_gl: out of memory mapping a texture\n");
    }
    if (read && resource->copy) {
      read_texture(resource, resource->copy);
      // Tells vro_gl_Unmap to drop the copy without uploading it.
      resource->mapped_to_read = 1;
    }
    mapped->pData = resource->copy;
    mapped->RowPitch = resource->width * 4;
  } else if (resource->kind == gl_kind_buffer) {
    // A buffer is mapped through its lasting copy, so bytes the caller leaves alone keep their
    // earlier values.
    mapped->pData = resource->copy;
    mapped->RowPitch = resource->size;
  }
  return vro_s_ok;
}

void vro_gl_Unmap(gl_object *, gl_object *resource, uint32_t) {
  // For a texture, no copy means it is not mapped. Buffers keep theirs, so each unmap of one
  // uploads it in full.
  if (!resource || !resource->copy) return;
  unpark_texture(resource);
  if (resource->kind == gl_kind_texture && resource->mapped_to_read) {
    // Read, not written: the driver's pixels stay as they are.
    free(resource->copy);
    resource->copy = nullptr;
    resource->mapped_to_read = 0;
    return;
  }
  if (resource->kind == gl_kind_texture) {
    // The driver holds the pixels from here on; keeping the copy as well would double the memory
    // of every sheet. Every map discards, so the next one starts from a fresh copy.
    if (!resource->is_depth) upload_texture(resource, resource->copy);
    free(resource->copy);
    resource->copy = nullptr;
  }
  if (resource->kind == gl_kind_buffer) upload_buffer(resource);
}

void vro_gl_UpdateSubresource(gl_object *, gl_object *resource, uint32_t, const D3D11_BOX *, const void *data, uint32_t,
                              uint32_t) {
  if (!resource || !data) return;
  unpark_texture(resource);
  if (resource->kind == gl_kind_buffer) {
    // Replaces the whole buffer; the box is not used, so data must hold at least size bytes.
    memcpy(resource->copy, data, resource->size);
    upload_buffer(resource);
  } else if (resource->kind == gl_kind_texture && !resource->is_depth) {
    upload_texture(resource, data);
  }
}

void vro_gl_Draw(gl_object *, uint32_t count, uint32_t start) {
  if (!prepare_draw()) return;
  gl.DrawArrays(GL_TRIANGLES, (GLint)start, (GLsizei)count);
}

void vro_gl_DrawIndexed(gl_object *, uint32_t count, uint32_t start, int32_t base_vertex) {
  gl_state &s = vro_gl_state;
  if (!s.index_buffer || !prepare_draw()) return;
  // The index binding is part of the vertex array, so it must follow prepare_draw, which binds
  // that array.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.index_buffer->name);
  size_t index_bytes = s.index_type == GL_UNSIGNED_SHORT ? 2 : 4;
  // Start counts indices, while OpenGL wants bytes. Start 6 with 16-bit indices and a buffer
  // offset of 100 gives 6 * 2 + 100 = 112.
  uintptr_t offset = (uintptr_t)start * index_bytes + s.index_offset;
  gl.DrawElementsBaseVertex(GL_TRIANGLES, (GLsizei)count, s.index_type, reinterpret_cast<const void *>(offset),
                            base_vertex);
}

// ---- swap chain ----------------------------------------------------------------------------------------------
vro_hresult vro_gl_GetBuffer(gl_object *, uint32_t, const void *, gl_object **surface) {
  if (!surface) return vro_s_ok;
  *surface = new_object(gl_kind_texture);
  // The surface has no OpenGL texture and no size; this flag is what sends drawing to the window.
  // Each call makes a new object that the caller must release.
  if (*surface) (*surface)->is_backbuffer = 1;
  return vro_s_ok;
}

// ---- snapshot and restore --------------------------------------------------------------------------------------
void vro_gl_snapshot() {
  // Brings back textures parked under an earlier snapshot, then marks every object in the list.
  // What is recorded is existence and reference counts; pixels and buffer contents are not saved.
  unpark_all();
  for (gl_object *object = all_objects; object; object = object->next_in_all) {
    object->in_snapshot = 1;
    object->references_in_snapshot = object->references;
  }
}

void vro_gl_restore() {
  gl_object **slots = &vro_gl_state.layout;
  // Done first, because a slot may point to an object that the loop below frees. The viewport,
  // stride and offsets keep their values.
  for (int i = 0; i < gl_state_object_slots; ++i) slots[i] = nullptr;
  vro_gl_state.dirty_targets = 1;
  gl_object *object = all_objects;
  while (object) {
    // Read before destroy_object frees the object. Passing false there matters here too: releasing
    // a view's texture could free the very object saved as next.
    gl_object *next = object->next_in_all;
    if (object->in_snapshot)
      object->references = object->references_in_snapshot;
    else
      destroy_object(object, false);  // its resource, if newer, goes too; an older one gets its count back
    object = next;
  }
  // Restored objects may be used right away, so any parked textures get their storage back now.
  unpark_all();
}

// Includes snapshot objects held at zero references, so the count does not fall when those are
// released.
int vro_gl_num_objects() {
  int n = 0;
  for (gl_object *object = all_objects; object; object = object->next_in_all) ++n;
  return n;
}
