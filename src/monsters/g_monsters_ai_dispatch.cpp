// One game step of a monster: the common housekeeping (hit flash, buffs, regeneration, death at
// zero hit points, disabled and knocked-back states), the behaviour of its unit_mode by a table of
// handlers, and the common tail (paladin ground, hit-point bar). Also the services around it:
// rescaling to a new difficulty, the nightmare-buff draw, the knockback end and the fire emitter.
#include "monsters/g_monsters_ai_dispatch.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_loading.h"
#include "items/item_defs.h"
#include "monsters/g_bosses.h"
#include "monsters/g_bosses_beholder.h"
#include "monsters/g_bosses_krampus.h"
#include "monsters/g_bosses_mogravain.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_ranged.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_fliers.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_pets.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/g_monsters_walkers.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"

namespace {
using mode_step = void (*)(unit *, monster_custom_data *, const monster_definition_data *);
// Any one of these stops the behaviour altogether, including the attack delay and the animation;
// see held_back.
constexpr uint32_t status_disabled = unit_status_frozen | unit_status_stunned | unit_status_yanked;
constexpr uint32_t status_knocked = unit_status_knocked_back | unit_status_pushed;
constexpr int32_t paladin_tile = 72;
constexpr int32_t paladin_buff = 103;

unit *unit_of(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask); }

bool has_target(const monster_custom_data *mcd) { return mcd->target_id != invalid_id; }

// Shared end of the wandering modes. Changing unit_mode here takes effect in the next step, when
// the table is consulted again.
void seek_after_target(unit *m, monster_custom_data *mcd) {
  monster_check_for_target(m);
  if (!has_target(mcd)) return;
  monster_face_target(m, 1952.0f);
  m->unit_mode = mcd->seek_mode;
}

void do_idle(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_idle(m); }

void do_wander(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT(!has_target(mcd))) return;
  monster_check_wander_range(m);
  // The range check may just have started an idle pause; without this test the monster would walk
  // one step beyond its end column.
  if (m->unit_mode == monster_mode_wander) monster_walk_forward(m);
  seek_after_target(m, mcd);
}

void do_fly(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT(!has_target(mcd))) return;
  monster_check_wander_range(m);
  // Unlike do_wander, a flier that has just begun its pause does not look for a target in this
  // step.
  if (m->unit_mode != monster_mode_fly) return;
  // A blocked flight ends in a pause, and monster_do_idle turns the monster round when the pause
  // is over.
  if (!monster_fly_forward(m)) {
    monster_start_idle(m);
    return;
  }
  seek_after_target(m, mcd);
}

void do_dungeon_fly(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT(!has_target(mcd))) return;
  if (monster_fly_forward(m)) {
    seek_after_target(m, mcd);
    return;
  }
  // This wanderer has no range check; an obstacle is what ends its flight. It sets a fixed 30-step
  // pause itself, where monster_start_idle would draw 60 to 300 and change the animation.
  m->forces.x = -m->forces.x;
  monster_set_velocity(m, 0.0f);
  m->unit_mode = monster_mode_idle;
  mcd->idle_timer = 30;
}

// The cube has no separate attack mode: it shoots while crawling, whenever attack_timer is 0 and
// its target is in view.
void do_gel_cube(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (m->flags & unit_flag_airborne) {
    wall_walker_fall(m);
    return;
  }
  monster_wall_move_forward(m);
  monster_check_for_target(m);
  if (mcd->attack_timer != 0 || !has_target(mcd)) return;
  if (monster_can_see_target_id(m, mcd->target_id)) {
    monster_make_ranged_attack(m, false);
    // Without a new delay the cube would shoot again in every step.
    monster_set_attack_delay(m);
  } else {
    // Dropping an unseen target lets the next step's search choose another.
    mcd->target_id = invalid_id;
  }
}

