// Scroll effects around the current client's player (magic map, destruction, death, portal
// location) and the Christmas scroll and present.
//
// Use: player_scroll_magic_map();   when a magic-map scroll is read
#pragma once
#include <cstdint>

// The scrolls' effects around the current client's player, and the Christmas present.
void player_scroll_magic_map();
void player_scroll_destruction();
void player_scroll_death();
void player_scroll_portal_location();
void player_scroll_xmas();
void player_xmas_present();
// The mysterious egg and the maize turned, with their components, into the target class when the
// inventory has room; true on success.
bool player_attempt_upgrade_mysterious_egg(int32_t item_class);
bool player_attempt_maize_twine(int32_t item_class);
// The world boss the Christmas scroll called; invalid_id when none.
uint32_t player_get_world_boss_id();
