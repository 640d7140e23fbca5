// The players' monsters on small tile fixtures: pets following and warping to their master,
// fighting with a free line, the familiar's six pulses and the violet eye's drift and lifetime.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_fliers.h"
#include "monsters/g_monsters_pets.h"
#include "monsters/monster_fixture.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "world/g_dungeon.h"

namespace {
using Pets = MonsterWorld;

// The arguments are x then y, while the dungeon array is indexed [y][x]. The tile stays solid
// until something clears it, so a test that runs several cases has to order them with that in mind
// or reset the tile.
void solid(int32_t x, int32_t y) {
  world_list[world_main].dungeon[y][x].tile[0] = 1;
  world_list[world_main].dungeon[y][x].flags |= dbits_collide;
}

// An awake pet of a class at (x, y) with the master, in the mode.
unit *pet_of(unit *master, int32_t pet_class, float x, float y, int32_t mode) {
  // The row belongs to the class, not to this one monster, so these two values stay in force for
  // later monsters of the same class. They are set before make so that they already hold when the
  // pet is created.
  MonsterWorld::row(pet_class).flies = 1;
  MonsterWorld::row(pet_class).idle_sound = -1;
  unit *p = MonsterWorld::make(pet_class, x, 10, y);
  EXPECT_NE(p, nullptr);
  monster_pet_set_master(p->id, master->id);
  p->unit_mode = mode;
  MonsterWorld::mcd(p)->flags |= monster_flags_aggravated;
  // The fight cases expect an attack on the very first step, so no waiting time may be left over
  // from creation.
  MonsterWorld::mcd(p)->attack_timer = 0;
  return p;
}

// A hostile plain monster standing at x.
unit *enemy(float x) {
  MonsterWorld::row(fixture_plain_class).idle_sound = -1;
  unit *e = MonsterWorld::make(fixture_plain_class, x);
  EXPECT_NE(e, nullptr);
  // the fixture's expected armour is 0, so any armour stops a monster's hit
  e->stats.armor = MonsterWorld::mcd(e)->base_stats.armor = 0;
  unit_set_collision_box(e);  // the box the area effects look for
  return e;
}

// The pet's place beside its master: the offset in boss_vectors[0] has its x multiplied by the
// master's facing, while y is used as it is. With an offset of (2, -3) and the master facing left
// (-1), home lies 2 columns to the left and 3 rows up.
vector2d home(const unit *master, const unit *pet) {
  const vector2d off = MonsterWorld::mcd(const_cast<unit *>(pet))->boss_vectors[0];
  return {master->position.x + master->forces.x * off.x, master->position.y + off.y};
}
}  // namespace

