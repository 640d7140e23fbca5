// Monster level and stat scaling: the level at a depth, the scaling-table lookups, the base
// stats of a new monster, unique bonuses, live stats after buffs and the walking speed.
#include "monsters/g_monsters_stats.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "game/g_loading.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_game_globals.h"
#include "world/g_rlg.h"

namespace {
constexpr int32_t max_monster_ilevel = 100;

// Rows are stored in level order, so level n sits at index n - 1; level 1 reads row 0. A level
// outside the table, an unloaded table or a row with a different level is reported and gives null,
// which the lookups below turn into 0.
const monster_scaling_definition_data *scaling_row(int32_t level) {
  if (!KVT_ASSERT_TEXT(level >= 1, "ilevel >= 1")) return nullptr;
  if (!KVT_ASSERT_TEXT(level <= num_scaling_definitions, "ilevel <= num_scaling_definitions")) return nullptr;
  const int32_t index = level - 1;
  if (!KVT_ASSERT_TEXT(scaling_definitions && index < num_scaling_definitions, "index < num_scaling_definitions"))
    return nullptr;
  if (!KVT_ASSERT_TEXT(scaling_definitions[index].level == level, "scaling_definitions[ index ].level == ilevel"))
    return nullptr;
  return &scaling_definitions[index];
}

// A kind outside 0..14 counts as 0, a plain monster, so the result always fits the four flag bits
// that monster_set_base_stats writes.
int32_t nightmare_kind_of(const monster_definition_data *def) {
  return (def->nightmare_kind >= 0 && def->nightmare_kind <= 14) ? def->nightmare_kind : 0;
}

// Table values are outside input: a result beyond the int range gives INT32_MIN, never undefined behaviour.
int32_t scaled_damage(int32_t base, float factor) { return kvt_ftol(std::floor((float)base * factor + 0.5f)); }

// Runs after the plain base stats are filled, because it overwrites some of them and scales the
// armour already there. Kind 1 has no case: its 150 % hit points are applied in
// monster_calculate_base_max_hps.
void apply_nightmare_kind(monster_custom_data *mcd, int32_t kind) {
  unit_stats &s = mcd->base_stats;
  switch (kind) {
    case 2:
      s.attack_power = 10;
      break;
    case 3:
      for (int32_t i = 2; i < 6; i++) s.resistances[i] = 50;
      break;
    case 4:
      s.critical_hit = 35;
      break;
    case 5:
      s.dodge_percent = 25;
      break;
    case 6:
      mcd->flags |= monster_flags_sees_walls | monster_flags_digger;
      // The first dig pause, 7..13. monster_try_dig counts this field down, so another use of it
      // would disturb the digging.
      mcd->nightmare_value = KVT_RAND() % 7 + 7;
      break;
    case 7:
      mcd->flags |= monster_flags_places_blocks;
      break;
    case 8:
      s.speed = 10;
      break;
    case 9:
      s.armor = s.armor * 150 / 100;
      break;
    case 10:
    case 11:
    case 12:
    case 13:
      // Kinds 10..13 set bits 0..3 of this word; kind 12 gives 1 << 2 = 4. The unique powers 5..9
      // use bits 4..8 of the same word, so both can be present together.
      s.expansion_stats[3] |= 1 << (kind - 10);
      break;
    case 14:
      s.rate_modifier = 50;
      break;
    default:
      break;
  }
}

// Must follow the clearing of the flag words in monster_set_base_stats, or the trigger flag set
// for class 23 would be wiped again.
void apply_class_stats(unit *monster, unit_stats &s) {
  switch (monster->unit_class) {
    case 15:
    case 39:
    case 50:
      s.weapon_flags |= 0x200;
      break;
    case 32:
    case 43:
    case 49:
      s.hit_point_regen = monster->level * 5;
      break;
    case 18:
      s.weapon_flags |= 0x201;
      break;
    case 23:
      s.trigger_flags = 0x100;
      break;
    default:
      break;
  }
}
}  // namespace

bool difficulty_is_ultra(int32_t difficulty) {
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined.
  return difficulty >= 0 && difficulty < 32 && ((ultra_difficulty_mask >> difficulty) & 1u);
}

