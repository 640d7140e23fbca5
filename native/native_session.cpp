// A player's choice to leave a two-player game, and the automated test of it. Only a session that
// began in place defers a quit; this build runs no lockstep yet, so a quit always goes its usual way.
#include <cstdio>
#include <cstdlib>

#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "native_services.h"

namespace {
int quit_player = -1;  // -1 none, else 0 or 1
int quit_kind;         // 1 back to the main menu, 2 exit the program
bool net_in_place;     // the running session began in place
}  // namespace

void native_session_quit_reset() {
  quit_player = -1;
  quit_kind = 0;
}

bool KVT_input_net_in_place() { return native_input.mode == input_mode_lockstep && net_in_place; }

int KVT_input_net_quit(int kind) {
  if (!KVT_input_net_in_place()) return 0;
  if (quit_player >= 0) return 1;
  quit_player = native_input.event_player >= 0 ? native_input.event_player : 0;
  quit_kind = kind;
  fprintf(stderr, "native input: player %d chose to %s at step %u\n", quit_player + 1,
          kind == 2 ? "exit" : "go back to the main menu", game_tick_count);
  return 1;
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
  if (!text || sscanf(text, "%d %d %d", &player, &kind, &step) != 3) return;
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
