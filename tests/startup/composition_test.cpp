// Frame composition on the headless device: the render surfaces made for each number of views
// with and without bloom, where a view is drawn, and whole frames read back from screenshots.
// The pictures are alpha_ui rectangles on the world layer, so the material drawn last leaves a
// vertex layout bound that differs from the one the engine's full-screen passes need.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_present.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "port/vro_gl_backend.h"
#include "port/vro_gl_core.h"
#include "port/vro_gl_shaders.h"
#include "sound/ec_fmod.h"
#include "startup_support.h"
#include "units/g_game_globals.h"

namespace {

struct screen_colour_vertex {
  float x, y, z, w;
  uint32_t colour;
};

struct picture_rect {
  float x0, y0, x1, y1;
  uint32_t colour;  // 0xAARRGGBB
};

constexpr uint32_t green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
constexpr uint32_t rgb_green = 0x00FF00, rgb_blue = 0x0000FF, rgb_yellow = 0xFFFF00, rgb_white = 0xFFFFFF;
constexpr int world_layer = 0;  // drawn before the bloom
// Later layers of the world: the sky's, then the effects' over it.
constexpr int sky_layer = 14, effects_layer = 16;

// Two triangles a rectangle, in view pixels.
std::vector<screen_colour_vertex> rect_vertices(const std::vector<picture_rect> &rects) {
  std::vector<screen_colour_vertex> v;
  for (const picture_rect &r : rects) {
    const float corners[6][2] = {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x0, r.y0}, {r.x1, r.y1}, {r.x1, r.y0}};
    for (const auto &c : corners) v.push_back({c[0], c[1], 0.0f, 1.0f, r.colour});
  }
  return v;
}

class Composition : public ::testing::Test {
 protected:
  std::string folder, shots;
  uint32_t material = invalid_id, model = invalid_id;

  void SetUp() override {
    folder = startup_make_run_folder(true);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    shots = folder + "/shots";
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    setenv("KVT_SCREENSHOTS", shots.c_str(), 1);
    ASSERT_TRUE(startup_engine_in_working_folder());
    ASSERT_EQ(screen_size.x, 1024);
    ASSERT_EQ(screen_size.y, 768);
    config.gamma = 1.0f;  // grading leaves colours as they are
    // Only the test's picture is drawn.
    for (uint32_t m = 0; m < max_models; m++)
      if (models[m].flags) vro_model_reset_vertices(m);
    vro_present_reset_counts();
  }
  void TearDown() override {
    if (model != invalid_id) vro_model_safe_free(&model);
    if (material != invalid_id) vro_material_safe_free(&material);
    vro_shutdown();
    sound_system_stop();
    vro_destroy_app_window();
    free_binary_excel_file();
    if (pack_file) packfile_close();
    num_views = 1;
    unsetenv("KVT_SCREENSHOTS");
    startup_remove_folder(folder);
  }

  // Re-makes the render surfaces as the loading mode does.
  void use_views(int views, bool bloom) {
    config.bloom = bloom;
    num_views = views;
    vro_texture_memory_rendering_surface_remove();
    ASSERT_TRUE(vro_texture_memory_rendering_surface_add(views));
    vro_view_init();
  }

  // Rectangles in view pixels, drawn into every view.
  void picture(const std::vector<picture_rect> &rects) {
    drawn(&material, &model, material_type_alpha_ui, world_layer, rect_vertices(rects));
  }

  // A material of the type in the layer with one model of the vertices.
  template <class vertex>
  static void drawn(uint32_t *material, uint32_t *model, int type, int layer, const std::vector<vertex> &vertices) {
    vro_material_safe_new(material, type, invalid_id, layer);
    vro_model_safe_new(model, *material, (int)vertices.size());
    vro_model_add_vertices(*model, (int)vertices.size(), vertices.data());
  }

  // One frame of the game: each view, then the composition; its screenshot (half the window).
  startup_bmp frame(int views, void (*after_view)(uint32_t client) = nullptr) {
    uint32_t shot_number = vro_screenshot_count();
    vro_gl_screenshot_next();
    for (uint32_t c = 0; c < (uint32_t)views; c++) {
      vro_game_render_client_to_texture(views, c);
      if (after_view) after_view(c);
    }
    vro_game_render_present(views);
    return screenshot(shot_number);
  }

