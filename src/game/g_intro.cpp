// The intro mode: paragraphs, reveal, voices, lights, fades and input.
#include "game/g_intro.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_story.h"
#include "game/game_defs.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "native/native_keys.h"
#include "native_platform.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"

// Plays a paged introduction: a story text is cut into paragraphs, and each is wrapped to the view
// width and revealed character by character beside a voice line, over drifting lights and music.
// intro_image_init enters the mode's functions in app_mode_table; the init function then builds
// text, graphics and lights, and the exit function frees what was made. A frame draws first and,
// when a tick is due, advances a state machine that fades in, reveals, waits, and moves to the
// next paragraph or fades out. Skipping works by changing the same intro state that these steps
// read.
KVT_STATE intro_data intro;

namespace {

constexpr uint32_t intro_light_colour = 0x600000u;
constexpr uint32_t colour_opaque = 0xFF000000u;
constexpr uint32_t colour_text = 0xFFFFFFFFu;
constexpr uint32_t colour_prompt = 0xFF808080u;
constexpr int32_t msg_intro_prompt = 3224;
constexpr float intro_music_volume = 0.1f;
constexpr float intro_music_start_volume = 0.01f;
constexpr int32_t light_layer = 3, fade_layer = 17;
constexpr wchar16 code_carriage_return = 13, code_blank = 32;

float view_width() { return (float)vro_view_width(); }
float view_height() { return (float)screen_size.y; }

// A draw of the shared generator as a fraction 0..0.9999.
float fraction() { return (float)(KVT_RAND() % 10000) / 10000.0f; }

void start_voice() {
  // The value -1 means no channel, so a voice still running from the paragraph before is stopped
  // and forgotten first. Voice sounds have consecutive ids: paragraph 2 plays
  // intro_first_voice_sound + 2.
  if (intro.voice_channel != -1) channel_stop(intro.voice_channel);
  intro.voice_channel = -1;
  // Only the first 16 paragraphs have a voice line: a longer introduction plays the rest silent.
  if (intro.current_paragraph >= 0 && intro.current_paragraph < num_intro_voices &&
      intro.current_paragraph < intro.num_paragraphs)
    intro.voice_channel = channel_play(intro_first_voice_sound + (uint32_t)intro.current_paragraph, 1.0f);
}

bool voice_playing() { return intro.voice_channel != -1 && channel_is_playing(intro.voice_channel); }

void set_music_volume() {
  // The fade is a percentage of the music's own volume: 50 gives 0.05, 100 gives 0.1.
  if (intro.music_channel != -1)
    channel_set_volume(intro.music_channel, (float)intro.fade / 100.0f * intro_music_volume);
}

void enter_paragraph() {
  // Uses current_paragraph, so callers set that first. Formatting also resets the line and
  // character positions the reveal starts from.
  intro_format_paragraph(intro_text_width());
  intro.state = intro_state_revealing;
  intro.reveal_counter = 0;
  start_voice();
}

void begin_fade_out() {
  intro.state = intro_state_fade_out;
  intro.fade = 100;
}

// The next non-empty formatted line after the current one; 4 after the last.
void next_line() {
  intro.chars_shown = 0;
  do intro.current_line++;
  while (intro.current_line < max_current_lines &&
         (intro.current_line >= intro.num_lines || intro.lines[intro.current_line].length == 0));
}

void step_reveal() {
  // A voice that ends before its text is forgotten here, which makes the end of the reveal choose
  // intro_wait_steps instead of intro_wait_voice_steps.
  if (intro.voice_channel != -1 && !channel_is_playing(intro.voice_channel)) {
    intro.wait = intro_wait_steps;
    intro.voice_channel = -1;
  }
  // One more character appears every intro_reveal_steps steps.
  if (++intro.reveal_counter < intro_reveal_steps) return;
  intro.reveal_counter = 0;
  intro.chars_shown++;
  // An empty paragraph has no lines, so the length is 0 and the first counted character already
  // leads through next_line to the waiting state.
  const int32_t length = intro.current_line < intro.num_lines ? intro.lines[intro.current_line].length : 0;
  if (intro.chars_shown < length) return;
  next_line();
  if (intro.current_line < max_current_lines) return;
  intro.state = intro_state_waiting;
  intro.wait = intro.voice_channel == -1 ? intro_wait_steps : intro_wait_voice_steps;
}

void step_wait() {
  // While the voice plays, wait counts down as an upper limit, so a long voice line cannot hold
  // the paragraph forever.
  if (intro.voice_channel == -1 || channel_is_playing(intro.voice_channel)) {
    intro.wait--;
  } else {
    intro.voice_channel = -1;
    // The voice has just ended, so the normal pause starts now; the 1 taken off counts this step.
    intro.wait = intro_wait_steps - 1;
  }
  if (intro.wait >= 1) return;
  // Raised before the test, so the paragraph after the last one leads to the fade-out. Entering a
  // paragraph also stops a voice that outlasted its wait.
  intro.current_paragraph++;
  if (intro.current_paragraph < intro.num_paragraphs)
    enter_paragraph();
  else
    begin_fade_out();
}

void step_fade_out() {
  // From 100, twenty steps reach 0 and the next gives -5, which switches the mode. Waiting for a
  // negative value lets a fully black frame be drawn at 0 first.
  intro.fade -= 5;
  if (intro.fade >= 1) {
    set_music_volume();
    if (voice_playing()) channel_set_volume(intro.voice_channel, (float)intro.fade / 100.0f);
  }
  if (intro.fade < 0) next_app_mode = appmode_loading;
}

void add_light_quad(const intro_light_data &l) {
  uint32_t colour = colour_opaque | intro_light_colour;
  // A lit light is opaque because its counter holds the steps left, not a brightness. In the other
  // drawn states the counter is a percentage: 40 gives an alpha of 102.
  if (l.state != intro_light_lit) {
    int32_t c = l.counter < 0 ? 0 : l.counter > 100 ? 100 : l.counter;
    colour = (uint32_t)(c * 255 / 100) << 24 | intro_light_colour;
  }
  // Two triangles that share the diagonal from x0, y0 to x1, y1.
  ui_add_vert(l.x0, l.y0, 0.0f, 0.0f, colour);
  ui_add_vert(l.x0, l.y1, 0.0f, 1.0f, colour);
  ui_add_vert(l.x1, l.y1, 1.0f, 1.0f, colour);
  ui_add_vert(l.x0, l.y0, 0.0f, 0.0f, colour);
  ui_add_vert(l.x1, l.y1, 1.0f, 1.0f, colour);
  ui_add_vert(l.x1, l.y0, 1.0f, 0.0f, colour);
}

float centred_x(const safestring *line, float scale) {
  return (view_width() - 2.0f * intro_text_margin - ui_font_pixel_strlen(line, scale)) / 2.0f + intro_text_margin;
}

void draw_text() {
  // Centres the whole block of formatted lines, shown or not, so that the text does not move as
  // lines appear. After the loop y lies just below the block, where the prompt goes.
  float y = (view_height() - (float)(intro_line_height * intro.num_lines)) / 2.0f;
  for (int32_t i = 0; i < intro.num_lines; i++, y += intro_line_height) {
    // Finished lines are drawn whole. In the waiting state current_line is max_current_lines, so
    // this covers all of them.
    if (i < intro.current_line) {
      ui_font_draw_string(centred_x(&intro.lines[i], intro_text_scale), y, &intro.lines[i], colour_text,
                          intro_text_scale, true);
    } else if (i == intro.current_line && intro.state == intro_state_revealing) {
      safestring shown;
      safestring_copy(&shown, &intro.lines[i]);
      safestring_truncate(&shown, intro.chars_shown < shown.length ? intro.chars_shown : shown.length);
      // The position comes from the full line, not the shown part, so the characters stay in place
      // while the line grows.
      ui_font_draw_string(centred_x(&intro.lines[i], intro_text_scale), y, &shown, colour_text, intro_text_scale, true);
    }
  }
  if (intro.state != intro_state_waiting) return;
  safestring prompt;
  if (controller_is_active())
    safestring_copy(&prompt, &controller_accept_glyph);
  else
    safestring_create_from_id(&prompt, msg_intro_prompt);
  ui_font_draw_string(centred_x(&prompt, 1.0f), y, &prompt, colour_prompt, 1.0f, true);
}

void draw_fade_overlay() {
  if (intro.state != intro_state_fade_in && intro.state != intro_state_fade_out) return;
  // The fade-out ends at -5, which unclamped would give 267 below, more than the alpha byte can
  // hold.
  const int32_t f = intro.fade < 0 ? 0 : intro.fade;
  // The overlay is black and its alpha runs against the fade: a fade of 40 gives 153, a fade of
  // 100 gives 0.
  const uint32_t colour = (uint32_t)((100 - f) * 255 / 100) << 24;
  const float w = view_width(), h = view_height();
  num_alpha_ui_verts = 0;
  const float corners[6][2] = {{0, 0}, {0, h}, {w, h}, {0, 0}, {w, h}, {w, 0}};
  for (const auto &c : corners) alpha_ui_add_vert(c[0], c[1], 0.0f, colour);
  if (intro.fade_model != invalid_id) vro_model_reset_vertices(intro.fade_model);
  if (KVT_ASSERT_TEXT(num_alpha_ui_verts <= max_fade_overlay_vertices,
                      "num_alpha_ui_verts <= max_fade_overlay_vertices") &&
      intro.fade_model != invalid_id)
    vro_model_add_vertices(intro.fade_model, num_alpha_ui_verts, alpha_ui_verts);
  // The vertex buffer is shared, so its count is cleared again once the overlay has been copied to
  // the model.
  num_alpha_ui_verts = 0;
}

void intro_draw() {
  ui_font_reset();
  if (intro.light_model != invalid_id) vro_model_reset_vertices(intro.light_model);
  // The shared count must start at 0, or vertices left by another user would be copied into the
  // light model.
  num_ui_verts = 0;
  for (const intro_light_data &l : intro.lights)
    if (l.state != intro_light_off) add_light_quad(l);
  ui_copy_verts_to_model(intro.light_model, max_intro_light_vertices, "num_ui_verts <= max_intro_light_vertices");
  draw_text();
  debug_draw_overlay();
  ui_font_draw();
  draw_fade_overlay();
  vro_menu_render(0x000000);
}

void unset_ids() {
  // These values mean that nothing is held; the drawing and exit code test for them before using a
  // model or channel.
  intro.light_texture = intro.light_material = intro.light_model = invalid_id;
  intro.fade_material = intro.fade_model = invalid_id;
  intro.music_channel = intro.voice_channel = -1;
}

// Space: hurries the intro along by one state.
void press_space() {
  switch (intro.state) {
    case intro_state_fade_in:
      // The next state step then clips the fade to 100 and enters the first paragraph.
      intro.fade = 100;
      break;
    case intro_state_revealing:
      // Counts every line as shown, so draw_text draws the paragraph whole at once.
      intro.current_line = max_current_lines;
      intro.chars_shown = 0;
      intro.state = intro_state_waiting;
      intro.wait = intro_wait_voice_steps;
      break;
    case intro_state_waiting:
      intro.wait = 0;
      break;
    default:
      // Already fading out: the next step takes the fade to -5 and changes the mode.
      intro.fade = 0;
      break;
  }
}

}  // namespace

