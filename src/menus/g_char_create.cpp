// Character creation (app mode 7): the page rules, the buttons of each page and the keys.
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "menus/g_character_create.h"
#include "menus/g_menu_common.h"
#include "menus/menus_local.h"
#include "player/g_player_gfx.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "units/g_game_globals.h"
#include "units/unit_defs.h"

// Holds each local player's name, look and class while characters are made, and turns clicks and
// keys into changes of them. The pages follow one another as race and class, look, name, style and
// town: a handler that leads on removes its page's buttons, sets cc_page and adds the next page's,
// and Back walks the chain the other way. Handlers work on the player selected by
// menu_player_count and keep the mode's other state in char_create_state. Style and town are asked
// of the first player alone; a later one is finished after the name. Changes of appearance end in
// player_update_texture, which refreshes the preview.
KVT_STATE safestring player_names[max_clients];
KVT_STATE player_look_data cc_looks[max_clients];
KVT_STATE int32_t player_classes[max_clients];
KVT_STATE char_create_state_data char_create_state;

// Maps the style button's position to a game style: position 1 selects style 2 and position 4
// selects style 1. index_of_style must stay the inverse, or the page would open on another style
// than the config holds.
const int32_t cc_style_order[num_game_styles] = {0, 2, 3, 4, 1};