  // The screenshot the present after shot_number took.
  startup_bmp screenshot(uint32_t shot_number) {
    char name[32];
    snprintf(name, sizeof name, "/shot_%04u.bmp", shot_number);
    startup_bmp shot;
    EXPECT_TRUE(shot.load(shots + name));
    return shot;
  }

  // The same frame of one view with the reference bloom (below).
  startup_bmp reference_frame();
};

int targets_made(uint32_t client) {
  int n = 0;
  for (gl_object *t : texture_rendering[client].target_texture) n += t != nullptr;
  return n;
}

TEST_F(Composition, SurfacesFollowTheViewsAndTheBloom) {
  // Two views with bloom on a 1920 x 1080 drawing: four targets per client (two of 960 x 1080,
  // two of 480 x 540), four floats each counted as four bytes.
  screen_size = ivector2d{1920, 1080};
  config.bloom = true;
  num_views = 2;
  vro_texture_memory_rendering_surface_remove();
  int before = total_texture_memory;
  ASSERT_TRUE(vro_texture_memory_rendering_surface_add(2));
  EXPECT_EQ(total_texture_memory - before, 2 * (960 * 1080 * 4 * 2 + 480 * 540 * 4 * 2));
  EXPECT_EQ(targets_made(0), 4);
  EXPECT_EQ(targets_made(1), 4);
  EXPECT_EQ(targets_made(2), 0);
  EXPECT_EQ(texture_rendering[1].target_texture[2]->width, 480u);
  EXPECT_EQ(texture_rendering[1].target_texture[2]->height, 540u);
  vro_texture_memory_rendering_surface_remove();
  EXPECT_EQ(total_texture_memory, before);

  struct surface_case {
    int views;
    bool bloom;
    int targets;  // per shown client
  } cases[] = {{1, false, 0}, {1, true, 4}, {2, false, 1}};
  screen_size = ivector2d{1024, 768};
  for (const surface_case &c : cases) {
    use_views(c.views, c.bloom);
    for (uint32_t client = 0; client < 4; client++)
      EXPECT_EQ(targets_made(client), client < (uint32_t)c.views ? c.targets : 0)
          << c.views << " views, bloom " << c.bloom << ", client " << client;
  }
}

TEST_F(Composition, OneViewWithoutBloomIsDrawnStraightIntoTheWindow) {
  use_views(1, false);
  picture({{0, 0, 512, 768, green}, {512, 0, 1024, 768, blue}});
  startup_bmp shot = frame(
      1, [](uint32_t) { EXPECT_EQ(vro_gl_state.targets[0], back_buffer_view) << "the view draws into the window"; });
  EXPECT_EQ(shot.pixel(128, 192), rgb_green);
  EXPECT_EQ(shot.pixel(384, 192), rgb_blue);
}

TEST_F(Composition, TwoViewsAreComposedSideBySideFromTargetZero) {
  use_views(2, false);
  // Each view is 512 wide: its left half green, its right half blue. Client 1's picture is then
  // replaced by yellow, so the halves of the window show whose target they come from.
  picture({{0, 0, 256, 768, green}, {256, 0, 512, 768, blue}});
  startup_bmp shot = frame(2, [](uint32_t client) {
    EXPECT_EQ(vro_gl_state.targets[0], texture_rendering[client].target_view[0]);
    const float yellow[4] = {1, 1, 0, 1};
    if (client == 1) vro_gl_ClearRenderTargetView(d3d_device_context, texture_rendering[1].target_view[0], yellow);
  });
  EXPECT_EQ(shot.pixel(64, 192), rgb_green);
  EXPECT_EQ(shot.pixel(192, 192), rgb_blue);
  EXPECT_EQ(shot.pixel(300, 100), rgb_yellow);
  EXPECT_EQ(shot.pixel(500, 380), rgb_yellow);
}