TEST_F(Pets, a_pet_warps_to_its_master_by_the_distance_of_its_mode) {
  struct warp_case {
    const char *what;
    int32_t mode;
    float master_x;
    float dx, dy;  // pet minus master
    bool warps;
  };
  // The cases come in pairs, one just inside a limit and one on it: 10 columns or 7 rows while
  // following, 14 columns or 12 rows while fighting. In the seam pair the master is at 4.5 and the
  // pet at 507.5 or 506.5; only a distance measured round a world 512 columns wide makes those 9
  // and 10.
  const warp_case cases[] = {
      {"following, 9 columns", monster_mode_necro_pet_wander, 100.5f, -9.0f, 0.0f, false},
      {"following, 10 columns", monster_mode_necro_pet_wander, 100.5f, -10.0f, 0.0f, true},
      {"following, 6 rows", monster_mode_necro_pet_wander, 100.5f, 0.0f, -6.0f, false},
      {"following, 7 rows", monster_mode_necro_pet_wander, 100.5f, 0.0f, -7.0f, true},
      {"fighting, 13 columns", monster_mode_necro_pet_seek, 100.5f, -13.0f, 0.0f, false},
      {"fighting, 14 columns", monster_mode_necro_pet_seek, 100.5f, -14.0f, 0.0f, true},
      {"fighting, 11 rows", monster_mode_necro_pet_seek, 100.5f, 0.0f, -11.0f, false},
      {"fighting, 12 rows", monster_mode_necro_pet_seek, 100.5f, 0.0f, -12.0f, true},
      {"following across the seam, 9 columns", monster_mode_necro_pet_wander, 4.5f, 503.0f, 0.0f, false},
      {"following across the seam, 10 columns", monster_mode_necro_pet_wander, 4.5f, 502.0f, 0.0f, true},
  };
  unit *master = make_player(2, 0, 10, 100.5f);
  // Facing left makes the multiplier -1, so a warp that ignored the master's facing would land on
  // the wrong side whenever the offset has an x part.
  master->forces.x = -1.0f;
  for (const warp_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The position was written directly, so the dungeon has to be told of the move before the
    // pet's step runs.
    master->position.x = c.master_x;
    dungeon_move_unit(master);
    const float x = c.master_x + c.dx;
    unit *pet = pet_of(master, 32, x, fixture_ground_y + c.dy, c.mode);
    unit *foe = enemy(x + 2.0f);
    // A fighting pet needs a target to begin with. The same target then shows the outcome: a warp
    // clears it, staying within the limit keeps it.
    if (c.mode == monster_mode_necro_pet_seek) mcd(pet)->target_id = foe->id;
    if (c.mode == monster_mode_necro_pet_wander)
      monster_do_necro_pet_wander(pet);
    else
      monster_do_necro_pet_seek(pet);
    const vector2d h = home(master, pet);
    if (c.warps) {
      EXPECT_FLOAT_EQ(pet->position.x, h.x);  // the offset mirrored by the master's facing
      EXPECT_FLOAT_EQ(pet->position.y, h.y);
      if (c.mode == monster_mode_necro_pet_seek) {
        EXPECT_EQ(mcd(pet)->target_id, invalid_id);
        EXPECT_EQ(pet->unit_mode, monster_mode_necro_pet_wander);
      }
    } else {
      // One step may bring the pet a little nearer, so the check only asks that it is still more
      // than 5 tiles from home, columns and rows added together. Across the seam the plain
      // difference is about 500, which passes without any wrapping.
      EXPECT_GT(std::fabs(pet->position.x - h.x) + std::fabs(pet->position.y - h.y), 5.0f);
      if (c.mode == monster_mode_necro_pet_seek) {
        EXPECT_EQ(mcd(pet)->target_id, foe->id);
      }
    }
    // The pet and foe go before the next case, so that each case has a single pet and a single foe
    // beside the master that all of them share.
    monster_delete(pet);
    monster_delete(foe);
    destroy_monsters();
  }
}

TEST_F(Pets, a_following_pet_flies_home_and_takes_only_a_foe_it_can_see) {
  unit *master = make_player(2, 0, 10, 100.5f);
  master->forces.x = 1.0f;
  // The open case has to come first: the wall built for the second pass is not taken down inside
  // this test.
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "a wall between" : "in the open");
    if (wall)
      for (int32_t y = 90; y < 100; y++) solid(94, y);
    // From left to right stand the foe at 92.5, the wall in column 94, the pet at 95.5 and the
    // master at 100.5. The foe and home are therefore on opposite sides, and the pet's facing
    // tells which of them it turned to last.
    unit *pet = pet_of(master, 32, 95.5f, 97.0f, monster_mode_necro_pet_wander);
    // Starting with its back to home, the pet ends at 1.0 in the walled case only if the step
    // really turned it.
    pet->forces.x = -1.0f;
    unit *foe = enemy(92.5f);
    monster_do_necro_pet_wander(pet);
    EXPECT_EQ(pet->forces.x, wall ? 1.0f : -1.0f);  // faced home, then the foe when it saw one
    // The move towards home happens even on the step that finds a foe on the other side; the new
    // target changes the facing and the mode, but the pet has still gone right.
    EXPECT_GT(pet->position.x, 95.5f);
    EXPECT_EQ(pet->anim, &monster_anim_move);
    if (wall) {
      EXPECT_EQ(mcd(pet)->target_id, invalid_id);
      EXPECT_EQ(pet->unit_mode, monster_mode_necro_pet_wander);
    } else {
      EXPECT_EQ(mcd(pet)->target_id, foe->id);
      EXPECT_EQ(pet->unit_mode, monster_mode_necro_pet_seek);
    }
    monster_delete(pet);
    monster_delete(foe);
    destroy_monsters();
  }
}

