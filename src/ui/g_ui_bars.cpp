// Scroll bars and the tutorial blink.
#include "ui/g_ui_bars.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/ui_local.h"

// Draws scroll bars, lets the pointer drag their nubs, and plays a six-step effect of two dark
// lids opening and closing over the screen. A press test stores the address of the bar hit for the
// client, and mouse movement then writes the position into that bar, which must therefore outlive
// the drag. The effect needs ui_blink_reset for its material and model; ui_blink_init starts it,
// ui_blink_step advances its timing and ui_blink_draw rebuilds its shape from the current value.
KVT_STATE bar_definition_data *scroll_nub_selected[4];
KVT_STATE ui_blink_data ui_blink[4];
KVT_STATE uint32_t blink_material;
KVT_STATE uint32_t blink_model;

namespace {

constexpr int piece_fill_bright = 4, piece_fill = 5, piece_track_bright = 79, piece_track = 80, piece_nub = 12;
constexpr uint32_t white = 0xFFFFFFFFu;
// Indexed by the step being left (0 the start): the next step's frames and speed.
constexpr int32_t blink_step_frames[6] = {30, 30, 15, 15, 10, 30};
// Frames times speed give the opening at the end of each step: 90, 0, 0, 150, 0 and finally 1200.
constexpr float blink_step_speeds[6] = {3.0f, -3.0f, 0.0f, 10.0f, -15.0f, 40.0f};
// Drawing reads the entries at the step and the step after it, so step 6 needs index 7.
constexpr uint32_t blink_colours[8] = {0x80FFFFFFu, 0x70FFFFFFu, 0x60FFFFFFu, 0x60FFFFFFu,
                                       0x40FFFFFFu, 0x20FFFFFFu, 0x00FFFFFFu, 0x00000000u};
constexpr uint32_t lid_black = 0xFF000000u, lid_edge = 0xFF200000u;

float nub_size() { return 26.0f * ui_scale; }

void quad(float x0, float y0, float x1, float y1, int piece) {
  ui_add_polys(x0, y0, x1, y1, &ui_uv_boxes[piece], white);
}

// A band of four trapezoids between two edges given at the five x positions.
void band(const float *xs, const float *top, uint32_t top_colour, const float *bottom, uint32_t bottom_colour) {
  // Each strip is two triangles, so a band adds 24 vertices and the four bands of a blink add 96.
  for (int i = 0; i < 4; i++) {
    alpha_ui_add_vert(xs[i], top[i], 0.0f, top_colour);
    alpha_ui_add_vert(xs[i], bottom[i], 0.0f, bottom_colour);
    alpha_ui_add_vert(xs[i + 1], bottom[i + 1], 0.0f, bottom_colour);
    alpha_ui_add_vert(xs[i], top[i], 0.0f, top_colour);
    alpha_ui_add_vert(xs[i + 1], bottom[i + 1], 0.0f, bottom_colour);
    alpha_ui_add_vert(xs[i + 1], top[i + 1], 0.0f, top_colour);
  }
}

}  // namespace

void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position) {
  if (!KVT_ASSERT_TEXT(bar, "bar")) return;
  *bar = bar_definition_data{horizontal, {0, 0, 0}, x, y, width, height, position};
}

void ui_bar_draw(bool highlighted, const bar_definition_data *bar, float p) {
  if (!KVT_ASSERT_TEXT(bar, "bar")) return;
  const float X = (float)bar->x, Y = (float)bar->y, W = (float)bar->width, H = (float)bar->height, n = nub_size();
  const int fill = highlighted ? piece_fill_bright : piece_fill;
  if (!bar->bar_horizontal) {
    // The nub travels the length less its own size: with height 226 and a nub of 26, p of 0.5 puts
    // its top 100 below the bar's top. The position comes from p, not from the bar's stored
    // bar_position.
    const float N = (H - n) * p + Y;
    quad(X, Y, X + W, N, fill);
    quad(X, N + n, X + W, Y + H, piece_fill);
    quad(X, N, X + W, N + n, piece_nub);
    return;
  }
  const float N = (W - n) * p + X;
  quad(X, Y, N, Y + H, fill);
  // The track spans the whole bar and is added after the fill, with the nub last.
  quad(X, Y, X + W, Y + H, highlighted ? piece_track_bright : piece_track);
  quad(N, Y, N + n, Y + H, piece_nub);
  if (!highlighted || !controller_is_active()) return;
  // The PlayStation set has no pictures of these two.
  if (controller_glyph_set == glyph_set_playstation) return;
  // The left glyph ends where the bar starts: its width at scale 3, the scale taken once.
  ui_smallfont_draw_index(X - 3.0f * small_font_char_widths[168], Y - 2.0f, 168, white, 3.0f);
  ui_smallfont_draw_index(X + W + 4.0f, Y - 2.0f, 166, white, 3.0f);
}

