// The game mode's frame and step order: every frame the clients are processed (their steps carry
// the one world step), lit and drawn, and the frame is presented.
//
// Use: app mode 11's frame slot is appmode_game_frame().
#pragma once
#include <cstdint>

// Frees the units flagged for deletion, owner by owner, as the end of a game step does.
void game_delete_flagged_units();
// Use: app mode 11's frame slot is appmode_game_frame(): every frame the clients are processed
//      (their steps carry the one world step), lit and drawn, and the frame is presented.
extern bool world_step_done;         // the world has stepped in this frame (the first processed client did it)
extern uint32_t game_ui_wall_ticks;  // last wall-clock run of a paused client's interface
extern bool game_ui_by_steps;        // automated run: paused interfaces advance by game steps (so do a session's)
// Frame slot of app mode 11: processes the clients, lets the cursors steer, draws each view, presents.
void appmode_game_frame();
// The frame's client processing: world and player steps, view focus, lighting, then the sounds.
void game_process_clients();
// Turns every player towards its cursor, each client current in turn, as every frame does outside
// a session; in a session the players turn at their steps instead, and this does nothing.
void game_follow_cursors();
// Processes the current client for this frame; true when it was processed (focus and lighting due).
bool game_state_process(bool step_due, bool all_asleep);
// Fills the draw lists of the current client's view and renders it into the view's target.
void game_draw_client(uint32_t view, const uint32_t ui_argument[4]);
// Scrolls the current client's shown map by its held map-scroll keys.
void try_map_scrolling();
// Whether the environment asks for an automated run (KVT_FRAMES or KVT_TEST_KEYS set).
bool game_automated_run();
