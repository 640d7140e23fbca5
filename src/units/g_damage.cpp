// Damage resolution: one hit's steps in their fixed order, undefended damage, damage over time and
// the area operations.
#include "units/g_damage.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_monster_scaling.h"
#include "monsters/g_monsters_die.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_gold.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/g_player_step.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

namespace {

// ---- bits read by the rules ----------------------------------------------------------------------

constexpr uint32_t bit(int n) { return 1u << n; }
// Bit numbers are used where a flag word has no named masks, as with the expansion stats. n must
// stay within 0 to 31, because bit shifts a 32-bit one.
bool has(uint32_t word, int n) { return (word & bit(n)) != 0; }
bool has_any(uint32_t word, uint32_t bits) { return (word & bits) != 0; }

constexpr int32_t missile_type_ice_spear = 5;
constexpr int32_t missile_type_poison_bolt = 7;
constexpr int32_t missile_type_execute_blast = 27;
constexpr int32_t missile_type_lightning_explode = 56;
constexpr int32_t item_class_trophy = item_class_currency_674;
constexpr uint32_t sound_ice_spear = sound_anvil;
constexpr uint32_t monster_boss_bits = 0xC0000000u;  // first word of the monster's custom data

// ---- 64-bit arithmetic ---------------------------------------------------------------------------

// Far above every cap: values are kept within it so no product leaves 64 bits.
constexpr int64_t damage_wide_limit = (int64_t)1 << 40;

// The product arrives in 128 bits, so it is clamped before it is narrowed. With every result held
// to 2^40 either way, the sums the steps build from a few of them stay far inside 64 bits.
int64_t saturate_wide(__int128 v) {
  if (v > damage_wide_limit) return damage_wide_limit;
  if (v < -damage_wide_limit) return -damage_wide_limit;
  return (int64_t)v;
}
// d x num / den, truncated toward zero, saturated far outside the cap.
int64_t mul_div(int64_t d, int64_t num, int64_t den) { return saturate_wide((__int128)d * num / den); }
// Only the upper side is limited. A zero or negative value passes through, and the steps that can
// push damage below zero clamp it themselves.
int64_t cap(int64_t d) { return d > damage_cap ? damage_cap : d; }
// Hit points and displayed values are 32-bit, so a wide result sticks at the nearest end of the
// range instead of wrapping to the other sign.
int32_t to_i32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// For a non-negative random number the draw lies in 0 to 99. A test of "draw < n" then succeeds n
// times in 100, while "draw <= n" succeeds n + 1 times, so "<= 4" is 5 percent.
int32_t percent_draw() { return KVT_RAND() % 100; }
int32_t per_mille_draw() { return KVT_RAND() % 1000; }

// ---- look-ups ------------------------------------------------------------------------------------

bool is_player(const unit *u) { return u && u->unit_type == unit_type_player; }
bool is_monster(const unit *u) { return u && u->unit_type == unit_type_monster; }
bool alive(const unit *u) { return u->stats.hit_points >= 1; }

// A damage type that indexes the six per-type stat arrays; another one is reported and read as 0.
int32_t type_index(int32_t damage_type) {
  if (!KVT_ASSERT((damage_type >= 0) && (damage_type < num_damage_kinds))) return 0;
  return damage_type;
}

const monster_definition_data *monster_row(const unit *m) {
  // The class is range checked before it indexes the table. Without a table or with a class
  // outside it there is no row, and the three predicates built on this answer false.
  if (!monster_definitions || m->unit_class < 0 || m->unit_class >= num_monster_definitions) return nullptr;
  return &monster_definitions[m->unit_class];
}
bool monster_is_demon(const unit *m) { return monster_row(m) && monster_row(m)->is_demon; }
bool monster_is_undead(const unit *m) { return monster_row(m) && monster_row(m)->is_undead; }
bool monster_has_treasure(const unit *m) { return monster_row(m) && monster_row(m)->treasure != -1; }
bool monster_is_boss(const unit *m) {
  uint32_t first;
  // Copying the bytes out avoids reading the custom data through a pointer of another type, which
  // could break alignment and aliasing rules.
  memcpy(&first, m->custom_data, sizeof first);
  return (first & monster_boss_bits) != 0;
}

// The current client's player, or null (no report).
unit *current_player() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}
// Whether u is the current client's player; reported when there is no client or it is another.
bool is_current_player(const unit *u) {
  // Player operations act on whichever client is current, so callers check this first and give up
  // when the wrong client is active.
  if (!KVT_ASSERT(game_globals.client)) return false;
  return KVT_ASSERT_TEXT(u && u->id == game_globals.client->player_id, "player->id == game_globals.client->player_id");
}

// Node level of an ancient tree record; an index past the record's ten levels is reported and
// read as 0.
int32_t tree_level(const uint8_t *tree, int32_t node) {
  if (!KVT_ASSERT((node >= 0) && (node < num_ancient_tree_nodes))) return 0;
  return tree[node];
}

// A null unit is ignored, so the steps can pass the attacker without first checking that the hit
// has one.
void add_buff(unit *u, int32_t type, int32_t value = 0, uint32_t item_id = invalid_id) {
  if (u) unit_buffdebuff_add(u, type, value, item_id);
}
// The buff list is searched by type and the found entry is removed by its index. Nothing happens
// for a null unit or when the buff is not there.
void remove_buff(unit *u, int32_t type) {
  if (!u) return;
  const uint32_t index = unit_find_buffdebuff_type(u, type);
  if (index != invalid_id) unit_remove_buffdebuff(u, index, true);
}
bool has_buff(unit *u, int32_t type) { return unit_find_buffdebuff_type(u, type) != invalid_id; }

// Height is subtracted because y grows downward and the position lies at the unit's lower edge.
// The damage number uses the same convention to sit above the head.
vector2d centre_of(const unit *u) { return vector2d{u->position.x, u->position.y - u->height / 2}; }

// ---- one hit -------------------------------------------------------------------------------------

struct hit {
  // The target is non-null for the whole hit, since unit_take_damage checks it before filling the
  // record.
  unit *t;  // target
  unit *a;  // attacking unit, null when none
  // These are the stats the hit was made with, which may be a copy altered for a missile or an
  // area hit. The attacker's live stats are read through a instead, so the two can differ.
  const unit_stats *s;
  uint32_t target_id, source_id, missile_id;
  // True when the hit has no missile id. Area damage passes none either, so it follows the melee
  // rules.
  bool melee;
  // Read from the target before the first step, so a buff gained during the hit cannot change the
  // answer.
  bool was_immune;
  // Running damage that each step rewrites. It is 64 bits wide so that bonuses can be added before
  // the next cap.
  int64_t d;
  int32_t state;
  // The damage as it stood before the shield took its share. The number shown, life steal and the
  // triggers all use this, while hit points lose d.
  int32_t value;
  bool status_applied;
  bool skip_execution;
  bool ended;  // a trigger found no record: the later steps do not run
};

// The roll is uniform over both ends: 10 to 20 gives a range of 11. A roll of 15 with attack power
// 5 adds 15 x 5 / 25 = 3, making 18.
void step_roll_and_base(hit &h) {
  const unit_stats &s = *h.s;
  // Widened to 64 bits so max - min + 1 cannot overflow. The caller has checked that min is not
  // above max, so the range is at least 1 and the remainder below never divides by zero.
  const int64_t range = (int64_t)s.max_damage - s.min_damage + 1;
  const int64_t r = s.min_damage + KVT_RAND() % range;
  int64_t d = r + mul_div(r, s.attack_power, 25);
  if (is_player(h.a)) {
    // The bonus is taken from the roll r and not from d, so it adds to the attack power bonus
    // without compounding. A roll of 100 with a stat of 25 gains 50.
    d += mul_div(r, character_class_uses_int(h.a->unit_class) ? s.intelligence : s.dexterity, 50);
    if (h.a->stats.armor_damage_percent > 0) d += mul_div(h.a->stats.armor_damage_percent, h.a->stats.armor, 100);
  }
  h.d = cap(d);
}