// Wandering for a wall crawler: it falls, or crawls and looks for a target, and hands over to the
// seek mode once it has one. There is no range limit and no pause.
void do_spider(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (m->flags & unit_flag_airborne) {
    wall_walker_fall(m);
    return;
  }
  monster_wall_move_forward(m);
  monster_check_for_target(m);
  if (!has_target(mcd)) return;
  monster_face_target(m, 3.0f);
  m->unit_mode = mcd->seek_mode;
}

void do_ice_cube(unit *m, monster_custom_data *, const monster_definition_data *) { ice_cube_do_wander(m); }
void do_return(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_return(m); }
// The confirmation comes after the move and ages the lost-sight count. Of the seekers in this
// group only modes 11, 12 and 15 do so; the eye, spider and cthulhu seekers do not use that count.
void do_seeking(unit *m, monster_custom_data *, const monster_definition_data *) {
  monster_do_seeking(m);
  monster_confirm_target(m);
}
void do_seek_fly(unit *m, monster_custom_data *, const monster_definition_data *) {
  monster_do_seek_fly(m);
  monster_confirm_target(m);
}
void do_eye_seek(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_eye_seek(m); }
void do_spider_seek(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_spider_seek(m); }
void do_shadow_seek(unit *m, monster_custom_data *, const monster_definition_data *) {
  monster_shadow_do_teleport_seeking(m);
  monster_confirm_target(m);
}
void do_cthulhu_seek(unit *m, monster_custom_data *, const monster_definition_data *) { monster_do_cthulhu_seek(m); }

// True in the final step of the final frame: with 4 frames, frame 3 with a delay of 1.
// unit_animate has already run in this step, so the values are current.
bool on_last_frame(const unit *m) { return m->anim && m->anim_frame == m->anim->num_frames - 1 && m->anim_delay == 1; }

// The delay is counted from the end of the attack, so the time between two blows is the delay plus
// the animation.
void end_attack(unit *m, monster_custom_data *mcd) {
  monster_set_attack_delay(m);
  unit_set_animation(m, &monster_anim_move);
  m->unit_mode = mcd->seek_mode;
}

void do_attack(unit *m, monster_custom_data *mcd, const monster_definition_data *def) {
  // The target may have been dropped during the swing; the attack is then broken off without a
  // blow and without a delay.
  if (!has_target(mcd)) {
    unit_set_animation(m, &monster_anim_move);
    m->unit_mode = mcd->wander_mode;
    return;
  }
  // The second frame of a two-frame animation, the third of a four-frame one.
  const int32_t hit_frame = def->fast_atk_anim ? 1 : 2;
  // A frame lasts several steps; anim_new_frame limits the attack to the first of them, so each
  // swing gives one blow.
  if (m->anim_new_frame && m->anim_frame == hit_frame) {
    if (def->ranged_atk)
      monster_make_ranged_attack(m, true);
    else
      monster_make_melee_attack(m);
  }
  // The attack above may have changed unit_mode; then the new mode must not be overwritten by the
  // return to seeking.
  if (m->unit_mode == monster_mode_attack && on_last_frame(m)) end_attack(m, mcd);
}

void do_spray(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!has_target(mcd)) {
    unit_set_animation(m, &monster_anim_move);
    m->unit_mode = mcd->wander_mode;
    return;
  }
  // Shoots in every step until the count runs out. Since it is lowered first, 5 ticks give 4
  // shots, and the fifth step ends the attack.
  if (--mcd->spray_ticks > 0) {
    monster_make_ranged_attack(m, true);
    return;
  }
  end_attack(m, mcd);
}

void do_finish_anim(unit *m, monster_custom_data *, const monster_definition_data *) {
  if (on_last_frame(m)) monster_start_idle(m);
}

// A countdown that brings the eye back. At 0 nothing is pending; the step that takes it from 1 to
// 0 makes the eye selectable, gives it back its collision shape and restores its full hit points.
// It relies on life_step not removing this class at zero hit points.
void do_boss4_eye(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  if (!KVT_ASSERT(m->unit_class == monster_type_boss4_eye) || mcd->boss_ints[0] == 0) return;
  if (--mcd->boss_ints[0] > 0) return;
  mcd->flags &= ~monster_flags_unselectable;
  m->collision_shape = unit_collision_shape_rectangle;
  m->stats.hit_points = mcd->max_hit_points;
}

