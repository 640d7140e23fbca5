// The quest button, the HUD list of worked-on quests, the quest dialog and the quest texts'
// codes and wrapping, per client.
#include "ui/g_ui_quest.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_porting.h"
#include "player/g_player_quests.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_key_name.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_panel_frame.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_buffdebuff_display.h"

// Runs each client's quest display as a small state machine: nothing, the button with its list, or
// the dialog. ui_quest_update_list copies the player's active quests into quest_ui and sets the
// new and ready flags, which the drawing and the clicks then read, so it has to run after a quest
// changes state. Opening and closing the dialog swap its window with the button's and start and
// end the game's interface state in pairs. Texts pass through ui_quest_draw_text, which expands
// key codes, wraps the words and returns the y below them, so blocks stack downwards.
KVT_STATE quest_ui_data quest_ui[4];
KVT_STATE uint32_t quest_panel_model;
KVT_STATE uint32_t quest_reward_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, green = 0xFF00FF00u, yellow = 0xFFFFFF00u, orange = 0xFFE87A17u,
                   lime = 0xFF80FF00u;
constexpr int32_t piece_button = 83, piece_button_ready = 84, piece_marker = 57, piece_background = 78, piece_ok = 81,
                  piece_prev_dim = 47, piece_next_dim = 48, piece_prev_lit = 49, piece_next_lit = 50, piece_box = 85,
                  piece_box_ticked = 86;
// A quest in any other state is treated as being worked on: its objectives are listed and OK just
// closes the dialog.
constexpr int32_t quest_state_new_ = 1, quest_state_ready = 3;

quest_ui_data &current() { return quest_ui[ui_client_index()]; }

float text_scale() { return ui_scale_metrics[0]; }
float view_width() { return (float)ui_view_width(); }
int32_t round_px(float v) { return (int32_t)std::floor(v + 0.5f); }

const quest_definition_data *quest_row(int32_t quest) {
  if (!KVT_ASSERT_TEXT(quest >= 0 && quest < num_quests, "quest_id < num_quests")) return nullptr;
  // The definition table can be absent or shorter than num_quests, so a valid quest id may still
  // give null, and callers must be ready for that.
  if (!quest_definitions || quest >= num_quest_definitions) return nullptr;
  return &quest_definitions[quest];
}

int32_t state_of(unit *player, int32_t quest) { return player_get_quest_state(player, (uint32_t)quest); }

// Chooses the quest the dialog shows first. A ready quest beats a new one, and the last match in
// the list wins: states 1, 3, 2, 3 pick index 3, and 1, 2, 1 pick index 2. With neither kind
// present the index stays as it was.
void pick_current(quest_ui_data &q, unit *player) {
  if (q.num_active_quests < 2) {
    q.current_index = 0;
    return;
  }
  int32_t ready = -1, fresh = -1;
  for (int32_t i = 0; i < q.num_active_quests; i++) {
    const int32_t s = state_of(player, q.active_quests[i]);
    if (s == quest_state_ready) ready = i;
    if (s == quest_state_new_) fresh = i;
  }
  if (ready >= 0)
    q.current_index = ready;
  else if (fresh >= 0)
    q.current_index = fresh;
}

// The top of the button: 8, below the level-up and survival buttons when they are shown.
float button_top(float b, bool with_marker) {
  // With b = 60, the level-up button shown and a marker, the top is 8 + 68 + 16 = 92.
  // icon_geometry repeats this sum for the drawn icon, so both must change together or the click
  // box leaves the picture.
  float y = 8.0f;
  if (level_up_popup_mode() == 1) y += b + 8.0f;
  if (ui_survival_panel_mode() == 1) y += b + 8.0f;
  if (with_marker) y += 16.0f;
  return y;
}

// Reads has_new_quest for the height, so the list must be up to date before this runs. The button
// fills its window, hence its corner at 0, 0.
void place_button(quest_ui_data &q) {
  const int32_t b = round_px(20.0f * ui_scale_x3);
  const int32_t right = ui_view_width() - 8;
  const int32_t top = (int32_t)button_top((float)b, q.has_new_quest);
  const window_definition_data window{quest_button_window_id, right - b, top, right, top + b, nullptr};
  ui_core_window_add(&window);
  ui_panel_button(&q.quest_button, quest_button_window_id, quest_button_id, 0, 0, b, b, quest_button_left_clicked);
  ui_core_button_add(&q.quest_button);
}