// The 40 flag wins over the 20 flag of the same kind. The frozen bonus works on damage already
// raised by the burning one, so 100 against a target that is both becomes 140 and then 196 with
// the two 40 flags.
void step_wizard_bonus(hit &h) {
  const uint32_t w = h.s->wizard_flags;
  const int32_t burning = has_any(w, wizard_flag_burning_40) ? 40 : has_any(w, wizard_flag_burning_20) ? 20 : 0;
  const int32_t frozen = has_any(w, wizard_flag_frozen_40) ? 40 : has_any(w, wizard_flag_frozen_20) ? 20 : 0;
  if (burning && (h.t->stats.status_flags & unit_status_burning)) h.d += mul_div(h.d, burning, 100);
  if (frozen && (h.t->stats.status_flags & unit_status_frozen)) h.d += mul_div(h.d, frozen, 100);
}

// Monsters hit harder with more local players: 6 percent for two, 12 for three. The extra is at
// least 1, so a hit of 10 with two players becomes 11 although 6 percent of it truncates to 0.
void step_two_players(hit &h) {
  if (!is_monster(h.a) || num_local_players < 2) return;
  const int64_t extra = mul_div(h.d, 6 * (int64_t)num_local_players - 6, 100);
  h.d = cap(h.d + (extra > 1 ? extra : 1));
}

// Each bonus multiplies the result of the one before, so they compound. An undead demon facing 50
// percent in both goes from 100 to 150 to 225.
void step_target_bonuses(hit &h) {
  const unit_stats &s = *h.s;
  unit *t = h.t;
  if (is_monster(t)) {
    if (monster_is_demon(t)) h.d += mul_div(h.d, s.demon_percent, 100);
    if (monster_is_undead(t)) h.d += mul_div(h.d, s.undead_percent, 100);
    const bool big = monster_is_boss(t) || t->unit_class == 4 || t->unit_class == 64 || t->unit_class == 71;
    // Only melee hits get this quarter more, and only when bit 0 is set in the source's first
    // expansion stat.
    if (h.melee && has((uint32_t)s.expansion_stats[0], 0) && big) h.d += mul_div(h.d, 25, 100);
  }
  // A negative amplify on the target counts as 0, whereas the source's own amplify on the next
  // line may be negative and then lowers the damage.
  h.d += mul_div(h.d, t->stats.amplify > 0 ? t->stats.amplify : 0, 100);
  h.d += mul_div(h.d, s.amplify, 100);
  h.d = cap(h.d);
}

// Armour works in two ways. Against a monster's hit it sets the percentage that gets through,
// measured against the armour expected at the monster's level. Against any other hit, including
// one without an attacker, it is subtracted as a flat amount.
void step_armor(hit &h) {
  unit *t = h.t;
  if (is_monster(h.a)) {
    const int32_t expected = monster_get_expected_armor(h.a->level);
    int64_t a = t->stats.armor;
    if ((h.a->stats.status_flags & unit_status_purified) &&
        has_any(t->stats.attribute2_flags, attribute2_flag_purified_armor)) {
      // With a purified armour percent of 10, paladin bit 5 and dexterity 50, the bonus is 10 + 10
      // = 20 percent, so 200 armour counts as 240.
      const int64_t bonus =
          t->stats.purified_armor_percent + (has(t->stats.paladin_flags, 5) ? t->stats.dexterity / 5 : 0);
      a += mul_div(a, bonus, 100);
    }
    // The doubling follows the purified bonus, so guarding doubles that bonus as well.
    if (has_any(t->stats.warrior_flags, warrior_flag_double_armour) && (t->flags & unit_flag_guarding)) a *= 2;
    const float k = damage_difficulty_armor_factor(game_globals.difficulty);
    h.d = mul_div(h.d, damage_monster_armor_percent(k, to_i32(a), expected), 100);
  } else {
    // Penetration removes a share of the armour first: 80 armour at 25 percent counts as 60.
    // Penetration above 100 would turn the armour into extra damage, hence the clamp on the next
    // line.
    int64_t a = t->stats.armor - mul_div(t->stats.armor, h.s->armor_penetration, 100);
    if (a < 0) a = 0;
    const int64_t x = h.d - a;
    // Only damage strictly below the armour is marked absorbed. When the two are equal the damage
    // becomes 0 and the state stays as it was.
    if (x < 1 && h.d < a) h.state = damage_state_absorbed;
    h.d = x > 0 ? x : 0;
  }
  h.d = cap(h.d);
}

// The chance is in per mille and comes from the general and the elemental rating together. It runs
// after armour, so the critical multiplies only what got through.
void step_critical(hit &h) {
  if (h.d <= 0) return;
  const unit_stats &s = *h.s;
  int32_t chance = damage_critical_chance(s.critical_hit, s.elemental_crit[type_index(s.damage_type)]);
  // This target bit takes 100 per mille, which is 10 percentage points, off the chance. The chance
  // may go negative, and then no draw falls below it.
  if (has((uint32_t)h.t->stats.expansion_stats[0], 2)) chance -= 100;
  if (per_mille_draw() >= chance) return;
  h.state = damage_state_critical;
  const int64_t m = is_player(h.t) ? 125 : 200;
  // A hit of 80 on a monster with 50 extra critical damage becomes 80 x (200 + 50) / 100 = 200.
  // Against a player the base is 125, giving 140.
  const __int128 product = (__int128)h.d * (m + s.crit_damage_percent);
  // Dividing by 100 exceeds the cap exactly when the product is above 100 x cap + 99, so the
  // comparison is made in 128 bits before the result is narrowed.
  h.d = product > (__int128)100 * damage_cap + 99 ? damage_cap : (int64_t)(product / 100);
}

// A second chance for a critical against a mind-broken target. A hit that is already critical is
// left alone, so the two multipliers never stack.
void step_mind_break(hit &h) {
  h.d = cap(h.d);
  if (h.state == damage_state_critical || !(h.t->stats.status_flags & unit_status_mind_broken)) return;
  if (percent_draw() < h.s->mind_crit) {
    h.d *= 2;
    h.state = damage_state_critical;
  }
}

// The target's general reduction is offset by one of two expansion stats, picked by whether the
// hit is melee. With a reduction of 30 and an offset of 10, 200 damage loses 20 percent and
// becomes 160. A negative balance raises the damage instead.
void step_damage_taken(hit &h) {
  const unit_stats &ts = h.t->stats;
  const int64_t q =
      (int64_t)ts.damage_taken_reduction_percent - (h.melee ? ts.expansion_stats[1] : ts.expansion_stats[2]);
  if (q == 0) return;
  // A reduction takes at least 1 even when the percentage truncates to nothing: 3 damage at 20
  // percent gives 2. The clamp below keeps the result from going under 0.
  const int64_t change = (q > 0 && h.d * q < 100) ? -1 : -mul_div(h.d, q, 100);
  h.d = h.d + change > 0 ? h.d + change : 0;
}

// State and damage change together, so an avoided hit reaches the later steps with d at 0, and
// value then becomes 0 as well. The steps that test either for a positive amount skip it.
void avoid(hit &h, int32_t state) {
  h.state = state;
  h.d = 0;
}

// The rating is turned into a per mille chance first, so a rating of 20 blocks 150 times in 1000.
void step_player_block(hit &h, int32_t block) {
  unit *t = h.t;
  if (per_mille_draw() >= damage_avoid_chance(block)) return;
  avoid(h, damage_state_block);
  if (has_any(t->stats.warrior_flags, warrior_flag_block_damage))
    add_buff(t, buff_ancient_tower_shield_blockdmg_next, 0,
             unit_find_buffdebuff_item_id(t, buff_t_ancient_tower_shield));
  // The block has already zeroed the damage, so a successful reflection only has to change the
  // state. The reflection call comes last in the condition and is made only for a missile hit by a
  // player with the flag.
  if (!h.melee && has_any(t->stats.warrior_flags, warrior_flag_block_reflect) &&
      missile_try_block_reflect(h.missile_id, t))
    h.state = damage_state_player_reflect;
}

