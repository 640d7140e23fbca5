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
// Ends the running game: the current client's state becomes none and app mode 12 is entered.
void game_force_shutdown();
// Pauses the current client (pause menu).
void game_save_state_pre_menu_pause();
// Saves the running game.
void game_save(int32_t slot, int32_t flags);

// Whether the running game's style is a survival style (3 or 4).
bool game_is_survival_style();
struct unit;
// The quest checks of an item class picked up.
void quest_check_item_pickup(int32_t item_class);
// Sets an objective bit of a quest for a player; the quest completes when the mask is full.
void mark_objective(unit *player, int32_t quest, int32_t objective, int32_t mask);

// ---- Services the player uses --------------------------------------------------------------------
struct unit;
extern int32_t game_save_number;       // numbering of the character's save files (100 for a new one)
extern bool game_new_world_requested;  // a new world was asked for: players start at the start
// Closes whatever the current client has open (inventory panel, other panel or menu).
void game_close_any_ui();
// Leaves the game for the main menu.
void game_return_to_mainmenu();
// Sets an objective bit of a quest for the player and checks the quest's completion.
void mark_objective(unit *player, uint32_t quest_id, uint32_t bit, uint32_t done_mask);
// Account-wide state of NPC 18 (the barn visitor); 2 while it visits.
extern int32_t msogre_state;
