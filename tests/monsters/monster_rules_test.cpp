// Boss set-ups, targets and hits, death with experience and drops, and spawning.
#include <cmath>
#include <functional>
#include <set>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_die.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_spawn.h"
#include "monsters/monster_defs.h"
#include "monsters/monster_fixture.h"
#include "monsters/monster_records.h"
#include "player/g_player_quests.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"

namespace {
using Bosses = MonsterWorld;
using Targets = MonsterWorld;
using Death = MonsterWorld;
using Spawning = MonsterWorld;

// Follows one link field from monster to monster until invalid_id. The limit of 100 ends a chain
// that loops back on itself, which then shows as a length of 100 instead of a hang.
int32_t chain_length(uint32_t first, int32_t slot) {
  int32_t n = 0;
  for (uint32_t id = first; id != invalid_id && n < 100; n++)
    id = MonsterWorld::mcd(unit_from_id(id))->boss_dwords[slot];
  return n;
}

// Solid flags (no tile id) over every column of rows y0..y1 of world 0.
void block_rows(int32_t y0, int32_t y1) {
  // The flag is added with an or, so the tiles keep their other flags and count as solid without
  // being given a tile.
  for (int32_t y = y0; y <= y1; y++)
    for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[y][x].flags |= dbits_collide;
}

// ---- bosses -------------------------------------------------------------------------------------

TEST_F(Bosses, boss4_has_twenty_inner_and_twenty_eight_outer_eyes) {
  // Several seeds show that the eye counts do not hang on the random draws made during the set-up.
  for (uint32_t seed : {1u, 2u, 3u}) {
    kvt_srand(seed);
    unit *boss = make(39, 200.5f, 30);
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(mcd(boss)->flags & monster_flags_boss);
    // The boss holds the heads of two separate chains: the inner eyes link through field 0 and the
    // outer ones through field 1, so each chain is walked with its own slot number.
    EXPECT_EQ(chain_length(mcd(boss)->boss_dwords[0], 0), 20);
    EXPECT_EQ(chain_length(mcd(boss)->boss_dwords[1], 1), 28);
    EXPECT_EQ(mcd(boss)->boss_ints[0], 1080);
    unit *eye = unit_from_id(mcd(boss)->boss_dwords[0]);
    EXPECT_EQ(eye->unit_class, 40);
    EXPECT_EQ(eye->level, 30);
    EXPECT_TRUE(mcd(eye)->flags & monster_flags_no_hp_bar);
    monster_delete(boss);
  }
}

TEST_F(Bosses, boss5_eyes_by_difficulty) {
  for (int32_t difficulty : {0, 2}) {
    SCOPED_TRACE(difficulty);
    game_globals.difficulty = difficulty;
    unit *boss = make(50, 200.5f, 30);
    ASSERT_NE(boss, nullptr);
    std::vector<float> angles;
    // Field 0 of the boss starts the chain and field 0 of each eye continues it, while field 1 of
    // an eye points back to the boss.
    for (uint32_t id = mcd(boss)->boss_dwords[0]; id != invalid_id; id = mcd(unit_from_id(id))->boss_dwords[0]) {
      unit *eye = unit_from_id(id);
      EXPECT_EQ(mcd(eye)->boss_dwords[1], boss->id);
      EXPECT_GE(mcd(eye)->boss_ints[0], 1);
      // Inserting at the front turns the chain round, so angles[0] belongs to the eye at its far
      // end, where the angles begin.
      angles.insert(angles.begin(), mcd(eye)->boss_floats[0]);
    }
    ASSERT_EQ(angles.size(), difficulty == 0 ? 4u : 8u);
    // Four eyes start an eighth of a turn round and stand a quarter turn apart, so the last is at
    // 0.785 + 3 x 1.571 = 5.498; eight eyes start at angle 0.
    EXPECT_FLOAT_EQ(angles[0], difficulty == 0 ? 0.7853981f : 0.0f);
    if (difficulty == 0) {
      EXPECT_NEAR(angles[3], 0.7853981f + 3 * 1.5707963f, 1e-5);
    }
  }
}

TEST_F(Bosses, the_snake_list_holds_127_entries_after_200_additions) {
  unit *m = make(2);
  monster_custom_data *r = mcd(m);
  // Fields 0, 1 and 2 are the write index, the index of the oldest entry and the count of a ring;
  // all three start at zero so the arithmetic below holds.
  r->boss_ints[0] = r->boss_ints[1] = r->boss_ints[2] = 0;
  for (int32_t i = 0; i < 200; i++) boss3_add_to_snake_list(m, {(float)i, 0.0f});
  // The count stops at 127, one short of the 128 positions the index runs through. Of the values 0
  // to 199 the last 127 are 73 to 199, and the write index has gone round once to 200 - 128 = 72.
  EXPECT_EQ(r->boss_ints[2], 127);
  EXPECT_EQ(r->boss_ints[0], 200 & 127);
  EXPECT_EQ(r->snake_list[r->boss_ints[1]].x, 73.0f);  // the oldest of the 127 kept
}

TEST_F(Bosses, a_boss5_eye_whose_goal_is_its_offset_stands_still_for_one_step) {
  unit *boss = make(50, 200.5f, 30);
  unit *eye = unit_from_id(mcd(boss)->boss_dwords[0]);
  // Both draws are fixed at the middle of their 10000 values, which puts the goal at offset zero.
  // With the eye's offset zeroed as well there is no distance to cover, and the step must come out
  // as plain zeros with a count of 1, not as a division by zero.
  script({[](int r) { return r % 10000 == 5000; }, [](int r) { return r % 10000 == 5000; }});
  mcd(eye)->boss_vectors[1] = {0.0f, 0.0f};
  boss5eye_wiggle_dest(eye);
  EXPECT_EQ(mcd(eye)->boss_vectors[0].x, 0.0f);
  EXPECT_EQ(mcd(eye)->boss_vectors[0].y, 0.0f);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 1);
}

