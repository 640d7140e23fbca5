// Buff display: the hover labels of a player's buffs in window 109 and the icon rows along the
// top of its view, debuffs first, right to left.
#include "units/g_buffdebuff_display.h"

#include <cmath>
#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "ui/g_ui.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"

// Lays out and draws the buffs of one player, taking both from the linked list that starts at the
// player's buffdebuff_list and runs through a table of entries. Labels are placed again when an
// entry is added or removed, while icons are rebuilt from nothing on each drawing call, collected
// as vertices in the shared array and then handed to the icon model. Both paths walk the list
// twice, debuffs then buffs, with one running position. View, window and font calls go through the
// import table, so buffdebuff_display_image_init has to run before the rest.
KVT_STATE bd_vertex bd_verts[max_bd_verts];
KVT_STATE int32_t num_bd_verts;
KVT_STATE float buffdebuff_area_bottom;
KVT_STATE uint32_t buffdebuff_model_id;
KVT_STATE buffdebuff_display_import_table buffdebuff_display_imports;

namespace {

constexpr float top_panel_width = 248.0f;  // the centred top panel
constexpr float boss_bar_width = 640.0f;
constexpr uint32_t vertex_white = 0xFFFFFFFF;
constexpr float icon_cell_width = 1.0f / num_bd_icon_columns;
constexpr float icon_cell_height = 1.0f / num_bd_icon_rows;

// Rounds halves upward, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t round_int(float v) { return (int32_t)floorf(v + 0.5f); }

float interface_text_scale() { return ui_scale_metrics[0]; }

void label_window_open(int32_t window_id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const window_definition_data window{window_id, left, top, right, bottom, nullptr};
  ui_core_window_add(&window);
  ui_core_window_passthrough(window_id);
}

// Calls visit(index) for each entry of the kind on the list, in list order; false at a bad link.
template <typename Visit>
bool for_each_of_kind(uint32_t head, const buffdebuff_data *table, uint32_t capacity, uint32_t kind, Visit visit) {
  // n counts the links followed, so a list that loops back on itself ends with false after
  // capacity steps. A full table still passes, because its last entry is reached with n at
  // capacity - 1.
  uint32_t n = 0;
  for (uint32_t list = head; list != invalid_id; list = (uint32_t)table[list].next, n++) {
    if (!KVT_ASSERT_TEXT(list < capacity && n < capacity, "list < max_size")) return false;
    int32_t type = table[list].buffdebuff_type;
    // Entries of an unknown type are passed over but their link is still followed, so visitors may
    // index buffdebuff_definitions without a check of their own.
    if (type < 0 || type >= num_bdtypes) continue;
    if (buffdebuff_definitions[type]->kind & kind)
      if (!visit(list)) return false;
  }
  return true;
}

}  // namespace

void buffdebuff_display_image_init() {
  buffdebuff_display_imports.view_width = vro_view_width;
  buffdebuff_display_imports.crafting_visible = ui_crafting_shown;
  buffdebuff_display_imports.boss_caption_shown = ui_boss_hp_bar_has_caption;
  buffdebuff_display_imports.font_scale = interface_text_scale;
  buffdebuff_display_imports.window_create = label_window_open;
  buffdebuff_display_imports.label_add = ui_core_label_add;
  buffdebuff_display_imports.label_remove = ui_core_label_remove;
  buffdebuff_display_imports.draw_text = ui_font_draw_string;
  buffdebuff_display_imports.text_width = ui_font_pixel_strlen;
  num_bd_verts = 0;
  buffdebuff_area_bottom = 0.0f;
  // Until a model id is set, drawing still builds vertices and text but leaves the model calls
  // out.
  buffdebuff_model_id = invalid_id;
}

// ---- labels -------------------------------------------------------------------------------------

void buffdebuff_create_label_window() {
  int32_t right = buffdebuff_display_imports.view_width() - 64;
  int32_t bottom = 2 * round_int(16.0f * ui_scale_x3) + 40;
  buffdebuff_display_imports.window_create(buffdebuff_label_window, 0, 8, right, bottom);
}