void do_samhain(unit *m, monster_custom_data *mcd, const monster_definition_data *) {
  unit_set_animation(m, &monster_anim_stand);
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) {
    mcd->target_id = invalid_id;
    return;
  }
  // The target is set anew in every step to the client's own player, with no search and no sight
  // test.
  mcd->target_id = game_globals.client->player_id;
  const unit *p = unit_of(game_globals.client->player_id);
  if (!p) return;
  // A player at exactly the same x counts as being on the right. If the player's unit does not
  // exist, the old heading stays.
  m->forces.x = p->position.x >= dungeon_wrap_view_x(m->position.x) ? 1.0f : -1.0f;
}

// The bosses, fliers, pets and per-kind walkers run their steps in their own modules
// (g_bosses.h, g_bosses_beholder.h, g_bosses_krampus.h, g_bosses_mogravain.h, g_monsters_fliers.h,
// g_monsters_pets.h, g_monsters_walkers.h). Modes without a behaviour leave the table entry empty:
// the dead (27), the black-white boss (52), which has none of its own, and the numbers no monster
// uses.
// clang-format off
const mode_step mode_steps[num_monster_modes] = {
  /*  0 */ do_idle,       do_wander,      do_fly,
  /*  3 */ monster_mode_step<beholder_fly>,
  /*  4 */ boss_mode_heart,
  /*  5 */ boss_mode_heart_eye, boss_mode_boss3, do_gel_cube, do_spider,   do_ice_cube,
  /* 10 */ do_return,     do_seeking,     do_seek_fly,     do_eye_seek,    do_spider_seek,
  /* 15 */ do_shadow_seek, do_cthulhu_seek,
  /* 17 */ monster_mode_step<monster_do_bat_rest>,
  /* 18 */ monster_mode_step<monster_do_bat_seek>,
  /* 19 */ monster_mode_step<monster_do_wraith_seek>,
  /* 20 */ monster_mode_step<monster_do_mulvor_seeking>,
  /* 21 */ monster_mode_step<monster_do_wisp_seek>,
  /* 22 */ monster_mode_step<monster_do_mini_wisp_seek>,
  /* 23 */ monster_mode_step<monster_do_necro_pet_wander>,
  /* 24 */ monster_mode_step<monster_do_necro_pet_seek>,
  /* 25 */ do_attack,     do_finish_anim, nullptr,
  /* 28 */ monster_mode_step<monster_do_violet_eye_seek>,
  /* 29 */ boss_mode_boss4,
  /* 30 */ do_boss4_eye,
  /* 31 */ monster_mode_step<monster_do_thin_eye_seek>,
  /* 32 */ monster_mode_step<monster_do_rat>,
  /* 33 */ monster_mode_step<monster_do_halloween_fly>,
  /* 34 */ monster_mode_step<monster_do_holiday>,
  /* 35 */ monster_mode_step<monster_do_skeleton_wizard>,
  /* 36 */ monster_mode_step<monster_do_skeleton_wizard_summon>,
  /* 37 */ boss_mode_boss5, boss_mode_boss5_eye, do_dungeon_fly,
  /* 40 */ monster_mode_step<monster_do_dungeon_fly_seek>,
  /* 41 */ monster_mode_step<monster_do_dig_worm>,
  /* 42 */ monster_mode_step<monster_do_ww_skeleton>,
  /* 43 */ monster_mode_step<monster_do_zombie_ogre_seek>,
  /* 44 */ do_spray,
  /* 45 */ monster_mode_step<monster_do_badlands_eye>,
  /* 46 */ monster_mode_step<monster_do_split_jelly>,
  /* 47 */ monster_mode_step<monster_do_revenant>,
  /* 48 */ boss_mode_miniboss, boss_mode_mini_heart,
  /* 50 */ boss_mode_badlands,
  /* 51 */ monster_mode_step<monster_do_krampus>,
  /* 52 */ nullptr,       do_samhain,
  /* 54 */ monster_mode_step<monster_do_mogravain>,
  /* 55 */ monster_mode_step<monster_do_mogravain_orb>,
};
// clang-format on