// ---- Text ---------------------------------------------------------------------------------------

int32_t intro_cut_paragraphs(const storystring *text) {
  intro.num_paragraphs = 0;
  if (!text) return 0;
  // The stored length is limited to the text array, so the loops below cannot read outside it.
  const int32_t length = text->length < 0                       ? 0
                         : text->length > max_story_string_size ? max_story_string_size
                                                                : text->length;
  int32_t start = 0;
  // Carriage returns end paragraphs. For AB, return, line feed, CD, the return at 2 closes units 0
  // and 1 and start becomes 4. Two such pairs in a row give an empty paragraph.
  for (int32_t i = 0; i < length; i++) {
    if (text->text[i] != code_carriage_return) continue;
    // One slot stays free for text after the last return, which is why the block after the loop
    // needs no check of its own.
    if (!KVT_ASSERT_TEXT(intro.num_paragraphs < max_intro_lines - 1, "num_intro_lines < max_intro_lines"))
      return intro.num_paragraphs;
    safestring &p = intro.paragraphs[intro.num_paragraphs++];
    p.length = 0;
    // A paragraph longer than a safestring keeps its first 1023 units.
    for (int32_t k = start; k < i && p.length < max_string_size - 1; k++) p.text[p.length++] = text->text[k];
    p.text[p.length] = 0;
    start = i + 2;  // the line feed after the carriage return is skipped
  }
  // Text that ends with a return and a line feed leaves start equal to length, so no empty
  // paragraph is added.
  if (start < length) {
    safestring &p = intro.paragraphs[intro.num_paragraphs++];
    p.length = 0;
    for (int32_t k = start; k < length && p.length < max_string_size - 1; k++) p.text[p.length++] = text->text[k];
    p.text[p.length] = 0;
  }
  return intro.num_paragraphs;
}

