// The session epoch: the moment both copies start one world together. A copy started by the session
// restart with an inherited link is marked pending when the mode choice adopts the link; its first
// main-menu entry then runs the epoch instead of recording a start state. Clock, seed, devices and
// per-player input all begin from zero on both copies, the lockstep's own counters too, and the
// automation hook is restarted on the two-player script. An exit handler hands the session's saves
// back (or reports them not kept) however the restarted copy ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "native_services.h"
#include "net_session.h"
#include "snd_mixer.h"

namespace {

// Program-static, outside the game image.
bool epoch_pending;
bool epoch_guest;
uint32_t epoch_seed;
bool exit_handler_set;

void keep_at_exit() { net_session_keep(KVT_input_net_out_of_step() ? 0 : 1); }

}  // namespace

void native_session_inherited(bool guest, uint32_t seed) {
  epoch_pending = true;
  epoch_guest = guest;
  epoch_seed = seed;
  if (!exit_handler_set) exit_handler_set = atexit(keep_at_exit) == 0;
}

bool native_epoch_run_pending() {
  if (!epoch_pending) return false;
  epoch_pending = false;
  native_net_epoch(epoch_guest, epoch_seed);
  return true;
}

void native_net_epoch(bool guest, uint32_t seed) {
  snd_mixer_forget_all();
  app_is_active = true;
  game_tick_count = 0;
  native_input.seed = seed;
  native_input.have_seed = true;
  KVT_native_set_seed(seed);
  main_gamepad = nullptr;
  controller_is_connected = false;
  memset(cursor_positions, 0, sizeof cursor_positions);
  cursor_in_window = false;
  memset(native_input.all_keys, 0, sizeof native_input.all_keys);
  memset(native_input.all_mouse_x, 0, sizeof native_input.all_mouse_x);
  memset(native_input.all_mouse_y, 0, sizeof native_input.all_mouse_y);
  memset(native_input.all_mouse_buttons, 0, sizeof native_input.all_mouse_buttons);
  memset(native_input.all_pad_axis, 0, sizeof native_input.all_pad_axis);
  native_session_quit_reset();
  native_input.event_player = -1;
  native_input.net_guest = guest;
  native_input.mode = input_mode_lockstep;
  native_lockstep_epoch(guest);
  setenv("KVT_SCRIPT", "coop", 1);
  setenv("KVT_SLOT", "1", 1);
  setenv("KVT_SLOT2", "2", 1);
  native_app.script_restart();
  fprintf(stderr, "native input: two-player session begins as %s (seed %u)\n", guest ? "player 2" : "player 1", seed);
}
