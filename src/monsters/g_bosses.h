// The dungeon bosses' behaviours: the heart with its eyes, the snake, the beam boss with its eye
// rings, boss5 with its orbiting eyes and beam pod, the badlands minibosses with their hearts and
// the badlands boss. Each runs as the step of its unit_mode in the monster dispatch; the set-up at
// creation and the deaths of the parts are in the boss set-up and death modules. The heart, the
// snake and the beam boss live in g_bosses_heart.cpp with the shared operations, boss5 and the
// badlands bosses in g_bosses_boss5.cpp; the beholder, Krampus and Mogravain have headers of their
// own (g_bosses_beholder.h, g_bosses_krampus.h, g_bosses_mogravain.h).
//
// Use: the dispatch table calls the boss_mode_* steps; the others are the bosses' building blocks.
// Every step checks its unit and class and reports a failed check; a part id that names no unit or
// a unit of the wrong class is reported and ends the step there.
#pragma once
#include <cstdint>

#include "monsters/monster_record.h"

struct unit;
struct monster_definition_data;

// ---- the steps of the boss modes (dispatch table entries) ---------------------------------------
void boss_mode_heart(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);       // 4
void boss_mode_heart_eye(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);   // 5
void boss_mode_boss3(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);       // 6
void boss_mode_boss4(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);       // 29
void boss_mode_boss5(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);       // 37
void boss_mode_boss5_eye(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);   // 38
void boss_mode_miniboss(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);    // 48
void boss_mode_mini_heart(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);  // 49
void boss_mode_badlands(unit *monster, monster_custom_data *mcd, const monster_definition_data *def);    // 50

// ---- shared boss operations -----------------------------------------------------------------------
constexpr uint32_t marker_colour = 0xFFFFFFFFu;
constexpr int32_t marker_texture = 31;
// While invulnerable: a marker sprite of the size at boss_vectors[vector_index] in particle slot
// `slot` (made once); otherwise the marker is removed. Indexes of 8 or more are reported.
void monster_set_invulnerable_particle(unit *monster, int32_t vector_index, float size, int32_t slot, float depth);
// min_damage plus, when max_damage differs, one draw modulo the spread.
int32_t boss_damage_roll(const unit *monster);
// The area dig of radius 2 with dig damage 1000 at tile (column mod 512, row); rows outside the
// world are skipped.
void boss_dig_at(uint32_t world_id, int32_t column, int32_t row);
// The part a boss names by id when it is a monster of the class, with its record; null (reported
// with the text) otherwise.
unit *boss_part(uint32_t id, int32_t monster_class, const char *text, monster_custom_data **part_mcd);
// Moves a part straight to a position (the horizontal step taken the short way round), no collision.
void boss_move_part_to(unit *part, vector2d position);
// Column floor(x) brought into 0..511.
int32_t boss_column(float x);
// Sets or clears the invulnerable bit in the live stats, and in the base stats too with both.
void boss_set_invulnerable(unit *monster, bool invulnerable, bool both);

// ---- heart boss, snake and beam boss -----------------------------------------------------------
void heart_boss(unit *heart);
void heartboss_spawn_eyes(unit *heart);
void heartboss_check_eyes(unit *heart);
void boss_eye_normal_ai(unit *eye);
void boss_eye_difficult_ai(unit *eye);
void boss3_fly(unit *boss);
// Places a segment `distance` back along the recorded head path; unchanged when the path is short.
void boss3_follow_head(unit *boss, vector2d *out, float distance);
bool boss3_see_target(unit *boss);
void boss3_check_segments(unit *boss);
// Chooses the next shot (weapon flags, missile kind); false when the strike found no player.
bool boss3_choose_attack(unit *boss);
void monster_do_boss4(unit *boss);
void boss4_beam_attack(unit *boss);
void monster_boss4_dig(unit *boss);

// ---- boss5, minibosses and the badlands boss -----------------------------------------------------
void monster_do_boss5(unit *boss);
void monster_boss5_dig(unit *boss);
void monster_do_boss5_eye(unit *eye);
void monster_do_miniboss(unit *miniboss);
void monster_do_badlands_boss(unit *boss);
void badlands_boss_rise_up(unit *boss);
void badlands_boss_attack_run(unit *boss);
void badlands_boss_fall(unit *boss);
void badlands_boss_bolt_attack(unit *boss, int32_t count, int32_t missile_kind);
void boss_do_pbaoe_damage_and_dig(unit *boss, float radius);