// The closing zero goes to out[*length], which can be out[max_quest_text], so the buffer needs
// max_quest_text + 1 entries. Text that does not fit is dropped.
void append(wchar16 *out, int32_t *length, const wchar16 *text) {
  for (; *text && *length < max_quest_text; text++) out[(*length)++] = *text;
  out[*length] = 0;
}
void append_char(wchar16 *out, int32_t *length, const char *text) {
  // The cast through uint8_t keeps bytes from 128 up positive; a signed char such as -23 would
  // otherwise widen to 0xFFE9 instead of 0x00E9. A null text adds nothing.
  for (; text && *text && *length < max_quest_text; text++) out[(*length)++] = (wchar16)(uint8_t)*text;
  out[*length] = 0;
}
void append_glyph(wchar16 *out, int32_t *length, int32_t code) {
  if (*length >= max_quest_text) return;
  // A negative code, meaning no glyph, is stored as 0xFFFF.
  out[(*length)++] = (wchar16)(code < 0 ? 0xFFFF : code);
  out[*length] = 0;
}

// Codes below 32 or beyond the font table count as having no width when lines are wrapped.
float char_width(wchar16 ch) { return ch >= 32 && ch < num_font_codes ? font_char_widths[ch] : 0.0f; }

void draw_line(int32_t mode, const wchar16 *text, int32_t length, float left, float y, float width, uint32_t colour) {
  safestring line{};
  const int32_t n = std::min(length, max_string_size - 1);
  for (int32_t i = 0; i < n; i++) line.text[i] = text[i];
  line.text[n] = 0;
  line.length = n;
  const float scale = text_scale();
  float x = left;
  if (mode == 1) x = left + (width - ui_font_pixel_strlen(&line, scale)) / 2.0f;
  if (mode == 2) x = left + width - ui_font_pixel_strlen(&line, scale);
  ui_font_draw_string(x, y, &line, colour, scale, true);
}

void draw_centred(const safestring *s, float left, float width, float y, uint32_t colour) {
  const float scale = text_scale();
  ui_font_draw_string(left + (width - ui_font_pixel_strlen(s, scale)) / 2.0f, y, s, colour, scale, true);
}

void draw_right(const safestring *s, float right, float y, uint32_t colour) {
  const float scale = text_scale();
  ui_font_draw_string(right - ui_font_pixel_strlen(s, scale), y, s, colour, scale, true);
}

// Unlike ui_close_panels_before_tall_panel, this also closes the story log and the achievements
// panel.
void close_other_panels() {
  if (ui_inventory_open()) ui_toggle_inventory();
  level_up_popup_close();
  ui_survival_panel_close();
  ui_close_ancient_panel_in_place();
  ui_story_log_close();
  achievement_panel_close();
  ui_collector_close();
  ui_town_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
}

// String ids for one map difficulty, except goal, which is the number shown after the slash.
struct map_row {
  int32_t heading, goal, reached, done;
};
// Indexed by difficulty - 4, so difficulty 6 uses the third row with goal 500. The range in
// map_mode must match the number of rows.
constexpr map_row map_rows[8] = {{4042, 350, 4045, 4198}, {4124, 350, 4125, 4199}, {4124, 500, 4125, 4200},
                                 {4217, 500, 4213, 4216}, {4222, 350, 4223, 4225}, {4222, 500, 4223, 4226},
                                 {4275, 350, 4276, 4278}, {4275, 500, 4276, 4279}};

bool map_mode() { return game_globals.difficulty >= 4 && game_globals.difficulty <= 11; }

// The y the HUD list starts at, below the icon and the buff icons.
float list_top(float icon_bottom) { return 16.0f + std::max(icon_bottom, buffdebuff_area_bottom + 16.0f); }

float icon_geometry(const quest_ui_data &q, float *left, float *top, float *size) {
  const float s3 = ui_scale_x3, normal = 20.0f * s3;
  const float right = view_width() - 8.0f;
  float y = 8.0f + (q.has_new_quest ? 16.0f : 0.0f);
  if (level_up_popup_mode() == 1) y += normal + 8.0f;
  if (ui_survival_panel_mode() == 1) y += normal + 8.0f;
  float s = normal;
  // While a quest is new or ready the pulse replaces the interface scale, so the icon runs between
  // 50 and 60 pixels. It is centred in the normal box: at 50 in a box of 60 it is moved in by 5.
  if (q.has_new_quest || q.has_ready_quest) s = 20.0f * q.pulse_scale;
  *left = right - normal + (normal - s) / 2.0f;
  *top = y + (normal - s) / 2.0f;
  *size = s;
  // The bottom of the normal box, not of the pulsing icon, so the list below holds still.
  return y + normal;
}

