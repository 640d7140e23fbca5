// Views, window and display modes: the application window, the drawing size chosen from the
// configuration and the display, fullscreen or windowed mode, the scale from window to drawing
// coordinates for the mouse, the display-mode list of the options screen, the rectangles of the
// whole drawing and of one local view, and conversions between the world and a client's view.
// It is the fifth engine module (vro_view_init; no free operation).
//
// The number of local views and what follows from a window cut to the desktop (the camera's home
// distance, the interface scale) belong to the game: it hands them in through vro_view_imports
// during the image set-up (without them: one view, and nothing else changes).
//
// Use (start-up): vro_create_app_window(); vro_choose_display_size(); vro_apply_window_mode();
//      ... vro_view_init();  Later: vro_world_to_view(client, &p, &screen).
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

struct SDL_Window;

constexpr int max_display_modes = 512;
constexpr int vro_default_window_width = 1024;
constexpr int vro_default_window_height = 720;
constexpr int vro_console_width = 1024;
constexpr int vro_console_height = 768;
constexpr float vro_view_fov = 1.0471975f;  // 60 degrees
constexpr float vro_view_near = 0.1f;
constexpr float vro_view_far = 512.0f;

struct client_view_data {
  vector3d eye;
  vector3d look_at;
  matrix projection;
  matrix view;
};

// What the views ask the game.
struct vro_view_import_table {
  int32_t (*num_views)();                                // local views drawn side by side, 1 or 2
  void (*window_shrunk)(int32_t width, int32_t height);  // the window was cut to the desktop's size
};

extern vro_view_import_table vro_view_imports;  // set by the game's image set-up
extern SDL_Window *vro_main_window;
extern ivector2d screen_size;  // drawing width and height in pixels
extern ivector2d chosen_display_size;
extern vector2d mouse_scale;  // drawing size / window client size
extern matrix_viewport drawing_viewport;
extern matrix_viewport view_viewport;
extern ivector2d view_size;
extern client_view_data client_views[4];
extern matrix full_drawing_projection;  // projection of the whole drawing (pass 0)
extern ivector2d display_modes[max_display_modes];
extern int32_t num_display_modes;

// Creates the application window (string 0 as title); on failure shows string 76 and answers false.
bool vro_create_app_window();
// Destroys the window (nothing without one) and clears its handle.
void vro_destroy_app_window();
// Chooses the drawing size from the mode, configuration and desktop; false without a display mode
// in fullscreen.
bool vro_choose_display_size();
// The same rule with a given desktop size (tests): fullscreen is not considered.
void vro_choose_windowed_size(int desktop_width, int desktop_height);
// Applies the chosen size and window mode, clears the window and computes the mouse scale.
void vro_apply_window_mode();
// mouse_scale for a window client area of the given size (1, 1 when it is empty).
void vro_compute_mouse_scale(int client_width, int client_height);
// Lists the usable display modes of display 0; answers the count.
int32_t vro_create_display_mode_list();
// Whether a display mode of that size is kept in the list (size range only).
bool vro_display_mode_usable(int width, int height);
// Sets the drawing and view viewports from screen_size and num_views.
void vro_view_init();
// The world point under a screen point of the client's view (on the plane z = 0).
void vro_view_to_world(uint32_t client_index, ivector2d screen_point, vector3d *world);
// The screen point of a world point in the client's view.
void vro_world_to_view(uint32_t client_index, const vector3d *world, vector2d *screen);
// A client's view matrix and projection as 16 floats (whole_drawing: the whole drawing's projection).
void vro_view_get_client_matrices(uint32_t client, bool whole_drawing, float view[16], float projection[16]);
// Drawing size (screen_size) in pixels.
void vro_view_get_drawing_size(int *width, int *height);
// Local views shown (num_views): 1 or 2.
int vro_view_get_num_views();
// Width of one local view: the drawing width, halved when two views are shown.
int32_t vro_view_width();
