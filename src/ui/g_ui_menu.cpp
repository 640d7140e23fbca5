// In-game list menus: the per-client record, its layout, pointer and controller handling, its
// drawing and the choices of the utility and town-transfer menus.
#include "ui/g_ui_menu.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "items/g_items_create.h"
#include "native/native_platform.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_experience.h"
#include "player/g_player_porting.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/ui_local.h"
#include "units/g_client.h"

// Runs one list menu per client, kept in the menu array and reached through current_menu for the
// client being served. An opener fills the title, entries and callback and then calls
// ui_menu_start, which picks a tip and sets the first selection. Pointer, key and controller
// handlers only move menu_selection. ui_menu_select turns that selection into an entry id and
// hands it to the callback, which is expected to close the menu. Drawing collects the bars in the
// shared alpha vertex buffer and copies them to menu_model at the end, while text goes straight to
// the font functions.
KVT_STATE menu_data menu[4];
KVT_STATE uint32_t menu_material;
KVT_STATE uint32_t menu_model;
// Per client: the achievement banner state its menu paused (0 none).
KVT_STATE int32_t menu_paused_banner_state[4];

namespace {

// A menu whose title is this string id gets a red title in ui_menu_draw; other titles are white.
constexpr int32_t title_red_id = 74;
constexpr int32_t tip_lead_string = string_id_tip_lead;
constexpr int32_t first_tip_string = string_id_tip_map;

// clang-format off
enum utility_entry : int32_t {
  utility_resume = 0, utility_inventory = 1, utility_crafting = 2, utility_quests = 3, utility_level_up = 4,
  utility_survival = 5, utility_story = 6, utility_achievements = 7, utility_map = 8, utility_recall = 9,
  utility_main_menu = 10,
};
// Indexed by utility_entry, so both lists must keep the same order and length;
// ui_init_utility_menu uses the index as the entry id.
constexpr int32_t utility_strings[max_menu_entries] = {66, 3722, 3723, 3724, 3726, 3727, 3728, 3826, 3777, 3729, 3731};
// clang-format on

menu_data &current_menu() { return menu[ui_client_index()]; }

// Guards the input and drawing functions: a closed or empty menu is reported and the caller
// returns. The size check also protects ui_menu_up, which would otherwise wrap to index -1.
bool menu_shown(const menu_data &m) {
  return KVT_ASSERT_TEXT(m.menu_active, "menu[ client_id ].menu_active") &&
         KVT_ASSERT_TEXT(m.menu_list_size > 0, "menu[ client_id ].menu_list_size > 0");
}

void click() { channel_play(sound_ui_click, 1.0f); }

float small_scale() { return ui_scale_metrics[1]; }
float top_y() { return 128.0f * ui_scale; }

// Overwrites all the slots, not just the used ones, so that a shorter menu opened after a longer
// one leaves no old ids behind its last entry.
void clear_entries(menu_data &m) {
  for (menu_entry_data &e : m.menu_list) e = menu_entry_data{-1, -1};
  m.menu_list_size = 0;
}

// Centres by measuring the text at the scale it is drawn with: in a view 1280 wide, a text of 300
// pixels starts at x = 490.
void draw_centred(float y, int32_t string_id, uint32_t colour, float scale, bool outlined) {
  safestring text{};
  safestring_create_from_id(&text, (uint32_t)string_id);
  const float x = ((float)ui_view_width() - ui_font_pixel_strlen(&text, scale)) / 2.0f;
  if (outlined)
    ui_font_draw_outline_string(x, y, &text, colour, scale, false);
  else
    ui_font_draw_string(x, y, &text, colour, scale, false);
}

void alpha_quad(float x0, float y0, float x1, float y1, uint32_t colour) {
  vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float, float) { alpha_ui_add_vert(x, y, 0.0f, colour); });
}

void draw_tip(const menu_data &m) {
  const float s = small_scale();
  safestring text{};
  safestring_create_from_id(&text, tip_lead_string);
  // Tips are found by offset, so the tip strings must keep consecutive ids from first_tip_string
  // on, one for each of the num_menu_tips indices.
  safestring_concat_from_id(&text, (uint32_t)(first_tip_string + m.menu_tip_index));
  // The first two tips end with the key the player has set for the action; a key of 0 counts as
  // unset and the tip is shown without it.
  if (m.menu_tip_index == 0 && config.key_minimap != 0) safestring_concat_key(&text, config.key_minimap, true);
  if (m.menu_tip_index == 1 && config.key_recharge != 0) safestring_concat_key(&text, config.key_recharge, true);
  const float w = ui_font_pixel_strlen(&text, s);
  const float x = ((float)ui_view_width() - w) / 2.0f;
  alpha_quad(x - 32.0f, 0.0f, x + w + 32.0f, 20.0f * s, 0xFF000000u);
  ui_font_draw_string(x, 4.0f, &text, 0xFFE7D7ABu, s, false);
}

