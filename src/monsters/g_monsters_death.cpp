// Monster death, experience and drops: the shared clean-up, the rewards of monster_die in their
// fixed order (experience, drops, boss parts and rewards, shake, gore, sound, deletion) and the
// deaths of boss parts.
#include "monsters/g_monsters_death.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/g_treasure.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_die.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "player/g_player_quests.h"
#include "player/g_player_skills.h"
#include "player/g_player_survival.h"
#include "port/mod_season.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_rooms.h"

namespace {
// Cleans up a dying monster, creates its item drops and settles the deaths of boss parts.
// monster_death_common does the state changes shared by deaths with and without rewards and leaves
// the deletion to its caller, as kill_eye_chain shows by calling monster_delete right after it.
// Boss parts and their owners name each other by unit ids in boss_dwords, where invalid_id marks
// an empty link, so links are followed or cleared before a unit is deleted. A boss eye that loses
// its hit points is the exception: it stays in its chain as a dormant unit.
constexpr uint32_t colour_red = 0xFFFF0000u;

// Level 140 counts as 100, level 37 stays 37.
int32_t capped_level(const unit *m) { return m->level < 100 ? m->level : 100; }

// An id with bits outside unit_id_mask is rejected before the lookup, and the type is checked
// because an id may name another kind of unit. Callers must expect null.
unit *current_player() {
  if (!game_globals.client) return nullptr;
  const uint32_t id = game_globals.client->player_id;
  unit *p = (id == invalid_id || (id & ~unit_id_mask)) ? nullptr : unit_from_id(id);
  return (p && p->unit_type == unit_type_player) ? p : nullptr;
}

// Accepts the result of an item creation directly: invalid_id, a failed creation, places nothing.
void place_item(uint32_t item_id, uint32_t world_id, const vector2d *position, bool never_decay) {
  if (item_id == invalid_id) return;
  vector2d spot = *position;
  dungeon_find_open_location(&spot, world_id, position);
  item_place_in_dungeon(item_id, &spot, never_decay);
}

// position is the middle of the feet and y grows downwards, so half the height is subtracted: feet
// at y 100 with height 4 give a centre at y 98.
vector2d centre_of(const unit *m) { return {m->position.x, m->position.y - m->height / 2.0f}; }

void death_missiles(unit *m, int32_t missile_type, int32_t count) {
  const vector2d c = centre_of(m);
  for (int32_t i = 0; i < count; i++) {
    vector2d d{monster_random_fraction() * 2.0f - 1.0f, -0.4f};
    monster_normalise(&d);
    missile_add(m, &m->stats, &c, &d, missile_type);
  }
}

void burst_missiles(unit *m, int32_t missile_type, int32_t count) {
  const vector2d c = centre_of(m);
  for (int32_t i = 0; i < count; i++) {
    const vector2d d = monster_random_direction();
    missile_add(m, &m->stats, &c, &d, missile_type);
  }
}

// The closing call and its message run on the step from 1 to 0. The check on entry keeps a surplus
// death from taking the count below zero.
void end_invasion_member() {
  if (!KVT_ASSERT_TEXT(invaders_left > 0, "dungeon_invasion_count > 0")) return;
  invaders_left--;
  if (invaders_left != 0) return;
  npcs_end_invasion();
  ui_message_add_id(102, 0xFFFFFF00u, 2);
}

void count_achievements(unit *m) {
  unit *player = current_player();
  if (!player) return;
  const int32_t c = m->unit_class;
  if (c == monster_type_corruption_bringer) player_complete_achievement(player, 0);
  if (c == monster_type_boss5) player_complete_achievement(player, 17);
  // These classes share one counter, which stops at 200: the kill that finds 199 stores 200 and
  // completes the achievement, and later kills return early.
  if (!class_in(c, {14, 17, 54, 60})) return;
  const uint32_t kills = player_get_achievement_data(9);
  if (kills >= 200) return;
  player_set_achievement_data(9, kills + 1);
  if (kills + 1 == 200) player_complete_achievement(player, 9);
}

// The damage per second of a timed target since it appeared, and its hit points left.
void timed_target_messages(unit *m, monster_custom_data *mcd) {
  // The subtraction is done in 64 bits so that an unsigned tick difference cannot wrap.
  int64_t steps = (int64_t)game_tick_count - (int64_t)mcd->boss_dwords[2];
  if (steps < 1) steps = 1;  // a target killed in the step it appeared: never a division by 0
  // Damage per step times 60 steps a second, with 0.5 added so that the floor below rounds to the
  // nearest whole number: 6000 damage in 300 steps gives 1200.
  const double dps = (double)(mcd->max_hit_points - m->stats.hit_points) / (double)steps * 60.0 + 0.5;
  safestring line;
  safestring_create_from_id(&line, 1843);
  safestring_concat_int(&line, kvt_ftol(std::floor(dps)));
  ui_message_add_str(&line, colour_red, 0);
  // A target that ends with hit points left gets a second line with the percentage that remained.
  if (m->stats.hit_points <= 0) return;
  safestring_create(&line, u"");
  safestring_concat_int(&line, monster_get_hp_percent(m));
  safestring_concat_str(&line, u"% ");
  safestring_concat_from_id(&line, 288);
  ui_message_add_str(&line, colour_red, 0);
}
}  // namespace