void step_avoidance(hit &h) {
  unit *t = h.t;
  // Remembering the state on entry tells the later attempts whether anything has avoided the hit
  // yet. Comparing with a fixed state would not do, since the hit may arrive critical or absorbed.
  const int32_t s0 = h.state;
  // Units other than players have only dodge, used as a plain percentage. For players the ratings
  // go through a curve with diminishing returns.
  if (!is_player(t)) {
    if (t->stats.dodge_percent > 0 && percent_draw() < t->stats.dodge_percent) avoid(h, damage_state_dodge);
    return;
  }
  const int32_t block = (t->flags & unit_flag_guarding) ? 2 * t->stats.block_percent : t->stats.block_percent;
  const int32_t dodge = t->stats.dodge_percent;
  // Only the higher of the two ratings gets a draw, and a tie goes to block. Guarding doubles the
  // block rating before the comparison and so can decide which one is used.
  if (dodge > block) {
    if (per_mille_draw() < damage_avoid_chance(dodge)) avoid(h, damage_state_dodge);
  } else {
    step_player_block(h, block);
  }
  if (h.state == s0 && !h.melee && has_any(t->stats.warrior_flags, warrior_flag_reflect_missiles) &&
      missile_try_reflect(h.missile_id, t))
    avoid(h, damage_state_player_reflect);
  // The last attempt, a flat 10 percent dodge against missiles, is made only if everything before
  // it failed.
  if (h.state == s0 && !h.melee && has((uint32_t)t->stats.expansion_stats[0], 7) && percent_draw() < 10)
    avoid(h, damage_state_dodge);
}

// The deep-freeze tree's chance that a frozen target stays frozen.
int32_t player_get_deep_freeze_chance(unit *a) {
  // Ten percent per rank, so rank 3 keeps the target frozen in 30 of 100 hits. Without the flag
  // the chance is 0 and a damaging hit thaws the target.
  if (!a || !has_any(a->stats.trigger2_flags, trigger2_flag_deep_freeze)) return 0;
  if (!is_current_player(a)) return 0;
  return 10 * unit_find_buffdebuff_rank(a, buff_ancient_deep_freeze);
}

void step_immunity(hit &h) {
  if (h.was_immune) {
    avoid(h, damage_state_immune);
    return;
  }
  if (h.d <= 0 || !(h.t->stats.status_flags & unit_status_frozen)) return;
  // The chance has to be worked out before the target's client becomes current on the next line,
  // because the look-up insists that the attacker is the current client's player.
  const int32_t chance = player_get_deep_freeze_chance(h.a);
  client_scope target(h.t);
  if (percent_draw() >= chance) remove_buff(h.t, debuff_cold);
}

// A monster that hits a player's melee attack back.
void monster_reflect_melee(hit &h) {
  // A thirtieth of the damage goes back, and at least 1: 900 returns 30, 20 returns 1. It is read
  // from d here because avoid sets d to 0 afterwards.
  const int64_t amount = h.d / 30;
  unit_take_undefended_damage(h.a->id, invalid_id, to_i32(amount > 1 ? amount : 1), 0, damage_colour_returned);
  avoid(h, damage_state_monster_reflect);
  h.skip_execution = true;
}

// The bit of a damage type among four bits starting at first (fire first), or 0.
uint32_t element_bit(int32_t damage_type, int first) {
  // The types from fire to poison are taken as consecutive numbers. With first at 4, fire gives
  // bit 4 and the type after it bit 5. The range check also keeps the shift from going negative.
  if (damage_type < damage_type_fire || damage_type > damage_type_poison) return 0;
  return bit(first + damage_type - damage_type_fire);
}

void step_monster_defences(hit &h) {
  // The word is split by element: bits 0 to 3 halve damage of the matching type here, and bits 4
  // to 7 make the monster immune in step_monster_immunities. Bits 9 and 10 are the two kinds of
  // reflection.
  const uint32_t powers = (uint32_t)h.t->stats.expansion_stats[3];
  if (!is_monster(h.t) || powers == 0) return;
  if (powers & element_bit(h.s->damage_type, 0)) h.d /= 2;
  if (!h.melee && has(powers, 9) && missile_try_krampus_reflect(h.missile_id, h.t))
    avoid(h, damage_state_monster_reflect);
  if (!has(powers, 10)) return;
  if (!h.melee) {
    if (missile_try_mogravain_reflect(h.missile_id, h.t)) avoid(h, damage_state_monster_reflect);
  } else if (h.source_id != invalid_id && is_player(h.a)) {
    monster_reflect_melee(h);
  }
}

// The whirlwind charm's chance to cut the attacker's ancient cooldowns after an execution.
void player_try_whirlwind_cooldown(unit *a) {
  unit *player = is_current_player(a) ? a : nullptr;
  if (!KVT_ASSERT(player)) return;
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_t_ancient_plate_bracers);
  if (!KVT_ASSERT(tree)) return;
  // The chance is 40 percent plus 10 for each level of node 9, so level 3 gives 70 percent.
  if (percent_draw() < 10 * tree_level(tree, 9) + 40) player_reduce_ancient_cooldown(player);
}

// Two sets of rules apply. A target flagged no-splash needs a melee hit with the melee-execute
// flag, at most 19 percent health and a 1 percent draw. Any other monster must be below 50 percent
// plus the attacker's bonus, and the draw uses the hit's own execute stat. An attacker whose
// execute is spent fails both.
bool execution_succeeds(hit &h) {
  unit *a = h.a, *t = h.t;
  if (t->flags & unit_flag_no_splash) {
    if (!h.melee || !a || !has_any(a->stats.trigger2_flags, trigger2_flag_melee_execute) ||
        (a->stats.status_flags & unit_status_execute_spent))
      return false;
    if (!is_monster(t) || monster_get_hp_percent(t) > 19) return false;
    return per_mille_draw() <= 9;
  }
  if (!a || (a->stats.status_flags & unit_status_execute_spent) || !is_monster(t)) return false;
  if (monster_get_hp_percent(t) >= a->stats.expansion_stats[4] + 50) return false;
  return percent_draw() < h.s->execute;
}

// Damage is replaced by the target's remaining hit points instead of being raised. Avoided hits
// arrive with d at 0 and cannot execute.
void step_execution(hit &h) {
  if (h.d <= 0 || h.skip_execution) return;
  const bool special = (h.t->flags & unit_flag_no_splash) != 0;
  if (!execution_succeeds(h)) return;
  h.state = damage_state_execute;
  h.d = h.t->stats.hit_points;
  remove_buff(h.a, buff_trigger_execute);
  add_buff(h.a, buff_status_execute_zero);
  if (!special && has_any(h.a->stats.warrior_flags, warrior_flag_whirlwind_cooldown))
    player_try_whirlwind_cooldown(h.a);
}

// This runs after the execution, so an execution with an element the monster is immune to ends as
// an immune hit with no damage.
void step_monster_immunities(hit &h) {
  const uint32_t powers = (uint32_t)h.t->stats.expansion_stats[3];
  if (is_monster(h.t) && powers != 0 && (powers & element_bit(h.s->damage_type, 4))) avoid(h, damage_state_immune);
  // The value is fixed here, before the shield and the hit points. Moving this below step_shield
  // would hide absorbed damage from the number, life steal and the triggers.
  h.value = to_i32(h.d);
}

// P shoots two ice spears left and right when its absorbing shield takes a hit.
void player_shoot_ice_spear() {
  unit *p = current_player();
  if (!p) return;
  // A copy is edited, so the player's own damage type, flags and damage range stay untouched.
  unit_stats stats = p->stats;
  stats.trigger_flags |= trigger_flag_chill;
  stats.damage_type = damage_type_cold;
  stats.weapon_flags = missile_weapon_piercing;
  // For a range of zero to zero unit_take_damage skips the damage steps and runs only the
  // triggers, so such a hit works through its flags.
  stats.min_damage = stats.max_damage = 0;
  const vector2d from = centre_of(p), right{1, 0}, left{-1, 0};
  missile_add(p, &stats, &from, &right, missile_type_ice_spear);
  missile_add(p, &stats, &from, &left, missile_type_ice_spear);
  channel_play(sound_ice_spear, 1.0f);
  screen_shake(p->world_id, 0.25f, 30);
}

