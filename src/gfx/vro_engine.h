// The top of the graphics engine: the drawing device and its window-wide objects, the five
// engine modules started in table order and freed in reverse, the per-client render targets,
// and the composition of each frame (menus straight into the window; the game's views into
// their clients' render textures, bloom with one view, then side by side into the window).
//
// Use (start-up): create_device_resources(); vro_modules_init(); vro_rendering_surfaces_reset();
//      vro_texture_memory_rendering_surface_add(1);  Front end: vro_menu_render(0x000000);
//      Game: vro_game_render_client_to_texture(views, c) for each view, vro_game_render_present(views).
//      Shutdown: vro_shutdown().
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

struct gl_object;

constexpr int num_engine_modules = 5;
constexpr int num_client_targets = 4;
constexpr int screen_quad_vertices = 6;
constexpr int screen_quad_vertex_size = 28;
constexpr int screen_quad_buffer_bytes = screen_quad_vertices * screen_quad_vertex_size;  // 168
constexpr int bloom_repetitions = 4;

// One engine module: its init and free operation (a module without one has vro_module_no_free).
struct vro_module_data {
  void (*init)();
  void (*free)();
};

// Render targets of one client: 0 the picture, 1 its bright parts (then the bloomed picture),
// 2 and 3 half-size blur targets.
struct texture_rendering_data {
  gl_object *target_texture[num_client_targets];
  uint32_t target_texture_mem_id[num_client_targets];
  gl_object *target_view[num_client_targets];
  gl_object *shader_resource_view[num_client_targets];
  gl_object *vertex_buffer;  // one screen quad
};

// One vertex of the alpha_sprite_ui layout (28 bytes).
struct screen_quad_vertex {
  float x, y, z, w;
  float u, v;
  uint32_t colour;
};
static_assert(sizeof(screen_quad_vertex) == screen_quad_vertex_size);

extern vro_module_data vro_module_table[num_engine_modules];
extern gl_object *d3d_device;
extern gl_object *d3d_device_context;
extern gl_object *swap_chain;
extern gl_object *back_buffer_view;
extern gl_object *window_depth_texture;
extern gl_object *window_depth_view;
extern gl_object *window_depth_state;
extern gl_object *rasterizer_state;
extern texture_rendering_data texture_rendering[4];
extern gl_object *texture_depth_stencil_buffer;
extern gl_object *texture_depth_stencil_view;
extern gl_object *texture_depth_stencil_state;

// Binds the engine module table. Called by KVT_image_init.
void vro_engine_image_init();
// The free operation of a module that has none (the view): does nothing.
void vro_module_no_free();
// The device, its context and swap chain, and the window-wide objects; false when the device fails.
bool create_device_resources();
// Its first step: the device, its context and a swap chain of the drawing size; false on failure.
bool create_device_and_swapchain();
// The device and context (asserting "d3d_device" / "d3d_device_context" when missing).
gl_object *vro_get_device();
gl_object *vro_get_device_context();
// Runs each engine module's init in table order (the table is bound by vro_engine_image_init).
void vro_modules_init();
// Runs each engine module's free from the last to the first.
void vro_modules_free();
// Forgets every client's render targets and the shared depth objects (start-up).
void vro_rendering_surfaces_reset();
// Makes the render targets for the number of views; false when a device call failed.
bool vro_texture_memory_rendering_surface_add(int views);
// Releases every client's render targets and the shared depth objects.
void vro_texture_memory_rendering_surface_remove();
// Render surfaces, modules in reverse, then the window-wide objects and the device.
void vro_shutdown();
// Draws a whole front-end frame on the background colour 0x00RRGGBB and presents it.
void vro_menu_render(uint32_t colour);
// Draws one local player's view (into the window or the client's targets).
void vro_game_render_client_to_texture(int views, uint32_t client);
// Composes the views into the window and presents.
void vro_game_render_present(int views);
// Writes one screen quad (pixels) into the client's vertex buffer.
void vro_draw_alpha_sprite_ui_quads(uint32_t client, float x0, float y0, float x1, float y1);
// The six vertices of a screen quad in the order the engine writes them.
void vro_screen_quad_vertices(float x0, float y0, float x1, float y1, screen_quad_vertex out[6]);
// Logs a failed device call (three debug-log lines); false when result is 0.
bool vro_log_call_failure(int32_t result, const char *file, const char *function, int line);
// "Video Memory -- Vertices: ..k Textures: ..k Total: ..mb" for the debug overlay.
void vro_video_memory_string(safestring *text);
// The same for given byte totals.
void vro_video_memory_text(int32_t vertex_bytes, int32_t texture_bytes, safestring *text);

#define VRO_CHECK(call) (!vro_log_call_failure((call), __FILE__, __PRETTY_FUNCTION__, __LINE__))