TEST_F(Bosses, a_miniboss_has_an_invulnerable_heart) {
  unit *boss = make(64, 200.5f, 30);
  ASSERT_NE(boss, nullptr);
  unit *heart = unit_from_id(mcd(boss)->boss_dwords[0]);
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->unit_class, 65);
  // Boss and heart hold each other's id in the same field, so either can be reached from the
  // other.
  EXPECT_EQ(mcd(heart)->boss_dwords[0], boss->id);
  EXPECT_TRUE(heart->stats.attribute_flags & 0x400);
  EXPECT_TRUE(mcd(heart)->base_stats.attribute_flags & 0x400);
  // The boss's death must both lift the heart's protection and cut its link, or the heart would
  // stay unkillable and keep the id of a dead unit.
  monster_die(boss->id, invalid_id, false);
  EXPECT_FALSE(heart->stats.attribute_flags & 0x400);
  EXPECT_EQ(mcd(heart)->boss_dwords[0], invalid_id);
}

// A boss's death fades its music out slowly with nothing after it: a playing track from full
// volume, one still fading in from where it is; silence and other tracks are left alone.
TEST_F(Bosses, a_bosss_death_fades_the_boss_music_out) {
  struct music_case {
    int32_t id, mode;
    int32_t mode_after;
    float volume_after, step_after;
  };
  // The volume is 0.3 before each death, so 0.8 in the first row shows that a playing track is put
  // back to full before it fades. The third row is already fading out and still gets the slower
  // step 0.005; the last two must come through with 0.3 and 0.02 untouched.
  const music_case cases[] = {
      {88, music_mode_playing, music_mode_fade_out, 0.8f, 0.005f},
      {88, music_mode_fade_in, music_mode_fade_out, 0.3f, 0.005f},
      {88, music_mode_fade_out, music_mode_fade_out, 0.3f, 0.005f},
      {88, music_mode_silence, music_mode_silence, 0.3f, 0.02f},
      {30, music_mode_playing, music_mode_playing, 0.3f, 0.02f},
  };
  for (const music_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " in mode " << c.mode);
    unit *boss = make(15, 200.5f, 30);  // the beholder
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(mcd(boss)->flags & monster_flags_boss);
    // The music state is written after the boss is made, so that whatever its creation does to the
    // music cannot reach the checks.
    music_id = c.id;
    music_mode = c.mode;
    music_volume = 0.3f;
    music_fade_step = 0.02f;
    next_music_id = 88;
    monster_die(boss->id, invalid_id, false);
    EXPECT_EQ(music_mode, c.mode_after);
    EXPECT_FLOAT_EQ(music_volume, c.volume_after);
    EXPECT_FLOAT_EQ(music_fade_step, c.step_after);
    // The mode alone cannot tell whether the death acted, since the third case goes from fade-out
    // to fade-out. An unchanged step of 0.02 marks the cases left alone, and those must keep the
    // queued track 88.
    EXPECT_EQ(next_music_id, c.mode_after == c.mode && c.step_after == 0.02f ? 88 : -1);
    // Clears out the dead boss before the next case makes another at the same place.
    destroy_monsters();
  }
  // The music variables are globals that outlive the test, so they are put back to silence.
  music_id = next_music_id = -1;
  music_mode = music_mode_silence;
}

