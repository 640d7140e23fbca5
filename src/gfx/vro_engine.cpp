// Engine modules, the drawing device's window-wide objects, render targets and frame composition.
#include "gfx/vro_engine.h"

#include <algorithm>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_present.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "native/native_input.h"
#include "native/native_platform.h"
#include "port/vro_gl_backend.h"

KVT_STATE vro_module_data vro_module_table[num_engine_modules];
KVT_STATE gl_object *d3d_device;
KVT_STATE gl_object *d3d_device_context;
KVT_STATE gl_object *swap_chain;
KVT_STATE gl_object *back_buffer_view;
KVT_STATE gl_object *window_depth_texture;
KVT_STATE gl_object *window_depth_view;
KVT_STATE gl_object *window_depth_state;
KVT_STATE gl_object *rasterizer_state;
KVT_STATE texture_rendering_data texture_rendering[4];
KVT_STATE gl_object *texture_depth_stencil_buffer;
KVT_STATE gl_object *texture_depth_stencil_view;
KVT_STATE gl_object *texture_depth_stencil_state;
// Per client: the quads of the strips along the top and bottom edges of the half-size targets,
// where the blur's vertical passes at once are drawn as the passes one by one give them, and of
// the rows between (see blur_pass).
KVT_STATE gl_object *blur_edge_buffer[4];
// Per client: how many more frames its blur is drawn without asking whether anything glows (see
// vro_game_render_client_to_texture).
KVT_STATE int glow_unasked[4];
constexpr int glow_asked_every = 30;

constexpr uint32_t dxgi_usage_render_target_output = 0x20;
constexpr uint32_t d3d_driver_type_hardware = 1;
constexpr uint32_t d3d_sdk_version = 7;
constexpr int sampler_point = 0, sampler_linear = 2, sampler_linear_clamped = 3;

void vro_module_no_free() {}

// The five engine modules in start order, each with its init and free operation.
// clang-format off
static const vro_module_data engine_modules[num_engine_modules] = {
    {vro_rz6_init,       vro_rz6_free},           // sprite files
    {vro_textures_init,  vro_textures_free_all},  // textures
    {vro_materials_init, vro_materials_free},     // materials
    {vro_models_init,    vro_models_free},        // models
    {vro_view_init,      vro_module_no_free},     // view
};
// clang-format on

void vro_engine_image_init() {
  for (int i = 0; i < num_engine_modules; i++) vro_module_table[i] = engine_modules[i];
  vro_rendering_surfaces_reset();
}

bool vro_log_call_failure(int32_t result, const char *file, const char *function, int line) {
  if (result == 0) return false;
  wchar16 text[1024];
  int n = KVT_swprintf(text, 1024, u"DirectX 11 error.\nFunction: %S", function ? function : "");
  debug_log_add_line(text);
  if (n >= 0) n += KVT_swprintf(text + n, (size_t)(1024 - n), u"\nFile: %S", file ? file : "");
  debug_log_add_line(text);
  if (n >= 0 && n < 1024) KVT_swprintf(text + n, (size_t)(1024 - n), u"\nLine: %i", line);
  debug_log_add_line(text);
  return true;
}

gl_object *vro_get_device() {
  KVT_ASSERT(d3d_device);
  return d3d_device;
}

gl_object *vro_get_device_context() {
  KVT_ASSERT(d3d_device_context);
  return d3d_device_context;
}

static void release(gl_object **object) {
  if (*object) vro_gl_Release(*object);
  *object = nullptr;
}

static D3D11_DEPTH_STENCIL_DESC depth_state_description() {
  D3D11_DEPTH_STENCIL_DESC desc{};
  desc.DepthEnable = 1;
  desc.DepthWriteMask = vro_depth_write_all;
  desc.DepthFunc = vro_comparison_less_equal;
  desc.StencilEnable = 0;
  return desc;
}