float intro_text_width() { return view_width() - 2.0f * intro_text_margin; }

float intro_char_width(wchar16 code) {
  // Codes outside the font table count as width 0, which also keeps the index below within the
  // table.
  if (code < 32 || code >= num_font_codes) return 0.0f;
  return intro_text_scale * font_char_widths[code];
}

namespace {

// Copies the units from begin up to, but not including, end. The range lies within one safestring,
// so it fits the line with its closing zero. Returns false once all line slots are taken.
bool add_line(const safestring &from, int32_t begin, int32_t end) {
  if (!KVT_ASSERT_TEXT(intro.num_lines < max_current_lines, "num_current_lines < max_current_lines")) return false;
  safestring &line = intro.lines[intro.num_lines++];
  line.length = 0;
  for (int32_t k = begin; k < end; k++) line.text[line.length++] = from.text[k];
  line.text[line.length] = 0;
  return true;
}

}  // namespace

void intro_format_paragraph(float width) {
  // Cleared before the range test, so a paragraph number out of range leaves no lines instead of
  // the old ones.
  intro.num_lines = 0;
  intro.current_line = 0;
  intro.chars_shown = 0;
  if (intro.current_paragraph < 0 || intro.current_paragraph >= intro.num_paragraphs) return;
  const safestring &p = intro.paragraphs[intro.current_paragraph];
  int32_t start = 0, last_blank = -1;
  float sum = 0.0f;
  // Fills each line as far as it goes. With a width of 50 and characters 10 wide, "ab cdefg"
  // passes the limit at the e; the cut falls at the blank, giving "ab", and measuring restarts at
  // the c, so "cdefg" fits exactly.
  for (int32_t i = 0; i < p.length; i++) {
    if (p.text[i] == code_blank) last_blank = i;
    sum += intro_char_width(p.text[i]);
    if (sum <= width) continue;
    // Cut at the last blank of the line (dropped); a word wider than the whole width has none and
    // is cut before the character that passed the limit, keeping at least one character a line.
    int32_t end = last_blank, next = last_blank + 1;
    // With the same widths, an unbroken word of 8 characters passes the limit at index 5 and is
    // cut there, so the next line starts with that character. Keeping at least one character makes
    // the loop advance even when a single one is too wide.
    if (last_blank < start) end = next = i > start ? i : start + 1;
    // All line slots are full, so the rest of the paragraph is dropped.
    if (!add_line(p, start, end)) return;
    start = next;
    // The loop's increment brings i back to start, so characters after the cut are measured again
    // for the new line.
    i = start - 1;
    last_blank = -1;
    sum = 0.0f;
  }
  if (start < p.length) add_line(p, start, p.length);
}