// Hearts found on the inactive list carry the boss's id in the same field as active ones.
TEST_F(Bosses, the_badlands_boss_takes_four_hearts_from_both_lists_and_stands_below_its_room) {
  // There is one room, and its bounds reach down to row 95; the boss is made inside it at 210.5,
  // 80.5.
  rlg_data.num_rooms = 1;
  dungeon_rooms[0] = dungeon_room{};
  dungeon_rooms[0].bounds = ibox{{180, 60}, {240, 95}};
  for (int32_t y = 0; y < 130; y++)
    for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[y][x].room_id = invalid_id;
  // The ids of the surrounding tiles were cleared first, so the room's rectangle is the one area
  // that leads to room 0.
  dungeon_set_room_id(world_main, dungeon_rooms[0].bounds, 0);
  std::vector<unit *> hearts;
  for (int32_t i = 0; i < 4; i++) hearts.push_back(make(65, 190.5f + 2 * i));
  // Hearts 1 and 2 are moved by hand, leaving two on each list. Each is taken off the active list
  // before it joins the other, so that it is never on both.
  monster_remove_active_list(hearts[1]);
  monster_add_inactive_list(hearts[1]);
  monster_remove_active_list(hearts[2]);
  monster_add_inactive_list(hearts[2]);
  unit *boss = make(monster_type_badlands_boss, 210.5f, 30, 80.5f);
  ASSERT_NE(boss, nullptr);
  // A set is compared because the order in which the two lists are searched does not matter, only
  // that the four hearts are the ones taken.
  std::set<uint32_t> taken(mcd(boss)->boss_dwords, mcd(boss)->boss_dwords + 4);
  for (unit *h : hearts) {
    EXPECT_TRUE(taken.count(h->id)) << h->id;
    EXPECT_EQ(mcd(h)->boss_dwords[1], boss->id);
  }
  EXPECT_EQ(mcd(boss)->boss_dwords[4], 0u);
  // The boss was made at row 80.5 but has to end at 99.9999, which is measured from the room's
  // lower bound of 95 and not from the position asked for.
  EXPECT_FLOAT_EQ(boss->position.y, 95.0f + 4.0f + 1.0f - 0.0001f);
  EXPECT_TRUE(boss->stats.attribute_flags & 0x400);
}

// ---- targets and hits -----------------------------------------------------------------------------

TEST_F(Targets, the_nearer_player_within_24_rows_becomes_the_target) {
  num_local_players = 2;
  // This player is 10 columns and 10 rows from the monster, about 14 tiles away; the other is
  // straight above it but 30 rows up, beyond the limit of 24.
  unit *near = make_player(2, 0, 10, 70.5f, 89.9999f);
  unit *far = make_player(2, 0, 10, 60.5f, 69.9999f);
  unit *m = make(fixture_plain_class, 60.5f);
  EXPECT_TRUE(monster_find_target(m));
  EXPECT_EQ(mcd(m)->target_id, near->id);
  // The old target is cleared so that the next search starts afresh and does not depend on how a
  // held target is checked.
  mcd(m)->target_id = invalid_id;
  near->world_id = world_secret;  // only the far one is left: it is taken at any distance
  EXPECT_TRUE(monster_find_target(m));
  EXPECT_EQ(mcd(m)->target_id, far->id);
  far->world_id = world_secret;  // a target in another world is dropped
  EXPECT_FALSE(monster_find_target(m));
  EXPECT_EQ(mcd(m)->target_id, invalid_id);
}

// Of two players the one 24 rows away still counts and one 25 rows away does not, however near.
TEST_F(Targets, a_player_25_rows_away_is_no_candidate) {
  num_local_players = 2;
  // The rows decide before the distance does: this player is 20 columns and 24 rows away, about 31
  // tiles, and still wins over the one at 25 tiles straight above.
  unit *at_24 = make_player(2, 0, 10, 80.5f, 75.9999f);
  unit *at_25 = make_player(2, 0, 10, 60.5f, 74.9999f);
  unit *m = make(fixture_plain_class, 60.5f);
  EXPECT_TRUE(monster_find_target(m));
  EXPECT_EQ(mcd(m)->target_id, at_24->id);
  (void)at_25;
}

// A hit plays sound 27 at the monster when asked, and nothing otherwise.
TEST_F(Targets, a_hit_plays_its_sound_when_asked) {
  unit *m = make(fixture_plain_class, 60.5f);
  for (bool sound : {true, false}) {
    // The record is a global that gathers sounds from everything run so far, so it is emptied just
    // before the call under test.
    world_sounds.clear();
    monster_get_hit(m, sound);
    EXPECT_EQ(world_sounds, sound ? std::vector<uint32_t>{27} : std::vector<uint32_t>{}) << sound;
  }
}

// A knocked-back walker moves 0.3 a step away from its player, 0.5 while pushed.
TEST_F(Targets, a_knockback_moves_three_tenths_or_half_a_tile_while_pushed) {
  unit *player = make_player(2, 0, 10, 58.5f, 99.9999f);
  for (const auto &c : {std::pair<uint32_t, float>{0u, 0.3f}, {unit_status_pushed, 0.5f}}) {
    unit *m = make(2, 60.5f);
    m->stats.status_flags = c.first;
    monster_start_knockback(m, player);
    // The position is read after the knockback has been started, so the difference is the travel
    // of a single step. The player stands on the left, which makes it positive.
    const float x = m->position.x;
    monster_knockback(m);
    EXPECT_NEAR(m->position.x - x, c.second, 1e-5f) << c.first;
    // The monster is removed and freed before the next case, so both are measured from column 60.5
    // with no other monster there.
    monster_delete(m);
    destroy_monsters();
  }
}

TEST_F(Targets, distances_wrap_at_the_world_seam) {
  num_local_players = 2;
  unit *across = make_player(2, 0, 10, 510.5f, 99.9999f);
  // This player is 10 columns away without crossing the seam, so a search using plain subtraction
  // would choose it over the one at 510.5.
  unit *inside = make_player(2, 0, 10, 12.5f, 99.9999f);
  unit *m = make(fixture_plain_class, 2.5f);
  EXPECT_TRUE(monster_find_target(m));
  EXPECT_EQ(mcd(m)->target_id, across->id);  // 4 columns away, not 508
  (void)inside;
}

