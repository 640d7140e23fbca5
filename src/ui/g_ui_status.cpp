// Status display and low-stat warning.
#include "ui/g_ui_status.h"

#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_needs.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/ui_local.h"
#include "units/g_character_class.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"

// One record for each client, indexed by ui_client_index(). ui_warning_process writes it;
// ui_status_draw takes the icon offsets from it, and ui_warning_draw the colour and alpha.
KVT_STATE ui_warning_state_data ui_warning_state[4];
KVT_STATE uint32_t status_model;
KVT_STATE uint32_t warning_model;

namespace {

// Indices into ui_uv_boxes, one texture box for each icon of the column.
constexpr int piece_hp = 32, piece_mana = 33, piece_hunger = 34, piece_energy = 35, piece_shield = 36;
constexpr uint32_t white = 0xFFFFFFFFu;

// Gates hunger and energy together, in the icons, the numbers and the warning alike.
bool hunger_counts() { return game_style == 0 || game_style == 2; }

// Either flag is enough. draw_icons and draw_numbers must both use this test, or the numbers would
// slip out of line with their icons.
bool shield_shown(const unit *player) {
  return (player->stats.attribute_flags & 0x8000u) || (player->stats.attribute2_flags & 0x400u);
}

// Random walk on each axis: a remainder of 0, 1 or 2 adds -2, 0 or 2, and the clamp keeps the sum
// within -2..2. The offset carries over between calls.
void shake(vector2d *offset) {
  float *axes[2] = {&offset->x, &offset->y};
  for (float *a : axes) {
    float v = *a + (float)((KVT_RAND() % 3) * 2 - 2);
    *a = v < -2.0f ? -2.0f : (v > 2.0f ? 2.0f : v);
  }
}

void icon(int piece, float x, float y, float e) { ui_add_polys(x, y, x + e, y + e, &ui_uv_boxes[piece], white); }

void text_line(float x, float y, const safestring *text, uint32_t colour) {
  ui_font_draw_outline_string(x, y, text, colour, ui_scale_metrics[0], true);
}

void number_line(float x, float y, const char *text) {
  safestring s{};
  safestring_create_from_char(&s, text);
  text_line(x, y, &s, white);
}

// The icons of the column; false when the draw ends after the hit-point icon.
bool draw_icons(const ui_status_values &v, const ui_warning_state_data &w, unit *player, float e, float d) {
  float x = 8.0f, y = 8.0f;
  // The sideways shift stays in x, so the icons below move with it, while the vertical shift
  // applies to the hit-point icon alone. The stored offset is ignored once the value is no longer
  // low.
  if (ui_stat_is_low(v.hit_points, v.max_hit_points)) x += w.hp_offset.x;
  icon(piece_hp, x, y + (ui_stat_is_low(v.hit_points, v.max_hit_points) ? w.hp_offset.y : 0.0f), e);
  // Without a player the hit-point icon is already queued, so the caller has to discard it on
  // false.
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  if (shield_shown(player)) icon(piece_shield, x, y += d, e);
  if (character_class_uses_int(player->unit_class)) icon(piece_mana, x, y += d, e);
  if (hunger_counts()) {
    y += d;
    if (ui_stat_is_low(v.hunger, v.max_hunger)) {
      x += w.hunger_offset.x;
      icon(piece_hunger, x, y + w.hunger_offset.y, e);
    } else {
      icon(piece_hunger, x, y, e);
    }
    y += d;
    if (ui_stat_is_low(v.energy, v.max_energy))
      icon(piece_energy, x + w.energy_offset.x, y + w.energy_offset.y, e);
    else
      icon(piece_energy, x, y, e);
  }
  return true;
}

// The number rows; the y of the row after them.
float draw_numbers(const ui_status_values &v, unit *player, float e, float d) {
  // Icons span 8 to 8 + e, so the text starts 8 to their right. Rows advance by the same d and
  // under the same conditions as in draw_icons: with a scale of 1, icons at 8, 28, 48 have numbers
  // at 13, 33, 53.
  const float m1 = ui_scale_metrics[1], x = e + 16.0f;
  float y = 8.0f + 5.0f * m1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%i/%i", v.hit_points, v.max_hit_points);
  number_line(x, y, buf);
  if (shield_shown(player)) {
    const pcd_data *pcd = player_get_pcd(player);
    std::snprintf(buf, sizeof buf, "%i/%i", player->stats.absorb_shield, pcd ? pcd->absorb_shield_max : 0);
    number_line(x, y += d, buf);
  }
  if (character_class_uses_int(player->unit_class)) {
    // The current mana is shown only with a wand selected; otherwise dashes stand in for it beside
    // the maximum.
    if (v.wand_selected)
      std::snprintf(buf, sizeof buf, "%i/%i", v.mana, v.max_mana);
    else
      std::snprintf(buf, sizeof buf, "--/%i", v.max_mana);
    number_line(x, y += d, buf);
  }
  if (hunger_counts()) {
    std::snprintf(buf, sizeof buf, "%i/%i", v.hunger, v.max_hunger);
    number_line(x, y += d, buf);
    std::snprintf(buf, sizeof buf, "%i%%", ui_status_energy_percent(v.energy, v.max_energy));
    number_line(x, y += d, buf);
  }
  return y + d;
}

void draw_lines(float y, float d) {
  const float m1 = ui_scale_metrics[1];
  safestring text{};
  if (controller_is_active()) {
    const int32_t l = player_get_layer_state();
    // A layer state of 3 or more ends the whole block, so the clock and the lines after it are not
    // drawn either.
    if (!KVT_ASSERT_TEXT(l < 3, "state < 3")) return;
    safestring_create_from_id(&text, 3749);
    safestring_concat_from_id(&text, (uint32_t)(3745 + l));
    text_line(8.0f, y, &text, 0xFFFFFF00u);
    y += d;
  }
  char buf[64];
  ui_status_clock_text(current_hour, current_time, next_hour_time, buf, (int32_t)sizeof buf);
  safestring_create_from_char(&text, buf);
  text_line(8.0f, y, &text, white);
  y += 16.0f * m1;
  safestring_create_from_char(&text, "");
  environment_season_fill_safestring_info(&text, true);
  text_line(8.0f, y, &text, white);
  y += 16.0f * m1;
  if (invaders_left > 0) {
    safestring_create_from_id(&text, 104);
    safestring_concat_int(&text, invaders_left);
    text_line(8.0f, y, &text, 0xFFFF0000u);
    y += 16.0f * m1;
  }
  // Other game styles, such as 0, map to -1 and get no line.
  const int32_t style_string = game_style == 1 ? 42 : game_style == 2 ? 44 : game_style == 4 ? 1760 : -1;
  if (style_string < 0) return;
  safestring_create_from_id(&text, (uint32_t)style_string);
  text_line(8.0f, y, &text, game_style == 1 ? white : 0xFFFF0000u);
}

void tri(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2, uint32_t c2) {
  alpha_ui_add_vert(x0, y0, 0.0f, c0);
  alpha_ui_add_vert(x1, y1, 0.0f, c1);
  alpha_ui_add_vert(x2, y2, 0.0f, c2);
}

}  // namespace