void draw_glyph(float y, const safestring *glyph, uint32_t colour) {
  const float v = (float)ui_view_width();
  ui_font_draw_string(3.0f * v / 4.0f + 4.0f, y - small_scale(), glyph, colour, small_scale(), true);
}

// One entry; false when the record is broken (the drawing ends).
bool draw_entry(const menu_data &m, int32_t i, bool pad) {
  const menu_entry_data &e = m.menu_list[i];
  // An id of -1 marks an unused slot, so meeting one below menu_list_size means the list and its
  // size disagree.
  if (!KVT_ASSERT_TEXT(e.entry_id != -1, "menu[ client_id ].menu_list[i].entry_id != invalid_id")) return false;
  if (!KVT_ASSERT_TEXT(e.string_id != -1, "menu[ client_id ].menu_list[ i ].string_id != invalid_id")) return false;
  const float s = small_scale(), v = (float)ui_view_width(), y = ui_menu_entry_y(i);
  if (i == m.menu_selection) {
    alpha_quad(v / 4.0f, y, 3.0f * v / 4.0f, y + 16.0f * s, 0xFFFFFFFFu);
    draw_centred(y, e.string_id, 0xFF000000u, s, false);
    // The glyphs mirror ui_menu_controller_button: entry 0 is the one the back button reaches, the
    // others are chosen with accept.
    if (pad) draw_glyph(y, i == 0 ? &controller_back_glyph : &controller_accept_glyph, 0xFFFFFFFFu);
    return true;
  }
  // With a controller, entry 0 keeps a dim bar and the back glyph even when it is not selected,
  // because the back button works from any entry.
  if (pad && i == 0) {
    alpha_quad(v / 4.0f, y, 3.0f * v / 4.0f, y + 16.0f * s, 0xFF404040u);
    draw_glyph(y, &controller_back_glyph, 0xFF808080u);
  }
  draw_centred(y, e.string_id, 0xFFFFFFFFu, s, true);
  return true;
}

void copy_alpha_verts() {
  // A draw queues at most two bars: the tip and the selection without a controller, or the
  // selection and entry 0 with one. Another bar needs a fresh look at num_highlight_vertices.
  if (KVT_ASSERT_TEXT(num_alpha_ui_verts <= num_highlight_vertices, "num_alpha_ui_verts <= num_highlight_vertices") &&
      menu_model != invalid_id && num_alpha_ui_verts > 0)
    vro_model_add_vertices(menu_model, num_alpha_ui_verts, alpha_ui_verts);
  num_alpha_ui_verts = 0;
}

// The record passed in must be the current client's, since ui_menu_select looks up the current
// menu itself.
void choose_entry(menu_data &m, int32_t index) {
  m.menu_selection = index;
  ui_menu_select();
}

// The utility menu's end: the pause state is left and the menu closed.
bool game_end_utility_menu() {
  client_data *c = game_globals.client;
  // In any other state the menu stays open, and the false result makes utility_menu_select drop
  // the chosen entry.
  if (!KVT_ASSERT_TEXT(c && c->game_state == game_state_menu_paused,
                       "game_globals.client->game_state == game_state_menu_paused"))
    return false;
  KVT_ASSERT_TEXT(ui_menu_is_active(), "ui_menu_is_active()");
  ui_menu_close();
  // The state saved in paused_state comes back before the chosen entry runs, so panels and recall
  // start from the resumed game, not from the paused menu.
  c->game_state = c->paused_state;
  if (c->game_state == game_state_playing) player_update_cursor_follow();
  return true;
}

