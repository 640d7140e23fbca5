// Game flow: the game-wide state record (current client, local players, views) and the game
// mode's services that the engine core calls (quit, pause, save).
#pragma once
#include "core/ec_types.h"

struct client_data;

constexpr int max_local_player_flags = 4;
constexpr int num_game_start_flags = 5;

struct game_globals_data {
  client_data *client;  // the client being processed, or null
  bool uses_shared_town;
  int32_t menu_player_count;   // the player now choosing in the menus (1..4)
  int32_t menu_total_players;  // players being chosen in the menus
  int32_t difficulty;          // 0..11
};

extern game_globals_data game_globals;
extern bool load_character[max_local_player_flags];
extern bool player_may_save[max_local_player_flags];
extern bool game_start_flags[num_game_start_flags];
// Element of game_start_flags set by a character load that asks for a new world (the load of its
// world is skipped; game start makes a new one).
constexpr int game_start_new_world = 1;
// Whether the game being started was asked for a new world: its players start at the world start.
inline bool game_new_world_requested() { return game_start_flags[game_start_new_world]; }
extern int32_t num_local_players;  // 1 or 2
extern int32_t num_views;          // local views drawn side by side, 1 or 2
extern int32_t game_style;         // the running game's style 0..4 (1 halves tile hit points)

// One-shot requests raised while saves are loaded and consumed by the game start.
struct version_upgrade_flags_data {
  bool rebuild_world;  // the world is being rebuilt for a new version (tile lists left alone)
  bool remake_world;   // shift the world down and redo it
  bool create_badlands;
  int32_t upgrade_message;  // 0 none, 1 points refunded, 2 statistics recomputed
};
extern version_upgrade_flags_data version_upgrade_flags;

// Whether the current client's game state is none; asserts "game_globals.client" without one.
bool game_is_inactive();
// Whether the current client's game state is playing; asserts "game_globals.client" without one.
bool game_is_active();
// Quits the program from the game (app mode 12, which saves through the game mode's exit) unless
// a two-machine session takes the request over; asserts "game_globals.client" without a client.
void game_force_shutdown();
// Opens the pause menu of the current client (state 3, the previous state kept); nothing while
// its menu is active; the utility menu on a console-style platform.
void game_save_state_pre_menu_pause();
// Saves the running game (declared with the save files); true only when every file was written.
bool game_save(int32_t flag, int32_t finish_timed_tiles);

// Whether the running game's style takes the dungeon quest set (styles 3 and 4).
bool game_is_dungeon_style();
// The same question under the name the world code asks it.
bool game_is_survival_style();
// Empties every unit list of the game (buffs, items, missiles, monsters, objects, NPCs, pets, the
// good team) before units are created or loaded afresh.
void game_unit_lists_reset();
// Frees the units flagged for deletion, owner by owner, as the end of a game step does.
void game_delete_flagged_units();
struct unit;
// The quest checks of an item class picked up.
void quest_check_item_pickup(int32_t item_class);
// Counts a crafted item of a class towards the quests that ask for it.
void quest_check_crafted(int32_t item_class);

// ---- Services the player uses --------------------------------------------------------------------
struct unit;
extern uint32_t game_save_number;  // numbering of the world and character files (100 for a new character)
// Closes the first open panel of the current client (inventory, crafting, map, ... achievements).
void game_close_any_ui();
// Leaves the game for the main menu (app mode 2) unless a two-machine session takes the request.
void game_return_to_mainmenu();
// Sets an objective bit of a quest for the player and checks the quest's completion.
void mark_objective(unit *player, uint32_t quest_id, uint32_t bit, uint32_t done_mask);
// Account-wide state of NPC 18 (the barn visitor); 2 while it visits.
extern int32_t msogre_state;

// ---- The game mode: frame and step order --------------------------------------------------------
// Use: app mode 11's frame slot is appmode_game_frame(): every frame the clients are processed
//      (their steps carry the one world step), lit and drawn, and the frame is presented.
extern bool world_step_done;         // the world has stepped in this frame (the first processed client did it)
extern uint32_t game_ui_wall_ticks;  // last wall-clock run of a paused client's interface
extern bool game_ui_by_steps;        // automated run: paused interfaces advance by game steps

