// Missiles: creation and refusals, the flight and its life, walls, units, piercing, bouncing,
// area blasts and their draws, hatching, removal, the save part with its remapping; beams, the
// boss bombs and the reflections.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/unit_defs.h"
#include "vfx/g_particles.h"

namespace {

constexpr float row_y = 99.5f;  // the flight row of most tests: tiles of row 99

// A test table of 63 missile rows: plain bolts of speed 0.5 that hit units, changed per test.
missile_definition_data test_rows[num_missile_types];

// The beam weapon end the tests give their shooters.
vector2d wand_end{105.0f, row_y};
vector2d wand_direction{1.0f, 0.0f};
// It ignores the unit it is asked about and gives the same end, direction and zero angle to all,
// so a test moves a beam by changing wand_end alone.
bool fake_weapon_end(unit *, vector2d *position, vector2d *direction, float *angle) {
  *position = wand_end;
  *direction = wand_direction;
  *angle = 0.0f;
  return true;
}
// Nothing in SetUp resets this value, so a test that changes it has to put it back to 0 itself or
// the next test starts with it.
int32_t fake_weapon_type = 0;
uint32_t fake_player_weapon_type(unit *) { return fake_weapon_type; }
// The current client's player, as the player subsystem answers it.
unit *fake_current_player() {
  // Without a client, or with a client that has no player yet, there is no current player. The
  // invalid id is caught here before the unit lookup.
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}
// Hatching makes a plain monster unit where it is asked.
std::vector<int32_t> hatched_classes;
// The last two arguments are ignored. The class only goes into hatched_classes and is not written
// to the unit, so tests check that list to learn what hatched.
uint32_t fake_monster_create(int32_t monster_class, uint32_t world_id, const vector2d *position, int32_t, int32_t) {
  unit *u = CombatWorld::place(unit_type_monster, position->x, position->y, 0.8f, 1.5f, world_id);
  // The class is recorded even when no unit could be placed, so the list counts the requests to
  // hatch, not the units.
  hatched_classes.push_back(monster_class);
  return u ? u->id : invalid_id;
}

// The fixture swaps the global missile table for test_rows and puts it back in TearDown. All shots
// of a test share the stats in s, so a change to s holds for each later shot of that test. Gtest
// builds a new fixture for each test, which gives s and the saved pointers a fresh start.
struct Missiles : CombatWorld {
  missile_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;
  unit_stats s{};

  void SetUp() override {
    CombatWorld::SetUp();
    // The table pointer and its count are saved as a pair before either is replaced. Tests may
    // then shorten num_missile_definitions freely, since TearDown restores both.
    saved_rows = missile_definitions;
    saved_count = num_missile_definitions;
    // test_rows outlives a single test, so each row is built anew here. Without this, a beam or
    // gravity flag set by one test would still be there in the next.
    for (missile_definition_data &r : test_rows) {
      r = missile_definition_data{};
      r.velocity = 0.5f;
      r.collision_radius = 0.25f;
      r.drawn_diameter = 0.75f;
      r.color = 0xFF112233u;
      r.emitter = -1;
      r.hits_units = 1;
    }
    missile_definitions = test_rows;
    num_missile_definitions = num_missile_types;
    // The image setup runs after the table is swapped, and runs again in TearDown once the saved
    // rows are back.
    missiles_image_init();
    missile_imports.weapon_end = fake_weapon_end;
    missile_imports.player_weapon_type = fake_player_weapon_type;
    missile_imports.monster_create = fake_monster_create;
    missile_imports.current_player = fake_current_player;
    hatched_classes.clear();
    game_globals.client = nullptr;
    game_globals.difficulty = 0;
    num_local_players = 1;
    memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
    memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
    // With equal minimum and maximum the damage roll has one result, so the tests can expect exact
    // hit points such as 1000 - 100 = 900.
    s.min_damage = s.max_damage = 100;
  }
  void TearDown() override {
    // The missiles go first, while the rows they were made from are still in place and before the
    // base fixture takes the world down.
    missiles_free();
    missile_definitions = saved_rows;
    num_missile_definitions = saved_count;
    missiles_image_init();
    game_globals.client = nullptr;
    CombatWorld::TearDown();
  }

  // Fires with the current contents of s. The result is an id and may be invalid_id when the
  // missile is refused, so pass it through missile() before using the unit.
  uint32_t fire(unit *from, float x, float y, vector2d direction, int32_t type = 1) {
    const vector2d at{x, y};
    return missile_add(from, &s, &at, &direction, type);
  }
  static unit *missile(uint32_t id) { return id == invalid_id ? nullptr : unit_from_id(id); }
  // Deletion happens in two stages. The flag only marks the missile, and its unit stays readable
  // until missiles_delete_flagged or missiles_free, which is why tests can still check position
  // and damage after this returns true.
  static bool deleted(const unit *m) { return (m->flags & unit_flag_delete) != 0; }
  // Runs updates until the missile is flagged or the count runs out; the updates run.
  static int32_t run_until_deleted(unit *m, int32_t most) {
    // The count starts at 1, so the result is the number of updates that ran, including the one
    // that set the flag. It is -1 when the missile outlives them.
    for (int32_t i = 1; i <= most; i++) {
      process_missiles();
      if (deleted(m)) return i;
    }
    return -1;
  }
  // The missile code's own draws one call makes, by their trace lines; the effect generators and
  // the damage rules draw on their own sites, left out here.
  template <typename Run>
  static int draws(Run run) {
    FILE *trace = tmpfile();
    // When no temporary file can be had, the result is -1, which matches no expected count, so the
    // test fails instead of passing with nothing counted.
    if (!trace) return -1;
    KVT_native_rand_trace(trace, UINT32_MAX);
    run();
    // The trace is written and read through the same stream, so it has to be flushed and rewound
    // between the two.
    fflush(trace);
    rewind(trace);
    int count = 0;
    char line[256];
    while (fgets(line, sizeof line, trace))
      if (strstr(line, " g_missiles")) count++;
    // This must come after the read loop, because the file is gone once the trace is closed.
    KVT_native_rand_trace(nullptr, 0);  // closes the trace
    return count;
  }
};

// ---- creation ------------------------------------------------------------------------------------

TEST_F(Missiles, TheFirstUpdateStaysTheNextMoveAtTheRowSpeedAndHalfASpeedLives64Steps) {
  unit *p = player(100.5f, 100.0f);
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  ASSERT_NE(m, nullptr);
  // The life is the range divided by the speed: 32 / 0.5 = 64 steps.
  EXPECT_EQ(missile_data(m)->life, 64);
  process_missiles();
  EXPECT_EQ(m->position.x, 105.0f);
  // After the first update the velocity is set, direction 1 times speed 0.5, but the position has
  // not changed. The second update is the first to add it.
  EXPECT_EQ(m->facing.x, 0.5f);
  process_missiles();
  EXPECT_EQ(m->position.x, 105.5f);
  // Two updates have already run above, so 63 more make 65: one that stays in place and 64 that
  // move.
  EXPECT_EQ(run_until_deleted(m, 100), 63);  // flagged in its 65th update
  EXPECT_EQ(m->position.x, 137.0f);          // 64 moves of 0.5: the 32 tiles of its range
}

TEST_F(Missiles, RangeAndLifeByRowAndFlags) {
  const struct {
    const char *what;
    float velocity;
    uint8_t gravity;
    uint32_t weapon_flags;
    float distance;
    int32_t life;
  } cases[] = {
      {"flat", 0.5f, 0, 0, 32.0f, 64},
      {"a third of the range", 0.5f, 0, missile_weapon_short, 32.0f / 3.0f, 21},
      {"lobbed", 0.4f, 1, 0, 64.0f, 160},
      {"faster than its range: one step", 100.0f, 0, 0, 32.0f, 1},
      {"a row without velocity: one step, no division", 0.0f, 0, 0, 32.0f, 1},
  };
  unit *p = player(100.5f, 100.0f);
  for (const auto &c : cases) {
    test_rows[3].velocity = c.velocity;
    test_rows[3].gravity = c.gravity;
    s.weapon_flags = c.weapon_flags;
    unit *m = missile(fire(p, 105.0f, row_y, {0.6f, 0.8f}, 3));
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(missile_data(m)->distance, c.distance) << c.what;
    EXPECT_EQ(missile_data(m)->life, c.life) << c.what;
    EXPECT_EQ(m->facing.y, c.gravity ? 0.4f : 0.0f) << c.what;  // lobbed: min(0.8 x 0.5, 0.5)
  }
  // A missile without speed takes no new distance (its life would divide by zero).
  const std::string log = logged_asserts([&] { missile_set_distance(missile_list->id, 10.0f); });
  // The head of missile_list is the newest missile, here the one from the last case, whose row had
  // no velocity. The refused call leaves its 32 tiles as they were.
  EXPECT_NE(log.find("mcd->max_velocity != 0.0f"), std::string::npos);
  EXPECT_EQ(missile_data(missile_list)->distance, 32.0f);
  test_rows[3].velocity = 0.5f;
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}, 3));
  // The new distance also resets the life: 10 / 0.5 = 20 steps.
  missile_set_distance(m->id, 10.0f);
  EXPECT_EQ(missile_data(m)->life, 20);
}

