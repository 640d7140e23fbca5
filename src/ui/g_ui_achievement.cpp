// The achievement banner of each client (queue, slide and show timing, drawing) and the
// achievements panel (window 131: three pages of seven rows, points earned).
#include "ui/g_ui_achievement.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_panel_frame.h"
#include "ui/g_ui_story_log.h"
#include "ui/ui_defs.h"
#include "ui/ui_local.h"

// Runs two things for each client: a banner that announces completed achievements one after
// another, and a paged panel that lists them with the points earned. Ids enter through
// achievement_queue_banner, achievement_banner_step moves the state from slide-in through shown to
// slide-out, and ui_achievement_banner_draw reads that state to choose what to build. The wheel
// and arrow handlers change the panel's page, which achievement_panel_draw turns into a range of
// rows. Both build their quads in the shared ui_verts buffer and copy them into models made by
// ui_achievement_init, one for the banners and one for the panels.
KVT_STATE banner_achievement_data banner_achievement[4];
KVT_STATE achievement_panel_data achievement_panel[4];
KVT_STATE uint32_t achievement_banner_model;
KVT_STATE uint32_t achievement_panel_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u, grey = 0xFF808080u;
constexpr int32_t piece_banner = 173, piece_background = 145, piece_prev_dim = 47, piece_next_dim = 48,
                  piece_prev_lit = 49, piece_next_lit = 50, piece_separator = 174, piece_done = 175, piece_open = 176;
// The banner piece is 288 texels wide on a sheet of 1024, and multiplying by texel turns a sheet
// position into a texture coordinate: 288 becomes 0.28125.
constexpr float banner_texels = 288.0f, texel = 1.0f / 1024.0f;
// slide_offset moves between these limits. From 44 to 144 in steps of 5 takes 20 updates, and 144
// is half of 288, so at the end of the slide the two banner ends meet as the whole piece.
constexpr float slide_closed = 44.0f, slide_open = 144.0f, slide_step = 5.0f;
constexpr int32_t show_steps = 180;
// Three pages of seven rows reach ids 0 to 20. A longer achievement table needs another page here,
// or its last rows cannot be reached although their points still count in the totals.
constexpr int32_t num_pages = 3;

banner_achievement_data &banner() { return banner_achievement[ui_client_index()]; }
achievement_panel_data &panel() { return achievement_panel[ui_client_index()]; }

// Free slots must hold -1 and not 0, because 0 is a valid achievement id and
// achievement_queue_banner checks for -1 before it writes a slot.
void reset_banner(banner_achievement_data &b) {
  b.state = banner_state_off;
  b.paused_state = banner_state_off;
  for (int32_t &q : b.queue) q = -1;
  b.queue_count = 0;
  b.show_timer = 0;
  b.slide_offset = 0.0f;
}

void reset_panel(achievement_panel_data &p) {
  p.open = false;
  p.page = 0;
  p.page_count = num_pages;
}

// Left edge that centres the text in a band: a text 100 pixels wide in a band of 300 that starts
// at 50 begins at 150. The width is measured at the given scale, so the text has to be drawn at
// that scale too.
float centred(float left, float width, const safestring *s, float scale) {
  return left + (width - ui_font_pixel_strlen(s, scale)) / 2.0f;
}

// The totals are a snapshot taken by open_panel, whereas the rows ask for completion again at each
// draw.
void calculate_points(achievement_panel_data &p) {
  p.total_points = p.earned_points = 0;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  for (int32_t id = 0; id < num_achievements; id++) {
    // achievement_get_points gives -1 for an id it does not know; the clamp keeps such a row from
    // lowering the totals.
    const int32_t points = std::max(achievement_get_points(id), 0);
    p.total_points += points;
    if (player_achievement_is_complete(player, (uint32_t)id)) p.earned_points += points;
  }
}

void add_buttons(achievement_panel_data &p) {
  ui_tall_panel_page_buttons(achievement_panel_window_id, &p.cancel_button, achievement_panel_cancel_id,
                             achievement_panel_cancel_left_clicked, &p.left_button, achievement_panel_left_id,
                             achievement_panel_left_arrow_clicked, &p.right_button, achievement_panel_right_id,
                             achievement_panel_right_arrow_clicked);
}