void draw_quest_button(quest_ui_data &q) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const float s3 = ui_scale_x3, normal = 20.0f * s3;
  float left = 0.0f, top = 0.0f, size = 0.0f;
  const float icon_bottom = icon_geometry(q, &left, &top, &size);
  num_ui_verts = 0;
  ui_add_polys(left, top, left + size, top + size, &ui_uv_boxes[q.has_ready_quest ? piece_button_ready : piece_button],
               white);
  float y = list_top(icon_bottom);
  if (controller_is_active() && (q.has_new_quest || q.has_ready_quest)) {
    safestring s{};
    safestring_create_from_id(&s, 3721);
    // A missing glyph becomes 0, which ends the string at once and leaves the hint text alone.
    const wchar16 glyph[2] = {(wchar16)std::max(get_ps_special_char(6), 0), 0};
    safestring_concat_str(&s, glyph);
    const float icon_left = view_width() - 8.0f - normal;
    ui_font_draw_string(icon_left + (normal - ui_font_pixel_strlen(&s, 1.0f)) / 2.0f, icon_bottom, &s, white, 1.0f,
                        true);
    y += 16.0f;
  }
  const float ts = text_scale(), title_line = 20.0f * ts, right = view_width() - 16.0f;
  for (int32_t i = 0; i < q.num_active_quests; i++) {
    const int32_t quest = q.active_quests[i];
    const quest_definition_data *row = quest_row(quest);
    if (!row) continue;
    const int32_t state = state_of(player, quest);
    // A quest not yet accepted shows on the button and its marker, not in the list.
    if (state == quest_state_new_) continue;
    safestring title{};
    safestring_create_from_id(&title, (uint32_t)row->title);
    draw_right(&title, right, y, orange);
    y += title_line;
    if (state == quest_state_ready) {
      safestring_create_from_id(&title, 1093);
      draw_right(&title, right, y, white);
      y += title_line;
    } else {
      const uint8_t bits = player_get_quest_objectives(player, (uint32_t)quest);
      // Bit n of the mask is set once objective n is done, and done ones are left out. At scales
      // of 1, a quest with two open one-line objectives takes 20 for the title, 2 * 20 for the
      // objectives and 10 for the gap, so 70 in total.
      for (int32_t n = 0; n < std::clamp(row->num_objectives, 0, 3); n++)
        if (!(bits & (1u << n)))
          y = ui_quest_draw_text(2, quest_get_objective_text(quest, n), right - 360.0f * ts, y, 360.0f * ts, white);
    }
    y += title_line / 2.0f;
  }
  draw_map_status_lines(right, y);
  if (q.has_new_quest) {
    // 24 is the icon's top with a marker (8 + 16), and the marker starts 8 units above it,
    // overlapping the icon. At scale 3 it runs from 0 to 60 while the icon's box begins at 24. The
    // two shifts below repeat those of the icon.
    float marker_top = 24.0f - 8.0f * s3;
    if (level_up_popup_mode() == 1) marker_top += normal + 8.0f;
    if (ui_survival_panel_mode() == 1) marker_top += normal + 8.0f;
    const float marker_left = view_width() - 8.0f - normal;
    ui_add_polys(marker_left, marker_top, marker_left + normal, marker_top + normal, &ui_uv_boxes[piece_marker], white);
  }
  ui_copy_verts_to_model(quest_panel_model, max_quest_panel_vertices, "num_ui_verts <= max_quest_panel_vertices");
}