// The absorbing shield takes what it can of d.
int64_t absorb(unit *t, int64_t d) {
  int32_t &shield = t->stats.absorb_shield;
  if (shield < d) {
    d -= shield;
    shield = 0;
    if (is_player(t) && t->unit_class == character_class_warrior) remove_buff(t, buff_t_ancient_plate_boots_shield);
    return d;
  }
  shield -= to_i32(d);
  return 0;
}

bool has_shield(const unit *t) {
  return has_any(t->stats.attribute_flags, attribute_flag_frozen_shield) ||
         has_any(t->stats.attribute2_flags, attribute2_flag_shield);
}

void step_shield(hit &h) {
  if (!has_shield(h.t)) return;
  client_scope target(h.t);  // the shielded player shoots the spears and loses its shield buff
  // The shield is tested before absorb, which may empty it, so the hit that breaks the shield
  // still shoots the spears.
  if (h.t->stats.absorb_shield > 0) player_shoot_ice_spear();
  h.d = absorb(h.t, h.d);
}

// The subtraction is done in 64 bits and may leave the hit points below zero. They stay there
// through the triggers until unit_check_death sets them to 0.
void lose_hit_points(unit *t, int64_t amount) { t->stats.hit_points = to_i32((int64_t)t->stats.hit_points - amount); }

void step_hit_points(hit &h) {
  unit *t = h.t;
  if (is_monster(t) && num_local_players >= 2) {
    // Monsters lose a smaller share with more local players: 10/15 for two and 10/20 for three. A
    // hit of 90 therefore takes 60 or 45, and the loss is at least 1.
    const int64_t loss = mul_div(h.d, 10, 5 * (int64_t)num_local_players + 5);
    lose_hit_points(t, loss > 1 ? loss : 1);
    return;
  }
  lose_hit_points(t, h.d);
  if (is_player(t)) {
    // The damage-taken record and the hit reaction belong to the target, so its client is made
    // current for them.
    client_scope target(t);
    player_add_taken_per_second(to_i32(h.d));
    player_get_hit(t, false, false);
  }
}

// A plain hit that did nothing shows no number, but a block, a dodge or an immunity is still shown
// with its 0. The jitter, from -1 to just under 1, spreads numbers that appear together.
void step_number(hit &h) {
  if (h.state == damage_state_hit && h.value <= 0) return;
  const float jitter = (float)(KVT_RAND() % 10000) / 10000.0f * 2.0f - 1.0f;
  const vector2d at{h.t->position.x + jitter, h.t->position.y - h.t->height - 0.5f};
  floating_damage_number(h.t->world_id, at, h.state, damage_colour_default, h.value);
}

void step_life_steal(hit &h) {
  if (!is_player(h.a) || h.value <= 0) return;
  const unit_stats &as = h.a->stats;
  if (h.state == damage_state_critical && as.hit_points_crit_steal > 0) {
    // The critical steal is in per mille and rounded to the nearest whole: 200 damage at 12 per
    // mille is 2.4 and heals 2. The ordinary steal below is a percentage and truncates. A critical
    // hit can heal from both, each giving at least 1.
    const int32_t heal = (int32_t)floorf((float)h.value * ((float)as.hit_points_crit_steal / 1000.0f) + 0.5f);
    player_heal_amount(heal == 0 ? 1 : heal);
  }
  if (as.life_steal_percent > 0) {
    const int32_t heal = to_i32(mul_div(h.value, as.life_steal_percent, 100));
    player_heal_amount(heal == 0 ? 1 : heal);
  }
}

// The status effects in the order they are tried: damage type and its debuff.
struct status_row {
  int32_t damage_type, buff;
};
constexpr status_row status_order[] = {{damage_type_poison, debuff_poisoned},
                                       {damage_type_cold, debuff_cold},
                                       {damage_type_fire, debuff_on_fire},
                                       {damage_type_lightning, debuff_lightning}};

void step_status_effects(hit &h) {
  // The test uses the value from before the shield, so a hit the shield took entirely can still
  // leave a status. Dead and no-splash targets get none.
  if (h.value <= 0 || (h.t->flags & unit_flag_no_splash) || !alive(h.t)) return;
  // With this bit the hit tries every row whatever its damage type, and each row makes its own
  // draw.
  const bool every = has((uint32_t)h.s->expansion_stats[3], 8);
  for (const status_row &o : status_order) {
    if (h.s->damage_type != o.damage_type && !every) continue;
    const int32_t resist = h.t->stats.resistances[o.damage_type];
    // A level 20 monster against a resistance of 15 has 2 x 20 - 15 = 25 percent. For other
    // sources difficulty lowers the base: difficulty 1 and a resistance of 5 leave 15 percent. A
    // chance of 0 or less never succeeds.
    const int32_t chance = is_monster(h.a) ? 2 * h.a->level - resist : 30 - 10 * game_globals.difficulty - resist;
    if (percent_draw() < chance) {
      add_buff(h.t, o.buff);
      h.status_applied = true;
    }
  }
}

void break_forms(unit *a) {
  if (!is_player(a)) return;
  player_break_shadows(a);
  player_break_wisp(a);
  player_break_bat(a);
}

// These debuffs come from flags on the hit's stats and need no damage, so avoided hits and hits
// made with a zero damage range apply them too.
void step_attack_debuffs(hit &h) {
  unit *t = h.t;
  if ((t->flags & unit_flag_no_splash) || !alive(t)) return;
  const uint32_t tf = h.s->trigger_flags, t2 = h.s->trigger2_flags;
  if (has_any(tf, trigger_flag_blind)) add_buff(t, debuff_trigger_blind);
  if (has_any(tf, trigger_flag_confuse)) add_buff(t, debuff_trigger_confusion);
  if (has_any(tf, trigger_flag_burn)) {
    break_forms(h.a);
    add_buff(t, debuff_on_fire);
  }
  if (has_any(tf, trigger_flag_poison)) {
    break_forms(h.a);
    add_buff(t, debuff_poisoned);
  }
  if (has_any(tf, trigger_flag_chill)) add_buff(t, debuff_cold_short);
  if (has_any(tf, trigger_flag_shock)) add_buff(t, debuff_lightning);
  if (has_any(tf, trigger_flag_freeze)) add_buff(t, debuff_cold);
  if (has_any(t2, trigger2_flag_armor_pen)) {
    unit *player = current_player();
    const uint8_t *tree =
        KVT_ASSERT(player) ? unit_find_buffdebuff_ancient_tree(player, buff_t_ancient_familiar) : nullptr;
    if (!player || !KVT_ASSERT(tree)) {
      // Without the player or the tree record there is no level to pass, so the hit is marked as
      // ended. resolve_triggers then stops, and unit_take_damage still checks for death.
      h.ended = true;
      return;
    }
    add_buff(t, debuff_familiar_armor_pen, tree_level(tree, 4));
  }
  if (has_any(t2, trigger2_flag_familiar_heal)) player_familiar_heal();
}

void step_always_debuffs(hit &h) {
  if (has_any(h.s->attribute_flags, attribute_flag_slows)) add_buff(h.t, debuff_slow);
  if (has_any(h.s->attribute_flags, attribute_flag_poisons)) add_buff(h.t, debuff_poisoned);
}

// The protection belongs to the target and follows a critical only. A target already marked as
// crit guarded gets nothing more.
void step_critical_side_effects(hit &h) {
  unit *t = h.t;
  if (h.state != damage_state_critical || (t->stats.status_flags & unit_status_crit_guarded)) return;
  client_scope target(t);
  if (has_any(t->stats.attribute_flags, attribute_flag_crit_invulnerable)) add_buff(t, buff_crit_invulnerable);
  // The class bit alone is not enough here or on the next line; the matching ancient buff must be
  // active as well.
  if (has(t->stats.necro_flags, 3) && has_buff(t, buff_ancient_black_heart)) add_buff(t, buff_crit_invulnerable);
  if (has(t->stats.cleric_flags, 1) && has_buff(t, buff_ancient_holy_vial)) add_buff(t, buff_crit_invulnerable);
}