// Opens on the page last viewed, as page is not reset here. game_start_ui_state is paired with
// game_end_ui_state in achievement_panel_close, so this may run only while the panel is closed,
// which the toggle checks.
void open_panel() {
  achievement_panel_data &p = panel();
  p.open = true;
  ui_close_panels_before_tall_panel();
  ui_story_log_close();
  ui_tall_panel_add_window(achievement_panel_window_id);
  calculate_points(p);
  add_buttons(p);
  ui_panel_take_controller_focus(&p.left_button);
  game_start_ui_state();
}

void draw_text(float x, float y, const safestring *s, uint32_t colour, float scale) {
  ui_font_draw_string(x, y, s, colour, scale, true);
}

}  // namespace

void ui_achievement_image_init() {
  achievement_banner_model = achievement_panel_model = invalid_id;
  for (banner_achievement_data &b : banner_achievement) reset_banner(b);
  // Clears the whole record, buttons included; reset_panel then restores the page count, since
  // with 0 pages neither the wheel nor the right arrow could move.
  for (achievement_panel_data &p : achievement_panel) p = achievement_panel_data{};
  for (achievement_panel_data &p : achievement_panel) reset_panel(p);
}

void ui_achievement_init() {
  vro_model_safe_new(&achievement_banner_model, ui_gfx.ui_material, max_achievement_banner_vertices);
  vro_model_safe_new(&achievement_panel_model, ui_gfx.ui_material, max_achievement_panel_vertices);
  for (banner_achievement_data &b : banner_achievement) reset_banner(b);
  for (achievement_panel_data &p : achievement_panel) reset_panel(p);
}

void ui_achievement_free() {
  vro_model_safe_free(&achievement_banner_model);
  vro_model_safe_free(&achievement_panel_model);
}

// ---- banner ----------------------------------------------------------------------------------------

int32_t ui_achievement_banner_state() { return banner().state; }

// Appends to the current client's queue. When all 32 slots are taken the index stays invalid, the
// assertion reports it and the achievement gets no banner.
void achievement_queue_banner(uint32_t achievement_id) {
  banner_achievement_data &b = banner();
  int32_t index = invalid_index;
  if (b.queue_count >= 0 && b.queue_count < max_banner_queue) {
    if (KVT_ASSERT_TEXT(b.queue[b.queue_count] == -1, "banner_achievement[ client_id ].queue[ nqe ] == invalid_id"))
      index = b.queue_count;
  }
  if (!KVT_ASSERT_TEXT(index != invalid_index, "index != invalid_id")) return;
  b.queue[index] = (int32_t)achievement_id;
  b.queue_count++;
  // A banner that is opening or shown reaches the new entry by itself. From off or from a
  // slide-out the slide begins again at the closed width; the slide-out has already emptied the
  // queue, so the new id lands in slot 0.
  if (b.state != banner_state_slide_in && b.state != banner_state_shown) {
    b.state = banner_state_slide_in;
    b.slide_offset = slide_closed;
  }
}

// Times are counted in calls, so this must run once per interface update. Off and paused fall to
// the default case and change nothing, which is how a pause keeps the offset and the timer.
void achievement_banner_step() {
  banner_achievement_data &b = banner();
  switch (b.state) {
    case banner_state_slide_in:
      b.slide_offset += slide_step;
      if (b.slide_offset >= slide_open) {
        b.state = banner_state_shown;
        b.show_timer = show_steps;
        channel_play(sound_achievement, 1.0f);
      }
      break;
    case banner_state_shown:
      if (--b.show_timer > 0) break;
      // The sliding ends carry no text, so the queue can be emptied before the banner has closed.
      if (b.queue_count <= 1) {
        b.queue[0] = -1;
        b.queue_count = 0;
        b.state = banner_state_slide_out;
        b.slide_offset = slide_open;
      } else {
        // The next achievement replaces the shown one without a slide in between. A queue of 4, 9
        // with count 2 becomes 9 with count 1, and the last slot takes -1 so that free slots keep
        // their mark.
        for (int32_t i = 0; i + 1 < max_banner_queue; i++) b.queue[i] = b.queue[i + 1];
        b.queue[max_banner_queue - 1] = -1;
        b.queue_count--;
        b.show_timer = show_steps;
        channel_play(sound_achievement, 1.0f);
      }
      break;
    case banner_state_slide_out:
      b.slide_offset -= slide_step;
      if (b.slide_offset <= slide_closed) b.state = banner_state_off;
      break;
    default:
      break;
  }
}