void hit_flash_step(unit *m, monster_custom_data *mcd) {
  // The flag goes one step after the count reaches 0: a count of 1 becomes 0 in this step and the
  // flash is cleared in the next.
  if (mcd->hit_flash_ticks > 0)
    mcd->hit_flash_ticks--;
  else
    m->flags &= ~unit_flag_hit_flash;
}

// Regeneration of the stat and of the class; false when the monster died and was removed.
bool life_step(unit *m, monster_custom_data *mcd, const monster_definition_data *def) {
  if (m->stats.hit_points > 0) {
    // Tied to the game's tick count and not to the monster, so all monsters with this stat heal in
    // the same step, once in 60.
    if (m->stats.hit_point_regen != 0 && game_tick_count % 60 == 0) monster_heal_amount(m, m->stats.hit_point_regen);
  } else if (!class_in(m->unit_class, {monster_type_boss4_eye, monster_type_boss5_eye})) {
    // The death is handled while the monster is still on its lists; monster_delete then takes it
    // off. The false result makes monster_process stop, so nothing more is done with the removed
    // unit.
    monster_death_common(m);
    monster_delete(m);
    return false;
  }
  // An interval of 0 means no class regeneration. Otherwise it counts down, heals 1 point on
  // reaching 0 and is loaded again: an interval of 120 gives one point every 120 steps.
  if (mcd->regen_interval == 0) return true;
  if (--mcd->regen_interval != 0) return true;
  monster_heal_amount(m, 1);
  mcd->regen_interval = monster_regen_interval(*def);
  return true;
}

void yank_step(unit *m, monster_custom_data *mcd) {
  // Here unwrapped_position holds the displacement of this step, not a place: a direction of (1,
  // 0) and a speed of 0.5 give half a tile to the right.
  m->unwrapped_position = {mcd->yank_direction.x * mcd->yank_speed, mcd->yank_direction.y * mcd->yank_speed};
  if (!KVT_ASSERT(m->collision_shape == unit_collision_shape_rectangle)) {
    // The displacement is cleared so that a refused move does not leave it behind.
    m->unwrapped_position = {0.0f, 0.0f};
    return;
  }
  unit_set_collision_box(m);
  if (m->unwrapped_position.x == 0.0f && m->unwrapped_position.y == 0.0f) return;
  // Set only for a real movement; a yank of zero leaves the monster on the ground.
  m->flags |= unit_flag_airborne;
  dungeon_move_unit(m);
}

// The angle grows by 0.1 a step and is brought back below a full turn, so one bob takes about 63
// steps: 6.25 becomes 6.35 and then about 0.067. The offset stays within 0.2 either way.
void bob_step(monster_custom_data *mcd) {
  double phase = (double)mcd->bob_angle + 0.1;
  if (phase >= 6.283185) phase -= 6.283185;
  mcd->bob_angle = (float)phase;
  mcd->bob_offset = (float)kvt_sin(mcd->bob_angle) * 0.2f;
}

void idle_sound_step(unit *m, monster_custom_data *mcd, const monster_definition_data *def) {
  if (def->idle_sound == -1) return;
  // One idle sound at a time: while the channel plays nothing new starts, and the step that finds
  // it finished only forgets it.
  if (mcd->idle_sound_channel != invalid_id) {
    if (!channel_is_playing((int32_t)mcd->idle_sound_channel)) mcd->idle_sound_channel = invalid_id;
    return;
  }
  // 10 in 20000, that is on average once in 2000 steps, and only without a target; with one, no
  // random number is drawn.
  if (has_target(mcd) || KVT_RAND() % 20000 >= 10) return;
  const int32_t ch =
      channel_play_at_position((uint32_t)def->idle_sound, (int32_t)m->world_id, m->position.x, m->position.y);
  mcd->idle_sound_channel = (uint32_t)ch;
}