// Works in whole pixels from the right edge towards a left limit. With a view 1280 wide and scales
// of 1, step is 32, the limit is (1280 - 248) / 2 = 516 and x0 is 1184, so a row holds 21 labels,
// the last at 544, and the next starts at y 32.
void player_redo_label_locations(unit *player, buffdebuff_data *table, uint32_t capacity) {
  if (!KVT_ASSERT(player)) return;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return;
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return;
  int32_t w = buffdebuff_display_imports.view_width();
  int32_t panel = round_int(top_panel_width * ui_scale_x3), a = round_int(16.0f * ui_scale);
  int32_t b = round_int(16.0f * ui_scale_x3), m = round_int(64.0f * ui_scale);
  int32_t step = a + b;
  int32_t left;
  if (buffdebuff_display_imports.crafting_visible()) {
    // With the crafting panel shown the row must stop at the right edge of the centred panel, 764
    // in a view 1280 wide at scale 1, instead of its left edge.
    left = panel + (w - panel) / 2;
  } else {
    left = (w - panel) / 2;
    // A view narrower than the panel gives a negative limit, which is raised by whole steps until
    // it is on screen. A difference of -1 already halves to 0, and the step test keeps a zero
    // scale from looping forever.
    if (w - panel < -1)
      while (left < 0 && step > 0) left += step;
  }
  int32_t x0 = w - step - m, x = x0, y = 0;
  auto place = [&](uint32_t i) {
    table[i].label.x = x;
    table[i].label.y = y;
    x -= step;
    // The wrap is tested after placing, so a row gets at least one label even when x0 is already
    // left of the limit.
    if (x < left) {
      x = x0;
      y += step;
    }
    return true;
  };
  // place keeps x and y between the two walks, so the first buff follows directly after the last
  // debuff.
  if (!for_each_of_kind(player->buffdebuff_list, table, capacity, bd_kind_debuff, place)) return;
  for_each_of_kind(player->buffdebuff_list, table, capacity, bd_kind_buff, place);
}

// The label starts at 0, 0 and gets its position from the layout at the end. That layout walks the
// player's list, so the entry has to be linked before this call.
void add_new_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return;
  if (!KVT_ASSERT_TEXT(index < capacity, "index < max_size")) return;
  buffdebuff_data &e = table[index];
  int32_t type = e.buffdebuff_type >= 0 && e.buffdebuff_type < num_bdtypes ? e.buffdebuff_type : 0;
  int32_t size = round_int(16.0f * ui_scale_x3);
  e.label =
      label_definition_data{buffdebuff_definitions[type]->text_id, (int32_t)invalid_id, 0, 0, size, size, nullptr};
  buffdebuff_display_imports.label_add(buffdebuff_label_window, &e.label);
  player_redo_label_locations(player, table, capacity);
}

// The layout places whatever is still on the list, so the entry has to be unlinked beforehand for
// its gap to close.
void remove_buffdebuff_label(unit *player, buffdebuff_data *table, uint32_t index, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return;
  if (!KVT_ASSERT_TEXT(index < capacity, "index < max_size")) return;
  buffdebuff_display_imports.label_remove(buffdebuff_label_window, &table[index].label);
  player_redo_label_locations(player, table, capacity);
}

void buffdebuff_redo_labels() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  uint32_t capacity = 0;
  buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
  if (table) player_redo_label_locations(player, table, capacity);
}

// ---- icons --------------------------------------------------------------------------------------

void add_bd_vert(float x, float y, float u, float v) {
  if (!KVT_ASSERT(num_bd_verts < max_bd_verts)) return;
  bd_verts[num_bd_verts++] = bd_vertex{x, y, 0.0f, 1.0f, u, v, vertex_white};
}

void buffdebuff_time_text(int32_t duration, safestring *text) {
  char digits[32] = "";
  if (duration >= 0) {
    // Sixty steps make a second. Seconds round up, so 1 step shows 1s and 3541 steps show 1m,
    // while minutes and hours round down: 5400 steps are 90 seconds and show 1m.
    int32_t seconds = duration / 60 + (duration % 60 != 0);
    if (seconds < 60)
      snprintf(digits, sizeof digits, "%is", seconds);
    else if (seconds < 3600)
      snprintf(digits, sizeof digits, "%im", seconds / 60);
    else
      snprintf(digits, sizeof digits, "%ih", seconds / 3600);
  }
  safestring_create_from_char(text, digits);
}