void run_utility_entry(int32_t entry_id) {
  switch (entry_id) {
    case utility_inventory:
      ui_toggle_inventory();
      break;
    case utility_crafting:
      // Crafting needs the inventory open first; an inventory that is already open must not be
      // toggled, as that would close it.
      if (!ui_inventory_open()) ui_toggle_inventory();
      ui_crafting_toggle();
      break;
    case utility_quests:
      ui_quest_open();
      break;
    case utility_level_up:
      level_up_button_left_clicked(5100, false);
      break;
    case utility_survival:
      ui_survival_panel_toggle();
      break;
    case utility_story:
      ui_story_log_activate();
      break;
    case utility_achievements:
      ui_achievement_panel_toggle();
      break;
    case utility_map:
      ui_map_toggle();
      break;
    case utility_recall:
      player_attempt_recall();
      break;
    case utility_main_menu:
      game_return_to_mainmenu();
      break;
    // utility_resume and the -1 of an empty selection end here: the menu has already been closed
    // by then, so nothing else is needed.
    default:
      break;
  }
}

// Picks the entry most likely wanted, first match wins: quest news, then level-up, then survival,
// then recall, and inventory as the fallback. The result may be an entry that the menu left out,
// which ui_utility_menu_default_selection has to cope with.
int32_t utility_default_entry() {
  const quest_ui_data &q = quest_ui[ui_client_index()];
  if (q.state == quest_ui_state_button && (q.has_new_quest || q.has_ready_quest)) return utility_quests;
  if (level_up_popup_mode() == 1) return utility_level_up;
  if (ui_survival_panel_mode() == 1) return utility_survival;
  unit *player = player_get_unit();
  // Recall is not suggested in world 0 at y below 320, even with a homestone; it can still be
  // chosen from the list by hand.
  if (player && player_has_homestone(false) && !(player->world_id == 0 && player->position.y < 320.0f))
    return utility_recall;
  return utility_inventory;
}

}  // namespace

void ui_menu_init() {
  for (menu_data &m : menu) {
    m = menu_data{};
    clear_entries(m);
    m.menu_title_id = m.menu_subtitle_id = -1;
    m.menu_selection = 0;
    m.menu_tip_index = -1;
  }
  for (int32_t &b : menu_paused_banner_state) b = 0;
  // The material comes first because the model is created with its handle; ui_menu_free goes the
  // other way round.
  vro_material_safe_new(&menu_material, material_type_alpha_ui, invalid_id, 4);
  vro_model_safe_new(&menu_model, menu_material, num_highlight_vertices);
}

void ui_menu_free() {
  vro_model_safe_free(&menu_model);
  vro_material_safe_free(&menu_material);
}

bool ui_menu_is_active() { return current_menu().menu_active != 0; }

// The checks come before any write, so a refused call leaves the current record as it was. Entry
// ids are simply positions: with entries {66, 70} the callback receives 0 for string 66 and 1 for
// string 70.
void ui_init_menu(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                  void (*choice)(client_data *client, int32_t entry)) {
  if (!KVT_ASSERT_TEXT(entries, "menu_strings")) return;
  if (!KVT_ASSERT_TEXT(num_entries >= 1, "num_entries >= 1")) return;
  if (!KVT_ASSERT_TEXT(num_entries <= max_menu_entries, "num_entries <= max_menu_entries")) return;
  menu_data &m = current_menu();
  m.menu_title_id = title;
  m.menu_subtitle_id = subtitle;
  clear_entries(m);
  for (int32_t i = 0; i < num_entries; i++) m.menu_list[i] = menu_entry_data{i, entries[i]};
  m.menu_list_size = num_entries;
  m.menu_select_callback = choice;
  // The start comes last because it places the selection, and for that it needs the finished list
  // and subtitle.
  ui_menu_start(game_globals.client);
}

// Only appends and does not open the menu. The entry id is what the callback receives and need not
// match the position in the list.
void add_menu_entry(uint32_t client_index, int32_t entry_id, int32_t string_id) {
  if (!KVT_ASSERT_TEXT(client_index < max_clients, "client_id < max_clients")) return;
  menu_data &m = menu[client_index];
  if (!KVT_ASSERT_TEXT(m.menu_list_size < max_menu_entries, "menu[ client_id ].menu_list_size < max_menu_entries"))
    return;
  m.menu_list[m.menu_list_size++] = menu_entry_data{entry_id, string_id};
}