// A second pause has to return early: storing paused as the state to go back to would leave
// achievement_banner_resume with no way out of it.
void achievement_banner_pause() {
  banner_achievement_data &b = banner();
  if (b.state == banner_state_off || b.state == banner_state_paused) return;
  b.paused_state = b.state;
  b.state = banner_state_paused;
}

void achievement_banner_resume() {
  banner_achievement_data &b = banner();
  if (b.state == banner_state_paused) b.state = b.paused_state;
}

// Draws the two ends of the banner side by side, the left one cut from the start of the piece and
// the right one from its end. At offset 44 and ui_scale 1 each end is 176 pixels wide, so 352
// pixels are centred in the view.
void banner_draw_partial(uint32_t client_id, float view_width, float view_height) {
  const banner_achievement_data &b = banner_achievement[client_id < 4 ? client_id : 0];
  const float c = 4.0f * ui_scale, o = b.slide_offset, e = o * c;
  // The top edge uses the same formula as banner_draw_show, so the banner does not jump when the
  // slide ends. A view 1080 high gives round(194.4) - 0.5 = 193.5.
  const float top = std::round(view_height * 0.18f) - 0.5f, bottom = top + 37.0f * c;
  const float x0 = std::round((view_width - 2.0f * e) / 2.0f) - 0.5f;
  const box &region = ui_uv_boxes[piece_banner];
  // The horizontal coordinates start from 0 and not from the piece's own x, so this counts on the
  // banner lying at the left edge of the sheet.
  const box left{0.0f, region.y0, o * texel, region.y1};
  const box right{(banner_texels - o) * texel, region.y0, banner_texels * texel, region.y1};
  num_ui_verts = 0;
  ui_add_polys(x0, top, x0 + e, bottom, &left, white);
  ui_add_polys(x0 + e, top, x0 + 2.0f * e, bottom, &right, white);
  ui_copy_verts_to_model(achievement_banner_model, max_achievement_banner_vertices,
                         "num_ui_verts <= max_achievement_banner_vertices");
}

void banner_draw_show(float view_width, float view_height) {
  const banner_achievement_data &b = banner();
  const float c = 4.0f * ui_scale;
  const float x0 = std::round((view_width - banner_texels * c) / 2.0f) - 0.5f;
  const float y0 = std::round(view_height * 0.18f) - 0.5f;
  num_ui_verts = 0;
  ui_add_polys(x0, y0, x0 + banner_texels * c, y0 + 37.0f * c, &ui_uv_boxes[piece_banner], white);
  ui_copy_verts_to_model(achievement_banner_model, max_achievement_banner_vertices,
                         "num_ui_verts <= max_achievement_banner_vertices");
  const int32_t id = b.queue[0];
  // The background is already in the model at this point, so an id out of range leaves a banner
  // without text.
  if (!KVT_ASSERT_TEXT(id >= 0 && id < num_achievements, "achievement_id < num_achievements")) return;
  safestring name{};
  safestring_create_from_id(&name, 3782);
  safestring_concat_from_id(&name, (uint32_t)achievement_get_name_string_id(id));
  // At ui_scale 1 the name is tried at 2, then 1.5, then 1.125 and so on, against a band of 800
  // pixels.
  float scale = 2.0f * ui_scale;
  // The name shrinks until it fits its band (a floor keeps an empty or broken font from looping).
  for (int32_t i = 0; i < 32 && ui_font_pixel_strlen(&name, scale) > 200.0f * c; i++) scale *= 0.75f;
  // Text height is taken as 16 pixels times scale, so a shrunken name stays centred: at ui_scale 1
  // and scale 2 it sits (88 - 32) / 2 = 28 pixels below the top of its band.
  draw_text(centred(x0 + 44.0f * c, 200.0f * c, &name, scale), y0 + 4.0f * c + (22.0f * c - 16.0f * scale) / 2.0f,
            &name, yellow, scale);
  safestring points{};
  safestring_concat_int(&points, achievement_get_points(id));
  draw_text(centred(x0 + 245.0f * c, 19.0f * c, &points, ui_scale), y0 + 4.0f * c + (22.0f * c - 16.0f) / 2.0f, &points,
            yellow, ui_scale);
}

