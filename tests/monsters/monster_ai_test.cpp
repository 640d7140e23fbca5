// The per-step dispatch, the generic behaviour and attacks, movement on small tile fixtures, the
// drawing that wakes a monster and the drawing's colours, and the hue shift of unique sheets.
#include <cmath>
#include <cstring>
#include <string>

#include "core/ec_random.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_monsters_move.h"
#include "monsters/g_monsters_popup.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_fixture.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_popup.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

namespace {
using Movement = MonsterWorld;
using Behaviour = MonsterWorld;
using Dispatch = MonsterWorld;
using Drawing = MonsterWorld;

void solid(int32_t x, int32_t y) {
  world_list[world_main].dungeon[y][x].tile[0] = 1;
  world_list[world_main].dungeon[y][x].flags |= dbits_collide;
}
// Clears all flags of the location, not just the collision bit that solid sets, so any other flag
// on the tile is lost too.
void open(int32_t x, int32_t y) {
  world_list[world_main].dungeon[y][x].tile[0] = 0;
  world_list[world_main].dungeon[y][x].flags = 0;
}
// The light level is the low byte of the field; the upper bits are kept. The level has to lie in 0
// to 255, since a larger value would spill into them.
void set_light(int32_t x, int32_t y, uint32_t level) {
  world_list[world_main].dungeon[y][x].light = (world_list[world_main].dungeon[y][x].light & ~0xFFu) | level;
}

// A plain walker facing right at x on the fixture ground, wandering and awake, no idle sound.
unit *walker(float x = 60.5f) {
  MonsterWorld::row(fixture_plain_class).idle_sound = -1;
  unit *m = MonsterWorld::make(fixture_plain_class, x);
  EXPECT_NE(m, nullptr);
  m->forces = {1.0f, 0.0f};
  // facing.y holds the vertical speed, negative upwards. It starts at 0 so that a hop or a fall
  // seen later comes from the step under test.
  m->facing.y = 0.0f;
  MonsterWorld::mcd(m)->attack_timer = 0;
  // 0.0625 is a sixteenth of a tile and is exact in binary floating point, so repeated steps add
  // no rounding error of their own.
  monster_set_velocity(m, 0.0625f);
  m->unit_mode = monster_mode_wander;
  MonsterWorld::mcd(m)->flags |= monster_flags_aggravated;
  return m;
}

// ---- movement -----------------------------------------------------------------------------------

struct walk_case {
  const char *what;
  // Lambdas without captures convert to this plain function pointer. A layout can therefore call
  // the helpers above but cannot use locals of the test.
  void (*tiles)();
  float vertical_speed;  // after one walking step
  int32_t mode;          // after it
};

// The walker stands in column 60 with its feet in row 99, and column 61 is the one each case
// changes. One solid tile there gives a hop, two give a jump, and a wall up to row 85 makes it
// give up and idle.
TEST_F(Movement, a_walker_hops_jumps_crosses_or_gives_up_by_the_tiles_ahead) {
  const walk_case cases[] = {
      {"level ground: walks on", [] {}, 0.0f, monster_mode_wander},
      {"one-tile step: hop", [] { solid(61, 99); }, -0.15f, monster_mode_wander},
      {"two-tile step: jump", [] { solid(61, 99), solid(61, 98); }, -0.25f, monster_mode_wander},
      {"one-column hole: walked across",
       [] {
         for (int32_t y = 100; y <= 110; y++) open(61, y);
       },
       0.0f, monster_mode_wander},
      {"a wall: idles",
       [] {
         for (int32_t y = 85; y <= 99; y++) solid(61, y);
       },
       0.0f, monster_mode_idle},
  };
  for (const walk_case &c : cases) {
    SCOPED_TRACE(c.what);
    // Layouts stay in the map from case to case. ground puts back the floor rows that the hole
    // removed, and the loop clears the steps and walls above them.
    ground(surface_row_top, surface_row_top + 10);
    for (int32_t y = 80; y < surface_row_top; y++)
      for (int32_t x = 55; x < 70; x++) open(x, y);
    c.tiles();
    unit *m = walker();
    const float x0 = m->position.x;
    monster_walk_forward(m);
    EXPECT_FLOAT_EQ(m->facing.y, c.vertical_speed);
    EXPECT_EQ(m->unit_mode, c.mode);
    // The bit test binds tighter than the logical and, so this reads: where no vertical speed is
    // expected, the walker must not be airborne. For the hole that means it does not start to
    // fall.
    EXPECT_FALSE(m->flags & unit_flag_airborne && c.vertical_speed == 0.0f);
    if (c.mode == monster_mode_wander) {
      EXPECT_GT(m->position.x, x0);
    }
    monster_delete(m);
    destroy_monsters();
  }
}

TEST_F(Movement, an_idle_monster_in_the_next_column_blocks_like_a_two_tile_wall) {
  unit *m = walker(60.5f);
  unit *other = make(fixture_plain_class, 61.5f);
  other->unit_mode = monster_mode_idle;
  // get_surroundings fills the shared array monster_surroundings, with the row first and the
  // column ahead second. Bit 0x2 marks a place taken by a monster.
  get_surroundings(m);
  EXPECT_EQ(monster_surroundings[5][1] & 0x2, 0x2);  // the feet row of the next column
  EXPECT_EQ(monster_surroundings[4][1] & 0x2, 0x2);  // and the row above
  EXPECT_EQ(monster_surroundings[5][0] & 0x2, 0);    // the asker itself does not count
  other->unit_mode = monster_mode_wander;
  // The array is a snapshot, so it must be filled again after the neighbour's mode changes. A
  // wandering neighbour no longer blocks, which shows that its mode counts and not just its place.
  get_surroundings(m);
  EXPECT_EQ(monster_surroundings[5][1] & 0x2, 0);
}

// A wall walker 1.0 wide and 1.25 high (taller than a tile) walking right along a corridor two rows
// high towards a wall: it climbs the wall until its head meets the corridor's ceiling, turns onto
// the ceiling and walks back. At no step may its feet stand in a solid tile.
TEST_F(Movement, a_tall_wall_walker_climbing_into_a_low_ceiling_stays_out_of_the_floor) {
  constexpr int32_t wall_walker_class = 9;
  row(wall_walker_class).world_width = 1.0f;
  row(wall_walker_class).world_height = 1.25f;
  for (int32_t x = 50; x <= 64; x++) solid(x, 97);  // the ceiling; the floor is the fixture's row 100
  solid(64, 98), solid(64, 99);                     // the wall ahead
  unit *m = make(wall_walker_class, 61.5f);
  ASSERT_NE(m, nullptr);
  m->forces = {1.0f, 0.0f};
  // These latch: a state seen once stays noted, because the walker leaves the wall and the ceiling
  // again within the 1000 steps.
  bool climbed = false, on_ceiling = false;
  for (int32_t step = 0; step < 1000; step++) {
    SCOPED_TRACE(step);
    monster_wall_move_forward(m);
    // State 4 is the climb up the wall and state 5 the walk along the ceiling.
    climbed = climbed || mcd(m)->wall_walk_state == 4;
    on_ceiling = on_ceiling || mcd(m)->wall_walk_state == 5;
    const int32_t x = (int32_t)std::floor(m->position.x), y = (int32_t)std::floor(m->position.y);
    // A fatal check stops at the first bad step, and the trace above names it. Later steps would
    // start from a wrong position and tell nothing.
    ASSERT_FALSE(world_list[world_main].dungeon[y][x].flags & dbits_collide)
        << "feet at (" << m->position.x << ", " << m->position.y << ")";
    // position.y is at the feet, so subtracting the height gives the head. The ceiling fills row
    // 97 and ends at 98. With a height of 1.25 the feet must therefore stay at 99.25 or below that
    // on the screen.
    ASSERT_GE(m->position.y - m->height, 98.0f);  // the head stays under the ceiling
  }
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(on_ceiling);
}

TEST_F(Movement, the_wander_beat_turns_at_its_ends_across_the_seam) {
  unit *m = walker(1.5f);
  mcd(m)->spawn_tile_x = 510;
  mcd(m)->wander_range = 3;
  monster_check_wander_range(m);  // 510 + 3 wraps to column 1
  EXPECT_EQ(m->unit_mode, monster_mode_idle);
  // The first check left the monster idle, so it has to wander again before the second one can
  // show anything. Column 2 is one past the end of the beat and does not trigger a turn.
  m->unit_mode = monster_mode_wander;
  m->position.x = 2.5f;
  monster_check_wander_range(m);
  EXPECT_EQ(m->unit_mode, monster_mode_wander);
}

// ---- targets, sight and attacks ---------------------------------------------------------------

TEST_F(Behaviour, an_unseen_target_is_kept_for_60_steps_and_dropped_at_61) {
  unit *player = make_player(2, 0, 10, 70.5f);
  // The wall in column 65 reaches from row 80 down to the ground and stands between the monster at
  // 60.5 and the player at 70.5, so each check below finds the target hidden.
  for (int32_t y = 80; y < surface_row_top; y++) solid(65, y);
  unit *m = walker(60.5f);
  mcd(m)->target_id = player->id;
  m->unit_mode = monster_mode_seeking;
  // Each unseen check adds one to lost_sight_timer. After 60 the target is still held, and the
  // 61st drops it and sends the monster idle.
  for (int32_t i = 0; i < 60; i++) monster_confirm_target(m);
  EXPECT_EQ(mcd(m)->target_id, player->id);
  EXPECT_EQ(mcd(m)->lost_sight_timer, 60);
  monster_confirm_target(m);
  EXPECT_EQ(mcd(m)->target_id, invalid_id);
  EXPECT_EQ(m->unit_mode, monster_mode_idle);
  // in sight again the count starts over
  open(65, 99), open(65, 98), open(65, 97), open(65, 96);
  mcd(m)->target_id = player->id;
  // At 60 one more unseen check would drop the target. The cleared rows give a free line again, so
  // the same call resets the count instead.
  mcd(m)->lost_sight_timer = 60;
  EXPECT_TRUE(monster_can_see_target(m, player));
  monster_confirm_target(m);
  EXPECT_EQ(mcd(m)->lost_sight_timer, 0);
}

TEST_F(Behaviour, reach_is_measured_across_the_wrap_seam) {
  unit *player = make_player(2, 0, 10, 2.5f);
  row(fixture_plain_class).atk_range = 3.0f;
  unit *m = walker(510.5f);  // dx 4 wrapped, not -508; reach 0.4 + 3
  mcd(m)->target_id = player->id;
  EXPECT_FALSE(monster_attempt_attack(m, mcd(m), player));
  // The wrapped distance is 4. A reach of 0.4 + 3 = 3.4 was too short; 0.4 + 4 = 4.4 is enough.
  row(fixture_plain_class).atk_range = 4.0f;
  // It is turned away first, so the check on forces.x below proves that the attack itself turns
  // it. Going by the plain difference of -508 it would have stayed facing left.
  m->forces.x = -1.0f;
  EXPECT_TRUE(monster_attempt_attack(m, mcd(m), player));
  EXPECT_EQ(m->unit_mode, monster_mode_attack);
  EXPECT_EQ(m->forces.x, 1.0f);  // faces the target the short way
  EXPECT_EQ(m->facing.x, 0.0f);
}

TEST_F(Behaviour, no_attack_while_the_timer_runs_and_the_delay_keeps_its_floor) {
  unit *player = make_player(2, 0, 10, 61.5f);
  unit *m = walker(60.5f);
  // The player is one tile away, so it is the running timer that refuses the attack here.
  mcd(m)->attack_timer = 1;
  EXPECT_FALSE(monster_attempt_attack(m, mcd(m), player));
  struct delay_case {
    int32_t rate, modifier, expected;
  };
  // A positive modifier shortens the delay and a negative one lengthens it: 30 at -100 is 30 x 200
  // / 100 = 60. At 100 and at 500 the delay stops at 3, a tenth of the rate. 5 at 90 would come to
  // half a step but gives 2, as does a rate of 0.
  const delay_case cases[] = {{30, 0, 30}, {30, 100, 3}, {30, 500, 3}, {30, -100, 60}, {5, 90, 2}, {0, 0, 2}};
  for (const delay_case &c : cases) {
    mcd(m)->attack_rate = c.rate;
    m->stats.rate_modifier = c.modifier;
    monster_set_attack_delay(m);
    EXPECT_EQ(mcd(m)->attack_timer, c.expected) << c.rate << " " << c.modifier;
  }
}

TEST_F(Behaviour, an_idle_monster_that_finds_a_target_leaves_idle_in_the_same_step) {
  unit *player = make_player(2, 0, 10, 66.5f);
  unit *m = walker(60.5f);
  m->unit_mode = monster_mode_idle;
  m->forces.x = -1.0f;
  // With 200 steps still to idle, leaving the mode can come from the found target alone and not
  // from the timer running out.
  mcd(m)->idle_timer = 200;
  monster_do_idle(m);
  EXPECT_EQ(mcd(m)->target_id, player->id);
  EXPECT_EQ(m->unit_mode, mcd(m)->seek_mode);
  EXPECT_EQ(m->forces.x, 1.0f);
  EXPECT_EQ(mcd(m)->idle_timer, 0);
}

TEST_F(Behaviour, the_idle_time_and_the_target_come_from_the_scripted_draws) {
  unit *a = make_player(2, 0, 10, 64.5f);
  unit *b = make_player(2, 0, 10, 56.5f);
  unit *m = walker(60.5f);
  // script sets up the draw that comes next by a condition on its value. The idle time is 60 plus
  // the remainder by 241, so remainder 240 gives 300 and remainder 0 gives 60.
  script({[](int r) { return r % 241 == 240; }});
  monster_start_idle(m);
  EXPECT_EQ(mcd(m)->idle_timer, 300);
  script({[](int r) { return r % 241 == 0; }});
  monster_start_idle(m);
  EXPECT_EQ(mcd(m)->idle_timer, 60);
  uint32_t picked[2];
  for (int k = 0; k < 2; k++) {
    // The target is cleared so that each pass chooses afresh. The players stand 4 columns to
    // either side, and a single draw decides between them by its remainder by 2.
    mcd(m)->target_id = invalid_id;
    script({[k](int r) { return r % 2 == k; }});
    EXPECT_EQ(draws_of([&] { monster_check_for_target(m); }), 1);
    picked[k] = mcd(m)->target_id;
  }
  EXPECT_NE(picked[0], picked[1]);
  // Either order of the two players is accepted. What counts is that the two remainders lead to
  // different players and that both are among the candidates.
  EXPECT_TRUE((picked[0] == a->id || picked[0] == b->id) && (picked[1] == a->id || picked[1] == b->id));
  // a target known: a fixed half second and no draw
  EXPECT_EQ(draws_of([&] { monster_start_idle(m); }), 0);
  EXPECT_EQ(mcd(m)->idle_timer, 30);
}

TEST_F(Behaviour, a_melee_swing_hurts_only_the_target_and_only_with_an_enemy_in_the_box) {
  unit *player = make_player(2, 0, 10, 66.5f);
  unit *m = walker(60.5f);
  row(fixture_plain_class).atk_range = 1.0f;
  mcd(m)->target_id = player->id;
  const int32_t hp = player->stats.hit_points;
  monster_make_melee_attack(m);  // the target is 6 tiles away, the box around x 61.5 is empty
  EXPECT_EQ(player->stats.hit_points, hp);
  // At 62.0 the player is inside the box in front of the walker, where the first swing found
  // nobody. dungeon_move_unit follows the change of position made by hand, before the next swing
  // searches the box.
  player->position.x = 62.0f;
  dungeon_move_unit(player);
  monster_make_melee_attack(m);
  EXPECT_LT(player->stats.hit_points, hp);
}

// ---- the dispatch ---------------------------------------------------------------------------------

TEST_F(Dispatch, every_mode_steps_without_harm_and_unknown_modes_do_nothing) {
  make_player(2, 0, 10, 90.5f);
  // The range runs on past the named modes, so numbers without a behaviour reach the dispatch as
  // well. 27 and 52 lie inside the range but are expected to do nothing either.
  for (int32_t mode = 0; mode < 60; mode++) {
    SCOPED_TRACE(mode);
    // A fresh walker for each mode keeps the timers and position left by one mode out of the next.
    unit *m = walker(60.5f);
    m->unit_mode = mode;
    for (int32_t i = 0; i < 5; i++) monster_process(m);
    if (mode == 27 || mode == 52 || mode >= num_monster_modes) {
      EXPECT_EQ(m->unit_mode, mode);
      EXPECT_FLOAT_EQ(m->position.x, 60.5f);
    }
    monster_delete(m);
    destroy_monsters();
  }
}

TEST_F(Dispatch, the_attack_hits_on_its_frame_and_returns_to_seeking_with_a_new_delay) {
  unit *player = make_player(2, 0, 10, 61.5f);
  unit *m = walker(60.5f);
  row(fixture_plain_class).atk_range = 1.0f;
  mcd(m)->target_id = player->id;
  m->unit_mode = monster_mode_seeking;
  const int32_t hp = player->stats.hit_points;
  // One step is enough to go from seeking to attacking: the target is one tile away and the attack
  // timer is 0. This step is not counted in steps below.
  monster_process(m);
  ASSERT_EQ(m->unit_mode, monster_mode_attack);
  int32_t steps = 0;
  while (m->unit_mode == monster_mode_attack && steps < 100) {
    monster_process(m);
    steps++;
  }
  EXPECT_EQ(m->unit_mode, monster_mode_seeking);
  EXPECT_EQ(steps, 4 * 8 - 1);  // four frames of 8 steps, ended on the last frame's last step
  EXPECT_LT(player->stats.hit_points, hp);
  // With no rate modifier the new delay equals the rate. It is loaded on the step that ends the
  // attack and has not begun to count down.
  EXPECT_EQ(mcd(m)->attack_timer, mcd(m)->attack_rate);
}

TEST_F(Dispatch, a_dead_target_player_sends_the_seeker_idle) {
  unit *player = make_player(2, 0, 10, 70.5f);
  unit *m = walker(60.5f);
  mcd(m)->target_id = player->id;
  m->unit_mode = monster_mode_seeking;
  // The player stays in the world with 0 hit points, so the target id still leads to a unit; the
  // seeker must drop it because it is dead.
  player->stats.hit_points = 0;
  monster_process(m);
  EXPECT_EQ(mcd(m)->target_id, invalid_id);
  EXPECT_EQ(m->unit_mode, monster_mode_idle);
}

TEST_F(Dispatch, the_class_regeneration_never_divides_by_a_missing_rate) {
  unit *m = walker(60.5f);
  struct regen_case {
    int32_t rate, next_interval;
  };
  // The next interval is 60 divided by the rate, in whole steps: 60 / 20 = 3 and 60 / 7 = 8. Rates
  // of 0 and -5 must give 0 without a division.
  for (const regen_case c : {regen_case{0, 0}, regen_case{-5, 0}, regen_case{20, 3}, regen_case{7, 8}}) {
    SCOPED_TRACE(c.rate);
    row(fixture_plain_class).regen_per_sec = c.rate;
    m->stats.hit_points = mcd(m)->max_hit_points - 10;
    mcd(m)->regen_interval = 1;  // a timer that runs out now (a loaded record)
    monster_process(m);
    // The timer that was already running still heals its one point, even when the class has no
    // rate. The rate decides just what is loaded next.
    EXPECT_EQ(m->stats.hit_points, mcd(m)->max_hit_points - 9);
    EXPECT_EQ(mcd(m)->regen_interval, c.next_interval);
  }
}

// The first step runs the timer from 1 to 0 and leaves the flag set; the next step finds the timer
// at 0 and clears the flag.
TEST_F(Dispatch, the_hit_flash_stays_one_step_after_its_timer_ran_out) {
  unit *m = walker(60.5f);
  m->flags |= unit_flag_hit_flash;
  mcd(m)->hit_flash_ticks = 1;
  monster_process(m);
  EXPECT_TRUE(m->flags & unit_flag_hit_flash);
  monster_process(m);
  EXPECT_FALSE(m->flags & unit_flag_hit_flash);
}

// ---- waking by drawing ------------------------------------------------------------------------------

struct snapshot {
  vector2d position;
  int32_t mode, frame, idle_timer;
  uint32_t target;
  // The floats are compared exactly on purpose: the same seed and the same drawn frames must
  // repeat a run to the last bit, and a tolerance would hide a small drift.
  bool operator==(const snapshot &o) const {
    return position.x == o.position.x && position.y == o.position.y && mode == o.mode && frame == o.frame &&
           idle_timer == o.idle_timer && target == o.target;
  }
};

// Plays 400 steps of one monster and returns its end state. The seed is set before the monster is
// made, so the draws of its creation repeat as well.
snapshot run(const std::vector<int32_t> &draw_frames, uint32_t seed) {
  MonsterWorld::row(fixture_plain_class).idle_sound = -1;
  kvt_srand(seed);
  unit *m = MonsterWorld::make(fixture_plain_class, 60.5f);
  // Without this flag the monster sleeps until monster_draw sets it, so draw_frames decides when
  // it starts to act.
  MonsterWorld::mcd(m)->flags &= ~monster_flags_aggravated;
  for (int32_t step = 0; step < 400; step++) {
    // Drawing comes before the step of the same number, so a monster drawn on frame 3 already acts
    // in step 3.
    for (int32_t f : draw_frames)
      if (f == step) monster_draw(world_main, m, false);
    monster_process(m);
  }
  // The values are copied out before the deletion, since the slot must not be read once
  // destroy_monsters has freed it.
  const snapshot s{m->position, m->unit_mode, m->anim_frame, MonsterWorld::mcd(m)->idle_timer,
                   MonsterWorld::mcd(m)->target_id};
  monster_delete(m);
  destroy_monsters();
  return s;
}

TEST_F(Drawing, a_monster_acts_only_after_it_was_drawn_and_alike_for_alike_frames) {
  make_player(2, 0, 10, 100.5f);
  unit *m = make(fixture_plain_class, 60.5f);
  mcd(m)->flags &= ~monster_flags_aggravated;
  mcd(m)->idle_timer = 5;
  const int32_t frame = m->anim_frame, delay = m->anim_delay;
  // 20 steps would use up the idle time of 5 four times over. The unchanged timer, frame and frame
  // delay show that a sleeping monster does not even animate.
  for (int32_t i = 0; i < 20; i++) monster_process(m);
  EXPECT_EQ(m->unit_mode, monster_mode_idle);
  EXPECT_EQ(mcd(m)->idle_timer, 5);
  EXPECT_EQ(m->anim_frame, frame);
  EXPECT_EQ(m->anim_delay, delay);
  monster_draw(world_main, m, false);
  EXPECT_TRUE(mcd(m)->flags & monster_flags_aggravated);
  monster_process(m);
  EXPECT_EQ(mcd(m)->idle_timer, 4);
  monster_delete(m);
  destroy_monsters();

  const snapshot a = run({3, 50}, 7);
  const snapshot b = run({3, 50}, 7);
  EXPECT_TRUE(a == b);
  // This run has the same seed but is never drawn. It must end differently from the drawn runs and
  // still stand where it was made.
  const snapshot never = run({}, 7);
  EXPECT_FALSE(a == never);
  EXPECT_FLOAT_EQ(never.position.x, 60.5f);
}

TEST_F(Drawing, light_status_and_flash_decide_the_colour) {
  unit *m = make(fixture_plain_class, 60.5f);
  // Without the wand flag the draw gives the body alone, so vertex 0 belongs to the body.
  m->flags &= ~unit_flag_wand;
  for (int32_t y = 95; y <= 100; y++) set_light(60, y, 0);
  monster_draw(world_main, m, false);
  EXPECT_EQ(num_monster_verts, 0);  // dark: not drawn
  monster_draw(world_main, m, true);
  // Six vertices are the two triangles of one quad. The count is still 6 after further draws, so
  // the quads do not pile up and vertex 0 is always the latest one.
  ASSERT_EQ(num_monster_verts, 6);
  EXPECT_EQ(monster_vertices[0].colour, 0xFF600000u);  // infrared: dark red
  m->flags |= unit_flag_ghost;
  monster_draw(world_main, m, false);
  EXPECT_EQ(num_monster_verts, 6);  // seen in the dark at light 32
  m->flags &= ~unit_flag_ghost;
  for (int32_t y = 95; y <= 100; y++) set_light(60, y, 200);
  m->stats.status_flags = unit_status_stunned;
  monster_draw(world_main, m, false);
  EXPECT_EQ(monster_vertices[0].colour, 0xFF00FFFFu);
  EXPECT_EQ(monster_vertices[0].blendweight, 0.0f);
  m->stats.status_flags = unit_status_poisoned;
  monster_draw(world_main, m, false);
  // At light 200 the channels come to 200 x 60 >> 8 = 46, 200 x 128 >> 8 = 100 and 200 x 62 >> 8 =
  // 48, which makes 0xFF2E6430.
  EXPECT_EQ(monster_vertices[0].colour,
            0xFF000000u | (((200u * 60) >> 8) & 0x3F) << 16 | (((200u * 128) >> 8) & 0x7F) << 8 | ((200u * 62) >> 8));
  EXPECT_EQ(monster_vertices[0].blendweight, 0.75f);
  m->flags |= unit_flag_hit_flash;
  monster_draw(world_main, m, false);
  // The poison is still set here, so white with no blend weight shows that the flash overrides a
  // status tint.
  EXPECT_EQ(monster_vertices[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(monster_vertices[0].blendweight, 0.0f);
  // the body quad: 4 x 4 from the feet up, mirrored when it looks left
  EXPECT_FLOAT_EQ(monster_vertices[0].y, m->position.y - 4.0f);
  EXPECT_FLOAT_EQ(monster_vertices[1].y, m->position.y);
  const float u_right = monster_vertices[0].u;
  // Turning the monster swaps the texture's left and right edges, so the same corner gets another
  // u.
  m->forces.x = -m->forces.x;
  monster_draw(world_main, m, false);
  EXPECT_NE(monster_vertices[0].u, u_right);
  // a hidden monster wakes but draws nothing
  mcd(m)->flags = (mcd(m)->flags & ~monster_flags_aggravated) | monster_flags_unselectable;
  monster_draw(world_main, m, false);
  EXPECT_TRUE(mcd(m)->flags & monster_flags_aggravated);
}

// Each status tint at light 200: channels (200 x factor) >> 8 within their masks; of the first
// four bits the last set wins, then 0x10's cyan silhouette, then 0x800's tint over it.
TEST_F(Drawing, each_status_bit_tints_by_its_row) {
  unit *m = make(fixture_plain_class, 60.5f);
  m->flags &= ~unit_flag_wand;
  for (int32_t y = 95; y <= 100; y++) set_light(60, y, 200);
  struct tint_case {
    uint32_t status, colour;
    float weight;
  };
  // The last rows combine bits. 0x3 takes the colour of 0x2 and 0x9 that of 0x8. 0x14 turns cyan
  // with weight 0 in spite of 0x4. 0x810 takes the colour of 0x800 but keeps the weight 0 that
  // came with 0x10.
  const tint_case cases[] = {
      {0x1, 0xFF2E6430u, 0.75f}, {0x2, 0xFF2CAEABu, 0.75f},   {0x4, 0xFFA28022u, 0.75f},
      {0x8, 0xFF356DC0u, 0.75f}, {0x800, 0xFFC7B86Eu, 0.75f}, {0x3, 0xFF2CAEABu, 0.75f},
      {0x9, 0xFF356DC0u, 0.75f}, {0x14, 0xFF00FFFFu, 0.0f},   {0x810, 0xFFC7B86Eu, 0.0f},
  };
  for (const tint_case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status);
    m->stats.status_flags = c.status;
    monster_draw(world_main, m, false);
    ASSERT_EQ(num_monster_verts, 6);
    EXPECT_EQ(monster_vertices[0].colour, c.colour);
    EXPECT_EQ(monster_vertices[0].blendweight, c.weight);
  }
  // At full light the shock's red (68) shows its mask 0x7F.
  for (int32_t y = 95; y <= 100; y++) set_light(60, y, 255);
  // At light 200 the red was 53, which would also fit a mask of 0x3F. At 255 it is 68, or 0x44,
  // and the narrower mask would cut it to 4.
  m->stats.status_flags = 0x8;
  monster_draw(world_main, m, false);
  EXPECT_EQ(monster_vertices[0].colour, 0xFF448BF5u);
}

// The wand's end for ranged shots: the pivot ((rotate_x - 16) / 8 + 1/16 ahead of the view x,
// (rotate_y - 32) / 8 + 1/16 from the feet) plus ((wand_end - rotate) / 8 + 1/16 on each axis)
// turned by the aim's angle.
TEST_F(Drawing, the_wand_end_lies_its_offset_from_the_pivot_turned_by_the_aim) {
  // These values give a pivot of (20 - 16) / 8 + 1/16 = 0.5625 and (24 - 32) / 8 + 1/16 = -0.9375.
  // The end lies (30 - 20) / 8 + 1/16 = 1.3125 and (26 - 24) / 8 + 1/16 = 0.3125 from it before
  // turning.
  row(fixture_plain_class).rotate_x = 20.0f;
  row(fixture_plain_class).rotate_y = 24.0f;
  row(fixture_plain_class).wand_end_x = 30.0f;
  row(fixture_plain_class).wand_end_y = 26.0f;
  unit *m = make(fixture_plain_class, 60.5f);
  for (int32_t y = 95; y <= 100; y++) set_light(60, y, 200);
  m->flags |= unit_flag_wand;
  struct wand_case {
    float facing;
    vector2d aim, end;  // the end relative to (view x, feet)
  };
  // A quarter turn takes (1.3125, 0.3125) to (-0.3125, 1.3125), as in the second row. In the third
  // the half turn negates both parts, and looking left also mirrors the pivot's x to -0.5625.
  const wand_case cases[] = {
      {1.0f, {1.0f, 0.0f}, {0.5625f + 1.3125f, -0.9375f + 0.3125f}},
      {1.0f, {0.0f, 1.0f}, {0.5625f - 0.3125f, -0.9375f + 1.3125f}},
      {-1.0f, {-1.0f, 0.0f}, {-0.5625f - 1.3125f, -0.9375f - 0.3125f}},
  };
  for (const wand_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.facing << " " << c.aim.x << "," << c.aim.y);
    m->forces.x = c.facing;
    mcd(m)->wand_direction = c.aim;
    // The end of the wand is worked out while drawing, so the monster has to be lit and drawn
    // again after each change of aim.
    monster_draw(world_main, m, false);
    EXPECT_NEAR(mcd(m)->end_of_wand.x - dungeon_wrap_view_x(m->position.x), c.end.x, 1e-5f);
    EXPECT_NEAR(mcd(m)->end_of_wand.y - m->position.y, c.end.y, 1e-5f);
  }
}

// Offers three vertices more than the array holds. The count must stop at max_monster_verts,
// because a further write would land behind the array.
TEST_F(Drawing, the_769th_vertex_is_dropped) {
  num_monster_verts = 0;
  for (int i = 0; i < max_monster_verts + 3; i++) add_monster_vert(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(num_monster_verts, max_monster_verts);
}

// ---- unique colours -----------------------------------------------------------------------------------

TEST(UniqueColours, hue_shift_goldens) {
  // Grey and black have no hue, so any angle leaves them as they are. The saturated colours move
  // by thirds of the circle: red by 120 is green and by 240 blue, with the alpha byte kept.
  EXPECT_EQ(color_shift_hue(0xFF808080u, 77.0f), 0xFF808080u);
  EXPECT_EQ(color_shift_hue(0xFFFF0000u, 120.0f), 0xFF00FF00u);
  EXPECT_EQ(color_shift_hue(0x80FF0000u, 240.0f), 0x800000FFu);
  // Blue sits at 240 degrees, so 120 more comes to 360 and has to wrap round to red.
  EXPECT_EQ(color_shift_hue(0xFF0000FFu, 120.0f), 0xFFFF0000u);
  EXPECT_EQ(color_shift_hue(0xFF000000u, 90.0f), 0xFF000000u);
}

TEST_F(Drawing, unique_slots_beyond_the_nineteenth_are_refused_without_a_draw) {
  // Slots run from 0 to 18, so 19 is the first one refused and -1 checks the lower end. No draw
  // may be spent, or a refused slot would shift the random numbers that follow.
  for (int32_t slot : {19, 20, 40, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(draws_of([&] { create_unique_texture(slot, fixture_plain_class); }), 0);
  }
  for (const unique_monster_gfx_data &g : unique_gfx) EXPECT_EQ(g.texture_data, nullptr);
}
}  // namespace

namespace {
TEST_F(Behaviour, only_split_screen_seekers_drop_a_target_they_cannot_see) {
  // Both passes set up the same scene, and the number of local players is all that differs. One
  // hidden step makes the seeker drop its target and idle with two players, while with one it goes
  // on seeking.
  for (int32_t players : {1, 2}) {
    SCOPED_TRACE(players);
    num_local_players = players;
    unit *player = make_player(2, 0, 10, 60.5f, 89.9999f);  // straight above, beyond a ceiling
    // The ceiling in row 94 lies between the player's feet near row 90 and the monster on the
    // ground, and reaches five columns to either side.
    for (int32_t x = 55; x < 66; x++) solid(x, 94);
    unit *m = walker(60.5f);
    mcd(m)->target_id = player->id;
    m->unit_mode = monster_mode_seeking;
    monster_do_seeking(m);
    EXPECT_EQ(mcd(m)->target_id, players == 2 ? invalid_id : player->id);
    EXPECT_EQ(m->unit_mode, players == 2 ? monster_mode_idle : monster_mode_seeking);
    monster_delete(m);
    destroy_monsters();
  }
}
}  // namespace

// ---- the boss bar and the hover popup --------------------------------------------------------------

TEST_F(Drawing, a_boss_in_view_shows_the_bar_until_the_next_frame_starts_and_the_last_drawn_wins) {
  make_player(2, 0, 10, 100.5f);
  unit *a = make(fixture_plain_class, 60.5f);
  unit *b = make(fixture_plain_class, 64.5f);
  for (unit *m : {a, b}) {
    mcd(m)->flags |= monster_flags_boss;
    mcd(m)->max_hit_points = 200;
  }
  a->stats.hit_points = 50;
  b->stats.hit_points = 150;
  // A reference and not a copy, so each check below reads what the latest draw or reset has left.
  const boss_bar_caption_data &bar = boss_bar_caption[0];
  monsters_reset_vertices();
  EXPECT_EQ(bar.boss_bar_shown, 0);
  monster_draw(world_main, a, false);
  EXPECT_EQ(bar.boss_bar_shown, 1);
  // 50 of 200 hit points are 25 percent. The second boss has 150 of 200, and its 75 replaces this
  // value, as it is drawn later.
  EXPECT_EQ(bar.boss_bar_percent, 25);
  monster_draw(world_main, b, false);
  EXPECT_EQ(bar.boss_bar_percent, 75);
  // Starting a new frame takes the bar down, and a boss has to be drawn again to bring it back.
  monsters_reset_vertices();
  EXPECT_EQ(bar.boss_bar_shown, 0);
  // an ordinary monster never shows it
  mcd(a)->flags &= ~monster_flags_boss;
  monster_draw(world_main, a, false);
  EXPECT_EQ(bar.boss_bar_shown, 0);
}

// Copies by the stored length and does not look for a terminator. Each character is narrowed to
// char, which is enough for the digits and percent signs the tests compare.
std::string popup_text(int32_t line) {
  std::string s;
  for (int32_t i = 0; i < popup_lines[line].text.length; i++) s += (char)popup_lines[line].text.text[i];
  return s;
}

// The size is compared first because the subtraction is unsigned: with a text shorter than the
// ending it would wrap to a huge start position.
bool ends_with(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(Drawing, the_popup_colours_the_level_by_the_gap_and_tells_the_experience_share) {
  make_player(2, 0, 10, 100.5f);
  struct popup_case {
    int32_t monster_level;
    uint32_t level_colour;
    const char *share;  // the end of the share line, null when there is none
  };
  const popup_case cases[] = {
      {20, 0xFF00FF00u, nullptr},                            // within ten levels: green, no share
      {1, 0xFF00FF00u, nullptr},  {25, 0xFFFFFF00u, "25%"},  // 15 above: x = 5 x (30 - 15) = 75, yellow, 100 - x
      {36, 0xFFFFFF00u, "80%"},                              // 26 above: x = 20
      {38, 0xFFFF0000u, "90%"},                              // 28 above: x = 10 is below 11: red, 90
      {60, 0xFFFF0000u, "90%"},                              // far above: x negative, still 90
  };
  for (const popup_case &c : cases) {
    unit *m = make(fixture_plain_class, 60.5f, c.monster_level);
    // The level is written again after make, so the gap to the level 10 player is exactly the one
    // in the table.
    m->level = c.monster_level;
    monster_set_popup(m);
    ASSERT_GE(num_popup_lines, 3) << c.monster_level;
    EXPECT_EQ(popup_lines[0].popup_line_colour, 0xFFFFFFFFu);
    EXPECT_EQ(popup_lines[1].popup_line_colour, c.level_colour) << c.monster_level;
    // The number stands at the end of the line, so the check does not depend on the label before
    // it.
    EXPECT_TRUE(ends_with(popup_text(1), std::to_string(c.monster_level))) << popup_text(1);
    if (c.share) {
      EXPECT_EQ(popup_lines[3].popup_line_colour, c.level_colour);
      EXPECT_TRUE(ends_with(popup_text(3), c.share)) << c.monster_level << ": " << popup_text(3);
    }
    EXPECT_EQ(popup_buffers[0].popup_active, 1);
    monster_delete(m);
  }
  // The loop only flags its monsters, and this one call frees them all.
  destroy_monsters();
}

TEST_F(Drawing, a_far_lower_monster_gives_less_and_health_nightmare_and_affix_lines_follow) {
  make_player(2, 0, 40, 100.5f);
  unit *m = make(fixture_plain_class, 60.5f, 28);
  m->level = 28;  // 12 below: y = 80, yellow, 20 %
  monster_set_popup(m);
  ASSERT_GE(num_popup_lines, 5);
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFFFFFF00u);
  EXPECT_TRUE(ends_with(popup_text(3), "20%")) << popup_text(3);
  m->level = 5;  // 35 below: nothing left to share, red
  m->stats.hit_points = 0;
  // Clears the nightmare field, writes 3 into it from bit 8 up, and marks the monster unique, so
  // that both extra lines appear in the popup.
  mcd(m)->flags = (mcd(m)->flags & ~monster_flags_nightmare) | (3u << 8) | monster_flags_unique;
  mcd(m)->unique_power = 2;
  monster_set_popup(m);
  // The list has to be this long before lines are read back from its end. With fewer than three
  // lines the indices below would be negative.
  ASSERT_GE(num_popup_lines, 6);
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFFFF0000u);
  EXPECT_TRUE(ends_with(popup_text(3), "100%")) << popup_text(3);
  // health never shows below 1 %; then the nightmare buff and the unique affix in red
  const int32_t n = num_popup_lines;
  // rfind with start position 0 tests for a prefix. With 0 hit points the share would be 0
  // percent, yet the line must begin with 1%. Health, nightmare and affix are the last three
  // lines, so they are counted from the end.
  EXPECT_EQ(popup_text(n - 3).rfind("1% ", 0), 0u) << popup_text(n - 3);
  EXPECT_EQ(popup_lines[n - 2].popup_line_colour, 0xFFFF0000u);
  EXPECT_EQ(popup_lines[n - 1].popup_line_colour, 0xFFFF0000u);
  monster_delete(m);
  destroy_monsters();
}
