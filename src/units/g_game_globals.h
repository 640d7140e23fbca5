// The game-wide state record: the client being processed, the local players and views, the
// running game's style and the flags that character loading leaves for the game start. Pure state
// with its queries and no game flow, so that any folder of the game can read it (the game flow
// itself, the pause menu and the window states, is game/g_game.h, which includes this header).
//
// Use: game_globals.client is the client being processed;
//      client_scope scope(player); (or scope(&client[i])) makes that client the current one until
//      the scope ends;
//      game_is_dungeon_style() / game_is_survival_style() / game_is_needs_style() ask the style.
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
// Makes the client of the given player, or the given client, the one being processed while the
// scope lasts (unchanged when no client has that player) and puts the previous one back at its end.
struct client_scope {
  client_data *previous;
  explicit client_scope(const struct unit *player);
  explicit client_scope(client_data *c);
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
extern int32_t character_slot[max_local_player_flags];  // per local player: the chosen save slot
extern bool game_ui_ready;                              // the game's interface is set up
// Whether the running game's style takes the dungeon quest set (styles 3 and 4).
bool game_is_dungeon_style();
// Whether the running game is one of the survival styles, 3 and 4: the same question as
// game_is_dungeon_style() under the name the world and item code ask it.
bool game_is_survival_style();
// Whether the running game's style keeps the survival needs, styles 0 and 2: hunger and energy
// run, and planting a seed asks for its survival rank.
bool game_is_needs_style();
