// A session in place: it begins from the start state without restarting the program, and ends by
// restoring it again, so the program is back at a clean main menu. A player's choice to leave
// during such a session is deferred: both copies take it at the same step (it arrives as a
// delivered event), the session ends, and the network menu carries the end out. The automated test
// of that choice lives here too.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "native_services.h"

namespace {
int quit_player = -1;  // -1 none, else 0 or 1
int quit_kind;         // 1 back to the main menu, 2 exit the program

void reload_configuration() {
  config_load();
  native_app.config_reloaded();
}

// The main menu at once, its enter handler run (which finds the start state there).
void enter_main_menu() {
  app_is_active = true;
  current_app_mode = appmode_main_menu;
  next_app_mode = -1;
  if (app_mode_table[appmode_main_menu].enter) app_mode_table[appmode_main_menu].enter();
}
}  // namespace

void native_session_quit_reset() {
  quit_player = -1;
  quit_kind = 0;
}

bool KVT_input_net_in_place() { return native_input.mode == input_mode_lockstep && native_lockstep.in_place; }

int KVT_input_net_begin(int guest, uint32_t agreed_seed) {
  native_input_decide();
  if (!native_start_state_recorded()) return 0;
  KVT_input_restore_start_state();
  reload_configuration();
  native_views_session_begin(guest != 0, config.window_width, config.window_height);
  native_net_epoch(guest != 0, agreed_seed);
  native_lockstep.in_place = true;  // after the epoch, which starts the exchange afresh
  enter_main_menu();
  return 1;
}

int KVT_input_net_end() {
  if (!KVT_input_net_in_place()) return 0;
  native_input.mode = input_mode_off;
  native_lockstep.in_place = false;
  native_input.event_player = -1;
  native_views_session_end();
  unsetenv("KVT_SCRIPT");
  KVT_input_restore_start_state();
  reload_configuration();
  native_app.script_restart();
  enter_main_menu();
  return 1;
}

void KVT_input_net_begin_undo() {
  const char *home = getenv("KVT_NET_HOME");
  if (home && chdir(home) != 0) fprintf(stderr, "net: cannot go back to %s\n", home);
  unsetenv("KVT_NET_HOME");
  unsetenv("KVT_NET_KEEP");
}

namespace {

int quitting_player() {
  const int current = native_app.current_client();
  return native_input.event_player >= 0 ? native_input.event_player : (current == 1 ? 1 : 0);
}

const char *leave_text(int player) {
  return player == (native_input.net_guest ? 1 : 0) ? "this player has left the game"
                                                    : "the other player has left the game";
}

// A restarted session: both copies carry out the choice as a one-machine game would (the quit is
// a delivered input), and each then closes the link, at the main menu or as the program ends.
void restarted_session_quit(int kind) {
  native_lockstep_state &L = native_lockstep;
  if (L.lost || L.leaving) return;
  const int player = quitting_player();
  L.leaving = kind == 2 ? 2 : 1;
  L.leaving_why = leave_text(player);
  fprintf(stderr, "native input: player %d chose to %s at step %u\n", player + 1,
          kind == 2 ? "exit" : "go back to the main menu", game_tick_count);
}

}  // namespace

int KVT_input_net_quit(int kind) {
  if (native_input.mode == input_mode_lockstep && !native_lockstep.in_place && !native_lockstep.window_closing) {
    restarted_session_quit(kind);
    return 0;
  }
  if (!KVT_input_net_in_place() || native_lockstep.window_closing) return 0;
  if (quit_player >= 0) return 1;
  quit_player = quitting_player();
  quit_kind = kind;
  // The session ends here; the network menu's end of it leaves the game screen, which saves.
  if (!native_lockstep.lost) {
    native_lockstep.lost = true;
    native_lockstep.ended_why = leave_text(quit_player);
    KVT_native_rand_trace(nullptr, 0);
  }
  fprintf(stderr, "native input: player %d chose to %s at step %u\n", quit_player + 1,
          kind == 2 ? "exit" : "go back to the main menu", game_tick_count);
  return 1;
}

void KVT_input_net_program_end() {
  if (native_input.mode == input_mode_lockstep) native_lockstep_program_end();
}

int KVT_input_net_leaver(int *kind) {
  if (kind) *kind = quit_kind;
  int result = quit_player < 0 ? 0 : (quit_player == (native_input.net_guest ? 1 : 0) ? 1 : 2);
  quit_player = -1;
  quit_kind = 0;
  return result;
}

void KVT_input_leave_screen() {
  native_app.leave_client();
  if (app_mode_table[current_app_mode].exit) app_mode_table[current_app_mode].exit();
}

void KVT_input_test_quit() {
  const char *text = getenv("KVT_TEST_QUIT");
  int player = 0, kind = 0, step = 0;
  if (!text || sscanf(text, "%d %d %d", &player, &kind, &step) != 3 || player < 1 || player > input_players) return;
  if (native_input.mode != input_mode_lockstep || quit_player >= 0 || (int64_t)game_tick_count != step ||
      current_app_mode != appmode_game)
    return;
  native_input.event_player = player - 1;
  if (kind == 2)
    native_app.force_shutdown();
  else
    native_app.return_to_main_menu();
  native_input.event_player = -1;
}
