// The beholder boss: a flying eye that floats round its room (back and forth on the easiest
// difficulty, bouncing in straight lines above it) and fights with an aimed shot, a ring of
// missiles and a beam it charges before firing.
//
// Use: the dispatch runs beholder_fly(m) as the step of mode 3.
#pragma once

struct unit;

// One step of the beholder (mode 3).
void beholder_fly(unit *monster);
// Its drift round the room.
void beholder_do_normal_move(unit *monster);
// The beholder's attacks: the aimed shot, and the beam (true when fired).
void beholder_attack_direct(unit *monster);
bool beholder_attack_beam(unit *monster);
