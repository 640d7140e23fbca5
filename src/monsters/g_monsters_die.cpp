// monster_die: the one road by which a monster dies with its consequences, in a fixed order of
// steps and random draws (experience, drops, boss rewards, per-class consequences, shake, gore,
// sound, deletion).
#include "monsters/g_monsters_die.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_bosses_krampus.h"
#include "monsters/g_bosses_mogravain.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_experience.h"
#include "player/g_player_gold.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_rooms.h"

namespace {
// Carries a monster from its last hit to its deletion and pays out what the death is worth.
// monster_die fills one death_context and hands it to the steps, which take the killer, definition
// and record from it. The shared clean-up comes first, rewards and class consequences follow while
// the unit and its links to other parts are still valid, and monster_delete comes last. Eyes of
// the two eye bosses leave early for their dormant state and get none of this. The steps draw
// random numbers in a fixed order, so moving a step or a draw changes the results after it.
constexpr int32_t sound_monster_death = sound_craft;
// The treasure class for unique monsters, and the one boss_table gives the badlands boss on each
// difficulty.
constexpr int32_t treasure_unique = 16;
constexpr int32_t map_state_success = 1;
constexpr int32_t map_state_complete = 3;

// clang-format off
const uint32_t gore_grey[4]     = {0xFFFAFAFAu, 0xFFE1E1E1u, 0xFFC8C8C8u, 0xFF969696u};
const uint32_t gore_green[4]    = {0xFF1AFF00u, 0xFF11AA00u, 0xFF085500u, 0xFF042A00u};
const uint32_t gore_teal[4]     = {0xFF00FFCEu, 0xFF00AA89u, 0xFF005545u, 0xFF002A22u};
const uint32_t gore_orange[4]   = {0xFFFF6B00u, 0xFFAA4700u, 0xFF552400u, 0xFF2A1200u};
const uint32_t gore_dust[4]     = {0xFF837E6Cu, 0xFFB099A8u, 0xFF525252u, 0xFFFF4343u};
const uint32_t gore_dark_red[4] = {0xFF000000u, 0xFF780000u, 0xFF000000u, 0xFF500000u};
// clang-format on

struct death_context {
  unit *m;
  // Filled together with def by monster_check. monster_die stops when that fails, so the steps use
  // both without testing them.
  monster_custom_data *mcd;
  const monster_definition_data *def;
  unit *killer;  // a player or null
  // Doubles the screen shake and the amount of gore.
  bool big_hit;
};

// g_monsters_death.cpp has its own copy of this rule; the two should change together.
int32_t capped_level(const unit *m) { return m->level < 100 ? m->level : 100; }

// Gives null for an empty or malformed id and for a unit that is not a player, so client slots can
// be passed in unchecked.
unit *player_of(uint32_t id) {
  unit *p = (id == invalid_id || (id & ~unit_id_mask)) ? nullptr : unit_from_id(id);
  return (p && p->unit_type == unit_type_player) ? p : nullptr;
}

unit *current_player() { return game_globals.client ? player_of(game_globals.client->player_id) : nullptr; }

vector2d centre_of(const unit *m) { return {m->position.x, m->position.y - m->height / 2.0f}; }

// Without open_spot the item lies exactly at the monster's position. An invalid_id from a failed
// creation is ignored.
void place_new_item(uint32_t item_id, const unit *m, bool open_spot, bool never_decay) {
  if (item_id == invalid_id) return;
  vector2d spot = m->position;
  if (open_spot) dungeon_find_open_location(&spot, m->world_id, &m->position);
  item_place_in_dungeon(item_id, &spot, never_decay);
}

// Uses level as given, so callers apply capped_level first or pass a fixed level.
void drop_class_item(const unit *m, int32_t item_class, int32_t level, bool open_spot, bool never_decay) {
  place_new_item(item_create(m->world_id, item_class, level, player_get_survival_rank(), -1), m, open_spot,
                 never_decay);
}

// The level goes in uncapped because monster_drop_treasure limits it to 100 itself.
void roll(const unit *m, int32_t table) { monster_drop_treasure(table, m->level, m->world_id, &m->position); }

// The killer as a player: a monster's kill counts for its master; anything else has no killer.
unit *resolve_killer(uint32_t killer_id) {
  unit *k = (killer_id == invalid_id || (killer_id & ~unit_id_mask)) ? nullptr : unit_from_id(killer_id);
  // One step up is taken: a pet of a player resolves to that player, while a monster whose master
  // is another monster resolves to null.
  if (k && k->unit_type == unit_type_monster) {
    const uint32_t master = reinterpret_cast<monster_custom_data *>(k->custom_data)->master_id;
    k = (master == invalid_id || (master & ~unit_id_mask)) ? nullptr : unit_from_id(master);
  }
  return (k && k->unit_type == unit_type_player) ? k : nullptr;
}

// Depends on the current client's player and that player's attribute, not on who made the kill.
void explosion(const death_context &c) {
  if (!(c.m->stats.status_flags & unit_status_burning)) return;
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  unit *player = current_player();
  if (!KVT_ASSERT_TEXT(player, "player") || !(player->stats.attribute2_flags & attribute2_flag_explosive)) return;
  int32_t r = unit_find_buffdebuff_rank(player, 164);
  // A negative rank counts as rank 0, which still gives the base 25 percent.
  if (r < 0) r = 0;
  const int64_t lo = player->stats.min_damage, hi = player->stats.max_damage;
  // Each rank adds 5 percent to 25 percent of the average damage: rank 3 with 100 to 200 damage
  // gives 40 percent of 150, which is 60. The 64-bit product keeps large damage values from
  // overflowing before the division.
  const int64_t damage = (int64_t)(r * 5 + 25) * (lo + (hi - lo) / 2) / 100;
  unit_do_aoe_damage_at_location(player, &c.m->position, 2.0f, (int32_t)damage, player->stats.damage_type, false);
}

void experience(const death_context &c) {
  if (!c.def->gives_exp) return;
  // The table starts at level 1, so a monster of level 1 reads row 0.
  const int32_t index = c.m->level - 1;
  // A level without its row gives no experience; the death itself goes on, so no monster is left
  // half dead (cleaned up but never deleted).
  if (!KVT_ASSERT_TEXT(index >= 0, "index >= 0") ||
      !KVT_ASSERT_TEXT(scaling_definitions && index < num_scaling_definitions, "index < num_scaling_definitions"))
    return;
  // The killer plays no part here, so a death without one still gives experience.
  players_all_gain_experience(scaling_definitions[index].xp_per_mob, c.m->level);
  // Map points exist on difficulties 4 to 11. The first matching flag decides, so a monster
  // flagged both unique and minion is worth 35, not 10.
  if (game_globals.difficulty < 4 || game_globals.difficulty > 11) return;
  uint32_t points = 1;
  if (c.mcd->flags & (monster_flags_unique | 0x10000000u))
    points = 35;
  else if (c.mcd->flags & monster_flags_unique_minion)
    points = 10;
  player_add_map_mkp(points);
}

// Draws 0 to 999. A value of 0 succeeds on 501 draws in 1000, 400 on 701, and from 998 upwards it
// cannot fail.
bool lucky_boss_roll() { return KVT_RAND() % 1000 <= 500 + player_get_magic_find_x10() / 2; }

void boss_special_drops(const death_context &c) {
  // Also rules out a null killer.
  if (!monster_will_give_exp(c.m, c.killer)) return;
  const bool ultra = difficulty_is_ultra(game_globals.difficulty);
  switch (c.m->unit_class) {
    case monster_type_badlands_boss: {
      roll(c.m, 75);
      int32_t n = 0;
      // Counts the hearts still linked to the boss. Two, three or four of them add a roll on table
      // 37, 38 or 39; fewer add nothing, so leaving hearts alive pays more.
      for (int32_t i = 0; i < 4; i++) n += c.mcd->boss_dwords[i] != invalid_id;
      if (n >= 2) roll(c.m, 35 + n);
      break;
    }
    case monster_type_krampus:
      // Ultra difficulty rolls both of its tables without a luck draw; the other difficulties get
      // one table, and that by chance.
      if (ultra) {
        roll(c.m, 93);
        roll(c.m, 92);
      } else if (lucky_boss_roll()) {
        roll(c.m, 89);
      }
      break;
    case monster_type_mogravain:
      if (ultra) {
        roll(c.m, 98);
        roll(c.m, 97);
      } else if (lucky_boss_roll()) {
        roll(c.m, 94);
      }
      break;
    default:
      break;
  }
}

int32_t boss_table(int32_t monster_class) {
  if (monster_class == monster_type_badlands_boss) return treasure_unique;
  // Above difficulty 0 the bosses other than the badlands boss share one table; the class cases
  // below apply to difficulty 0.
  if (game_globals.difficulty > 0) return 64;
  switch (monster_class) {
    case 15:
      return 11;
    case 21:
      return 18;
    case 28:
      return 24;
    case 39:
      return 28;
    case 50:
      return 64;
    default:
      return (int32_t)invalid_id;
  }
}

void complete_map() {
  unit *player = current_player();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  // Moves on from the success state alone, so a map in another state is left unchanged.
  if (!pcd || !KVT_ASSERT_TEXT(pcd->map_state == map_state_success, "pcd->map_state == map_state_success")) return;
  pcd->map_state = map_state_complete;
}

void map_rewards(const death_context &c) {
  // The check returns false for a null killer, which makes the use of killer below valid.
  if (!monster_will_give_exp(c.m, c.killer)) return;
  int32_t n = num_local_players * 10;
  // Each full hundred above the last adds an item with 80 percent chance, and the rest adds one
  // with its own percentage. Gold find 250 tries 80 percent at 250 and at 150, then 50 percent at
  // 50. The draw comes before the test, so the number of draws depends on gold find alone.
  for (int32_t g = c.killer->stats.gold_find; g > 0; g -= 100) {
    const int32_t draw = KVT_RAND();
    if ((g <= 100 && draw % 100 < g) || (g > 100 && draw % 1000 < 800)) n++;
  }
  for (int32_t i = 0; i < n; i++) drop_class_item(c.m, 1021, capped_level(c.m), true, false);
}

void boss_drops(const death_context &c) {
  boss_special_drops(c);
  if (c.def->treasure != -1)
    for (int32_t i = KVT_RAND() % 2 + 2; i > 0; i--) roll(c.m, c.def->treasure);
  for (int32_t i = KVT_RAND() % 3 + 3; i > 0; i--) roll(c.m, boss_table(c.m->unit_class));
  for (int32_t i = KVT_RAND() % 4 + 4; i > 0; i--) {
    drop_class_item(c.m, 0, capped_level(c.m), true, false);
    monster_drop_seasonal_currency(c.m, c.killer, true);
  }
  const int32_t d = game_globals.difficulty;
  // Difficulty 4 takes both this step and map_rewards below.
  if (d >= 4 && d <= 11) complete_map();
  if (d == 0) boss_drop_seed_bag(c.m->world_id, &c.m->position);
  if (d == 4) map_rewards(c);
}

void drops(const death_context &c) {
  // The branches exclude each other, so a boss that is also flagged unique gets the boss drops
  // alone. The chance draw is made just for ordinary monsters that have a treasure class.
  if (c.mcd->flags & monster_flags_boss)
    boss_drops(c);
  else if (c.mcd->flags & monster_flags_unique)
    roll(c.m, treasure_unique);
  else if (c.def->treasure != -1 && KVT_RAND() % 100 < c.def->drop_rate)
    roll(c.m, c.def->treasure);
  if (c.def->gold_drop) {
    // 35 draws in 100, from 0 to 34.
    if (kvt_rand() % 100 <= 34) drop_class_item(c.m, 0, capped_level(c.m), true, false);
    monster_drop_seasonal_currency(c.m, c.killer, false);
  }
  if (c.def->survival_drop) {
    // 2 percent below level 10 and 1 percent from there on. The draw comes before the game style
    // is tested, so each style uses up the same number.
    const bool lucky = kvt_rand() % 1000 < (c.m->level < 10 ? 20 : 10);
    if (lucky && (game_style == 0 || game_style == 2)) drop_class_item(c.m, 81, capped_level(c.m), true, false);
  }
}

void objective(uint32_t quest) {
  if (game_globals.difficulty >= 4) return;
  unit *player = current_player();
  if (player) mark_objective(player, quest, 2u, 3u);
}

bool knows_recipe_kind(unit *player, int32_t kind) {
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd || !recipe_definitions) return false;
  // Bounded by the definitions and by the player's state array, since the same index reads both.
  for (int32_t r = 0; r < num_recipe_definitions && r < max_recipe_states; r++)
    if (recipe_definitions[r].reveal_group == kind && pcd->recipe_states[r] >= 64) return true;
  return false;
}

