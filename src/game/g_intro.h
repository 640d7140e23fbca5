// The intro: app mode 9 (appmode_intro) plays the story introduction before a new character's
// first game. On a dark screen with slowly drifting dark-red lights the introduction (story row
// 0) appears paragraph by paragraph, character by character, each paragraph with its voice line,
// over a quiet music loop; then it fades out and hands over to the loading mode (app mode 10).
//
// Use: character creation ends with set_app_mode(appmode_intro) (or next_app_mode =
//      appmode_intro); the mode's handlers are bound by intro_image_init() and run by the main
//      loop. The mode leaves by itself for appmode_loading, which starts the game.
// Everything of the intro lives in the game image from its entry to its exit.
#pragma once
#include <cstdint>

#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "game/game_defs.h"
#include "generated/kvt_ids.h"

constexpr int32_t intro_app_mode = appmode_intro;  // the mode character creation enters
constexpr int max_intro_lines = 32;                // paragraphs cut from the introduction
constexpr int max_current_lines = 4;               // formatted lines of one paragraph
constexpr int max_intro_lights = 64;
constexpr int max_intro_light_vertices = 384;
constexpr int max_fade_overlay_vertices = 6;
constexpr int num_intro_voices = 16;  // voice lines 93..108, one per paragraph
constexpr uint32_t intro_first_voice_sound = sound_intro_voice_01;
constexpr uint32_t intro_music_sound = sound_ambient_deep;
constexpr int32_t intro_reveal_steps = 3;         // steps per revealed character
constexpr int32_t intro_wait_steps = 30;          // after a paragraph without voice
constexpr int32_t intro_wait_voice_steps = 3600;  // upper bound while a voice plays
constexpr float intro_text_scale = 2.0f;
constexpr int32_t intro_text_margin = 32;  // each side of the text width
constexpr int32_t intro_line_height = 32;

enum intro_state_id : int32_t {
  intro_state_fade_in = 0,
  intro_state_revealing = 1,
  intro_state_waiting = 2,
  intro_state_fade_out = 3,
};

enum intro_light_state_id : int32_t {
  intro_light_off = 0,
  intro_light_appearing = 1,
  intro_light_lit = 2,
  intro_light_fading = 3,
};

struct intro_light_data {
  int32_t state;  // intro_light_state_id
  float x0, y0, x1, y1;
  float vx, vy;
  int32_t counter;
};

// Invariants: num_paragraphs <= 32, num_lines <= 4, current_line <= 4; fade 0..100 except the
// last fade-out step (below 0, the mode change is pending); voice_channel and music_channel are
// game channel ids or -1.
struct intro_data {
  safestring paragraphs[max_intro_lines];
  int32_t num_paragraphs;
  int32_t current_paragraph;
  safestring lines[max_current_lines];
  int32_t num_lines;
  int32_t current_line;
  int32_t chars_shown;
  int32_t reveal_counter;
  int32_t state;  // intro_state_id
  int32_t fade;
  int32_t wait;
  int32_t music_channel;
  int32_t voice_channel;
  intro_light_data lights[max_intro_lights];
  uint32_t light_texture, light_material, light_model;
  uint32_t fade_material, fade_model;
};
extern intro_data intro;

// Binds app mode 9's handlers and unsets the intro's graphics and channel ids.
void intro_image_init();

void appmode_intro_init();
void appmode_intro_exit();
void appmode_intro_frame();
void appmode_intro_lbutton(bool down, unsigned flags);
void appmode_intro_keydown(unsigned key);
void appmode_intro_controller_button(bool pressed, int button);

// Cuts a story text into the intro's paragraphs at carriage returns (the unit after each is
// skipped); answers their count.
int32_t intro_cut_paragraphs(const storystring *text);
// The text width of the intro's view: W - 64 (W halved with two local views).
float intro_text_width();
// The pixel width of one character of the intro's text (scale 2; 0 outside codes 32..162).
float intro_char_width(wchar16 code);
// Cuts the current paragraph into at most four lines no wider than width; resets the reveal.
void intro_format_paragraph(float width);
// One step of the intro's state (fade, reveal, wait, fade-out) and of its lights.
void intro_state_step();
void intro_lights_step();
// Places light i anew in a view of w x h pixels (six draws).
void intro_place_light(int32_t i, float w, float h);
