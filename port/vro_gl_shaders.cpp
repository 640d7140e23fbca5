// The 13 built-in GLSL programs, their building, and the shader-file identification table.
#include "port/vro_gl_shaders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "port/vro_gl_backend.h"
#include "port/vro_gl_core.h"

// Platform-side state (outside the game image): programs belong to the GL context.
vro_gl_program vro_gl_programs[vro_gl_max_programs];
int vro_gl_num_programs;

// Digests and sizes of the project's own shader files (data/shaders/dx11). Rows come in pairs per
// program, pixel stage first; a changed file needs its row changed too (the tests check this).
const vro_gl_shader_id vro_gl_shader_ids[vro_gl_num_shader_ids] = {
    {0x205F5251u, 196, 1, "alpha_sprite"},
    {0xF6ACA561u, 197, 0, "alpha_sprite"},
    {0xDF5E9AE6u, 199, 1, "alpha_sprite_ui"},
    {0xAF274680u, 200, 0, "alpha_sprite_ui"},
    {0x5F8C7D70u, 192, 1, "alpha_ui"},
    {0xD59C8356u, 193, 0, "alpha_ui"},
    {0x4AEDFD7Cu, 189, 1, "block"},
    {0x8C613F6Au, 190, 0, "block"},
    {0x00BD346Au, 195, 1, "bloom_blend"},
    {0x616CC23Cu, 196, 0, "bloom_blend"},
    {0x5A07AE4Eu, 188, 1, "blur"},
    {0x6F9972B8u, 189, 0, "blur"},
    {0x673412BDu, 187, 1, "map"},
    {0x94533D95u, 188, 0, "map"},
    {0x7C073ADBu, 191, 1, "overlay"},
    {0x4EAFFC17u, 192, 0, "overlay"},
    {0x6671F2E4u, 192, 1, "parallax"},
    {0xFD239AC2u, 193, 0, "parallax"},
    {0x8FEA495Fu, 189, 1, "plain"},
    {0x157F60C3u, 190, 0, "plain"},
    {0x89BDFFE2u, 190, 1, "sprite"},
    {0x40DD8B24u, 191, 0, "sprite"},
    {0x2039EF9Au, 192, 1, "title_ui"},
    {0xCF31EA0Cu, 193, 0, "title_ui"},
    {0x93F7E0B3u, 186, 1, "ui"},
    {0x2280269Fu, 187, 0, "ui"},
};

// ---- GLSL ---------------------------------------------------------------------------------------
// The matrices are stored row by row and applied to row vectors, so the block is row_major and
// positions multiply from the left.
#define GLSL_HEADER                                                                                  \
  "#version 330 core\n"                                                                              \
  "layout(std140, row_major) uniform matrix_buffer { mat4 view_matrix; mat4 projection_matrix; };\n" \
  "layout(std140) uniform global_data { float brightness; float contrast; float alpha_black;\n"      \
  "  float alpha_level; float screen_width; float screen_height; float horizontal; float empty2; };\n"

#define VS_WORLD_POSITION                    \
  "layout(location = 0) in vec3 position;\n" \
  "vec4 place() { return (vec4(position, 1.0) * view_matrix) * projection_matrix; }\n"

#define VS_SCREEN_POSITION                                              \
  "layout(location = 0) in vec4 position;\n"                            \
  "vec4 place() { return vec4(2.0 * position.x / screen_width - 1.0,\n" \
  "                           1.0 - 2.0 * position.y / screen_height, position.z, position.w); }\n"

// Colour bytes arrive as blue, green, red, alpha.
#define VS_COLOUR "layout(location = 3) in vec4 colour;\nout vec4 v_colour;\n"
#define VS_UV "layout(location = 1) in vec2 uv;\nout vec2 v_uv;\n"
#define VS_WEIGHT "layout(location = 2) in float weight;\nout float v_weight;\n"

#define FS_COMMON                                                                    \
  "uniform sampler2D shader_texture;\n"                                              \
  "uniform sampler2D shader_texture1;\n"                                             \
  "layout(location = 0) out vec4 target0;\n"                                         \
  "layout(location = 1) out vec4 target1;\n"                                         \
  "vec3 grade(vec3 c) { return (c + brightness) * contrast; }\n"                     \
  "float luminance(vec3 c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }\n" \
  "vec4 bright(vec4 c) { return luminance(c.rgb) > 0.9 ? c : vec4(0.0, 0.0, 0.0, 1.0); }\n"