void ui_achievement_banner_draw() {
  // Emptied before the state is looked at, so a state that draws nothing does not leave the last
  // frame's quads on view.
  if (achievement_banner_model != invalid_id) vro_model_reset_vertices(achievement_banner_model);
  const float w = (float)ui_view_width(), h = (float)screen_size.y;
  const int32_t state = banner().state;
  if (state == banner_state_slide_in || state == banner_state_slide_out)
    banner_draw_partial(ui_client_index(), w, h);
  else if (state == banner_state_shown)
    banner_draw_show(w, h);
}

// ---- panel -----------------------------------------------------------------------------------------

bool achievement_panel_is_open() { return panel().open; }

void ui_achievement_panel_toggle() {
  if (panel().open)
    achievement_panel_close();
  else
    open_panel();
}

void achievement_panel_close() {
  achievement_panel_data &p = panel();
  // The early return keeps game_end_ui_state to one call for each opening.
  if (!p.open) return;
  ui_core_window_remove(achievement_panel_window_id);
  ui_panel_release_controller_focus();
  p.open = false;
  game_end_ui_state();
}

// Returns true even on the first or last page, where nothing moves, so the caller still learns
// that the wheel belonged to this panel.
bool achievement_panel_mousewheel(int32_t delta) {
  achievement_panel_data &p = panel();
  if (!p.open || ui_window_under_cursor() != achievement_panel_window_id) return false;
  if (delta < 0) {
    if (p.page > 0) p.page--;
  } else if (p.page + 1 < p.page_count) {
    p.page++;
  }
  return true;
}

void achievement_panel_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == achievement_panel_cancel_id, "button_id == achievement_panel_cancel_id")) return;
  channel_play(sound_ui_click, 1.0f);
  achievement_panel_close();
}

void achievement_panel_left_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == achievement_panel_left_id, "button_id == achievement_panel_left_id")) return;
  achievement_panel_data &p = panel();
  if (p.page > 0) p.page--;
}

void achievement_panel_right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == achievement_panel_right_id, "button_id == achievement_panel_right_id")) return;
  achievement_panel_data &p = panel();
  // The limit matters to the drawing, which derives its first row id from page: page 3 would start
  // at id 21.
  if (p.page < p.page_count - 1) p.page++;
}

