// The flying kinds on small tile fixtures: bats resting and hanging, wraiths and revenants striking
// and drifting, the wisps' burst at their target, mini wisps, the Halloween and holiday fliers, the
// dungeon flier's seek and the badlands eye.
#include <cmath>

#include "core/gdi_main.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_fliers.h"
#include "monsters/monster_fixture.h"
#include "ui/g_ui_messages.h"
#include "units/g_missiles.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"

namespace {
using Fliers = MonsterWorld;

// Sets both the tile and its collision bit, because the two are stored apart. The dungeon is
// indexed row first, so the call takes (x, y) but the access is [y][x]. Nothing is wrapped or
// clamped here: callers pass columns 0 to 511 and rows inside the map. The tile stays until a test
// clears it.
void solid(int32_t x, int32_t y) {
  world_list[world_main].dungeon[y][x].tile[0] = 1;
  world_list[world_main].dungeon[y][x].flags |= dbits_collide;
}

// An awake flier of a class at (x, y) facing right, no cooldown, in its creation mode.
unit *flier(int32_t monster_class, float x, float y) {
  // This changes the class row and not just this monster, so it holds for later monsters of the
  // class in the same test as well.
  MonsterWorld::row(monster_class).flies = 1;
  MonsterWorld::row(monster_class).idle_sound = -1;
  unit *m = MonsterWorld::make(monster_class, x, 10, y);
  // A fatal ASSERT needs a function that returns void, so this helper, which hands back the
  // monster, uses the recording form.
  EXPECT_NE(m, nullptr);
  m->forces = {1.0f, 0.0f};
  MonsterWorld::mcd(m)->flags |= monster_flags_aggravated;
  MonsterWorld::mcd(m)->attack_timer = 0;
  return m;
}

// Deletion has two stages: a monster is first flagged and its slot is released later by
// destroy_monsters. Tests ask this between the two, while the pointer may still be read.
bool flagged(const unit *m) { return (m->flags & unit_flag_delete) != 0; }

// Searches the message buffers of all clients, but just the first num_messages entries of each.
// Lines left beyond that count are ignored, so setting the count to 0 is enough to empty a buffer
// for a test.
bool message_shown(int32_t string_id) {
  for (const messages_data &client_lines : messages)
    for (int32_t i = 0; i < client_lines.num_messages; i++)
      if (client_lines.message_buffer[i].message_string_id == string_id) return true;
  return false;
}
}  // namespace

// ---- bats ---------------------------------------------------------------------------------------

TEST_F(Fliers, a_bat_rests_only_under_a_ceiling_and_takes_off_for_a_target) {
  // Drives single rest steps with the rest time, the ceiling and a player varied. Of the four
  // cases, a missing ceiling ends the rest at once, even with 50 steps left. Under a ceiling the
  // bat leaves when its time has run out and it has a target; with one of the two missing it hangs
  // on.
  struct rest_case {
    const char *what;
    bool ceiling;
    int32_t rest;
    bool player;
    int32_t mode;   // after one step
    int32_t timer;  // idle_timer after it
  };
  const rest_case cases[] = {
      {"open sky: cleared and off at once", false, 50, false, monster_mode_bat_seek, 0},
      {"under a ceiling: rests on", true, 50, true, monster_mode_bat_rest, 49},
      {"rested out without a target: keeps resting", true, 1, false, monster_mode_bat_rest, 0},
      {"rested out with a target: off", true, 1, true, monster_mode_bat_seek, 0},
  };
  for (const rest_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *player = c.player ? make_player(2, 0, 10, 64.5f) : nullptr;
    unit *bat = flier(25, 60.5f, 95.5f);
    bat->unit_mode = monster_mode_bat_rest;
    mcd(bat)->idle_timer = c.rest;
    // The bat's feet are at 95.5, so the tile goes two rows above the feet row, in the bat's own
    // column.
    if (c.ceiling) solid(60, 93);
    monster_do_bat_rest(bat);
    EXPECT_EQ(bat->unit_mode, c.mode);
    EXPECT_EQ(mcd(bat)->idle_timer, c.timer);
    if (c.mode == monster_mode_bat_seek) {
      // Rows are numbered downwards, so a negative vertical speed climbs. Take-off also draws a
      // flight time from 60 up to but not including 90.
      EXPECT_FLOAT_EQ(mcd(bat)->boss_floats[0], -0.05f);
      EXPECT_GE(mcd(bat)->boss_ints[0], 60);
      EXPECT_LT(mcd(bat)->boss_ints[0], 90);
      EXPECT_EQ(bat->anim, &monster_anim_bat_fly);
    }
    // Of the four cases just the last meets all three conditions. The bat was given no target by
    // hand, so the rest step itself must have found the player.
    if (c.player && c.ceiling && c.rest == 1) {
      EXPECT_EQ(mcd(bat)->target_id, player->id);
    }
    // monster_delete has to come before destroy_monsters, which frees what has been flagged by
    // then. Without the pair the old bat would still be live in the next case.
    monster_delete(bat);
    destroy_monsters();
    // A default location clears the tile and its flags together. A case without a ceiling would
    // otherwise meet the one left by a case before it.
    world_list[world_main].dungeon[93][60] = dungeon_location{};
    if (player) player->world_id = 2;  // out of the next case's sight
  }
}

