// The per-frame automation hook: progress lines, the scripts that walk the menus, the test keys,
// the test mode switch, the checksum file and the step limit, each driven by a KVT_* variable.
#include "app_frame.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_test_hooks.h"
#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "gfx/vro_present.h"
#include "menus/g_char_select.h"
#include "menus/g_main_menu.h"
#include "menus/g_multi_select.h"
#include "mod_local_coop.h"
#include "native_input.h"
#include "net_hash.h"
#include "units/g_missiles.h"

namespace {

struct frame_hook_state {
  int64_t last_tick_seen;
  int64_t title_frame;
  int picked;
  bool step_limit_read;
  uint32_t step_limit;
  FILE *checksum_file;
  int checksum_generation;
  uint32_t checksum_first_step;
  int64_t checksum_last_step;
  size_t keys_position;  // offset of the next token of KVT_TEST_KEYS
  int64_t keys_due;      // step at which it runs (-1: from the title frame)
};

constexpr frame_hook_state fresh_hook = {-1, -1, 0, false, (uint32_t)INT32_MAX, nullptr, 0, 0, -1, 0, -1};
frame_hook_state hook = fresh_hook;

// KVT_SCREENSHOT_STEPS="<step>:<name> ...": a picture named <name>.bmp at each of those game steps.
constexpr int max_screenshot_steps = 64;
struct screenshot_step {
  uint32_t step;
  char name[vro_screenshot_name_max + 1];
};
struct screenshot_plan {
  bool read;
  int count;
  screenshot_step steps[max_screenshot_steps];
};
screenshot_plan shots = {};

int env_int(const char *name, int fallback) {
  const char *text = getenv(name);
  return text ? atoi(text) : fallback;
}

// A restarted session, an automatic host, or a session begun in place from the network menu.
bool quick_start() { return getenv("KVT_NET_FD") || getenv("KVT_AUTOHOST_NAME") || KVT_input_net_in_place(); }

// ---- test keys -------------------------------------------------------------------------------

void key_down(unsigned key) {
  if (app_mode_table[current_app_mode].key_down) app_mode_table[current_app_mode].key_down(key);
}

void screenshot_token(const char *token, size_t n) {
  char name[vro_screenshot_name_max + 1];
  const bool ok = n >= 2 && token[1] == ':' && vro_screenshot_name_ok(token + 2, n - 2);
  if (ok) {
    memcpy(name, token + 2, n - 2);
    name[n - 2] = 0;
    vro_gl_screenshot_named(name);
    fprintf(stderr, "native: screenshot %s at step %u (app mode %d)\n", name, game_tick_count, current_app_mode);
  } else {
    fprintf(stderr, "native: screenshot token \"%.*s\" left out (not S:<letters, digits, '-'>)\n",
            (int)(n < 80 ? n : 80), token);
  }
}

// Runs one token (text of length n); answers the steps until the next is due.
int64_t run_token(const char *token, size_t n) {
  const app_mode_data &m = app_mode_table[current_app_mode];
  char text[64];
  snprintf(text, sizeof text, "%.*s", (int)(n < 63 ? n : 63), token);
  if (text[0] >= '0' && text[0] <= '9') return atoi(text);
  int value = atoi(text + 1);
  switch (text[0]) {
    case 'A':
      if (m.controller_button) m.controller_button(true, value);
      break;
    case 'a':  // the release of a controller button, so that scripts can click with A and B
      if (m.controller_button) m.controller_button(false, value);
      break;
    case 'J':
      if (m.controller_axis) m.controller_axis(1, value);
      break;
    case 'C':
      cs_do_select(value + 99);
      break;
    case 'D':
      key_down(0x40000051u);
      break;
    case 'U':
      key_down(0x40000052u);
      break;
    case 'E':
      key_down(13);
      break;
    case 'X':
      key_down(27);
      break;
    case 'B':
      key_down(8);
      break;
    case 'L':
      if (m.left_button) m.left_button(true, 0);
      break;
    case 'R':  // the left button's release: a click on an interface button is a press and a release
      if (m.left_button) m.left_button(false, 0);
      break;
    case 'W':  // the right button: its press, and with 'w' its release
      if (m.right_button) m.right_button(true, 0);
      break;
    case 'w':
      if (m.right_button) m.right_button(false, 0);
      break;
    case 'K':  // a key by its SDL code through the main loop's path: the two-player key hook first
      if (!KVT_mod_local_coop_key((unsigned)value, true)) key_down((unsigned)value);
      break;
    case 'k':  // the key's release, so that a script can hold a key (walk) for some steps
      if (!KVT_mod_local_coop_key((unsigned)value, false) && m.key_up) m.key_up((unsigned)value);
      break;
    case 'M': {
      int x = 0, y = 0;
      if (sscanf(text + 1, "%d,%d", &x, &y) == 2 && m.mouse_move) m.mouse_move(x, y, 0);
      break;
    }
    case 'P':
      mm_do_play(100);
      break;
    case 'G':  // the game mode is reached (test_keys held the script until then)
      return 0;
    case 'S':  // S:<name>: a screenshot named <name>.bmp at the next present
      screenshot_token(token, n);
      break;
    case 'T':
      if (text[1] == ':') {
        // The whole token, not the 63 characters of the copy: a long text is typed in full.
        for (size_t i = 2; i < n; i++) {
          const app_mode_data &now = app_mode_table[current_app_mode];
          if (now.key_down) now.key_down((unsigned char)token[i]);
          if (app_mode_table[current_app_mode].character)
            app_mode_table[current_app_mode].character((unsigned char)token[i]);
        }
      }
      break;
    default:
      break;
  }
  return 8;
}

void test_keys(uint32_t s) {
  const char *script = getenv("KVT_TEST_KEYS");
  if (!script || hook.title_frame < 0 || (int64_t)s < hook.title_frame) return;
  if (hook.keys_due < 0) hook.keys_due = hook.title_frame;
  size_t length = strlen(script);
  if ((int64_t)s < hook.keys_due || hook.keys_position >= length) return;
  size_t at = hook.keys_position;
  while (at < length && script[at] == ' ') at++;
  if (at >= length) {
    hook.keys_position = length;
    return;
  }
  size_t end = at;
  while (end < length && script[end] != ' ') end++;
  // G waits for the game mode: a world comes up in as many steps as the machine needs for it.
  if (end - at == 1 && script[at] == 'G' && current_app_mode != appmode_game) {
    hook.keys_due = (int64_t)s + 1;
    return;
  }
  hook.keys_due = (int64_t)s + run_token(script + at, end - at);
  while (end < length && script[end] == ' ') end++;
  hook.keys_position = end;
  fprintf(stderr, "native: test keys - %.12s (app mode %d)\n", script + hook.keys_position, current_app_mode);
}

// ---- scripts ---------------------------------------------------------------------------------

void coop_script(uint32_t s) {
  bool quick = quick_start();
  if ((int64_t)s == hook.title_frame) {
    fprintf(stderr, "native: script - local multiplayer, two players\n");
    multi_select_input_p1 = 1;
    multi_select_input_p2 = KVT_input_net_session() ? 1 : 2;
    multi_select_do_start();
  }
  int player = game_globals.menu_player_count;
  if (current_app_mode == appmode_char_select && (int64_t)s > hook.title_frame + (quick ? 3 : 30) &&
      s % (quick ? 4u : 30u) == 0 && (player == 1 || player == 2) && player > hook.picked) {
    int slot = player == 1 ? env_int("KVT_SLOT", 3) : env_int("KVT_SLOT2", 1);
    fprintf(stderr, "native: script - player %d picks the character in slot %d\n", player, slot);
    hook.picked = player;
    cs_do_select(slot + 99);
  }
  if (current_app_mode == appmode_game && s % 120 == 0)
    fprintf(stderr, "native: coop frame %u: players %d, clients %d, views %d\n", s, game_globals.menu_total_players,
            num_local_players, num_views);
}

void load_and_slot_scripts(uint32_t s, const char *script) {
  if ((int64_t)s != hook.title_frame) return;
  if (script[0] == 'l') {
    int slot = env_int("KVT_SLOT", 1);
    fprintf(stderr, "native: script - loading the character in slot %d\n", slot);
    appmode_char_select_init();
    cs_do_select(slot + 99);
  } else if (script[0] == 'w') {
    fprintf(stderr, "native: script - selecting character slot 1 (players %d of %d)\n", game_globals.menu_player_count,
            game_globals.menu_total_players);
    cs_do_select(100);
  }
}

// A copy started to host a game automatically shortens the splash.
void shorten_splash() {
  if (!getenv("KVT_AUTOHOST_NAME") || current_app_mode != appmode_splash) return;
  if (splash_state == splash_state_fade_in && splash_fade < 96) splash_fade = 96;
  if (splash_state == splash_state_sound) {
    splash_state = splash_state_fade_out;
    splash_fade = 5;
  }
}

// ---- named screenshots ----------------------------------------------------------------------

// Reads the plan once; a token that is not a step, a colon and a screenshot name is reported and
// left out (outside input: the name becomes a file name inside the screenshot folder).
void read_screenshot_plan() {
  shots.read = true;
  const char *text = getenv("KVT_SCREENSHOT_STEPS");
  for (const char *p = text; p && *p;) {
    while (*p == ' ') p++;
    const char *end = p;
    while (*end && *end != ' ') end++;
    if (end == p) break;
    const char *colon = static_cast<const char *>(memchr(p, ':', (size_t)(end - p)));
    char *number_end = nullptr;
    const unsigned long step = p[0] >= '0' && p[0] <= '9' ? strtoul(p, &number_end, 10) : 0;
    const bool ok = colon && number_end == colon && step <= (unsigned long)INT32_MAX &&
                    vro_screenshot_name_ok(colon + 1, (size_t)(end - colon - 1));
    if (!ok || shots.count >= max_screenshot_steps) {
      fprintf(stderr, "native: screenshot step \"%.*s\" left out (%s)\n", (int)(end - p < 80 ? end - p : 80), p,
              ok ? "too many" : "not <step>:<letters, digits, '-'>");
    } else {
      screenshot_step &entry = shots.steps[shots.count++];
      entry.step = (uint32_t)step;
      snprintf(entry.name, sizeof entry.name, "%.*s", (int)(end - colon - 1), colon + 1);
    }
    p = end;
  }
}

void screenshot_steps(uint32_t s) {
  if (!shots.read) read_screenshot_plan();
  for (int i = 0; i < shots.count; i++)
    if (shots.steps[i].step == s && vro_gl_screenshot_named(shots.steps[i].name))
      fprintf(stderr, "native: screenshot %s at step %u (app mode %d)\n", shots.steps[i].name, s, current_app_mode);
}

// ---- watch hooks, checksum -------------------------------------------------------------------

void watch_missiles(uint32_t s) {
  if (!getenv("KVT_WATCH_MISSILES") || current_app_mode != appmode_game || s % 20 != 0) return;
  int count = 0;
  for (unit *m = missile_list; m && count < 200; m = m->type_next, count++) {
    if (count >= 3) continue;
    const missile_custom_data *d = reinterpret_cast<const missile_custom_data *>(m->custom_data);
    fprintf(stderr, "native:   missile %x class %d weapon_flags %x frames_left %d speed %g flags %x at %.1f,%.1f\n",
            m->id, m->unit_class, m->stats.weapon_flags, d->life, (double)d->max_velocity, d->missile_flags,
            (double)m->position.x, (double)m->position.y);
  }
  if (count > 0) fprintf(stderr, "native: frame %u: %d missiles alive\n", s, count);
}

void checksum_step(uint32_t s) {
  const char *name = getenv("KVT_CHECKSUM");
  if (!name || current_app_mode != appmode_game || (int64_t)s == hook.checksum_last_step) return;
  if (!hook.checksum_file) {
    char path[1100];
    if (hook.checksum_generation > 0)
      snprintf(path, sizeof path, "%.1000s.s%d", name, hook.checksum_generation);
    else
      snprintf(path, sizeof path, "%.1000s", name);
    hook.checksum_file = fopen(path, "w");
    if (!hook.checksum_file) return;  // tried again at the next step
    hook.checksum_first_step = s;
  }
  hook.checksum_last_step = s;
  net_checksum_write(hook.checksum_file, s - hook.checksum_first_step);
  fflush(hook.checksum_file);
}

}  // namespace