TEST_F(Targets, a_hit_aggravates_flashes_seeks_and_shows_the_bar) {
  unit *player = make_player(2, 0, 10, 64.5f, 99.9999f);
  unit *m = make(fixture_plain_class, 60.5f);
  monster_get_hit(m, true);
  EXPECT_TRUE(mcd(m)->flags & monster_flags_aggravated);
  EXPECT_TRUE(m->flags & unit_flag_hit_flash);
  EXPECT_EQ(mcd(m)->hit_flash_ticks, 3);
  EXPECT_EQ(mcd(m)->target_id, player->id);
  EXPECT_EQ(m->unit_mode, mcd(m)->seek_mode);
  // The player is at 64.5, to the right of the monster, so the force towards it is positive.
  EXPECT_EQ(m->forces.x, 1.0f);
  EXPECT_EQ(mcd(m)->hp_bar_ticks, 120);
  // half health: a coloured bar 0.625 wide, the dark bar 0.625 to its right
  m->stats.hit_points = mcd(m)->max_hit_points / 2;
  monster_update_hp_bar_particles(m);
  EXPECT_FLOAT_EQ(mcd(m)->hp_bar_black_position.x - mcd(m)->hp_bar_position.x, 0.625f);
  EXPECT_FLOAT_EQ(mcd(m)->hp_bar_position.x, 60.5f - 0.625f);
}

// The hit-point bar: a coloured stretch 1.0 wide in 0xFF800000 over a dark stretch of width 0 in
// 0xFF200000, both 0.2 high, unlit, drawn at depth 1.5.
TEST_F(Targets, the_hit_point_bar_is_two_plain_particles_of_its_colours) {
  unit *m = make(fixture_plain_class, 60.5f);
  monster_get_hit(m, false);
  // The ids are used as indexes into the particle array just below, so an invalid one has to end
  // the test here.
  ASSERT_NE(mcd(m)->hp_bar, invalid_id);
  ASSERT_NE(mcd(m)->hp_bar_black, invalid_id);
  const particle_data &bar = particles[mcd(m)->hp_bar], &dark = particles[mcd(m)->hp_bar_black];
  EXPECT_EQ(bar.color, 0xFF800000u);
  EXPECT_EQ(dark.color, 0xFF200000u);
  EXPECT_FLOAT_EQ(bar.height, 0.2f);
  EXPECT_FLOAT_EQ(dark.height, 0.2f);
  EXPECT_TRUE(bar.unlit && dark.unlit);
}

TEST_F(Targets, an_invulnerable_monster_shows_no_flash_but_its_bar) {
  unit *m = make(fixture_plain_class, 60.5f);
  // 0x400 is the invulnerability bit the boss hearts carry too. It stops the flash but not the
  // bar, which still gets its 120 ticks.
  m->stats.attribute_flags |= 0x400;
  monster_get_hit(m, false);
  EXPECT_FALSE(m->flags & unit_flag_hit_flash);
  EXPECT_EQ(mcd(m)->hit_flash_ticks, 0);
  EXPECT_EQ(mcd(m)->hp_bar_ticks, 120);
}

TEST_F(Targets, healing) {
  unit *m = make(fixture_plain_class);
  mcd(m)->max_hit_points = 50;
  m->stats.hit_points = 10;
  // One percent of 50 is only half a point, yet a whole point must be healed; zero percent heals
  // nothing.
  monster_heal_percent(m->id, 1);
  EXPECT_EQ(m->stats.hit_points, 11);
  monster_heal_percent(m->id, 0);
  EXPECT_EQ(m->stats.hit_points, 11);
  // 11 + 100 would pass the maximum, so the result is held at 50.
  monster_heal_amount(m, 100);
  EXPECT_EQ(m->stats.hit_points, 50);
}

TEST_F(Targets, a_knocked_back_flier_moves_away_along_both_axes_a_walker_only_sideways) {
  unit *player = make_player(2, 0, 10, 58.5f, 99.9999f);
  unit *walker = make(2, 60.5f);
  // The row is changed before the monster is made, so that it is a flier from its creation on.
  row(3).flies = 1;
  // Rows count downward, so at 95.0 the flier is above the player at 99.9999, and moving away from
  // it means a smaller y.
  unit *flier = make(3, 60.5f, 10, 95.0f);
  ASSERT_TRUE(walker && flier);
  for (unit *m : {walker, flier}) {
    monster_start_knockback(m, player);
    const vector2d before = m->position;
    monster_knockback(m);
    EXPECT_GT(m->position.x, before.x);
    if (m == flier)
      EXPECT_LT(m->position.y, before.y);
    else
      EXPECT_FLOAT_EQ(m->position.y, before.y);
  }
}