// Drops one item for each living player who knows no recipe of the kind, so two such players get
// two. The items lie at the monster's own position and do not decay.
void recipe_reward(const unit *m, int32_t kind, int32_t item_class) {
  for (const client_data &slot : client) {
    unit *p = player_of(slot.player_id);
    if (p && p->stats.hit_points > 0 && !knows_recipe_kind(p, kind))
      drop_class_item(m, item_class, capped_level(m), false, true);
  }
}

void kill_heart_eyes(monster_custom_data *mcd) {
  for (int32_t i = 0; i < 5; i++) {
    unit *eye = nullptr;
    if (monster_id_get_custom_data(mcd->boss_dwords[i], &eye) && !(eye->flags & unit_flag_delete)) {
      monster_death_common(eye);
      monster_delete(eye);
    }
    // Emptied whether or not the eye was still there, so the record keeps no id of a deleted unit.
    mcd->boss_dwords[i] = invalid_id;
  }
}

void heart_eye_died(unit *eye, monster_custom_data *mcd) {
  for (int32_t i = 0; i < 2; i++) {
    if (mcd->particle_ids[i] != invalid_id) particle_remove(mcd->particle_ids[i]);
    mcd->particle_ids[i] = invalid_id;
  }
  // Here boss_dwords[0] names the owner, whose first five slots list its eyes. Eyes removed by
  // kill_heart_eyes do not pass through here, as that goes straight to the shared clean-up.
  monster_custom_data *bcd = monster_id_get_custom_data(mcd->boss_dwords[0], nullptr);
  if (!bcd) return;
  for (int32_t i = 0; i < 5; i++)
    if (bcd->boss_dwords[i] == eye->id) bcd->boss_dwords[i] = invalid_id;
  bcd->boss_bools[0] = 1;
}