static const char vs_world_colour[] =
    GLSL_HEADER VS_WORLD_POSITION VS_COLOUR "void main() { gl_Position = place(); v_colour = colour.zyxw; }\n";
static const char vs_world_textured[] = GLSL_HEADER VS_WORLD_POSITION VS_UV VS_COLOUR
    "void main() { gl_Position = place(); v_uv = uv; v_colour = colour.zyxw; }\n";
static const char vs_world_weighted[] = GLSL_HEADER VS_WORLD_POSITION VS_UV VS_WEIGHT VS_COLOUR
    "void main() { gl_Position = place(); v_uv = uv; v_weight = weight; v_colour = colour.zyxw; }\n";
static const char vs_screen_textured[] = GLSL_HEADER VS_SCREEN_POSITION VS_UV VS_COLOUR
    "void main() { gl_Position = place(); v_uv = uv; v_colour = colour.zyxw; }\n";
static const char vs_screen_colour[] =
    GLSL_HEADER VS_SCREEN_POSITION VS_COLOUR "void main() { gl_Position = place(); v_colour = colour.zyxw; }\n";

#define FS_IN_COLOUR "in vec4 v_colour;\n"
#define FS_IN_UV "in vec2 v_uv;\n"
#define FS_IN_WEIGHT "in float v_weight;\n"

static const char fs_plain[] = GLSL_HEADER FS_COMMON FS_IN_COLOUR
    "void main() {\n"
    "  target0 = vec4(grade(v_colour.rgb), v_colour.a);\n"
    "  target1 = bright(v_colour);\n"
    "}\n";

