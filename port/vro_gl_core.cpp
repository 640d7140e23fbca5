// Entry-point table of the drawing device, filled through SDL_GL_GetProcAddress.
#include "port/vro_gl_core.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/ec_assert.h"

namespace {
void stand_in_called(int index);

// The stand-in of one entry point: the same type as the OpenGL function, it reports the call and
// answers 0 (nothing for a void function), so a driver without the function skips the call.
template <typename F>
struct gl_stand_in;
template <typename R, typename... A>
struct gl_stand_in<R (*)(A...)> {
  template <int I>
  static R call(A...) {
    stand_in_called(I);
    return R();
  }
};

// One row per entry point: its OpenGL name, its place in the table and how to put its stand-in
// there. The index of a row is its place in the table (checked below).
struct gl_entry {
  const char *name;
  size_t offset;
  void (*put_stand_in)(vro_gl_functions &table);
};

template <auto member, int index>
constexpr void put_stand_in(vro_gl_functions &table) {
  using function = std::remove_reference_t<decltype(table.*member)>;
  table.*member = &gl_stand_in<function>::template call<index>;
}

#define GL_ENTRY(n)                                                                        \
  {                                                                                        \
    "gl" #n, offsetof(vro_gl_functions, n),                                                \
        put_stand_in<&vro_gl_functions::n, offsetof(vro_gl_functions, n) / sizeof(void *)> \
  }
constexpr gl_entry gl_entries[] = {
    GL_ENTRY(CreateShader),
    GL_ENTRY(ShaderSource),
    GL_ENTRY(CompileShader),
    GL_ENTRY(GetShaderiv),
    GL_ENTRY(GetShaderInfoLog),
    GL_ENTRY(DeleteShader),
    GL_ENTRY(CreateProgram),
    GL_ENTRY(AttachShader),
    GL_ENTRY(LinkProgram),
    GL_ENTRY(GetProgramiv),
    GL_ENTRY(GetProgramInfoLog),
    GL_ENTRY(UseProgram),
    GL_ENTRY(GetUniformBlockIndex),
    GL_ENTRY(UniformBlockBinding),
    GL_ENTRY(GetUniformLocation),
    GL_ENTRY(Uniform1i),
    GL_ENTRY(GetString),
    GL_ENTRY(GenBuffers),
    GL_ENTRY(BindBuffer),
    GL_ENTRY(BufferData),
    GL_ENTRY(BufferSubData),
    GL_ENTRY(DeleteBuffers),
    GL_ENTRY(BindBufferBase),
    GL_ENTRY(GenTextures),
    GL_ENTRY(BindTexture),
    GL_ENTRY(TexImage2D),
    GL_ENTRY(TexSubImage2D),
    GL_ENTRY(TexParameteri),
    GL_ENTRY(DeleteTextures),
    GL_ENTRY(ActiveTexture),
    GL_ENTRY(GenSamplers),
    GL_ENTRY(SamplerParameteri),
    GL_ENTRY(BindSampler),
    GL_ENTRY(DeleteSamplers),
    GL_ENTRY(GenFramebuffers),
    GL_ENTRY(BindFramebuffer),
    GL_ENTRY(FramebufferTexture2D),
    GL_ENTRY(DrawBuffers),
    GL_ENTRY(GenVertexArrays),
    GL_ENTRY(BindVertexArray),
    GL_ENTRY(EnableVertexAttribArray),
    GL_ENTRY(DisableVertexAttribArray),
    GL_ENTRY(VertexAttribPointer),
    GL_ENTRY(Enable),
    GL_ENTRY(Disable),
    GL_ENTRY(BlendFuncSeparate),
    GL_ENTRY(BlendEquationSeparate),
    GL_ENTRY(ColorMask),
    GL_ENTRY(Viewport),
    GL_ENTRY(ClearColor),
    GL_ENTRY(Clear),
    GL_ENTRY(DrawArrays),
    GL_ENTRY(DrawElementsBaseVertex),
    GL_ENTRY(ClipControl),
    GL_ENTRY(PixelStorei),
    GL_ENTRY(DepthFunc),
    GL_ENTRY(DepthMask),
    GL_ENTRY(ClearDepthf),
    GL_ENTRY(CheckFramebufferStatus),
    GL_ENTRY(GetError),
    GL_ENTRY(ReadPixels),
    GL_ENTRY(BlitFramebuffer),
    GL_ENTRY(GenRenderbuffers),
    GL_ENTRY(BindRenderbuffer),
    GL_ENTRY(RenderbufferStorage),
    GL_ENTRY(FramebufferRenderbuffer),
    GL_ENTRY(Flush),
    GL_ENTRY(GetTexImage),
    GL_ENTRY(ClearBufferfv),
};
#undef GL_ENTRY
static_assert(sizeof(gl_entries) / sizeof(gl_entries[0]) == vro_gl_num_functions);
static_assert(sizeof(vro_gl_functions) == vro_gl_num_functions * sizeof(void *));

constexpr bool rows_in_table_order() {
  for (int i = 0; i < vro_gl_num_functions; i++)
    if (gl_entries[i].offset != (size_t)i * sizeof(void *)) return false;
  return true;
}
static_assert(rows_in_table_order());

constexpr vro_gl_functions stand_in_table() {
  vro_gl_functions table{};
  for (const gl_entry &entry : gl_entries) entry.put_stand_in(table);
  return table;
}

void stand_in_called(int index) {
  KVT_ASSERT_TEXT(false, index >= 0 && index < vro_gl_num_functions ? gl_entries[index].name : "gl");
}
}  // namespace