TEST_F(Pets, a_fighting_pet_attacks_with_a_free_line_and_gives_up_a_blocked_one) {
  struct fight_case {
    const char *what;
    int32_t pet_class;
    float atk_range;
    bool wall;
    int32_t mode;  // after one step
  };
  // The first and third cases differ only in the wall, the first and fourth only in the range. A
  // blocked line makes the pet drop its target, whereas a target merely out of reach is kept for a
  // later step.
  const fight_case cases[] = {
      {"necromancer pet in reach", 32, 2.0f, false, monster_mode_attack},
      {"familiar in reach", 43, 2.0f, false, monster_mode_attack},
      {"in reach behind a wall: no attack, dropped", 32, 2.0f, true, monster_mode_necro_pet_wander},
      {"out of reach, level, free line: keeps the target", 32, 0.0f, false, monster_mode_necro_pet_seek},
  };
  unit *master = make_player(2, 0, 10, 66.5f);
  for (const fight_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The two wall tiles are in column 70, the column of the foe at 70.5, so they cut the line
    // from the pet at 69.5 without enclosing the pet itself.
    if (c.wall) solid(70, 97), solid(70, 98);
    // The range lives in the class row, which the cases share, so every case writes its own: class
    // 32 goes from 2 to 2 to 0 across the table.
    row(c.pet_class).atk_range = c.atk_range;
    unit *foe = enemy(70.5f);
    // the aim point is (69.5, foe y - 2); the pet hovers 1.5 above it
    unit *pet = pet_of(master, c.pet_class, 69.5f, fixture_ground_y - 3.5f, monster_mode_necro_pet_seek);
    mcd(pet)->target_id = foe->id;
    monster_do_necro_pet_seek(pet);
    EXPECT_EQ(pet->unit_mode, c.mode);
    EXPECT_EQ(mcd(pet)->target_id, c.mode == monster_mode_necro_pet_wander ? invalid_id : foe->id);
    if (c.mode == monster_mode_attack) {
      EXPECT_EQ(pet->anim, c.pet_class == 32 ? &monster_anim_pet_attack : &monster_anim_attack);
      // The foe is to the right and the master, at 66.5, to the left, so facing 1.0 means the pet
      // turned to the foe.
      EXPECT_EQ(pet->forces.x, 1.0f);
    }
    monster_delete(pet);
    monster_delete(foe);
    destroy_monsters();
    // Both wall tiles are emptied after every case, since the fourth needs the free line that the
    // third one blocked.
    world_list[world_main].dungeon[97][70] = dungeon_location{};
    world_list[world_main].dungeon[98][70] = dungeon_location{};
  }
}

TEST_F(Pets, a_pet_without_a_player_master_does_nothing) {
  unit *master = make_player(2, 0, 10, 66.5f);
  unit *pet = pet_of(master, 32, 60.5f, 97.0f, monster_mode_necro_pet_wander);
  unit *other = enemy(80.5f);
  // Two ways to lack a proper master: an id that belongs to no unit, and the id of a live unit
  // that is a monster and not a player.
  for (uint32_t id : {invalid_id, other->id}) {
    mcd(pet)->master_id = id;
    const vector2d before = pet->position;
    // Both step functions run with the bad id, the mode being changed to suit each. The last
    // assignment puts the mode back so that the second id starts from the same state.
    std::string log = logged_asserts([&] {
      monster_do_necro_pet_wander(pet);
      pet->unit_mode = monster_mode_necro_pet_seek;
      monster_do_necro_pet_seek(pet);
      pet->unit_mode = monster_mode_necro_pet_wander;
    });
    EXPECT_NE(log.find("master"), std::string::npos);
    EXPECT_FLOAT_EQ(pet->position.x, before.x);
    EXPECT_FLOAT_EQ(pet->position.y, before.y);
  }
}