void draw_quest_panel(quest_ui_data &q) {
  // Guards the array access below against an empty list or an index left over from a longer one.
  if (!KVT_ASSERT(q.current_index >= 0 && q.current_index < q.num_active_quests)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const int32_t quest = q.active_quests[q.current_index];
  const quest_definition_data *row = quest_row(quest);
  if (!row) return;
  // The panel is laid out in units of 4 text pixels, 136 wide and 76 high: at text scale 1 that is
  // 544 x 304. E is the height of a text line without spacing.
  const float ts = text_scale(), u = 4.0f * ts, W = 136.0f * u, H = 76.0f * u, E = 16.0f * ts;
  const float x0 = std::round((view_width() - W) / 2.0f) - 0.5f;
  const float y0 = std::round(((float)screen_size.y - H) / 2.0f) - 0.5f;
  const float column = x0 + 9.0f * u, column_width = 120.0f * u;
  const bool several = q.num_active_quests > 1;
  num_ui_verts = 0;
  ui_add_polys(x0, y0, x0 + W, y0 + H, &ui_uv_boxes[piece_background], white);
  // The button pictures use the same unit boxes as the click boxes made in
  // quest_button_left_clicked; moving one means moving the other.
  ui_add_polys(x0 + 36.0f * u, y0 + 63.0f * u, x0 + 100.0f * u, y0 + 72.0f * u, &ui_uv_boxes[piece_ok], white);
  // An arrow is lit exactly when quest_prev_clicked or quest_next_clicked would change the index.
  ui_add_polys(x0 + 4.0f * u, y0 + 63.0f * u, x0 + 13.0f * u, y0 + 72.0f * u,
               &ui_uv_boxes[several && q.current_index > 0 ? piece_prev_lit : piece_prev_dim], white);
  ui_add_polys(x0 + 123.0f * u, y0 + 63.0f * u, x0 + 132.0f * u, y0 + 72.0f * u,
               &ui_uv_boxes[several && q.current_index < q.num_active_quests - 1 ? piece_next_lit : piece_next_dim],
               white);
  const int32_t state = state_of(player, quest);
  safestring s{};
  safestring_create_from_id(&s, state == quest_state_ready ? 1091 : 1090);
  draw_centred(&s, x0 + 36.0f * u, 64.0f * u, y0 + 63.0f * u + (9.0f * u - 16.0f * ts) / 2.0f, white);
  const int32_t reward = quest_get_reward_item_class(quest);
  if (state == quest_state_ready) {
    const bool has_reward = reward != -1;
    if (has_reward) {
      safestring_create_from_id(&s, 1089);
      draw_centred(&s, column, column_width, y0 + 2.25f * E, green);
      // Cleared so that an item class outside the table draws an empty name rather than the
      // heading text again.
      s = safestring{};
      if (item_definitions && reward >= 0 && reward < num_item_definitions)
        safestring_create_from_id(&s, (uint32_t)item_definitions[reward].display_string);
      draw_centred(&s, column, column_width, y0 + 28.0f * u + 3.0f * E, white);
    }
    const bool has_text = row->complete_text != -1;
    // With a reward the text moves down to clear the icon and the item's name. At text scale 1 the
    // icon covers 80 to 144 below the panel's top, the name starts at 160 and the text at 184
    // instead of 112.
    if (has_text)
      ui_quest_draw_text(1, row->complete_text, column, has_reward ? y0 + 28.0f * u + 4.5f * E : y0 + 28.0f * u,
                         column_width, green);
    if (!row->hidden) {
      float y = has_text ? y0 + 9.0f * u + 1.5f * E : y0 + 28.0f * u;
      if (has_reward) y += 4.0f * E + 8.0f * ts * ui_scale;
      safestring_create_from_id(&s, 1088);
      draw_centred(&s, column, column_width, y, green);
    }
    safestring_create_from_id(&s, (uint32_t)row->title);
    draw_centred(&s, column, column_width, has_reward ? y0 + E : y0 + 9.0f * u, yellow);
  } else {
    // Each block starts at the y the previous one returned, so a longer text pushes the objectives
    // down.
    float y = std::floor(ui_quest_draw_text(0, row->text, column, y0 + 9.0f * u, column_width, white));
    const uint8_t bits = player_get_quest_objectives(player, (uint32_t)quest);
    for (int32_t n = 0; n < std::clamp(row->num_objectives, 0, 3); n++) {
      const bool done = (bits & (1u << n)) != 0;
      ui_add_polys(column, y, column + 18.0f * ts, y + 15.0f * ts, &ui_uv_boxes[done ? piece_box_ticked : piece_box],
                   white);
      // The box takes 9 units and the text 111, together the column's 120.
      y = ui_quest_draw_text(0, quest_get_objective_text(quest, n), column + 9.0f * u, y, 111.0f * u,
                             done ? green : white);
    }
  }
  // Copied out before the reward is built, because the icon reuses the same vertex list for a
  // model with another material.
  ui_copy_verts_to_model(quest_panel_model, max_quest_panel_vertices, "num_ui_verts <= max_quest_panel_vertices");
  if (controller_is_active()) {
    safestring_create_from_id(&s, 3739);
    const wchar16 glyph[2] = {(wchar16)(get_ps_special_char(6) < 0 ? 0xFFFF : get_ps_special_char(6)), 0};
    safestring_concat_str(&s, glyph);
    ui_font_draw_outline_string(8.0f, (float)screen_size.y - 48.0f, &s, white, 2.0f, true);
  }
  if (reward != -1) {
    const box *uvs = item_class_get_icon_uvs(reward);
    if (uvs) {
      const float icon = 16.0f * u, ix = column + (column_width - icon) / 2.0f, iy = y0 + (56.0f * u - icon) / 2.0f;
      num_ui_verts = 0;
      ui_add_polys(ix, iy, ix + icon, iy + icon, uvs, white);
      // The model receives one icon's vertices, so the count must match exactly; otherwise nothing
      // is added. The counter then returns to 0 so that no later drawing picks the icon up.
      if (KVT_ASSERT_TEXT(num_ui_verts == max_quest_reward_vertices, "num_ui_verts == max_quest_reward_vertices") &&
          quest_reward_model != invalid_id)
        vro_model_add_vertices(quest_reward_model, num_ui_verts, ui_verts);
      num_ui_verts = 0;
    }
  }
}

}  // namespace