void ui_menu_start(client_data *) {
  const int32_t banner = ui_achievement_banner_state();
  // Only a banner in states 1 to 3 is paused and remembered; the stored value tells ui_menu_close
  // that there is one to resume.
  if (banner >= 1 && banner <= 3) {
    menu_paused_banner_state[ui_client_index()] = banner;
    achievement_banner_pause();
  }
  if (ui_map_state(ui_client_index()) != 3) ui_map_set_state(ui_client_index(), 0);
  ui_clear_popup();
  ui_clear_hover();
  menu_data &m = current_menu();
  // Cleared before ui_menu_mousemove runs, so an entry already under the pointer counts as newly
  // selected and clicks.
  m.menu_selection = -1;
  m.menu_active = 1;
  const int32_t previous = m.menu_tip_index;
  // Draws again until the tip differs from the last one, which ends only because there is more
  // than one tip. Before the first menu the previous index is -1, so the first draw is accepted.
  do {
    m.menu_tip_index = KVT_RAND() % num_menu_tips;
  } while (m.menu_tip_index == previous);
  m.menu_tip_countdown = 10;
  m.menu_tip_time = KVT_native_ticks();
  if (controller_is_active()) {
    m.menu_selection = 0;
    controller_set_left_mode(3);
    ui_menu_snap_cursor();
  } else {
    ui_menu_mousemove();
  }
}

void ui_menu_close() {
  menu_data &m = current_menu();
  m.menu_active = 0;
  clear_entries(m);
  if (menu_model != invalid_id) vro_model_reset_vertices(menu_model);
  if (controller_is_active()) controller_set_left_mode(0);
  int32_t &paused = menu_paused_banner_state[ui_client_index()];
  // Cleared after the resume, so closing again does not resume the banner a second time.
  if (paused != 0) {
    achievement_banner_resume();
    paused = 0;
  }
}

// Shared by drawing, hit testing and cursor placement, so they agree on where a row is. With
// ui_scale 1, a small scale of 2 and no subtitle, row 0 is at 128 + 80 = 208 and row 2 at 208 + 2
// * 64 = 336; a subtitle moves every row down by 48.
float ui_menu_entry_y(int32_t i) {
  const menu_data &m = current_menu();
  const float s = small_scale();
  float y0 = top_y() + 80.0f;
  if (m.menu_subtitle_id != -1) y0 += 16.0f * (s + 1.0f);
  return y0 + (float)i * 16.0f * (s + 2.0f);
}

void ui_menu_up() {
  menu_data &m = current_menu();
  if (!menu_shown(m)) return;
  // Going up from entry 0 or from no selection wraps to the last entry.
  m.menu_selection = m.menu_selection <= 0 ? m.menu_list_size - 1 : m.menu_selection - 1;
  click();
}

void ui_menu_down() {
  menu_data &m = current_menu();
  if (!menu_shown(m)) return;
  // Going down from the last entry or from no selection lands on entry 0.
  m.menu_selection = (m.menu_selection < 0 || m.menu_selection >= m.menu_list_size - 1) ? 0 : m.menu_selection + 1;
  click();
}

bool ui_menu_mousemove() {
  menu_data &m = current_menu();
  // Only the height is compared, so the pointer may be anywhere across the row. A band is 16
  // pixels shorter than the row distance: at scale 2 row 0 covers 208 up to but not including 256,
  // and 256 to 271 belongs to no entry.
  const float y = (float)cursor_positions[ui_client_index()].y, band = 16.0f * (small_scale() + 1.0f);
  int32_t under = -1;
  for (int32_t i = 0; i < m.menu_list_size && under < 0; i++) {
    const float yi = ui_menu_entry_y(i);
    if (yi <= y && y < yi + band) under = i;
  }
  const int32_t previous = m.menu_selection;
  m.menu_selection = under;
  // Clicks only when the pointer reaches a different entry, not on each move within one; leaving
  // the rows is silent.
  if (under >= 0 && under != previous) click();
  return under >= 0;
}

void ui_menu_snap_cursor() {
  const menu_data &m = current_menu();
  const int32_t i = m.menu_selection < 0 ? 0 : m.menu_selection;
  const int32_t x = ui_view_width() / 2;
  // Half a band below the row's top, rounded to the nearest pixel: 208 + 24 gives 232 at scale 2.
  // That lies inside the band, so a later ui_menu_mousemove finds the same entry.
  const int32_t y = (int32_t)std::floor(ui_menu_entry_y(i) + 8.0f * (small_scale() + 1.0f) + 0.5f);
  cursor_positions[ui_client_index()] = ivector2d{x, y};
  ui_core_mousemove(x, y);
}

void ui_menu_select() {
  menu_data &m = current_menu();
  click();
  if (!KVT_ASSERT_TEXT(m.menu_select_callback, "menu[ client_id ].menu_select_callback")) return;
  // The id is read before the callback runs, because the callback may close the menu and clear the
  // list. Without a valid selection the callback gets -1 and must accept it.
  const int32_t entry =
      (m.menu_selection >= 0 && m.menu_selection < m.menu_list_size) ? m.menu_list[m.menu_selection].entry_id : -1;
  m.menu_select_callback(game_globals.client, entry);
}