// Each bad argument is reported by its own assert, and the refusal must come without a unit left
// behind, since such a unit would hold a slot with no missile to free it.
TEST_F(Missiles, RefusalsTakeNoUnit) {
  unit *p = player(100.5f, 100.0f);
  const vector2d at{105.0f, row_y}, right{1.0f, 0.0f};
  // Type 45 is then below num_missile_types but past the end of the table, so it passes the range
  // check and fails on the row lookup. TearDown restores the count.
  num_missile_definitions = 40;  // a short table: types 40..62 have no row
  const struct {
    const char *what;
    unit *source;
    int32_t type;
    const char *report;
  } cases[] = {
      {"no source", nullptr, 1, "source"},
      {"negative type", p, -1, "missile_type >= 0"},
      {"type 63", p, 63, "missile_type < num_missile_types"},
      {"type without a row", p, 45, "mcd"},
  };
  for (const auto &c : cases) {
    // Counted before the call, so a unit that was taken and not given back would show in the
    // comparison below.
    const int32_t units = num_units;
    uint32_t id = 0;
    const std::string log = logged_asserts([&] { id = missile_add(c.source, &s, &at, &right, c.type); });
    EXPECT_EQ(id, invalid_id) << c.what;
    EXPECT_EQ(num_units, units) << c.what;
    EXPECT_EQ(num_missiles, 0) << c.what;
    EXPECT_NE(log.find(c.report), std::string::npos) << c.what << ": " << log;
  }
}

TEST_F(Missiles, The257thMissileIsRefusedSilently) {
  unit *p = player(100.5f, 100.0f);
  // The missiles are laid out 100 to a row, a quarter tile apart, in rows at y 85.5, 88.5 and
  // 91.5. No update runs, so none of them moves or is removed while the table fills.
  for (int32_t i = 0; i < max_missiles; i++)
    ASSERT_NE(fire(p, 105.0f + (float)(i % 100) * 0.25f, 85.5f + (float)(i / 100) * 3.0f, {1.0f, 0.0f}), invalid_id)
        << i;
  const int32_t units = num_units;
  uint32_t id = 0;
  // An empty log is part of the rule: a full table can happen in normal play, so it is refused
  // without the reports that bad arguments cause.
  EXPECT_EQ(logged_asserts([&] { id = fire(p, 110.0f, 95.5f, {1.0f, 0.0f}); }), "");
  EXPECT_EQ(id, invalid_id);
  EXPECT_EQ(num_units, units);
  EXPECT_EQ(num_missiles, max_missiles);
}

TEST_F(Missiles, ASpawnPointInAWallMakesNoMissile) {
  unit *p = player(100.5f, 100.0f);
  // Tile (105, 99) holds the spawn point (105.5, 99.5), so the missile would begin inside the
  // wall.
  solid(105, 99);
  const int32_t units = num_units;
  EXPECT_EQ(fire(p, 105.5f, row_y, {1.0f, 0.0f}), invalid_id);
  s.weapon_flags = missile_weapon_digs;  // a digging shot digs instead, and is not made either
  EXPECT_EQ(fire(p, 105.5f, row_y, {1.0f, 0.0f}), invalid_id);
  EXPECT_EQ(num_units, units);
  EXPECT_EQ(num_missiles, 0);
}

TEST_F(Missiles, TheNewMissileRecord) {
  unit *p = player(100.5f, 100.0f);
  unit *mon = monster(90.5f, 100.0f);
  unit *obj = place(unit_type_object, 80.5f, 100.0f);
  p->level = 7;
  // The spawn point lies just left of the world's edge. The world is 512 tiles wide and wraps, so
  // -0.25 becomes 511.75, and the start position must hold the wrapped value too.
  unit *m = missile(fire(p, -0.25f, row_y, {0.0f, 1.0f}));
  ASSERT_NE(m, nullptr);
  const missile_custom_data *mcd = missile_data(m);
  EXPECT_EQ(m->unit_type, unit_type_missile);
  EXPECT_EQ(m->unit_class, 1);
  EXPECT_EQ(m->position.x, 511.75f);  // moved into the world once
  EXPECT_EQ(mcd->start_position.x, 511.75f);
  EXPECT_EQ(m->collision_shape, unit_collision_shape_circle);
  EXPECT_EQ(m->radius, 0.25f);
  EXPECT_EQ(m->level, 7);
  EXPECT_EQ(m->data_version, 1);
  EXPECT_EQ(mcd->source_id, p->id);
  EXPECT_EQ(mcd->hits_team_good, 0);  // a player's missile harms monsters
  // The angle comes from the direction: straight along y, (0, 1), is a quarter turn, pi / 2.
  EXPECT_FLOAT_EQ(mcd->angle, 1.5707964f);
  EXPECT_EQ(mcd->is_beam, 0);
  for (uint32_t id : mcd->ignore_ids) EXPECT_EQ(id, invalid_id);
  // The expected contents of the 52 bytes at reserved_88 in a new record: 20 bytes of zero, then
  // 32 bytes of 0xFF.
  uint8_t tail[52];
  memset(tail, 0, 20);
  memset(tail + 20, 0xFF, 32);
  EXPECT_EQ(memcmp(mcd->reserved_88, tail, sizeof tail), 0);
  EXPECT_EQ(m->light_intensity, 150.0f);
  EXPECT_EQ(m->light_color, 0xFFFFFFFFu);
  EXPECT_EQ(missile_list, m);
  EXPECT_EQ(num_missiles, 1);

  s.damage_type = damage_type_cold;
  unit *from_monster = missile(fire(mon, 95.0f, row_y, {-1.0f, 0.0f}));
  EXPECT_EQ(missile_data(from_monster)->hits_team_good, 1);
  // The light takes its colour from the damage type of the shot. The first missile had none and
  // stayed white.
  EXPECT_EQ(from_monster->light_color, 0xFF0096FFu);
  unit *from_object = missile(fire(obj, 85.0f, row_y, {-1.0f, 0.0f}));
  // An object may fire, but it is not kept as the source, unlike the player and the monster above.
  EXPECT_EQ(missile_data(from_object)->source_id, invalid_id);
  EXPECT_EQ(missile_list, from_object);  // newest first
  EXPECT_EQ(from_object->type_next, from_monster);
}

