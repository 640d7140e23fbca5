// Farm animals and their produce: the chicken's eggs, the barn cow's milk and the beehive's honey
// pile up on the animal (at most three, shown by a marker above it) until the player collects them;
// the hublen grows mushrooms on the mounds beside him; the barn cow brings the runeword vendor to
// the barn.
//
// Use: interact_chicken(npc) when the player uses a chicken; npcs_update_food_particles() after a
//      load, when the run-time markers are made again.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// The current client's player collects a farm animal's produce.
void interact_chicken(unit *npc);
void interact_barn_cow(unit *npc);
void interact_beehive(unit *npc);
// Per-step updates of the barn cow (milk, the runeword vendor's arrival) and the hublen (his
// mushrooms); p is the current client's player position.
void update_barn_cow(unit *npc, const vector2d *p);
void update_hublen(unit *npc, const vector2d *p);
// Grows a random mushroom in place of a mushroom mound.
void create_random_mushroom(unit *mound);
// Shows the produce marker of a farm NPC whose produce waits without one (offset factor times
// its height, first texture of its kind).
void npc_update_food_particle(unit *npc, float factor, int32_t first_texture);
// The same for every chicken, barn cow and beehive.
void npcs_update_food_particles();
// Arms the produce timer of a chicken, hublen, barn cow or beehive whose timer has run out.
void npc_arm_produce_timer(unit *npc);