void ui_menu_left_click() {
  if (!menu_shown(current_menu())) return;
  // The selection is taken again from the pointer, so a press chooses what lies under it and not
  // an entry reached by keys; a press between rows chooses nothing.
  if (ui_menu_mousemove()) ui_menu_select();
}

void ui_menu_controller_button(int32_t button, int32_t state) {
  menu_data &m = current_menu();
  if (!menu_shown(m) || state != 3) return;
  switch (button) {
    case 0:
      // No selection is chosen too: each callback treats it as its first, harmless choice.
      if (!(m.menu_selection == 0 && m.menu_list_size >= 2)) ui_menu_select();
      break;
    case 1:
      // Back takes two presses from another entry: the first moves to entry 0, the second chooses
      // it.
      if (m.menu_selection == 0) {
        ui_menu_select();
      } else {
        m.menu_selection = 0;
        click();
        ui_menu_snap_cursor();
      }
      break;
    case 6:
      // Chooses entry 0 at once, whatever is selected.
      choose_entry(m, 0);
      break;
    case 7:
      ui_menu_up();
      ui_menu_snap_cursor();
      break;
    case 8:
      ui_menu_down();
      ui_menu_snap_cursor();
      break;
    default:
      break;
  }
}

void ui_menu_draw() {
  menu_data &m = current_menu();
  if (!menu_shown(m)) return;
  if (menu_model != invalid_id) vro_model_reset_vertices(menu_model);
  num_alpha_ui_verts = 0;
  const bool pad = controller_is_active();
  const float s = small_scale();
  // The tip sits at the top of the view and gives way to the boss bar; with a controller it is not
  // drawn.
  if (!boss_bar_caption[ui_client_index()].boss_bar_shown && !pad) draw_tip(m);
  draw_centred(top_y(), m.menu_title_id, m.menu_title_id == title_red_id ? 0xFFFF0000u : 0xFFFFFFFFu, s + 1.0f, true);
  if (m.menu_subtitle_id != -1) draw_centred(top_y() + 16.0f * (s + 1.0f), m.menu_subtitle_id, 0xFF808080u, s, false);
  for (int32_t i = 0; i < m.menu_list_size; i++) {
    if (!draw_entry(m, i, pad)) {
      // A broken entry discards the queued bars; the model was reset above, so no old bars stay
      // either.
      num_alpha_ui_verts = 0;
      return;
    }
  }
  copy_alpha_verts();
}

void ui_init_utility_menu() {
  menu_data &m = current_menu();
  if (!KVT_ASSERT_TEXT(!m.menu_active, "!menu[ client_id ].menu_active")) return;
  m.menu_title_id = 65;
  m.menu_subtitle_id = -1;
  clear_entries(m);
  const uint32_t c = ui_client_index();
  for (int32_t id = 0; id < max_menu_entries; id++) {
    // Skipped entries make position and id differ: without points to spend, utility_survival has
    // id 5 but stands at index 4. Look entries up by entry_id, not by index.
    if (id == utility_level_up && player_get_leveling_points() <= 0) continue;
    if (id == utility_survival && game_is_dungeon_style()) continue;
    add_menu_entry(c, id, utility_strings[id]);
  }
  m.menu_select_callback = utility_menu_select;
  ui_menu_start(game_globals.client);
  // Has to follow ui_menu_start, which sets a selection of its own that this one replaces.
  ui_utility_menu_default_selection();
}

void ui_utility_menu_default_selection() {
  menu_data &m = current_menu();
  const int32_t wanted = utility_default_entry();
  // If the wanted entry is not in the list, the selection made by ui_menu_start stays.
  for (int32_t i = 0; i < m.menu_list_size; i++) {
    if (m.menu_list[i].entry_id != wanted) continue;
    m.menu_selection = i;
    ui_menu_snap_cursor();
    return;
  }
}

void utility_menu_select(client_data *, int32_t entry_id) {
  // Closing clears the list, but the id was passed by value and is still good for the call below.
  if (!game_end_utility_menu()) return;
  run_utility_entry(entry_id);
}

// The choice is ignored, so every entry, and also no selection, leads to the main menu.
void town_transfer_menu_select(client_data *, int32_t) {
  ui_menu_close();
  destroy_items();
  game_return_to_mainmenu();
}
