/*
 * Draws the interface with ui_draw, renders and reads back the window, and answers whether
 * something is visible by counting the pixels that differ between two such frames. The model
 * checks pass ui_pixels_frame a hook that takes vertices out of a model after ui_draw has filled
 * it and before the layers are rendered, and they rely on the next ui_draw filling the model anew.
 * A run goes from ui_pixels_start through the checks to ui_pixels_stop, and screen_size, set at
 * the start, gives the size of each frame read back.
 */
#include "support/ui_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ec_splash.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/ui_local.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vro_gl_backend.h"

namespace {
// A pixel differs when one channel moves by more than this (the software driver's rounding stays
// below it).
constexpr int channel_tolerance = 8;

// Shift 0 gives blue, 8 green and 16 red: channel(0xFF204060, 8) is 0x40. The result is an int so
// that the difference of two channels can be negative before std::abs.
int channel(uint32_t p, int shift) { return (int)(p >> shift & 0xFF); }
}  // namespace

// Near edges round up and far edges down, so the box holds whole pixels alone. With x0 = 100, x =
// 17, width = 20 and unit = 1.5 the edges 125.5 and 155.5 become 126 and 155, which is 29 columns
// since x1 lies outside. A part smaller than a pixel can come out empty, and then counts nothing.
ui_pixel_rect ui_pixel_rect::part(float x, float y, float width, float height, float unit) const {
  const float left = (float)x0 + x * unit, top = (float)y0 + y * unit;
  return ui_pixel_rect{(int)std::ceil(left), (int)std::ceil(top), (int)std::floor(left + width * unit),
                       (int)std::floor(top + height * unit)};
}

// No range is tested here; ui_pixels_piece_drawn drops points outside the frame before it asks.
uint32_t ui_frame::at(int x, int y) const { return gfx_pixel(pixels, width, height, x, y); }

void ui_pixels_start(int width, int height) {
  gfx_window_size(width, height);
  gfx_start_modules();
  vro_texture_safe_new(&item_icon_gfx.texture_id, "ui_gfx\\item_icons.rz6");
  ui_init_graphics();
  // This size is also the one ui_pixels_frame reads back, so it has to match the window made
  // above.
  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_set_scale_from_resolution(width, height);
  // Comes last, when the graphics, screen size, view count and scale are all in place.
  ui_init();
}

// Undoes ui_pixels_start from its end to its beginning, so the textures are freed while the
// drawing modules are still running.
void ui_pixels_stop() {
  ui_free();
  ui_free_graphics();
  vro_texture_safe_free(&item_icon_gfx.texture_id);
  gfx_stop_modules();
}

ui_frame ui_pixels_frame(const std::function<void()> &after) {
  ui_font_reset();
  ui_draw();
  // The one moment at which a model can be altered for a single frame: ui_draw has filled it and
  // nothing is rendered yet.
  if (after) after();
  // ui_pixels_piece_drawn reads a pixel with zero colour as one where nothing else is drawn, so
  // the clear colour must stay black.
  gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
  vro_render_layers(0, 0, 0);
  ui_frame f;
  f.width = screen_size.x;
  f.height = screen_size.y;
  f.pixels = gfx_read_pixels(f.width, f.height);
  return f;
}

// Frames of unequal size give -1, which no real count can be.
int ui_pixels_changed(const ui_frame &a, const ui_frame &b, ui_pixel_rect box) {
  if (a.width != b.width || a.height != b.height) return -1;
  return ui_pixels_changed(a.pixels, b.pixels, a.width, a.height, box);
}

int ui_pixels_changed(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width, int height,
                      ui_pixel_rect box) {
  // Widened before multiplying, so that a large width times height does not overflow int.
  const size_t size = (size_t)width * (size_t)height;
  if (width <= 0 || height <= 0 || a.size() != size || b.size() != size) return -1;
  int changed = 0;
  // The loop bounds cut the box to the frame: a negative start is raised to 0 and an end past the
  // edge stops there.
  for (int y = box.y0 < 0 ? 0 : box.y0; y < box.y1 && y < height; y++)
    for (int x = box.x0 < 0 ? 0 : box.x0; x < box.x1 && x < width; x++) {
      const uint32_t p = gfx_pixel(a, width, height, x, y), q = gfx_pixel(b, width, height, x, y);
      // Alpha is left out of the comparison.
      for (int shift : {0, 8, 16})
        if (std::abs(channel(p, shift) - channel(q, shift)) > channel_tolerance) {
          // Leaves the channel loop, so a pixel whose red and blue both moved still adds 1.
          changed++;
          break;
        }
    }
  return changed;
}