// The poison bolt a hit player throws back: left, or right on a percent draw of 50 or more.
void player_trigger_poison_bolt(unit *t) {
  if (!is_current_player(t)) return;
  const float dx = percent_draw() >= 50 ? 1.0f : -1.0f;
  // The vertical part lies between -0.7 and 0.7, so the bolt leaves within a band around the
  // horizontal.
  const float dy = (float)(KVT_RAND() % 10000) / 10000.0f * 1.4f - 0.7f;
  unit_stats stats = t->stats;
  stats.damage_type = damage_type_poison;
  const vector2d from = centre_of(t), direction{dx, dy};
  missile_add(t, &stats, &from, &direction, missile_type_poison_bolt);
}

void returned_damage(hit &h) {
  unit *t = h.t;
  const uint32_t t2 = t->stats.trigger2_flags;
  int64_t amount;
  // A melee hit returns 5 to 20 percent of its value and a missile 5 to 15. With a value of 200
  // and a roll of 10 percent, 20 goes back.
  if (h.melee && has_any(t2, trigger2_flag_melee_return))
    amount = mul_div(h.value, KVT_RAND() % 16 + 5, 100);
  else if (!h.melee && has_any(t2, trigger2_flag_missile_return))
    amount = mul_div(h.value, KVT_RAND() % 11 + 5, 100);
  else
    return;
  // Undefended damage runs no trigger steps, so two units that both return damage cannot bounce it
  // between them without end.
  unit_take_undefended_damage(h.source_id, t->id, to_i32(amount), 0, damage_colour_poison);
  if (has_any(t->stats.attribute2_flags, attribute2_flag_return_bleed) && percent_draw() <= 24)
    add_buff(h.a, debuff_melee_bleed);
}

void step_player_target_triggers(hit &h) {
  unit *t = h.t;
  if (h.value <= 0 || !is_player(t)) return;
  // The hit player's own triggers: its buffs, its held item and its missiles.
  client_scope target(t);
  // Both words are copied before any trigger runs, so a buff added below cannot switch on another
  // trigger within the same hit.
  const uint32_t tf = t->stats.trigger_flags, t2 = t->stats.trigger2_flags;
  if (has_any(tf, trigger_flag_ward)) add_buff(t, buff_trigger_ward);
  if (has_any(tf, trigger_flag_shield)) add_buff(t, buff_trigger_shield);
  if (has_any(tf, trigger_flag_berserker)) add_buff(t, buff_trigger_berzerker);
  if (has_any(tf, trigger_flag_poison_bolt)) player_trigger_poison_bolt(t);
  if (has_any(tf, trigger_flag_scream)) player_trigger_scream(t);
  if (has_any(tf, trigger_flag_soul_jar)) player_trigger_soul_jar(t);
  if (h.state == damage_state_critical && has_any(tf, trigger_flag_cauterize))
    add_buff(t, buff_ancient_cauterize_regen);
  if (has_any(t2, trigger2_flag_autostorm)) player_t_trigger_autostorm(t, h.value);
  if (has_any(t2, trigger2_flag_riposte) && h.source_id != invalid_id)
    unit_take_undefended_damage(h.source_id, t->id, t->stats.riposte, 0, damage_colour_default);
  if (has_any(t2, trigger2_flag_melee_reflect) && h.melee && h.source_id != invalid_id && h.a)
    player_trigger_melee_reflect(h.a);
  if (has_any(t2, trigger2_flag_struck_bracers)) {
    const uint8_t *tree = unit_find_buffdebuff_ancient_tree(t, buff_t_ancient_plate_bracers);
    if (!KVT_ASSERT(tree)) {
      h.ended = true;
      return;
    }
    add_buff(t, buff_t_ancient_plate_bracer_atk, tree_level(tree, 3));
  }
  if (has_any(t2, trigger2_flag_struck_speed)) add_buff(t, buff_trigger_get_hit_speed);
  // Returned damage needs an attacker that still exists, while the triggers above it check for one
  // only where they use it.
  if (h.a) returned_damage(h);
}

void step_status_reaction(hit &h) {
  unit *t = h.t;
  // step_status_effects sets status_applied only when a draw succeeded. The debuffs given by
  // trigger or attribute flags do not set it, so they cause no reaction here.
  if (!h.status_applied || !is_player(t) || (t->stats.trigger_flags | t->stats.trigger2_flags) == 0) return;
  client_scope target(t);
  // Five percent per rank, so rank 4 cures in 20 of 100 cases.
  if (has_any(t->stats.trigger_flags, trigger_flag_reverse_fate) &&
      percent_draw() < 5 * unit_find_buffdebuff_rank(t, buff_ancient_reverse_fate))
    player_cure_all_status(100);
  if (has_any(t->stats.trigger2_flags, trigger2_flag_status_regen)) add_buff(t, buff_trigger_status_regen);
}

// ---- the attacking player's triggers -------------------------------------------------------------

void deep_wounds(hit &h) {
  const unit_stats &s = *h.s;
  if (percent_draw() >= (has(s.rogue_flags, 0) ? 80 : 50)) return;
  const bool completes = has(s.rogue_flags, 3);
  // The stack size is read before this hit adds its own stack. With rank 3 the extra buff
  // therefore comes on the hit that finds 3 stacks already there.
  const int32_t stacks = completes ? unit_find_buffdebuff_stack_size(h.a, buff_trigger_deep_wounds) : 0;
  const int32_t rank = completes ? unit_find_buffdebuff_rank(h.a, buff_ancient_flask) : 0;
  add_buff(h.a, buff_trigger_deep_wounds);
  if (completes && stacks == rank) add_buff(h.a, buff_ancient_flask_trigger);
}

// The tabard's jump: an airborne current player is thrown up.
void player_attempt_tabard_jump() {
  unit *p = current_player();
  if (!KVT_ASSERT_TEXT(p, "player") || !(p->flags & unit_flag_airborne)) return;
  p->facing.y = -0.2f;
  add_buff(p, buff_ancient_tabard_attack);
}

// Valid during the triggers because the hit points have already been reduced, while
// unit_check_death handles the death only after all of them have run.
bool target_died(const hit &h) { return h.t->stats.hit_points <= 0; }

void attacker_kill_triggers(hit &h) {
  const unit_stats &s = *h.s;
  const uint32_t tf = s.trigger_flags;
  if (has_any(tf, trigger_flag_kill_heal) && percent_draw() <= 4) player_heal_percent(10, true);
  if (has_any(tf, trigger_flag_kill_regen)) add_buff(h.a, buff_trigger_regen);
  if (has_any(tf, trigger_flag_soul_charge)) {
    add_buff(h.a, buff_ancient_soul);
    if (has_any(s.attribute2_flags, attribute2_flag_double_soul)) add_buff(h.a, buff_ancient_soul);
  }
  // The base is 25 percent and each rank adds 2, so rank 5 gives 35 percent.
  if (has_any(tf, trigger_flag_lifeforce) &&
      percent_draw() < 2 * unit_find_buffdebuff_rank(h.a, buff_ancient_lifeforce) + 25)
    player_heal_percent(5, true);
  if (has_any(tf, trigger_flag_smite)) {
    const int32_t rank = unit_find_buffdebuff_rank(h.a, buff_ancient_circlet);
    add_buff(h.a, buff_trigger_smite, rank);
    // With cleric bit 0, half of the kills add the smite buff a second time, with the same rank as
    // its value.
    if (has(s.cleric_flags, 0) && percent_draw() <= 49) add_buff(h.a, buff_trigger_smite, rank);
  }
}