TEST_F(Composition, OneViewWithBloomShowsThePicturePlusItsBlurredBrightParts) {
  use_views(1, true);
  // Dim halves (green, blue) and a bright white band along the left edge (x 0..64). The interface
  // programs feed nothing to the bright target, so the band is a plain world material, drawn
  // through identity matrices: its world coordinates are clip coordinates.
  const matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  client_views[0].view = client_views[0].projection = identity;
  struct plain_vertex {
    float x, y, z;
    uint32_t colour;
  };
  const float x0 = -1.0f, x1 = -1.0f + 2.0f * 64 / 1024;
  const plain_vertex band[6] = {{x0, 1, 0, white}, {x0, -1, 0, white}, {x1, -1, 0, white},
                                {x0, 1, 0, white}, {x1, -1, 0, white}, {x1, 1, 0, white}};
  uint32_t band_material = invalid_id, band_model = invalid_id;
  vro_material_safe_new(&band_material, material_type_plain, invalid_id, world_layer);
  vro_model_safe_new(&band_model, band_material, 6);
  vro_model_add_vertices(band_model, 6, band);
  picture({{64, 0, 512, 768, green}, {512, 0, 1024, 768, blue}});
  startup_bmp shot = frame(1);
  EXPECT_EQ(shot.pixel(200, 300), rgb_green) << "far from the bright band nothing is added";
  EXPECT_EQ(shot.pixel(384, 300), rgb_blue);
  EXPECT_EQ(shot.pixel(16, 200), rgb_white);
  uint32_t beside = shot.pixel(35, 200);  // window x 70: just right of the band
  EXPECT_GT(beside >> 16, 0u) << "the glow reaches past the band's edge";
  EXPECT_EQ(beside & 0xFF00, 0xFF00u);
  vro_model_safe_free(&band_model);
  vro_material_safe_free(&band_material);
}

// ---- the bloom's picture against the straightforward bloom ---------------------------------------
// The reference bloom, drawn by the test itself: four repetitions of a horizontal and a vertical
// pass of the nine taps read one by one, the blend into target 1 and the interface over it, and
// the composition, with the picture read through the linear sampler in the blend and in the
// composition.
#define REFERENCE_HEADER                                                                             \
  "#version 330 core\n"                                                                              \
  "layout(std140, row_major) uniform matrix_buffer { mat4 view_matrix; mat4 projection_matrix; };\n" \
  "layout(std140) uniform global_data { float brightness; float contrast; float alpha_black;\n"      \
  "  float alpha_level; float screen_width; float screen_height; float horizontal; float empty2; };\n"

const char reference_vertex[] = REFERENCE_HEADER
    "layout(location = 0) in vec4 position;\n"
    "layout(location = 1) in vec2 uv;\n"
    "out vec2 v_uv;\n"
    "void main() { gl_Position = vec4(2.0 * position.x / screen_width - 1.0,\n"
    "  1.0 - 2.0 * position.y / screen_height, position.z, position.w); v_uv = uv; }\n";
#define REFERENCE_PIXEL                                                                    \
  REFERENCE_HEADER                                                                         \
  "uniform sampler2D shader_texture;\nuniform sampler2D shader_texture1;\nin vec2 v_uv;\n" \
  "layout(location = 0) out vec4 target0;\nlayout(location = 1) out vec4 target1;\n"
const char reference_blur[] = REFERENCE_PIXEL
    "const float weights[5] = float[5](0.227027, 0.194595, 0.121622, 0.054054, 0.016216);\n"
    "void main() {\n"
    "  vec2 size = vec2(textureSize(shader_texture, 0));\n"
    "  vec2 step = horizontal != 0.0 ? vec2(1.0 / size.x, 0.0) : vec2(0.0, 1.0 / size.y);\n"
    "  vec3 sum = texture(shader_texture, v_uv).rgb * weights[0];\n"
    "  for (int i = 1; i < 5; ++i) {\n"
    "    sum += texture(shader_texture, v_uv + step * float(i)).rgb * weights[i];\n"
    "    sum += texture(shader_texture, v_uv - step * float(i)).rgb * weights[i];\n"
    "  }\n"
    "  target0 = vec4(sum, 1.0);\n"
    "  target1 = vec4(0.0);\n"
    "}\n";
const char reference_blend[] = REFERENCE_PIXEL
    "void main() {\n"
    "  target0 = vec4(texture(shader_texture, v_uv).rgb + texture(shader_texture1, v_uv).rgb, 1.0);\n"
    "  target1 = vec4(0.0);\n"
    "}\n";

unsigned reference_program(const char *pixel) {
  auto stage = [](GLenum kind, const char *source) {
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << source;
    return shader;
  };
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, stage(GL_VERTEX_SHADER, reference_vertex));
  gl.AttachShader(program, stage(GL_FRAGMENT_SHADER, pixel));
  gl.LinkProgram(program);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  gl.UniformBlockBinding(program, gl.GetUniformBlockIndex(program, "matrix_buffer"), 0);
  gl.UniformBlockBinding(program, gl.GetUniformBlockIndex(program, "global_data"), 1);
  gl.UseProgram(program);
  gl.Uniform1i(gl.GetUniformLocation(program, "shader_texture"), 0);
  gl.Uniform1i(gl.GetUniformLocation(program, "shader_texture1"), 1);
  gl.UseProgram(0);
  return program;
}