TEST_F(Pets, the_familiar_pulses_six_times_by_its_masters_resistance_and_rank) {
  struct pulse_case {
    const char *what;
    int32_t type, rank, resistance;
    int32_t pulses;
  };
  const pulse_case cases[] = {
      {"fire, rank 1", 2, 1, 10, 6},
      {"lightning, rank 4", 4, 4, 10, 6},
      {"no resistance of the type", 3, 4, 0, 0},
  };
  unit *master = make_player(2, 0, 10, 66.5f);
  int32_t rank1_loss = 0;
  for (const pulse_case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case lowers one entry of the shared master's resistances, so all of them are filled
    // again before the entry for this case's type is set.
    for (int32_t &r : master->stats.resistances) r = 10;
    master->stats.resistances[c.type] = c.resistance;
    unit *fam = pet_of(master, 49, 60.5f, 97.0f, monster_mode_necro_pet_wander);
    unit *foe = enemy(63.5f);
    // For the familiar, boss_ints[0] is the time left, [1] the damage type and [2] the rank. The
    // update counts the time down by one per call.
    mcd(fam)->boss_ints[0] = 180;
    mcd(fam)->boss_ints[1] = c.type;
    mcd(fam)->boss_ints[2] = c.rank;
    std::vector<int32_t> pulse_at;
    int32_t loss = INT32_MAX;  // the smallest pulse the foe survived (a critical hit doubles one)
    // One call per step of the whole lifetime. before holds the timer as it was ahead of the call,
    // so a pulse is filed under the multiple of 30 that caused it: 180 on the first call, 30 on
    // the last one.
    for (int32_t before = 180; before > 0; before--) {
      const int32_t hp = foe->stats.hit_points;
      familiar_update_aoe(fam);
      if (foe->stats.hit_points != hp) {
        pulse_at.push_back(before);
        if (foe->stats.hit_points > 0) loss = std::min(loss, hp - foe->stats.hit_points);
      }
    }
    EXPECT_EQ(mcd(fam)->boss_ints[0], 0);
    if (c.pulses) {
      EXPECT_EQ(pulse_at, (std::vector<int32_t>{180, 150, 120, 90, 60, 30}));
    } else {
      EXPECT_TRUE(pulse_at.empty());
    }
    // The rank 1 case has to stay ahead of the rank 4 case in the table, because its loss is kept
    // here for the comparison.
    if (c.rank == 1) rank1_loss = loss;
    // Asking for more than 4 times leaves room below the expected 8: a rank 1 loss of 10 would
    // call for over 40 where about 80 is due. The case without pulses is left out, as its loss is
    // still INT32_MAX.
    if (c.rank == 4 && c.pulses) {  // 8 times the base against one
      EXPECT_GT(loss, 4 * rank1_loss);
    }
    monster_delete(fam);
    monster_delete(foe);
    destroy_monsters();
  }
}

TEST_F(Pets, a_familiar_with_a_bad_type_or_rank_reports_it_and_does_not_pulse) {
  unit *master = make_player(2, 0, 10, 66.5f);
  for (int32_t &r : master->stats.resistances) r = 10;
  unit *fam = pet_of(master, 49, 60.5f, 97.0f, monster_mode_necro_pet_wander);
  unit *foe = enemy(63.5f);
  const int32_t hp = foe->stats.hit_points;
  // The first pass pairs type 5 with the valid rank 1, the second the valid type 3 with rank 5, so
  // each bad value is met alone. The timer starts at 30, a step on which a valid familiar would
  // pulse, and it still counts down to 29.
  for (int32_t bad : {0, 1}) {
    mcd(fam)->boss_ints[0] = 30;
    mcd(fam)->boss_ints[1] = bad == 0 ? 5 : 3;
    mcd(fam)->boss_ints[2] = bad == 0 ? 1 : 5;
    std::string log = logged_asserts([&] { familiar_update_aoe(fam); });
    EXPECT_NE(log.find("ASSERT"), std::string::npos);
    EXPECT_EQ(foe->stats.hit_points, hp);
    EXPECT_EQ(mcd(fam)->boss_ints[0], 29);
  }
}