TEST_F(Targets, a_fall_a_knockback_and_a_drop_off_a_wall_show_the_held_falling_cell) {
  unit *player = make_player(2, 0, 10, 58.5f, 99.9999f);
  struct {
    const char *path;
    float y;
    std::function<void(unit *)> run;
  } cases[] = {
      {"fall", 95.0f, [](unit *m) { monster_fall(m); }},
      {"wall drop", 95.0f,
       [](unit *m) {
         mcd(m)->flags |= monster_flags_wall_walker;
         mcd(m)->wall_walk_state = 0;
         monster_wall_fall(m, 0, 1);  // its floor went away
       }},
      {"knockback", fixture_ground_y,
       [player](unit *m) {
         monster_start_knockback(m, player);
         monster_knockback(m);
       }},
  };
  for (const auto &c : cases) {
    unit *m = make(2, 60.5f, 10, c.y);
    ASSERT_NE(m, nullptr) << c.path;
    // Starting from the standing animation makes sure that the falling cell seen afterwards was
    // set by the route itself.
    unit_set_animation(m, &monster_anim_stand);
    c.run(m);
    ASSERT_NE(m->anim, nullptr) << c.path;
    EXPECT_EQ(m->anim->num_frames, 1) << c.path;
    EXPECT_EQ(m->anim->frame[0], 3) << c.path;
    EXPECT_EQ(m->anim->rate, 1000) << c.path;
    EXPECT_EQ(m->anim_rate, 1000) << c.path;
  }
}

TEST_F(Targets, a_yanked_monster_ending_inside_rock_is_lifted_out_and_falls) {
  unit *m = make(2, 60.5f);
  m->stats.status_flags |= unit_status_yanked;
  const vector2d point{50.5f, 99.0f};
  monster_start_yanked(m, &point);
  EXPECT_TRUE(m->flags & unit_flag_ghost);
  // The pull covers 10 columns and 0.9999 rows, about 10.05 tiles, and is spread over 15 steps,
  // which gives roughly 0.67 a step.
  EXPECT_FLOAT_EQ(mcd(m)->yank_speed, std::sqrt(100.0f + 0.9999f * 0.9999f) / 15.0f);
  // The ghost flag lets a pulled monster end up inside solid tiles. The ground begins at row 100,
  // so the end of the pull has to bring it back into row 99 and take the flag off.
  m->position.y = 101.5f;  // pulled into the ground
  monster_end_yanked(m);
  EXPECT_LT(m->position.y, 100.0f);
  EXPECT_GT(m->position.y, 99.0f);
  EXPECT_FALSE(m->flags & unit_flag_ghost);
}

TEST_F(Targets, spreading_skips_the_already_poisoned_and_the_immune) {
  unit *source = make(2, 60.5f);
  unit *poisoned = make(2, 60.6f), *immune = make(2, 60.7f), *clean = make(2, 60.8f);
  // Only the status bit is set, with no debuff behind it, so finding no debuff of type 40 on this
  // monster later proves that the spread passed it over.
  poisoned->stats.status_flags |= unit_status_poisoned;
  immune->flags |= unit_flag_no_splash;
  spread_status(source, unit_status_poisoned, 40);
  EXPECT_NE(unit_find_buffdebuff_type(clean, 40), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(poisoned, 40), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(immune, 40), invalid_id);
}

// ---- death ------------------------------------------------------------------------------------------

TEST_F(Death, the_experience_test_by_level_gap) {
  unit *player = make_player(2, 0, 50);
  struct {
    int32_t level;
    bool gives;
  } cases[] = {{31, true}, {30, false}, {70, true}};
  // Against a player of level 50 a monster 19 levels lower still gives experience and one 20 lower
  // does not, while 20 levels higher is no bar.
  for (const auto &c : cases) {
    unit *m = make(fixture_plain_class, 60.5f, c.level);
    EXPECT_EQ(monster_will_give_exp(m, player), c.gives) << c.level;
  }
  row(fixture_plain_class).gives_exp = 0;
  // Level 60 is well within the allowed gap, so the refusal can come only from the row's flag. The
  // next line keeps the flag and takes away the player instead.
  EXPECT_FALSE(monster_will_give_exp(make(fixture_plain_class, 62.5f, 60), player));
  EXPECT_FALSE(monster_will_give_exp(make(2, 64.5f, 60), nullptr));
}

TEST_F(Death, a_kill_hands_the_rows_experience_to_the_players_and_deletes_the_monster) {
  num_local_players = 2;
  unit *player = make_player(2, 0, 10);
  // The partner stands 30 columns from the monster and did not strike the blow, yet has to receive
  // the same share as the killer.
  unit *partner = make_player(2, 0, 10, 90.5f);
  for (unit *p : {player, partner}) player_set_quest_state(p, 3, quest_state_finished);
  const uint64_t before = pcd(player)->experience, partner_before = pcd(partner)->experience;
  unit *m = make(2, 60.5f, 10);
  monster_die(m->id, player->id, false);
  // xp_per_mob of row 10 (1000), shared by two players as (2 + 1) / 2 each
  EXPECT_EQ(pcd(player)->experience - before, 1500u);
  EXPECT_EQ(pcd(partner)->experience - partner_before, 1500u);
  // Death only marks the monster and puts it on the delete list; it is freed later by
  // destroy_monsters, which is why its fields can still be read here.
  EXPECT_TRUE(m->flags & unit_flag_delete);
  EXPECT_EQ(monster_delete_list, m);
  EXPECT_EQ(m->unit_mode, 27);
}