// ---- Steps --------------------------------------------------------------------------------------

void intro_state_step() {
  switch (intro.state) {
    case intro_state_fade_in:
      // Two percent a step: 50 steps from 0 to 100, and the last one also enters the first
      // paragraph.
      intro.fade = intro.fade + 2 > 100 ? 100 : intro.fade + 2;
      set_music_volume();
      if (intro.fade < 100) break;
      intro.current_paragraph = 0;
      enter_paragraph();
      break;
    case intro_state_revealing:
      step_reveal();
      break;
    case intro_state_waiting:
      step_wait();
      break;
    default:
      step_fade_out();
      break;
  }
}

void intro_place_light(int32_t i, float w, float h) {
  if (!KVT_ASSERT(i >= 0 && i < max_intro_lights)) return;
  intro_light_data &l = intro.lights[i];
  // Initialisers in one declaration run from left to right, so each draw keeps its role for a
  // given random sequence.
  const float r1 = fraction(), r2 = fraction(), r3 = fraction(), r4 = fraction(), r5 = fraction(), r6 = fraction();
  // The side length runs from 8 to just under 64.
  const float d = 8.0f + 56.0f * r1;
  // The range reaches one side length beyond both edges, so lights can also start outside the
  // view. With w 800, d 40 and r2 0.5, x0 is 400.
  l.x0 = (w + 2.0f * d) * r2 - d;
  l.x1 = l.x0 + d;
  l.y0 = (h + 2.0f * d) * r3 - d;
  l.y1 = l.y0 + d;
  float dx = r4 * 2.0f - 1.0f, dy = r5 * 2.0f - 1.0f;
  const float sq = dx * dx + dy * dy;
  // Scales the direction to length 1, so that speed alone sets the pace; a length already close to
  // 1 is left alone.
  if (sq < 0.9999f || sq > 1.0001f) {
    const float len = (float)kvt_sqrt((double)sq);
    // Two draws of 0.5 give no direction at all. Such a light stands still, which avoids dividing
    // by zero.
    if (len <= 1e-4f) {
      dx = dy = 0.0f;
    } else {
      dx /= len;
      dy /= len;
    }
  }
  const float speed = 0.01f + 0.19f * r6;
  l.vx = dx * speed;
  l.vy = dy * speed;
  l.state = intro_light_appearing;
  l.counter = 0;
}