vro_gl_program *program_row(const char *name) { return const_cast<vro_gl_program *>(vro_gl_find_program(name)); }

// Puts the reference programs in the blur's and the blend's rows (the device draws a program
// other than its own blur as it is).
struct reference_bloom {
  unsigned blur = reference_program(reference_blur), blend = reference_program(reference_blend);
  unsigned own_blur = program_row("blur")->program, own_blend = program_row("bloom_blend")->program;
  reference_bloom() {
    program_row("blur")->program = blur;
    program_row("bloom_blend")->program = blend;
  }
  ~reference_bloom() {
    program_row("blur")->program = own_blur;
    program_row("bloom_blend")->program = own_blend;
  }
};

void reference_screen_pass(int shaders, gl_object *target, gl_object *depth_view, gl_object *depth_state, float w,
                           float h) {
  vro_gl_OMSetRenderTargets(d3d_device_context, 1, &target, depth_view);
  if (depth_state) vro_gl_OMSetDepthStencilState(d3d_device_context, depth_state, 0);
  vro_draw_alpha_sprite_ui_quads(0, 0.0f, 0.0f, w, h);
  const D3D11_VIEWPORT viewport{0.0f, 0.0f, (float)(int)w, (float)(int)h, 0.0f, 1.0f};
  vro_gl_RSSetViewports(d3d_device_context, 1, &viewport);
  vro_material_set_shaders(shaders);
  vro_material_set_layout(shaders == material_type_alpha_sprite_ui ? shaders : material_type_blur);
  vro_material_set_alpha_blend(false);
}

void reference_draw_quad() {
  const uint32_t stride = screen_quad_vertex_size, offset = 0;
  vro_gl_IASetVertexBuffers(d3d_device_context, 0, 1, &texture_rendering[0].vertex_buffer, &stride, &offset);
  vro_gl_Draw(d3d_device_context, screen_quad_vertices, 0);
}

// The reference's own targets, four floats a pixel: two as large as the view, two half as large.
struct reference_targets {
  gl_object *texture[4] = {}, *target_view[4] = {}, *shader_resource_view[4] = {};
  reference_targets(int w, int h) {
    for (int t = 0; t < 4; t++) {
      D3D11_TEXTURE2D_DESC desc{};
      desc.Width = (uint32_t)(t < 2 ? w : w / 2);
      desc.Height = (uint32_t)(t < 2 ? h : h / 2);
      desc.MipLevels = desc.ArraySize = desc.SampleDesc.Count = 1;
      desc.Format = vro_format_r32g32b32a32_float;
      desc.Usage = vro_usage_default;
      desc.BindFlags = vro_bind_render_target | vro_bind_shader_resource;
      EXPECT_EQ(vro_gl_CreateTexture2D(d3d_device, &desc, nullptr, &texture[t]), vro_s_ok);
      EXPECT_EQ(vro_gl_CreateRenderTargetView(d3d_device, texture[t], nullptr, &target_view[t]), vro_s_ok);
      EXPECT_EQ(vro_gl_CreateShaderResourceView(d3d_device, texture[t], nullptr, &shader_resource_view[t]), vro_s_ok);
    }
  }
  ~reference_targets() {
    for (int t = 0; t < 4; t++)
      for (gl_object *object : {shader_resource_view[t], target_view[t], texture[t]}) vro_gl_Release(object);
  }
};

