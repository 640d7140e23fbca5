// Player close combat: the punch, the hit of a melee swing frame with its extra hits, the sweep of
// short line tests in front of the player, the weapon effects and the whirlwind.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player_actions.h"
#include "player/g_player_create.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_needs.h"
#include "player/player_actions_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

namespace {

// clang-format off
constexpr uint32_t monster_flag_immune   = 0x00100000;
constexpr uint32_t sound_punch = sound_harvest;
constexpr uint32_t sound_swing = sound_bell_night;
constexpr uint32_t sound_melee_hit = sound_invasion;
constexpr uint32_t sound_whirlwind = sound_season_change;
constexpr int32_t  carnage_missile       = 57;
constexpr int32_t  buff_warrior_tree     = 80;
constexpr int32_t  buff_whirlwind        = 87;
constexpr int32_t  buff_whirlwind_b      = 153;
constexpr int32_t  buff_whirl_bonus      = 151;
constexpr int32_t  floating_stun         = 11;
// clang-format on

constexpr int32_t punch_dig_rows[3] = {0, -1, 1};  // the tile in front, then above, then below
// Indexed by damage type 1 to 5; entry 0 serves every other type. Type 2 gives missile 58, type 7
// gives 47.
constexpr int32_t concussive_missiles[6] = {47, 62, 58, 59, 61, 60};
// Damage percent by buff rank 0 to 8: rank 0 hits for 50 percent, rank 5 for 100, rank 8 for 150.
constexpr int32_t whirlwind_percent[9] = {50, 60, 70, 80, 90, 100, 115, 130, 150};
// Percentage points added to the table above, looked up by the rank of the bonus buff instead:
// rank 2 adds 14.
constexpr int32_t whirlwind_bonus[9] = {10, 12, 14, 16, 18, 0, 0, 0, 0};

// Flips on every whirlwind hit; the sound plays on every second one.
KVT_STATE bool whirlwind_toggle;

// The line number passed is that of this function, the same for all its callers, and it changes
// when lines above it are added or removed.
int draw() { return KVT_rand_at("g_player", __LINE__); }

// Sets the horizontal speed instead of adding to it, so the previous x movement is replaced. With
// a facing of 1 the player is pushed to -0.05.
void recoil(unit *player) {
  if (player->flags & player_flag_crouching) return;
  if (player->stats.attribute_flags & attribute_flag_no_recoil) return;
  player->movement.x = player_facing(player) * -0.05f;
}

vector2d centre_ahead(const unit *player, vector2d dir, float distance) {
  return vector2d{player->position.x + dir.x * distance, player->position.y + dir.y * distance - player->height / 2.0f};
}

// Keeps a rank inside the nine-entry tables: -1 reads entry 0 and 12 reads entry 8.
int32_t clamp_rank(int32_t rank) { return rank < 0 ? 0 : (rank > 8 ? 8 : rank); }

// The hits of one line test on the units it found; the kept stats are restored afterwards.
void melee_hit_units(unit *player, collision_result *cr, bool many, int32_t percent, bool extra) {
  // A reference to the live stats: the bonuses below really change the player until the lines at
  // the end put the saved values back.
  unit_stats &s = player->stats;
  int32_t min_d = s.min_damage, max_d = s.max_damage, steal = s.life_steal_percent;
  uint32_t warrior = s.warrior_flags;
  if (extra && (warrior & (warrior_flag_life_steal | warrior_flag_missing_hp))) {
    const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_warrior_tree);
    if (KVT_ASSERT(tree)) {
      // Two percentage points per point in the tree: a value of 3 adds 6 for this hit.
      if (warrior & warrior_flag_life_steal) s.life_steal_percent += 2 * tree[6];
      if (warrior & warrior_flag_missing_hp) {
        // The bonus is a share of the missing hit points, 25 percent plus 25 per point. With 200
        // maximum, 120 left and one point it is 80 * 50 / 100 = 40, added to both damage bounds.
        int32_t bonus = (pcd_of(player)->max_hit_points - s.hit_points) * (25 + 25 * tree[7]) / 100;
        s.min_damage += bonus;
        s.max_damage += bonus;
      }
    }
  }
  // With many set, the collision's whole list is hit, otherwise just its single unit. The flag
  // must match the one given to the collision test that filled the result.
  int32_t count = many ? cr->num_units : 1;
  for (int32_t i = 0; i < count; i++) {
    unit *monster = many ? cr->unit_list[i] : cr->unit_hit;
    // A bad entry is reported and skipped, and the remaining units are still hit.
    if (!KVT_ASSERT(monster) ||
        !KVT_ASSERT_TEXT(monster->unit_type == unit_type_monster, "unit_type == unit_type_monster"))
      continue;
    // The percent counts just while this flag is set; an ordinary swing ignores it. With a minimum
    // of 20 and 70 percent the copy carries 14. Scaling a copy keeps the factor from piling up
    // over several units.
    if (player->flags & player_flag_angle_locked) {
      unit_stats copy = s;
      copy.min_damage = s.min_damage * percent / 100;
      copy.max_damage = s.max_damage * percent / 100;
      unit_take_damage(monster->id, &copy, player->id, invalid_id);
    } else {
      unit_take_damage(monster->id, &s, player->id, invalid_id);
    }
    do_melee_delivery_actions(player, s.weapon_flags, monster);
    monster_get_hit(monster, true);
  }
  // Must be reached on every path once the bonuses are applied, or they would stay on the player
  // and grow with further hits. The loop above therefore skips with continue and does not return.
  s.min_damage = min_d;
  s.max_damage = max_d;
  s.life_steal_percent = steal;
}

}  // namespace