void ui_quest_image_init() {
  // The handles are overwritten without being freed, so this has to come before ui_quest_init
  // creates the models.
  quest_panel_model = quest_reward_model = invalid_id;
  for (quest_ui_data &q : quest_ui) {
    q = quest_ui_data{};
    q.pulse_scale = 2.5f;
    q.pulse_step = 0.025f;
  }
}

void ui_quest_init() {
  vro_model_safe_new(&quest_panel_model, ui_gfx.ui_material, max_quest_panel_vertices);
  vro_model_safe_new(&quest_reward_model, ui_gfx.item_icon_material, max_quest_reward_vertices);
  for (quest_ui_data &q : quest_ui) {
    q.state = quest_ui_state_none;
    q.num_active_quests = 0;
    q.pulse_scale = 2.5f;
    q.pulse_step = 0.025f;
  }
}

void ui_quest_free() {
  vro_model_safe_free(&quest_panel_model);
  vro_model_safe_free(&quest_reward_model);
}

void ui_quest_pulse_step() {
  quest_ui_data &q = current();
  q.pulse_scale += q.pulse_step;
  // The direction turns at either end: at 0.025 a step the scale needs about 20 steps from 2.5 to
  // 3.0 and as many back. Just the current client's pulse moves.
  if (q.pulse_scale >= 3.0f || q.pulse_scale <= 2.5f) q.pulse_step = -q.pulse_step;
}

int32_t ui_quest_dialog_state() { return current().state; }

void ui_quest_update_list(bool reset) {
  quest_ui_data &q = current();
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  uint32_t list[max_quest_states] = {};
  int32_t count = 0;
  player_get_active_quest_list(player, list, &count);
  // Quests beyond max_listed_quests are dropped here, so the new and ready flags below do not
  // reflect them either.
  count = std::clamp(count, 0, max_listed_quests);
  q.num_active_quests = count;
  for (int32_t i = 0; i < count; i++) q.active_quests[i] = (int32_t)list[i];
  if (reset) q.current_index = 0;
  q.has_new_quest = q.has_ready_quest = false;
  for (int32_t i = 0; i < count; i++) {
    const int32_t s = state_of(player, q.active_quests[i]);
    q.has_new_quest = q.has_new_quest || s == quest_state_new_;
    q.has_ready_quest = q.has_ready_quest || s == quest_state_ready;
  }
}

// Brings up the button, or hides it when no quest is active. It does not remove a dialog window,
// so ui_quest_dialog_close does that and sets the state to none before calling.
void quest_button_activate() {
  ui_quest_update_list(true);
  quest_ui_data &q = current();
  if (q.num_active_quests == 0) {
    quest_button_hide();
    return;
  }
  if (q.state == quest_ui_state_button) return;
  q.state = quest_ui_state_button;
  place_button(q);
}