TEST_F(Pets, the_following_familiar_runs_its_effect) {
  unit *master = make_player(2, 0, 10, 66.5f);
  for (int32_t &r : master->stats.resistances) r = 10;
  // One column from the master is well within the following limit, so the pet does not warp. With
  // the timer at 180 the first step is a pulse step, and the foe must lose hit points at once.
  unit *fam = pet_of(master, 49, 65.5f, 97.0f, monster_mode_necro_pet_wander);
  unit *foe = enemy(69.5f);
  mcd(fam)->boss_ints[0] = 180;
  mcd(fam)->boss_ints[1] = 4;
  mcd(fam)->boss_ints[2] = 1;
  const int32_t hp = foe->stats.hit_points;
  monster_do_necro_pet_wander(fam);
  EXPECT_EQ(mcd(fam)->boss_ints[0], 179);
  EXPECT_LT(foe->stats.hit_points, hp);
}

// A fire pulse heals the familiar of its own master when the master has the heal flag, whichever
// client is being processed; without the flag, or with another damage type, nothing is healed.
TEST_F(Pets, a_fire_pulse_heals_the_masters_familiar_not_the_current_clients) {
  // The array is static because the import below hands out a pointer to it, and the lambda can
  // reach it without capturing anything.
  static uint8_t tree[num_ancient_tree_nodes];
  tree[7] = 50;  // percent of the familiar's maximum
  // Every caller gets the same tree, so a difference between the two players can come only from
  // their flags and their familiars.
  buffdebuff_imports.ancient_tree = [](uint32_t) -> const uint8_t * { return tree; };
  unit *other = make_player(2, 0, 10, 40.5f);
  unit *master = make_player(2, 0, 10, 66.5f);
  for (unit *p : {master, other}) {  // each player's familiar buff summons its familiar
    // The buff is added with its owner's client selected, and the id of the summoned familiar is
    // then found in that player's monster_pet_ids.
    select(p);
    unit_buffdebuff_add(p, 94, 1, 5);
    for (int32_t &r : p->stats.resistances) r = 10;
  }
  unit *fam = unit_from_id(pcd(master)->monster_pet_ids[0]);
  unit *theirs = unit_from_id(pcd(other)->monster_pet_ids[0]);
  ASSERT_TRUE(fam && theirs && fam != theirs);
  struct heal_case {
    const char *what;
    uint32_t wizard_flags;
    int32_t type;
    bool heals;
  };
  const heal_case cases[] = {
      {"fire with the flag", 0x20, 2, true},
      {"fire without the flag", 0x10, 2, false},
      {"cold with the flag", 0x20, 3, false},
  };
  for (const heal_case &c : cases) {
    SCOPED_TRACE(c.what);
    master->stats.wizard_flags = c.wizard_flags;
    // The other player has the flag in every case. If the current client's flags were read instead
    // of the master's, the case without the flag would heal and fail.
    other->stats.wizard_flags = 0x20;
    select(other);  // the other player's client is the one being processed
    const int32_t max = mcd(fam)->max_hit_points;
    // With at least 4, half the maximum is 2 or more and 1 plus that half stays below the maximum,
    // so the heal is visible and not cut off: 4 gives 1 + 2 = 3.
    ASSERT_GE(max, 4);
    fam->stats.hit_points = theirs->stats.hit_points = 1;
    mcd(fam)->boss_ints[0] = 30;
    mcd(fam)->boss_ints[1] = c.type;
    mcd(fam)->boss_ints[2] = 1;
    familiar_update_aoe(fam);
    EXPECT_EQ(fam->stats.hit_points, c.heals ? 1 + max / 2 : 1);
    EXPECT_EQ(theirs->stats.hit_points, 1);
    EXPECT_EQ(game_globals.client->player_id, other->id);
  }
  buffdebuff_image_init();
}