TEST_F(Death, a_level_without_its_scaling_row_still_dies_whole) {
  // The scaling table ends at level 110, so the lookup for level 150 fails its index check. That
  // has to be logged without cutting the death short, or the monster would stay half dead and
  // never reach the delete list.
  unit *m = make(2, 60.5f, 150);
  std::string log = logged_asserts([&] { monster_die(m->id, invalid_id, false); });
  EXPECT_NE(log.find("index < num_scaling_definitions"), std::string::npos);
  EXPECT_TRUE(m->flags & unit_flag_delete);
  EXPECT_EQ(monster_delete_list, m);
  destroy_monsters();
  EXPECT_EQ(live_units(unit_type_monster), 0);
}

// The treasure roll reports the table's empty answer, which shows that the roll was made.
TEST_F(Death, drop_rate_zero_never_rolls_and_a_hundred_always_does) {
  for (int32_t rate : {0, 100}) {
    row(fixture_plain_class).drop_rate = rate;
    // Both ends of the range are tried over twenty seeds, since a comparison off by one would show
    // only for the odd draw.
    for (uint32_t seed = 1; seed <= 20; seed++) {
      kvt_srand(seed);
      unit *m = make(fixture_plain_class, 60.5f, 10);
      std::string log = logged_asserts([&] { monster_die(m->id, invalid_id, false); });
      EXPECT_EQ(log.find("ic != invalid_id") != std::string::npos, rate == 100) << rate << " " << seed;
    }
  }
}

TEST_F(Death, boss4_eyes_go_dormant_and_the_boss_takes_them_along) {
  unit *boss = make(39, 200.5f, 30);
  unit *eye = unit_from_id(mcd(boss)->boss_dwords[0]);
  monster_die(eye->id, invalid_id, false);
  // A dead eye is not deleted: it stays in the boss's chain with no hit points, no collision shape
  // and a count of 1800, and cannot be selected.
  EXPECT_FALSE(eye->flags & unit_flag_delete);
  EXPECT_EQ(eye->stats.hit_points, 0);
  EXPECT_TRUE(mcd(eye)->flags & monster_flags_unselectable);
  EXPECT_EQ(eye->collision_shape, unit_collision_shape_none);
  EXPECT_EQ(mcd(eye)->boss_ints[0], 1800);
  monster_die(boss->id, invalid_id, false);
  int32_t deleted = 0;
  for (unit *m = monster_delete_list; m; m = m->type_next) deleted += m->unit_class == 40;
  // All 20 + 28 eyes must go with the boss, including the one already dormant, so the search
  // through the chains may not skip eyes without hit points.
  EXPECT_EQ(deleted, 48);
  EXPECT_EQ(num_active_monsters, 0);
}

TEST_F(Death, the_heart_boss_takes_its_remaining_eyes_along_without_rewards) {
  unit *heart = make(21, 200.5f, 30);
  unit *eye_a = make(22, 196.5f, 30), *eye_b = make(22, 204.5f, 30);
  // The links are set by hand in fields 1 and 3, with gaps around them, so the heart has to go
  // through all five fields and pass over the empty ones.
  mcd(heart)->boss_dwords[1] = eye_a->id;
  mcd(heart)->boss_dwords[3] = eye_b->id;
  mcd(eye_a)->boss_dwords[0] = mcd(eye_b)->boss_dwords[0] = heart->id;
  // The eye's field 0 leads back to the heart, which is how its death finds the field to clear;
  // without that the heart would later try to kill an eye already dead.
  monster_die(eye_a->id, invalid_id, false);  // an eye's own death frees its slot in the heart
  EXPECT_EQ(mcd(heart)->boss_dwords[1], invalid_id);
  EXPECT_TRUE(mcd(heart)->boss_bools[0]);
  monster_die(heart->id, invalid_id, false);
  EXPECT_TRUE(eye_b->flags & unit_flag_delete);
  EXPECT_EQ(eye_b->unit_mode, 27);
  // After the heart's death none of its five links may still name a unit that is about to be
  // freed.
  for (int32_t i = 0; i < 5; i++) EXPECT_EQ(mcd(heart)->boss_dwords[i], invalid_id);
  EXPECT_EQ(num_active_monsters, 0);
}

TEST_F(Death, the_last_invader_ends_the_invasion_once) {
  unit *a = make(2, 60.5f), *b = make(2, 62.5f);
  mcd(a)->flags |= monster_flags_invader;
  mcd(b)->flags |= monster_flags_invader;
  invaders_left = 2;
  monster_die(a->id, invalid_id, false);
  EXPECT_EQ(invaders_left, 1);
  monster_die(b->id, invalid_id, false);
  EXPECT_EQ(invaders_left, 0);
  unit *c = make(2, 64.5f);
  // The count is already 0 when this third invader dies. The death must report that and leave the
  // count alone, since going below zero would upset the next invasion.
  mcd(c)->flags |= monster_flags_invader;
  std::string log = logged_asserts([&] { monster_die(c->id, invalid_id, false); });
  EXPECT_NE(log.find("dungeon_invasion_count > 0"), std::string::npos);
  EXPECT_EQ(invaders_left, 0);
}