void intro_lights_step() {
  // The counter's meaning depends on the state: steps left while off or lit, percent of brightness
  // while appearing or fading. A light takes 25 steps to appear, stays lit for 120 to 479, fades
  // over 50 and rests for 60 to 179.
  for (int32_t i = 0; i < max_intro_lights; i++) {
    intro_light_data &l = intro.lights[i];
    switch (l.state) {
      case intro_light_off:
        if (--l.counter <= 0) intro_place_light(i, view_width(), view_height());
        break;
      case intro_light_appearing:
        l.counter += 4;
        if (l.counter >= 100) {
          l.state = intro_light_lit;
          l.counter = 120 + KVT_RAND() % 360;
        }
        break;
      case intro_light_lit:
        if (--l.counter <= 0) {
          l.state = intro_light_fading;
          l.counter = 100;
        }
        break;
      default:
        l.counter -= 2;
        if (l.counter <= 0) {
          l.state = intro_light_off;
          l.counter = 60 + KVT_RAND() % 120;
        }
        break;
    }
    // Tested after the switch, so a light placed in this step already moves and one that has just
    // gone out does not.
    if (l.state == intro_light_off) continue;
    // Both edges move by the same amount, which keeps the light's size.
    l.x0 += l.vx, l.x1 += l.vx;
    l.y0 += l.vy, l.y1 += l.vy;
  }
}

// ---- The mode -----------------------------------------------------------------------------------

void intro_image_init() {
  app_mode_data &row = app_mode_table[appmode_intro];
  row.enter = appmode_intro_init;
  row.exit = appmode_intro_exit;
  row.frame = appmode_intro_frame;
  row.left_button = appmode_intro_lbutton;
  row.key_down = appmode_intro_keydown;
  row.controller_button = appmode_intro_controller_button;
  // Has to happen before the mode is first entered, since an entry without a story leaves these
  // ids as they are.
  unset_ids();
}