void ring_of_missiles(unit *m) {
  // Set before the missiles are made, because missile_add is given these stats.
  m->stats.weapon_flags |= missile_weapon_bouncing;
  const vector2d c = centre_of(m);
  // Ten missiles stand 0.628 radians, or 36 degrees, apart. The random start turns the whole ring
  // by a part of that step.
  float a = monster_random_fraction() * 0.62831849f;
  for (int32_t i = 0; i < 10; i++, a += 0.62831849f) {
    const vector2d d{kvt_cosf(a), kvt_sinf(a)};
    missile_add(m, &m->stats, &c, &d, 7);
  }
  missiles_remove_source_id(m->id);
}

// Runs before the unit is deleted, since many cases still need its position, level or links. The
// parts of a boss are killed here without rewards of their own.
void per_class_consequences(const death_context &c) {
  unit *m = c.m;
  const vector2d centre = centre_of(m);
  const vector2d still{0.0f, 0.0f};
  switch (m->unit_class) {
    case 6:
    case 13:
      // The flags replace the old ones and must be in place before missile_add gets the stats. The
      // zero direction gives the missile no heading.
      m->stats.weapon_flags = m->unit_class == 13 ? 640 : 130;
      missile_add(m, &m->stats, &centre, &still, 27);
      break;
    case 15:
      recipe_reward(m, 106, 302), objective(11);
      break;
    case 21:
      recipe_reward(m, 109, 303), objective(14), kill_heart_eyes(c.mcd);
      break;
    case 22:
      heart_eye_died(m, c.mcd);
      break;
    case 28:
      objective(15);
      break;
    case 31:
      ring_of_missiles(m);
      break;
    case 35:
      // The new monster takes over the place and level of the dead one.
      monster_create(36, m->world_id, &m->position, -1, m->level);
      break;
    case 39:
      boss4_kill_shield(m), objective(23);
      break;
    case 44:
      // Classes 44, 45 and 72 each leave one fixed item of level 3 that does not decay, whatever
      // the monster's own level.
      drop_class_item(m, 539, 3, false, true);
      break;
    case 45:
      drop_class_item(m, 542, 3, false, true);
      break;
    case 72:
      drop_class_item(m, 874, 3, false, true);
      break;
    case 46: {
      unit *player = current_player();
      pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
      // Otherwise the player's data would go on naming a unit that is about to be deleted.
      if (pcd) pcd->world_boss_id = invalid_id;
      break;
    }
    case 50:
      boss5_kill_minions(m);
      if (game_globals.difficulty >= 0 && game_globals.difficulty <= 3)
        objective(40 + (uint32_t)game_globals.difficulty);
      break;
    case 64:
    case 71:
      badlands_miniboss_die(m);
      break;
    case 65:
      badlands_miniboss_heart_die(m);
      break;
    case 70:
      boss_remove_particles(m), objective(45);
      break;
    case 73:
    case 76:
    case 77:
    case 78:
      boss_remove_particles(m);
      break;
    case 74:
    case 75:
      krampus_minion_die(m);
      break;
    case 79:
    case 80:
      mogravain_minion_die(m);
      break;
    default:
      break;
  }
}