TEST_F(Death, a_timed_target_killed_in_the_step_it_appeared_reports_no_division) {
  unit *m = make(44, 60.5f);
  // Field 2 holds the tick of the monster's creation. The clock has not moved since, so the time
  // it lived is 0, and that must not be used as a divisor.
  ASSERT_EQ(mcd(m)->boss_dwords[2], game_tick_count);
  monster_die(m->id, invalid_id, false);
  EXPECT_TRUE(m->flags & unit_flag_delete);
}

// ---- spawning ---------------------------------------------------------------------------------------

TEST_F(Spawning, zone_groups_take_eight_classes_and_a_ninth_ends_the_fill) {
  // Eight classes fill zone 1 exactly, in the order of their rows, so the last place holds class
  // 17.
  for (int32_t c = 10; c < 18; c++) row(c).zone = 1;
  row(20).zone = 0;
  row(21).zone = 3;
  create_main_spawn_groups(0);
  EXPECT_EQ(monster_spawn_groups[world_main][0].num_monster_types, 1);
  EXPECT_EQ(monster_spawn_groups[world_main][1].num_monster_types, 8);
  EXPECT_EQ(monster_spawn_groups[world_main][1].monster_types[7], 17);
  EXPECT_EQ(monster_spawn_groups[world_main][3].num_monster_types, 1);
  // The ninth class breaks off the whole fill. Zone 0 was already finished and keeps its one
  // class, zone 1 is left with a count of 0 although eight classes fitted, and zone 3 is never
  // reached.
  row(18).zone = 1;
  std::string log = logged_asserts([] { create_main_spawn_groups(0); });
  EXPECT_NE(log.find("index < max_monster_types_per_zone"), std::string::npos);
  EXPECT_EQ(monster_spawn_groups[world_main][0].num_monster_types, 1);
  EXPECT_EQ(monster_spawn_groups[world_main][1].num_monster_types, 0);
  EXPECT_EQ(monster_spawn_groups[world_main][3].num_monster_types, 0);
}

TEST_F(Spawning, random_groups_never_repeat_a_class_and_run_dry_with_invalid_ids) {
  // Ten classes can be picked for 6 zones of 4 places each. The 24 places use up all ten and leave
  // 24 - 10 = 14 with -1, but each zone still counts four types.
  for (int32_t c = 30; c < 40; c++) row(c).nightmare = 1;
  std::string log = logged_asserts([] { create_main_spawn_groups(1); });
  EXPECT_NE(log.find("picker_size > 0"), std::string::npos);
  std::set<int32_t> seen;
  int32_t invalid = 0;
  for (int32_t z = 0; z < 6; z++) {
    EXPECT_EQ(monster_spawn_groups[world_main][z].num_monster_types, 4);
    for (int32_t i = 0; i < 4; i++) {
      const int32_t c = monster_spawn_groups[world_main][z].monster_types[i];
      if (c == -1)
        invalid++;
      else
        EXPECT_TRUE(seen.insert(c).second) << c;
    }
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(invalid, 14);
}

TEST_F(Spawning, a_unique_has_three_to_five_minions_of_its_own_class) {
  rlg_data.num_rooms = 1;
  dungeon_rooms[0] = dungeon_room{};
  dungeon_rooms[0].world = world_main;
  std::set<int32_t> counts;
  for (uint32_t seed = 1; seed <= 12; seed++) {
    kvt_srand(seed);
    while (monster_active_list) monster_delete(monster_active_list);
    // The deleted monsters are freed as well, so the active list afterwards holds just the unique
    // and the minions of this seed.
    destroy_monsters();
    // Starting from -1 makes a count that was never written fail the lower bound of 3.
    int32_t n = -1;
    const vector2d at{100.5f, fixture_ground_y};
    // The first argument picks the graphics slot, which the model id 203 confirms, and 12 is the
    // level used for the hit points below.
    const uint32_t id = monster_create_unique_in_room(3, 2, &at, 0, 12, &n);
    unit *u = unit_from_id(id);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->unit_class, fixture_plain_class);  // the only class that can be unique
    EXPECT_EQ(u->model_id, 203u);
    EXPECT_TRUE(mcd(u)->flags & monster_flags_unique);
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 5);
    counts.insert(n);
    // At level 12 this is 100 x 6.5 = 650. A unique has 12 times that, 7800, or 6 times, 3900, if
    // it has a power; its minions have half the unique's factor, 3900 or 1950.
    const int32_t plain = (int32_t)std::floor(100.0f * (1.0f + 0.5f * 11) + 0.5f);
    EXPECT_EQ(mcd(u)->max_hit_points, plain * (mcd(u)->unique_power ? 6 : 12));
    std::vector<unit *> minions;
    for (unit *m = monster_active_list; m; m = m->type_next)
      if (m != u) minions.push_back(m);
    ASSERT_EQ((int32_t)minions.size(), n);
    for (unit *m : minions) {
      EXPECT_EQ(m->unit_class, u->unit_class);
      EXPECT_TRUE(mcd(m)->flags & monster_flags_unique_minion);
      EXPECT_EQ(mcd(m)->name_string_ids[0], mcd(u)->name_string_ids[0]);
      EXPECT_EQ(mcd(m)->name_string_ids[2], 3661u);
      EXPECT_EQ(mcd(m)->unique_power, mcd(u)->unique_power);
      EXPECT_EQ(mcd(m)->max_hit_points, plain * (mcd(u)->unique_power ? 3 : 6));
      const float dx = m->position.x - 100.5f;
      EXPECT_TRUE(dx == -2.0f || dx == 2.0f || dx == -1.0f || dx == 1.0f) << dx;
    }
  }
  // At least two different counts over the twelve seeds show that the number of minions is drawn
  // and not fixed.
  EXPECT_GE(counts.size(), 2u);
}

