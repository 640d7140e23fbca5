// Porting and world changes of the current client's player: the homestone, the recall and the
// return point, the secret surface, the world remake, and the map status of map dungeons.
//
// Use: player_attempt_recall();   the recall key
//      if (player_is_porting()) ...;
#pragma once
#include <cstdint>

struct unit;

void player_update_porting(unit *player);
// Clears the homestone id of every player.
void player_all_clear_homestone_id();
// The player's homestone id (invalid_id none), and setting it.
uint32_t player_get_homestone_id(const unit *player);
void player_set_homestone_id(unit *player, uint32_t homestone_id);
// Homestone travel of the current client's player: a teleport under way, a return point set and
// free to stand on, and the port to it.
bool player_is_porting();
bool player_has_return_set();
bool player_return_location_ok();
void player_port_to_return(unit *player);
// The current client's player's map status word (map dungeons).
int32_t player_get_map_status();
// Records the item as the current player's homestone when it has none.
void player_set_homestone_id(uint32_t item_id);
// Starts the recall to the homestone.
void player_attempt_recall();
// Shifts the world down and redoes it for the current client's player (a remake request).
void player_remake_world();
// Finds the current client's player's homestone among the objects.
void player_init_homestone_id();
// Opens the secret surface when the player has earned it.
void player_attempt_secret_surface();