// With the dialog open this refreshes the list and returns to its first quest, leaving the windows
// alone.
void ui_quest_refresh() {
  ui_quest_update_list(true);
  if (current().state == quest_ui_state_none) quest_button_activate();
}

void quest_button_hide() {
  quest_ui_data &q = current();
  if (q.state == quest_ui_state_button) ui_core_window_remove(quest_button_window_id);
  if (q.state == quest_ui_state_dialog) {
    ui_core_window_remove(quest_dialog_window_id);
    // Balances the game_start_ui_state made when the dialog opened.
    game_end_ui_state();
  }
  q.state = quest_ui_state_none;
  q.num_active_quests = 0;
}

// Keeps the click box on the icon when the view size, the buttons above it or the new-quest marker
// change its place.
void quest_button_move() {
  quest_ui_data &q = current();
  if (q.state != quest_ui_state_button) return;
  const int32_t b = round_px(20.0f * ui_scale_x3);
  ui_core_window_move(quest_button_window_id, ui_view_width() - b - 8, (int32_t)button_top((float)b, q.has_new_quest));
}

void ui_quest_open() {
  quest_ui_data &q = current();
  if (q.state == quest_ui_state_dialog) return;
  // The click handler picks from the list without refreshing it, so the list must be filled first.
  ui_quest_update_list(true);
  if (q.num_active_quests > 0)
    quest_button_left_clicked(quest_button_id, false);
  else
    quest_button_hide();
}

void ui_quest_dialog_close() {
  quest_ui_data &q = current();
  if (q.state != quest_ui_state_dialog) return;
  ui_core_window_remove(quest_dialog_window_id);
  q.state = quest_ui_state_none;  // so that the button is placed again
  // This refreshes the list and may find it empty. The state is already none by then, so
  // quest_button_hide does not end the interface state a second time.
  quest_button_activate();
  ui_panel_release_controller_focus();
  game_end_ui_state();
}

// Also called directly by ui_quest_open, when the button's window may not be there. It expects a
// filled list, as it does not refresh it.
void quest_button_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == quest_button_id, "button_id == quest_button_id")) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  quest_ui_data &q = current();
  close_other_panels();
  ui_core_window_remove(quest_button_window_id);
  q.state = quest_ui_state_dialog;
  pick_current(q, player);
  const float u = 4.0f * text_scale();
  const int32_t w = round_px(136.0f * u), h = round_px(76.0f * u);
  const int32_t left = (ui_view_width() - w) / 2, top = (screen_size.y - h) / 2;
  const window_definition_data window{quest_dialog_window_id, left, top, left + w, top + h, nullptr};
  ui_core_window_add(&window);
  const int32_t by = round_px(63.0f * u), nine = round_px(9.0f * u);
  ui_panel_button(&q.ok_button, quest_dialog_window_id, quest_ok_id, round_px(36.0f * u), by, round_px(64.0f * u), nine,
                  quest_ok_left_clicked);
  ui_panel_button(&q.prev_button, quest_dialog_window_id, quest_prev_id, round_px(4.0f * u), by, nine, nine,
                  quest_prev_clicked);
  ui_panel_button(&q.next_button, quest_dialog_window_id, quest_next_id, round_px(123.0f * u), by, nine, nine,
                  quest_next_clicked);
  // Set after ui_panel_button, which clears each record. The row reads previous, OK, next, and
  // does not wrap round at its ends.
  q.ok_button.neighbour_left = &q.prev_button;
  q.ok_button.neighbour_right = &q.next_button;
  q.prev_button.neighbour_right = &q.ok_button;
  q.next_button.neighbour_left = &q.ok_button;
  ui_core_button_add(&q.ok_button);
  ui_core_button_add(&q.prev_button);
  ui_core_button_add(&q.next_button);
  channel_play(sound_ui_click, 1.0f);
  // Comes after the buttons are added, since the cursor is moved onto the OK button.
  ui_panel_take_controller_focus(&q.ok_button);
  game_start_ui_state();
}

