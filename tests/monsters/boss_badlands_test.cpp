// Boss5's shield and pod, the miniboss's volley and heart marker, and the badlands boss's bolt ring,
// heart-granted attacks and its rise, fall and landing, on small tile fixtures.
#include <cmath>

#include "core/ec_random.h"
#include "monsters/boss_fixture.h"
#include "monsters/g_bosses.h"
#include "monsters/g_monsters_die.h"
#include "monsters/monster_defs.h"
#include "monsters/monster_records.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"

namespace {
using Boss5 = BossWorld;
using Miniboss = BossWorld;
using BadlandsBoss = BossWorld;

// The modes are handed to boss(), which writes them to unit_mode once the monster is made. The
// tests then call the step functions themselves, so one call is one step.
constexpr int32_t boss5_mode = 37;
constexpr int32_t miniboss_mode = 48;
constexpr int32_t badlands_mode = 50;

// Reads only the live copy of the bit. base_stats carries its own copy, which has to be checked
// separately.
bool invulnerable(const unit *u) { return (u->stats.attribute_flags & 0x400) != 0; }

// Follows a linked list: the boss's boss_dwords[0] names the first eye, each eye's boss_dwords[0]
// names the next, and invalid_id ends it. The limit of 20 keeps a list that loops back on itself
// from hanging the test.
std::vector<unit *> boss5_eyes(unit *b) {
  std::vector<unit *> out;
  for (uint32_t id = MonsterWorld::mcd(b)->boss_dwords[0]; id != invalid_id && out.size() < 20;) {
    unit *e = unit_from_id(id & unit_id_mask);
    out.push_back(e);
    id = MonsterWorld::mcd(e)->boss_dwords[0];
  }
  return out;
}

// ---- boss5 -------------------------------------------------------------------------------------------

TEST_F(Boss5, it_has_four_eyes_at_difficulty_0_and_eight_above_and_is_shielded_while_one_lives_or_a_pod_is_out) {
  for (int32_t difficulty : {0, 1}) {
    SCOPED_TRACE(difficulty);
    game_globals.difficulty = difficulty;
    // The boss of the first pass is still in the world, so the second one stands 60 tiles to its
    // right, at 140.5.
    unit *b = boss(monster_type_boss5, 80.5f + 60.0f * (float)difficulty, 80.0f, boss5_mode);
    monster_custom_data *bm = mcd(b);
    bm->boss_ints[3] = 100000;  // no pod
    bm->boss_ints[5] = 100000;  // no dig
    const std::vector<unit *> eyes = boss5_eyes(b);
    ASSERT_EQ(eyes.size(), difficulty == 0 ? 4u : 8u);
    monster_do_boss5(b);
    EXPECT_TRUE(invulnerable(b));
    EXPECT_NE(bm->particle_ids[0], invalid_id);
    // Every eye but one away: still shielded; all away: open, marker gone.
    for (size_t i = 1; i < eyes.size(); i++) mcd(eyes[i])->boss_ints[1] = 500;
    // An eye counts as away while its boss_ints[1] countdown runs, so 500 takes it out of play
    // without killing it.
    monster_do_boss5(b);
    EXPECT_TRUE(invulnerable(b));
    mcd(eyes[0])->boss_ints[1] = 500;
    monster_do_boss5(b);
    EXPECT_FALSE(invulnerable(b));
    // The bit has to go from the base stats as well as from the live ones.
    EXPECT_FALSE(bm->base_stats.attribute_flags & 0x400);
    EXPECT_EQ(bm->particle_ids[0], invalid_id);
    // Every eye is still away here, so the pod alone must bring the shield back.
    bm->boss_bools[0] = 1;  // a pod out
    monster_do_boss5(b);
    EXPECT_TRUE(invulnerable(b));
  }
}

TEST_F(Boss5, a_destroyed_eye_comes_back_with_full_hit_points_when_its_countdown_ends) {
  unit *b = boss(monster_type_boss5, 80.5f, 80.0f, boss5_mode);
  unit *eye = boss5_eyes(b)[0];
  monster_custom_data *em = mcd(eye);
  // With a count of 2 the first step leaves 1 and changes nothing else. The second reaches 0 and
  // restores hit points, selection and collision shape together.
  em->boss_ints[1] = 2;
  em->flags |= monster_flags_unselectable;
  eye->stats.hit_points = 0;
  monster_do_boss5_eye(eye);
  EXPECT_EQ(eye->stats.hit_points, 0);
  EXPECT_TRUE(em->flags & monster_flags_unselectable);
  monster_do_boss5_eye(eye);
  EXPECT_EQ(em->boss_ints[1], 0);
  EXPECT_EQ(eye->stats.hit_points, em->max_hit_points);
  EXPECT_FALSE(em->flags & monster_flags_unselectable);
  EXPECT_EQ(eye->collision_shape, unit_collision_shape_rectangle);
}

// The pod leaves at 0.25 a step, slows to 0.1 at the first wall, speeds to 0.25 at the second,
// shoots only between the two and is removed back at the boss.
TEST_F(Boss5, its_pod_bounces_twice_shooting_between_the_walls_and_ends_back_at_the_boss) {
  // One wall stands on each side of the boss at 80.5. The pod's first direction is read from
  // boss_floats[0] rather than assumed, so the test holds whichever wall comes first.
  wall(74, 70, 95);
  wall(87, 70, 95);
  unit *b = boss(monster_type_boss5, 80.5f, 85.0f, boss5_mode);
  monster_custom_data *bm = mcd(b);
  // A count of 1 runs out on the next step, which sends the pod out.
  bm->boss_ints[3] = 1;
  bm->boss_ints[5] = 100000;
  for (unit *e : boss5_eyes(b)) mcd(e)->boss_ints[1] = 100000;  // eyes away: they neither move nor shoot
  monster_do_boss5(b);
  ASSERT_NE(bm->boss_dwords[1], invalid_id);
  unit *pod = unit_from_id(bm->boss_dwords[1] & unit_id_mask);
  EXPECT_EQ(mcd(pod)->boss_dwords[0], b->id);
  EXPECT_EQ(bm->boss_bools[0], 1);
  EXPECT_EQ(bm->boss_floats[1], 0.25f);
  const float sign = bm->boss_floats[0];
  EXPECT_EQ(std::fabs(sign), 1.0f);
  struct leg {
    int32_t bounces;
    size_t shots;
  };
  std::vector<leg> legs;
  int32_t bounces = 0;
  size_t shots = 0;
  // The loop ends when the boss drops the pod's id. The limit of 2000 steps makes a pod that never
  // returns fail the checks below instead of hanging.
  for (int32_t step = 0; step < 2000 && bm->boss_dwords[1] != invalid_id; step++) {
    const size_t before = missiles().size();
    monster_do_boss5(b);
    const size_t fired = missiles().size() - before;
    // Only the boss is stepped in this loop, so the pod's timer has to be counted down by hand.
    // The id is tested first because the boss's step may just have removed the pod.
    if (bm->boss_dwords[1] != invalid_id && mcd(pod)->attack_timer > 0) mcd(pod)->attack_timer--;  // its own step
    if (bm->boss_ints[4] == bounces) {
      shots += fired;
      continue;
    }
    // A bounce: this step's shots belong to the new leg.
    legs.push_back({bounces, shots});
    bounces = bm->boss_ints[4];
    shots = fired;
    // The direction flips at each wall: after one bounce it is the opposite of the start, after
    // two it is the starting one again.
    EXPECT_EQ(bm->boss_floats[0], bounces == 1 ? -sign : sign);
    EXPECT_EQ(bm->boss_floats[1], bounces == 1 ? 0.1f : 0.25f);
  }
  // The last leg ends with the pod's removal and not with a bounce, so the loop has not stored it.
  // Bounce counts 0, 1 and 2 give the three legs.
  legs.push_back({bounces, shots});
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_EQ(legs[0].shots, 0u);
  EXPECT_GT(legs[1].shots, 0u);
  EXPECT_EQ(legs[2].shots, 0u);
  EXPECT_EQ(bm->boss_dwords[1], invalid_id);
  EXPECT_EQ(bm->boss_bools[0], 0);
  EXPECT_TRUE(pod->flags & unit_flag_delete);
  // The wait for the next pod is set again on its return, somewhere from 720 to 1079 steps.
  EXPECT_GE(bm->boss_ints[3], 720);
  EXPECT_LE(bm->boss_ints[3], 1079);
}

// ---- minibosses -------------------------------------------------------------------------------------

TEST_F(Miniboss, its_volley_places_its_missiles_on_open_tiles_by_difficulty) {
  struct volley_case {
    int32_t difficulty;
    size_t missiles;
  };
  // The ground fills rows 100..110: a third of the rows the volley draws from are solid.
  const volley_case cases[] = {{0, 10}, {1, 14}, {2, 16}, {3, 16}, {4, 10}};
  for (const volley_case &c : cases) {
    SCOPED_TRACE(c.difficulty);
    game_globals.difficulty = c.difficulty;
    unit *m = boss(monster_type_miniboss_a, 60.5f, fixture_ground_y, miniboss_mode);
    monster_custom_data *mm = mcd(m);
    mm->target_id = player->id;
    // Puts the miniboss at the start of its shielded phase: phase 1, 143 steps of shield left and
    // a volley pending in boss_bools[0]. The next step must fire that volley and clear the flag.
    mm->boss_ints[0] = 1;
    mm->boss_ints[1] = 143;
    mm->boss_bools[0] = 1;
    // An arbitrary value that differs from the missiles' 128. It shows that the volley changes
    // weapon_flags only while it fires and then puts the old value back.
    m->stats.weapon_flags = 5;
    monster_do_miniboss(m);
    const std::vector<unit *> shots = missiles();
    // The count is exact although some rows are solid, so a draw that hits a solid tile must not
    // cost a missile.
    EXPECT_EQ(shots.size(), c.missiles);
    for (unit *s : shots) {
      const int32_t x = (int32_t)std::floor(s->position.x), y = (int32_t)std::floor(s->position.y);
      EXPECT_FALSE(dungeon_location_is_solid(world_main, x, y));
      EXPECT_GE(y, 91);
      // The columns reach 20 tiles to either side of the miniboss, which stands in column 60.
      EXPECT_GE(x, 40);
      EXPECT_LE(x, 80);
      EXPECT_EQ(s->position.x, (float)x + 0.5f);
      EXPECT_EQ(s->stats.weapon_flags, 128u);
    }
    EXPECT_EQ(m->stats.weapon_flags, 5u);
    EXPECT_EQ(mm->boss_bools[0], 0);
    EXPECT_TRUE(invulnerable(m));  // shielded through the phase
    missiles_free();
  }
}

TEST_F(Miniboss, its_shield_ends_with_the_phase_and_the_next_volley_comes_180_steps_later) {
  unit *m = boss(monster_type_miniboss_a, 60.5f, fixture_ground_y, miniboss_mode);
  monster_custom_data *mm = mcd(m);
  mm->target_id = player->id;
  mm->boss_ints[0] = 1;
  mm->boss_ints[1] = 2;
  // Keeps its ordinary attack from coming due during the test.
  mm->attack_timer = 100000;
  monster_do_miniboss(m);
  EXPECT_TRUE(invulnerable(m));
  monster_do_miniboss(m);  // the shield's last step ends the phase; the marker follows the bit
  EXPECT_NE(mm->particle_ids[0], invalid_id);
  EXPECT_EQ(mm->boss_ints[0], 0);
  EXPECT_EQ(mm->boss_ints[2], 179);  // 180, and the same step counts one off
  monster_do_miniboss(m);
  EXPECT_FALSE(invulnerable(m));
  monster_do_miniboss(m);
  EXPECT_EQ(mm->particle_ids[0], invalid_id);
  // The wait stood at 179 when the phase ended and the two steps since have left 177. These 176
  // steps bring it to 1, and the one after them starts the new phase.
  for (int32_t i = 0; i < 176; i++) monster_do_miniboss(m);
  EXPECT_EQ(mm->boss_ints[0], 0);
  monster_do_miniboss(m);
  EXPECT_EQ(mm->boss_ints[0], 1);
  EXPECT_EQ(mm->boss_ints[1], 143);
  EXPECT_EQ(mm->boss_bools[0], 1);
}

TEST_F(Miniboss, its_heart_shows_a_marker_only_while_it_cannot_be_hurt) {
  unit *m = boss(monster_type_miniboss_a, 60.5f, fixture_ground_y, miniboss_mode);
  unit *heart = unit_from_id(mcd(m)->boss_dwords[0] & unit_id_mask);
  heart->forces.x = -1.0f;
  boss_mode_mini_heart(heart, mcd(heart), nullptr);
  EXPECT_EQ(heart->forces.x, 1.0f);
  // position.y is the unit's lower edge and y grows downwards, so the centre lies half a height
  // less.
  EXPECT_EQ(mcd(heart)->boss_vectors[0].y, heart->position.y - 0.5f * heart->height);
  EXPECT_NE(mcd(heart)->particle_ids[0], invalid_id);
  // The heart is shielded by the living miniboss. Once that is dead, the heart's own next step
  // takes the marker away.
  monster_die(m->id, player->id, false);
  boss_mode_mini_heart(heart, mcd(heart), nullptr);
  EXPECT_EQ(mcd(heart)->particle_ids[0], invalid_id);
}

// ---- badlands boss -----------------------------------------------------------------------------------

struct BadlandsWorld : BossWorld {
  unit *b = nullptr;
  monster_custom_data *bm = nullptr;
  void SetUp() override {
    BossWorld::SetUp();
    // The room has to be defined first, because its bounds are used below to stamp room 0 onto the
    // tiles.
    room(ibox{{60, 40}, {140, 95}});
    for (int32_t y = 0; y < 130; y++)
      for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[y][x].room_id = invalid_id;
    // Comes after the clearing loop, which would otherwise wipe it. Only tiles inside the bounds
    // then belong to room 0.
    dungeon_set_room_id(world_main, dungeon_rooms[0].bounds, 0);
    b = boss(monster_type_badlands_boss, 100.5f, 80.0f, badlands_mode);
    bm = mcd(b);
    const vector2d p{100.5f, 80.0f};
    dungeon_warp_unit(b, &p);
    bm->boss_ints[6] = 100000;  // no area damage or digs
  }
};
using BadlandsRun = BadlandsWorld;

// The missiles are the corners of a regular 16-sided polygon with sides of 2 tiles. The boss's
// centre is one of those corners and not the middle of the ring.
TEST_F(BadlandsRun, its_bolt_ring_walks_two_tiles_a_missile_and_closes_at_the_centre) {
  badlands_boss_bolt_attack(b, 16, 7);
  const std::vector<unit *> shots = missiles();
  ASSERT_EQ(shots.size(), 16u);
  const vector2d centre{b->position.x, b->position.y - 0.5f * b->height};
  int32_t at_centre = 0, at_two = 0;
  float farthest = 0.0f;
  for (unit *s : shots) {
    const float d = distance(s->position, centre);
    at_centre += d < 1e-3f;
    at_two += std::fabs(d - 2.0f) < 1e-3f;
    farthest = std::max(farthest, d);
    int32_t neighbours = 0;
    // A missile's distance to itself is 0, so it needs no exclusion. Exactly two neighbours for
    // every missile means that the ring has no gap, not even between last and first.
    for (unit *o : shots) neighbours += std::fabs(distance(s->position, o->position) - 2.0f) < 1e-3f;
    EXPECT_EQ(neighbours, 2);
  }
  EXPECT_EQ(at_centre, 1);
  EXPECT_EQ(at_two, 2);
  EXPECT_NEAR(farthest, 10.2516f, 1e-2f);  // across the ring: 2 / sin(pi / 16)
}

// On a step that is a multiple of 60 (both the 20- and 30-step beats) with its own attack waiting.
TEST_F(BadlandsRun, its_third_heart_grants_the_six_bolt_ring_and_its_fourth_the_drops) {
  struct heart_case {
    bool third, fourth;
    uint32_t dropped_before;
    size_t missiles;
    uint32_t dropped_after;
  };
  // The ring gives 6 missiles and the drop 1, so both together give 7. Drops stop at a count of
  // 50: from 49 one more falls, from 50 only the 6 of the ring are left.
  const heart_case cases[] = {
      {true, true, 0, 7, 1},   {false, true, 0, 1, 1},  {true, false, 0, 6, 0},
      {false, false, 0, 0, 0}, {true, true, 49, 7, 50}, {true, true, 50, 6, 50},
  };
  game_tick_count = 600;
  for (const heart_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.third << c.fourth << c.dropped_before);
    bm->boss_ints[4] = 1;
    bm->boss_ints[7] = 1000;
    bm->attack_timer = 1000;
    bm->target_id = player->id;
    // The player's id serves as the id of a heart that is present; invalid_id means the heart is
    // gone.
    bm->boss_dwords[2] = c.third ? player->id : invalid_id;
    bm->boss_dwords[3] = c.fourth ? player->id : invalid_id;
    bm->boss_dwords[5] = c.dropped_before;
    badlands_boss_attack_run(b);
    EXPECT_EQ(missiles().size(), c.missiles);
    EXPECT_EQ(bm->boss_dwords[5], c.dropped_after);
    missiles_free();
  }
  // Its own attacks go on without the hearts.
  bm->attack_timer = 0;
  // 601 is a multiple of neither 20 nor 30, so the missiles found here can only come from its own
  // attack.
  game_tick_count = 601;
  badlands_boss_attack_run(b);
  EXPECT_FALSE(missiles().empty());
  EXPECT_GT(bm->attack_timer, 0);
}

