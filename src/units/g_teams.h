// The good team: players and the monsters and pets that fight for them (team bits 1), linked
// through unit.team_next from good_guys_list. Every other unit with team bits 2 is hostile to them.
//
// Use: team_add_to_good_guys(u) by the creators of players and allied monsters;
//      team_remove_from_good_guys(u) when an ally turns against the players' side;
//      team_reset_good_guys() when a game or the account data starts.
#pragma once
#include "core/ec_types.h"

struct unit;

extern unit *good_guys_list;  // head of the good team's list, null when empty (run-time only)

// Empties the list (its members keep their team bits).
void team_reset_good_guys();
// Sets the unit's team bits to 1 and pushes it at the head of the list; asserts "u".
void team_add_to_good_guys(unit *u);
// Sets the unit's team bits to 2 and unlinks it from the list; true when it was on it.
bool team_remove_from_good_guys(unit *u);