vector2d player_cursor_world_point();

// Gives the unit direction from the middle of the player to the point: an offset of (3, 4) has
// length 5 and becomes (0.6, 0.8).
vector2d player_aim_toward(const unit *player, vector2d point) {
  vector2d v{point.x - player->position.x, point.y - (player->position.y - player->height / 2.0f)};
  float sq = v.x * v.x + v.y * v.y;
  // A squared length this close to 1 needs no scaling, which saves the square root.
  if (sq >= 0.9999f && sq <= 1.0001f) return v;
  float length = std::sqrt(sq);
  // A point on the player's middle has no direction, and dividing would blow up. The zero vector
  // returned makes a line test sample the player's own middle at each step.
  if (length <= 0.0001f) return vector2d{0.0f, 0.0f};
  return vector2d{v.x / length, v.y / length};
}

// ---- the punch ---------------------------------------------------------------------------------------

void player_punch(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // The request is used up even if a punch is still running, so a click during the swing is
  // dropped and not queued.
  pcd->button_state &= ~button_requested;
  // The last tick of the last frame no longer counts as running. With 6 frames a new punch can
  // start at frame 5 once its delay is down to 1.
  bool running = pcd->animation_mode == anim_mode_attack && player->anim &&
                 !(player->anim_frame == player->anim->num_frames - 1 && player->anim_delay == 1);
  if (running) return;
  // Passing through stand makes the next call a real change of mode, even when the previous attack
  // is on its last tick.
  player_set_animation_mode(player, anim_mode_stand);
  player_set_animation_mode(player, anim_mode_attack);
}