// Accepts a new quest, completes a ready one, or just closes the dialog for a quest being worked
// on. After accepting, the dialog stays open while another new quest is listed; after completing,
// while any quest is left. In both cases pick_current chooses what is shown next.
void quest_ok_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == quest_ok_id, "button_id == quest_ok_id")) return;
  quest_ui_data &q = current();
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  if (!KVT_ASSERT(q.current_index >= 0 && q.current_index < q.num_active_quests)) return;
  const int32_t quest = q.active_quests[q.current_index];
  if (!quest_row(quest)) return;
  const int32_t state = state_of(player, quest);
  if (state == quest_state_new_) {
    quest_set_active(quest);
    // The quest's state has just changed, so the list and flags are rebuilt before has_new_quest
    // is tested.
    ui_quest_update_list(true);
    if (!q.has_new_quest)
      ui_quest_dialog_close();
    else
      pick_current(q, player);
  } else if (state == quest_state_ready) {
    quest_complete_ok(quest);
    ui_quest_update_list(true);
    if (q.num_active_quests == 0) {
      ui_quest_dialog_close();
      quest_button_hide();
    } else {
      pick_current(q, player);
    }
  } else {
    ui_quest_dialog_close();
  }
  channel_play(sound_ui_click, 1.0f);
}

void quest_prev_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == quest_prev_id, "button_id == quest_prev_id")) return;
  quest_ui_data &q = current();
  // Stops at the first quest instead of wrapping to the last.
  if (q.num_active_quests > 1 && q.current_index > 0) q.current_index--;
}

void quest_next_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == quest_next_id, "button_id == quest_next_id")) return;
  quest_ui_data &q = current();
  if (q.num_active_quests > 1 && q.current_index < q.num_active_quests - 1) q.current_index++;
}

// Handles the codes that stand for keys and glyphs. False means nothing was written, and
// ui_quest_draw_text then keeps the "#" and its letter for the wrapping pass, which deals with
// line breaks and colours.
bool ui_quest_expand_code(char16_t code, wchar16 *out, int32_t *length) {
  switch (code) {
    case u'b':
      append_glyph(out, length, controller_glyph_set == glyph_set_playstation ? 138 : 134);
      return true;
    case u'k': {
      safestring s{};
      safestring_create_from_id(&s, controller_is_active() ? 3774 : 3773);
      append(out, length, s.text);
      return true;
    }
    case u'l':
      append_glyph(out, length, get_ps_special_char(7));
      return true;
    case u'm':
      append_glyph(out, length, get_ps_special_char(6));
      return true;
    case u'o':
      append_char(out, length, ui_key_name(config.key_interact));
      return true;
    case u'p':
      append_char(out, length, ui_key_name(config.key_crafting));
      return true;
    case u'v':
      append_char(out, length, ui_key_name(config.key_survival));
      return true;
    case u'z':
      append_char(out, length, ui_key_name(config.key_sleep));
      return true;
    default:
      return false;
  }
}