void appmode_intro_init() {
  ui_core_init();
  ui_font_init();
  const storystring *story = story_definitions && num_story_definitions > 0 ? storystring_get_from_id(0) : nullptr;
  if (!KVT_ASSERT_TEXT(story, "intro_story")) return;
  intro_cut_paragraphs(story);
  // Each call uses the id made before it: the texture goes into the material, the material into
  // the model.
  vro_texture_safe_new(&intro.light_texture, "ui_gfx\\intro_light.rz6");
  vro_material_safe_new(&intro.light_material, material_type_alpha_sprite_ui, intro.light_texture, light_layer);
  vro_model_safe_new(&intro.light_model, intro.light_material, max_intro_light_vertices);
  vro_material_safe_new(&intro.fade_material, material_type_alpha_ui, invalid_id, fade_layer);
  vro_model_safe_new(&intro.fade_model, intro.fade_material, max_fade_overlay_vertices);
  intro.state = intro_state_fade_in;
  intro.fade = 0;
  intro.current_paragraph = 0;
  intro.wait = 0;
  intro.num_lines = intro.current_line = intro.chars_shown = intro.reveal_counter = 0;
  if (system_cursor_shown) cursor_show_system(false);
  const float w = view_width(), h = view_height();
  for (int32_t i = 0; i < max_intro_lights; i++) {
    // One draw serves twice: about a quarter of the lights start dark, and the same number sets
    // their delay of 60 to 179 steps.
    const int32_t draw = KVT_RAND();
    if (draw % 100 < 25) {
      intro.lights[i] = intro_light_data{};
      intro.lights[i].counter = 60 + draw % 120;
    } else {
      intro_place_light(i, w, h);
    }
  }
  // The start volume holds only until the first fade step, when set_music_volume takes over with
  // 0.002.
  intro.music_channel = channel_loop(intro_music_sound, intro_music_start_volume);
  intro.voice_channel = -1;
}

void appmode_intro_exit() {
  if (intro.music_channel != -1 && channel_is_playing(intro.music_channel)) channel_stop(intro.music_channel);
  if (intro.voice_channel != -1 && channel_is_playing(intro.voice_channel)) channel_stop(intro.voice_channel);
  intro.music_channel = intro.voice_channel = -1;
  // After an entry that found no story the graphics were never made: nothing to free.
  if (intro.light_model != invalid_id) vro_model_safe_free(&intro.light_model);
  if (intro.fade_model != invalid_id) vro_model_safe_free(&intro.fade_model);
  // Materials go after the models built on them, and the texture last, the reverse of the order in
  // which they were made.
  if (intro.light_material != invalid_id) vro_material_safe_free(&intro.light_material);
  if (intro.fade_material != invalid_id) vro_material_safe_free(&intro.fade_material);
  if (intro.light_texture != invalid_id) vro_texture_safe_free(&intro.light_texture);
  ui_font_free();
  ui_core_free();
}

void appmode_intro_frame() {
  intro_draw();
  if (!game_tick_ready()) {
    // Without vsync nothing else paces the loop here, so the pause keeps it from spinning between
    // ticks.
    if (!config.vsync) KVT_Sleep(10);
    return;
  }
  sounds_update();
  intro_state_step();
  intro_lights_step();
}

void appmode_intro_lbutton(bool down, unsigned) {
  // Only the press counts; the release that follows is ignored.
  if (down) begin_fade_out();
}

void appmode_intro_keydown(unsigned key) {
  if (key == KVT_KEY_ESCAPE) begin_fade_out();
  if (key == KVT_KEY_SPACE) press_space();
  if (key == KVT_KEY_F1) debug_overlay = !debug_overlay;
}

void appmode_intro_controller_button(bool pressed, int button) {
  const int32_t id = game_globals.client ? game_globals.client->controller_id : 0;
  const int32_t b = controller_sdl_to_button(button);
  // Called for releases as well as presses, before the early return, so that the button's state is
  // kept up to date.
  const int32_t state = handle_my_button_input(id, pressed, b);
  if (!pressed || state != button_state_pressed) return;
  if (b == 1) begin_fade_out();
  if (b == 0) press_space();
}