static bool make_depth(int width, int height, gl_object **texture, gl_object **view, gl_object **state) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = (uint32_t)width;
  desc.Height = (uint32_t)height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = vro_format_d16_unorm;
  desc.SampleDesc.Count = 1;
  desc.Usage = vro_usage_default;
  desc.BindFlags = vro_bind_depth_stencil;
  if (!VRO_CHECK(vro_gl_CreateTexture2D(d3d_device, &desc, nullptr, texture))) return false;
  if (!VRO_CHECK(vro_gl_CreateDepthStencilView(d3d_device, *texture, nullptr, view))) return false;
  D3D11_DEPTH_STENCIL_DESC state_desc = depth_state_description();
  return VRO_CHECK(vro_gl_CreateDepthStencilState(d3d_device, &state_desc, state));
}

bool create_device_and_swapchain() {
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Width = (uint32_t)screen_size.x;
  desc.BufferDesc.Height = (uint32_t)screen_size.y;
  desc.BufferDesc.RefreshRate.Numerator = 60;
  desc.BufferDesc.RefreshRate.Denominator = 1;
  desc.BufferDesc.Format = vro_format_b8g8r8a8_unorm;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = dxgi_usage_render_target_output;
  desc.BufferCount = 1;
  desc.OutputWindow = KVT_GetActiveWindow();
  desc.Windowed = 1;
  uint32_t level = 0;
  vro_hresult hr = vro_gl_create_device(nullptr, d3d_driver_type_hardware, nullptr, 0, nullptr, 0, d3d_sdk_version,
                                        &desc, &swap_chain, &d3d_device, &level, &d3d_device_context);
  KVT_ASSERT_TEXT(hr == vro_s_ok, "hr == S_OK");
  bool device_ok = hr == vro_s_ok && d3d_device && d3d_device_context && swap_chain;
  if (!KVT_ASSERT(device_ok)) {
    vro_log_call_failure(hr ? hr : -1, __FILE__, __PRETTY_FUNCTION__, __LINE__);
    return false;
  }
  return true;
}

bool create_device_resources() {
  if (!create_device_and_swapchain()) return false;
  gl_object *back_buffer = nullptr;
  if (!VRO_CHECK(vro_gl_GetBuffer(swap_chain, 0, nullptr, &back_buffer))) return false;
  bool ok = VRO_CHECK(vro_gl_CreateRenderTargetView(d3d_device, back_buffer, nullptr, &back_buffer_view));
  vro_gl_Release(back_buffer);
  if (!ok) return false;
  if (!make_depth(vro_view_width(), screen_size.y, &window_depth_texture, &window_depth_view, &window_depth_state))
    return false;
  D3D11_RASTERIZER_DESC raster{};
  raster.FillMode = vro_fill_solid;
  raster.CullMode = vro_cull_none;
  raster.DepthClipEnable = 1;
  return VRO_CHECK(vro_gl_CreateRasterizerState(d3d_device, &raster, &rasterizer_state));
}

void vro_modules_init() {
  for (const vro_module_data &module : vro_module_table) module.init();
}

void vro_modules_free() {
  for (int i = num_engine_modules - 1; i >= 0; i--) vro_module_table[i].free();
}

void vro_rendering_surfaces_reset() {
  for (texture_rendering_data &record : texture_rendering) {
    record = texture_rendering_data{};
    for (uint32_t &id : record.target_texture_mem_id) id = invalid_id;
  }
  texture_depth_stencil_buffer = nullptr;
  texture_depth_stencil_view = nullptr;
  texture_depth_stencil_state = nullptr;
}

static bool client_record_empty(const texture_rendering_data &record) {
  bool empty = true;
  for (int t = 0; t < num_client_targets; t++) {
    empty &= KVT_ASSERT_TEXT(record.target_texture[t] == NULL, "texture_rendering[ c ].target_texture[ t ] == NULL");
    empty &= KVT_ASSERT_TEXT(record.target_texture_mem_id[t] == invalid_id,
                             "texture_rendering[ c ].target_texture_mem_id[ t ] == invalid_id");
    empty &= KVT_ASSERT_TEXT(record.target_view[t] == NULL, "texture_rendering[ c ].target_view[ t ] == NULL");
    empty &= KVT_ASSERT_TEXT(record.shader_resource_view[t] == NULL,
                             "texture_rendering[ c ].shader_resource_view[ t ] == NULL");
  }
  empty &= KVT_ASSERT_TEXT(record.vertex_buffer == NULL, "texture_rendering[ c ].vertex_buffer == NULL");
  return empty;
}

