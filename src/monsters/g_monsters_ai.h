// Monster behaviour: the per-step dispatch on unit_mode (monster_process), the shared building
// blocks of every ordinary monster (sight, targets, idling, wandering, attacks, the seeking modes),
// movement through the tiles (walking, flying, wall walking, falling) and the monster drawing that
// wakes a monster the first time a view shows it.
//
// Use: for each monster on the active list, once per game step: monster_process(m);
//      per frame and client: monsters_reset_vertices(); monster_draw(world, m, infrared) per unit.
// A monster runs its behaviour only while monster_flags_aggravated ("awake") is set: from its first
// draw, a hit, a push or a found target. Every operation checks its monster and reports a failure.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "monsters/monster_record.h"

struct unit;
struct box;

// The behaviour modes (unit_mode of a monster).
// clang-format off
constexpr int32_t monster_mode_idle             = 0;
constexpr int32_t monster_mode_wander           = 1;
constexpr int32_t monster_mode_fly              = 2;
constexpr int32_t monster_mode_beholder_fly     = 3;
constexpr int32_t monster_mode_heart_boss_eye   = 5;
constexpr int32_t monster_mode_gel_cube_wander  = 7;
constexpr int32_t monster_mode_spider_wander    = 8;
constexpr int32_t monster_mode_ice_cube_wander  = 9;
constexpr int32_t monster_mode_return           = 10;
constexpr int32_t monster_mode_seeking          = 11;
constexpr int32_t monster_mode_seek_fly         = 12;
constexpr int32_t monster_mode_eye_seek         = 13;
constexpr int32_t monster_mode_spider_seek      = 14;
constexpr int32_t monster_mode_shadow_seek      = 15;
constexpr int32_t monster_mode_cthulhu_seek     = 16;
constexpr int32_t monster_mode_attack           = 25;
constexpr int32_t monster_mode_finish_anim      = 26;
constexpr int32_t monster_mode_dead             = 27;
constexpr int32_t monster_mode_boss4_eye        = 30;
constexpr int32_t monster_mode_spray_attacking  = 44;
constexpr int32_t monster_mode_dungeon_fly      = 39;
constexpr int32_t monster_mode_miniboss_heart   = 49;
constexpr int32_t monster_mode_blackwhite       = 52;
constexpr int32_t monster_mode_samhain          = 53;
constexpr int32_t num_monster_modes             = 56;
// clang-format on

constexpr int surroundings_rows = 10;
constexpr int surroundings_columns = 7;
// Tile codes around the last monster given to get_surroundings: row r is tile row floor(y) - 5 + r,
// column c the c-th column ahead in its facing. Meaningful only until the next call.
extern uint8_t monster_surroundings[surroundings_rows][surroundings_columns];
extern bool monster_headroom_clear;  // no solid tile in the feet row and four above, inside the world

// Animations every monster shares: moving/standing (cells 4..7) and the resting stand (cells 0..3).
extern const anim_data monster_anim_move;
extern const anim_data monster_anim_stand;

// ---- The per-step dispatch ------------------------------------------------------------------------
// One game step of one monster: housekeeping, the behaviour of its unit_mode, the hit-point bar.
void monster_process(unit *monster);

// Rescaling, nightmare buffs (the classes that drew each of the 15 kinds).
constexpr int num_nightmare_buffs = 15;
extern int32_t nightmare_buff_class_counts[num_nightmare_buffs];
// The digging of a digger monster (its own module).
void monster_try_dig(unit *monster);

// ---- Sight and targets -----------------------------------------------------------------------------
bool monster_test_box_selected(unit *monster, const box *area);
bool monster_can_see_target(unit *monster, unit *target);
bool monster_can_see_target_id(unit *monster, uint32_t target_id);
// An awake monster without a target picks one of at most 8 candidates (one draw when any).
void monster_check_for_target(unit *monster);
// Drops a target gone from the players' side or unseen for more than 60 steps (then idle).
void monster_confirm_target(unit *monster);
bool boss_check_target_in_range(unit *monster);

// ---- Idling, wandering and attacks -----------------------------------------------------------------
void monster_start_idle(unit *monster);
void monster_start_wander(unit *monster);
void monster_do_idle(unit *monster);
void monster_check_wander_range(unit *monster);
bool monster_attempt_attack(unit *monster, monster_custom_data *mcd, unit *target);
bool shadow_attempt_attack(unit *monster, monster_custom_data *mcd, unit *target);
void monster_make_melee_attack(unit *monster);
// The blow of a melee attack at point p: when a foe of the monster's team stands within 1.5 tiles
// of p, its target takes the monster's damage and is hit.
void monster_strike_at(unit *monster, unit *target, vector2d p);
void monster_make_ranged_attack(unit *monster, bool face_first);
// attack_timer = max(2, max(10, 100 - rate_modifier) x attack_rate / 100).
void monster_set_attack_delay(unit *monster);
void monster_do_seeking(unit *monster);
void monster_shadow_do_teleport_seeking(unit *monster);
void monster_do_cthulhu_seek(unit *monster);
void monster_do_seek_fly(unit *monster);
void monster_do_eye_seek(unit *monster);
void monster_do_spider_seek(unit *monster);

// ---- Movement --------------------------------------------------------------------------------------
void get_surroundings(unit *monster);
void monster_apply_gravity(unit *monster);
void monster_walk_forward(unit *monster);
// One flying step; false (no move) when boxed in.
bool monster_fly_forward(unit *monster);
void monster_wall_move_forward(unit *monster);
void wall_walker_fall(unit *monster);
void ice_cube_do_wander(unit *monster);
void monster_do_return(unit *monster);

// ---- Drawing ---------------------------------------------------------------------------------------
constexpr int max_monster_verts = 768;
// One sprite vertex of the monster models.
struct monster_vertex {
  float x, y, z, u, v, blendweight;
  uint32_t colour;
};
static_assert(sizeof(monster_vertex) == 28);
// The NPC quads of the view being drawn (same vertex, at most 192; more are dropped).
constexpr int max_npc_verts = 192;
extern monster_vertex npc_vertices[max_npc_verts];
extern int32_t num_npc_verts;
extern monster_vertex monster_vertices[max_monster_verts];
extern int32_t num_monster_verts;
// Cell boxes (u0, v0, u1, v1) of the 4 x 4 and the 4 x 8 sheets.
struct monster_cell_uv {
  float u0, v0, u1, v1;
};
extern monster_cell_uv monster_cell_uvs[16];
extern monster_cell_uv monster_tall_cell_uvs[32];

// Appends one vertex; at 768 it reports and drops it.
void add_monster_vert(float x, float y, float z, uint32_t colour, float u, float v, float blendweight);
// The body quad of the monster with a given cell and depth, in a colour and blend weight.
void monster_draw_normal_frame(unit *monster, int32_t cell, float z, uint32_t colour, float blendweight);
// A layer cell turned by the weapon angle about a pivot pixel (pixel positions inside the cell).
void monster_draw_rotate_layer(unit *monster, int32_t cell, vector2d pivot_pixel, vector2d layer_pixel, float z,
                               uint32_t colour, float blendweight);
// Empties every monster sheet's and unique slot's model (start of a client's frame).
void monsters_reset_vertices();

// ---- Graphics --------------------------------------------------------------------------------------
// Fills the monster cell tables (image set-up; the graphics load fills them again).
void monster_gfx_image_init();
void monsters_set_difficulty_textures();
void unique_recolor_texture(int32_t unique_index);
// The colour's hue turned by degrees (HSV), alpha kept.
uint32_t color_shift_hue(uint32_t argb, float degrees);
