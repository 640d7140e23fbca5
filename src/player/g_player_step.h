// Player step: one step of the current client's player (process_player) and the per-step pieces
// it runs: nearby objects and automatic pick-ups, crops, attribute flags, recharge, the hit-point
// bar, the instrument and aura damage, the weapon positions, and the damage-per-second statistics.
//
// Use: process_player();   once per step per playing client (the client made current first)
#pragma once
#include <cstdint>

struct unit;
struct safestring;

// Fills text with the current player's damage, healing and damage-taken per second line; false
// without a current client or player.
bool player_make_dps_string(safestring *text);
// Adds a hit's damage taken by, or dealt by, the current client's player to its statistics.
void player_add_taken_per_second(int32_t amount);
int32_t player_add_dps(int32_t amount);
// One step of the current client's player.
void process_player();
void player_check_nearby_objects(unit *player);
void player_check_auto_pickup_items(unit *player);
void player_update_crop_picking_or_planting(unit *player, uint32_t key_flags);
void player_update_attribute_flags(unit *player);
void player_update_paladin_blocks(unit *player);
// The hit-point regeneration of a step (with the bard's bonus heal every 48 steps).
void player_update_regen(unit *player);
// The tree shield's recharge of a step: 5 % of its maximum every 60 (or 30) steps.
void player_update_absorb_shield(unit *player);
void player_update_recharge(unit *player);
void player_update_hp_bar_particles(unit *player);
void player_do_flute_damage(unit *player);
void player_do_ukulele_damage(unit *player);
void player_do_atone_damage(unit *player);
void player_do_prism_debuff(unit *player);
// Creates the bars when needed and redraws them at once.
void player_refresh_hp_bar();
void player_update_wand_positions(unit *player);