TEST_F(Missiles, TheRenderParticleOfEachKind) {
  unit *p = player(100.5f, 100.0f);
  unit *bolt = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  ASSERT_NE(bolt->model_id, invalid_id);
  // For a missile the model_id is the index of its particle in the particles array, not a model.
  const particle_data &plain = particles[bolt->model_id];
  EXPECT_EQ(plain.particle_type, particle_type_plain);
  // The particle holds the address of the missile's position rather than a copy, so it must be
  // released together with the missile. The count at the end of this test checks that.
  EXPECT_EQ(plain.position, &bolt->position);  // the particle follows the missile
  EXPECT_EQ(plain.color, 0xFF112233u);
  EXPECT_EQ(plain.width, 0.75f);
  EXPECT_EQ(plain.depth, -0.1f);

  test_rows[14].texture_index = 14;  // animated: frames 14..17, one draw a step
  unit *spinner = missile(fire(p, 105.0f, 95.5f, {1.0f, 0.0f}, 14));
  ASSERT_NE(spinner->model_id, invalid_id);
  EXPECT_EQ(particles[spinner->model_id].particle_type, particle_type_textured);
  EXPECT_EQ(particles[spinner->model_id].width, 0.75f);
  EXPECT_TRUE(missile_data(spinner)->missile_flags & missile_flag_animated);
  // Only the spinner draws here, to pick its frame. The plain bolt is updated in the same step and
  // draws nothing.
  EXPECT_EQ(draws([] { process_missiles(); }), 1);
  EXPECT_GE(particles[spinner->model_id].texture, 14);
  EXPECT_LE(particles[spinner->model_id].texture, 17);

  // Beams: a line to the end of their reach in the row colour, or with the elemental bit in the
  // colour of row 8 + damage type (grey for a type without one); a lightning row makes a bolt.
  test_rows[9].is_beam = 1;
  // Cold beams take the colour of row 11, which is 8 plus the cold damage type, 3. The beam's own
  // row 9 keeps its colour, so the two can be told apart.
  test_rows[11].color = 0xFFABCDEFu;
  unit *beam = missile(fire(p, 105.0f, 90.5f, {1.0f, 0.0f}, 9));
  ASSERT_NE(beam->model_id, invalid_id);
  EXPECT_EQ(particles[beam->model_id].particle_type, particle_type_line);
  EXPECT_EQ(particles[beam->model_id].width, 16.0f);
  EXPECT_EQ(particles[beam->model_id].color, 0xFF112233u);
  s.weapon_flags = missile_weapon_elemental;
  s.damage_type = damage_type_cold;
  unit *cold = missile(fire(p, 105.0f, 87.5f, {1.0f, 0.0f}, 9));
  EXPECT_EQ(particles[cold->model_id].color, 0xFFABCDEFu);
  s.damage_type = 0;
  unit *plain_beam = missile(fire(p, 105.0f, 84.5f, {1.0f, 0.0f}, 9));
  // Type 0 does not fall through to the colour of row 8; it gets a fixed grey.
  EXPECT_EQ(particles[plain_beam->model_id].color, 0xFF808080u);
  // The lightning look depends on the damage type of the row. The shot's own type in s is still 0
  // here.
  test_rows[9].damage_type = damage_type_lightning;
  unit *bolt_beam = missile(fire(p, 105.0f, 81.5f, {1.0f, 0.0f}, 9));
  EXPECT_EQ(particles[bolt_beam->model_id].particle_type, particle_type_lightning);
  const int32_t live = num_particles;
  missiles_free();
  // Six missiles were made, the bolt, the spinner and four beams, and each gave back its one
  // particle.
  EXPECT_EQ(num_particles, live - 6);
}

// ---- contacts ------------------------------------------------------------------------------------

TEST_F(Missiles, AUnitHitHurtsOnceAndEndsTheMissile) {
  unit *p = player(100.5f, 100.0f);
  unit *a = monster(107.0f, 100.0f, 1000);
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  const uint32_t id = m->id;
  EXPECT_GT(run_until_deleted(m, 10), 0);
  EXPECT_EQ(a->stats.hit_points, 900);
  missiles_delete_flagged();  // the end of the step frees it
  EXPECT_EQ(num_missiles, 0);
  EXPECT_EQ(unit_from_id(id), nullptr);
  // A further update after the removal must not find the missile again and hurt the monster a
  // second time.
  process_missiles();
  EXPECT_EQ(a->stats.hit_points, 900);
}

// After each unit hit the damage is multiplied by 0.6: the first monster takes 100, the second 60,
// and 36 remains on the missile. The ids of the units hit go into ignore_ids, because at half a
// tile a step the missile overlaps the same unit for several updates.
TEST_F(Missiles, APiercingMissileLoses40PercentPerUnitAndHitsEachOnce) {
  unit *p = player(100.5f, 100.0f);
  unit *a = monster(107.0f, 100.0f, 1000);
  unit *b = monster(110.0f, 100.0f, 1000);
  s.weapon_flags = missile_weapon_piercing;
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  // Thirty updates carry the missile at most 14.5 tiles, to about 119.5, well past the second
  // monster at 110.
  for (int32_t i = 0; i < 30 && !deleted(m); i++) process_missiles();
  EXPECT_EQ(a->stats.hit_points, 900);
  EXPECT_EQ(b->stats.hit_points, 940);  // 60 % of 100
  EXPECT_EQ(m->stats.min_damage, 36);
  EXPECT_EQ(m->stats.max_damage, 36);
  EXPECT_EQ(missile_data(m)->ignore_ids[0], a->id);
  EXPECT_EQ(missile_data(m)->ignore_ids[1], b->id);
  EXPECT_EQ(missile_data(m)->ignore_ids[2], invalid_id);
}

TEST_F(Missiles, APiercingMissileStopsAtAUnitWithTheStopBit) {
  unit *p = player(100.5f, 100.0f);
  unit *a = monster(107.0f, 100.0f, 1000);
  unit *b = monster(110.0f, 100.0f, 1000);
  // The bit belongs to the target, so it overrides the piercing flag of the missile, and the
  // monster behind is not reached.
  a->flags |= unit_flag_stops_piercing;
  s.weapon_flags = missile_weapon_piercing;
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  EXPECT_GT(run_until_deleted(m, 10), 0);
  EXPECT_EQ(a->stats.hit_points, 900);
  EXPECT_EQ(b->stats.hit_points, 1000);
}