TEST_F(Fliers, a_climbing_bat_hangs_where_the_ceiling_lets_it_and_turns_where_not) {
  struct hang_case {
    const char *what;
    float height;
    bool hangs;
  };
  const hang_case cases[] = {
      {"tall: a free row above the feet, the ceiling above that", 1.5f, true},
      {"short: the ceiling right above the feet", 0.8f, false},
  };
  for (const hang_case &c : cases) {
    SCOPED_TRACE(c.what);
    // The bat moves sideways while it climbs, so the ceiling spans all 512 columns and it cannot
    // slip past an edge.
    for (int32_t x = 0; x < 512; x++) solid(x, 90);
    row(25).world_height = c.height;
    unit *bat = flier(25, 60.5f, 95.5f);
    bat->unit_mode = monster_mode_bat_seek;
    mcd(bat)->boss_floats[0] = -0.05f;
    mcd(bat)->boss_ints[0] = 100;
    int32_t steps = 0;
    // Hanging ends the loop through the mode and turning ends it through forces.x. The cap of 400
    // makes a bat that does neither fail in the checks below instead of looping forever.
    while (bat->unit_mode == monster_mode_bat_seek && bat->forces.x > 0.0f && steps < 400) {
      monster_do_bat_seek(bat);
      steps++;
    }
    // The ceiling fills row 90, so its underside is at 91 and the feet stop one body height below.
    // The tall bat stops at 92.5: feet in row 92, row 91 free, the ceiling above. The short one
    // stops at 91.8: feet in row 91 with the ceiling directly above.
    EXPECT_NEAR(bat->position.y, 91.0f + c.height, 0.001f);
    if (c.hangs) {
      EXPECT_EQ(bat->unit_mode, monster_mode_bat_rest);
      EXPECT_EQ(mcd(bat)->idle_timer, 60);
      EXPECT_EQ(bat->anim, &monster_anim_bat_hang);
    } else {
      EXPECT_EQ(bat->unit_mode, monster_mode_bat_seek);
      EXPECT_EQ(bat->forces.x, -1.0f);
      EXPECT_FLOAT_EQ(mcd(bat)->boss_floats[0], 0.05f);
      EXPECT_GE(mcd(bat)->boss_ints[0], 60);
      EXPECT_LT(mcd(bat)->boss_ints[0], 90);
    }
    monster_delete(bat);
    destroy_monsters();
  }
}

TEST_F(Fliers, a_descending_bat_climbs_again_when_its_flight_time_is_out_or_the_floor_stops_it) {
  unit *bat = flier(25, 60.5f, 95.5f);
  bat->unit_mode = monster_mode_bat_seek;
  mcd(bat)->boss_floats[0] = 0.05f;
  mcd(bat)->boss_ints[0] = 3;
  // With a flight time of 3, two steps leave 1 and the bat still sinks. The third step brings it
  // to 0 and reverses the vertical speed.
  for (int32_t i = 0; i < 2; i++) monster_do_bat_seek(bat);
  EXPECT_FLOAT_EQ(mcd(bat)->boss_floats[0], 0.05f);
  monster_do_bat_seek(bat);
  EXPECT_FLOAT_EQ(mcd(bat)->boss_floats[0], -0.05f);
  EXPECT_EQ(mcd(bat)->boss_ints[0], 0);
  // on the floor: it cannot sink, so it climbs
  bat->position.y = fixture_ground_y;
  dungeon_move_unit(bat);
  mcd(bat)->boss_floats[0] = 0.05f;
  mcd(bat)->boss_ints[0] = 50;
  monster_do_bat_seek(bat);
  EXPECT_FLOAT_EQ(mcd(bat)->boss_floats[0], -0.05f);
  // The floor turns the bat without using up its flight time: the 50 is unchanged, which tells
  // this turn from the one caused by the timer.
  EXPECT_EQ(mcd(bat)->boss_ints[0], 50);
}

