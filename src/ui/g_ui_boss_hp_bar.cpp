// The boss hit-point bar: caption and the two coloured parts of the bar.
#include "ui/g_ui_boss_hp_bar.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "items/item_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "ui/ui_local.h"
#include "units/g_game_globals.h"

// Keeps one caption record for each of four clients and one vertex model that their bars share.
// Setting the bar stores the finished text and the percentage; drawing later turns the same record
// into two quads, collected in the shared ui_verts buffer and copied to the model, and then writes
// the caption over them. The record is picked by the current client on each call, so hide, set and
// draw must run under the same client. The model has to be created before a bar is drawn.
KVT_STATE boss_bar_caption_data boss_bar_caption[4];
KVT_STATE uint32_t boss_bar_model;

namespace {

// Indices into ui_pixel_boxes and ui_uv_boxes. The track piece is never drawn here; it only gives
// the bar its size.
constexpr int piece_health = 157, piece_lost = 156, piece_track = 79;
constexpr int32_t difficulty_prefix[8] = {4047, 4118, 4119, 4206, 4219, 4220, 4272, 4273};  // difficulties 4..11

}  // namespace

void ui_boss_hp_bar_init() {
  for (boss_bar_caption_data &b : boss_bar_caption) b = boss_bar_caption_data{};
  vro_model_safe_new(&boss_bar_model, ui_gfx.ui_material, boss_hp_bar_vertices);
}

void ui_boss_hp_bar_free() { vro_model_safe_free(&boss_bar_model); }

void ui_boss_hp_bar_hide() { boss_bar_caption[ui_client_index()].boss_bar_shown = 0; }

bool ui_boss_hp_bar_has_caption() { return boss_bar_caption[ui_client_index()].caption.length != 0; }

// The percentage is multiplied in 64 bits before the division, which truncates: 50 of 200 gives
// 25, while 1 of 300 gives 0.
void ui_boss_hp_bar_set(const safestring *name, int32_t hit_points, int32_t max_hit_points) {
  if (!KVT_ASSERT(name)) return;
  boss_bar_caption_data &b = boss_bar_caption[ui_client_index()];
  b.boss_bar_shown = 1;
  const int32_t d = game_globals.difficulty;
  if (d >= 4 && d <= 11) {
    // Difficulty 6 takes index 2, string 4119, and the name follows it. Outside 4..11 the name
    // stands alone.
    safestring_create_from_id(&b.caption, (uint32_t)difficulty_prefix[d - 4]);
    safestring_concat(&b.caption, name);
  } else {
    safestring_copy(&b.caption, name);
  }
  // A boss without a maximum (none in view) shows an empty bar rather than dividing by zero.
  b.boss_bar_percent = max_hit_points > 0 ? (int32_t)((int64_t)hit_points * 100 / max_hit_points) : 0;
  safestring_concat_charstr(&b.caption, " (");
  safestring_concat_int(&b.caption, b.boss_bar_percent);
  safestring_concat_charstr(&b.caption, "%)");
}

void ui_boss_hp_bar_draw() {
  // Reset before the shown test, so a hidden bar leaves no quads from an earlier draw.
  if (boss_bar_model != invalid_id) vro_model_reset_vertices(boss_bar_model);
  num_ui_verts = 0;
  const boss_bar_caption_data &b = boss_bar_caption[ui_client_index()];
  if (!b.boss_bar_shown) return;
  ui_crafting_hide();
  const float u = ui_scale, v = (float)ui_view_width();
  const float w = 5.0f * (float)ui_pixel_boxes[piece_track].width * u;
  const float h = 5.0f * (float)ui_pixel_boxes[piece_track].height * u;
  const float left = std::round((v - w) / 2.0f) - 0.5f, top = 8.5f;
  // Where the health part ends and the lost part begins: with left 100, w 400 and 25 percent it is
  // 200. At 0 or 100 percent the part without width is left out.
  const float split = left + (float)b.boss_bar_percent * w / 100.0f;
  if (b.boss_bar_percent > 0) ui_add_polys(left, top, split, top + h, &ui_uv_boxes[piece_health], 0xFFFFFFFFu);
  if (b.boss_bar_percent < 100) ui_add_polys(split, top, left + w, top + h, &ui_uv_boxes[piece_lost], 0xFFFFFFFFu);
  if (num_ui_verts > boss_hp_bar_vertices) {
    ui_copy_verts_to_model(boss_bar_model, boss_hp_bar_vertices, "num_ui_verts <= boss_hp_bar_vertices");
    return;
  }
  ui_copy_verts_to_model(boss_bar_model, boss_hp_bar_vertices, "num_ui_verts <= boss_hp_bar_vertices");
  const float x = (v - ui_font_pixel_strlen(&b.caption, 2.0f)) / 2.0f;
  ui_font_draw_string(x, top + (h - 32.0f) / 2.0f, &b.caption, 0xFFFFFFFFu, 2.0f, false);
}