static uint32_t take_surface_record(int bytes) {
  uint32_t index = 0;
  while (index < (uint32_t)max_rendering_surface_allocs && rendering_surface_allocations_tbl[index] != invalid_id)
    index++;
  if (!KVT_ASSERT_TEXT(index < (uint32_t)max_rendering_surface_allocs, "index < max_rendering_surface_allocs"))
    return invalid_id;
  rendering_surface_allocations_tbl[index] = (uint32_t)bytes;
  total_texture_memory += bytes;
  return index;
}

static bool make_client_target(texture_rendering_data &record, int t, int width, int height, uint32_t format) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = (uint32_t)width;
  desc.Height = (uint32_t)height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = vro_usage_default;
  desc.BindFlags = vro_bind_render_target | vro_bind_shader_resource;
  if (!VRO_CHECK(vro_gl_CreateTexture2D(d3d_device, &desc, nullptr, &record.target_texture[t]))) return false;
  if (!VRO_CHECK(vro_gl_CreateRenderTargetView(d3d_device, record.target_texture[t], nullptr, &record.target_view[t])))
    return false;
  if (!VRO_CHECK(vro_gl_CreateShaderResourceView(d3d_device, record.target_texture[t], nullptr,
                                                 &record.shader_resource_view[t])))
    return false;
  record.target_texture_mem_id[t] = take_surface_record(width * height * 4);
  return KVT_ASSERT_TEXT(record.target_texture_mem_id[t] != invalid_id,
                         "texture_rendering[ c ].target_texture_mem_id[ t ] != invalid_id");
}

// The first horizontal pass halves the picture, the other horizontal passes and all vertical ones
// are drawn at once each.
constexpr int blur_horizontal_passes = bloom_repetitions - 1, blur_vertical_passes = bloom_repetitions;
constexpr int blur_edge_quads = 2;  // the strips along the top and the bottom, then the rows between
static_assert(bloom_repetitions == 4, "the device has programs for three and four passes at once");

// A quad of a w x h target from (x0, y0) to (x1, y1) in texels, its coordinates those of the target.
static void target_quad(float x0, float y0, float x1, float y1, float w, float h, screen_quad_vertex out[6]) {
  vro_screen_quad_vertices(x0, y0, x1, y1, out);
  for (int i = 0; i < 6; i++) {
    out[i].u = (out[i].u == 0.0f ? x0 : x1) / w;
    out[i].v = (out[i].v == 0.0f ? y0 : y1) / h;
  }
}

static bool make_blur_edge_buffer(int client, int w, int h) {
  const float down = (float)std::min(vro_gl_blur_edge_reach(blur_vertical_passes), h);
  const float fw = (float)w, fh = (float)h;
  screen_quad_vertex quads[(blur_edge_quads + 1) * 6];
  target_quad(0.0f, 0.0f, fw, down, fw, fh, quads);
  target_quad(0.0f, fh - down, fw, fh, fw, fh, quads + 6);
  target_quad(0.0f, down, fw, std::max(down, fh - down), fw, fh, quads + 12);
  D3D11_BUFFER_DESC desc{};
  desc.ByteWidth = sizeof quads;
  desc.Usage = vro_usage_dynamic;
  desc.BindFlags = vro_bind_vertex_buffer;
  desc.CPUAccessFlags = vro_cpu_access_write;
  D3D11_SUBRESOURCE_DATA data{};
  data.pSysMem = quads;
  return VRO_CHECK(vro_gl_CreateBuffer(d3d_device, &desc, &data, &blur_edge_buffer[client]));
}