TEST_F(Missiles, AnExplosiveHitGivesTheTargetAllAndTheSideAQuarter) {
  unit *p = player(100.5f, 100.0f);
  unit *a = monster(107.0f, 100.0f, 1000);       // hit
  unit *b = monster(108.5f, 100.0f, 1000);       // beside it, in the disc
  unit *c = monster(106.0f, 101.9f, 1000);       // in the disc, immune to splash
  unit *friend_ = player(105.5f, 101.9f, 1000);  // in the disc, on the shooter's side
  unit *far = monster(112.5f, 100.0f, 1000);     // outside the disc
  c->flags |= unit_flag_no_splash;
  s.min_damage = s.max_damage = 400;
  s.weapon_flags = missile_weapon_explodes;
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  EXPECT_GT(run_until_deleted(m, 10), 0);
  // The unit hit directly takes the 400 once. It lies in the disc as well but gets no extra
  // quarter, which would leave 500.
  EXPECT_EQ(a->stats.hit_points, 600);
  // A quarter of 400 is 100. The missile's own damage is set to 400 so that this share comes out
  // whole.
  EXPECT_EQ(b->stats.hit_points, 900);
  EXPECT_EQ(c->stats.hit_points, 1000);
  EXPECT_EQ(friend_->stats.hit_points, 1000);
  EXPECT_EQ(far->stats.hit_points, 1000);
}

TEST_F(Missiles, AreaBlastDrawsOneSparkSizePerOpenCell) {
  unit *p = player(100.5f, 100.0f);
  s.weapon_flags = missile_weapon_explodes;
  unit *m = missile(fire(p, 105.5f, row_y, {1.0f, 0.0f}));
  // Three solid cells of the disc around (105, 99) make no sparks.
  solid(104, 97);
  // The blast covers 21 cells when all are open, as the special missile test shows. The three
  // solid ones leave 18.
  solid(107, 99);
  solid(105, 101);
  // An empty result means that no unit was hit directly, so everyone in the disc is a side target.
  collision_result none{};
  EXPECT_EQ(draws([&] { missile_aoe(m, &none); }), 18);
  // A unit in the blast adds its explosion's size draw (its damage draws on the damage rules' sites).
  monster(106.5f, 100.0f, 1000);
  EXPECT_EQ(draws([&] { missile_aoe(m, &none); }), 18 + 1);
}

TEST_F(Missiles, AWallEndsTheMissileWithOneDrawUnlessQuiet) {
  unit *p = player(100.5f, 100.0f);
  tiles(108, 95, 108, 104, dbits_collide);
  // The first round has no flags and ends with the explosion's size draw. The second has the quiet
  // flag, which drops the explosion and its draw but still ends the missile at the wall.
  for (uint32_t quiet : {0u, missile_weapon_quiet}) {
    s.weapon_flags = quiet;
    unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
    int32_t total = 0, updates = 0;
    while (!deleted(m) && updates < 20) {
      total += draws([] { process_missiles(); });
      updates++;
    }
    EXPECT_TRUE(deleted(m));
    EXPECT_EQ(total, quiet ? 0 : 1);
    // Frees the missile before the next round, so that the draws counted there come from the new
    // one alone.
    missiles_delete_flagged();
  }
}

TEST_F(Missiles, AnExplosionDrawsItsSizeFirstAndAHatchingTypeHatchesInstead) {
  unit *p = player(100.5f, 100.0f);
  const vector2d at{110.5f, row_y};
  unit *bolt = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  unit *egg = missile(fire(p, 106.0f, row_y, {1.0f, 0.0f}, 45));
  // This changes only the third missile. The first two keep the flags they were fired with, which
  // is why bolt still draws below.
  s.weapon_flags = missile_weapon_quiet;
  unit *quiet = missile(fire(p, 107.0f, row_y, {1.0f, 0.0f}));
  EXPECT_EQ(draws([&] { missile_do_explosion(bolt, &at); }), 1);
  EXPECT_EQ(draws([&] { missile_do_explosion(quiet, &at); }), 0);
  EXPECT_TRUE(hatched_classes.empty());
  // The size is drawn before the type is checked for hatching, so an egg uses up one draw like a
  // plain bolt. Moving the draw behind that check would shift the random numbers that follow.
  EXPECT_EQ(draws([&] { missile_do_explosion(egg, &at); }), 1);
  EXPECT_EQ(hatched_classes, std::vector<int32_t>{41});
  solid(110, 99);  // nothing hatches inside a wall
  missile_do_explosion(egg, &at);
  // Tile (110, 99) holds the blast point and is now solid, so the count stays at the one hatched
  // before.
  EXPECT_EQ(hatched_classes.size(), 1u);
}

TEST_F(Missiles, BouncingFlipsTheFaceHitAndAFallingMissileSlowsWhileFast) {
  unit *p = player(100.5f, 100.0f);
  test_rows[20].gravity = 1;
  test_rows[20].velocity = 0.4f;
  s.weapon_flags = missile_weapon_bouncing;
  tiles(100, 101, 130, 101, dbits_collide);  // a floor
  unit *m = missile(fire(p, 105.0f, 100.0f, {1.0f, 0.2f}, 20));
  float speeds[3] = {};
  int32_t bounces = 0;
  for (int32_t i = 0; i < 200 && bounces < 3 && !deleted(m); i++) {
    const float vy = m->facing.y;
    process_missiles();
    // A bounce off the floor shows as a change of the vertical speed from down (positive) to up
    // within one update. The horizontal speed is read right after it.
    if (vy > 0.0f && m->facing.y < 0.0f) speeds[bounces++] = m->facing.x;
  }
  ASSERT_EQ(bounces, 3);
  // The horizontal speed is halved at a bounce only while it is above 0.1: 0.4 becomes 0.2, then
  // 0.1, and then it stays.
  EXPECT_EQ(speeds[0], 0.2f);
  EXPECT_EQ(speeds[1], 0.1f);
  EXPECT_EQ(speeds[2], 0.1f);  // 0.1 is not above 0.1
  // The direction is flipped along with the velocity, and only on the axis that was hit: the floor
  // turns y and leaves x alone.
  EXPECT_LT(m->forces.y, 0.0f);
  EXPECT_GT(m->forces.x, 0.0f);

  // A side wall turns the flight back.
  s.weapon_flags = missile_weapon_bouncing;
  tiles(112, 85, 112, 95, dbits_collide);
  unit *flat = missile(fire(p, 110.0f, 90.5f, {1.0f, 0.0f}));
  // The first update does not move, so nine steps of 0.5 cover 4.5 tiles, enough to reach the wall
  // two tiles away and turn.
  for (int32_t i = 0; i < 10; i++) process_missiles();
  EXPECT_EQ(flat->forces.x, -1.0f);
  EXPECT_FALSE(deleted(flat));
}

TEST_F(Missiles, AHatchingMissileHatchesWhereItMeetsAWall) {
  unit *p = player(100.5f, 100.0f);
  tiles(108, 95, 108, 104, dbits_collide);
  unit *m = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}, 25));
  EXPECT_GT(run_until_deleted(m, 20), 0);
  ASSERT_EQ(hatched_classes, std::vector<int32_t>{3});
  // The hatching gives back no id to the test, so the unit table is searched. The shooter is a
  // player, which makes the hatched unit the only monster in it.
  unit *hatched = nullptr;
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_monster) hatched = &unit_hash_table[i];
  ASSERT_NE(hatched, nullptr);
  // The monster is set on the lower edge of the missile's tile row 99. The 0.0001 keeps it inside
  // that row, since exactly 100.0 would already belong to the next.
  EXPECT_EQ(hatched->position.y, 100.0f - 0.0001f);
  EXPECT_TRUE(hatched->flags & unit_flag_airborne);
  const struct {
    int32_t type, monster_class;
  } table[] = {{25, 3}, {33, 17}, {37, 23}, {41, 34}, {45, 41}, {51, 54}, {53, 68}, {24, -1}, {0, -1}};
  for (const auto &t : table) EXPECT_EQ(missile_hatch_class(t.type), t.monster_class) << t.type;
}