// One view's frame with the reference bloom, drawn from the same world and interface layers.
void reference_bloom_view() {
  reference_bloom programs;
  const float w = (float)vro_view_width(), h = (float)screen_size.y;
  reference_targets record((int)w, (int)h);
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  vro_gl_OMSetRenderTargets(d3d_device_context, 2, record.target_view, texture_depth_stencil_view);
  vro_gl_OMSetDepthStencilState(d3d_device_context, texture_depth_stencil_state, 0);
  for (int t = 0; t < 2; t++) vro_gl_ClearRenderTargetView(d3d_device_context, record.target_view[t], black);
  vro_gl_ClearDepthStencilView(d3d_device_context, texture_depth_stencil_view, vro_clear_depth, 1.0f, 0);
  const D3D11_VIEWPORT viewport{0.0f, 0.0f, w, h, 0.0f, 1.0f};
  vro_gl_RSSetViewports(d3d_device_context, 1, &viewport);
  vro_render_layers(0, 1, 0);
  for (int i = 0; i < 4; i++) {
    for (int horizontal = 1; horizontal >= 0; horizontal--) {
      reference_screen_pass(material_type_blur, record.target_view[horizontal ? 2 : 3], nullptr, nullptr, w * 0.5f,
                            h * 0.5f);
      vro_material_set_global_data_shader_vars(horizontal, 0, 0.5f);
      vro_material_set_shader_texture_resource_view(record.shader_resource_view[horizontal ? (i == 0 ? 1 : 3) : 2]);
      vro_material_set_shader_sampler(2);
      reference_draw_quad();
    }
  }
  reference_screen_pass(material_type_bloom_blend, record.target_view[1], texture_depth_stencil_view,
                        texture_depth_stencil_state, w, h);
  vro_material_set_global_data_shader_vars(1, 0, 1.0f);
  vro_material_set_shader_blend_textures_resource_view(record.shader_resource_view[0], record.shader_resource_view[3]);
  vro_material_set_shader_sampler(2);
  reference_draw_quad();
  vro_render_layers(0, 1, 1);
  // The composition: the window cleared, depth-tested, the bloomed picture read through the linear
  // sampler.
  reference_screen_pass(material_type_alpha_sprite_ui, back_buffer_view, window_depth_view, window_depth_state, w, h);
  vro_gl_ClearRenderTargetView(d3d_device_context, back_buffer_view, black);
  vro_gl_ClearDepthStencilView(d3d_device_context, window_depth_view, vro_clear_depth, 1.0f, 0);
  vro_material_set_global_data_shader_vars(1, 0, 1.0f);
  vro_material_set_shader_texture_resource_view(record.shader_resource_view[1]);
  vro_material_set_shader_sampler(2);
  reference_draw_quad();
  vro_gl_Present(swap_chain, 0, 0);
}

struct plain_vertex {
  float x, y, z;
  uint32_t colour;
};

// A quad of a plain world material in window pixels of a 1024 x 768 drawing (the view matrices
// are the identity, so world coordinates are clip coordinates), with a colour per corner.
void plain_quad(std::vector<plain_vertex> &v, float x0, float y0, float x1, float y1, uint32_t top_left,
                uint32_t top_right, uint32_t bottom_left, uint32_t bottom_right) {
  auto clip = [](float x, float y) { return std::pair<float, float>{2.0f * x / 1024 - 1, 1 - 2.0f * y / 768}; };
  auto [ax, ay] = clip(x0, y0);
  auto [bx, by] = clip(x1, y1);
  const plain_vertex corners[6] = {{ax, ay, 0, top_left}, {ax, by, 0, bottom_left},  {bx, by, 0, bottom_right},
                                   {ax, ay, 0, top_left}, {bx, by, 0, bottom_right}, {bx, ay, 0, top_right}};
  v.insert(v.end(), corners, corners + 6);
}

startup_bmp Composition::reference_frame() {
  uint32_t shot_number = vro_screenshot_count();
  vro_gl_screenshot_next();
  reference_bloom_view();
  return screenshot(shot_number);
}