// ---- wisps --------------------------------------------------------------------------------------

TEST_F(Fliers, a_wisp_at_its_target_for_30_steps_bursts_by_its_class) {
  // The test brings its own missile table, since one class bursts into missiles. The array is
  // static and keeps its contents between runs, so the loop resets each row before filling it.
  static missile_definition_data missile_rows[num_missile_types];
  for (missile_definition_data &r : missile_rows) {
    r = missile_definition_data{};
    r.velocity = 0.5f;
    r.collision_radius = 0.25f;
    r.emitter = -1;
  }
  missile_definition_data *saved_rows = missile_definitions;
  const int32_t saved_count = num_missile_definitions;
  missile_definitions = missile_rows;
  num_missile_definitions = num_missile_types;
  // This call follows the swap of the table pointer and count. At the end missiles_free runs while
  // the test's rows are still in place, then the saved table returns and the call is repeated for
  // it.
  missiles_image_init();
  for (int32_t wisp_class : {30, 74}) {
    SCOPED_TRACE(wisp_class);
    unit *player = make_player(2, 0, 10, 70.5f);
    const int32_t hp = player->stats.hit_points;
    unit *wisp = flier(wisp_class, 69.5f, fixture_ground_y);  // at the near point
    EXPECT_EQ(wisp->unit_mode, monster_mode_wisp_seek);
    mcd(wisp)->target_id = player->id;
    mcd(wisp)->attack_timer = 1000;  // no shots in between
    const int32_t missiles = live_units(unit_type_missile);
    // Each step at the target adds one to boss_ints[0]. After 29 steps the wisp is still whole,
    // and the 30th, run inside draws_of, bursts it.
    for (int32_t i = 0; i < 29; i++) monster_do_wisp_seek(wisp);
    EXPECT_FALSE(flagged(wisp));
    EXPECT_EQ(mcd(wisp)->boss_ints[0], 29);
    EXPECT_FLOAT_EQ(wisp->position.x, 69.5f);  // it stays put at the target
    const int draws = draws_of([&] { monster_do_wisp_seek(wisp); });
    EXPECT_TRUE(flagged(wisp));
    EXPECT_EQ(wisp->unit_mode, monster_mode_dead);
    // Class 30 bursts into three missiles and does no harm on the burst step itself. Class 74
    // makes no missile: its own hit points go to 0 and the player is hurt directly.
    if (wisp_class == 30) {
      EXPECT_EQ(live_units(unit_type_missile), missiles + 3);
      EXPECT_EQ(draws, 6);  // two for each missile's direction
      EXPECT_EQ(player->stats.hit_points, hp);
    } else {
      EXPECT_EQ(live_units(unit_type_missile), missiles);
      EXPECT_EQ(wisp->stats.hit_points, 0);
      EXPECT_LT(player->stats.hit_points, hp);
    }
    // No monster_delete is needed here because the burst has already flagged the wisp.
    destroy_monsters();
    player->world_id = 2;
  }
  missiles_free();
  missile_definitions = saved_rows;
  num_missile_definitions = saved_count;
  missiles_image_init();
}

TEST_F(Fliers, a_wisp_away_from_its_target_closes_in_and_drops_a_target_it_cannot_see) {
  unit *player = make_player(2, 0, 10, 70.5f);
  unit *wisp = flier(74, 60.5f, 96.0f);
  mcd(wisp)->target_id = player->id;
  monster_do_wisp_seek(wisp);
  EXPECT_GT(wisp->position.x, 60.5f);
  EXPECT_GT(wisp->position.y, 96.0f);
  // The burst count does not run while the wisp is still on its way; it belongs to the time spent
  // at the target.
  EXPECT_EQ(mcd(wisp)->boss_ints[0], 0);
  player->world_id = 2;  // out of its sight
  monster_do_wisp_seek(wisp);
  EXPECT_EQ(mcd(wisp)->target_id, invalid_id);
}

