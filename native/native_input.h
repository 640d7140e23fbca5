// Input routing of network play, and the per-frame automation hook.
//
// Every SDL event the game sees passes through KVT_input_poll, and every question about the
// input devices through the KVT_input_* queries, so that network play can record, replay or
// exchange them. Outside recording, replay and sessions ("plain mode") they pass SDL's answers
// through unchanged.
//
// KVT_native_frame is called by the event pump each time the event queue is empty; it acts at
// most once per game step. With KVT_FRAMES=n it ends the program with status 0 at step n, after
// printing the assertion summary.
#pragma once
#include "core/ec_types.h"

union SDL_Event;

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

// The per-frame automation hook (frame: the pump's pass counter).
void KVT_native_frame(uint32_t frame);
// The step limit of KVT_FRAMES (the largest int when unset, not a number or above it).
uint32_t KVT_native_step_limit();

// A quit request of the game mode (1 main menu, 2 quit the program); true when a running
// two-machine session takes it over and carries it out itself.
bool KVT_input_net_quit(int kind);
struct client_data;
// In a running two-machine session: the client of the player the dispatched event belongs to,
// made current (its kind 2 for a controller event, else 1); otherwise null and nothing changes.
client_data *KVT_input_select_client(bool controller_event);