int32_t calculate_ilevel_from_depth(uint32_t world_id, int32_t depth, int32_t difficulty) {
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds")) return 0;
  if (!KVT_ASSERT(difficulty >= 0) || !KVT_ASSERT(difficulty < num_dungeon_difficulties)) return 0;
  const int32_t rows = world_get_end_zones((int)world_id, game_globals.difficulty);
  if (!KVT_ASSERT_TEXT(depth < rows, "depth < world_end_zones") || rows <= 0) return 0;
  const int32_t range = world_level_range[world_id];
  // The product is taken in 64 bits before the division. With range 30, 600 rows and depth 100
  // this is 100 x 30 / 600 + 1 = 6, to which the world's start level is added.
  const int32_t by_depth = (int32_t)((int64_t)depth * range / rows) + 1;
  const int32_t level = (by_depth < range ? by_depth : range) + world_level_start[world_id];
  return level > max_monster_ilevel ? max_monster_ilevel : level;
}

float monster_get_hp_scaling_factor(int32_t level) {
  const monster_scaling_definition_data *row = scaling_row(level);
  if (!row) return 0.0f;
  // Game style 1 reads its own column of the same row; the damage lookup does likewise, while
  // armour becomes 0 in that style.
  return game_style == 1 ? row->monster_hp_creative : row->monster_hp_scale;
}

float monster_get_dmg_scaling_factor(int32_t level) {
  const monster_scaling_definition_data *row = scaling_row(level);
  if (!row) return 0.0f;
  return game_style == 1 ? row->monster_dmg_creative : row->monster_dmg_scale;
}

int32_t monster_get_armor(int32_t level) {
  const monster_scaling_definition_data *row = scaling_row(level);
  if (!row) return 0;
  return game_style == 1 ? 0 : row->armor;
}

// Worked example: class hit points 10 at factor 2.5 give 25; a unique with a power makes it 150,
// nightmare kind 1 makes it 225, and an ultra difficulty without its own value makes it 900. A
// monster that fails the check gives 1.
int32_t monster_calculate_base_max_hps(unit *monster) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(monster, &mcd, &def)) return 1;
  int64_t h = kvt_ftol(std::floor((float)def->hp * monster_get_hp_scaling_factor(monster->level) + 0.5f));
  // A unique or minion without a power gets twice the hit point factor of one with a power: 12
  // against 6, and 6 against 3.
  if (mcd->flags & monster_flags_unique) h *= mcd->unique_power != 0 ? 6 : 12;
  if (mcd->flags & monster_flags_unique_minion) h *= mcd->unique_power != 0 ? 3 : 6;
  if (nightmare_kind_of(def) == 1) h = h * 150 / 100;
  // A non-zero ultra_hp replaces the whole result, including the unique, minion and nightmare
  // factors; only a zero falls back to four times the computed value.
  if (difficulty_is_ultra(game_globals.difficulty)) h = def->ultra_hp != 0 ? def->ultra_hp : h * 4;
  if (h > INT32_MAX) h = INT32_MAX;
  return (int32_t)h;
}

// Reads the monster's level and its record's flags and unique power, so these must be set before
// the call. Live and maximum hit points start equal.
void monster_set_base_stats(unit *monster) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(monster, &mcd, &def)) return;
  const float f = monster_get_dmg_scaling_factor(monster->level);
  mcd->max_hit_points = monster_calculate_base_max_hps(monster);
  monster->stats.hit_points = mcd->max_hit_points;
  unit_stats &s = mcd->base_stats;
  s.armor = monster_get_armor(monster->level);
  s.min_damage = scaled_damage(def->min_damage, f);
  s.max_damage = scaled_damage(def->max_damage, f);
  s.attack_power = s.vitality = s.intelligence = s.dexterity = s.vigor = 0;
  // A draw of -2..2, so monsters of one class differ slightly in pace; monster_set_velocity turns
  // each point into 5 % of speed.
  s.speed = KVT_RAND() % 5 - 2;
  s.damage_type = def->damage_type;
  for (int32_t &r : s.resistances) r = 0;
  s.critical_hit = 10;
  s.attribute_flags = s.status_flags = s.trigger_flags = s.trigger2_flags = 0;
  apply_class_stats(monster, s);
  const int32_t kind = nightmare_kind_of(def);
  if (kind == 0) return;
  apply_nightmare_kind(mcd, kind);
  // Keeps the kind in bits 8..11 of the flag word. The bits are only ored in, so they must be
  // clear beforehand; kind 0 has returned already and leaves them alone.
  mcd->flags |= (uint32_t)kind << 8;
}