TEST_F(Spawning, a_night_spawn_takes_the_first_free_spot_and_a_blocked_surface_makes_nothing) {
  corruption_left = 200;
  corruption_right = 220;
  monster_nighttime_spawn();
  ASSERT_EQ(live_units(unit_type_monster), 1);
  unit *m = monster_active_list;
  EXPECT_TRUE(m->unit_class == 0 || m->unit_class == 1 || m->unit_class == 2);
  EXPECT_TRUE(mcd(m)->flags & monster_flags_aggravated);
  // The spawn may lie somewhat outside the corrupted stretch: 8 columns to the left of 200 and up
  // to 7 to the right of 220.
  EXPECT_GE(m->position.x, 192.0f);
  EXPECT_LT(m->position.x, 227.0f);
  EXPECT_EQ(m->level, 3);  // row 99 of 1920 rows over a range of 20: 1, raised to 3
  // Solid tiles in the ten rows above the ground leave no place to stand. Unlike an invasion, a
  // night spawn gives up without logging anything, and the first monster stays the only one.
  block_rows(90, 99);
  std::string log = logged_asserts([] { monster_nighttime_spawn(); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(live_units(unit_type_monster), 1);
}

TEST_F(Spawning, invaders_at_level_80_come_from_their_bracket) {
  corruption_left = 100;
  corruption_right = 180;
  // The invaders take their level from this player, which also decides the bracket their classes
  // come from.
  make_player(2, 0, 80);
  monster_nightime_invasion();
  const int32_t n = live_units(unit_type_monster);
  EXPECT_GE(n, 15);
  EXPECT_LE(n, 20);
  // The global count has to match the monsters really made, because each invader's death lowers it
  // by one and the invasion ends at zero.
  EXPECT_EQ(invaders_left, n);
  std::set<float> columns;
  for (unit *m = monster_active_list; m; m = m->type_next) {
    EXPECT_TRUE(mcd(m)->flags & monster_flags_invader);
    EXPECT_EQ(m->level, 80);
    // New monsters go to the head of the active list, so the one with no successor was made first.
    // It is checked apart because the first attempt draws from a different pair of classes.
    const bool first = m->type_next == nullptr;  // the oldest is the first attempt's
    if (first)
      EXPECT_TRUE(m->unit_class == 5 || m->unit_class == 55) << m->unit_class;
    else
      EXPECT_TRUE(m->unit_class == 11 || m->unit_class == 53 || m->unit_class == 56 || m->unit_class == 6);
    EXPECT_TRUE(columns.insert(m->position.x).second);  // a column is used once
  }
}

TEST_F(Spawning, an_invasion_without_any_spot_reports_and_counts_nothing) {
  corruption_left = 100;
  corruption_right = 180;
  block_rows(2, 99);
  // The count is a global that an earlier test may have left above zero, so it is cleared to make
  // the check below mean something.
  invaders_left = 0;
  std::string log = logged_asserts([] { monster_nightime_invasion(); });
  EXPECT_NE(log.find("invader_count > 0"), std::string::npos);
  EXPECT_EQ(invaders_left, 0);
  EXPECT_EQ(live_units(unit_type_monster), 0);
}

TEST_F(Spawning, a_failed_invader_leaves_no_flagged_uncounted_invaders) {
  corruption_left = 100;
  corruption_right = 180;
  make_player(2, 0, 10);
  // Sheet 5 does not exist, so making either class is refused. The first attempt uses class 5,
  // whose sheet is sound, so the invasion fails with one monster already placed.
  row(11).sprite_sheet = 5;  // the later classes of level 10 cannot be made
  row(6).sprite_sheet = 5;
  std::string log = logged_asserts([] { monster_nightime_invasion(); });
  EXPECT_NE(log.find("sprite_id != invalid_id"), std::string::npos);
  EXPECT_EQ(invaders_left, 0);
  ASSERT_EQ(live_units(unit_type_monster), 1);  // the first attempt's class 5
  // The monster left over must lose its invader flag: the count is 0, and the death of a flagged
  // invader would then hit the check on the invasion count.
  EXPECT_FALSE(mcd(monster_active_list)->flags & monster_flags_invader);
}
}  // namespace
