// The shots of a ranged monster attack: missiles by class, with their start points, directions and
// the random spreads of the classes that scatter.
//
// Use: monster_make_ranged_attack(m, true) when a ranged monster's attack frame comes.
#pragma once

struct unit;

// Plays the class's attack sound and fires its missiles; with face_first the monster turns towards
// its target first.
void monster_make_ranged_attack(unit *monster, bool face_first);