// With invalid_id the hook does nothing, so two otherwise equal frames give 0. Anything in the box
// that moves by itself from frame to frame would be counted as well.
int ui_pixels_model_shows(uint32_t model_id, ui_pixel_rect box) {
  const ui_frame with = ui_pixels_frame();
  const ui_frame without = ui_pixels_frame([model_id] {
    if (model_id != invalid_id) vro_model_reset_vertices(model_id);
  });
  return ui_pixels_changed(with, without, box);
}

// The change is left in place; undoing it is the caller's task.
int ui_pixels_change_shows(const std::function<void()> &change, ui_pixel_rect box) {
  const ui_frame before = ui_pixels_frame();
  change();
  const ui_frame after = ui_pixels_frame();
  return ui_pixels_changed(before, after, box);
}

namespace {
// Keeps in the model only the quads whose first corner lies (or, with `keep_there` false, does not
// lie) within a pixel and a half of (x, y).
void keep_quads(uint32_t model_id, float x, float y, bool keep_there) {
  const vro_model_data &md = models[model_id];
  // Reads the vertices from the buffer's copy in memory. A model without a buffer gives null,
  // which the loop below tests, and it then ends up empty.
  const ui_vertex *v = md.vertexbuffer ? reinterpret_cast<const ui_vertex *>(md.vertexbuffer->copy) : nullptr;
  std::vector<ui_vertex> keep;
  // Steps by whole quads of six vertices; a shorter rest at the end is dropped.
  for (int q = 0; v && q + 6 <= md.num_vertices; q += 6) {
    const bool there = std::fabs(v[q].x - x) <= 1.5f && std::fabs(v[q].y - y) <= 1.5f;
    if (there == keep_there) keep.insert(keep.end(), v + q, v + q + 6);
  }
  // The wanted vertices were copied out first because v points into the buffer that is emptied and
  // refilled here.
  vro_model_reset_vertices(model_id);
  if (!keep.empty()) vro_model_add_vertices(model_id, (int)keep.size(), keep.data());
}
}  // namespace

int ui_pixels_quads_show(uint32_t model_id, float x, float y, ui_pixel_rect box) {
  // Keeps keep_quads from indexing past the end of models.
  if (model_id >= max_models) return 0;
  const ui_frame with = ui_pixels_frame();
  const ui_frame without = ui_pixels_frame([&] { keep_quads(model_id, x, y, false); });
  return ui_pixels_changed(with, without, box);
}

