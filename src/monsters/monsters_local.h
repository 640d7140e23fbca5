// Monster folder's private declarations: the shared record checks, the direction and wrap rules of
// all monster code, and the class numbers the monster rules treat specially.
#pragma once
#include <initializer_list>

#include "generated/kvt_ids.h"
#include "monsters/monster_record.h"
#include "world/g_dungeon.h"  // dungeon_wrap_toward, the seam rule of every monster

struct monster_definition_data;

// Classes by their role in the monster code, each set to its row of the monster table (the row
// keeps the token the pack gives it).
constexpr int32_t monster_type_corruption_bringer = monster_class_boar;
constexpr int32_t monster_type_beholder_boss = monster_class_skeleton;
constexpr int32_t monster_type_heart_boss = monster_class_gargoyle;
constexpr int32_t monster_type_heart_eye = monster_class_lizardman;
constexpr int32_t monster_type_boss3 = monster_class_wraith;
constexpr int32_t monster_type_necro_pet = monster_class_imp;
constexpr int32_t monster_type_violet_eye = monster_class_succubus;
constexpr int32_t monster_type_boss4 = monster_class_ash_wraith;
constexpr int32_t monster_type_boss4_eye = monster_class_lich;
constexpr int32_t monster_type_familiar = monster_class_void_eye;
constexpr int32_t monster_type_t_familiar = monster_class_vulture;
constexpr int32_t monster_type_boss5 = monster_class_scorpion;
constexpr int32_t monster_type_boss5_eye = monster_class_dust_devil;
constexpr int32_t monster_type_boss5_pod = monster_class_mummy;
constexpr int32_t monster_type_miniboss_a = monster_class_slime_queen;
constexpr int32_t monster_type_miniboss_heart = monster_class_spider_matriarch;
constexpr int32_t monster_type_miniboss_b = monster_class_nightmare_horror;
constexpr int32_t monster_type_krampus = monster_class_miniboss_shaman;
constexpr int32_t monster_type_krampus_orb = monster_class_chicken;
constexpr int32_t monster_type_blackwhite = monster_class_sheep;
constexpr int32_t monster_type_mogravain = monster_class_bee_swarm;
constexpr int32_t monster_type_mogravain_orb = monster_class_ancient_tree_spirit;

constexpr uint32_t attribute_invulnerable = 0x400;
constexpr float two_pi = 6.283185f;
constexpr int32_t world_columns_count = 512;
constexpr uint32_t solid_tile_mask = 0x80000000u;

// The record and the class row of a checked monster; false (reported) when it is no monster.
bool monster_check(unit *monster, monster_custom_data **mcd, const monster_definition_data **def);
// The record of the monster with that id; null (silently) when the id names no live monster.
monster_custom_data *monster_id_get_custom_data(uint32_t id, unit **out);
// The direction rule: unchanged near unit length, else divided by its length, (0, 0) when tiny;
// answers the length it had (1 when kept, 0 when zeroed).
float monster_normalise(vector2d *v);
// A random fraction (draw % 10000) / 10000 (one draw).
float monster_random_fraction();
// A random unit direction (two draws, x first).
vector2d monster_random_direction();
// The steps between two one-point heals of the class's own regeneration: 60 / regen_per_sec
// (whole steps), 0 (no such regeneration) for a rate of 0 or less.
int32_t monster_regen_interval(const monster_definition_data &def);
// x wrapped into [0, 512) by one 512 step.
float monster_wrap_column(float x);
// When the boss music is on (fading in or playing), it fades out slowly with nothing after it (a
// boss died).
void monster_boss_music_end();
// Whether a class is in a list.
bool class_in(int32_t monster_class, std::initializer_list<int32_t> classes);
// Whether the monster flags carry the boss bit.
inline bool monster_is_boss_record(const monster_custom_data *mcd) { return (mcd->flags & monster_flags_boss) != 0; }
// The player units of the four client slots in slot order (invalid slots skipped); their count.
int32_t monster_player_ids(uint32_t ids[4]);