void attacker_trigger_flags(hit &h) {
  const uint32_t tf = h.s->trigger_flags;
  unit *a = h.a;
  // Triggers run after step_execution, so an execute buff gained here can help only a later hit.
  if (has_any(tf, trigger_flag_execute)) add_buff(a, buff_trigger_execute);
  if (has_any(tf, trigger_flag_treasure)) add_buff(a, buff_trigger_treasure);
  if (has_any(tf, trigger_flag_life_steal)) player_heal_amount(h.value < 100 ? 1 : h.value / 100);
  if (has_any(tf, trigger_flag_amplify)) add_buff(h.t, debuff_trigger_amplify);
  if (has_any(tf, trigger_flag_deep_wounds)) deep_wounds(h);
  if (has_any(tf, trigger_flag_tabard_jump)) player_attempt_tabard_jump();
  if (has_any(tf, trigger_flag_vitality)) add_buff(a, buff_trigger_vitality);
  if (has_any(tf, trigger_flag_mind_break) && h.s->damage_type == damage_type_lightning)
    add_buff(h.t, debuff_mind_break);
  // An execution has replaced the critical state by now, so a hit that was first critical and then
  // executed gives none of these buffs.
  if (h.state == damage_state_critical) {
    if (has_any(tf, trigger_flag_crit_crit)) add_buff(a, buff_trigger_crit_crit);
    if (has_any(tf, trigger_flag_crit_dodge)) add_buff(a, buff_trigger_crit_dodge);
    if (has_any(tf, trigger_flag_ancient_crit_dodge)) add_buff(a, buff_trigger_ancient_crit_dodge);
  }
  if (target_died(h)) attacker_kill_triggers(h);
}

// Zero stats but for the damage range and the weapon flags.
unit_stats bare_stats(int32_t min_damage, int32_t max_damage, uint32_t weapon_flags) {
  // Everything starts at zero, so a follow-up made from these stats carries no trigger flags and
  // cannot set off the attacker's triggers again.
  unit_stats s{};
  s.min_damage = min_damage;
  s.max_damage = max_damage;
  s.weapon_flags = weapon_flags;
  return s;
}

void player_trigger_lightning_explode(hit &h) {
  if (!is_current_player(h.a)) return;
  const unit_stats stats = bare_stats(h.a->stats.min_damage, h.a->stats.max_damage, missile_weapon_special);
  // The explosion starts at the middle of the target and has no direction, so it stays there. Its
  // damage range comes from the attacker's live stats, not from the hit's.
  const vector2d from = centre_of(h.t), still{0, 0};
  missile_add(h.a, &stats, &from, &still, missile_type_lightning_explode);
  screen_shake(h.a->world_id, 0.1f, 30);
}

// The caller looks the charm up once and passes it in. A null here means a flag asked for a record
// that was not found, which is reported, and the rest of the triggers go on.
void attacker_execution_triggers(hit &h, const uint8_t *charm) {
  const uint32_t t2 = h.s->trigger2_flags;
  if (has_any(t2, trigger2_flag_charm_execute) && KVT_ASSERT_TEXT(charm, "tree"))
    add_buff(h.a, buff_t_ancient_charm_execute_hps, tree_level(charm, 2));
  if (has_any(t2, trigger2_flag_charm_heal) && KVT_ASSERT_TEXT(charm, "tree"))
    player_heal_percent(tree_level(charm, 8), true);
  if (has_any(t2, trigger2_flag_execute_blast)) {
    // The special bit makes the blast go off where it is made, as the lightning explosion does; a
    // missile without it would stand still at the corpse until its life ran out, harming nothing.
    const unit_stats stats = bare_stats(h.s->min_damage, h.s->max_damage, missile_weapon_special);
    const vector2d still{0, 0};
    missile_add(h.a, &stats, &h.t->position, &still, missile_type_execute_blast);
  }
  // step_execution has just marked the execute as spent. Half of the executions with this flag
  // take that mark away again.
  if (has_any(t2, trigger2_flag_execute_reset) && percent_draw() <= 49) remove_buff(h.a, buff_status_execute_zero);
}

void trophy_drop(hit &h) {
  unit *t = h.t;
  // Only monsters with a treasure entry can drop the trophy, in 15 of 100 cases.
  if (!is_monster(t) || !monster_has_treasure(t) || percent_draw() > 14) return;
  const uint32_t item = item_new(t->world_id, item_class_trophy, t->level < 100 ? t->level : 100, 0, 1, 0);
  // Without an item there is nothing to place, so the search for an open spot near the corpse is
  // skipped.
  if (item == invalid_id) return;
  vector2d at;
  dungeon_find_open_location(&at, t->world_id, &t->position);
  item_place_in_dungeon(item, &at, false);
}

void attacker_trigger2_flags(hit &h) {
  const uint32_t t2 = h.s->trigger2_flags;
  unit *a = h.a;
  const bool lightning = h.s->damage_type == damage_type_lightning;
  if (has_any(t2, trigger2_flag_purified_haste) && (h.t->stats.status_flags & unit_status_purified))
    add_buff(a, buff_trigger_purified_haste);
  if (has_any(t2, trigger2_flag_crit_next_spent)) remove_buff(a, buff_t_ancient_plate_chest_crit_next);
  if (has_any(t2, trigger2_flag_block_next_spent)) remove_buff(a, buff_ancient_tower_shield_blockdmg_next);
  if (has_any(t2, trigger2_flag_hit_haste)) add_buff(a, buff_trigger_hit_haste_30);
  if (has_any(t2, trigger2_flag_lightning_explode) && lightning && percent_draw() <= 4)
    player_trigger_lightning_explode(h);
  // The tree is looked up only when one of its three uses below will read it. The conditions match
  // those uses, so a null pointer there means a missing record and not a look-up that was skipped.
  const bool wants_charm = (h.state == damage_state_execute &&
                            (has_any(t2, trigger2_flag_charm_execute) || has_any(t2, trigger2_flag_charm_heal))) ||
                           (h.state == damage_state_critical && has_any(t2, trigger2_flag_charm_crit));
  const uint8_t *charm = wants_charm ? unit_find_buffdebuff_ancient_tree(a, buff_t_ancient_whirlwind_charm) : nullptr;
  if (h.state == damage_state_execute) attacker_execution_triggers(h, charm);
  if (h.state == damage_state_critical) {
    if (has_any(t2, trigger2_flag_shield_heal)) player_absorb_shield_heal(a);
    if (has_any(t2, trigger2_flag_autofire) && (h.s->damage_type == damage_type_cold || lightning))
      player_t_trigger_autofire();
    if (has_any(t2, trigger2_flag_charm_crit) && KVT_ASSERT_TEXT(charm, "tree"))
      add_buff(a, buff_t_ancient_charm_crit_hps, tree_level(charm, 1));
  }
  if (target_died(h)) {
    // The heal comes in 75 of 100 kills with paladin bit 5 set and in 50 without it.
    if (has_any(t2, trigger2_flag_kill_heal) && percent_draw() < (has(h.s->paladin_flags, 5) ? 75 : 50))
      player_heal_percent(10, true);
    if (has_any(t2, trigger2_flag_trophy)) trophy_drop(h);
  }
}

void attacker_class_effects(hit &h) {
  const unit_stats &s = *h.s;
  if (s.damage_type == damage_type_lightning) {
    // Only the highest tier present counts. At tier 3 a value of 250 heals 7 for the player and 7
    // for the familiar, and small hits still heal 1 each.
    const int32_t pct = has_any(s.wizard_flags, wizard_flag_thunder_4)   ? 4
                        : has_any(s.wizard_flags, wizard_flag_thunder_3) ? 3
                        : has_any(s.wizard_flags, wizard_flag_thunder_2) ? 2
                        : has_any(s.wizard_flags, wizard_flag_thunder_1) ? 1
                                                                         : 0;
    if (pct) {
      const int32_t amount = to_i32(mul_div(h.value, pct, 100));
      player_heal_amount(amount < 1 ? 1 : amount);
      player_familiar_heal_amount(amount < 1 ? 1 : amount);
    }
  }
  if (has_any(s.wizard_flags, wizard_flag_fire_lightning) && s.damage_type == damage_type_fire)
    add_buff(h.a, buff_wizard_fire_buff_lightning);
  if (has_any(s.wizard_flags, wizard_flag_lightning_fire) && s.damage_type == damage_type_lightning)
    add_buff(h.a, buff_wizard_lightning_buff_fire);
  if (has(s.paladin_flags, 0) && (h.t->stats.status_flags & unit_status_purified) && percent_draw() <= 9)
    add_buff(h.t, debuff_on_fire);
  // The two rogue effects below belong to criticals only, so they must stay after this return.
  if (h.state != damage_state_critical) return;
  if (has(s.rogue_flags, 1)) add_buff(h.t, debuff_melee_bleed);
  if (has(s.rogue_flags, 4) && has_buff(h.a, buff_cloak_crit)) {
    // The chance is a fifth of dexterity in percent and at least 1: dexterity 60 gives 12. It can
    // only add to a cloak buff that is already active.
    const int32_t chance = s.dexterity / 5 > 1 ? s.dexterity / 5 : 1;
    if (percent_draw() < chance) add_buff(h.a, buff_cloak_crit);
  }
}