// Platform-side state (outside the game image): the table belongs to the process, not the game.
// Every member answers through its stand-in until a lookup finds the function.
vro_gl_functions gl = stand_in_table();
static bool gl_all_loaded;

bool vro_gl_load_with(vro_gl_lookup lookup) {
  bool all = true;
  vro_gl_functions found = stand_in_table();
  for (const gl_entry &entry : gl_entries) {
    void *address = lookup ? lookup(entry.name) : nullptr;
    if (!address) {
      fprintf(stderr, "vro_gl: no %s\n", entry.name);
      all = false;
      continue;
    }
    // The table is a row of equally sized function pointers, so each entry is written by offset.
    memcpy(reinterpret_cast<char *>(&found) + entry.offset, &address, sizeof(address));
  }
  gl = found;
  gl_all_loaded = all;
  return all;
}

bool vro_gl_load() { return vro_gl_load_with(SDL_GL_GetProcAddress); }

// ---- the null device ----------------------------------------------------------------------------

namespace {
// The real entry points the null device still calls (allocation without pixels).
PFNGLTEXIMAGE2DPROC real_tex_image_2d;

void null_clear(GLbitfield) {}
void null_clear_buffer(GLenum, GLint, const GLfloat *) {}
void null_draw_arrays(GLenum, GLint, GLsizei) {}
void null_draw_elements(GLenum, GLsizei, GLenum, const void *, GLint) {}
void null_blit(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) {}
void null_buffer_sub_data(GLenum, GLintptr, GLsizeiptr, const void *) {}
void null_tex_sub_image(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void *) {}
void null_flush() {}

// Bytes per pixel of the formats the device reads back (four 8-bit channels or one float).
size_t pixel_bytes(GLenum format, GLenum type) {
  const size_t channel = type == GL_FLOAT ? 4 : 1;
  return (format == GL_RED || format == GL_DEPTH_COMPONENT) ? channel : 4 * channel;
}

void null_read_pixels(GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels) {
  if (pixels && width > 0 && height > 0) memset(pixels, 0, (size_t)width * (size_t)height * pixel_bytes(format, type));
}

// Storage of the right size, no pixels copied: nothing is ever drawn from it.
void null_tex_image_2d(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const void *) {
  real_tex_image_2d(target, level, internal, width, height, border, format, type, nullptr);
}
}  // namespace

// Platform-side state, chosen once from the environment at start-up.
static bool gl_null_device;
static bool gl_draws_pictured_frames_only;
// The drawing entries of the real device, put back for a frame that is pictured.
static vro_gl_functions gl_drawing;

void vro_gl_make_null(vro_gl_functions &table) {
  real_tex_image_2d = table.TexImage2D;
  table.Clear = null_clear;
  table.ClearBufferfv = null_clear_buffer;
  table.DrawArrays = null_draw_arrays;
  table.DrawElementsBaseVertex = null_draw_elements;
  table.BlitFramebuffer = null_blit;
  table.BufferSubData = null_buffer_sub_data;
  table.TexSubImage2D = null_tex_sub_image;
  table.TexImage2D = null_tex_image_2d;
  table.ReadPixels = null_read_pixels;
  table.Flush = null_flush;
}

// Only the entries that draw: uploads and read-backs stay real, so that a frame drawn later
// finds every texture and buffer as the real device would have them.
static void make_draws_null(vro_gl_functions &table) {
  table.Clear = null_clear;
  table.ClearBufferfv = null_clear_buffer;
  table.DrawArrays = null_draw_arrays;
  table.DrawElementsBaseVertex = null_draw_elements;
  table.BlitFramebuffer = null_blit;
  table.Flush = null_flush;
}

bool vro_gl_use_null_device_if_asked() {
  const char *value = getenv("KVT_NULL_DEVICE");
  const bool first = !gl_null_device;
  gl_null_device = value && (strcmp(value, "1") == 0 || strcmp(value, "pictures") == 0);
  gl_draws_pictured_frames_only = gl_null_device && strcmp(value, "pictures") == 0;
  if (gl_draws_pictured_frames_only) {
    gl_drawing = gl;  // the first frame is drawn (a periodic picture's); each present decides the next
    if (first) fprintf(stderr, "vro_gl: the null device draws only the frames pictured (KVT_NULL_DEVICE)\n");
  } else if (gl_null_device) {
    vro_gl_make_null(gl);
    if (first) fprintf(stderr, "vro_gl: the null device draws nothing (KVT_NULL_DEVICE)\n");
  }
  return gl_null_device;
}

bool vro_gl_null_device() { return gl_null_device; }

bool vro_gl_null_device_pictures() { return gl_draws_pictured_frames_only; }

void vro_gl_draw_frame(bool drawn) {
  if (!gl_draws_pictured_frames_only) return;
  if (drawn) {
    gl.Clear = gl_drawing.Clear;
    gl.DrawArrays = gl_drawing.DrawArrays;
    gl.DrawElementsBaseVertex = gl_drawing.DrawElementsBaseVertex;
    gl.BlitFramebuffer = gl_drawing.BlitFramebuffer;
    gl.Flush = gl_drawing.Flush;
  } else {
    make_draws_null(gl);
  }
}

bool vro_gl_loaded() { return gl_all_loaded; }