bool vro_texture_memory_rendering_surface_add(int views) {
  KVT_input_views(views);
  for (const texture_rendering_data &record : texture_rendering) client_record_empty(record);
  for (int &frames : glow_unasked) frames = 0;
  KVT_ASSERT(texture_depth_stencil_view == NULL);
  KVT_ASSERT(texture_depth_stencil_buffer == NULL);
  KVT_ASSERT(texture_depth_stencil_state == NULL);
  int width = views > 1 ? (int)((uint32_t)screen_size.x / 2u) : screen_size.x;
  int height = screen_size.y;
  if (views > 1 || config.bloom) {
    int targets = config.bloom ? num_client_targets : 1;
    // A bloomed view's targets hold colours of 0 to 1: the picture and the interface packed (see
    // vro_material_packed_range), the bright parts and their blur as they are, and the interface
    // is composed over the bloomed picture rather than drawn onto it; so they keep four bytes a
    // pixel. The views of two keep four floats.
    const bool packed = views == 1 && config.bloom;
    for (int c = 0; c < views && c < 4; c++) {
      texture_rendering_data &record = texture_rendering[c];
      for (int t = 0; t < targets; t++) {
        bool half = t >= 2;
        int w = half ? (int)((float)width * 0.5f) : width, h = half ? (int)((float)height * 0.5f) : height;
        uint32_t format = packed ? vro_format_r8g8b8a8_unorm : vro_format_r32g32b32a32_float;
        if (!make_client_target(record, t, w, h, format)) return false;
      }
      D3D11_BUFFER_DESC desc{};
      desc.ByteWidth = screen_quad_buffer_bytes;
      desc.Usage = vro_usage_dynamic;
      desc.BindFlags = vro_bind_vertex_buffer;
      desc.CPUAccessFlags = vro_cpu_access_write;
      if (!VRO_CHECK(vro_gl_CreateBuffer(d3d_device, &desc, nullptr, &record.vertex_buffer))) return false;
      if (config.bloom && !make_blur_edge_buffer(c, (int)((float)width * 0.5f), (int)((float)height * 0.5f)))
        return false;
    }
  }
  return make_depth(width, height, &texture_depth_stencil_buffer, &texture_depth_stencil_view,
                    &texture_depth_stencil_state);
}

void vro_texture_memory_rendering_surface_remove() {
  for (texture_rendering_data &record : texture_rendering) {
    for (int t = 0; t < num_client_targets; t++) {
      release(&record.shader_resource_view[t]);
      release(&record.target_view[t]);
      release(&record.target_texture[t]);
      uint32_t rsa_id = record.target_texture_mem_id[t];
      if (rsa_id == invalid_id) continue;
      if (KVT_ASSERT_TEXT(rsa_id < (uint32_t)max_rendering_surface_allocs, "rsa_id < max_rendering_surface_allocs") &&
          KVT_ASSERT_TEXT(rendering_surface_allocations_tbl[rsa_id] != invalid_id,
                          "rendering_surface_allocations_tbl[ rsa_id ] != invalid_id")) {
        total_texture_memory -= (int)rendering_surface_allocations_tbl[rsa_id];
        rendering_surface_allocations_tbl[rsa_id] = invalid_id;
      }
      record.target_texture_mem_id[t] = invalid_id;
    }
    release(&record.vertex_buffer);
  }
  for (gl_object *&buffer : blur_edge_buffer) release(&buffer);
  release(&texture_depth_stencil_view);
  release(&texture_depth_stencil_buffer);
  release(&texture_depth_stencil_state);
}

void vro_shutdown() {
  vro_texture_memory_rendering_surface_remove();
  vro_modules_free();
  release(&window_depth_view);
  release(&back_buffer_view);
  release(&window_depth_texture);
  release(&window_depth_state);
  release(&rasterizer_state);
  release(&swap_chain);
  release(&d3d_device_context);
  release(&d3d_device);
}

// ---- drawing ------------------------------------------------------------------------------------

static void set_viewport(float width, float height) {
  D3D11_VIEWPORT viewport{0.0f, 0.0f, width, height, 0.0f, 1.0f};
  vro_gl_RSSetViewports(d3d_device_context, 1, &viewport);
}

// Binds the targets and clears them to `colour` (the first one to `first`, when given).
static void bind_and_clear(gl_object *const *views, int count, gl_object *depth_view, gl_object *depth_state,
                           const float colour[4], const float *first = nullptr) {
  vro_gl_OMSetRenderTargets(d3d_device_context, (uint32_t)count, views, depth_view);
  if (depth_state) vro_gl_OMSetDepthStencilState(d3d_device_context, depth_state, 0);
  for (int i = 0; i < count; i++)
    vro_gl_ClearRenderTargetView(d3d_device_context, views[i], i == 0 && first ? first : colour);
  if (depth_view) vro_gl_ClearDepthStencilView(d3d_device_context, depth_view, vro_clear_depth, 1.0f, 0);
}