void shake(const death_context &c) {
  unit *player = current_player();
  // Players in another world feel nothing.
  if (!config.screen_shake || !player || player->world_id != c.m->world_id) return;
  const float magnitude = c.big_hit ? 0.6f : 0.3f;
  // The last argument spreads the magnitude over the 20 steps: 0.03 each for a big hit, 0.015
  // otherwise.
  screen_shake(magnitude, 20, magnitude / 20.0f);
}

// Death missiles of the class; its gore colours (null: the default blood).
const uint32_t *death_missiles_and_colours(unit *m, monster_custom_data *mcd) {
  auto fire = [m](int32_t type, int32_t count) {
    const vector2d c = centre_of(m);
    for (int32_t i = 0; i < count; i++) {
      vector2d d{monster_random_fraction() * 2.0f - 1.0f, -0.4f};
      monster_normalise(&d);
      missile_add(m, &m->stats, &c, &d, type);
    }
  };
  switch (m->unit_class) {
    case 11:
    case 47:
    case 48:
    case 59:
      return gore_grey;
    case 14:
    case 52:
    case 54:
      return gore_green;
    case 16:
      fire(33, KVT_RAND() % 3 + 1);
      return gore_teal;
    case 17:
      return gore_teal;
    case 22:
      // missile_add is given the stats, so the flag is cleared before firing.
      m->stats.weapon_flags &= ~missile_weapon_bouncing;
      fire(37, 5);
      return gore_dark_red;
    case 60:
      return gore_orange;
    case 67:
      fire(53, mcd->boss_bools[0] ? 1 : 3);
      return gore_dust;
    case 68:
      return gore_dust;
    default:
      return nullptr;
  }
}
}  // namespace

