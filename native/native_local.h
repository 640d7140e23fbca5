// Declarations shared by the input layer's own files (native/): its mode and per-player state,
// the recording reader, and the resets the tests use to run the layer's choice again.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// The layer's modes (input_mode), decided once from the environment.
enum native_input_mode : int {
  input_mode_undecided = -1,
  input_mode_off = 0,
  input_mode_record = 1,
  input_mode_replay = 2,
  input_mode_lockstep = 3,
};

constexpr int input_players = 2;
constexpr int input_keys = 512;
constexpr int input_pad_axes = 8;
constexpr uint32_t record_question_tick = 0xFFFFFFFFu;
constexpr int record_event_size = 56;
constexpr int record_size = 60;
constexpr int record_text_size = 48;
constexpr char record_magic[9] = "KVTREC1\n";

static_assert(sizeof(SDL_Event) == record_event_size, "recordings hold SDL2's 56-byte event record");

// A question record as stored in a recording (56 bytes after the tick).
struct record_question {
  int32_t kind;
  int32_t answer;
  char text[record_text_size];
};
static_assert(sizeof(record_question) == record_event_size);
static_assert(offsetof(record_question, text) == 8);

// The scan code of a key event as the raw i32 at offset 16: a replayed record may hold any value,
// which the SDL_Scancode enumeration cannot (reading it as one would be undefined).
inline int32_t native_event_scancode(const SDL_Event *event) {
  int32_t code;
  memcpy(&code, reinterpret_cast<const uint8_t *>(event) + 16, sizeof code);
  return code;
}
static_assert(offsetof(SDL_KeyboardEvent, keysym) + offsetof(SDL_Keysym, scancode) == 16);

// The layer's state (program-static, outside the game image).
struct native_input_state {
  int mode = input_mode_undecided;
  uint32_t seed;
  bool have_seed;
  FILE *file;  // the recording being written or read
  uint32_t events_done;
  bool have_next;
  uint32_t next_tick;
  uint8_t next_event[record_event_size];
  uint8_t all_keys[input_players][input_keys];
  int32_t all_mouse_x[input_players], all_mouse_y[input_players];
  uint32_t all_mouse_buttons[input_players];
  int16_t all_pad_axis[input_players][input_pad_axes];
  int event_player = -1;
  bool event_is_pad;
  bool net_guest;
  char query_text[4][record_text_size];
  int query_next;
};
extern native_input_state native_input;

// Runs the mode choice when it has not run yet.
void native_input_decide();
// Whether an event of this type is written to a recording or taken from one: every type up to
// 0xFFF except the window-system event (which carries a pointer).
bool native_input_event_recordable(uint32_t type);
// Applies a delivered event to player's input state.
void native_input_apply(int player, const SDL_Event *event);
// Reads the next record of a replay into the pending record (prints the end line when none).
void native_input_read_next();
// Closes the recording and forgets the mode and all state (the views' sizes too): the next
// deciding call chooses again.
void native_input_reset();
// Forgets the remembered view width, the virtual size and the host's size.
void native_views_reset();
// Back to one view under double width: the remembered view width becomes the drawing width again
// (every lockstep poll).
void native_views_one_view();
// A session's begin in place: the view width and the virtual size are forgotten; the joiner plays
// at the host's size (a dimension the host did not give is the configured window's) when it lies
// within 320..8192 x 200..8192 and differs from the drawing size: that becomes the virtual and the
// drawing size, the mouse scale 1 x 1, and the interface scale follows it.
void native_views_session_begin(bool guest, int window_width, int window_height);
// A session's end in place: the virtual size is forgotten.
void native_views_session_end();
// Whether a start state was recorded.
bool native_start_state_recorded();
// Drops the start state (the copies, and the blocks only kept for it): the tests' fresh start.
void native_start_state_forget();

// The session epoch. The mode choice calls native_session_inherited when it adopts an inherited
// link: the epoch is then pending, and an exit handler (registered once) copies the session's saves
// back, or reports them not kept when the copies fell out of step. The first main-menu entry runs a
// pending epoch (native_epoch_run_pending, true when it ran); native_net_epoch runs it at once.
void native_session_inherited(bool guest, uint32_t seed);
bool native_epoch_run_pending();
void native_net_epoch(bool guest, uint32_t seed);
// Forgets a pending quit (the epoch's fresh start).
void native_session_quit_reset();
// The lockstep exchange's part of the epoch: its rings, counters, inbox, chat, fake input and
// random trace begin afresh with this copy's role (guest: the joiner) and native_input.seed.
void native_lockstep_epoch(bool guest);