// Frame slot of app mode 11: processes the clients, lets the cursors steer, draws each view, presents.
void appmode_game_frame();
// The frame's client processing: world and player steps, view focus, lighting, then the sounds.
void game_process_clients();
// Processes the current client for this frame; true when it was processed (focus and lighting due).
bool game_state_process(bool step_due, bool all_asleep);
// One world step; nothing once world_step_done is set.
void game_process_world();
// Fills the draw lists of the current client's view and renders it into the view's target.
void game_draw_client(uint32_t view, const uint32_t ui_argument[4]);
// The world step's monster pass: out-of-sight monsters rest, the others run their behaviour.
void process_monsters();
// Moves a restable monster to the inactive list and parks its emitters; false when it stays active.
bool monster_deactivate(unit *monster);
// Counts the current client's quest timer down and starts the waiting quest at 0.
void player_process_quest_timer();
// Scrolls the current client's shown map by its held map-scroll keys.
void try_map_scrolling();
// Whether the environment asks for an automated run (KVT_FRAMES or KVT_TEST_KEYS set).
bool game_automated_run();
// The current client's per-step stick and trigger processing (only while a controller is active).
void process_controller_axis();

// ---- Client game states ------------------------------------------------------------------------
// Use: a panel calls game_start_ui_state() when it opens and game_end_ui_state() when it closes;
//      the pause menu opens with game_save_state_pre_menu_pause() and ends with game_end_pause_menu().
extern int32_t character_slot[max_local_player_flags];  // per local player: the chosen save slot
extern bool game_ui_ready;                              // the game's interface is set up

// Binds app modes 10 (loading) and 11 (game) into the app-mode table.
void g_game_image_init();
// True for states 1, 3, 4 and 5 (input goes to the interface); asserts without a client.
bool game_state_process_ui_input();
// True for states 1 and 3 (a window or the pause menu is shown).
bool game_is_ui_state();
// Opens the utility menu (state 3); asserts "ui_menu_is_active() == false" when a menu is open.
void game_start_utility_menu();
// Closes the pause menu and returns to the state before it (state 3 and an open menu required).
void game_end_pause_menu();
// A window opens: states 2 and 3 are kept and become 1; in state 1 nothing (windows stack).
void game_start_ui_state();
// A window closes: states 1 and 3 return to the kept state; in state 2 nothing.
void game_end_ui_state();
// The sleep key: wakes, uses a bed in reach, or sleeps on the spot; acts once until released.
void player_hit_sleep_button();
// Sleeps on the spot when the player may (sleep kind 4, no marker offset, drift = facing force).
void player_quick_sleep(int32_t unused);
// Inverts the current client's directional digging and shows the matching located line.
void toggle_directional_dig();

// ---- Game mouse and keyboard input -------------------------------------------------------------
constexpr float camera_dist_min = 20.0f;
constexpr float camera_dist_max = 41.5f;       // reached by Ctrl + wheel
constexpr float camera_dist_home_max = 31.0f;  // the Home key's limit

// Makes the client of a mouse or keyboard event current; false (asserted) when there is none.
bool game_select_mouse_client();
// The camera distance the Home key sets for a drawing size and view count (20..31).
float game_home_camera_dist(int32_t width, int32_t height, int32_t views);
void appmode_game_mousemove(int x, int y, unsigned flags);
void appmode_game_lbutton(bool down, unsigned modifiers);
void appmode_game_rbutton(bool down, unsigned modifiers);
void appmode_game_mousewheel(int delta);
void appmode_game_keydown(unsigned key);
void appmode_game_keyup(unsigned key);
void appmode_game_char(unsigned code);
// The left and right buttons of the current client (modifiers 4 while Shift is held); also used
// by the controller handlers.
void process_lbutton(bool down, uint32_t modifiers);
void process_rbutton(bool down, uint32_t modifiers);
// The wheel of the current client: Ctrl zooms (20..41.5), else the open panel or the hotbar.
void handle_mousewheel(int32_t delta);

// ---- Game start --------------------------------------------------------------------------------
// Exit slot of app mode 11: saves when every local player may, then frees the game.
void appmode_game_exit();
// ---- Game-flow services of the player's containers -------------------------------------------------
// Recentres the current client's cursor when it plays with a controller.
void game_controller_center_cursor();
// The quest checks of an item put into a hotbar slot.
void quest_check_item_hotbar_place(uint32_t item_id);
// The quest checks of an instant item used from the hotbar.
void quest_check_instant_hotbar_use(uint32_t item_id);
// Sets objective bits of a quest for the current client's player (completion mask).
void mark_player_objective(int32_t quest, int32_t objective, int32_t mask);
// Sets the current client's planting (0x80) or rapid-harvest (0x400) key flag.
void game_set_planting_keyflag();
void game_set_rapid_harvest_keyflag();