// Works in two passes: first the key codes are expanded into one buffer, then that buffer is
// wrapped and drawn. Expanding first lets the wrapping measure the real key names. With 10-pixel
// characters and a width of 100, "aaaa bbbbbb cc" reaches 100 at the fifth b, so "aaaa" is drawn
// and "bbbbbb cc" follows on the next line.
float ui_quest_draw_text(int32_t mode, int32_t string_id, float left, float y, float width, uint32_t colour) {
  safestring source{};
  safestring_create_from_id(&source, (uint32_t)string_id);
  wchar16 text[max_quest_text + 1] = {};
  int32_t length = 0;
  if (mode == 2) append_char(text, &length, "- ");
  const int32_t n = std::clamp(source.length, 0, max_string_size - 1);
  for (int32_t i = 0; i < n && length < max_quest_text; i++) {
    // A "#" at the very end has no letter after it and is copied as it is.
    if (source.text[i] == u'#' && i + 1 < n && ui_quest_expand_code(source.text[i + 1], text, &length)) {
      i++;
      continue;
    }
    text[length++] = source.text[i];
  }
  text[length] = 0;
  const float scale = text_scale(), line_height = 16.0f * scale + 4.0f * ui_scale;
  wchar16 line[max_quest_text + 1] = {};
  int32_t line_length = 0, break_at = 0, resume = 0;
  float running = 0.0f;
  auto new_line = [&]() {
    line_length = break_at = 0;
    running = 0.0f;
    y += line_height;
  };
  // There is no step in the loop header because each branch moves i itself. A character that does
  // not fit is left in place and measured again on the next line.
  for (int32_t i = 0; i < length;) {
    const wchar16 ch = text[i];
    if (ch == u'#' && i + 1 < length) {
      const wchar16 code = text[i + 1];
      if (code == u'n') {
        // Drawn even when empty, so two breaks in a row leave a blank line.
        draw_line(mode, line, line_length, left, y, width, colour);
        new_line();
      } else {
        // A line is drawn in a single colour, the one in force when it is finished, so a code in
        // mid-line also colours the words before it. Unknown letters are skipped along with their
        // "#".
        if (code == u'r') colour = 0xFFFF0000u;
        if (code == u'w') colour = 0xFFFFFFFFu;
        if (code == u'y') colour = 0xFFFFFF00u;
        if (code == u'c') colour = 0xFF00FFFFu;
        // A colour code is also a place where the line may break, with the next line starting
        // after the code.
        if (line_length > 0) {
          break_at = line_length;
          resume = i + 2;
        }
      }
      i += 2;
      continue;
    }
    running += char_width(ch) * scale;
    // The first character of a line is accepted whatever its width, so the loop moves on even in a
    // very narrow column.
    if (running < width || line_length == 0) {
      if (ch == u' ' && line_length > 0) {
        // The line would end before the space and the next begin after it, so the space at a break
        // is not drawn.
        break_at = line_length;
        resume = i + 1;
      }
      line[line_length++] = ch;
      i++;
      continue;
    }
    // If the space itself does not fit, the whole line so far is kept and the space dropped.
    if (ch == u' ') {
      break_at = line_length;
      resume = i + 1;
    }
    if (break_at > 0) {
      draw_line(mode, line, break_at, left, y, width, colour);
      i = resume;
    } else {
      // A word wider than the column: it is cut before this character.
      draw_line(mode, line, line_length, left, y, width, colour);
    }
    new_line();
  }
  // Text that is empty or ends in a line break has nothing left here, so y is not moved again.
  if (line_length > 0) {
    draw_line(mode, line, line_length, left, y, width, colour);
    y += line_height;
  }
  return y;
}

// x is the right edge the lines are aligned to. The result is the y below what was drawn, or y
// unchanged when nothing was.
float draw_map_status_lines(float x, float y) {
  if (!map_mode()) return y;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return y;
  if (!KVT_ASSERT_TEXT(player_get_pcd(player), "pcd")) return y;
  int32_t count = 0;
  const int32_t status = player_get_map_status(&count);
  const map_row &r = map_rows[game_globals.difficulty - 4];
  const float line = 20.0f * text_scale();
  safestring s{};
  if (status == -1) return y;
  // Status 1 and 3 replace the heading and the count with a single line.
  if (status == 1 || status == 3) {
    safestring_create_from_id(&s, (uint32_t)(status == 1 ? r.reached : r.done));
    draw_right(&s, x, y, yellow);
    return y + line;
  }
  safestring_create_from_id(&s, (uint32_t)r.heading);
  draw_right(&s, x, y, lime);
  safestring_create_from_id(&s, 4044);
  // The count is shown for status 0; other values reaching this point show 0. On difficulty 5 with
  // a count of 120, string 4044 is followed by "120/350".
  safestring_concat_int(&s, status == 0 ? count : 0);
  safestring_concat_charstr(&s, "/");
  safestring_concat_int(&s, r.goal);
  draw_right(&s, x, y + line, white);
  return y + 2.0f * line;
}

void ui_quest_draw() {
  // Both models are emptied before the state is looked at, so a dialog or button that has gone
  // leaves nothing behind.
  if (quest_panel_model != invalid_id) vro_model_reset_vertices(quest_panel_model);
  if (quest_reward_model != invalid_id) vro_model_reset_vertices(quest_reward_model);
  num_ui_verts = 0;
  quest_ui_data &q = current();
  switch (q.state) {
    case quest_ui_state_dialog:
      draw_quest_panel(q);
      break;
    case quest_ui_state_button:
      draw_quest_button(q);
      break;
    case quest_ui_state_none:
      // With the button shown, draw_quest_button adds the map lines below its list; here they are
      // drawn alone, using the icon's geometry to start at the height the list would have.
      if (map_mode()) {
        float left = 0.0f, top = 0.0f, size = 0.0f;
        draw_map_status_lines(view_width() - 16.0f, list_top(icon_geometry(q, &left, &top, &size)));
      }
      break;
    default:
      KVT_ASSERT_TEXT(false, "quest_ui[ client_id ].state == quest_ui_state_dialog");
  }
}