TEST_F(BadlandsRun, it_rises_runs_falls_and_lies_open_for_120_steps) {
  // The player is moved to the left of the boss at 100.5 so that the direction of the run is
  // known.
  const vector2d left_of_it{90.5f, player->position.y};
  dungeon_warp_unit(player, &left_of_it);
  // boss_ints[4] holds the stage: 0 rises, 2 runs left, 3 falls and 4 lies open.
  bm->boss_ints[4] = 0;
  bm->attack_timer = 100000;
  int32_t steps = 0;
  for (; bm->boss_ints[4] == 0 && steps < 200; steps++) monster_do_badlands_boss(b);
  EXPECT_EQ((int32_t)std::floor(b->position.y), 54);  // the room's top + 14
  EXPECT_EQ(bm->boss_ints[4], 2);                     // the target lies to its left: it runs left
  EXPECT_TRUE(invulnerable(b));
  EXPECT_GE(bm->boss_ints[7], 360);
  EXPECT_LE(bm->boss_ints[7], 600);
  const float x = b->position.x;
  monster_do_badlands_boss(b);
  EXPECT_NEAR(b->position.x, x - 0.22f, 1e-4f);
  // Cuts the run, whose length is drawn from 360 to 600 steps, down to its last step.
  bm->boss_ints[7] = 1;
  monster_do_badlands_boss(b);
  EXPECT_EQ(bm->boss_ints[4], 3);
  // Drops the sounds made so far, so that the comparison below sees only those of the fall.
  world_sounds.clear();
  steps = 0;
  while (bm->boss_ints[4] == 3 && steps < 500) {
    monster_do_badlands_boss(b);
    steps++;
    // The step that lands has already changed the stage, so the shield is checked only while it is
    // still falling.
    if (bm->boss_ints[4] == 3) {
      EXPECT_TRUE(invulnerable(b));
    }
  }
  EXPECT_EQ(bm->boss_ints[4], 4);
  EXPECT_EQ(world_sounds, (std::vector<uint32_t>{68}));  // the landing
  EXPECT_GE(b->position.y, 93.0f);                       // down at the room's floor
  // Stage 4 begins on the landing step. After it come 119 steps without the shield, and the 120th
  // goes back to stage 0 with the shield on.
  for (int32_t i = 0; i < 119; i++) {
    monster_do_badlands_boss(b);
    ASSERT_FALSE(invulnerable(b));
  }
  monster_do_badlands_boss(b);
  EXPECT_EQ(bm->boss_ints[4], 0);
  EXPECT_TRUE(invulnerable(b));
}
}  // namespace
