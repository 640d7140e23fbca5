// Entry-point table of the drawing device, filled through SDL_GL_GetProcAddress.
#include "vro_gl_core.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Platform-side state (outside the game image): the table belongs to the process, not the game.
vro_gl_functions gl;
static bool gl_all_loaded;

namespace {
struct gl_entry {
  const char *name;
  size_t offset;
};

#define GL_ENTRY(n) \
  { "gl" #n, offsetof(vro_gl_functions, n) }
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
};
#undef GL_ENTRY
static_assert(sizeof(gl_entries) / sizeof(gl_entries[0]) == vro_gl_num_functions);
static_assert(sizeof(vro_gl_functions) == vro_gl_num_functions * sizeof(void *));
}  // namespace

bool vro_gl_load() {
  bool all = true;
  for (const gl_entry &entry : gl_entries) {
    void *address = SDL_GL_GetProcAddress(entry.name);
    // The table is a row of equally sized function pointers, so each entry is written by offset.
    memcpy(reinterpret_cast<char *>(&gl) + entry.offset, &address, sizeof(address));
    if (!address) {
      fprintf(stderr, "vro_gl: no %s\n", entry.name);
      all = false;
    }
  }
  gl_all_loaded = all;
  return all;
}

bool vro_gl_loaded() { return gl_all_loaded; }