void step_attacking_player_triggers(hit &h) {
  if (h.value <= 0 || !is_player(h.a)) return;
  attacker_trigger_flags(h);
  attacker_trigger2_flags(h);
  attacker_class_effects(h);
}

// The value counted is the one from before the shield, and only for monsters on the bad team.
void step_dps(hit &h) {
  if (is_monster(h.t) && (h.t->flags & unit_flag_team_bad)) player_add_dps(h.value);
}

// Death of a target at 0 hit points or fewer.
void unit_check_death(unit *t, uint32_t target_id, uint32_t source_id, bool executed) {
  if (t->stats.hit_points > 0) return;
  // Overkill is cut off before the death handlers run, so they see 0 and not a negative amount.
  t->stats.hit_points = 0;
  if (t->unit_type == unit_type_player)
    player_die(t);
  else if (t->unit_type == unit_type_monster)
    monster_die(target_id, source_id, executed);
  else
    KVT_ASSERT(t->unit_type == unit_type_player);
}

// Steps 3 to 20: the defended part of a hit with damage.
void resolve_damage(hit &h) {
  // The order decides the result. Armour comes before the critical, avoidance after all damage
  // bonuses, and execution after avoidance so that an avoided hit cannot execute. The shield and
  // the hit points come last because the value must be fixed first.
  step_roll_and_base(h);
  step_wizard_bonus(h);
  step_two_players(h);
  if (h.a) h.d = damage_level_gap(h.d, h.t->level - h.a->level, is_monster(h.a));
  step_target_bonuses(h);
  step_armor(h);
  step_critical(h);
  step_mind_break(h);
  step_damage_taken(h);
  {
    client_scope target(h.t);  // a player's block, dodge and reflection are its own
    step_avoidance(h);
  }
  step_immunity(h);
  step_monster_defences(h);
  step_execution(h);
  step_monster_immunities(h);
  step_shield(h);
  step_hit_points(h);
  step_number(h);
}

// Steps 21 to 29, ended early when a trigger finds no record.
void resolve_triggers(hit &h) {
  // These steps also run for hits without a damage range. Their value is then 0, so the steps that
  // need damage return at once while the flag-driven debuffs still apply.
  step_life_steal(h);
  step_status_effects(h);
  step_attack_debuffs(h);
  if (h.ended) return;
  step_always_debuffs(h);
  step_critical_side_effects(h);
  step_player_target_triggers(h);
  if (h.ended) return;
  step_status_reaction(h);
  step_attacking_player_triggers(h);
  step_dps(h);
}

}  // namespace

// ---- formulas ------------------------------------------------------------------------------------

float damage_difficulty_armor_factor(int32_t difficulty) {
  // On the difficulties listed, armour counts for only four fifths in
  // damage_monster_armor_percent, so monsters' hits get through more strongly.
  switch (difficulty) {
    case 6:
    case 7:
    case 9:
    case 11:
      return 0.8f;
    default:
      return 1.0f;
  }
}

int64_t damage_level_gap(int64_t d, int32_t gap, bool attacker_is_monster) {
  // The gap is the target's level minus the attacker's. A target 15 levels higher takes 5 x (30 -
  // 15) = 75 percent, and from 28 levels on the share stays at 10 percent.
  if (gap > 10) {
    const int64_t f = 5 * (30 - (int64_t)gap);
    return mul_div(d, f > 10 ? f : 10, 100);
  }
  // A monster 11 or more levels above its target deals more: a gap of -11 gives 110 percent and
  // -20 gives 200. Other attackers gain nothing from being higher.
  if (gap <= -11 && attacker_is_monster) return mul_div(d, -(int64_t)gap * 10, 100);
  return d;
}

int32_t damage_monster_armor_percent(float k, int32_t armor, int32_t expected) {
  // Without any armour on either side the quotient is taken as 0 rather than divided by zero.
  const int64_t sum = (int64_t)expected + armor;
  const float quotient = sum != 0 ? (float)armor / (float)sum : 0.0f;
  // A tenth is always taken off, so 0 armour lets 90 percent through. With armour equal to the
  // expected value the result is 40 percent at factor 1 and 50 percent at factor 0.8.
  double f = 1.0 - ((double)(k * quotient) + 0.1);
  if (!(f > 0)) f = 0;               // also NaN
  if (f > 1000000.0) f = 1000000.0;  // negative armour: kept convertible
  return (int32_t)floor(f * 100.0 + 0.5);
}

// The result is in per mille. Both ratings have diminishing returns, the first approaching 500 and
// the second 150. Ratings of 25 and 50 give 250 + 75 = 325.
int32_t damage_critical_chance(int32_t critical_hit, int32_t elemental_crit) {
  // Negative ratings count as 0, which also keeps both divisors below from reaching zero.
  const float c = critical_hit < 1 ? 0.0f : (float)critical_hit;
  const float e = elemental_crit < 1 ? 0.0f : (float)elemental_crit;
  const int32_t c1 = (int32_t)floorf(50.0f * c / (c + 25.0f) * 10.0f + 0.5f);
  const int32_t c2 = (int32_t)floorf(15.0f * e / (e + 50.0f) * 10.0f + 0.5f);
  return c1 + c2;
}

int32_t damage_avoid_chance(int32_t rating) {
  // Ratings below 1 give no chance at all. Above that the curve approaches 300 per mille: 10 gives
  // 100 and 20 gives 150.
  if (rating < 1) return 0;
  const float r = (float)rating;
  return (int32_t)floorf(30.0f * r / (r + 20.0f) * 10.0f + 0.5f);
}

// ---- operations ----------------------------------------------------------------------------------

void unit_take_damage(uint32_t target_id, const unit_stats *source_stats, uint32_t source_id, uint32_t missile_id) {
  const uint32_t id = target_id;
  if (!KVT_ASSERT(id != invalid_id)) return;
  unit *u = unit_from_id(id);
  if (!KVT_ASSERT(u)) return;
  // A unit that is already dead takes no more hits, so its death is not handled a second time.
  if (!alive(u)) return;
  if (!KVT_ASSERT(source_stats)) return;
  // The roll depends on this, since an inverted range would give a zero or negative divisor.
  if (!KVT_ASSERT(source_stats->min_damage <= source_stats->max_damage)) return;
  hit h{};
  h.t = u;
  h.a = source_id == invalid_id ? nullptr : unit_from_id(source_id);
  h.s = source_stats;
  h.target_id = target_id;
  h.source_id = source_id;
  h.missile_id = missile_id;
  h.melee = missile_id == invalid_id;
  h.was_immune = has_any(u->stats.attribute_flags, attribute_flag_invulnerable);
  // The attacking player's (or the attacking pet's master's) client is current for the hit; the
  // steps that act for a hit player make its own client current.
  client_scope attacker(monster_source_player(source_id));
  // A range of zero to zero marks a hit that only carries effects. It skips the roll, armour,
  // avoidance and hit points, and goes straight to the triggers.
  if (source_stats->min_damage != 0 || source_stats->max_damage != 0) resolve_damage(h);
  resolve_triggers(h);
  // A hit that ended early still lets a target whose hit points fell below 1 die.
  unit_check_death(u, target_id, source_id, h.state == damage_state_execute);
}