void buffdebuff_draw_icon(int32_t duration, int32_t icon, float x, float y, int32_t stack_size) {
  if (icon < 0 || icon >= num_bd_icon_columns * num_bd_icon_rows) icon = 0;
  float s = 17.0f * ui_scale_x3;
  // Icons are numbered row by row in the sheet: icon 10 is column 2, row 1, which gives u0 0.25
  // and v0 0.0625.
  float u0 = (float)(icon % num_bd_icon_columns) * icon_cell_width,
        v0 = (float)(icon / num_bd_icon_columns) * icon_cell_height;
  float u1 = u0 + icon_cell_width, v1 = v0 + icon_cell_height;
  // Two triangles share the diagonal from top left to bottom right and wind the same way.
  add_bd_vert(x, y, u0, v0);
  add_bd_vert(x, y + s, u0, v1);
  add_bd_vert(x + s, y + s, u1, v1);
  add_bd_vert(x, y, u0, v0);
  add_bd_vert(x + s, y + s, u1, v1);
  add_bd_vert(x + s, y, u1, v0);
  const buffdebuff_display_import_table &ui = buffdebuff_display_imports;
  float scale = ui.font_scale();
  if (stack_size > 1) {
    char digits[16];
    snprintf(digits, sizeof digits, "%i", stack_size);
    safestring_create_from_char(&scratch_string, digits);
    // Right-aligned, ending 2 scaled units inside the 16-unit cell. The scratch string is shared,
    // so the stack number is drawn before the time text replaces it.
    float left = x + 16.0f * ui_scale_x3 - ui.text_width(&scratch_string, scale) - 2.0f * ui_scale;
    ui.draw_text(left, y + s - 18.0f * ui_scale, &scratch_string, 0xFFFFFFFFu, scale, true);
  }
  if (duration >= 0) {
    buffdebuff_time_text(duration, &scratch_string);
    float left = x + (16.0f * ui_scale_x3 - ui.text_width(&scratch_string, scale)) * 0.5f;
    ui.draw_text(left, y + s + 4.0f * ui_scale, &scratch_string, 0xFFFFFFFFu, scale, true);
  }
}

void unit_draw_buffdebuff(unit *player, buffdebuff_data *table) {
  // Clearing comes before the early returns, so a player whose last buff has gone does not keep
  // old icons on screen.
  if (buffdebuff_model_id != invalid_id) vro_model_reset_vertices(buffdebuff_model_id);
  num_bd_verts = 0;
  buffdebuff_area_bottom = 0.0f;
  if (!KVT_ASSERT(player) || !KVT_ASSERT_TEXT(table, "buff_debuffs")) return;
  if (player->buffdebuff_list == invalid_id) return;
  const uint32_t capacity = max_player_buff_debuffs;
  float w = (float)buffdebuff_display_imports.view_width();
  float pw = top_panel_width * ui_scale_x3, r = (w - pw) * 0.5f, h = 40.0f * ui_scale_x3;
  float u = 16.0f * ui_scale, d = 16.0f * ui_scale_x3 + u;
  float t = r;
  if (buffdebuff_display_imports.crafting_visible()) {
    t = r + pw;
  } else if (buffdebuff_display_imports.boss_caption_shown()) {
    // Right edge of the centred boss bar: 960 in a view 1280 wide at scale 1. The crafting panel
    // takes precedence when both are shown.
    t = (w - boss_bar_width * ui_scale) * 0.5f + boss_bar_width * ui_scale;
    h = 45.0f * ui_scale;
  }
  t += u;
  float x0 = roundf(w - 64.0f * ui_scale - d) - 0.5f, x = x0, y = 7.5f;
  auto draw = [&](uint32_t i) {
    const buffdebuff_data &e = table[i];
    // A duration of 0 marks a free table entry, so meeting one on the list means the list is
    // broken and stops the drawing.
    if (!KVT_ASSERT_TEXT(e.duration != 0, "buff_debuffs[ list ].duration != 0")) return false;
    buffdebuff_draw_icon(e.duration, buffdebuff_definitions[e.buffdebuff_type]->icon, x, y, e.stack_size);
    buffdebuff_area_bottom = d + y + 8.0f;
    x -= d;
    if (x < t) {
      y += d + 8.0f;
      x = x0;
      // Once a row starts below h it has cleared the panel or bar and may run further left. At
      // scale 1 with the boss bar, the first row stops at 976 after 7 icons; the second starts at
      // y 47.5, past 45, and runs on to 532.
      if (y > h) t = r + u;
    }
    return true;
  };
  bool ok = for_each_of_kind(player->buffdebuff_list, table, capacity, bd_kind_debuff, draw) &&
            for_each_of_kind(player->buffdebuff_list, table, capacity, bd_kind_buff, draw);
  // A full table of 64 entries makes 384 vertices, which the array holds.
  if (!ok || !KVT_ASSERT(num_bd_verts > 0) || !KVT_ASSERT(num_bd_verts <= max_bd_verts)) return;
  // After a failed walk this is not reached and the model stays empty, though texts drawn up to
  // that point have already gone out.
  if (buffdebuff_model_id != invalid_id) vro_model_add_vertices(buffdebuff_model_id, num_bd_verts, bd_verts);
}