TEST_F(Fliers, a_mini_wisp_picks_a_point_near_its_target_and_drifts_after_reaching_it) {
  unit *player = make_player(2, 0, 10, 70.5f);
  unit *wisp = flier(34, 60.5f, 96.0f);
  EXPECT_EQ(wisp->unit_mode, monster_mode_mini_wisp_seek);
  mcd(wisp)->target_id = player->id;
  mcd(wisp)->boss_vectors[1] = {200.0f, 96.0f};  // beyond the leash: a new point
  // The step that picks a point costs two draws and does not move the wisp, as the unchanged x
  // below shows. The point lies within 3 of the player on each axis.
  EXPECT_EQ(draws_of([&] { monster_do_mini_wisp_seek(wisp); }), 2);
  const vector2d p = mcd(wisp)->boss_vectors[1];
  EXPECT_LE(std::fabs(p.x - player->position.x), 3.0f);
  EXPECT_LE(std::fabs(p.y - player->position.y), 3.0f);
  EXPECT_FLOAT_EQ(wisp->position.x, 60.5f);
  // it flies to the point and, closer than 0.5, starts a dodge
  int32_t steps = 0;
  // boss_ints[0] is 0 during the approach and holds the remaining dodge steps afterwards, so a
  // value above 0 marks the arrival. The cap ends the loop if the wisp never arrives.
  while (mcd(wisp)->boss_ints[0] == 0 && steps < 200) {
    monster_do_mini_wisp_seek(wisp);
    steps++;
  }
  ASSERT_GT(mcd(wisp)->boss_ints[0], 0);
  EXPECT_LT(mcd(wisp)->boss_ints[0], 60);
  EXPECT_LT(std::hypot(wisp->position.x - p.x, wisp->position.y - p.y), 0.5f);
  const vector2d v = mcd(wisp)->boss_vectors[0];
  const vector2d before = wisp->position;
  monster_do_mini_wisp_seek(wisp);
  // A dodge step moves by the drawn direction times 0.11. The product is formed in double and
  // narrowed before the addition, so that the expected value rounds in the same way.
  EXPECT_FLOAT_EQ(wisp->position.x, before.x + (float)((double)v.x * 0.11));
  EXPECT_FLOAT_EQ(wisp->position.y, before.y + (float)((double)v.y * 0.11));
  // the dodge's last step picks a new point
  mcd(wisp)->boss_ints[0] = 1;
  EXPECT_EQ(draws_of([&] { monster_do_mini_wisp_seek(wisp); }), 2);
  EXPECT_NE(mcd(wisp)->boss_vectors[1].x, p.x);
}

// ---- wraiths, holiday fliers and revenants ------------------------------------------------------

TEST_F(Fliers, a_wraith_flies_through_walls_to_its_target_strikes_and_drifts_away) {
  unit *player = make_player(2, 0, 10, 90.5f);
  row(26).atk_range = 1.0f;
  unit *wraith = flier(26, 60.5f, fixture_ground_y);
  EXPECT_EQ(wraith->unit_mode, monster_mode_wraith_seek);
  mcd(wraith)->target_id = player->id;
  monster_do_wraith_seek(wraith);  // 29 columns from the near point: beyond the leash
  EXPECT_FLOAT_EQ(wraith->position.x, 60.5f);
  player->position.x = 70.5f;
  dungeon_move_unit(player);
  // The wall stands in the column next to the wraith, from row 90 down to the ground, so the way
  // to the player leads straight through it.
  for (int32_t y = 90; y < 100; y++) solid(61, y);
  monster_do_wraith_seek(wraith);
  EXPECT_FLOAT_EQ(wraith->position.x, 60.72f);  // 0.22 through the wall
  while (wraith->unit_mode == monster_mode_wraith_seek && wraith->position.x < 70.0f) monster_do_wraith_seek(wraith);
  EXPECT_EQ(wraith->unit_mode, monster_mode_attack);
  EXPECT_EQ(wraith->anim, &monster_anim_attack);
  const int32_t dodge = mcd(wraith)->boss_ints[0];
  EXPECT_GE(dodge, 60);
  EXPECT_LT(dodge, 90);
  // back from the attack it drifts along the drawn direction
  wraith->unit_mode = monster_mode_wraith_seek;
  const vector2d v = mcd(wraith)->boss_vectors[0];
  const vector2d before = wraith->position;
  monster_do_wraith_seek(wraith);
  EXPECT_FLOAT_EQ(wraith->position.x, before.x + (float)((double)v.x * 0.22));
  EXPECT_FLOAT_EQ(wraith->position.y, before.y + (float)((double)v.y * 0.22));
  EXPECT_EQ(mcd(wraith)->boss_ints[0], dodge - 1);
}