TEST_F(Composition, TheBloomKeepsTheStraightforwardBloomsPicture) {
  use_views(1, true);
  const matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  client_views[0].view = client_views[0].projection = identity;
  // Bright parts: a band on the left edge (its glow wraps to the right edge), a line along the top
  // edge, white and yellow spots, a gradient from white to grey across the bright threshold, and
  // one-pixel lines; over dim halves, with translucent interface rectangles over the glow. Below the
  // halves a translucent sky at the far depth shows, and a white spot of a later layer of the world
  // glows over the halves after the sky is drawn.
  std::vector<plain_vertex> bright, late;
  plain_quad(bright, 0, 0, 40, 768, white, white, white, white);
  plain_quad(bright, 100, 0, 900, 3, white, white, white, white);
  plain_quad(bright, 300, 200, 340, 240, white, white, white, white);
  plain_quad(bright, 600, 500, 613, 509, 0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u);
  plain_quad(bright, 700, 300, 1000, 420, white, 0xFFC0C0C0u, white, 0xFFC0C0C0u);
  plain_quad(bright, 200, 650, 800, 651, white, white, white, white);
  plain_quad(bright, 501, 100, 502, 460, 0xFFFFE0FFu, 0xFFFFE0FFu, 0xFFFFE0FFu, 0xFFFFE0FFu);
  plain_quad(bright, 1020, 600, 1024, 768, white, white, white, white);
  plain_quad(late, 820, 90, 850, 120, white, white, white, white);
  uint32_t bright_material = invalid_id, bright_model = invalid_id, ui_material = invalid_id, ui_model = invalid_id;
  uint32_t late_material = invalid_id, late_model = invalid_id, sky_material = invalid_id, sky_model = invalid_id;
  drawn(&bright_material, &bright_model, material_type_plain, world_layer, bright);
  drawn(&late_material, &late_model, material_type_plain, effects_layer, late);
  std::vector<screen_colour_vertex> sky = rect_vertices({{0, 0, 1024, 768, 0xC0406080u}});
  for (screen_colour_vertex &v : sky) v.z = 1.0f;
  drawn(&sky_material, &sky_model, material_type_alpha_ui, sky_layer, sky);
  picture({{0, 0, 512, 700, 0xFF305070u}, {512, 0, 1024, 700, 0xFF804020u}});
  // Two interface rectangles overlap over the white spot, a dark one and a light one: what the
  // glow under them shows through both is the product of what each lets through.
  const std::vector<screen_colour_vertex> ui =
      rect_vertices({{260, 180, 420, 300, 0x60000000u}, {320, 150, 480, 260, 0xB0E0E0FFu}});
  drawn(&ui_material, &ui_model, material_type_alpha_ui, 1, ui);  // drawn after the bloom

  for (float gamma : {1.0f, 1.2f, 0.8f}) {
    config.gamma = gamma;
    startup_bmp shot = frame(1);
    startup_bmp reference = reference_frame();
    use_views(1, false);
    startup_bmp plain = frame(1);
    use_views(1, true);
    client_views[0].view = client_views[0].projection = identity;
    ASSERT_EQ(shot.rgb.size(), reference.rgb.size());
    ASSERT_EQ(shot.rgb.size(), plain.rgb.size());
    size_t off = 0, glowing = 0, pixels = shot.rgb.size() / 3;
    int worst = 0;
    for (size_t i = 0; i < shot.rgb.size(); i += 3) {
      int most = 0, bloom = 0;
      for (size_t c = 0; c < 3; c++) {
        most = std::max(most, std::abs(shot.rgb[i + c] - reference.rgb[i + c]));
        bloom = std::max(bloom, std::abs(reference.rgb[i + c] - plain.rgb[i + c]));
      }
      off += most > 2;
      glowing += bloom > 8;
      worst = std::max(worst, most);
    }
    EXPECT_GT(glowing, pixels / 20) << "gamma " << gamma << ": the scene glows";
    EXPECT_LE(off * 1000, pixels) << "gamma " << gamma << ": " << off << " pixels differ by more than 2, at most by "
                                  << worst;
    EXPECT_LE(worst, 8) << "gamma " << gamma;
  }
  vro_model_safe_free(&ui_model);
  vro_material_safe_free(&ui_material);
  // Without bright parts the glow is black: the halved bright parts are not blurred then (once
  // the view is asked again whether it glows), and nothing of the glowing frames' glow stays.
  config.gamma = 1.0f;
  frame(1);
  for (uint32_t *model : {&bright_model, &late_model}) vro_model_safe_free(model);
  for (uint32_t *material : {&bright_material, &late_material}) vro_material_safe_free(material);
  startup_bmp dark;
  for (int i = 0; i < 40; i++) dark = frame(1);
  startup_bmp dark_reference = reference_frame();
  ASSERT_EQ(dark.rgb.size(), dark_reference.rgb.size());
  int dark_worst = 0;
  for (size_t i = 0; i < dark.rgb.size(); i++)
    dark_worst = std::max(dark_worst, std::abs(dark.rgb[i] - dark_reference.rgb[i]));
  EXPECT_LE(dark_worst, 1) << "without bright parts";
  vro_model_safe_free(&sky_model);
  vro_material_safe_free(&sky_material);
}

}  // namespace