// A fighting familiar that warps to its master still runs its area effect in that step.
TEST_F(Pets, a_fighting_familiar_that_warps_still_runs_its_effect) {
  unit *master = make_player(2, 0, 10, 100.5f);
  for (int32_t &r : master->stats.resistances) r = 10;
  // The familiar is 14 columns from its master, exactly the distance at which a fighting pet
  // warps.
  unit *fam = pet_of(master, 49, 86.5f, 97.0f, monster_mode_necro_pet_seek);
  unit *foe = enemy(84.5f);
  mcd(fam)->target_id = foe->id;
  // 179 is between two pulses, so the sign that the effect ran is the countdown to 178 and not
  // damage to the foe.
  mcd(fam)->boss_ints[0] = 179;
  mcd(fam)->boss_ints[1] = 4;
  mcd(fam)->boss_ints[2] = 1;
  monster_do_necro_pet_seek(fam);
  EXPECT_EQ(fam->position.x, home(master, fam).x);  // warped
  EXPECT_EQ(mcd(fam)->target_id, invalid_id);
  EXPECT_EQ(fam->unit_mode, monster_mode_necro_pet_wander);
  EXPECT_EQ(mcd(fam)->boss_ints[0], 178);
}

TEST_F(Pets, the_violet_eye_drifts_round_its_anchor_and_leaves_when_its_time_is_up) {
  row(37).idle_sound = -1;
  unit *eye = make(37, 60.5f, 10, 95.5f);
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(eye->unit_mode, monster_mode_violet_eye_seek);
  const int32_t life = mcd(eye)->boss_ints[0];
  // Two steps are run before the lifetime is set by hand, and the eye must not expire during them.
  ASSERT_GT(life, 2);
  // The first step picks a direction and its duration, which costs three random draws; the eye
  // does not move until the next step.
  EXPECT_EQ(draws_of([&] { monster_do_violet_eye_seek(eye); }), 3);
  EXPECT_FLOAT_EQ(eye->position.x, 60.5f);  // no move on the step that picks a direction
  const vector2d d = mcd(eye)->boss_vectors[1];
  EXPECT_NEAR(std::hypot(d.x, d.y), 1.0f, 1e-4f);
  EXPECT_GE(mcd(eye)->boss_ints[1], 30);
  EXPECT_LT(mcd(eye)->boss_ints[1], 60);
  const int32_t timer = mcd(eye)->boss_ints[1];
  monster_do_violet_eye_seek(eye);
  // The product is formed in double and then narrowed, giving 0.11 tiles per step along a
  // direction of length 1.
  EXPECT_FLOAT_EQ(eye->position.x, 60.5f + (float)((double)d.x * 0.11));
  EXPECT_FLOAT_EQ(eye->position.y, 95.5f + (float)((double)d.y * 0.11));
  EXPECT_EQ(mcd(eye)->boss_ints[1], timer - 1);
  // The lifetime falls on both steps, the one that picks included, while the direction timer falls
  // only on the step that moves.
  EXPECT_EQ(mcd(eye)->boss_ints[0], life - 2);
  mcd(eye)->boss_ints[0] = 1;
  // The item count is taken before the final step, so anything dropped by the vanishing eye would
  // show in the comparison.
  const int32_t others = live_units(unit_type_item);
  monster_do_violet_eye_seek(eye);
  EXPECT_TRUE(eye->flags & unit_flag_delete);
  EXPECT_EQ(eye->unit_mode, monster_mode_dead);
  EXPECT_EQ(live_units(unit_type_item), others);  // no rewards
}
