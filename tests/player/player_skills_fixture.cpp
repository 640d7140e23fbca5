// Shared set-up and the wrapped services of the class-skill tests.
#include "player/player_skills_fixture.h"

#include "core/ec_config.h"
#include "items/g_items_create.h"
#include "player/g_player.h"
#include "vfx/g_effects.h"

// Replaces the services that the class skills call with recorders, and builds the world in which
// the skills run. Calls to a wrapped function land in a body here that appends its arguments to ss
// and returns a plain result, so a test can read afterwards what a skill asked for. A few bodies
// answer from ss instead: the common skill test, the buff trees and the buff ranks are whatever
// the test stored there. SetUp renews ss and the player's state before each test, so nothing
// recorded carries over. tree_ancient and monster_on then add items and monsters to that world.
skill_services ss;

// Declares the function first and defines it second, because the asm label that gives it the
// symbol __wrap_ plus the mangled name can stand only on a declaration. The linker matches by that
// symbol alone: if args doesn't agree with the parameter types in the mangled name, it still links
// and reads wrong arguments.
#define WRAP(ret, mangled, args)                                   \
  extern "C++" ret wrapped_##mangled args asm("__wrap_" #mangled); \
  ret wrapped_##mangled args

// clang-format off
WRAP(bool, _Z23player_can_ancient_itemP4unit, (unit *)) { return ss.can_ancient; }
WRAP(void, _Z30unit_do_aoe_damage_at_locationP4unitPK8vector2dfiib,
     (unit *source, const vector2d *at, float radius, int32_t damage, int32_t type, bool)) {
  // The trigger word is copied here, during the call, because a skill may set a bit for the blow
  // and take it away again before it returns.
  ss.aoes.push_back({*at, radius, damage, type, source->stats.trigger_flags});
}
WRAP(void, _Z21effect_fire_in_radiusjiii, (uint32_t, int32_t col, int32_t row, int32_t radius)) {
  ss.fires.push_back({col, row, radius});
}
WRAP(uint32_t, _Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i,
     (unit *, const unit_stats *stats, const vector2d *from, const vector2d *direction, int32_t type)) {
  // Stats, start and direction are copied by value, as the caller may pass locals that are gone
  // when the test looks.
  ss.missiles.push_back({type, *from, *direction, *stats});
  // Ids start at 101 and follow the order of the missiles, so a distance can be matched with its
  // missile by id.
  return 100 + (uint32_t)ss.missiles.size();
}
WRAP(void, _Z20missile_set_distancejf, (uint32_t id, float distance)) { ss.distances.push_back({id, distance}); }
WRAP(void, _Z16unit_take_damagejPK10unit_statsjj, (uint32_t target, const unit_stats *stats, uint32_t, uint32_t)) {
  ss.hits.push_back({target, *stats});
}
WRAP(void, _Z27unit_take_undefended_damagejjiij, (uint32_t target, uint32_t, int32_t amount, int32_t, uint32_t)) {
  ss.undefended.push_back({target, amount});
}
WRAP(void, _Z15monster_get_hitP4unitb, (unit *m, bool)) { ss.reacted.push_back(m->id); }
WRAP(uint32_t, _Z16emitter_particlejjPK8vector2dS1_fiffjj,
     (uint32_t flags, uint32_t, const vector2d *at, const vector2d *direction, float speed, int32_t life, float s0,
      float s1, uint32_t c0, uint32_t c1)) {
  ss.particles.push_back({flags, *at, *direction, speed, life, s0, s1, c0, c1});
  return (uint32_t)ss.particles.size() - 1;
}
WRAP(uint32_t, _Z26emitter_lightning_particlejPK8vector2dS1_, (uint32_t, const vector2d *, const vector2d *)) {
  return (uint32_t)ss.lightning++;
}
WRAP(uint32_t, _Z14emitter_createji8vector2di, (uint32_t, int32_t type, vector2d, int32_t life)) {
  ss.emitters.push_back({type, life});
  return 0;
}
WRAP(void, _Z4gorejPK8vector2diPKj, (uint32_t, const vector2d *, int32_t, const uint32_t *)) { ss.gore++; }
// The -1 means that no channel was taken.
WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float)) {
  ss.sounds.push_back((int32_t)id);
  return -1;
}
WRAP(void, _Z17ui_message_add_idiji, (int32_t id, uint32_t colour, int32_t)) {
  // Ids and colours are pushed together, so equal indexes in the two lists belong to one message.
  ss.messages.push_back(id);
  ss.colours.push_back(colour);
}
WRAP(uint32_t, _Z19unit_buffdebuff_addP4unitiij, (unit *u, int32_t type, int32_t rank, uint32_t item)) {
  // The buff is only noted and doesn't enter the unit's buff table; the lookups below see what a
  // test put into ss.trees and ss.ranks.
  ss.buffs.push_back({u->id, type, rank, item});
  return 0;
}
WRAP(const uint8_t *, _Z33unit_find_buffdebuff_ancient_treeP4uniti, (unit *, int32_t type)) {
  auto it = ss.trees.find(type);
  // A type without an entry reads as no tree. The rank lookup below likewise gives 0, so a test
  // sets up only the buffs it needs.
  return it == ss.trees.end() ? nullptr : it->second;
}
WRAP(int32_t, _Z25unit_find_buffdebuff_rankP4uniti, (unit *, int32_t type)) {
  auto it = ss.ranks.find(type);
  return it == ss.ranks.end() ? 0 : it->second;
}
WRAP(uint32_t, _Z25unit_find_buffdebuff_typeP4uniti, (unit *, int32_t)) { return ss.ice_buff_index; }
WRAP(void, _Z28unit_remove_buffdebuff_stackP4unitji, (unit *, uint32_t index, int32_t)) {
  ss.stacks_removed.push_back(index);
}
WRAP(bool, _Z31player_calculate_min_max_damageP4unitPiS1_i, (unit *, int32_t *, int32_t *, int32_t type)) {
  // Neither damage pointer is written, so the skill goes on with its own numbers and a test can
  // work them out by hand.
  ss.min_max_types.push_back(type);
  return true;
}
WRAP(void, _Z18player_heal_amounti, (int32_t amount)) { ss.heals.push_back(amount); }
WRAP(void, _Z20monster_start_yankedP4unitPK8vector2d, (unit *m, const vector2d *point)) {
  ss.yanks.push_back({m->id, *point});
}
WRAP(void, _Z19paladin_finish_dashP4unit, (unit *)) { ss.landings++; }
WRAP(uint32_t, _Z14monster_createijPK8vector2dii,
     (int32_t monster_class, uint32_t, const vector2d *at, int32_t, int32_t)) {
  ss.created.push_back(monster_class);
  ss.created_at.push_back(*at);
  // Creates a real unit, since the caller gets an id and may look the monster up by it.
  unit *m = CombatWorld::monster(at->x, at->y);
  m->unit_class = monster_class;
  return m->id;
}
WRAP(void, _Z22monster_pet_set_masterjj, (uint32_t monster, uint32_t master)) { ss.masters.push_back({monster, master}); }
WRAP(void, _Z23player_update_pet_statsP4unit, (unit *)) { ss.pet_updates++; }
WRAP(void, _Z18monster_calc_statsP4unit, (unit *m)) { ss.recalculated.push_back(m->id); }
WRAP(bool, _Z26team_remove_from_good_guysP4unit, (unit *u)) {
  ss.off_team.push_back(u->id);
  return true;
}
// Death and deletion are only noted, and the unit stays in the world, so a test can still inspect
// it.
WRAP(void, _Z20monster_death_commonP4unit, (unit *m)) { ss.died.push_back(m->id); }
WRAP(void, _Z14monster_deleteP4unit, (unit *m)) { ss.deleted.push_back(m->id); }
WRAP(void, _Z23player_turn_off_ancienti, (int32_t item_class)) { ss.turned_off.push_back(item_class); }
WRAP(void, _Z20monster_heal_percentji, (uint32_t id, int32_t percent)) { ss.healed_percent.push_back({id, percent}); }
WRAP(uint32_t, _Z13ambient_spawnjjPK8vector2di, (uint32_t, uint32_t, const vector2d *, int32_t type)) {
  ss.ambient_spawned.push_back(type);
  return 900 + (uint32_t)ss.ambient_spawned.size();
}
WRAP(void, _Z14ambient_deletej, (uint32_t id)) { ss.ambient_deleted.push_back(id); }
WRAP(bool, _Z16item_use_ancientP4unit, (unit *item)) {
  ss.ancients_used.push_back(item);
  return true;
}
// clang-format on