// Looks for a monster first and digs just when none is found. Energy and sound are spent before
// that, so a miss costs the same as a hit.
void player_punch_damage(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!KVT_ASSERT(pcd->animation_mode == anim_mode_attack)) return;
  player_use_energy(player, 10);
  channel_play(sound_punch, 1.0f);
  float f = player_facing(player);
  // For a player at x 10 facing 1 the centre is 10.88 and the box runs from 9.88 to 11.88, so it
  // also covers a little space behind the player's position.
  vector2d c{player->position.x + f * 0.88f, player->position.y - player->height / 2.0f};
  box area{c.x - 1.0f, c.y - 1.0f, c.x + 1.0f, c.y + 1.0f};
  collision_result cr{};
  dungeon_aabb_collide_with_units(player->world_id, &area, collide_team_bad, invalid_id, &cr, false);
  if (!(cr.result & colresult_hit_unit)) {
    const unit_stats &s = player->stats;
    for (int32_t dy : punch_dig_rows) {
      // The first row that can be dug ends the punch, so one punch digs at most one of the three
      // rows.
      if (!dungeon_dig(player->world_id, (int32_t)std::floor(c.x), (int32_t)std::floor(c.y) + dy, s.min_damage,
                       s.max_damage, s.attack_power, 0, true, 0, false, 0))
        continue;
      vector2d at{c.x, c.y + (float)dy};
      // Points back from the wall towards the player, opposite to the facing.
      vector2d along{-f, 0.0f};
      hit_wall_dust(player->world_id, &at, &along);
      player_hit_shake(player);
      return;
    }
    return;
  }
  if (!KVT_ASSERT_TEXT(cr.unit_hit, "cr.unit_hit")) return;
  if (!KVT_ASSERT_TEXT(cr.unit_hit->unit_type == unit_type_monster, "cr.unit_hit->unit_type == unit_type_monster"))
    return;
  unit_take_damage(cr.unit_hit->id, &player->stats, player->id, invalid_id);
  monster_get_hit(cr.unit_hit, true);
  effect_shrinking_sprite(player->world_id, c);
  player_hit_shake(player);
  // Reached just after hitting a monster; digging or missing returns earlier and leaves these
  // three states alone.
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
}

// ---- swings --------------------------------------------------------------------------------------------

void player_try_multi_melee(unit *player) {
  // One swing can lead to up to three attacks: the normal one, an extra one by chance, and a
  // further one from the warrior tree.
  if (!player_is_current(player)) return;
  const unit_stats &s = player->stats;
  player_melee_damage(player, false);
  // The remainder runs from 0 to 99, so a stat of 25 succeeds for 0 to 24, and 100 succeeds every
  // time.
  if (draw() % 100 < s.extra_attack_percent) {
    player_melee_damage(player, true);
    if (s.execute_reset_percent != 0) player_heal_amount(s.execute_reset_percent);
  }
  if ((s.warrior_flags & warrior_flag_second_hit) && player_get_weapon_type(player) == 8) {
    const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_warrior_tree);
    if (!KVT_ASSERT(tree)) return;
    // The chance is 20 percent per point, so 3 points give 60 and 5 make it certain. Passing false
    // means this attack gets none of the bonuses reserved for the extra one.
    if (draw() % 100 < 20 * tree[5]) player_melee_damage(player, false);
  }
}

// Aims anew at the cursor on each call and breaks the three states whether or not anything is hit,
// unlike the punch.
void player_melee_damage(unit *player, bool extra) {
  if (!player_is_current(player)) return;
  channel_play(sound_swing, 1.0f);
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  vector2d dir = player_aim_toward(player, player_cursor_world_point());
  do_melee_carnage(player, 100, 1.0f, extra, dir);
}

// Fires the weapon's missiles first, then sweeps up to three lines for a direct hit. The missiles
// go out even if the sweep finds nothing.
void do_melee_carnage(unit *player, int32_t percent, float reach, bool extra, vector2d dir) {
  if (!player_is_current(player)) return;
  uint32_t wf = player->stats.weapon_flags;
  if (wf & weapon_flag_concussive) do_melee_concussive(player, dir);
  if (wf & weapon_flag_carnage) {
    vector2d at = centre_ahead(player, dir, 1.5f);
    missile_add(player, &player->stats, &at, &dir, carnage_missile);
    player_hit_shake(player);
    recoil(player);
  }
  // The two bonuses multiply: with both flags a reach of 1 becomes 1.4375.
  double r = reach;
  if (player->stats.attribute2_flags & attribute2_flag_reach_15) r *= 1.15;
  if (player->stats.attribute2_flags & attribute2_flag_reach_25) r *= 1.25;
  float reach_f = (float)r;
  // Carnage weapons get one more sample per line, since the line test advances in steps of 1.
  float end = (wf & weapon_flag_carnage) ? 3.5f : 2.5f;
  // Straight ahead, then 30 and 60 degrees upwards. The first line that hits ends the sweep, so
  // one swing damages through one line at most.
  if (do_melee_line_check(player, dir, 0.0f, 0.5f, end, percent, extra, reach_f)) return;
  if (do_melee_line_check(player, dir, -0.5235987f, 1.5f, end, percent, extra, reach_f)) return;
  do_melee_line_check(player, dir, -1.0471975f, 1.5f, end, percent, extra, reach_f);
}