TEST_F(Missiles, SpecialMissiles) {
  unit *p = player(100.5f, 100.0f);
  // A special missile is left out of the common flight. What happens to it depends on its type:
  // type 4 does nothing, while the execution blast goes off in its first update.
  s.weapon_flags = missile_weapon_special;
  unit *idle = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}, 4));
  const int32_t life = missile_data(idle)->life;
  unit *blast = missile(fire(p, 110.5f, row_y, {0.0f, 0.0f}, missile_type_execute_blast));
  EXPECT_EQ(draws([] { process_missiles(); }), 21);  // the blast's 21 open cells
  EXPECT_TRUE(deleted(blast));
  // The player fired the blast, yet by the time it has gone off it no longer names a source.
  EXPECT_EQ(missile_data(blast)->source_id, invalid_id);
  for (int32_t i = 0; i < 10; i++) process_missiles();
  EXPECT_EQ(idle->position.x, 105.0f);  // neither moves nor ages
  EXPECT_EQ(missile_data(idle)->life, life);
  EXPECT_FALSE(deleted(idle));
}

// The execution blast of a player's hit: the executed monster's neighbour takes a quarter of the
// hit's damage on the next missile update, and the blast is gone.
TEST_F(Missiles, AnExecutionBlastExplodesAtOnceAndHurtsTheNeighbours) {
  unit *p = player(100.5f, 100.0f);
  p->stats.expansion_stats[4] = 60;  // executes below 110 % of the hit points: the fixture's 100 %
  unit *executed = monster(110.5f, 100.0f, 1000);
  unit *neighbour = monster(111.5f, 100.0f, 1000);
  s.min_damage = s.max_damage = 400;
  s.execute = 100;
  s.trigger2_flags = trigger2_flag_execute_blast;
  unit_take_damage(executed->id, &s, p->id, invalid_id);
  // The 400 damage alone would leave 600 hit points, so zero shows that the execution took place.
  ASSERT_EQ(executed->stats.hit_points, 0);
  unit *blast = nullptr;
  // unit_take_damage does not hand out the id of the blast it makes, so the blast is found in the
  // missile list by its class.
  for (unit *m = missile_list; m; m = m->type_next)
    if (m->unit_class == missile_type_execute_blast) blast = m;
  ASSERT_NE(blast, nullptr);
  // The blast exists but has not gone off: the damage call only creates it, and the next missile
  // update does the harm.
  EXPECT_EQ(neighbour->stats.hit_points, 1000);
  process_missiles();
  EXPECT_TRUE(deleted(blast));
  // The neighbour takes a quarter of the hit: 400 / 4 = 100.
  EXPECT_EQ(neighbour->stats.hit_points, 1000 - 100);
}

// ---- removal, save and load ----------------------------------------------------------------------

TEST_F(Missiles, RemovalKeepsTheListAndTheCounts) {
  unit *p = player(100.5f, 100.0f);
  unit *a = missile(fire(p, 105.0f, row_y, {1.0f, 0.0f}));
  unit *b = missile(fire(p, 106.0f, row_y, {1.0f, 0.0f}));
  unit *c = missile(fire(p, 107.0f, row_y, {1.0f, 0.0f}));
  const int32_t units = num_units;
  // The list runs c, b, a, so this takes out the middle one and both neighbours have to be linked
  // to each other.
  unit_delete(b);  // the unit table's delete flags a missile
  EXPECT_TRUE(deleted(b));
  missiles_delete_flagged();
  EXPECT_EQ(num_missiles, 2);
  EXPECT_EQ(num_units, units - 1);
  EXPECT_EQ(missile_list, c);
  EXPECT_EQ(c->type_next, a);
  EXPECT_EQ(a->type_previous, c);
  // The missile must also leave the unit list of its tile, or that list would keep pointing at a
  // freed slot.
  EXPECT_EQ(dungeon_get_unit_list(world_main, 106, 99), nullptr);
  missiles_free();
  EXPECT_EQ(num_missiles, 0);
  EXPECT_EQ(missile_list, nullptr);
  // The count in units was taken before the first removal, so all three missiles are missing from
  // it now.
  EXPECT_EQ(num_units, units - 3);
}

TEST_F(Missiles, ADeadShooterClearsItsMissilesAndEndsItsBeams) {
  unit *mon = monster(100.5f, 100.0f);
  unit *bolt = missile(fire(mon, 105.0f, row_y, {1.0f, 0.0f}));
  test_rows[9].is_beam = 1;
  unit *beam = missile(fire(mon, 105.0f, 95.5f, {1.0f, 0.0f}, 9));
  EXPECT_EQ(missile_data(beam)->beam_source_id, mon->id);
  // A bolt already in the air flies on without an owner, while a beam depends on its source for
  // its position and is ended.
  missiles_remove_source_id(mon->id);
  EXPECT_EQ(missile_data(bolt)->source_id, invalid_id);
  EXPECT_FALSE(deleted(bolt));
  EXPECT_TRUE(deleted(beam));
}