namespace {

constexpr unsigned key_backspace = 8, key_enter = 13, key_escape = 27;
// The style button's position of each game style (the inverse of cc_style_order).
constexpr int32_t index_of_style[num_game_styles] = {0, 4, 1, 2, 3};

char_create_state_data &st() { return char_create_state; }
void play(uint32_t sound) { channel_play(sound, 1.0f); }

// The local player now choosing as an index 0..3; -1 (asserted) out of range.
int32_t chooser() {
  // menu_player_count is one-based, so 1 gives index 0. Callers test for -1 before they index the
  // player arrays.
  const int32_t c = game_globals.menu_player_count;
  return KVT_ASSERT_TEXT(c >= 1 && c <= max_clients, "menu_id < max_clients") ? c - 1 : -1;
}

// Steps a choice by delta within 0..count-1, wrapping at both ends.
int32_t wrap_step(int32_t value, int32_t delta, int32_t count) {
  // With no choices the tests below would turn a step down from 0 into -1, so 0 is returned first.
  if (count <= 0) return 0;
  value += delta;
  // An overshoot lands on the opposite end whatever its size, which is a true wrap only for steps
  // of one: with count 5, 4 + 1 gives 0 and 0 - 1 gives 4. A value that was already out of range
  // is pulled back in too.
  if (value >= count) return 0;
  if (value < 0) return count - 1;
  return value;
}

// Fills counts in the order head, skin colour, hair colour, hair choice. That differs from the
// order of the look buttons, so look_change and cc_random_look must pick by these indexes.
void look_counts(const player_look_data &look, int32_t counts[4]) {
  counts[0] = plrgfx_get_num_head_choices(&look);
  counts[1] = plrgfx_get_num_skin_colors(&look);
  counts[2] = plrgfx_get_num_hair_colors(&look);
  counts[3] = plrgfx_get_num_hair_choices(&look);
}

// Returns 0 for a count of zero or less, where the remainder would divide by zero; otherwise the
// result is below count.
int32_t random_below(int32_t count, int line) {
  if (count <= 0) return 0;
  return KVT_rand_at("g_char_create", line) % count;
}

void hover_reset() { st().char_create_hover_button_id = -1; }

void race_class_change(int32_t id, int32_t delta) {
  play(sound_ui_click);
  const int32_t p = chooser();
  if (p < 0) return;
  if (id == ccbtn_race_id) {
    cc_looks[p].race = wrap_step(cc_looks[p].race, delta, num_character_races);
    // The former choices were made for the old race. They are drawn again after the new race is
    // stored, because the counts are asked for this very look.
    cc_random_look(p);
    player_update_texture(&cc_looks[p], true);
  } else if (id == ccbtn_class_id) {
    player_classes[p] = wrap_step(player_classes[p], delta, num_character_classes);
  } else {
    KVT_ASSERT_TEXT(id == 0, "id == 0");
  }
}

// Steps one look choice; the overlay runs none (-1), 0 .. last, none.
void look_change(int32_t id, int32_t delta) {
  play(sound_ui_click);
  const int32_t p = chooser();
  if (p < 0) return;
  player_look_data &look = cc_looks[p];
  int32_t counts[4];
  look_counts(look, counts);
  // All four counts are checked before any step, so a look with an empty choice list is left
  // unchanged.
  if (!KVT_ASSERT(counts[0] > 0) || !KVT_ASSERT(counts[1] > 0) || !KVT_ASSERT(counts[2] > 0) ||
      !KVT_ASSERT(counts[3] > 0))
    return;
  // The case numbers are the look buttons' positions and must keep the order of look_text_ids,
  // which gives those buttons their captions.
  switch (id - ccbtn_look_start_id) {
    case 0:
      look.hair_choice = wrap_step(look.hair_choice, delta, counts[3]);
      break;
    case 1:
      look.hair_color = wrap_step(look.hair_color, delta, counts[2]);
      break;
    case 2:
      look.head_choice = wrap_step(look.head_choice, delta, counts[0]);
      break;
    case 3:
      look.skin_color = wrap_step(look.skin_color, delta, counts[1]);
      break;
    case 4:
      // Shifting by one lets wrap_step handle the -1 for no overlay. With 3 overlays the count is
      // 4: from 2, a step up makes 3 + 1 = 4, which wraps to 0 and is stored as -1; from -1, a
      // step down ends at 3 and is stored as 2.
      look.overlay_choice = wrap_step(look.overlay_choice + 1, delta, plrgfx_get_num_overlay_choices(&look) + 1) - 1;
      break;
    case 5:
      look.sex = wrap_step(look.sex, delta, num_sexes);
      break;
    default:
      KVT_ASSERT_TEXT(id == 0, "id == 0");
      return;
  }
  player_update_texture(&look, false);
}

// The choice goes straight into config.default_style, while the file is written later by
// style_okay or cc_do_town_okay. A step up from position 1 gives position 2, which stores style 3.
void style_step(int32_t id, int32_t delta) {
  play(sound_ui_click);
  if (id == ccbtn_style_id) st().cc_style_index = wrap_step(st().cc_style_index, delta, num_game_styles);
  config.default_style = cc_style_order[st().cc_style_index];
}

// The first player's account town and map state for the game start.
void set_world_defaults(int32_t p) { client[p].account_town = game_globals.uses_shared_town ? 0 : -1; }

// A later local player joins the first player's world: its character gets no world of its own,
// so when it is chosen later (alone or first) its load asks for a new world.
void set_player_no_world(int32_t p) { client[p].new_world = true; }

bool name_is_acceptable(int32_t p) { return player_names[p].length > 0; }

// While the timer runs, draw_name_strings shows the warning under the name; char_create_tick
// counts it down.
void refuse_name() {
  st().cc_name_warning_timer = cc_name_warning_ticks;
  play(sound_ui_refuse);
}

// The counts are equal for the last player only: of two players, the first goes on to the handover
// mode and the second to the intro.
void cc_finish_player() {
  const int32_t c = game_globals.menu_player_count;
  set_app_mode(c == game_globals.menu_total_players ? appmode_intro : appmode_handover);
}

// Both branches need the name buttons gone first. Index 0 continues with the style page; later
// players skip style and town, which are settings common to the game, and leave the mode from
// here.
void accept_name(int32_t p) {
  cc_remove_name_ok();
  set_world_defaults(p);
  if (p == 0) {
    st().cc_page = cc_page_style;
    cc_add_style_buttons();
  } else {
    set_player_no_world(p);
    play(sound_ui_click);
    hover_reset();
    cc_finish_player();
    return;
  }
  play(sound_ui_click);
  hover_reset();
}

// Shared by the OK button and the Enter key, so an empty name is refused the same way for both and
// the page stays open.
void name_okay() {
  const int32_t p = chooser();
  if (p < 0) return;
  if (!name_is_acceptable(p)) {
    refuse_name();
    return;
  }
  accept_name(p);
}

// A letter beyond max_character_name is dropped without a sound. The second array element is the
// zero that ends the string.
void append_letter(int32_t p, wchar16 letter) {
  if (player_names[p].length >= max_character_name) return;
  const wchar16 text[2] = {letter, 0};
  safestring_concat_str(&player_names[p], text);
}

// Leaves cc_lower_case alone, unlike the grid's delete button, since that flag only governs the
// on-screen letters.
void try_backspace() {
  const int32_t p = chooser();
  if (p < 0 || player_names[p].length == 0) return;
  safestring_truncate(&player_names[p], player_names[p].length - 1);
}

// cc_town_available decides whether a town page follows. Without one the shared town is switched
// off, and the config is saved here because cc_do_town_okay will not run.
void style_okay() {
  if (st().cc_town_available) {
    cc_remove_style_buttons();
    st().cc_page = cc_page_town;
    cc_add_town_buttons();
    play(sound_ui_click);
  } else {
    game_globals.uses_shared_town = false;
    config_file_save(&config);
    cc_finish_player();
  }
  hover_reset();
}

}  // namespace