// Follows one wind-up call by call. The first call loads 40 and starts the animation, the next 39
// count down to 1 without harm, and the call after those strikes, starts the cooldown and draws a
// dodge of 30 to 59 steps.
TEST_F(Fliers, a_revenant_winds_up_for_40_steps_then_burns_the_spot_and_drifts) {
  unit *player = make_player(2, 0, 10, 70.5f);
  row(69).atk_range = 1.0f;
  unit *rev = flier(69, 69.5f, fixture_ground_y);
  EXPECT_EQ(rev->unit_mode, 0);
  rev->unit_mode = monster_mode_revenant;
  mcd(rev)->target_id = player->id;
  const int32_t hp = player->stats.hit_points;
  monster_do_revenant(rev);
  EXPECT_EQ(mcd(rev)->boss_ints[1], 40);
  EXPECT_EQ(rev->anim, &monster_anim_windup);
  for (int32_t i = 0; i < 39; i++) monster_do_revenant(rev);
  EXPECT_EQ(mcd(rev)->boss_ints[1], 1);
  EXPECT_EQ(player->stats.hit_points, hp);
  EXPECT_EQ(mcd(rev)->boss_ints[0], 0);
  monster_do_revenant(rev);
  EXPECT_LT(player->stats.hit_points, hp);
  EXPECT_GT(mcd(rev)->attack_timer, 0);
  EXPECT_GE(mcd(rev)->boss_ints[0], 30);
  EXPECT_LT(mcd(rev)->boss_ints[0], 60);
  EXPECT_EQ(rev->anim, &monster_anim_move);
  // the next wind-up ends without a strike while the cooldown runs, the dodge still follows
  mcd(rev)->boss_ints[0] = 0;
  // A count of 1 jumps to the last step of a wind-up. The attack timer still runs from the first
  // strike, so this step must do no damage and yet start a dodge.
  mcd(rev)->boss_ints[1] = 1;
  const int32_t hp2 = player->stats.hit_points;
  monster_do_revenant(rev);
  EXPECT_EQ(player->stats.hit_points, hp2);
  EXPECT_GE(mcd(rev)->boss_ints[0], 30);
}

TEST_F(Fliers, the_holiday_flier_pulses_every_60th_step_and_dodges_in_reach) {
  unit *player = make_player(2, 0, 10, 70.5f);
  row(46).atk_range = 1.0f;
  unit *h = flier(46, 69.5f, fixture_ground_y);
  EXPECT_EQ(h->unit_mode, monster_mode_holiday);
  mcd(h)->target_id = player->id;
  const int32_t hp = player->stats.hit_points;
  // The tick is set by hand because calling the step function alone does not advance it. 61 is no
  // multiple of 60, so no pulse is due; 120 is one.
  game_tick_count = 61;
  monster_do_holiday(h);
  EXPECT_EQ(player->stats.hit_points, hp);
  EXPECT_GE(mcd(h)->boss_ints[0], 30);  // in reach: a dodge, no strike of its own
  EXPECT_LT(mcd(h)->boss_ints[0], 60);
  game_tick_count = 120;
  // The dodge from the first call is still running, so this also shows that the pulse does not
  // wait for it.
  monster_do_holiday(h);
  EXPECT_LT(player->stats.hit_points, hp);
}

// ---- Halloween fliers, dungeon fliers and badlands eyes -----------------------------------------