void monster_unique_stats(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (!mcd) return;
  if (!KVT_ASSERT_TEXT(mcd->flags & (monster_flags_unique | monster_flags_unique_minion),
                       "mcd->flags & ( monster_flags_unique | monster_flags_unique_minion )"))
    return;
  unit_stats &s = mcd->base_stats;
  // Gives a damage factor of 2, or 3 when bit 30 of the flags is set. Bit 31 makes no difference,
  // since the 2 already fills its place.
  const int32_t m = (int32_t)((mcd->flags >> 30) | 2);
  // Multiplies the base stats in place, so a second call for the same monster would multiply the
  // damage again.
  s.min_damage *= m;
  s.max_damage *= m;
  switch (mcd->unique_power) {
    case 1:
      s.armor *= 2;
      break;
    case 2:
      s.critical_hit = 50;
      break;
    case 3:
      s.hit_point_regen = monster->level / 5;
      break;
    case 4:
      s.rate_modifier = 50;
      s.speed = monster->level / 5;
      break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      // Powers 5..9 set bits 4..8, above the four bits of nightmare kinds 10..13; power 7 gives
      // 0x10 << 2 = 0x40.
      s.expansion_stats[3] |= 0x10u << (mcd->unique_power - 5);
      break;
    default:
      break;
  }
}

// Starts again from the base stats on each call, so buffs never pile up across calls. A change
// made only to the live stats is lost here, apart from the hit points.
void monster_calc_stats(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (!mcd || monster->stats.hit_points < 0) return;
  const int64_t old_max = mcd->max_hit_points;
  const int32_t hp = monster->stats.hit_points;
  monster->stats = mcd->base_stats;
  monster->stats.hit_points = hp;
  const int64_t base = monster_calculate_base_max_hps(monster);
  const int64_t bonus = unit_buffdebuff_calculate_stats(monster, monster_buff_debuffs, max_monster_buff_debuffs);
  // The percentage is read after the buff call and applies to the base alone, not to the flat
  // bonus: base 200, bonus 50 and 10 % give 200 + 50 + 20 = 270.
  int64_t new_max = base + bonus + base * monster->stats.hit_points_percent / 100;
  if (new_max > INT32_MAX) new_max = INT32_MAX;
  if (new_max < INT32_MIN) new_max = INT32_MIN;
  mcd->max_hit_points = (int32_t)new_max;
  monster->stats.armor += monster->stats.armor * monster->stats.armor_percent / 100;
  // Without a positive old maximum there is no ratio to keep, and the division below would fail on
  // 0, so the hit points take the old maximum.
  if (old_max < 1) {
    monster->stats.hit_points = (int32_t)old_max;
    return;
  }
  // Keeps the share of health when the maximum changes: going from 200 to 300 gives 150 %, so 50
  // hit points become 75. The result is held to at least 1, so a falling maximum cannot kill.
  int64_t scaled = (new_max * 100 / old_max) * (int64_t)monster->stats.hit_points / 100;
  if (scaled < 1) scaled = 1;
  if (scaled > INT32_MAX) scaled = INT32_MAX;
  monster->stats.hit_points = (int32_t)scaled;
}

void monster_set_velocity(unit *monster, float factor) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(monster, &mcd, &def)) return;
  // The factor is stored without class speed or bonuses, so a caller can read it back and set it
  // again without applying them twice.
  mcd->velocity_factor = factor;
  const float v = factor * def->speed;
  // Speed 10 adds half the velocity, and from 40 on the bonus stays at 2, three times the plain
  // velocity.
  float bonus = (float)monster->stats.speed / 20.0f;
  if (bonus > 2.0f) bonus = 2.0f;
  float walk = bonus * v + v;
  if (monster->stats.status_flags & 0x1) walk *= 0.5f;
  // The movement speed lives in facing.x, while the direction walked is the sign of forces.x.
  monster->facing.x = walk;
  monster->anim_speed_mod = def->anim_speed;
}

float monster_get_base_velocity(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  return mcd ? mcd->velocity_factor : 0.0f;
}

void monster_set_custom_flags(unit *monster, uint32_t bits) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (mcd) mcd->flags |= bits;
}

int32_t monster_get_hp_percent(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (!mcd) return 0;
  // A maximum of 0 or less (a broken row or save) gives 0 rather than a division by it.
  if (!KVT_ASSERT_TEXT(mcd->max_hit_points > 0, "mcd->max_hit_points > 0")) return 0;
  // Multiplied in 64 bits before dividing, so large hit points do not overflow; the fraction is
  // dropped, and 50 of 150 gives 33.
  return (int32_t)((int64_t)monster->stats.hit_points * 100 / mcd->max_hit_points);
}
