// OpenGL entry points of the drawing device: one table `gl` of function pointers, filled once
// through SDL's function lookup right after the window's OpenGL context is made current.
//
// Use: if (vro_gl_load()) vro_gl_build_programs();   then call gl.Clear(...), gl.DrawArrays(...).
// Every member is named after the OpenGL function without its "gl" prefix. Types and enumerants
// come from the Khronos core-profile header. A member is never null: before the load, and for an
// entry point the driver lacks, it is a stand-in that reports the call through the assertion
// (naming the function) and does nothing, answering 0.
#pragma once
#include <GL/glcorearb.h>

struct vro_gl_functions {
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLGETSHADERIVPROC GetShaderiv;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
  PFNGLDELETESHADERPROC DeleteShader;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLGETPROGRAMIVPROC GetProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLGETUNIFORMBLOCKINDEXPROC GetUniformBlockIndex;
  PFNGLUNIFORMBLOCKBINDINGPROC UniformBlockBinding;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
  PFNGLUNIFORM1IPROC Uniform1i;
  PFNGLGETSTRINGPROC GetString;
  PFNGLGENBUFFERSPROC GenBuffers;
  PFNGLBINDBUFFERPROC BindBuffer;
  PFNGLBUFFERDATAPROC BufferData;
  PFNGLBUFFERSUBDATAPROC BufferSubData;
  PFNGLDELETEBUFFERSPROC DeleteBuffers;
  PFNGLBINDBUFFERBASEPROC BindBufferBase;
  PFNGLGENTEXTURESPROC GenTextures;
  PFNGLBINDTEXTUREPROC BindTexture;
  PFNGLTEXIMAGE2DPROC TexImage2D;
  PFNGLTEXSUBIMAGE2DPROC TexSubImage2D;
  PFNGLTEXPARAMETERIPROC TexParameteri;
  PFNGLDELETETEXTURESPROC DeleteTextures;
  PFNGLACTIVETEXTUREPROC ActiveTexture;
  PFNGLGENSAMPLERSPROC GenSamplers;
  PFNGLSAMPLERPARAMETERIPROC SamplerParameteri;
  PFNGLBINDSAMPLERPROC BindSampler;
  PFNGLDELETESAMPLERSPROC DeleteSamplers;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLDRAWBUFFERSPROC DrawBuffers;
  PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
  PFNGLBINDVERTEXARRAYPROC BindVertexArray;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEPROC Enable;
  PFNGLDISABLEPROC Disable;
  PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate;
  PFNGLBLENDEQUATIONSEPARATEPROC BlendEquationSeparate;
  PFNGLCOLORMASKPROC ColorMask;
  PFNGLVIEWPORTPROC Viewport;
  PFNGLCLEARCOLORPROC ClearColor;
  PFNGLCLEARPROC Clear;
  PFNGLDRAWARRAYSPROC DrawArrays;
  PFNGLDRAWELEMENTSBASEVERTEXPROC DrawElementsBaseVertex;
  PFNGLCLIPCONTROLPROC ClipControl;
  PFNGLPIXELSTOREIPROC PixelStorei;
  PFNGLDEPTHFUNCPROC DepthFunc;
  PFNGLDEPTHMASKPROC DepthMask;
  PFNGLCLEARDEPTHFPROC ClearDepthf;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLGETERRORPROC GetError;
  PFNGLREADPIXELSPROC ReadPixels;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLFLUSHPROC Flush;
  PFNGLGETTEXIMAGEPROC GetTexImage;
  PFNGLCLEARBUFFERFVPROC ClearBufferfv;
};

constexpr int vro_gl_num_functions = 69;

// The loaded entry points (stand-ins before vro_gl_load, and for names the lookup did not find).
extern vro_gl_functions gl;

// Looks up every entry point; prints "vro_gl: no glNAME" for each one missing. True when all were found.
bool vro_gl_load();
// The same through a given lookup (SDL_GL_GetProcAddress for vro_gl_load).
typedef void *(*vro_gl_lookup)(const char *name);
bool vro_gl_load_with(vro_gl_lookup lookup);
// Whether the last vro_gl_load found every entry point.
bool vro_gl_loaded();

// The null drawing device (KVT_NULL_DEVICE=1 in the environment; never by default): the same
// objects, ids, sizes and states as the OpenGL device, created through the real context, but
// nothing is drawn, cleared, uploaded or presented, and a read-back gives zeros. For runs whose
// pictures nobody looks at: the game computes the same game with either device.
// KVT_NULL_DEVICE=pictures draws the frames a picture is taken of and no other: uploads stay real,
// so a pictured frame shows what the real device shows, at the cost of that frame alone.
//
// Use: vro_gl_load(); then vro_gl_use_null_device_if_asked() once; vro_gl_null_device() answers;
//      vro_gl_draw_frame(true) when the coming frame is to be pictured, (false) after its present.
bool vro_gl_use_null_device_if_asked();
bool vro_gl_null_device();
// Whether the null device draws the pictured frames (KVT_NULL_DEVICE=pictures).
bool vro_gl_null_device_pictures();
// With KVT_NULL_DEVICE=pictures: the drawing entries of the real device (true) or none (false) from
// now on; nothing otherwise.
void vro_gl_draw_frame(bool drawn);
// The table's drawing entries replaced by the null device's (the tests' way to switch it on).
void vro_gl_make_null(vro_gl_functions &table);
