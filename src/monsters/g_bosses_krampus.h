// Krampus: a seasonal boss that cycles through a shield mode, a fire mode and a minion mode in which
// it hides and fights through three orbs or one wisp until they are dead.
//
// Use: the dispatch runs monster_do_krampus(m) as the step of mode 51; a minion's death calls
//      krampus_minion_die(minion).
#pragma once

struct unit;

// One step of Krampus (mode 51).
void monster_do_krampus(unit *monster);
// Krampus's cycle: back from the minions into the shield or fire mode, into the minions, the two
// calls, and the anchors and particles of a step.
void krampus_choose_next_mode(unit *monster);
void krampus_into_minions(unit *monster);
void krampus_spawn_orbs(unit *monster);
void krampus_spawn_wisp(unit *monster);
void krampus_set_vectors_and_particles(unit *monster);
// The death of one of Krampus's minions.
void krampus_minion_die(unit *monster);
