// Hits, death, resurrection and restart of a player: the reaction to a hit, healing and curing,
// dying (with its fall, dropped items and pets), the death menu's restart, moving between worlds,
// the dropped-item list a dead player can get back, and the repair of a player stuck in the ground.
//
// Use: player_get_hit(p, true, true); player_die(p);   from the damage resolution
//      player_restart(at_start);                       from the death menu
#pragma once
#include <cstdint>

struct unit;
struct vector2d;
struct client_data;

// Moves a player standing inside solid ground out of it; nothing for other units.
void KVT_fix_stuck_player(unit *u);
// Reaction of the player to a hit (forms broken, sleep ended, bar refreshed, hurt sound).
void player_get_hit(unit *player, bool flash, bool sound);
// Kills the player (or resurrects it at once, or leaves it at 1 hit point when immortal).
void player_die(unit *player);
// Heals the current client's player by an amount, or by percent of its maximum (sound 13 when asked).
void player_heal_amount(int32_t amount);
void player_heal_percent(int32_t percent, bool play_sound);
// Removes the curable debuffs of the current client's player.
void player_cure_all_status(int32_t percent);
void do_player_die(unit *player);
void player_death_fall(unit *player);
void player_drop_stuff(unit *player);
void player_kill_all_pets(unit *player);
void player_restart(bool at_start);
void player_restart_actions(unit *player);
void player_restart_location(unit *player, bool at_start);
bool player_transfer_worlds(const vector2d *position, uint32_t world_id);
bool player_is_full_health();
bool player_has_homestone(bool any);
int32_t player_get_death_cost();
void player_remove_dropped_item(uint32_t item_id);
int32_t player_get_num_dropped(unit *u);
// The death menu's choice: restart (entry 0 at the surface, 1 at the homestone), back to playing.
void dead_menu_select(client_data *c, int32_t entry);
// Makes the item the head of the player's dropped-item list; the former head (invalid_id none).
uint32_t player_add_dropped_item(unit *player, uint32_t item_id);
// The first item id of the player's dropped-item list (the head kept in the player record);
// invalid_id when it is empty.
uint32_t player_get_dropped_item_head(unit *player);