void achievement_panel_draw() {
  if (achievement_panel_model != invalid_id) vro_model_reset_vertices(achievement_panel_model);
  const achievement_panel_data &p = panel();
  if (!p.open) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const float s3 = ui_scale_x3;
  float px = 0.0f, py = 0.0f;
  ui_tall_panel_corner(&px, &py);
  // At most 17 quads are made (background, two arrows, seven marks, seven lines). At six vertices
  // each that is 102, within the model's 144; more rows per page would need a larger capacity.
  num_ui_verts = 0;
  ui_add_polys(px, py, px + 164.0f * s3, py + 194.0f * s3, &ui_uv_boxes[piece_background], white);
  const float ay = py + 180.0f * s3, aw = 9.0f * s3;
  ui_add_polys(px + 5.0f * s3, ay, px + 5.0f * s3 + aw, ay + aw,
               &ui_uv_boxes[p.page > 0 ? piece_prev_lit : piece_prev_dim], white);
  ui_add_polys(px + 150.0f * s3, ay, px + 150.0f * s3 + aw, ay + aw,
               &ui_uv_boxes[p.page < p.page_count - 1 ? piece_next_lit : piece_next_dim], white);
  const int32_t first = p.page * achievements_per_page;
  // Page 1 covers ids 7 to 13. With 20 achievements page 2 starts at 14 and is cut at 20, which
  // leaves six rows.
  const int32_t last = std::min(first + achievements_per_page, (int32_t)num_achievements);
  for (int32_t id = first; id < last; id++) {
    // Rows are 22 units high from 25 down, so seven of them end at 179, just above the arrows at
    // 180. The text loop below repeats this formula and must change with it.
    const float top = py + 25.0f * s3 + 22.0f * s3 * (float)(id - first);
    const bool done = player_achievement_is_complete(player, (uint32_t)id);
    ui_add_polys(px + 7.0f * s3, top + s3, px + 24.0f * s3, top + 21.0f * s3,
                 &ui_uv_boxes[done ? piece_done : piece_open], white);
    // Pages 0 and 1 have no line under their last row; the third page draws one under each row,
    // which closes off a page that is not full.
    if (id + 1 < last || p.page >= 2) {
      const float bottom = top + 22.0f * s3;
      ui_add_polys(px + 5.0f * s3, bottom - s3, px + 159.0f * s3, bottom, &ui_uv_boxes[piece_separator], white);
    }
  }
  ui_copy_verts_to_model(achievement_panel_model, max_achievement_panel_vertices,
                         "num_ui_verts <= max_achievement_panel_vertices");
  safestring s{};
  safestring_create_from_id(&s, 3824);
  draw_text(centred(px + 6.0f * s3, 152.0f * s3, &s, ui_scale), py + 7.0f * s3, &s, white, ui_scale);
  // Creating from an id starts the string afresh and the concat calls append to it, so one string
  // serves all the captions in turn.
  safestring_create_from_id(&s, 3825);
  safestring_concat_int(&s, p.earned_points);
  safestring_concat_from_id(&s, 1108);
  safestring_concat_int(&s, p.total_points);
  draw_text(centred(px + 6.0f * s3, 152.0f * s3, &s, ui_scale), py + 17.0f * s3, &s, white, ui_scale);
  safestring_create_from_id(&s, 1107);
  safestring_concat_int(&s, p.page + 1);
  safestring_concat_from_id(&s, 1108);
  safestring_concat_int(&s, p.page_count);
  draw_text(centred(px + 16.0f * s3, 132.0f * s3, &s, ui_scale), py + 182.0f * s3, &s, white, ui_scale);
  for (int32_t id = first; id < last; id++) {
    const float top = py + 25.0f * s3 + 22.0f * s3 * (float)(id - first);
    const bool done = player_achievement_is_complete(player, (uint32_t)id);
    const uint32_t colour = done ? yellow : grey;
    const float name_y = top + (22.0f * s3 - 36.0f) / 2.0f;
    safestring_create_from_id(&s, (uint32_t)achievement_get_name_string_id(id));
    draw_text(px + 29.0f * s3, name_y, &s, colour, ui_scale);
    safestring_create_from_id(&s, (uint32_t)achievement_get_desc_string_id(id));
    draw_text(px + 29.0f * s3, name_y + 20.0f * ui_scale, &s, done ? white : grey, ui_scale);
    // safestring_concat_int appends, so the description has to be cleared out before the points
    // are written.
    s = safestring{};
    safestring_concat_int(&s, achievement_get_points(id));
    draw_text(centred(px + 6.0f * s3, 19.0f * s3, &s, 1.0f), top + (22.0f * s3 - 16.0f) / 2.0f, &s, colour, ui_scale);
  }
  if (controller_is_active()) {
    safestring_create_from_id(&s, 3739);
    ui_font_append_glyph(&s, get_ps_special_char(6));
    ui_font_draw_outline_string(8.0f, (float)screen_size.y - 48.0f, &s, white, 2.0f, true);
    safestring_create_from_id(&s, 3757);
    ui_font_append_glyph(&s, get_ps_special_char(9));
    ui_font_append_glyph(&s, get_ps_special_char(10));
    ui_font_draw_outline_string(8.0f, (float)screen_size.y - 80.0f, &s, white, 2.0f, true);
  }
}