std::vector<ui_quad_shown> ui_pixels_each_quad_shows(uint32_t model_id) {
  std::vector<ui_quad_shown> quads;
  if (model_id >= max_models) return quads;
  ui_pixels_frame();  // the model as this frame builds it
  const vro_model_data &md = models[model_id];
  // The buffer is read as ui_vertex below, so a material with another vertex size has to be turned
  // away first.
  if (vro_material_get_vertex_size(md.material_id) != (int)sizeof(ui_vertex)) return quads;
  const ui_vertex *v = md.vertexbuffer ? reinterpret_cast<const ui_vertex *>(md.vertexbuffer->copy) : nullptr;
  for (int q = 0; v && q + 6 <= md.num_vertices; q += 6) {
    float x0 = v[q].x, y0 = v[q].y, x1 = v[q].x, y1 = v[q].y;
    for (int i = 1; i < 6; i++) {
      x0 = std::fmin(x0, v[q + i].x), y0 = std::fmin(y0, v[q + i].y);
      x1 = std::fmax(x1, v[q + i].x), y1 = std::fmax(y1, v[q + i].y);
    }
    // Rounded inward as in ui_pixel_rect::part, so pixels the quad covers in part stay out of the
    // count.
    const ui_pixel_rect box{(int)std::ceil(x0), (int)std::ceil(y0), (int)std::floor(x1), (int)std::floor(y1)};
    bool seen = false;
    for (ui_quad_shown &s : quads)
      if (std::fabs(s.x - v[q].x) <= 1.5f && std::fabs(s.y - v[q].y) <= 1.5f) {
        // Quads sharing a corner become one entry whose box spans them all: boxes 10 to 20 and 10
        // to 35 across give 10 to 35.
        s.box = ui_pixel_rect{std::min(s.box.x0, box.x0), std::min(s.box.y0, box.y0), std::max(s.box.x1, box.x1),
                              std::max(s.box.y1, box.y1)};
        seen = true;
      }
    // The two counts stay 0 until the loop below fills them.
    if (!seen) quads.push_back(ui_quad_shown{box, v[q].x, v[q].y, 0, 0});
  }
  // A loop of its own, since measuring renders four frames per entry and each refills the buffer v
  // points into; v must not be used from here on.
  for (ui_quad_shown &s : quads) {
    s.shown = ui_pixels_quads_show(model_id, s.x, s.y, s.box);
    const ui_frame alone = ui_pixels_frame([&] { keep_quads(model_id, s.x, s.y, true); });
    const ui_frame without = ui_pixels_frame([model_id] { vro_model_reset_vertices(model_id); });
    s.alone = ui_pixels_changed(alone, without, s.box);
  }
  return quads;
}

std::string ui_pixels_hidden_quads(uint32_t model_id, float share) {
  const std::vector<ui_quad_shown> quads = ui_pixels_each_quad_shows(model_id);
  if (quads.empty()) return "no interface quads drawn";
  std::string hidden;
  for (const ui_quad_shown &q : quads) {
    if (getenv("KVT_UI_PIXELS_DEBUG"))
      fprintf(stderr, "model %u quad at (%.1f, %.1f) box %dx%d shows %d alone %d\n", model_id, q.x, q.y,
              q.box.x1 - q.box.x0, q.box.y1 - q.box.y0, q.shown, q.alone);
    // Such a box can never count a pixel, so without this skip it would be reported as hidden.
    if (q.box.x1 <= q.box.x0 || q.box.y1 <= q.box.y0) continue;  // covers no pixel (a bar at zero)
    // With a share of 0.125, a quad showing 400 pixels alone passes at 50 and is listed at 49. One
    // that shows nothing even alone is listed whatever the share.
    if (q.alone > 0 && (float)q.shown >= share * (float)q.alone) continue;
    char line[160];
    snprintf(line, sizeof line, "quad at (%.1f, %.1f), %d x %d pixels, shows %d of its %d alone\n", q.x, q.y,
             q.box.x1 - q.box.x0, q.box.y1 - q.box.y0, q.shown, q.alone);
    hidden += line;
  }
  return hidden;
}

// The slot's right and bottom are its last pixels, hence the 1 added for a box whose far edges lie
// outside. A closed window gives an all-zero box, in which the counts come to 0.
ui_pixel_rect ui_pixels_window_rect(int32_t window_id) {
  const ui_core_data &core = ui_core[ui_client_index()];
  for (const ui_window_slot &w : core.ui_windows)
    if (w.used && w.window_id == window_id) return ui_pixel_rect{w.left, w.top, w.right + 1, w.bottom + 1};
  return ui_pixel_rect{0, 0, 0, 0};
}

std::vector<uint32_t> ui_pixels_sheet() {
  const gl_object *view = vro_texture_get_texture_rv(ui_gfx.ui_texture);
  if (!view || !view->texture) return {};
  return gfx_read_texture(view->texture);
}