TEST_F(Missiles, TheSavePartRoundTripsWithRemappedIds) {
  unit *p = player(100.5f, 100.0f);
  unit *m = missile(fire(p, 105.0f, row_y, {0.6f, 0.8f}));
  const float angle = missile_data(m)->angle;
  // This byte and the 0xAA filling below would both show up in the part if the save copied the
  // gaps of the record. They must come out as zeros.
  missile_data(m)->reserved_21[0] = 0x55;  // never written
  uint8_t part[missile_record_size] = {};
  memset(part, 0xAA, sizeof part);
  ASSERT_EQ(missile_save(part, m), 140);
  // The part of 140 bytes follows a record header of 548, together 688.
  EXPECT_EQ(missile_record_header_size + missile_save(part, m), 688);
  for (int32_t at : {21, 22, 23, 29, 30, 31}) EXPECT_EQ(part[at], 0) << at;
  EXPECT_EQ(part[140], 0xAA);  // nothing past the part
  uint32_t saved_source;
  memcpy(&saved_source, part, 4);
  EXPECT_EQ(saved_source, p->id);

  // A load into a fresh slot: ids map through the remap table.
  missiles_free();
  unit *loaded = unit_new(unit_type_missile, 1, world_main);
  // The load is given only the missile part, so the class and the position are set on the unit
  // beforehand.
  loaded->unit_class = 1;
  loaded->position = vector2d{105.0f, row_y};
  for (int32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
  // The rest of the table is invalid, so 777 can only come from the saved id of the player.
  unit_id_remap[p->id] = 777;
  // One byte short is enough to be refused, and the unit is then not counted as a missile.
  EXPECT_FALSE(missile_load(part, missile_save_size - 1, loaded));
  EXPECT_EQ(num_missiles, 0);
  ASSERT_TRUE(missile_load(part, missile_save_size, loaded));
  EXPECT_EQ(num_missiles, 1);
  // The load keeps the id as saved. Remapping is a separate step, to be run once after loading.
  EXPECT_EQ(missile_data(loaded)->source_id, p->id);
  missiles_remap_ids();
  EXPECT_EQ(missile_data(loaded)->source_id, 777u);
  EXPECT_EQ(missile_data(loaded)->life, 64);
  EXPECT_EQ(missile_data(loaded)->angle, angle);
  // A second remap would look up the new id 777 as if it were an old one. The flag on the missile
  // stops that, and the source stays 777.
  EXPECT_NE(logged_asserts([] { missiles_remap_ids(); }).find("( missile->flags & unit_flag_remap_done ) == 0"),
            std::string::npos);
  EXPECT_EQ(missile_data(loaded)->source_id, 777u);

  // A damaged part (a number that is no number) is refused and changes nothing.
  unit *other = unit_new(unit_type_missile, 1, world_main);
  other->unit_class = 1;
  other->position = vector2d{110.0f, row_y};
  const float nan = std::nanf("");
  memcpy(part + 8, &nan, 4);
  EXPECT_FALSE(missile_load(part, missile_save_size, other));
  EXPECT_EQ(num_missiles, 1);
  // The refused load did not add the unit to the missiles, so missiles_free would not reach it and
  // the test frees it itself.
  unit_free(other);
}

// ---- beams ---------------------------------------------------------------------------------------

struct Beams : Missiles {
  unit *shooter = nullptr;
  void SetUp() override {
    Missiles::SetUp();
    test_rows[12].is_beam = 1;  // a beam of reach 0.5 x 32 = 16 tiles
    test_rows[12].velocity = 0.5f;
    // The shooter is a monster, so its beams harm the players that these tests place in the way.
    shooter = monster(100.5f, 100.0f);
    // wand_end and wand_direction are shared by all tests and one of them moves the end, so both
    // are set again each time.
    wand_end = vector2d{105.0f, row_y};
    wand_direction = vector2d{1.0f, 0.0f};
  }
  unit *beam() { return missile(fire(shooter, 105.0f, row_y, {1.0f, 0.0f}, 12)); }
};

TEST_F(Beams, ABeamHurtsOnceInItsFirstStepAndSparksAndEndsInItsFifth) {
  unit *a = player(108.0f, 100.0f, 1000);
  unit *b = player(111.0f, 100.0f, 1000);
  unit *m = beam();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(missile_data(m)->beam_timer, 5);
  process_missiles();
  // The hit points are read after the first step and compared again after the fifth, which shows
  // that the steps between and the last one do no damage.
  const int32_t a_after = a->stats.hit_points, b_after = b->stats.hit_points;
  EXPECT_LT(a_after, 1000);
  EXPECT_LT(b_after, 1000);
  for (int32_t step = 2; step <= 4; step++) {
    process_missiles();
    EXPECT_FALSE(deleted(m)) << step;
  }
  // The fifth step: one spark per tile of the 16-tile beam, five draws each.
  EXPECT_EQ(draws([] { process_missiles(); }), 16 * 5);
  EXPECT_TRUE(deleted(m));
  EXPECT_EQ(a->stats.hit_points, a_after);
  EXPECT_EQ(b->stats.hit_points, b_after);
}

// Setting a beam's length sets both its counters; a missile that is no beam is reported and keeps
// its own, and no missile at all changes nothing.
TEST_F(Beams, ABeamsLengthSetsBothCountersAndAPlainMissileKeepsItsOwn) {
  unit *m = beam();
  ASSERT_NE(m, nullptr);
  missile_beam_set_length(m->id, 125);
  EXPECT_EQ(missile_data(m)->beam_timer, 125);
  EXPECT_EQ(missile_data(m)->beam_damage_mark, 125);
  unit *plain = missile(fire(shooter, 105.0f, row_y, {1.0f, 0.0f}, 2));
  ASSERT_NE(plain, nullptr);
  // Read before the call, since the point is that the refused call leaves whatever a plain missile
  // holds in these two fields.
  const int32_t timer = missile_data(plain)->beam_timer, mark = missile_data(plain)->beam_damage_mark;
  const std::string log = logged_asserts([&] { missile_beam_set_length(plain->id, 125); });
  EXPECT_NE(log.find("mcd->is_beam"), std::string::npos);
  EXPECT_EQ(missile_data(plain)->beam_timer, timer);
  EXPECT_EQ(missile_data(plain)->beam_damage_mark, mark);
  EXPECT_EQ(logged_asserts([] { missile_beam_set_length(invalid_id, 125); }), "");
}

TEST_F(Beams, AWallShortensTheBeamAndAStopperShieldsTheUnitsBehind) {
  tiles(112, 95, 112, 104, dbits_collide);
  unit *a = player(108.0f, 100.0f, 1000);
  unit *b = player(110.0f, 100.0f, 1000);
  // The stop bit shields the units behind but does not shorten the beam itself. The sparks below
  // still run all 7 tiles to the wall, not the 3 to this player.
  a->flags |= unit_flag_stops_piercing;
  unit *m = beam();
  process_missiles();
  EXPECT_LT(a->stats.hit_points, 1000);
  EXPECT_EQ(b->stats.hit_points, 1000);
  for (int32_t step = 2; step <= 4; step++) process_missiles();
  EXPECT_EQ(draws([] { process_missiles(); }), 7 * 5);  // 105 to the wall at 112
  EXPECT_TRUE(deleted(m));
}

TEST_F(Beams, ABeamFollowsTheWeaponEndAndEndsWhenItIsInAWall) {
  unit *m = beam();
  wand_end = vector2d{106.0f, 97.5f};
  process_missiles();
  // The beam was made at (105, 99.5) and is moved to the weapon end in its next step. It has to
  // change tile lists as well, which the lookup at (106, 97) checks.
  EXPECT_EQ(m->position.x, 106.0f);
  EXPECT_EQ(m->position.y, 97.5f);
  EXPECT_EQ(dungeon_get_unit_list(world_main, 106, 97), m);
  solid(106, 97);
  process_missiles();
  EXPECT_TRUE(deleted(m));
  // Without a source the beam waits.
  unit *orphan = beam();
  // Eight updates are more than the five a beam lasts, and the weapon end still lies in the solid
  // tile, yet the beam is not ended: without a source neither its counter nor its position is
  // handled.
  missile_data(orphan)->beam_source_id = invalid_id;
  for (int32_t i = 0; i < 8; i++) process_missiles();
  EXPECT_FALSE(deleted(orphan));
}

// ---- boss bombs ----------------------------------------------------------------------------------

struct Bombs : Missiles {
  unit *me = nullptr;
  void SetUp() override {
    Missiles::SetUp();
    clients_init();
    // The hit points are so high that the player survives any bomb here, and a hit shows as a mere
    // drop below the full value.
    me = player(60.5f, 100.0f, 100000000);
    client[0].player_id = me->id;
    // Through this client fake_current_player answers with me. The boss 3 bomb harms that player
    // only.
    game_globals.client = &client[0];
    s.weapon_flags = missile_weapon_special;
  }
  // Each bomb gets a new monster as its boss, five tiles below it, so that the missile counts as
  // hostile to players.
  unit *bomb(int32_t type, float x, float y) {
    unit *boss = monster(x, y + 5.0f);
    return missile(fire(boss, x, y, {0.0f, 0.0f}, type));
  }
};

TEST_F(Bombs, TheBoss3BombGrowsItsWholeLifeThenHitsOnlyTheCurrentPlayerWithinReach) {
  // After its last growth the radius is 2.0: reach (0.75 x 2)^2 + (0.8 / 2)^2 = 2.41.
  const struct {
    // The two distances lie on either side of the limit of 2.41: 1.55 squared is 2.4025 and hits,
    // 1.56 squared is 2.4336 and misses.
    float distance;
    bool hit;
  } cases[] = {{1.55f, true}, {1.56f, false}};
  for (const auto &c : cases) {
    // The hit of the first case would otherwise count for the second, where none is expected.
    me->stats.hit_points = 100000000;
    unit *m = bomb(missile_type_boss3_direct, 70.0f, 100.0f);
    const vector2d at{70.0f - c.distance, 100.0f};
    dungeon_warp_unit(me, &at);
    unit *other = player(70.5f, 100.0f, 1000);  // not the current player
    // A life of 3 gives three updates that only grow the radius by 0.04 each, and the fourth grows
    // it once more and then blasts.
    missile_data(m)->life = 3;
    for (int32_t i = 0; i < 3; i++) process_missiles();
    EXPECT_FALSE(deleted(m));
    EXPECT_FLOAT_EQ(m->radius, 0.25f + 3 * 0.04f);
    EXPECT_EQ(me->stats.hit_points, 100000000);
    // The fourth step grows it to 2.0 and blasts: 9 open cells within radius 2, a size draw each.
    m->radius = 1.96f;
    const int blast = draws([] { process_missiles(); });
    EXPECT_TRUE(deleted(m));
    EXPECT_FLOAT_EQ(m->radius, 2.0f);
    // The drawn width of this bomb is twice its radius; the miniboss bomb below uses four times.
    EXPECT_FLOAT_EQ(m->width, 4.0f);
    EXPECT_EQ(me->stats.hit_points < 100000000, c.hit) << c.distance;
    EXPECT_EQ(other->stats.hit_points, 1000);
    EXPECT_EQ(blast, 9);
    missiles_delete_flagged();
    // The bystander is freed so that the next case begins with only the player and its own bomb.
    unit_free(other);
  }
}

// The life of 40 is used up as follows: one update that draws the phase, 38 without draws, and a
// 40th that bursts. The bomb grows by 0.06 in each, the last included, to 0.25 + 2.4 = 2.65.
TEST_F(Bombs, TheMinibossBombBobsInItsRowBlinksAndBursts) {
  unit *m = bomb(missile_type_miniboss_bomb, 70.5f, 100.5f);
  missile_data(m)->life = 40;
  EXPECT_EQ(draws([] { process_missiles(); }), 1);  // the bobbing phase, once
  EXPECT_TRUE(missile_data(m)->missile_flags & missile_flag_bomb_phase);
  for (int32_t i = 0; i < 38; i++) {
    EXPECT_EQ(draws([] { process_missiles(); }), 0);
    // The bobbing stays between 100 and 101, so the bomb never leaves tile row 100 and can be
    // found in the same tile list each time.
    EXPECT_EQ(dungeon_get_unit_list(world_main, 70, (int32_t)floorf(m->position.y)), m);
    EXPECT_GE(m->position.y, 100.0f);
    EXPECT_LE(m->position.y, 101.0f);
  }
  EXPECT_FALSE(deleted(m));
  EXPECT_EQ(missile_data(m)->life, 1);
  process_missiles();
  EXPECT_TRUE(deleted(m));
  EXPECT_NEAR(m->radius, 0.25f + 40 * 0.06f, 1e-5f);
  EXPECT_FLOAT_EQ(m->width, 4 * m->radius);
  EXPECT_EQ(miniboss_bomb_frames[0], 42);
  EXPECT_EQ(miniboss_bomb_frames[55], 42);
  EXPECT_EQ(miniboss_bomb_frames[15], 43);
}

// ---- reflection ----------------------------------------------------------------------------------

struct Reflect : Missiles {
  unit *me = nullptr;
  void SetUp() override {
    Missiles::SetUp();
    clients_init();
    me = player(100.5f, 100.0f, 1000);
    // This makes me the current player, whose cursor and view decide where a reflected missile
    // goes.
    client[0].player_id = me->id;
    game_globals.client = &client[0];
    // The view looks at (110, 99) with the cursor in its centre.
    screen_size = ivector2d{1280, 720};
    num_views = 1;
    vro_view_init();
    client_view_data &cv = client_views[0];
    cv.eye = vector3d{110.0f, 99.0f, -30.0f};
    cv.look_at = vector3d{110.0f, 99.0f, 0.0f};
    // World y grows downward, so the up vector of the view is -y.
    vector3d up{0.0f, -1.0f, 0.0f};
    matrix_lookat_lh(&cv.view, &cv.eye, &cv.look_at, &up);
    matrix_perspective_fov_lh(&cv.projection, vro_view_fov, 1280, 720, vro_view_near, vro_view_far);
    // Half of 1280 by 720. The centre of the screen falls on the point the view looks at, which
    // gives the tests a known cursor target.
    cursor_positions[0] = ivector2d{640, 360};
  }
  // A monster's bolt flying at me, from x.
  unit *incoming(float x) {
    unit *mon = monster(x + 1.0f, 100.0f);
    s.min_damage = 10;
    s.max_damage = 20;
    unit *m = missile(fire(mon, x, row_y, {-1.0f, 0.0f}));
    // One step of flight, direction -1 times speed 0.5, is entered by hand because no update has
    // run to produce it.
    m->unwrapped_position = vector2d{-0.5f, 0.0f};
    return m;
  }
  // New missiles are put at the front of the list, so right after a reflection the head is the
  // missile it made.
  static unit *newest() { return missile_list; }
};

TEST_F(Reflect, APlayerReflectionFliesAtTheCursorWithTheRanksDamage) {
  me->stats.warrior_flags = 1;
  me->stats.reflect_percent = 100;
  me->stats.min_damage = 50;
  me->stats.max_damage = 80;
  unit *m = incoming(103.0f);
  // The attempt makes one draw even at 100 percent, so a sure reflection uses the random numbers
  // just like an uncertain one.
  EXPECT_EQ(draws([&] { EXPECT_TRUE(missile_try_reflect(m->id, me)); }), 1);
  unit *back = newest();
  ASSERT_NE(back, m);
  EXPECT_EQ(missile_data(back)->source_id, me->id);
  EXPECT_EQ(missile_data(back)->hits_team_good, 0);
  // Aimed at the cursor's world point (110, 99), not back along the missile's path.
  EXPECT_NEAR(back->forces.x, 9.5f / std::sqrt(9.5f * 9.5f + 1.0f), 1e-3f);
  // From the player at (100.5, 100) to the cursor point is (9.5, -1). Divided by its length, about
  // 9.55, this gives a direction of about (0.995, -0.105).
  EXPECT_NEAR(back->forces.y, -1.0f / std::sqrt(9.5f * 9.5f + 1.0f), 1e-3f);
  // The damage is a share of the player's own 50 to 80. The 10 to 20 of the incoming missile plays
  // no part.
  EXPECT_EQ(back->stats.min_damage, 25);  // rank 0: 50 %
  EXPECT_EQ(back->stats.max_damage, 40);
  // Rank 5 gives 100 percent and rank 8 gives 140. Rank 12 counts like 8 and rank -1 like 0, so a
  // rank outside the range is harmless.
  const struct { int32_t rank, min, max; } ranks[] = {{5, 50, 80}, {8, 70, 112}, {12, 70, 112}, {-1, 25, 40}};
  for (const auto &r : ranks) {
    missile_do_reflect(m, me, r.rank);
    EXPECT_EQ(newest()->stats.min_damage, r.min) << r.rank;
    EXPECT_EQ(newest()->stats.max_damage, r.max) << r.rank;
  }
  // Only players reflect this way; a player without the skill is reported.
  unit *mon = monster(120.0f, 100.0f);
  EXPECT_FALSE(missile_try_reflect(m->id, mon));
  me->stats.warrior_flags = 0;
  EXPECT_NE(logged_asserts([&] {
              EXPECT_FALSE(missile_try_reflect(m->id, me));
            }).find("target->stats.warrior_flags & warrior_flags_reflect_missiles"),
            std::string::npos);
}

// Byte 6 of the tree sets the number with a last argument of 4: 3 gives three missiles and 1 gives
// two. With byte 6 at 0 and an argument of 8 there is just the aimed one.
TEST_F(Reflect, TheTreeReflectionSpreadsTwoOrThreeMissiles) {
  me->stats.min_damage = 100;
  me->stats.max_damage = 200;
  me->stats.damage_done_reduction_percent = 30;
  unit *m = incoming(103.0f);
  uint8_t tree[10] = {2, 0, 0, 0, 0, 1, 3, 0, 0, 0};
  const int32_t before = num_missiles;
  missile_do_t_reflect(m, me, tree, 4);
  ASSERT_EQ(num_missiles, before + 3);
  // The aimed missile is made last and so heads the list, with the two turned ones behind it in
  // reverse order of creation.
  unit *aimed = missile_list, *turned_down = aimed->type_next, *turned_up = turned_down->type_next;
  const float ax = aimed->forces.x, ay = aimed->forces.y;
  // The spread angle is pi / 20, which is 9 degrees. The turned missiles are the aimed direction
  // rotated by that angle, one to each side.
  const float c = std::cos(0.1570796f), sn = std::sin(0.1570796f);
  EXPECT_NEAR(turned_up->forces.x, ax * c - ay * sn, 1e-5f);
  EXPECT_NEAR(turned_up->forces.y, ax * sn + ay * c, 1e-5f);
  EXPECT_NEAR(turned_down->forces.x, ax * c + ay * sn, 1e-5f);
  EXPECT_NEAR(turned_down->forces.y, -ax * sn + ay * c, 1e-5f);
  EXPECT_EQ(aimed->stats.min_damage, 70);  // 50 + 10 x 2 percent
  EXPECT_EQ(aimed->stats.max_damage, 140);
  // With byte 5 set, the player's damage reduction of 30 percent is not passed on to the reflected
  // missile. Once the byte is cleared below, it is.
  EXPECT_EQ(aimed->stats.damage_done_reduction_percent, 0);
  tree[6] = 1;
  tree[5] = 0;
  missile_do_t_reflect(m, me, tree, 4);
  EXPECT_EQ(num_missiles, before + 5);
  EXPECT_EQ(missile_list->stats.damage_done_reduction_percent, 30);
  tree[6] = 0;
  missile_do_t_reflect(m, me, tree, 8);
  EXPECT_EQ(num_missiles, before + 6);
  // The shield's attempt needs the tree of the ancient chest.
  fake_weapon_type = 4;
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(missile_try_block_reflect(m->id, me)); }).find("tree"),
            std::string::npos);
  // Puts back the shared weapon type. With type 0 the attempt is refused as well.
  fake_weapon_type = 0;
  EXPECT_FALSE(missile_try_block_reflect(m->id, me));
}