// Runs before the mode handler, so that handler does not start with the id of a unit that is gone.
// Zero hit points drop only a player; another unit stays the target until its slot no longer
// resolves.
void lost_target_step(unit *m, monster_custom_data *mcd) {
  if (!has_target(mcd)) return;
  const unit *t = unit_of(mcd->target_id);
  if (t && !(t->unit_type == unit_type_player && t->stats.hit_points <= 0)) return;
  mcd->target_id = invalid_id;
  monster_start_idle(m);
}

void paladin_step(unit *m) {
  if (m->flags & unit_flag_airborne) return;
  const int32_t x =
      ((int32_t)std::floor(m->position.x) % world_columns_count + world_columns_count) % world_columns_count;
  // Looks at the tile under the feet, and so asks for the row below the position. The buff is
  // added again in each step the monster stands there.
  if (dungeon_get_foreground_tile(m->world_id, x, (int32_t)std::floor(m->position.y) + 1) == paladin_tile)
    unit_buffdebuff_add(m, paladin_buff, 0, invalid_id);
}

void hp_bar_step(unit *m, monster_custom_data *mcd) {
  // 0 means no bar is shown; the step that reaches 0 removes it, so the removal happens once.
  if (mcd->hp_bar_ticks == 0) return;
  if (--mcd->hp_bar_ticks > 0)
    monster_update_hp_bar_particles(m);
  else
    monster_remove_hp_bar(m);
}

// Steps 8 to 10: true when the behaviour is skipped (disabled, asleep or knocked back).
bool held_back(unit *m, monster_custom_data *mcd, const monster_definition_data *def) {
  const uint32_t status = m->stats.status_flags;
  if (status & status_disabled) {
    // Being yanked overrides the fall, since yank_step makes its own movement. A flier that is
    // frozen or stunned stays where it is in the air.
    if (status & unit_status_yanked)
      yank_step(m, mcd);
    else if (!def->flies)
      monster_fall(m);
    return true;
  }
  // Comes after the disabled states, so a sleeping monster can still fall or be yanked, but is not
  // knocked back by the code below.
  if (!(mcd->flags & monster_flags_aggravated)) return true;
  if (!(status & status_knocked)) return false;
  unit_animate(m);
  monster_knockback(m);
  // The flags are read afresh because monster_knockback may have changed them; the copy in status
  // cannot have the yanked bit, which was handled above.
  if (m->stats.status_flags & unit_status_yanked) yank_step(m, mcd);
  return true;
}

// The order matters: the target is checked first, then the animation advances so that the handler
// sees this step's frame, and the attack delay is lowered before the handler tests it for 0.
void behaviour(unit *m, monster_custom_data *mcd, const monster_definition_data *def) {
  lost_target_step(m, mcd);
  unit_animate(m);
  if (def->fly_bob) bob_step(mcd);
  if (mcd->flags & monster_flags_digger) monster_try_dig(m);
  idle_sound_step(m, mcd, def);
  if (mcd->attack_timer > 0) mcd->attack_timer--;
  // Read only now, since lost_target_step may have put the monster to idle.
  const int32_t mode = m->unit_mode;
  // A mode outside the table, such as a wander_mode of -1, or one with an empty entry does
  // nothing.
  if (mode >= 0 && mode < num_monster_modes && mode_steps[mode]) mode_steps[mode](m, mcd, def);
  paladin_step(m);
}
}  // namespace

// The housekeeping runs for every monster, awake or not; held_back then decides whether the mode's
// behaviour follows.
void monster_process(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  m->movement = {0.0f, 0.0f};
  hit_flash_step(m, mcd);
  unit_process_buffdebuffs(m, monster_buff_debuffs, max_monster_buff_debuffs);
  monster_do_status_effects(m);
  // A buff or status effect may already have flagged the monster for deletion; going on could
  // handle its death a second time.
  if (m->flags & unit_flag_delete) return;
  if (!life_step(m, mcd, def)) return;
  if (!held_back(m, mcd, def)) behaviour(m, mcd, def);
  // Also reached when the behaviour was skipped, so the bar of a stunned or sleeping monster still
  // runs out.
  hp_bar_step(m, mcd);
}