bool do_melee_line_check(unit *player, vector2d dir, float angle, float start, float end, int32_t percent, bool extra,
                         float reach) {
  if (!player_is_current(player)) return false;
  float f = player_facing(player);
  // From 0.5 to 2.5 this samples 0.5, 1.5 and 2.5. The tilted lines start at 1.5, leaving the
  // space next to the player to the straight one.
  for (float d = start; d <= end; d += 1.0f) {
    float ox = d * reach * dir.x, oy = d * reach * dir.y;
    if (angle != 0.0f) {
      // The sine is multiplied by the facing so that a negative angle tilts upwards on both sides.
      // Facing 1 with (1, 0) and facing -1 with (-1, 0) both get a y of -0.5 at 30 degrees.
      float s = f * (float)kvt_sin(angle), c = (float)kvt_cos(angle);
      float rx = ox * c - oy * s, ry = oy * c + ox * s;
      ox = rx, oy = ry;
    }
    vector2d p{player->position.x + ox, player->position.y - player->height / 2.0f + oy};
    int32_t row = (int32_t)std::floor(p.y);
    // Below the last row there is no map left to test, and the samples further along are given up
    // as well.
    if (row > irlg_height - 1) return false;
    // A solid tile ends the whole line, which keeps a swing from reaching monsters behind a wall.
    if (dungeon_location_is_solid(player->world_id, (int32_t)std::floor(p.x), row)) return false;
    // Reach scales both the spacing and the half width of the box, so neighbouring samples overlap
    // at any reach.
    box area{p.x - reach, p.y - reach, p.x + reach, p.y + reach};
    bool cleave = (player->stats.weapon_flags & weapon_flag_cleave) != 0;
    // Drawn again for each sample: 0 to 24 out of 100 makes a 25 percent chance per step, not per
    // swing.
    if (!cleave && (player->stats.attribute2_flags & attribute2_flag_cleave_chance)) cleave = draw() % 100 <= 24;
    collision_result cr{};
    dungeon_aabb_collide_with_units(player->world_id, &area, collide_team_bad, invalid_id, &cr, cleave);
    if (cr.result != colresult_hit_unit) continue;
    melee_hit_units(player, &cr, cleave, percent, extra);
    effect_shrinking_sprite(player->world_id, p);
    player_hit_shake(player);
    channel_play(sound_melee_hit, 1.0f);
    // The nearest sample with a hit wins, and the true result keeps do_melee_carnage from trying
    // the next line.
    return true;
  }
  return false;
}

void do_melee_delivery_actions(unit *player, uint32_t wf, unit *monster) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(monster)) return;
  // An immune monster gets none of the effects below; the damage was already dealt by the caller.
  if (monster->flags & monster_flag_immune) return;
  if ((wf & weapon_flag_bleed) && draw() % 100 <= 24)
    unit_buffdebuff_add(monster, debuff_ancient_boots_stun, 0, invalid_id);
  if ((wf & weapon_flag_stun) && draw() % 100 <= 49) {
    unit_buffdebuff_add(monster, debuff_melee_bleed, 0, invalid_id);
    if (config.damage_numbers != 2)
      floating_damage_number(monster->world_id,
                             vector2d{monster->position.x, monster->position.y - monster->height / 2.0f}, floating_stun,
                             0xFF600000u, 0);
  }
  // There is no draw here: with this flag the knockback follows each delivered hit on a monster
  // that is not immune.
  if (wf & weapon_flag_knockback) {
    unit_buffdebuff_add(monster, debuff_melee_knockback, 0, invalid_id);
    monster_start_knockback(monster, player);
  }
}