ui_status_values ui_get_status_values() {
  ui_status_values v{};
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return v;
  const pcd_data *pcd = player_get_pcd(player);
  // A player without pcd data yields all zeros too; with maxima of 0, ui_stat_is_low then reports
  // nothing as low.
  if (!pcd) return v;
  v.hit_points = player->stats.hit_points;
  v.max_hit_points = pcd->max_hit_points;
  v.energy = pcd->energy;
  v.max_energy = pcd->max_energy;
  v.hunger = pcd->hunger;
  v.max_hunger = pcd->max_hunger;
  v.wand_selected = player_get_mana_stats(&v.mana, &v.max_mana);
  return v;
}

// The product is 64-bit so that large values cannot overflow, and the division truncates: 199 of
// 1000 gives 19 and is low, 200 of 1000 gives 20 and is not.
bool ui_stat_is_low(int32_t value, int32_t maximum) {
  // Without a maximum (no player) nothing is low: no division by zero.
  return maximum > 0 && (int64_t)value * 100 / maximum <= 19;
}

// Rounds on the first decimal of the percentage: 2 of 3 gives p = 66 and 666 - 660 = 6, so 67; 1
// of 3 gives 33 and 3, so 33.
int32_t ui_status_energy_percent(int32_t energy, int32_t maximum) {
  if (maximum <= 0) return 0;
  const int64_t p = (int64_t)energy * 100 / maximum;
  int64_t r = p + (((int64_t)energy * 1000 / maximum - 10 * p) >= 5 ? 1 : 0);
  return (int32_t)(r < 0 ? 0 : (r > 100 ? 100 : r));
}

void ui_status_clock_text(int32_t hour, int32_t time, int32_t next_hour, char *out, int32_t capacity) {
  // Hour 0 shows as 12 am, 12 stays 12 pm and 13 becomes 1 pm.
  const int32_t shown = hour == 0 ? 12 : (hour <= 12 ? hour : hour - 12);
  uint32_t minutes = 45;
  // An hour is 1800 time units, shown in quarters, and time is expected within the 1800 units up
  // to next_hour. At next_hour - 1800 the unsigned sum wraps back to 0, giving 00; at next_hour -
  // 900 it is 3600, giving 30. At next_hour itself the formula would give 60, hence the separate
  // 45.
  if (time != next_hour) minutes = 15u * ((4u * ((uint32_t)time - (uint32_t)next_hour) + 7200u) / 1800u);
  std::snprintf(out, (size_t)capacity, hour < 12 ? "Time: %i:%02iam" : "Time: %i:%02ipm", shown, (int)minutes);
}

void ui_status_init() {
  for (ui_warning_state_data &w : ui_warning_state) {
    w = ui_warning_state_data{};
    // The pulse needs a non-zero step, since ui_warning_process only ever adds it or flips its
    // sign.
    w.alpha_step = 3;
  }
  vro_model_safe_new(&status_model, ui_gfx.ui_material, max_player_status_vertices);
  vro_model_safe_new(&warning_model, ui_gfx.ui_overlay_material, max_warning_vertices);
}