// With a player of level 50, a monster of level 31 still counts and one of level 30 does not. A
// null player gives false, so callers may use the killer once this has returned true.
bool monster_will_give_exp(unit *m, unit *player) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || !player) return false;
  if (!KVT_ASSERT_TEXT(player->unit_type == unit_type_player, "source_player->unit_type == unit_type_player"))
    return false;
  if (!def->gives_exp) return false;
  return m->level - player->level > -20;
}

// Must run while the unit and its record are still valid, before monster_delete. It leaves the hit
// points as they are, which timed_target_messages relies on.
void monster_death_common(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  mcd->flags |= monster_flags_aggravated;
  m->unit_mode = 27;
  unit_remove_all_buffdebuffs(m, false);
  emitter_remove_all_from_unit(m->id);
  // The emitters were just removed by unit id, so the remembered id would name one that is gone.
  mcd->fire_emitter_id = invalid_id;
  m->anim_speed_mod = 1.0f;
  // Missiles that monster_die fires later come after this call and are not reached by it.
  missiles_remove_source_id(m->id);
  if (game_globals.client && ui_get_selected_id() == m->id) ui_clear_selected();
  if (mcd->room_id != invalid_id) dungeon_room_monster_killed(mcd->room_id);
  if (mcd->flags & monster_flags_invader) end_invasion_member();
  {
    // A summon's death is its master's notice (its pet slots and buffs), whichever client is
    // current when it dies.
    client_scope master(monster_source_player(m->id));
    if (m->unit_class == monster_type_necro_pet) player_necro_pet_died(m->id);
    if (class_in(m->unit_class, {monster_type_familiar, monster_type_t_familiar})) player_familiar_died(m->id);
  }
  // Stands outside the block above, so the master's client_scope has ended and the achievements go
  // to the player of the client that was current on entry.
  count_achievements(m);
  // For these classes boss_dwords[2] holds the tick of their appearance; other classes keep unit
  // ids in the same slots, so they must not be passed on here.
  if (class_in(m->unit_class, {44, 45, 72})) timed_target_messages(m, mcd);
}

// Takes the uncapped monster level, since the cap of 100 is applied here. The row of the drop is
// passed to item_create as the last argument, where drop_class_item passes -1.
void monster_drop_treasure(int32_t treasure_class, int32_t item_level, uint32_t world_id, const vector2d *position) {
  if (!KVT_ASSERT_TEXT(treasure_class != (int32_t)invalid_id, "treasure_class != invalid_id")) return;
  if (!KVT_ASSERT_TEXT(item_level >= 0, "ilevel >= 0") || !position) return;
  vector2d spot = *position;
  dungeon_find_open_location(&spot, world_id, position);
  const int32_t ic = treasure_pick(world_id, treasure_class);
  if (!KVT_ASSERT_TEXT(ic != (int32_t)invalid_id, "ic != invalid_id")) return;
  const uint32_t item = item_create(world_id, ic, item_level < 100 ? item_level : 100, player_get_survival_rank(),
                                    (int32_t)std::floor(position->y));
  if (item != invalid_id) item_place_in_dungeon(item, &spot, false);
}

