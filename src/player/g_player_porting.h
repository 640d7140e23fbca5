// Porting and world changes of the current client's player: the timed teleport, the homestone,
// the recall and the return point, the secret surface, the world remake, the dungeon redo and the
// map status of map dungeons.
//
// Use: player_attempt_recall();   the recall key
//      if (player_is_porting()) ...;
//      player_update_porting(p);  once a step
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// Starts porting the current client's player to a destination in a world: 180 steps (135 with
// the quick-porting stat flag) under the porting effect; a porting under way is replaced.
void player_start_porting(unit *player, vector2d destination, uint32_t world_id);
// One step of porting: the countdown lines at 180, 120 and 60 steps left, the arrival (or, on a
// solid destination, message 338 and no move) when the count runs out.
void player_update_porting(unit *player);
// Clears the homestone id of every player and stops every porting.
void player_all_clear_homestone_id();
// The player's homestone id (invalid_id none).
uint32_t player_get_homestone_id(const unit *player);
// Records the homestone of the current client's player; with two or more local players an
// existing one is kept. Nothing without a current client while a character loads.
void player_set_homestone_id(uint32_t homestone_id);
// Keeps a carried homestone item, else takes the placed homestone object's id.
void player_init_homestone_id();
// Homestone travel of the current client's player: a teleport under way, a return point set and
// free to stand on, the port there and back.
bool player_is_porting();
bool player_has_return_set();
bool player_return_location_ok();
void player_port_to_return(unit *player);
void player_port_to_homestone(unit *player);
// The current client's player's map status (-1 no map run, 0 running, 1 boss spawned, 3 boss
// killed) and, when asked, the count of the goal in progress (its map kill points); -1
// (reported) without a player.
int32_t player_get_map_status(int32_t *count = nullptr);
// The recall key: back from the homestone when standing by it, else to it.
void player_attempt_recall();
// A new game's world: the player back at its restart location with its dropped items, the
// invasion called off, the dungeon redone at the game's difficulty and shifted down.
bool player_remake_world();
// Rebuilds the secret world's surface after a map run (every player back in the main world).
bool player_attempt_secret_surface();