// Draws skin, hair, sex and head anew, removes the overlay and zeroes the equipment looks, but
// keeps the race, which must be set beforehand. It does not touch the texture; callers follow it
// with player_update_texture.
void cc_random_look(int32_t p) {
  if (!KVT_ASSERT_TEXT(p >= 0 && p < max_clients, "menu_id < max_clients")) return;
  player_look_data &look = cc_looks[p];
  int32_t counts[4];
  look_counts(look, counts);
  look.skin_color = random_below(counts[1], 1901);
  look.hair_color = random_below(counts[2], 1906);
  look.sex = KVT_rand_at("g_char_create", 1910) % num_sexes;
  look.head_choice = random_below(counts[0], 1914);
  look.hair_choice = random_below(counts[3], 1926);
  look.overlay_choice = -1;
  look.hat_look = look.helm_look = 0;
  look.chest_look = look.legs_look = look.feet_look = 0;
  look.wand_look = look.pick_look = look.axe_look = look.staff_look = 0;
  look.melee_look_a = look.melee_look_b = look.melee_look_c = 0;
  look.outfit_look = 0;
}

// Hands out a copy, so the caller's later changes do not reach cc_looks. With a bad client_id
// nothing is written to look.
void character_create_get_look(uint32_t client_id, player_look_data *look) {
  if (!KVT_ASSERT(client_id < max_clients) || !KVT_ASSERT(look)) return;
  *look = cc_looks[client_id];
}

void cc_do_race_class_lmb(int32_t id, bool) { race_class_change(id, +1); }
void cc_do_race_class_rmb(int32_t id, bool) { race_class_change(id, -1); }
void cc_do_change_lmb(int32_t id, bool) { look_change(id, +1); }
void cc_do_change_rmb(int32_t id, bool) { look_change(id, -1); }
void cc_do_style_lmb(int32_t id, bool) { style_step(id, +1); }
void cc_do_style_rmb(int32_t id, bool) { style_step(id, -1); }

void cc_do_race_class_okay(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_race_class_ok_id)) return;
  cc_remove_race_class_buttons();
  st().cc_page = cc_page_look;
  cc_add_look_buttons();
  play(sound_ui_click);
  hover_reset();
}

void cc_do_random(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_random_id)) return;
  play(sound_ui_click);
  const int32_t p = chooser();
  if (p < 0) return;
  cc_random_look(p);
  player_update_texture(&cc_looks[p], true);
}

void cc_do_look_okay(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_look_ok_id)) return;
  const int32_t p = chooser();
  if (p < 0) return;
  cc_remove_look_buttons();
  st().cc_page = cc_page_name;
  // Clears the placeholder or an earlier name, so the page opens empty and at least one letter has
  // to be entered. Coming back from the style page does not pass here and keeps the name.
  safestring_truncate(&player_names[p], 0);
  cc_add_name_buttons();
  play(sound_ui_click);
  hover_reset();
}

void cc_do_name_okay(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_name_ok_id)) return;
  name_okay();
  hover_reset();
}

void cc_do_name_letter_add(int32_t id, bool) {
  if (!KVT_ASSERT(id >= ccbtn_name_letter_id_start) ||
      !KVT_ASSERT(id < ccbtn_name_letter_id_start + num_name_letter_buttons))
    return;
  const int32_t p = chooser();
  if (p < 0) return;
  // Offset 0 is the case key, the last offset deletes, and those between are letters: 1 is A and
  // 26 is Z.
  const int32_t k = id - ccbtn_name_letter_id_start;
  safestring &name = player_names[p];
  if (k == 0) {
    st().cc_lower_case = !st().cc_lower_case;
  } else if (k == num_name_letter_buttons - 1) {
    // Deleting the only letter returns to capitals, so that the next first letter is a capital
    // again.
    if (name.length == 1 && st().cc_lower_case) st().cc_lower_case = false;
    if (name.length > 0) safestring_truncate(&name, name.length - 1);
  } else if (name.length < max_character_name) {
    // Read before the append, because only the first letter of a name switches the grid to lower
    // case: choosing A and then the B key gives "Ab".
    const bool was_empty = name.length == 0;
    append_letter(p, (wchar16)((st().cc_lower_case ? u'a' : u'A') + k - 1));
    if (!st().cc_lower_case && was_empty) st().cc_lower_case = true;
  }
}