bool ui_bar_check_nub_is_selected(bar_definition_data *bar, int32_t x, int32_t y) {
  if (!KVT_ASSERT_TEXT(bar, "bar")) return false;
  // A reference to the client's entry, so the assignment below starts the drag.
  bar_definition_data *&dragged = scroll_nub_selected[ui_client_index()];
  // While one bar is held, no other can be picked up.
  if (dragged) return false;
  const float n = nub_size(), px = (float)x, py = (float)y;
  const float X = (float)bar->x, Y = (float)bar->y, W = (float)bar->width, H = (float)bar->height;
  bool hit;
  if (bar->bar_horizontal) {
    const float S = X + std::floor((W - n) * bar->bar_position + 0.5f);
    hit = py >= Y && py <= Y + H && px >= S && px <= S + n;
  } else {
    const float S = Y + std::floor((H - n) * bar->bar_position + 0.5f);
    hit = px >= X && px <= X + W && py >= S && py <= S + n;
  }
  if (hit) dragged = bar;
  return hit;
}

bool ui_bar_mousemove(int32_t x, int32_t y) {
  bar_definition_data *bar = scroll_nub_selected[ui_client_index()];
  if (!bar) return false;
  const int32_t n = (int32_t)std::floor(26.0f * ui_scale + 0.5f);
  const int32_t c = bar->bar_horizontal ? x : y, s = bar->bar_horizontal ? bar->x : bar->y;
  const int32_t L = bar->bar_horizontal ? bar->width : bar->height;
  // This also avoids dividing by zero below; true still tells that a drag is under way.
  if (L - n <= 0) return true;  // a bar no longer than its nub cannot move
  // The nub's leading edge follows the pointer within its travel. For a start of 100, length 226
  // and nub 26, a pointer at 200 gives 0.5 and one at 400 is held to 300, giving 1.
  const int32_t clamped = c < s ? s : (c > s + L - n ? s + L - n : c);
  bar->bar_position = (float)(clamped - s) / (float)(L - n);
  return true;
}

void ui_blink_reset() {
  for (ui_blink_data &b : ui_blink) b = ui_blink_data{};
  // The material comes first because the model is created with it.
  vro_material_safe_new(&blink_material, material_type_alpha_ui, invalid_id, 17);
  vro_model_safe_new(&blink_model, blink_material, max_blink_vertices);
}

void ui_blink_free() {
  vro_model_safe_free(&blink_model);
  vro_material_safe_free(&blink_material);
}

void ui_blink_init() {
  ui_blink_data &b = ui_blink[ui_client_index()];
  // With this story flag set the effect does not start; ui_blink_step passes the same flag when
  // the last step ends.
  if (player_get_story_flags() & 1u) {
    b.blink_step = 0;
    return;
  }
  b = ui_blink_data{1, 0.0f, blink_step_speeds[0], blink_step_frames[0]};
}

bool ui_blink_is_running() { return ui_blink[ui_client_index()].blink_step != 0; }

// Stopping leaves the story flag alone, so a later ui_blink_init can start the effect again if the
// flag is unset.
void ui_blink_stop() { ui_blink[ui_client_index()].blink_step = 0; }

void ui_blink_step() {
  ui_blink_data &b = ui_blink[ui_client_index()];
  if (b.blink_step == 0) return;
  b.blink_frames--;
  b.blink_value += b.blink_speed;
  if (b.blink_frames > 0) return;
  if (b.blink_step >= 6) {
    player_set_story_flag(1u, false);
    b.blink_step = 0;
    return;
  }
  // The tables are read before the step is raised: leaving step 1 loads entry 1, which drives step
  // 2.
  b.blink_speed = blink_step_speeds[b.blink_step];
  b.blink_frames = blink_step_frames[b.blink_step];
  b.blink_step++;
}

void ui_blink_draw() {
  // Emptied even when idle, so the last picture does not remain after the effect ends.
  if (blink_model != invalid_id) vro_model_reset_vertices(blink_model);
  num_alpha_ui_verts = 0;
  const ui_blink_data &b = ui_blink[ui_client_index()];
  if (blink_model == invalid_id || b.blink_step == 0) return;
  const float V = (float)ui_view_width(), H = (float)screen_size.y, d = b.blink_value, M = H / 2.0f;
  // The outer ends open less than the middle: at height 600 and value 90, the gap runs from 210 to
  // 390 in the centre but 264 to 336 at the sides. The last step widens the ends faster.
  const float f = b.blink_step == 6 ? 0.6f : 0.4f;
  const float xs[5] = {0.0f, 0.2f * V, 0.5f * V, 0.8f * V, V};
  const float lift[5] = {f * d, 0.8f * d, d, 0.8f * d, f * d};
  float upper[5], lower[5], top[5], middle[5], bottom[5];
  for (int i = 0; i < 5; i++) {
    upper[i] = M - lift[i];
    lower[i] = M + lift[i];
    top[i] = 0.0f;
    middle[i] = M;
    bottom[i] = H;
  }
  const uint32_t edge = blink_colours[b.blink_step], centre = blink_colours[b.blink_step + 1];
  // The first and last bands are the lids; the two between them tint the opening, meeting at
  // mid-height.
  band(xs, top, lid_black, upper, lid_edge);
  band(xs, upper, edge, middle, centre);
  band(xs, middle, centre, lower, edge);
  band(xs, lower, lid_edge, bottom, lid_black);
  if (KVT_ASSERT_TEXT(num_alpha_ui_verts <= max_blink_vertices, "num_alpha_ui_verts <= max_blink_vertices"))
    vro_model_add_vertices(blink_model, num_alpha_ui_verts, alpha_ui_verts);
  // The vertex count is cleared whether or not the vertices were taken, so the next user of the
  // buffer starts empty.
  num_alpha_ui_verts = 0;
}
