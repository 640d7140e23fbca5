// What the day clock asks of the current client's player: whether invasions may start, the
// gatekeeper's death, the vendor-refresh flag and the invasion fields kept in the player record.
// Every query answers a neutral value without a player.
//
// Use: if (player_okay_for_invasions()) ...;   the clock's invasion roll
#pragma once
#include <cstdint>

// Whether any objective bit of quest 11 is set (invasions may start); false without a player.
bool player_okay_for_invasions();
// Whether the gatekeeper has been killed (quest 8, or 46 in the account town, state 3 or more).
bool player_has_killed_gatekeeper();
// The vendor-refresh flag the day clock sets and the NPC step reads (false / nothing without a
// player).
bool player_get_vendor_refresh();
void player_set_vendor_refresh(bool refresh);
// The invasion fields (chance in percent, hour 0..5 or -1, happening); false (untouched) without
// a player.
bool player_get_invasion(int32_t *chance, int32_t *hour, int32_t *happening);
// Writes the invasion fields; nothing without a player.
void player_set_invasion(int32_t chance, int32_t hour, int32_t happening);