// Input it cannot use returns zero for both counts, so a caller has to test compared as well as
// mismatched: no mismatches alone proves nothing.
ui_piece_match ui_pixels_piece_drawn(uint32_t model_id, int32_t piece, float x, float y, float unit) {
  ui_piece_match m;
  if (piece < 0 || piece >= num_ui_pieces || model_id >= max_models) return m;
  const std::vector<uint32_t> sheet = ui_pixels_sheet();
  if (sheet.size() != 1024u * 1024u) return m;
  // The model keeps only its quads whose first corner lies at (x, y): the piece is seen alone,
  // not under the model's other quads.
  const ui_frame alone = ui_pixels_frame([&] { keep_quads(model_id, x, y, true); });
  const ui_frame without = ui_pixels_frame([model_id] { vro_model_reset_vertices(model_id); });
  const ui_pixel_box &b = ui_pixel_boxes[piece];
  for (int py = 0; py < b.height; py++)
    for (int px = 0; px < b.width; px++) {
      const uint32_t texel = sheet[(size_t)(b.y + py) * 1024 + (size_t)(b.x + px)];
      // Texels that are partly transparent blend with what lies below and could not equal the
      // sheet.
      if ((texel >> 24) != 0xFF) continue;
      // Samples the centre of the texel's cell: with x = 100, px = 2 and unit = 3 the cell covers
      // 106 to 108 and 107.5 gives pixel 107.
      const int sx = (int)std::floor(x + ((float)px + 0.5f) * unit),
                sy = (int)std::floor(y + ((float)py + 0.5f) * unit);
      if (sx < 0 || sy < 0 || sx >= alone.width || sy >= alone.height) continue;
      const uint32_t p = alone.at(sx, sy);
      bool same = true;
      for (int shift : {0, 8, 16})
        same = same && std::abs(channel(p, shift) - channel(texel, shift)) <= channel_tolerance;
      // Where something else is drawn, a pixel that differs may lie under a layer above: only
      // where nothing else is drawn does a difference count.
      if (!same && (without.at(sx, sy) & 0xFFFFFFu) != 0) continue;
      m.compared++;
      if (!same) {
        m.mismatched++;
        // Limits the trace to the first 11 mismatches.
        if (getenv("KVT_UI_PIXELS_DEBUG") && m.mismatched < 12)
          fprintf(stderr, "piece %d texel (%d,%d) %08x at (%d,%d) %08x\n", piece, px, py, texel, sx, sy, p);
      }
    }
  return m;
}

bool ui_pixels_write_ppm(const ui_frame &frame, const char *path) {
  FILE *file = std::fopen(path, "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
  for (int y = 0; y < frame.height; y++)
    for (int x = 0; x < frame.width; x++) {
      // The picture format wants the top row first, while the pixels are stored bottom row first;
      // at() turns them round.
      const uint32_t p = frame.at(x, y);
      const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      std::fwrite(rgb, 1, 3, file);
    }
  // Closing flushes what is still buffered, so a full disk can show up here.
  return std::fclose(file) == 0;
}

void ui_pixels_dump(const char *name) {
  if (!getenv("KVT_UI_PIXELS_DUMP")) return;
  const std::string path = std::string("/tmp/kvt_") + name + ".ppm";
  ui_pixels_write_ppm(ui_pixels_frame(), path.c_str());
}

void ui_pixels_new_player(unit *player) {
  pcd_data *pcd = player_get_pcd(player);
  // Without player data nothing is changed, client 0 included.
  if (!pcd) return;
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  for (uint32_t &s : pcd->equipment) s = invalid_id;
  for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
  for (uint32_t &s : pcd->bank) s = invalid_id;
  for (uint32_t &s : pcd->altar) s = invalid_id;
  for (uint32_t &s : pcd->fridge) s = invalid_id;
  for (uint32_t &s : pcd->buyback) s = invalid_id;
  // The vault is reached through the account's own function, not through pcd.
  for (int32_t i = 0; i < num_vault_slots; i++) account_vault_force_id(i, invalid_id);
  pcd->num_banking_slots = start_banking_slots;
  pcd->mouse_item_id = invalid_id;
  pcd->survival_rank = 1;        // as a new character starts
  pcd->ambient_id = invalid_id;  // no pet
  pcd->world_boss_id = invalid_id;
  client[0].player_id = player->id;
  client[0].game_state = game_state_playing;
  game_globals.client = &client[0];
}
