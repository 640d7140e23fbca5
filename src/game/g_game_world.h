// The world step: one step of the world per frame, with its monster pass (out-of-sight monsters
// rest, the others run their behaviour) and the quest timer of the current client.
//
// Use: game_process_world();   from the frame's client processing (once per frame)
#pragma once

struct unit;

// One world step; nothing once world_step_done is set.
void game_process_world();
// The world step's monster pass: out-of-sight monsters rest, the others run their behaviour.
void process_monsters();
// Moves a restable monster to the inactive list and parks its emitters; false when it stays active.
bool monster_deactivate(unit *monster);
// Counts the current client's quest timer down and starts the waiting quest at 0.
void player_process_quest_timer();