// Gives monster_death_common the same rule for finding a pet's player that kills use.
unit *monster_source_player(uint32_t source_id) { return resolve_killer(source_id); }

void monster_die(uint32_t monster_id, uint32_t killer_id, bool big_hit) {
  if (!KVT_ASSERT_TEXT(monster_id != invalid_id, "id != invalid_id")) return;
  unit *m = (monster_id & ~unit_id_mask) ? nullptr : unit_from_id(monster_id);
  if (!KVT_ASSERT_TEXT(m, "monster") || !KVT_ASSERT(m->unit_type == unit_type_monster)) return;
  death_context c{m, nullptr, nullptr, resolve_killer(killer_id), big_hit};
  if (!monster_check(m, &c.mcd, &c.def)) return;
  // The pod first updates its boss and then goes on through the full death, unlike the eyes below,
  // which return before the shared clean-up.
  if (m->unit_class == monster_type_boss5_pod) boss5_beampod_die(m);
  if (m->unit_class == monster_type_boss5_eye) return boss5_eye_die(m);
  if (m->unit_class == monster_type_boss4_eye) return boss4_eye_die(m);
  // A monster already marked for deletion gives no second set of rewards.
  if (m->flags & unit_flag_delete) return;
  monster_death_common(m);
  explosion(c);
  experience(c);
  if (m->unit_class == monster_type_corruption_bringer) {
    dungeon_start_corruption();
    // Placed between two steps on purpose: experience has used the real level, while the drops
    // below work with level 4.
    m->level = 4;
  }
  drops(c);
  if (c.mcd->flags & monster_flags_boss) {
    dungeon_open_boss_room(c.mcd->room_id);
    monster_boss_music_end();
  }
  per_class_consequences(c);
  shake(c);
  // 50 to 74, or 100 to 148 for a big hit.
  int32_t amount = KVT_RAND() % 25 + 50;
  if (big_hit) amount *= 2;
  // Also fires the class's missiles, so it is more than a colour lookup.
  const uint32_t *colours = death_missiles_and_colours(m, c.mcd);
  gore(m->world_id, &m->position, amount, colours);
  channel_play_at_position(sound_monster_death, (int32_t)m->world_id, m->position.x, m->position.y);
  // Comes last because the steps above still read the unit.
  monster_delete(m);
}