void monster_do_rescale(unit *m, int32_t old_difficulty, int32_t new_difficulty) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // Done even when the difficulty is unchanged, so it must stay above the early return.
  mcd->room_id = invalid_id;
  if (old_difficulty == new_difficulty) return;
  int32_t s1 = 0, r1 = 0, s2 = 0, r2 = 0;
  game_get_difficulty_start_and_range(m->world_id, old_difficulty, &s1, &r1);
  game_get_difficulty_start_and_range(m->world_id, new_difficulty, &s2, &r2);
  if (!KVT_ASSERT(r1 > 0)) return;  // a range of 0 would divide by zero
  // The monster keeps its relative place in the level range. Level 15 in a range of 20 from 10
  // gives 0.25; in a new range of 40 from 30 that becomes 30 + 10 = 40, with a cap of 70.
  const float t = (float)(m->level - s1) / (float)r1;
  int32_t level = s2 + (int32_t)std::floor(t * (float)r2 + 0.5f);
  if (level < 3) level = 3;
  const int32_t cap = s2 + (int32_t)std::floor((float)r2 + 0.5f);
  if (level > cap) level = cap;
  m->level = level;
  // The stats depend on the level and are computed after it has been set.
  monster_calc_stats(m);
}

// Indexed by the buff number itself; draws run from 1 to 14, so entry 0 stays 0.
KVT_STATE int32_t nightmare_buff_class_counts[num_nightmare_buffs];

namespace {
// Buff 6 is barred for every class, 4 for class 47, and 7 for fliers and the listed classes. At
// most three of the 14 are barred for one class, so the drawing loop finds one.
bool nightmare_allowed(int32_t buff, int32_t monster_class, const monster_definition_data &def) {
  if (buff == 6) return false;
  if (buff == 4 && monster_class == 47) return false;
  if (buff == 7 && (def.flies || class_in(monster_class, {9, 14, 17, 38, 60, 67, 68}))) return false;
  return true;
}
}  // namespace

// At difficulty 0 all classes lose their buff, a negative difficulty changes nothing, and above 0
// each class marked nightmare draws one. The draw is stored in the shared class row, so it holds
// for all monsters of the class.
void get_nightmare_buff() {
  if (!monster_definitions) return;
  const int32_t difficulty = game_globals.difficulty;
  if (difficulty < 0) return;
  if (difficulty == 0) {
    for (int32_t c = 0; c < num_monster_definitions; c++) monster_definitions[c].nightmare_kind = 0;
    return;
  }
  for (int32_t &n : nightmare_buff_class_counts) n = 0;
  for (int32_t c = 0; c < num_monster_definitions; c++) {
    monster_definition_data &def = monster_definitions[c];
    if (!def.nightmare) continue;
    int32_t buff = 0;
    // Refused numbers are drawn again, so the allowed buffs stay equally likely and the number of
    // random draws varies.
    do buff = KVT_RAND() % 14 + 1;
    while (!nightmare_allowed(buff, c, def));
    def.nightmare_kind = buff;
    nightmare_buff_class_counts[buff]++;
  }
}

uint32_t monster_get_fire_emitter(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  return mcd ? mcd->fire_emitter_id : invalid_id;
}

void monster_set_fire_emitter(unit *m, uint32_t emitter_id) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (mcd) mcd->fire_emitter_id = emitter_id;
}

void monster_end_knockback(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  mcd->knockback_source_id = invalid_id;
  // A knockback breaks off an attack in progress: the monster goes back to seeking and no attack
  // delay is set. Other modes simply carry on.
  if (m->unit_mode != monster_mode_attack) return;
  unit_set_animation(m, &monster_anim_move);
  m->unit_mode = mcd->seek_mode;
}