// With byte 3 of the tree the reflection gives the next-critical buff carrying the chest's item;
// the item in unit slot 0 is an item like any other, and only a missing chest buff is refused.
TEST_F(Reflect, TheTreeReflectionsCriticalBuffCarriesTheChestsItemEvenInSlotZero) {
  // Only byte 3 is set, so the reflection makes its one aimed missile and the buff is the only
  // extra effect.
  uint8_t tree[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const struct {
    const char *what;
    bool chest;
    uint32_t chest_item;
    bool buffed;
  } cases[] = {{"the item of unit slot 0", true, 0, true},
               {"the item of slot 7", true, 7, true},
               {"no chest buff: refused", false, 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the buffs of the case before, or the last case would still find a chest and would not
    // be refused.
    unit_remove_all_buffdebuffs(me, false);
    if (c.chest) {
      // The chest's entry, its granting item then named: the fixture's units are no items.
      logged_asserts([&] { unit_buffdebuff_add(me, buff_t_ancient_plate_chest, 1, invalid_id); });
      uint32_t capacity = 0;
      buffdebuff_data *table = player_get_buff_debuff_table(me, &capacity);
      const uint32_t entry = unit_find_buffdebuff_type(me, buff_t_ancient_plate_chest);
      // A failed search gives an id outside the table, so the index is checked before it is used
      // to write.
      ASSERT_LT(entry, capacity);
      table[entry].item_id = c.chest_item;
    }
    unit *m = incoming(103.0f);
    const std::string log = logged_asserts([&] { missile_do_t_reflect(m, me, tree, 4); });
    // The log may mention item_id only when the buff is refused. Id 0 is a real item, so the code
    // has to compare with invalid_id and not with zero.
    EXPECT_EQ(log.find("item_id") == std::string::npos, c.buffed) << log;
    const uint32_t buff = unit_find_buffdebuff_type(me, buff_t_ancient_plate_chest_crit_next);
    ASSERT_EQ(buff != invalid_id, c.buffed);
    if (c.buffed) {
      EXPECT_EQ(unit_find_buffdebuff_item_id(me, buff_t_ancient_plate_chest_crit_next), c.chest_item);
    }
  }
}

// Each attempt answers only to its own class, 73 for krampus and 78 for mogravain. The krampus one
// also needs the missile to come from far enough away: 7 tiles reflect, 5 do not.
TEST_F(Reflect, MonstersSendMissilesBackAlongTheirPathWithFourTimesTheDamage) {
  const struct {
    int32_t monster_class;
    float from;  // tiles from the monster's centre to where the missile was made
    bool reflected;
    bool (*attempt)(uint32_t, unit *);
  } cases[] = {
      {73, 5.0f, false, missile_try_krampus_reflect},   {73, 7.0f, true, missile_try_krampus_reflect},
      {78, 1.0f, true, missile_try_mogravain_reflect},  {74, 7.0f, false, missile_try_krampus_reflect},
      {73, 7.0f, false, missile_try_mogravain_reflect},
  };
  for (const auto &c : cases) {
    unit *target = monster(120.0f, 100.75f);  // centre (120, 100)
    target->unit_class = c.monster_class;
    s.min_damage = 10;
    s.max_damage = 20;
    unit *m = missile(fire(me, 120.0f - c.from, 100.0f, {1.0f, 0.0f}));
    // The missile has not been updated yet, so its step of 0.5 to the right is entered by hand.
    // The reflection sends it the opposite way, with a direction of length 1.
    m->unwrapped_position = vector2d{0.5f, 0.0f};
    const int32_t before = num_missiles;
    EXPECT_EQ(c.attempt(m->id, target), c.reflected) << c.monster_class << " " << c.from;
    EXPECT_EQ(num_missiles, before + (c.reflected ? 1 : 0));
    if (c.reflected) {
      unit *back = missile_list;
      EXPECT_EQ(back->forces.x, -1.0f);
      EXPECT_EQ(back->forces.y, 0.0f);
      // Four times the missile's own 10 to 20. The target's stats are not used, unlike in the
      // player's reflection.
      EXPECT_EQ(back->stats.min_damage, 40);
      EXPECT_EQ(back->stats.max_damage, 80);
      EXPECT_EQ(missile_data(back)->source_id, target->id);
      // The side changes with the source: the player's missile harmed monsters, and the one sent
      // back harms players.
      EXPECT_EQ(missile_data(back)->hits_team_good, 1);
    }
    missiles_free();
  }
}

}  // namespace