void do_melee_concussive(unit *player, vector2d dir) {
  if (!player_is_current(player)) return;
  // A copy, so changes made for the missile do not reach the player's own stats.
  unit_stats copy = player->stats;
  if (copy.attribute2_flags & attribute2_flag_concussive) {
    copy.min_damage = copy.min_damage + copy.min_damage * 20 / 100;
    copy.max_damage += copy.min_damage * 20 / 100;
  }
  int32_t type = copy.damage_type;
  int32_t missile = (type >= 1 && type <= 5) ? concussive_missiles[type] : concussive_missiles[0];
  vector2d at = centre_ahead(player, dir, 1.5f);
  missile_add(player, &copy, &at, &dir, missile);
  player_hit_shake(player);
  recoil(player);
}

// ---- the whirlwind -------------------------------------------------------------------------------------

void player_update_whirlwind(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // Either of two buffs keeps the whirlwind going; the first takes precedence when the rank is
  // read below.
  bool has_a = unit_find_buffdebuff_type(player, buff_whirlwind) != invalid_id;
  bool has_b = unit_find_buffdebuff_type(player, buff_whirlwind_b) != invalid_id;
  if (!has_a && !has_b) {
    // The flag still being set marks the first update after the whirlwind ended, so the return to
    // normal stance and look runs once.
    if (player->flags & player_flag_angle_locked) {
      player->flags &= ~player_flag_angle_locked;
      player_set_action_mode(player);
      player_set_animation_mode(player, anim_mode_stand);
      player_check_reset_handed_animation(player);
      player_update_look(player);
      ui_clear_selected();
    }
    // A button still held down turns into a new request, so holding it carries on with attacks
    // after or without a whirlwind.
    if (pcd->button_state & button_held) pcd->button_state |= button_requested;
    return;
  }
  // Turns half a radian per update in the facing direction, about 13 updates for a full circle.
  // The loops below bring the angle back into 0 to 6.283185.
  float a = pcd->whirlwind_angle + player_facing(player) * 0.5f;
  while (a < 0.0f) a += 6.283185f;
  while (a > 6.283185f) a -= 6.283185f;
  pcd->whirlwind_angle = a;
  pcd->whirlwind_ticks += 1;
  // The angle advances on each update, but hits come at the rate: with a rate of 8, seven updates
  // return here and the eighth strikes.
  if (pcd->whirlwind_ticks < pcd->whirlwind_rate) return;
  bool was = whirlwind_toggle;
  whirlwind_toggle = !was;
  if (!was) channel_play(sound_whirlwind, 1.0f);
  // Subtracting instead of zeroing keeps the surplus when the rate drops: 8 ticks at a rate of 5
  // leave 3 towards the next hit.
  pcd->whirlwind_ticks -= pcd->whirlwind_rate;
  int32_t rank = clamp_rank(unit_find_buffdebuff_rank(player, has_a ? buff_whirlwind : buff_whirlwind_b));
  int32_t percent = whirlwind_percent[rank];
  uint32_t warrior = player->stats.warrior_flags;
  if ((warrior & warrior_flag_whirl_bonus) && unit_find_buffdebuff_type(player, buff_whirl_bonus) != invalid_id)
    percent += whirlwind_bonus[clamp_rank(unit_find_buffdebuff_rank(player, buff_whirl_bonus))];
  // One point per 5 dexterity, rounded down. Rank 2 gives 70, a bonus of rank 1 adds 12 and 53
  // dexterity adds 10, for 92 percent.
  if (warrior & warrior_flag_whirl_dexterity) percent += player->stats.dexterity / 5;
  // Sine and cosine of the angle form a unit vector, with angle 0 pointing straight down. Unlike a
  // normal swing this ignores the cursor.
  do_melee_carnage(player, percent, 1.0f, false, vector2d{(float)kvt_sin(a), (float)kvt_cos(a)});
}
