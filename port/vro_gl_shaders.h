// Built-in shader programs of the drawing device and the identification of the pack's shader
// files. The pack's "shaders\dx11\<name>.vso/.pso" files cannot run on OpenGL; the device hashes
// each file (32-bit FNV-1a) and, by digest and size, draws with the built-in GLSL 330 program of
// the same name instead.
//
// Use: after vro_gl_load() succeeded, vro_gl_build_programs() once with the context current;
//      then vro_gl_find_program(vro_gl_identify_shader(bytes, size, true)) at draw time.
// Every program shares the uniform blocks matrix_buffer (binding 0) and global_data (binding 1),
// samplers shader_texture (unit 0) and shader_texture1 (unit 1), vertex inputs 0 position,
// 1 texture coordinates, 2 blend weight, 3 colour (bytes B, G, R, A), and writes target0 (the
// picture) and target1 (the bright parts that feed the bloom).
#pragma once
#include <cstddef>
#include <cstdint>

struct vro_gl_shader_source {
  const char *name;
  const char *vertex_source;
  const char *pixel_source;
};

struct vro_gl_program {
  const char *name;
  unsigned program;  // OpenGL program name, 0 when it could not be built
};

struct vro_gl_shader_id {
  uint32_t hash;  // FNV-1a digest of the file's bytes
  uint32_t size;  // bytes
  int pixel;      // 1 pixel shader, 0 vertex shader
  const char *name;
};

constexpr int vro_gl_max_programs = 16;
constexpr int vro_gl_num_shader_ids = 26;

extern const vro_gl_shader_source vro_gl_shader_sources[];  // 13 rows, then a row with no name
extern const vro_gl_shader_id vro_gl_shader_ids[vro_gl_num_shader_ids];
extern vro_gl_program vro_gl_programs[vro_gl_max_programs];
extern int vro_gl_num_programs;

// 32-bit FNV-1a of the bytes (offset basis 0x811C9DC5, prime 16777619).
uint32_t vro_gl_fnv1a(const void *bytes, size_t size);
// Name of the built-in program whose row of the given stage matches digest and size (the last
// matching row wins); null when the file is none of the game's shaders.
const char *vro_gl_identify_shader(const void *bytes, size_t size, bool pixel);
// Compiles and links every program of vro_gl_shader_sources; true when none failed.
bool vro_gl_build_programs();
// The program row of that exact name (also one whose program is 0), or null.
const vro_gl_program *vro_gl_find_program(const char *name);
// Deletes the built programs and empties the table (the context must still be current).
void vro_gl_free_programs();
// The program that draws a pass of the blur program: `blur` itself, or the one of its cases for
// the global data (eight floats, as sent) and the width of the texture it reads. Any other
// program (one a test put in the blur's row) is drawn as it is.
// The global data's last float asks for several passes of the kernel along one axis at once: 3
// or 4 (that many passes; 0 or 1 is one), and -4 for the rows near the top and bottom edges of a
// vertical pass of four (drawn over strips of vro_gl_blur_edge_reach(4) rows at each end, see
// port/vro_gl_backend.h), where the sampler clamps.
unsigned vro_gl_blur_variant(unsigned blur, const float *global_data, unsigned source_width);
// The weights of texels 0 .. 8 x passes in texel `distance` (up to 4 x passes) of a row, after
// `passes` passes of the kernel that each read the row's first texel for texels before it.
void vro_gl_blur_edge_weights(int passes, int distance, double *weights);
