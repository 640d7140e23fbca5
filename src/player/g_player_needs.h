// Hunger, energy and sleep of the current client's player: using and gaining energy, eating, the
// per-step hunger and sleep updates, and going to sleep and waking up.
//
// Use: if (check_sleep_ok(p)) start_sleep(p);    a bed or the sleep key
//      player_eat(feed, false);                  an eaten item
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// Whether the current client's player sleeps; a missing player or record is reported and counts as awake.
bool player_is_asleep();
void player_use_energy(unit *player, int32_t amount);
bool player_gain_energy(int32_t amount);
// Fills the stomach; false when refused (a young character's full stomach) or on a failed check.
bool player_eat(int32_t feed, bool force);
void player_update_hunger(unit *player);
void start_sleep(unit *player);
void player_update_sleep(unit *player);
// Stomach size of a level; 0 beyond the table, -1 (reported) for a bad level or row.
int32_t level_def_get_max_hunger(int32_t level);
// Wakes the current client's player when it sleeps.
void player_end_sleep();
// Whether the player may sleep now (a refusal shows its message), and the start of sleep.
bool check_sleep_ok(unit *player);
// The bed of a sleeping player: where its sleep bubbles rise (offset from the player), the facing
// it sleeps with and the energy it gains a step.
void player_set_sleep_bed(unit *player, const vector2d *offset, float facing, int32_t rate);