void ui_status_free() {
  vro_model_safe_free(&status_model);
  vro_model_safe_free(&warning_model);
}

void ui_status_draw() {
  if (status_model != invalid_id) vro_model_reset_vertices(status_model);
  num_ui_verts = 0;
  const ui_status_values v = ui_get_status_values();
  const ui_warning_state_data &w = ui_warning_state[ui_client_index()];
  const float m1 = ui_scale_metrics[1], e = 18.0f * m1, d = 20.0f * m1;
  unit *player = player_get_unit();
  // Resetting the count drops the icon queued before the player check failed.
  if (!draw_icons(v, w, player, e, d)) {
    num_ui_verts = 0;
    return;
  }
  // With too many vertices the draw ends here, without number rows or text lines.
  if (num_ui_verts > max_player_status_vertices) {
    ui_copy_verts_to_model(status_model, max_player_status_vertices, "num_ui_verts <= max_player_status_vertices");
    return;
  }
  ui_copy_verts_to_model(status_model, max_player_status_vertices, "num_ui_verts <= max_player_status_vertices");
  // draw_numbers runs first, and the y it returns places the first text line directly below the
  // last number row.
  draw_lines(draw_numbers(v, player, e, d), d);
}

void ui_warning_process() {
  ui_warning_state_data &w = ui_warning_state[ui_client_index()];
  w.active = false;
  const ui_status_values v = ui_get_status_values();
  // The checks run in rising priority: each low value shakes its own icon, but the last one to
  // match sets the colour, so hit points override hunger, and hunger overrides energy.
  if (hunger_counts()) {
    if (ui_stat_is_low(v.energy, v.max_energy)) {
      w.active = true;
      w.colour = 0xFF00FF00u;
      shake(&w.energy_offset);
    }
    if (ui_stat_is_low(v.hunger, v.max_hunger)) {
      w.active = true;
      w.colour = 0xFFFFFF00u;
      shake(&w.hunger_offset);
    }
  }
  if (ui_stat_is_low(v.hit_points, v.max_hit_points)) {
    w.active = true;
    w.colour = 0xFFFF0000u;
    shake(&w.hp_offset);
  }
  // Alpha and step are left as they are, so a later warning resumes the pulse where it stopped.
  if (!w.active) return;
  // Asleep, the tint holds steady at 72; on waking the pulse continues from there in its former
  // direction.
  if (player_is_asleep()) {
    w.alpha = 72;
    return;
  }
  // Alpha climbs by 3 to 96; the next step reaches 99, is set back to 96 and reverses. At the
  // bottom -3 becomes 0 and reverses likewise, so both ends last two calls.
  w.alpha += w.alpha_step;
  if (w.alpha < 0) {
    w.alpha = 0;
    w.alpha_step = -w.alpha_step;
  } else if (w.alpha >= 97) {
    w.alpha = 96;
    w.alpha_step = -w.alpha_step;
  }
}

void ui_warning_draw() {
  // Emptied before the active check, so a warning that has ended leaves no tint behind.
  if (warning_model != invalid_id) vro_model_reset_vertices(warning_model);
  num_alpha_ui_verts = 0;
  const ui_warning_state_data &w = ui_warning_state[ui_client_index()];
  if (!w.active) return;
  // o is the outer colour with the pulse alpha in the top byte, i the same colour with alpha 0, so
  // the tint fades out inwards. Alpha 96 with 0xFFFF0000 gives 0x60FF0000 and 0x00FF0000.
  const uint32_t o = ((uint32_t)w.alpha << 24) | (w.colour & 0x00FFFFFFu), i = w.colour & 0x00FFFFFFu;
  const float W = (float)ui_view_width(), H = (float)screen_size.y, a = 64.0f;
  // Two triangles for each side of a frame 64 wide, in the order top, left, right, bottom. The
  // eight triangles use 24 vertices, exactly max_warning_vertices, so another one needs a higher
  // limit.
  tri(0, 0, o, a, a, i, W - a, a, i);
  tri(0, 0, o, W - a, a, i, W, 0, o);
  tri(0, 0, o, 0, H, o, a, H - a, i);
  tri(0, 0, o, a, H - a, i, a, a, i);
  tri(W - a, a, i, W - a, H - a, i, W, H, o);
  tri(W - a, a, i, W, H, o, W, 0, o);
  tri(a, H - a, i, 0, H, o, W, H, o);
  tri(a, H - a, i, W, H, o, W - a, H - a, i);
  if (KVT_ASSERT_TEXT(num_alpha_ui_verts <= max_warning_vertices, "num_alpha_ui_verts <= max_warning_vertices") &&
      warning_model != invalid_id)
    vro_model_add_vertices(warning_model, num_alpha_ui_verts, alpha_ui_verts);
  num_alpha_ui_verts = 0;
}
