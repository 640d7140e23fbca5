// The monster table of the built test pack (build/KVT.zdp) against the class ids the game code
// gives a role of its own: bosses, boss parts, pets and summoned allies, minions, seasonal and
// set-piece monsters. None of them may sit in a zone group or a badlands group (the room
// population would fill whole zones with boss eyes), none may become a unique or get a nightmare
// buff, and the groups the game builds from the table hold only ordinary classes.
#include <set>
#include <string>

#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "data_tables_support.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_spawn.h"
#include "monsters/monster_defs.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

namespace {

// clang-format off
const std::set<int32_t> bosses    = {15, 21, 28, 39, 46, 50, 59, 64, 70, 71, 73, 76, 77, 78};
const std::set<int32_t> seasonal  = {44, 45, 72};
const std::set<int32_t> parts     = {22, 40, 51, 52, 65, 75, 80};
const std::set<int32_t> minions   = {74, 79};
const std::set<int32_t> allies    = {32, 37, 43, 49};
const std::set<int32_t> loners    = {4, 17, 42};  // corruption bringer, flooded rooms, roaming
// clang-format on

int32_t groups_kind = 0;  // the argument of the group builders under test

bool in(const std::set<int32_t> &s, int32_t c) { return s.count(c) != 0; }

bool special(int32_t c) {
  return in(bosses, c) || in(seasonal, c) || in(parts, c) || in(minions, c) || in(allies, c) || in(loners, c);
}

using monster_roles_test = built_pack_test;

TEST_F(monster_roles_test, no_class_with_a_role_of_its_own_is_in_a_group_or_can_be_unique) {
  ASSERT_EQ(load_errors, "");
  ASSERT_EQ(num_monster_definitions, 81);
  int32_t in_zone[num_spawn_group_zones] = {}, in_badlands[num_badlands_spawn_zones] = {};
  int32_t nightmare = 0;
  for (int32_t c = 0; c < num_monster_definitions; c++) {
    const monster_definition_data &d = monster_definitions[c];
    ASSERT_GE(d.zone, -1) << "class " << c;
    ASSERT_LT(d.zone, num_spawn_group_zones) << "class " << c;
    ASSERT_GE(d.badlands_zone, -1) << "class " << c;
    ASSERT_LT(d.badlands_zone, num_badlands_spawn_zones) << "class " << c;
    if (d.zone >= 0) in_zone[d.zone]++;
    if (d.badlands_zone >= 0) in_badlands[d.badlands_zone]++;
    if (!special(c)) {
      nightmare += d.nightmare ? 1 : 0;
      continue;
    }
    EXPECT_EQ(d.zone, -1) << "class " << c;
    EXPECT_EQ(d.badlands_zone, -1) << "class " << c;
    EXPECT_FALSE(d.nightmare) << "class " << c;
    // The flooded rooms' walker is an ordinary monster that may become a unique.
    if (c != 17) {
      EXPECT_FALSE(d.can_be_unique) << "class " << c;
    }
  }
  for (int32_t z = 0; z < num_spawn_group_zones; z++) {
    EXPECT_GE(in_zone[z], 1) << "zone " << z;
    EXPECT_LE(in_zone[z], max_monster_types_per_zone) << "zone " << z;
  }
  for (int32_t z = 0; z < num_badlands_spawn_zones; z++) {
    EXPECT_GE(in_badlands[z], 1) << "badlands zone " << z;
    EXPECT_LE(in_badlands[z], max_monster_types_per_zone) << "badlands zone " << z;
  }
  // Random groups take four distinct nightmare classes for each of the six zones.
  EXPECT_GE(nightmare, 24);
}

TEST_F(monster_roles_test, bosses_parts_and_allies_carry_the_flags_of_their_role) {
  ASSERT_EQ(num_monster_definitions, 81);
  for (int32_t c : bosses) {
    const monster_definition_data &d = monster_definitions[c];
    EXPECT_TRUE(d.title) << "class " << c;
    EXPECT_FALSE(d.can_deactivate) << "class " << c;
    EXPECT_TRUE(d.ultra_100) << "class " << c;
    EXPECT_TRUE(d.gives_exp) << "class " << c;  // the boss drops need it
  }
  for (int32_t c : parts) {
    const monster_definition_data &d = monster_definitions[c];
    EXPECT_FALSE(d.title) << "class " << c;
    EXPECT_FALSE(d.can_deactivate) << "class " << c;
    EXPECT_FALSE(d.gives_exp) << "class " << c;
  }
  for (int32_t c : allies) {
    const monster_definition_data &d = monster_definitions[c];
    EXPECT_FALSE(d.can_deactivate) << "class " << c;
    EXPECT_FALSE(d.gives_exp) << "class " << c;
    EXPECT_EQ(d.drop_rate, 0) << "class " << c;
  }
  for (int32_t c : {22, 40, 43, 49, 51, 52, 75, 80}) EXPECT_TRUE(monster_definitions[c].flies) << "class " << c;
}

// The classes whose behaviours fly (eyes, the beholder, bats, wraiths, wisps and mini wisps, the
// seasonal and holiday fliers, dungeon fliers, the badlands eye, the revenant) have `flies` set:
// without it a frozen or knocked-back one takes the fall pose and drops, an eye spawns on the
// ground, and a flier may draw the nightmare buff that keeps a monster on the ground. The wall
// walkers and the walkers do not fly (a flying walker never falls back to its feet).
TEST_F(monster_roles_test, the_classes_that_move_by_flying_fly_and_the_walkers_do_not) {
  ASSERT_EQ(num_monster_definitions, 81);
  for (int32_t c : {2, 15, 25, 26, 30, 34, 44, 45, 46, 53, 56, 57, 66, 69, 72, 74, 75})
    EXPECT_TRUE(monster_definitions[c].flies) << "flier " << c;
  for (int32_t c : {0, 1, 3, 5, 7, 9, 14, 17, 18, 19, 23, 29, 41, 54, 60, 62})
    EXPECT_FALSE(monster_definitions[c].flies) << "walker " << c;
  // The nightmare draw on the pack's rows, at a positive difficulty, many times over: no class that
  // flies ever keeps buff 7, and the fliers with the nightmare column do draw buffs.
  const int32_t difficulty = game_globals.difficulty;
  game_globals.difficulty = 1;
  std::set<int32_t> nightmare_fliers;
  for (int32_t c = 0; c < num_monster_definitions; c++)
    if (monster_definitions[c].nightmare && monster_definitions[c].flies) nightmare_fliers.insert(c);
  EXPECT_GE(nightmare_fliers.size(), 8u);
  for (uint32_t seed = 1; seed <= 200; seed++) {
    kvt_srand(seed);
    get_nightmare_buff();
    for (int32_t c : nightmare_fliers) {
      EXPECT_NE(monster_definitions[c].nightmare_kind, 7) << "class " << c << " seed " << seed;
      EXPECT_GE(monster_definitions[c].nightmare_kind, 1) << "class " << c;
    }
  }
  game_globals.difficulty = 0;
  get_nightmare_buff();
  game_globals.difficulty = difficulty;
}

TEST_F(monster_roles_test, the_groups_the_game_builds_hold_only_ordinary_classes) {
  ASSERT_EQ(num_monster_definitions, 81);
  for (int32_t random_groups : {0, 1}) {
    groups_kind = random_groups;
    const std::string reports = reports_of([] {
      create_main_spawn_groups(groups_kind);
      create_badlands_spawn_groups(groups_kind);
    });
    EXPECT_EQ(reports, "") << "random " << random_groups;
    for (int32_t z = 0; z < num_spawn_group_zones; z++) {
      const monster_spawn_group &g = monster_spawn_groups[world_main][z];
      EXPECT_GE(g.num_monster_types, 1) << "zone " << z << " random " << random_groups;
      for (int32_t i = 0; i < g.num_monster_types; i++)
        EXPECT_FALSE(special(g.monster_types[i])) << "zone " << z << " class " << g.monster_types[i];
    }
    for (int32_t z = 0; z < num_badlands_spawn_zones; z++) {
      const monster_spawn_group &g = monster_spawn_groups[world_badlands][z];
      EXPECT_GE(g.num_monster_types, 1) << "badlands zone " << z << " random " << random_groups;
      for (int32_t i = 0; i < g.num_monster_types; i++)
        EXPECT_FALSE(special(g.monster_types[i])) << "badlands zone " << z << " class " << g.monster_types[i];
    }
  }
}

}  // namespace