// always skips the random draw, not the experience conditions above it.
void monster_drop_seasonal_currency(unit *m, unit *player, bool always) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || !player) return;
  if (!KVT_ASSERT_TEXT(player->unit_type == unit_type_player, "source_player->unit_type == unit_type_player")) return;
  if (!def->gives_exp || m->level - player->level <= -20) return;
  // A gold find of 0 passes 20 draws in 400, 100 passes 30, and from 3800 upwards each draw
  // passes.
  if (!always && kvt_rand() % 400 >= player->stats.gold_find / 10 + 20) return;
  const int32_t level = capped_level(m);
  // Level 45 gives 1 to 4 pieces and level 100 gives 1 to 10. Below level 10 the divisor would be
  // 0, hence the fixed 1.
  const int32_t count = level >= 10 ? kvt_rand() % (level / 10) + 1 : 1;
  for (int32_t i = 0; i < count; i++)
    place_item(item_new(m->world_id, KVT_mod_season_currency(1022), level, 0, 1, -1), m->world_id, &m->position, false);
}

void boss_drop_seed_bag(uint32_t world_id, const vector2d *position) {
  if ((game_style != 0 && game_style != 2) || !position) return;
  unit *bag = object_new(103, world_id);
  if (!bag) return;
  // Written straight into the new bag, and checked against the world's width before the bag is
  // placed.
  dungeon_find_open_location(&bag->position, world_id, position);
  if (!KVT_ASSERT_TEXT(bag->position.x >= 0.0f, "object->position.x >= 0.0f") ||
      !KVT_ASSERT_TEXT(bag->position.x < 512.0f, "object->position.x < (float)irlg_width"))
    return;
  object_place_in_world(bag);
  object_fall(bag, false);
}

// ---- boss parts -------------------------------------------------------------------------------------

void boss_remove_particles(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // Taken by reference so that the cleared id is stored in the record; a second call then finds
  // nothing to remove.
  for (uint32_t &p : mcd->particle_ids) {
    if (p != invalid_id) particle_remove(p);
    p = invalid_id;
  }
}

namespace {
// The unit is not deleted, so the chain that runs through its boss_dwords stays whole.
void make_dormant(unit *eye, monster_custom_data *ecd) {
  eye->stats.hit_points = 0;
  ecd->flags |= monster_flags_unselectable;
  eye->collision_shape = unit_collision_shape_none;
}

// Kills (without rewards) every eye of a chain linked through slot of each eye's boss_dwords.
void kill_eye_chain(uint32_t first, int32_t slot, int32_t eye_class) {
  uint32_t id = first;
  // The guard ends the walk even if the links form a loop.
  for (int32_t guard = 0; id != invalid_id && guard < max_units; guard++) {
    unit *eye = nullptr;
    monster_custom_data *ecd = monster_id_get_custom_data(id, &eye);
    if (!KVT_ASSERT_TEXT(ecd && eye->unit_class == eye_class, "eye->unit_class == monster_type_boss4_eye")) return;
    // Read before the eye is deleted, and before the skip below, so an eye already marked for
    // deletion does not cut off the rest of the chain.
    id = ecd->boss_dwords[slot];
    if (eye->flags & unit_flag_delete) continue;
    monster_death_common(eye);
    monster_delete(eye);
  }
}
}  // namespace

void boss4_eye_die(unit *eye) {
  monster_custom_data *ecd = monster_get_custom_data(eye);
  if (!ecd) return;
  make_dormant(eye, ecd);
  ecd->boss_ints[0] = 1800;
  burst_missiles(eye, 4, KVT_RAND() % 4 + 4);
  // Draws 0 to 49 stop here; the other half fires one extra missile upwards.
  if (KVT_RAND() % 100 < 50) return;
  death_missiles(eye, 45, 1);
}