uint32_t KVT_native_step_limit() {
  if (!hook.step_limit_read) {
    hook.step_limit_read = true;
    const char *text = getenv("KVT_FRAMES");
    if (text && *text) {
      char *end = nullptr;
      unsigned long value = strtoul(text, &end, 10);
      if (*end == 0 && text[0] != '-' && value <= (unsigned long)INT32_MAX) hook.step_limit = (uint32_t)value;
    }
  }
  return hook.step_limit;
}

void KVT_native_script_restart() {
  if (hook.checksum_file) fclose(hook.checksum_file);
  hook.checksum_file = nullptr;
  hook.checksum_generation++;
  hook.checksum_last_step = -1;
  hook.title_frame = -1;
  hook.last_tick_seen = -1;
  hook.picked = 0;
}

void app_frame_reset() {
  if (hook.checksum_file) fclose(hook.checksum_file);
  hook = fresh_hook;
  shots = screenshot_plan{};
  app_test_hooks_reset();
}

void KVT_native_frame(uint32_t) {
  uint32_t s = game_tick_count;
  if ((int64_t)s == hook.last_tick_seen) return;
  // In the game the hook waits for the frame whose step comes next. Its test hooks change the
  // game, and every drawn frame wakes the units in view: were a frame drawn between a change and
  // the next step on a fast machine and none on a slow one, the two would play different games.
  if (current_app_mode == appmode_game && !game_tick_due()) return;
  hook.last_tick_seen = s;
  if (s == 0) fprintf(stderr, "native: main loop reached\n");
  if (s % 30 == 0) fprintf(stderr, "native: frame %u, app mode %d\n", s, current_app_mode);
  shorten_splash();
  if (hook.title_frame < 0 && current_app_mode == appmode_main_menu)
    hook.title_frame = quick_start() ? (int64_t)s + 2 : ((int64_t)s + 10 > 100 ? (int64_t)s + 10 : 100);
  watch_missiles(s);
  app_watch_and_test_hooks(s);
  const char *script = getenv("KVT_SCRIPT");
  if (script && script[0] == 'c') coop_script(s);
  if ((int64_t)s == hook.title_frame && getenv("KVT_TEST_MODE")) {
    // Outside input: a number that names no app mode would index past the mode table.
    int mode = env_int("KVT_TEST_MODE", -1);
    if (mode >= 0 && mode < num_app_modes) next_app_mode = mode;
  }
  checksum_step(s);
  test_keys(s);
  screenshot_steps(s);
  KVT_input_test_quit();
  app_test_ancient(s);
  if (script) load_and_slot_scripts(s, script);
  if (s >= KVT_native_step_limit()) {
    fprintf(stderr, "native: %u frames run, stopping\n", s);
    KVT_native_assert_summary();
    if (hook.checksum_file) fclose(hook.checksum_file);
    // An orderly end like a quit: the debug log is written as at shutdown.
    debug_log_save(false);
    fflush(stderr);
    exit(0);
  }
}