void Skills::SetUp() {
  // The base comes first because it makes the player that the lines below change.
  ItemWorld::SetUp();
  ss = skill_services{};
  pcd = player_get_pcd(player);
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
  for (uint32_t &s : pcd->monster_pet_ids) s = invalid_id;
  pcd->ambient_id = invalid_id;
  pcd->ambient_type = 0;
  pcd->hotbar_selection = 0;
  pcd->absorb_shield_max = 0;
  // Kept over the reset of the stats: with 0 hit points the player would count as dead.
  const int32_t hit_points = player->stats.hit_points;
  player->stats = unit_stats{};
  player->stats.hit_points = hit_points;
  player->level = 10;
  player->unit_class = 2;
  player->forces = vector2d{1.0f, 0.0f};
  monster_rows.assign(60, monster_definition_data{});
  // The global points into the vector, so monster_rows must not grow or shrink while a test runs.
  monster_definitions = monster_rows.data();
  num_monster_definitions = (int32_t)monster_rows.size();
  // Switched on so that the checks of the shake don't depend on a stored setting.
  config.screen_shake = true;
  screen_shake_frames = 0;
  screen_shake_magnitude = 0.0f;
  screen_shake_decay = 0.0f;
  script({});
}

void Skills::TearDown() {
  // The table belongs to the fixture and goes with it, so the global must stop pointing there
  // first.
  monster_definitions = nullptr;
  num_monster_definitions = 0;
  ItemWorld::TearDown();
}

// Makes the class a tree ancient, creates an item of it and writes the given nodes over an
// all-zero tree. A negative slot leaves the item off the bar, for casts that are handed the item
// directly. Node numbers aren't checked and must lie inside ancient_tree; ranks are cut to a byte,
// so 255 is the highest.
uint32_t Skills::tree_ancient(int32_t item_class, int32_t slot, const std::vector<std::pair<int, int>> &nodes) {
  row(item_class).is_ancient = 1;
  row(item_class).ancient_ranks = 9;
  row(item_class).ancient_version = 1;
  const uint32_t id = item_new(world_main, item_class, 10, 10, 1, 0);
  EXPECT_NE(id, invalid_id);
  record(id)->can_upgrade = 1;
  for (uint8_t &b : record(id)->ancient_tree) b = 0;
  for (const auto &n : nodes) record(id)->ancient_tree[n.first] = (uint8_t)n.second;
  if (slot >= 0) pcd->ancient_bar[slot] = id;
  return id;
}

unit *Skills::monster_on(int32_t column, int32_t row, uint32_t extra_flags) {
  // Half a tile is added to both coordinates to put the monster in the middle of the tile and not
  // on its edge.
  unit *m = CombatWorld::monster((float)column + 0.5f, (float)row + 0.5f);
  m->flags |= extra_flags;
  return m;
}