void cc_do_style_okay(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_style_ok_id)) return;
  style_okay();
}

void cc_do_town_toggle(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_town_id)) return;
  play(sound_ui_click);
  game_globals.uses_shared_town = !game_globals.uses_shared_town;
}

void cc_do_town_okay(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_town_ok_id)) return;
  // Writes the style chosen on the previous page; style_okay left the file unsaved when it opened
  // this page.
  config_file_save(&config);
  hover_reset();
  cc_finish_player();
}

void cc_do_back(int32_t id, bool) {
  if (!KVT_ASSERT(id == ccbtn_back_id)) return;
  // The first page has no page before it, so Back leaves the mode for character selection.
  if (st().cc_page == cc_page_race_class) {
    next_app_mode = appmode_char_select;
    hover_reset();
    return;
  }
  play(sound_ui_click);
  // The buttons must be removed under the old page number, before the decrement. The decrement
  // relies on the page constants being consecutive in the order they are shown.
  cc_remove_page_buttons(st().cc_page);
  st().cc_page--;
  cc_add_page_buttons(st().cc_page);
  hover_reset();
}

// Takes unaccented Latin letters on the name page only, in the case they were typed; digits,
// spaces and other characters are ignored.
void appmode_char_create_character(unsigned code) {
  if (st().cc_page != cc_page_name) return;
  if (!((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))) return;
  const int32_t p = chooser();
  if (p >= 0) append_letter(p, (wchar16)code);
}

// Keys call the click handlers with the id each one asserts, so a key and its button share one
// path. Escape acts as Back on every page.
void appmode_char_create_keydown(unsigned key) {
  if (key == menu_key_f1) {
    debug_overlay = !debug_overlay;
  } else if (key == key_escape) {
    cc_do_back(ccbtn_back_id, false);
  } else if (key == key_backspace) {
    if (st().cc_page == cc_page_name) try_backspace();
  } else if (key == key_enter) {
    switch (st().cc_page) {
      case cc_page_race_class:
        cc_do_race_class_okay(ccbtn_race_class_ok_id, false);
        break;
      case cc_page_look:
        cc_do_look_okay(ccbtn_look_ok_id, false);
        break;
      case cc_page_name:
        name_okay();
        break;
      case cc_page_style:
        cc_do_style_okay(ccbtn_style_ok_id, false);
        break;
      default:
        break;
    }
  }
}

void appmode_char_create_init() {
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  if (controller_is_active()) {
    st().char_create_hover_button_id = ccbtn_race_id;
    controller_set_left_mode(3);
  }
  vro_model_safe_new(&st().char_create_model, ui_gfx.ui_material, max_char_create_vertices);
  vro_model_safe_new(&st().char_create_player_model, player_gfx[0].ui_material_id, max_ccplayer_vertices);
  // The window comes before the buttons, which refer to it by window_id.
  cc_add_window_and_back();
  st().cc_page = cc_page_race_class;
  cc_add_race_class_buttons();
  const int32_t p = chooser();
  if (p >= 0) {
    // The race has to be stored before cc_random_look, which asks for the choice counts of this
    // look.
    cc_looks[p].race = KVT_rand_at("g_char_create", 2137) % num_character_races;
    cc_random_look(p);
    safestring_create_from_char(&player_names[p], "No Name Yet");
    player_classes[p] = KVT_rand_at("g_char_create", 2140) % num_character_classes;
    player_update_texture(&cc_looks[p], true);
  }
  st().cc_anim_frame = 0;
  st().cc_anim_timer = 15;
  // Asked once on entry, so the caption of the style page's OK button and the branch in style_okay
  // agree.
  st().cc_town_available = game_town_file_okay();
  const int32_t style = config.default_style;
  // Turns the configured style into a button position: style 3 opens at position 2. A value
  // outside the table opens at position 0.
  st().cc_style_index = (style >= 0 && style < num_game_styles) ? index_of_style[style] : 0;
}

void appmode_char_create_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
  vro_model_safe_free(&st().char_create_model);
  vro_model_safe_free(&st().char_create_player_model);
}
