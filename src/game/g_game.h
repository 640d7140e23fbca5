// Game flow: the game-wide state record (current client, local players, views, style), the
// requests raised while saves load, the client game states (playing, pause menu, open windows)
// and the game mode's services that the engine core calls (quit, pause, return to the menu).
//
// Use: game_globals.client is the client being processed;
//      a panel calls game_start_ui_state() when it opens and game_end_ui_state() when it closes;
//      the pause menu opens with game_save_state_pre_menu_pause() and ends with game_end_pause_menu().
#pragma once
#include <cstdint>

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
// Makes the client of the given player the one being processed while the scope lasts (unchanged
// when no client has that player) and puts the previous one back at its end.
struct client_scope {
  client_data *previous;
  explicit client_scope(const struct unit *player);
  ~client_scope();
  client_scope(const client_scope &) = delete;
  client_scope &operator=(const client_scope &) = delete;
};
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
// Whether the running game's style takes the dungeon quest set (styles 3 and 4).
bool game_is_dungeon_style();
// Puts the current client into the town transfer: a one-entry menu that returns to the main menu.
void game_start_town_transfer();
// Whether the running game is one of the survival styles, 3 and 4: the same question as
// game_is_dungeon_style() under the name the world and item code ask it.
bool game_is_survival_style();
// Whether the running game's style keeps the survival needs, styles 0 and 2: hunger and energy
// run, and planting a seed asks for its survival rank.
bool game_is_needs_style();
// Closes the first open panel of the current client (inventory, crafting, map, ... achievements).
void game_close_any_ui();
// Leaves the game for the main menu (app mode 2) unless a two-machine session takes the request.
void game_return_to_mainmenu();
// The account's barn state, NPC 18's (the barn visitor): 0 none, 1 called by the barn, 2 arrived.
// One value with the account's barn state (account_get_barn_state).
int32_t msogre_state();
void msogre_set_state(int32_t state);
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
