// Mogravain: a boss that keeps to one room and fights in a cycle of whirlwinds, summoned minions
// (an imp or an orb), rings of missiles and teleports.
//
// Use: creation calls mogravain_init_vars(m); the dispatch runs monster_do_mogravain(m) (mode 54)
//      and monster_do_mogravain_orb(orb) (mode 55); a minion's death calls mogravain_minion_die.
#pragma once

struct unit;

// Mogravain's own set-up.
void mogravain_init_vars(unit *monster);
// The steps of Mogravain (mode 54) and of Mogravain's orb (55).
void monster_do_mogravain(unit *monster);
void monster_do_mogravain_orb(unit *monster);
// The death of one of Mogravain's minions.
void mogravain_minion_die(unit *monster);