void boss5_eye_die(unit *eye) {
  monster_custom_data *ecd = monster_get_custom_data(eye);
  if (!ecd) return;
  make_dormant(eye, ecd);
  // 2700 to 3299 on difficulty 0, 1800 to 2399 above it. The beam boss's eyes keep their time in
  // boss_ints[0] instead.
  ecd->boss_ints[1] = KVT_RAND() % 600 + (game_globals.difficulty == 0 ? 2700 : 1800);
  burst_missiles(eye, 7, KVT_RAND() % 4 + 4);
}

// Boss and pod name each other: the pod's boss_dwords[0] is the boss, the boss's boss_dwords[1]
// the pod. Clearing the latter keeps draw_boss5 and boss5_kill_minions from following a dead pod.
// The new wait is 720 to 1079.
void boss5_beampod_die(unit *pod) {
  monster_custom_data *pcd = monster_get_custom_data(pod);
  if (!pcd) return;
  monster_custom_data *bcd = monster_id_get_custom_data(pcd->boss_dwords[0], nullptr);
  if (!KVT_ASSERT_TEXT(bcd, "boss")) return;
  bcd->boss_bools[0] = 0;
  bcd->boss_dwords[1] = invalid_id;
  bcd->boss_ints[3] = KVT_RAND() % 360 + 720;
}

// Each ring has its own head in the boss and its own link slot in the eyes, so head 0 goes with
// slot 0 and head 1 with slot 1.
void boss4_kill_shield(unit *boss) {
  monster_custom_data *mcd = monster_get_custom_data(boss);
  if (!mcd) return;
  kill_eye_chain(mcd->boss_dwords[0], 0, monster_type_boss4_eye);
  kill_eye_chain(mcd->boss_dwords[1], 1, monster_type_boss4_eye);
}

void boss5_kill_minions(unit *boss) {
  monster_custom_data *mcd = monster_get_custom_data(boss);
  if (!mcd) return;
  kill_eye_chain(mcd->boss_dwords[0], 0, monster_type_boss5_eye);
  if (mcd->boss_dwords[1] == invalid_id) return;
  unit *pod = nullptr;
  monster_custom_data *pcd = monster_id_get_custom_data(mcd->boss_dwords[1], &pod);
  if (!KVT_ASSERT_TEXT(pcd && pod->unit_class == monster_type_boss5_pod, "pod->unit_class == monster_type_boss5_pod"))
    return;
  if (pod->flags & unit_flag_delete) return;
  // Uses the shared clean-up directly, not boss5_beampod_die, so no wait for another pod is set on
  // the dying boss.
  monster_death_common(pod);
  monster_delete(pod);
}

void badlands_miniboss_die(unit *miniboss) {
  monster_custom_data *mcd = monster_get_custom_data(miniboss);
  if (!mcd) return;
  if (mcd->particle_ids[0] != invalid_id) particle_remove(mcd->particle_ids[0]);
  mcd->particle_ids[0] = invalid_id;
  unit *heart = nullptr;
  monster_custom_data *hcd = monster_id_get_custom_data(mcd->boss_dwords[0], &heart);
  if (!hcd) return;
  // The flag is kept in the current and in the base stats, so it has to be cleared in both.
  heart->stats.attribute_flags &= ~attribute_flag_invulnerable;
  hcd->base_stats.attribute_flags &= ~attribute_flag_invulnerable;
  hcd->boss_dwords[0] = invalid_id;
}

void badlands_miniboss_heart_die(unit *heart) {
  monster_custom_data *hcd = monster_get_custom_data(heart);
  if (!hcd) return;
  if (hcd->particle_ids[0] != invalid_id) particle_remove(hcd->particle_ids[0]);
  hcd->particle_ids[0] = invalid_id;
  monster_custom_data *bcd = monster_id_get_custom_data(hcd->boss_dwords[1], nullptr);
  if (!bcd) return;
  // Slot 0 shows text 3628 and slot 3 text 3625. Emptied slots also lower the count that
  // boss_special_drops makes for the badlands boss.
  for (int32_t i = 0; i < 4; i++) {
    if (bcd->boss_dwords[i] != heart->id) continue;
    bcd->boss_dwords[i] = invalid_id;
    ui_message_add_id(3628 - i, colour_red, 4);
  }
}
