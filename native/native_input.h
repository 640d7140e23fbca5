// The input layer of network play and the start state.
//
// Every SDL event the game sees passes through KVT_input_poll, and every question about the
// input devices through the KVT_input_* queries, so that the layer can record (KVT_RECORD),
// replay (KVT_REPLAY) or exchange them. The layer decides its mode once, at the first deciding
// call. Outside recording, replay and sessions ("off") they pass SDL's answers through unchanged;
// while active the game reads the layer's own per-player input state, changed only by the events
// it delivers. Its state is program-static, outside the game image.
//
// The first main-menu entry records the start state (KVT_input_snapshot_start_state): the
// writable game image and every live tracked block. Blocks of the start state are never really
// freed (KVT_game_free), so the state can be put back later.
//
// Use: while (KVT_input_poll(SDL_PollEvent, &event)) dispatch(&event);
#pragma once
#include "core/ec_types.h"

union SDL_Event;
struct client_data;

typedef int (*KVT_input_source)(SDL_Event *event);

// 1 with the next event written to event, 0 when none (plain mode: the source's event).
int KVT_input_poll(KVT_input_source source, SDL_Event *event);
// Whether a game step may run (always outside a session).
bool KVT_input_tick_allowed();
// Whether the input layer is active (recording, replaying or in a session).
bool KVT_input_active();
// Whether input is played back (replay or session).
bool KVT_input_replaying();
// Whether a two-machine session runs.
bool KVT_input_net_session();
// Whether this copy is the joiner of a session.
bool KVT_input_net_guest();
// Whether a replay has delivered its last record.
bool KVT_input_replay_finished();
// In a session, the client of the player whose event is delivered (made current), else null.
client_data *KVT_input_select_client();
// Per-player key state (512 bytes) of the player the current event belongs to.
const uint8_t *KVT_input_keys();
// That player's mouse position; answers its button bits.
uint32_t KVT_input_mouse(int *x, int *y);
// That player's controller axis (0 for axes above 7).
int16_t KVT_input_pad_axis(int axis);
// The answer the game sees to a device question (kinds 1 joystick count, 2 is-game-controller,
// 3 controller opened, 4 instance id, 5 vendor, 6 name); *out_text receives the name to use.
int KVT_input_query(int kind, int real_value, const char *real_text, const char **out_text);
// Adjusts the drawing width for the number of views in an unsplit session (nothing otherwise).
void KVT_input_views(int views);
// X offset in pixels of this copy's own view (0 outside unsplit sessions).
int KVT_input_view_offset();
// 1 with the session's virtual game size written, 0 (both unchanged) without one.
int KVT_input_virtual_size(int *width, int *height);
// The width a window reports: under double width (a base width known and a wider drawing) the
// drawing width, else real_width.
int KVT_input_view_width(int real_width);
// The largest rectangle of the virtual size's aspect in the window, centred.
void KVT_input_letterbox(int window_width, int window_height, int *x, int *y, int *w, int *h);
// True while both views are drawn at full size in a lockstep session.
bool KVT_input_full_views();
// The host's game size announced to the joiner.
void KVT_input_host_size(int width, int height);
// This copy's game size for the session's start record.
void KVT_input_game_size(int *width, int *height);

// Sends a chat text (cut to 255 bytes) to the other copy: the send's result, 0 without sending
// when length is 0 or less, outside lockstep or once the session ended.
int KVT_input_net_send_chat(const char *text, int length);
// Why the session ended, once (cleared by the call); null while it runs or when already told.
const char *KVT_input_net_ended();
// Whether the two copies' states disagreed.
bool KVT_input_net_out_of_step();

// Begins a session in place (the caller has entered the session folder): the start state and the
// configuration come back, the joiner takes the host's size, the session epoch runs with this
// copy's role (guest: the joiner) and the agreed seed, and the main menu is entered. 1 begun, 0
// without a start state (nothing changed).
int KVT_input_net_begin(int guest, uint32_t agreed_seed);
// Ends a session in place (the caller has gone back home): the layer off, the start state and this
// copy's configuration back, the automation restarted, the main menu entered. 1 ended, 0 when no
// session in place runs.
int KVT_input_net_end();
// After a session start in place that failed once the session folder was entered: back to the home
// folder (KVT_NET_HOME) and the hand-over variables KVT_NET_HOME and KVT_NET_KEEP removed, so later
// saves land at home.
void KVT_input_net_begin_undo();
// Whether a session that began in place is running.
bool KVT_input_net_in_place();
// A player's choice to leave (kind 1 main menu, 2 exit): 1 when a session in place takes it over
// (the caller does nothing more), 0 when the caller quits as usual. In a restarted session the
// choice is remembered: the session ends at the main menu, or with the program.
int KVT_input_net_quit(int kind);
// The end of the program: a restarted session whose player chose to exit keeps its progress at
// home and closes the link; nothing otherwise.
void KVT_input_net_program_end();
// Reports and clears a pending quit: 0 none, 1 this copy's player, 2 the other's; *kind (when
// given) receives its kind.
int KVT_input_net_leaver(int *kind);
// Leaves the current screen: the current client's game state none, the mode's exit handler.
void KVT_input_leave_screen();
// KVT_TEST_QUIT="player kind step": that player chooses to leave at that step of the game mode.
void KVT_input_test_quit();

// Records the start state once (first main-menu entry); later calls do nothing.
void KVT_input_snapshot_start_state();
// Puts the start state back: blocks made since are freed, the image and the recorded blocks get
// their recorded contents. False (nothing changed) without a start state.
bool KVT_input_restore_start_state();