void vro_menu_render(uint32_t colour) {
  if (!d3d_device_context) return;
  const float clear[4] = {(float)((colour >> 16) & 0xFF) / 255.0f, (float)((colour >> 8) & 0xFF) / 255.0f,
                          (float)(colour & 0xFF) / 255.0f, 1.0f};
  bind_and_clear(&back_buffer_view, 1, window_depth_view, window_depth_state, clear);
  set_viewport((float)screen_size.x, (float)screen_size.y);
  vro_render_layers(0, 0, 0);
  vro_gl_Present(swap_chain, config.vsync ? 1u : 0u, 0);
}

void vro_screen_quad_vertices(float x0, float y0, float x1, float y1, screen_quad_vertex out[6]) {
  const float corner[6][4] = {{x0, y0, 0, 0}, {x1, y1, 1, 1}, {x1, y0, 1, 0},
                              {x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
  for (int i = 0; i < 6; i++)
    out[i] = screen_quad_vertex{corner[i][0], corner[i][1], 0.0f, 1.0f, corner[i][2], corner[i][3], 0xFFFFFFFFu};
}

void vro_draw_alpha_sprite_ui_quads(uint32_t client, float x0, float y0, float x1, float y1) {
  if (!KVT_ASSERT(client < 4)) return;
  gl_object *vertexbuffer = texture_rendering[client].vertex_buffer;
  if (!KVT_ASSERT(vertexbuffer)) return;
  screen_quad_vertex quad[6];
  vro_screen_quad_vertices(x0, y0, x1, y1, quad);
  vro_mat_alpha_sprite_ui_copy_vertices(vertexbuffer, 0, screen_quad_vertices, quad);
}

static void draw_screen_quad(uint32_t client) {
  const uint32_t stride = screen_quad_vertex_size, offset = 0;
  vro_gl_IASetVertexBuffers(d3d_device_context, 0, 1, &texture_rendering[client].vertex_buffer, &stride, &offset);
  vro_gl_Draw(d3d_device_context, screen_quad_vertices, 0);
}

// A full-screen pass draws without a material, so it binds the layout and the blend state itself:
// the layout the last material left bound reads the quad's vertices at the wrong offsets, and an
// alpha-blended last material would blend the picture over the cleared target again (a
// translucent interface pixel at half strength).
static void bind_screen_pass(int shaders, int layout) {
  vro_material_set_shaders(shaders);
  vro_material_set_layout(layout);
  vro_material_set_alpha_blend(false);
}

// One blur pass into a half-size target: `passes` passes of the kernel along one axis at once.
// The quads cover the whole target and nothing blends, so the target is not cleared first: every
// pixel is written. The linear sampler wraps across and clamps down: several vertical passes at
// once are one wider kernel away from the top and bottom edges only, so the rows between the
// strips along them are drawn with it, and the strips as the passes one by one give them.
static void blur_pass(uint32_t client, int target, gl_object *source, int horizontal, float w, float h, int passes) {
  texture_rendering_data &record = texture_rendering[client];
  vro_gl_OMSetRenderTargets(d3d_device_context, 1, &record.target_view[target], nullptr);
  set_viewport((float)(int)(w * 0.5f), (float)(int)(h * 0.5f));
  bind_screen_pass(material_type_blur, material_type_blur);
  vro_material_set_blur_global_data(horizontal, 0, 0.5f, passes);
  vro_material_set_shader_texture_resource_view(source);
  // The vertical passes read at the texels' centres across, where wrapping and clamping give the
  // same texel; the clamped sampler spares the software driver the wrapping's arithmetic.
  vro_material_set_shader_sampler(horizontal ? sampler_linear : sampler_linear_clamped);
  if (horizontal || passes <= 1 || !blur_edge_buffer[client]) {
    vro_draw_alpha_sprite_ui_quads(client, 0.0f, 0.0f, w * 0.5f, h * 0.5f);
    draw_screen_quad(client);
    return;
  }
  const uint32_t stride = screen_quad_vertex_size, offset = 0;
  vro_gl_IASetVertexBuffers(d3d_device_context, 0, 1, &blur_edge_buffer[client], &stride, &offset);
  vro_gl_Draw(d3d_device_context, screen_quad_vertices, blur_edge_quads * screen_quad_vertices);
  vro_material_set_blur_global_data(horizontal, 0, 0.5f, -passes);
  vro_gl_Draw(d3d_device_context, blur_edge_quads * screen_quad_vertices, 0);
}

// Whether anything in an 8-bit target has colour (its alpha aside): read back from the driver.
static bool any_colour(gl_object *texture) {
  if (!texture) return true;
  const unsigned width = texture->width, height = texture->height;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  vro_gl_Map(d3d_device_context, texture, 0, vro_map_read, 0, &mapped);
  const uint8_t *pixels = static_cast<const uint8_t *>(mapped.pData);
  uint32_t colour = pixels ? 0u : 1u;  // nothing read: take it that something glows
  for (unsigned y = 0; pixels && y < height && !colour; y++) {
    const uint8_t *row = pixels + (size_t)y * mapped.RowPitch;
    for (unsigned x = 0; x < width; x++) colour |= (uint32_t)row[4 * x] | row[4 * x + 1] | row[4 * x + 2];
  }
  vro_gl_Unmap(d3d_device_context, texture, 0);
  return colour != 0;
}

// Whether the client's view is drawn with bloom: one view, its targets made for it.
static bool bloomed_view(int views, uint32_t client) {
  return views == 1 && config.bloom && client < 4 && texture_rendering[client].target_view[3];
}

void vro_game_render_client_to_texture(int views, uint32_t client) {
  if (!d3d_device_context) return;
  float w = (float)vro_view_width(), h = (float)screen_size.y;
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool into_window = views <= 1 && !config.bloom;
  const bool bloomed = !into_window && bloomed_view(views, client);
  if (into_window) {
    bind_and_clear(&back_buffer_view, 1, window_depth_view, window_depth_state, black);
  } else {
    if (!KVT_ASSERT_TEXT(client < 4, "client_id < max_clients")) return;
    texture_rendering_data &record = texture_rendering[client];
    int count = record.target_view[1] ? 2 : 1;
    float low = 0.0f, range = 1.0f;
    if (bloomed) vro_material_packed_range(&low, &range);
    const float packed_black[4] = {-low / range, -low / range, -low / range, 1.0f};
    bind_and_clear(record.target_view, count, texture_depth_stencil_view, texture_depth_stencil_state, black,
                   packed_black);
  }
  set_viewport(w, h);
  vro_material_set_packed_drawing(bloomed, false);
  if (bloomed)
    vro_material_set_world_targets(texture_rendering[client].target_view[0], texture_rendering[client].target_view[1],
                                   texture_depth_stencil_view);
  vro_render_layers(client, 1, 0);
  vro_material_set_world_targets(nullptr, nullptr, nullptr);
  vro_material_set_packed_drawing(false, false);
  if (!bloomed) {
    vro_render_layers(client, 1, 1);
    return;
  }
  texture_rendering_data &record = texture_rendering[client];
  // The repetitions' horizontal and vertical passes act on rows and columns apart, so their order
  // does not matter: the first horizontal pass halves the bright parts, the other horizontal ones
  // follow at once, then the vertical ones; the blurred bright parts end in target 2.
  blur_pass(client, 2, record.shader_resource_view[1], 1, w, h, 1);
  // Where nothing is bright the halved bright parts are black, and blurred they stay black: they
  // are the glow then, and the other passes are left out. Reading them back holds the driver up
  // for a moment, so a view that glows is blurred without asking for a while before it is asked
  // again; every frame is blurred as it would be anyway.
  bool glowing = glow_unasked[client] > 0 || any_colour(record.target_texture[2]);
  glow_unasked[client] = glow_unasked[client] > 0 ? glow_unasked[client] - 1 : (glowing ? glow_asked_every : 0);
  if (glowing) {
    blur_pass(client, 3, record.shader_resource_view[2], 1, w, h, blur_horizontal_passes);
    blur_pass(client, 2, record.shader_resource_view[3], 0, w, h, blur_vertical_passes);
  }
  // The interface goes into target 1, whose bright parts are blurred by now, over black: the
  // composition lays it over the picture and its glow (vro_game_render_present). It is tested
  // against depth 0 everywhere, as over a screen quad of the bloomed picture at depth 0.
  vro_gl_OMSetRenderTargets(d3d_device_context, 1, &record.target_view[1], texture_depth_stencil_view);
  vro_gl_OMSetDepthStencilState(d3d_device_context, texture_depth_stencil_state, 0);
  vro_gl_ClearRenderTargetView(d3d_device_context, record.target_view[1], black);
  vro_gl_ClearDepthStencilView(d3d_device_context, texture_depth_stencil_view, vro_clear_depth, 0.0f, 0);
  set_viewport(w, h);
  vro_material_set_packed_drawing(true, true);
  vro_render_layers(client, 1, 1);
  vro_material_set_packed_drawing(false, false);
}

void vro_game_render_present(int views) {
  if (!d3d_device_context) return;
  if (views > 1 || config.bloom) {
    // Nothing is drawn into the window after the views' quads, and they lie side by side: they
    // need no depth test, and one view's quad covers the window, so only two views (whose halves
    // may leave the last column of an odd width) clear it first.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    vro_gl_OMSetRenderTargets(d3d_device_context, 1, &back_buffer_view, window_depth_view);
    vro_gl_OMSetDepthStencilState(d3d_device_context, nullptr, 0);
    int shown = views > 1 ? 2 : 1;
    if (shown > 1) vro_gl_ClearRenderTargetView(d3d_device_context, back_buffer_view, black);
    set_viewport((float)screen_size.x, (float)screen_size.y);
    float w = (float)vro_view_width(), h = (float)screen_size.y;
    for (int c = 0; c < shown; c++)
      vro_draw_alpha_sprite_ui_quads((uint32_t)c, w * (float)c, 0.0f, w * (float)(c + 1), h);
    for (int c = 0; c < shown; c++) {
      const texture_rendering_data &record = texture_rendering[c];
      if (bloomed_view(views, (uint32_t)c)) {
        // The picture, its blurred bright parts and the interface over them, in one pass.
        bind_screen_pass(material_type_bloom_blend, material_type_blur);
        vro_material_set_global_data_shader_vars(1, 0, 1.0f);
        vro_material_set_shader_textures_resource_views(record.shader_resource_view[0], record.shader_resource_view[1],
                                                        record.shader_resource_view[2]);
        // The picture and the interface texel for texel, the half-size glow filtered up.
        vro_material_set_shader_samplers(sampler_point, sampler_point, sampler_linear);
      } else {
        bind_screen_pass(material_type_alpha_sprite_ui, material_type_alpha_sprite_ui);
        vro_material_set_global_data_shader_vars(1, 0, 1.0f);
        vro_material_set_shader_texture_resource_view(record.shader_resource_view[0]);
        // Each view's quad is as large as its target, so a texel lands on each pixel's centre: the
        // point sampler gives the same pixels for a quarter of the reads.
        vro_material_set_shader_sampler(sampler_point);
      }
      draw_screen_quad((uint32_t)c);
    }
  }
  vro_gl_Present(swap_chain, config.vsync ? 1u : 0u, 0);
}

void vro_video_memory_text(int32_t vertex_bytes, int32_t texture_bytes, safestring *text) {
  if (!KVT_ASSERT(text)) return;
  int32_t vertices_k = vertex_bytes / 1024, textures_k = texture_bytes / 1024;
  wchar16 line[256];
  KVT_swprintf(line, 256, u"Video Memory -- Vertices: %ik Textures: %ik Total: %imb", vertices_k, textures_k,
               (vertices_k + textures_k) / 1024);
  safestring_create(text, line);
}

void vro_video_memory_string(safestring *text) {
  vro_video_memory_text(total_vertex_memory, total_texture_memory, text);
}
