// Player creation and removal: the player unit of a new client, the set-up shared by created and
// loaded players, the hit-point and recharge bars, the player's buff tables and the start buffs,
// and freeing a player unit with its items.
//
// Use: client_data *c = player_init(new_world);          (a new character of a new client)
//      player_init_common(u, class, style, false, false); (a loaded player, by the loader)
//      do_player_free(u);                                  when the player unit goes
#pragma once
#include <cstdint>

struct unit;
struct client_data;

// Rebuilds the player's look and texture.
void player_update_look(unit *player);
// Creates the player unit of a new client; the client record, or null (reported).
client_data *player_init(bool new_world);
// Shared set-up of a created or loaded player (class 0..7, style 0..4).
void player_init_common(unit *player, int32_t character_class, int32_t style, bool skip_stats, bool new_world);
void player_set_weapon_flash_and_swoosh(unit *player);
// Every entry of the four player buff tables: type -1, value 0.
void player_buffdebuff_tables_clear();
void player_init_hp_bar(unit *player);
void player_remove_hp_bar(unit *player);
void player_remove_recharge_bar(unit *player);
// Frees a player unit with its equipment and inventory items.
void do_player_free(unit *player);
void player_add_map_mkp(uint32_t points);
void player_add_map_difficulty_buff(unit *player);
void player_add_class_buff();