// There is no roll, armour, critical, avoidance or trigger here. Only the shield, the target's
// damage reduction and invulnerability lower the amount, and the unnamed fourth parameter is not
// used.
void unit_take_undefended_damage(uint32_t target_id, uint32_t source_id, int32_t amount, int32_t, uint32_t colour) {
  const uint32_t id = target_id;
  if (!KVT_ASSERT(id != invalid_id)) return;
  unit *u = unit_from_id(id);
  if (!KVT_ASSERT(u)) return;
  if (!alive(u)) return;
  client_scope attacker(monster_source_player(source_id));  // as in unit_take_damage
  int64_t d = amount;
  if (has_shield(u)) {
    client_scope target(u);
    d = absorb(u, d);
  }
  const int32_t r = u->stats.damage_taken_reduction_percent;
  if (r > 0) {
    // As for a defended hit, a reduction takes at least 1: 3 at 20 percent leaves 2. A percentage
    // above 100 is held at 0 on the next lines.
    const int64_t cut = mul_div(d, r, 100);
    d -= cut > 1 ? cut : 1;
    if (d < 0) d = 0;
  }
  if (has_any(u->stats.attribute_flags, attribute_flag_invulnerable)) d = 0;
  lose_hit_points(u, d);
  if (is_player(u)) {
    client_scope target(u);
    player_add_taken_per_second(to_i32(d));
    player_get_hit(u, false, false);
  }
  const vector2d at{u->position.x, u->position.y - u->height - 0.5f};
  floating_damage_number(u->world_id, at, damage_state_hit, colour, to_i32(d));
  // Here the amount counted is what remains after the shield and the reduction, unlike in
  // step_dps.
  if (is_monster(u) && (u->flags & unit_flag_team_bad)) player_add_dps(to_i32(d));
  unit_check_death(u, target_id, source_id, false);
}

namespace {

// Undefended damage over time on steps that are multiples of every, of max_hps / divisor.
void damage_over_time(uint32_t unit_id, int32_t max_hps, uint32_t every, int32_t divisor, uint32_t colour) {
  if (!KVT_ASSERT(unit_id != invalid_id)) return;
  if (!KVT_ASSERT(max_hps > 0)) return;
  // The shared game tick sets the rhythm, not the moment the effect began, so all units with the
  // same effect are hurt on the same ticks. The period must not be 0.
  if (game_tick_count % every != 0) return;
  const int32_t amount = max_hps / divisor;
  // At least 1 is dealt, so a unit with few hit points still suffers: 40 / 100 would otherwise be
  // 0. No source is named, so the kill is not credited to a unit.
  unit_take_undefended_damage(unit_id, invalid_id, amount < 1 ? 1 : amount, 0, colour);
}

}  // namespace

void unit_take_poisoned_damage(uint32_t unit_id, int32_t max_hps) {
  // With 1000 maximum hit points this is 10 on every 30th tick.
  damage_over_time(unit_id, max_hps, 30, 100, damage_colour_poison);
}

void unit_take_on_fire_damage(uint32_t unit_id, int32_t max_hps) {
  // Half the poison amount at twice the rate: 5 on every 15th tick for 1000 hit points, so the
  // loss over time is the same.
  damage_over_time(unit_id, max_hps, 15, 200, damage_colour_default);
}

void unit_take_lightning_damage(uint32_t unit_id, int32_t max_hps) {
  // Dealt on every tick: 1000 maximum hit points lose 20 each time.
  damage_over_time(unit_id, max_hps, 1, 50, damage_colour_lightning);
}

void unit_take_bleeding_damage(uint32_t unit_id, int32_t max_hps) {
  damage_over_time(unit_id, max_hps, 7, 100, damage_colour_bleeding);
}

void unit_do_aoe_damage_at_location(unit *source, const vector2d *location, float radius, int32_t damage,
                                    int32_t damage_type, bool effect) {
  unit *source_unit = source;
  if (!KVT_ASSERT(source_unit)) return;
  if (!KVT_ASSERT(location)) return;
  if (damage <= 0) return;
  // A monster on the good team fights for the players, so its area damage goes to the bad team
  // like a player's own.
  const bool players_side = is_player(source) || (is_monster(source) && (source->flags & unit_flag_team_good));
  const uint32_t filter = players_side ? collide_team_bad : collide_team_good;
  // The area is a square with sides of twice the radius. No distance is checked afterwards, so a
  // unit near a corner can be hit from farther away than the radius.
  const box area{location->x - radius, location->y - radius, location->x + radius, location->y + radius};
  collision_result cr{};
  dungeon_aabb_collide_with_units(source->world_id, &area, filter, source->id, &cr, true);
  if (!(cr.result & colresult_hit_unit)) return;
  // The copy keeps the source's flags, so each area hit can set off the same triggers as a direct
  // one, while the changes below leave the live stats alone.
  unit_stats stats = source->stats;
  stats.damage_type = damage_type;
  const int32_t type = type_index(damage_type);
  int64_t amount = damage;
  // For sources other than players the bonus is added here: 100 damage with 25 percent elemental
  // damage and 10 resistance under the flag makes 135, with no spread between minimum and maximum.
  if (!is_player(source)) {
    amount += mul_div(damage, source->stats.ele_damage[type], 100);
    if (has_any(source->stats.attribute2_flags, attribute2_flag_resist_damage))
      amount += source->stats.resistances[type];
    stats.min_damage = stats.max_damage = to_i32(amount);
  } else {
    // Both ends start at the given damage and are passed by pointer, so the player's calculation
    // can adjust them in place. If it reports failure no target is hit.
    stats.min_damage = stats.max_damage = damage;
    const bool damage_ok = player_calculate_min_max_damage(source, &stats.min_damage, &stats.max_damage, damage_type);
    if (!KVT_ASSERT(damage_ok)) return;
  }
  for (int32_t i = 0; i < cr.num_units; i++) {
    unit *target = cr.unit_list[i];
    if (!KVT_ASSERT(target)) continue;
    // Each target goes through the full defended hit with its own roll. Without a missile id it
    // counts as melee, so the missile reflections do not apply.
    unit_take_damage(target->id, &stats, source->id, invalid_id);
    if (is_monster(target))
      monster_get_hit(target, effect);
    else
      player_get_hit(target, true, effect);
    if (effect) effect_shrinking_sprite(source->world_id, centre_of(target));
  }
}

void unit_do_aoe_damage(uint32_t source_id, float radius, int32_t damage, int32_t damage_type, bool effect) {
  if (!KVT_ASSERT(source_id != invalid_id)) return;
  unit *source_unit = unit_from_id(source_id);
  if (!KVT_ASSERT(source_unit)) return;
  const vector2d at = source_unit->position;
  // The source is also the unit the query skips, so a blast centred on it does not hurt it.
  unit_do_aoe_damage_at_location(source_unit, &at, radius, damage, damage_type, effect);
}

void unit_do_aoe_buffdebuff(uint32_t source_id, float radius, int32_t buffdebuff_type, int32_t value) {
  if (!KVT_ASSERT(source_id != invalid_id)) return;
  unit *source_unit = unit_from_id(source_id);
  if (!KVT_ASSERT(source_unit)) return;
  const vector2d p = source_unit->position;
  // The same square as for area damage, but the buff is added without any draw, resistance or
  // avoidance.
  const box area{p.x - radius, p.y - radius, p.x + radius, p.y + radius};
  const uint32_t filter = is_player(source_unit) ? collide_team_bad : collide_team_good;
  collision_result cr{};
  dungeon_aabb_collide_with_units(source_unit->world_id, &area, filter, source_unit->id, &cr, true);
  for (int32_t i = 0; i < cr.num_units; i++) {
    unit *target = cr.unit_list[i];
    if (!KVT_ASSERT(target)) continue;
    unit_buffdebuff_add(target, buffdebuff_type, value, invalid_id);
    effect_shrinking_sprite(source_unit->world_id, centre_of(target));
  }
}