static const char fs_sprite[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_WEIGHT FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  if (t.a == 0.0) discard;\n"
    "  vec4 c = v_weight == 0.0 ? v_colour : vec4(t.rgb * v_colour.rgb, t.a);\n"
    "  target0 = vec4(grade(c.rgb), c.a);\n"
    "  target1 = bright(c);\n"
    "}\n";

static const char fs_alpha_sprite[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  if (t.a == 0.0) discard;\n"
    "  vec4 c = t * v_colour;\n"
    "  target0 = vec4(grade(c.rgb), c.a);\n"
    "  target1 = bright(c);\n"
    "}\n";

static const char fs_block[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  if (t.a == 0.0) discard;\n"
    "  vec3 c = t.rgb * v_colour.rgb;\n"
    "  target0 = vec4(grade(c), 1.0);\n"
    "  target1 = luminance(c) > 0.9 ? vec4(c, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

static const char fs_ui[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  if (t.a == 0.0) discard;\n"
    "  target0 = vec4(grade(t.rgb * v_colour.rgb), t.a);\n"
    "  target1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

static const char fs_title_ui[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  target0 = vec4(grade(t.rgb * v_colour.rgb), t.a * v_colour.a);\n"
    "  target1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

static const char fs_map[] = GLSL_HEADER FS_COMMON FS_IN_UV FS_IN_COLOUR
    "void main() {\n"
    "  vec4 t = texture(shader_texture, v_uv);\n"
    "  float a = t.a == 0.0 ? alpha_black : t.a;\n"
    "  if (a == 0.0) discard;\n"
    "  target0 = vec4(grade(t.rgb * v_colour.rgb), alpha_level);\n"
    "  target1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

// The composition of a bloomed view: the picture (target 0) with its blurred bright parts added
// (half size, filtered up) and the interface (target 1) over them, graded once more as the other
// compositions grade their view. The picture and the interface are packed: their colours are
// (graded colour - low) / range, and the interface was drawn over black with its alpha the part
// of the picture below that still shows, so that the pixel is
//   interface + low x (1 - alpha) + alpha x (picture + glow).
// Both are as large as the target and read texel for texel, through a point sampler: a filtered
// read at a texel's centre gives the texel at a software driver's cost of four reads, and a
// software driver fetches texels by their integer coordinates more slowly still.
static const char fs_bloom_blend[] = GLSL_HEADER FS_COMMON
    "uniform sampler2D shader_texture2;\n" FS_IN_UV
    "void main() {\n"
    "  float low = min(0.0, brightness * contrast), range = (1.0 + brightness) * contrast - low;\n"
    "  vec3 glowing = texture(shader_texture, v_uv).rgb * range + texture(shader_texture2, v_uv).rgb;\n"
    "  vec4 ui = texture(shader_texture1, v_uv);\n"
    "  target0 = vec4(grade(ui.rgb * range + low + ui.a * glowing), 1.0);\n"
    "  target1 = vec4(0.0);\n"
    "}\n";

// The blur: the nine-tap kernel 0.227027, 0.194595, 0.121622, 0.054054, 0.016216 (centre, then
// one to four texels out) along one axis. The sampler filters linearly, so one read between two
// texels, at the point that splits a pair's weights, gives both texels: five reads for nine taps.
// A software driver runs a shader's every branch, so each case is a program of its own and the
// device picks one per draw (vro_gl_blur_variant):
//   blur: reads at the texel centres of a source as large as the target (the vertical passes):
//   the centre, then the pairs (1, 2) and (3, 4) on each side.
static const char fs_blur[] = GLSL_HEADER FS_COMMON FS_IN_UV
    "vec3 pair(vec2 offset) {\n"
    "  return texture(shader_texture, v_uv + offset).rgb + texture(shader_texture, v_uv - offset).rgb;\n"
    "}\n"
    "void main() {\n"
    "  vec2 size = vec2(textureSize(shader_texture, 0));\n"
    "  vec2 step = horizontal != 0.0 ? vec2(1.0 / size.x, 0.0) : vec2(0.0, 1.0 / size.y);\n"
    "  vec3 sum = texture(shader_texture, v_uv).rgb * 0.22702700;\n"
    "  sum += pair(step * 1.384616) * 0.31621700;\n"
    "  sum += pair(step * 3.230767) * 0.07027000;\n"
    "  target0 = vec4(sum, 1.0);\n"
    "  target1 = vec4(0.0);\n"
    "}\n";

//   blur_halving: a horizontal pass from the full-size picture into a half-size target. Each of
//   the nine reads lands between two full-size texels and takes both, so the kernel covers ten
//   texels; paired they give reads at 0, 1.857143 and 3.6875 full-size texels.
static const char fs_blur_halving[] = GLSL_HEADER FS_COMMON FS_IN_UV
    "vec3 pair(vec2 offset) {\n"
    "  return texture(shader_texture, v_uv + offset).rgb + texture(shader_texture, v_uv - offset).rgb;\n"
    "}\n"
    "void main() {\n"
    "  vec2 size = vec2(textureSize(shader_texture, 0));\n"
    "  vec2 step = vec2(1.0 / size.x, 0.0);\n"
    "  vec3 sum = texture(shader_texture, v_uv).rgb * 0.42162200;\n"
    "  sum += pair(step * 1.857143) * 0.24594600;\n"
    "  sum += pair(step * 3.687500) * 0.04324300;\n"
    "  target0 = vec4(sum, 1.0);\n"
    "  target1 = vec4(0.0);\n"
    "}\n";

static const char fs_alpha_ui[] = GLSL_HEADER FS_COMMON FS_IN_COLOUR
    "void main() {\n"
    "  target0 = vec4(grade(v_colour.rgb), v_colour.a);\n"
    "  target1 = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "}\n";

const vro_gl_shader_source vro_gl_shader_sources[] = {
    {"plain", vs_world_colour, fs_plain},
    {"sprite", vs_world_weighted, fs_sprite},
    {"overlay", vs_world_weighted, fs_sprite},
    {"alpha_sprite", vs_world_textured, fs_alpha_sprite},
    {"block", vs_world_textured, fs_block},
    {"ui", vs_screen_textured, fs_ui},
    {"parallax", vs_screen_textured, fs_ui},
    {"title_ui", vs_screen_textured, fs_title_ui},
    {"alpha_sprite_ui", vs_screen_textured, fs_title_ui},
    {"map", vs_screen_textured, fs_map},
    {"bloom_blend", vs_screen_textured, fs_bloom_blend},
    {"blur", vs_screen_textured, fs_blur},
    {"alpha_ui", vs_screen_colour, fs_alpha_ui},
    {nullptr, nullptr, nullptr},
};

// ---- identification ---------------------------------------------------------------------------------
uint32_t vro_gl_fnv1a(const void *bytes, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  uint32_t hash = 0x811C9DC5u;
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 16777619u;
  }
  return hash;
}

const char *vro_gl_identify_shader(const void *bytes, size_t size, bool pixel) {
  if (!bytes && size) return nullptr;
  uint32_t hash = vro_gl_fnv1a(bytes, size);
  const char *name = nullptr;
  for (const vro_gl_shader_id &row : vro_gl_shader_ids)
    if (row.pixel == (pixel ? 1 : 0) && row.hash == hash && row.size == size) name = row.name;
  return name;
}

// ---- building -----------------------------------------------------------------------------------------
static unsigned compile_stage(GLenum stage, const char *source, const char *stage_name, const char *program_name) {
  GLuint shader = gl.CreateShader(stage);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[2048] = {0};
  gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
  fprintf(stderr, "vro_gl: %s shader of '%s' does not compile:\n%s\n", stage_name, program_name, log);
  gl.DeleteShader(shader);
  return 0;
}

static void bind_block(GLuint program, const char *block, GLuint binding) {
  GLuint index = gl.GetUniformBlockIndex(program, block);
  if (index != GL_INVALID_INDEX) gl.UniformBlockBinding(program, index, binding);
}

static void bind_sampler(GLuint program, const char *sampler, GLint unit) {
  GLint location = gl.GetUniformLocation(program, sampler);
  if (location >= 0) gl.Uniform1i(location, unit);
}

// The blur's other cases (see fs_blur), outside the program table: the shader files name one blur.
//   blur_three, blur_four: three and four passes of the kernel along one axis at once, from a
//   source as large as the target: the kernel convolved with itself (25 and 33 taps), paired as
//   in fs_blur; the outermost pairs, which weigh less than blur_least_pair on each side (together
//   under a hundredth of the kernel: the glow moves by a few of 255 at most), are left out and the
//   others scaled to weigh 1 with the centre, as the whole kernel does. Across, the sampler
//   wraps, and passes that wrap are one wider kernel everywhere. Down, each pass clamps at the
//   target's edges, and near them several passes are not one wider kernel: there
//   blur_four_edge reads the texels one by one with the weights the passes give each of them,
//   row by row of the distance to the edge.
// Their sources are written when the programs are built.
enum { blur_halving, blur_three, blur_four, blur_four_edge, num_blur_variants };
static unsigned blur_variants[num_blur_variants];
static unsigned built_blur;  // the table's blur program, which the cases stand in for

static const double blur_kernel[5] = {0.227027, 0.194595, 0.121622, 0.054054, 0.016216};
static const double blur_least_pair = 0.005;

void vro_gl_blur_edge_weights(int passes, int distance, double *weights) {
  // `passes` passes over a row long enough that its far end stays out of reach: the weight of
  // texel j in texel `distance`, for j = 0 .. 8 × passes.
  const int reach = vro_gl_blur_edge_reach(passes), length = 4 * reach + 2, width = 2 * reach + 1;
  for (int j = 0; j < width; ++j) {
    double row[4 * vro_gl_blur_max_reach + 2] = {0}, next[4 * vro_gl_blur_max_reach + 2];
    row[j] = 1.0;
    for (int p = 0; p < passes; ++p) {
      for (int i = 0; i < length; ++i) {
        double sum = 0.0;
        for (int t = -4; t <= 4; ++t) {
          int at = i + t < 0 ? 0 : (i + t >= length ? length - 1 : i + t);
          sum += blur_kernel[t < 0 ? -t : t] * row[at];
        }
        next[i] = sum;
      }
      for (int i = 0; i < length; ++i) row[i] = next[i];
    }
    weights[j] = row[distance];
  }
}

// The kernel convolved with itself `passes` times, taps 0 .. 4 × passes on one side: the weights
// of a texel as far from the edge as the passes reach, where no pass clamps.
static void repeated_kernel(int passes, double *taps) {
  const int reach = vro_gl_blur_edge_reach(passes);
  double row[2 * vro_gl_blur_max_reach + 1];
  vro_gl_blur_edge_weights(passes, reach, row);
  for (int i = 0; i <= reach; ++i) taps[i] = row[reach + i];
}

#define BLUR_PAIR                                                                                       \
  "vec3 pair(vec2 offset) {\n"                                                                          \
  "  return texture(shader_texture, v_uv + offset).rgb + texture(shader_texture, v_uv - offset).rgb;\n" \
  "}\n"

static std::string repeated_blur_source(int passes) {
  double taps[vro_gl_blur_max_reach + 1];
  repeated_kernel(passes, taps);
  const int reach = vro_gl_blur_edge_reach(passes);
  double offset[vro_gl_blur_max_reach], weight[vro_gl_blur_max_reach], kept = taps[0];
  int pairs = 0;
  for (int a = 1; a <= reach; a += 2) {
    const double wa = taps[a], wb = a + 1 <= reach ? taps[a + 1] : 0.0;
    if (wa + wb < blur_least_pair) break;
    offset[pairs] = a + wb / (wa + wb);
    weight[pairs++] = wa + wb;
    kept += 2.0 * (wa + wb);
  }
  std::string text = GLSL_HEADER FS_COMMON FS_IN_UV BLUR_PAIR
      "void main() {\n"
      "  vec2 size = vec2(textureSize(shader_texture, 0));\n"
      "  vec2 step = horizontal != 0.0 ? vec2(1.0 / size.x, 0.0) : vec2(0.0, 1.0 / size.y);\n";
  char line[160];
  snprintf(line, sizeof line, "  vec3 sum = texture(shader_texture, v_uv).rgb * %.9f;\n", taps[0] / kept);
  text += line;
  for (int p = 0; p < pairs; ++p) {
    snprintf(line, sizeof line, "  sum += pair(step * %.6f) * %.9f;\n", offset[p], weight[p] / kept);
    text += line;
  }
  text += "  target0 = vec4(sum, 1.0);\n  target1 = vec4(0.0);\n}\n";
  return text;
}

// The texels from the edge are read in pairs, as the other passes read theirs: the linear
// sampler, clamped down, gives both texels of a pair at the point that splits its weights.
static std::string edge_blur_source(int passes) {
  const int reach = vro_gl_blur_edge_reach(passes), width = 2 * reach + 1, pairs = (width + 1) / 2;
  char line[200];
  std::string offsets, weights;
  for (int d = 0; d < reach; ++d) {
    double row[2 * vro_gl_blur_max_reach + 2] = {0};
    vro_gl_blur_edge_weights(passes, d, row);
    for (int j = 0; j < width; j += 2) {
      const double pair = row[j] + row[j + 1];
      snprintf(line, sizeof line, "%s%.9g", d + j ? ", " : "", j + (pair > 0.0 ? row[j + 1] / pair : 0.0));
      offsets += line;
      snprintf(line, sizeof line, "%s%.9g", d + j ? ", " : "", pair);
      weights += line;
    }
  }
  std::string text = GLSL_HEADER FS_COMMON FS_IN_UV;
  snprintf(line, sizeof line, "const int reach = %d, pairs = %d;\n", reach, pairs);
  text += line;
  snprintf(line, sizeof line, "const float offsets[%d] = float[](", reach * pairs);
  text += line + offsets + ");\n";
  snprintf(line, sizeof line, "const float weights[%d] = float[](", reach * pairs);
  text += line + weights + ");\n";
  text +=
      "void main() {\n"
      "  float n = float(textureSize(shader_texture, 0).y);\n"
      "  int p = int(v_uv.y * n), last = int(n) - 1;\n"
      "  bool near_top = p <= last - p;\n"
      "  int row = min(near_top ? p : last - p, reach - 1) * pairs;\n"
      "  vec3 sum = vec3(0.0);\n"
      "  for (int j = 0; j < pairs; ++j) {\n"
      "    float o = offsets[row + j] + 0.5;\n"
      "    sum += texture(shader_texture, vec2(v_uv.x, (near_top ? o : n - o) / n)).rgb * weights[row + j];\n"
      "  }\n"
      "  target0 = vec4(sum, 1.0);\n"
      "  target1 = vec4(0.0);\n"
      "}\n";
  return text;
}

// One program of a row: both stages compiled and linked, its blocks and samplers bound; 0 when a
// stage does not compile or the program does not link (reported on standard error).
static unsigned build_program(const vro_gl_shader_source &row) {
  GLuint vs = compile_stage(GL_VERTEX_SHADER, row.vertex_source, "vertex", row.name);
  GLuint fs = compile_stage(GL_FRAGMENT_SHADER, row.pixel_source, "pixel", row.name);
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return 0;
  }
  GLuint name = gl.CreateProgram();
  gl.AttachShader(name, vs);
  gl.AttachShader(name, fs);
  gl.LinkProgram(name);
  // The program keeps the compiled stages; the shader objects are no longer needed.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    gl.GetProgramInfoLog(name, sizeof log, nullptr, log);
    fprintf(stderr, "vro_gl: program '%s' does not link:\n%s\n", row.name, log);
    return 0;
  }
  bind_block(name, "matrix_buffer", 0);
  bind_block(name, "global_data", 1);
  gl.UseProgram(name);
  bind_sampler(name, "shader_texture", 0);
  bind_sampler(name, "shader_texture1", 1);  // a program without the second texture has no such sampler
  bind_sampler(name, "shader_texture2", 2);
  return name;
}

unsigned vro_gl_blur_variant(unsigned blur, const float *global_data, unsigned source_width) {
  if (!global_data || blur != built_blur || !blur) return blur;
  const float horizontal = global_data[6], screen_width = global_data[4], passes = global_data[7];
  int which = -1;
  // A source twice the target's width: the first horizontal pass, from the full-size picture.
  if (horizontal != 0.0f && (float)source_width >= 1.5f * screen_width)
    which = blur_halving;
  else if (passes == 3.0f)
    which = blur_three;
  else if (passes == 4.0f)
    which = blur_four;
  else if (passes == -4.0f)
    which = blur_four_edge;
  if (which < 0) return blur;
  unsigned variant = blur_variants[which];
  return variant ? variant : blur;
}

bool vro_gl_build_programs() {
  int failures = 0;
  int built = 0;
  for (const vro_gl_shader_source *row = vro_gl_shader_sources; row->name; ++row) {
    if (vro_gl_num_programs >= vro_gl_max_programs) break;
    vro_gl_program &program = vro_gl_programs[vro_gl_num_programs++];
    program.name = row->name;
    program.program = build_program(*row);
    if (program.program) {
      ++built;
    } else {
      ++failures;
    }
  }
  // A variant that does not build is 0: the plain blur is drawn then.
  const std::string sources[num_blur_variants] = {fs_blur_halving, repeated_blur_source(3), repeated_blur_source(4),
                                                  edge_blur_source(4)};
  static const char *const names[num_blur_variants] = {"blur_halving", "blur_three", "blur_four", "blur_four_edge"};
  for (int v = 0; v < num_blur_variants; ++v)
    blur_variants[v] = build_program(vro_gl_shader_source{names[v], vs_screen_textured, sources[v].c_str()});
  const vro_gl_program *blur = vro_gl_find_program("blur");
  built_blur = blur ? blur->program : 0;
  gl.UseProgram(0);
  const char *version = reinterpret_cast<const char *>(gl.GetString(GL_VERSION));
  fprintf(stderr, "vro_gl: %s, %d of %d shader programs built\n", version ? version : "(unknown)", built,
          vro_gl_num_programs);
  return failures == 0;
}

const vro_gl_program *vro_gl_find_program(const char *name) {
  if (!name) return nullptr;
  for (int i = 0; i < vro_gl_num_programs; ++i)
    if (vro_gl_programs[i].name && strcmp(vro_gl_programs[i].name, name) == 0) return &vro_gl_programs[i];
  return nullptr;
}

void vro_gl_free_programs() {
  // The program table is only filled once every entry point was found.
  if (vro_gl_num_programs > 0) gl.UseProgram(0);
  for (int i = 0; i < vro_gl_num_programs; ++i) {
    // glDeleteProgram is not among the loaded entry points; a program lives as long as its context.
    vro_gl_programs[i] = vro_gl_program{};
  }
  vro_gl_num_programs = 0;
  for (unsigned &variant : blur_variants) variant = 0;
  built_blur = 0;
}