TEST_F(Fliers, a_halloween_flier_turns_on_its_timer_and_leaves_with_a_message) {
  // Two counters run side by side: boss_dwords[0] is the time left and boss_dwords[1] the time to
  // the next turn. The time left goes 3, 2, 1, 0, and on the third step the flier is flagged and
  // its message shown.
  for (messages_data &client_lines : messages) client_lines.num_messages = 0;
  unit *f = flier(44, 60.5f, 95.5f);
  EXPECT_EQ(f->unit_mode, 0);
  f->unit_mode = monster_mode_halloween;
  mcd(f)->boss_dwords[0] = 3;
  mcd(f)->boss_dwords[1] = 1;
  monster_do_halloween_fly(f);
  EXPECT_GT(f->position.x, 60.5f);  // flew forward before turning
  EXPECT_EQ(f->forces.x, -1.0f);
  EXPECT_GE(mcd(f)->boss_dwords[1], 120u);
  EXPECT_LT(mcd(f)->boss_dwords[1], 300u);
  EXPECT_EQ(mcd(f)->boss_dwords[0], 2u);
  monster_do_halloween_fly(f);
  EXPECT_FALSE(flagged(f));
  EXPECT_FALSE(message_shown(1844));
  monster_do_halloween_fly(f);
  EXPECT_TRUE(flagged(f));
  EXPECT_TRUE(message_shown(1844));
}

TEST_F(Fliers, a_dungeon_flier_gives_up_a_gone_or_far_target_and_shoots_one_in_reach) {
  struct seek_case {
    const char *what;
    float player_x;
    bool gone;
    bool gives_up;
  };
  const seek_case cases[] = {
      {"gone target", 64.5f, true, true},
      {"beyond 384", 81.5f, false, true},  // near point 20 columns and 2 rows away: 404
      {"in reach and seen", 62.5f, false, false},
  };
  // A reach of 3 covers the last case, where the player stands two columns away; ranged_atk makes
  // the attack a shot.
  row(57).atk_range = 3.0f;
  row(57).ranged_atk = 1;
  for (const seek_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *player = make_player(2, 0, 10, c.player_x);
    unit *f = flier(57, 60.5f, fixture_ground_y);
    f->unit_mode = monster_mode_dungeon_fly_seek;
    // In the gone case a real player still stands four columns away. The expected invalid_id shows
    // that the flier does not take that player as a new target in the same step.
    mcd(f)->target_id = c.gone ? 0x3FFEu : player->id;
    monster_do_dungeon_fly_seek(f);
    if (c.gives_up) {
      EXPECT_EQ(mcd(f)->target_id, invalid_id);
      EXPECT_EQ(f->unit_mode, monster_mode_dungeon_fly);
    } else {
      EXPECT_EQ(mcd(f)->target_id, player->id);
      EXPECT_EQ(f->unit_mode, monster_mode_dungeon_fly_seek);
      // A running attack timer is the trace of the shot: flier set it to 0, so this step must have
      // started it.
      EXPECT_GT(mcd(f)->attack_timer, 0);
    }
    monster_delete(f);
    destroy_monsters();
    player->world_id = 2;
  }
}

TEST_F(Fliers, the_badlands_eye_digs_ahead_when_its_timer_runs_out) {
  unit *player = make_player(2, 0, 10, 70.5f);
  unit *eye = flier(66, 60.5f, 95.5f);
  EXPECT_EQ(eye->unit_mode, 0);
  eye->unit_mode = monster_mode_badlands_eye;
  mcd(eye)->target_id = player->id;
  // The long cooldown keeps shots out of the two steps, which leaves the movement and the dig
  // timer to be seen.
  mcd(eye)->attack_timer = 1000;
  mcd(eye)->boss_ints[0] = 2;
  monster_do_badlands_eye(eye);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 1);
  EXPECT_GT(eye->position.x, 60.5f);  // farther than 2 from the near point: it closes in
  monster_do_badlands_eye(eye);
  // The timer goes from 2 to 1 and then runs out. The second step loads a new one of 7 to 16
  // steps.
  EXPECT_GE(mcd(eye)->boss_ints[0], 7);
  EXPECT_LT(mcd(eye)->boss_ints[0], 17);
}
