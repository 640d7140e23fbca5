// Every emitter type's emission with a scripted random source: the draws of the emit function are
// answered from a list in the order the type takes them (the particle and the delay they make show
// a swapped, missing or extra draw), and the particles are compared field by field with the values
// the draws must give. The emitters' own draw sites are scripted; the draws of the effect spawns
// they call (a flame's life, a spiral's start angle) come from the seeded source.
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "support/assert_log.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "vfx_fixture.h"

namespace {
// Draws are taken from the front, so the list order is the order in which the emit function must
// ask for them.
std::deque<int> scripted;  // the next draws of the emitters' sites
// The first counter shows how many listed draws were used, the second how many were requested
// after the list ran out.
int scripted_taken = 0, unscripted_taken = 0;
// The list is consulted only while this is set, so setup code can draw from the seeded source as
// usual.
bool scripting = false;
// While set, this unit stands in as the player for every caller of the wrapped player lookup.
unit *current_player = nullptr;
}  // namespace

extern "C" {
// These names belong to the linker's wrap option: calls to the mangled function arrive at the
// __wrap_ version, and the __real_ name reaches the original. The test must be linked with that
// option for both functions, and a change of signature changes the mangled name.
int __real__Z11KVT_rand_atPKci(const char *file, int line);
int __wrap__Z11KVT_rand_atPKci(const char *file, int line) {
  // Only draws whose site is in the emitter source are answered from the list. Draws made by the
  // effect spawns it calls go through to the seeded source.
  if (scripting && file && std::strcmp(file, "g_emitters.cpp") == 0) {
    if (scripted.empty()) {
      // An extra draw gets 0 and is counted, so the test can finish the emission and report the
      // surplus instead of popping an empty queue.
      unscripted_taken++;
      return 0;
    }
    const int d = scripted.front();
    scripted.pop_front();
    scripted_taken++;
    return d;
  }
  return __real__Z11KVT_rand_atPKci(file, line);
}
unit *__real__Z15player_get_unitv();
unit *__wrap__Z15player_get_unitv() { return current_player ? current_player : __real__Z15player_get_unitv(); }
}  // extern "C"

namespace {

// NaN works as the marker because no expected value can equal it by accident; near() tests for it
// before comparing.
constexpr float skip = NAN;  // a field the row does not fix
// Used where the life comes from a seeded draw inside the effect spawn and so is not set by the
// row.
constexpr int32_t any_life = -1;
constexpr uint32_t white = 0xFFFFFFFFu, gold = 0xFFFFEE79u, amber = 0xFFFFBB31u;
constexpr uint32_t fire_flags = effect_flag_fire_smoke_collide | effect_flag_special;
constexpr uint32_t smoke_flags = effect_flag_fire_smoke_collide | effect_flag_resize | effect_flag_special;
constexpr uint32_t orbit_flags = effect_flag_special;
constexpr uint32_t note_colour = 0xFF00FF00u;  // the parameter of the textured instrument notes

// One expected particle. The fields up to the colours are in the order the rows list them, so
// reordering them would silently change the meaning of every row that uses braces.
struct want {
  uint32_t flags;
  float x, y, dx, dy, speed;
  int32_t life;
  float s0, s1;
  uint32_t c0, c1;
  float depth = 0.0f;
  // -1 means a plain particle without texture, and it also switches off the width and height
  // checks.
  int32_t texture = -1;
  // Both are skipped unless a row gives them, since they matter only for orbiting particles.
  float radius = skip, angle = skip;  // an orbit's radius and start angle
  bool follows = false;               // follows or circles the owner
};

// One emission: the draws fed in, and the delay and particles that must come out. A type can have
// several rows when the owner's flags or the parameter change its result.
struct row {
  int32_t type;
  // Values follow the ranges of the draws they answer. For type 3, 7500 and 2500 become the
  // directions 0.5 and -0.5, and 24 picks the colour.
  std::vector<int> draws;
  // The emitter's timer after the emission. It is often derived from the last draw: type 2 turns 8
  // into 8, while type 1 turns 7 into 2.
  int32_t delay;
  std::vector<want> particles;
  // These are copied to the owner before the emission. With bit 20 of the attribute flags set, for
  // example, the orbit radius of type 18 drops from 6 to 2.
  uint32_t attribute_flags = 0, enchanter_flags = 0, paladin_flags = 0;
  uint32_t parameter = note_colour;
};

// The owner stands at (100.5, 50.5), one wide and two high, facing right, moving up.
constexpr float ux = 100.5f, uy = 50.5f;
constexpr float r2 = 0.70710678f;  // sin and cos of a quarter turn's half

// Start and end share one size and one colour here, so a particle that changes either over its
// life has to be written out in full.
want plain(float x, float y, float dx, float dy, float speed, int32_t life, float s, uint32_t c, float depth,
           uint32_t flags = 0) {
  return want{flags, x, y, dx, dy, speed, life, s, s, c, c, depth};
}
want orbiter(float speed, int32_t life, float s, uint32_t c, float radius, float angle, float ox, float oy,
             int32_t texture = -1) {
  // An orbiting particle keeps its centre offset in the direction fields, so ox and oy are passed
  // where other particles have a direction. Its position is still the owner's, as no ageing pass
  // has run.
  want w{orbit_flags, ux, uy, ox, oy, speed, life, s, s, c, c, -0.4f, texture, radius, angle, true};
  return w;
}
want textured(float x, float y, float dx, float dy, float speed, int32_t life, float s, uint32_t c, int32_t t) {
  want w = plain(x, y, dx, dy, speed, life, s, c, -0.4f);
  w.texture = t;
  return w;
}
want halo(int32_t texture, int32_t life) {
  // A halo has speed 0 and is carried by its owner, so the check of the unit id matters more than
  // the direction.
  want w{effect_flag_follow_unit, ux, uy, 0.0f, -1.0f, 0.0f, life, 4.0f, 4.0f, white, white, 0.4f, texture};
  w.follows = true;
  return w;
}
want flame(float x, float y, float dx, float speed, float depth) {
  // The life is left open because the flame draws it from the seeded source.
  return want{fire_flags, x, y, dx, -1.0f, speed, any_life, 0.25f, 0.25f, white, white, depth};
}
want smoke(float x, float y, float dx, float depth) {
  // The end size is skipped as well as the life, since the smoke spawn draws both itself.
  return want{smoke_flags, x, y, dx, -1.0f, 0.02f, any_life, 0.25f, skip, 0x80202020u, 0x80202020u, depth};
}

// clang-format off
const row rows_of_types[] = {
    {0, {2500, 9, 5000}, 0, {{effect_flag_physics | effect_flag_resize | effect_flag_slow_down, ux, uy, 1.0f, -0.1f,
                              0.25f, 60, 0.3f, 0.05f, 0xFFCEB368u, 0xFFCEB368u}}},
    {1, {2500, 74, 5000, 7}, 2, {{0x224u, ux, uy, 0.25f, -1.0f, 0.01f, 180, 0.5f, 1.0f, 0x802A2A2Au, 0u}}},
    {2, {7500, 2500, 5000, 7500, 8}, 8, {smoke(100.65f, uy, 0.1f, 0.05f)}},
    {3, {7500, 2500, 24}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.075f, 20, 0.2f, 0xFFCD637Du, 0.0f)}},
    {4, {7500, 2500, 5000, 25}, 0, {{0x24u, ux, uy, 0.5f, -0.5f, 0.075f, 15, 0.4f, 0.01f, 0xFFFF9797u, 0xFFFF0000u}}},
    {5, {49, 50, 5000, 49, 5}, 2, {{0x0Cu, ux, uy, -1.0f, 1.0f, 0.0375f, 20, 0.4f, 0.01f, white, white}}},
    {6, {7500}, 0, {{0x24u, ux, uy, 0.5f, -1.0f, 0.1f, 15, 0.3f, 0.01f, 0xFF207937u, 0xFF2FB151u}}},
    {7, {7500, 2500, 2}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFF220B3Du, 0.0f)}},
    {8, {7500, 2500, 24}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.025f, 60, 0.1f, 0xFFFFFFB6u, -0.4f)}},
    {9, {2500, 7500, 4}, 2, {flame(100.75f, uy, 0.5f, 0.01f, -0.35f)}},
    {10, {24}, 0, {{effect_flag_special, ux, uy, skip, skip, 0.0f, 120, 0.1f, 0.1f, gold, gold, 0.0f, -1, 1.2f}}},
    {11, {1250, 24, 100}, 0, {plain(ux + 0.5f * r2, uy, 0.0f, -1.0f, 0.05f, 40, 0.1f, 0xFFFF5555u, 0.25f * r2)}},
    {12, {1250, 25, 100}, 0, {plain(ux + 0.5f * r2, uy, 0.0f, -1.0f, 0.05f, 40, 0.1f, 0xFFF7E26Bu, 0.25f * r2)}},
    {13, {1250, 24, 100}, 0, {plain(ux + 0.5f * r2, uy, 0.0f, -1.0f, 0.05f, 40, 0.1f, 0xFF39DE3Au, 0.25f * r2)}},
    {14, {1250, 25, 100}, 0, {plain(ux + 0.5f * r2, uy, 0.0f, -1.0f, 0.05f, 40, 0.1f, 0xFF1414C8u, 0.25f * r2)}},
    {15, {25, 4}, 1, {{effect_flag_special, ux, uy, ux, uy, 0.0f, 120, 0.25f, 0.25f, 0xFFFFB000u, 0xFFFFB000u, 0.0f,
                       -1, 0.0f}}},
    {16, {7500, 2500, 1}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFF808080u, 0.0f)}},
    {17, {2500, 7500, 100, 13}, 3, {textured(100.375f, uy, 0.1f, -1.0f, 0.03f, 70, 2.0f, note_colour, 3)}},
    {18, {49, 13, 2500, 7}, 2, {orbiter(-0.0349f, 180, 2.0f, note_colour, 6.0f, 1.5707963f, 0.0f, -0.5f, 3)}},
    {18, {49, 13, 2500, 7}, 2, {orbiter(-0.0349f, 180, 2.0f, note_colour, 2.0f, 1.5707963f, 0.0f, -0.5f, 3)},
     1u << 20},
    {19, {}, 0, {}},
    {20, {7500, 2500, 5000, 0, 9000}, 0, {flame(ux, uy, 0.1f, 0.01f, 0.25f), flame(ux, uy, -0.1f, 0.01f, 0.25f),
                                          flame(ux, uy, 0.0f, 0.01f, 0.25f), flame(ux, uy, -0.2f, 0.01f, 0.25f),
                                          flame(ux, uy, 0.16f, 0.01f, 0.25f)}},
    {21, {2500, 24, 5000}, 0, {plain(105.5f, uy, -1.0f, 0.0f, 0.1f, 60, 0.1f, gold, -0.4f)}},
    {22, {50, 45, 2500}, 0, {orbiter(0.0698f, 180, 0.15f, 0xFF39B1D8u, 2.0f, 1.5707963f, 0.0f, -0.5f)}},
    {23, {100, 0, 24, 2500, 25, 5000, 24, 7500, 25, 1250, 24}, 0,
     {plain(ux, uy, 0.0f, 1.0f, 0.2f, 25, 0.15f, gold, -0.4f), plain(ux, uy, 1.0f, 0.0f, 0.2f, 25, 0.15f, amber, -0.4f),
      plain(ux, uy, 0.0f, -1.0f, 0.2f, 25, 0.15f, gold, -0.4f),
      plain(ux, uy, -1.0f, 0.0f, 0.2f, 25, 0.15f, amber, -0.4f),
      plain(ux, uy, r2, r2, 0.2f, 25, 0.15f, gold, -0.4f)}},
    {24, {0, 2500}, 0, {plain(ux, 55.0f, 0.0f, -1.0f, 0.2f, 16, 0.1f, 0xFF5168F2u, -0.4f)}},
    {25, {49, 24, 2500}, 0, {orbiter(-0.2094f, 60, 0.15f, gold, 3.0f, 1.5707963f, 0.025f, -0.6f)}, 0, 0, 0, 3u},
    {26, {7500, 2500, 0, 5000}, 0, {{effect_flag_fade, 100.625f, 50.375f, -1.0f, 0.0f, 0.025f, 60, 0.1f, 0.1f,
                                     0xFF000000u, 0xFFA843EFu, -0.15f}}},
    {27, {7500, 2500}, 0, {textured(ux, uy, 0.5f, -0.5f, 0.05f, 60, 1.0f, white, 5)}},
    {28, {50, 2500, 5000, 92}, 0, {orbiter(0.2094f, 30, 0.3125f, 0xFFF2F492u, 9.0f, 3.1415925f, 0.0f, -0.5f)}},
    {28, {50, 2500, 5000, 20}, 0, {orbiter(0.2094f, 30, 0.3125f, 0xFFF2F492u, 3.0f, 3.1415925f, 0.0f, -0.5f)},
     0, 1u},
    {29, {49, 13, 2500, 7}, 2, {orbiter(-0.0349f, 180, 1.0f, white, 6.0f, 1.5707963f, 0.0f, -0.5f, 8)}},
    {29, {49, 13, 20, 2500, 7}, 2, {orbiter(-0.0349f, 180, 1.0f, white, 9.0f, 1.5707963f, 0.0f, -0.5f, 8)},
     1u << 20},
    {29, {49, 13, 20, 23, 2500, 7}, 2, {orbiter(-0.0349f, 180, 1.0f, white, 12.0f, 1.5707963f, 0.0f, -0.5f, 8)},
     1u << 20, 1u},
    {29, {49, 13, 23, 2500, 7}, 2, {orbiter(-0.0349f, 180, 1.0f, white, 12.0f, 1.5707963f, 0.0f, -0.5f, 8)},
     0, 1u},
    // 30 streaks behind the current player, who stands at (50.5, 20.5), two high, facing right.
    {30, {10, 24, 2500, 70, 25, 5000, 80, 24, 7500, 90, 3}, 1,
     {{effect_flag_resize, 50.5f, 20.0f, 1.0f, 0.0f, 0.005f, 40, 0.25f, 0.05f, white, white, -0.4f},
      {effect_flag_resize, 50.5f, 20.5f, 1.0f, 0.0f, 0.005f, 50, 0.25f, 0.05f, 0xFFC0C0C0u, 0xFFC0C0C0u, -0.4f},
      {effect_flag_resize, 50.5f, 21.0f, 1.0f, 0.0f, 0.005f, 60, 0.25f, 0.05f, white, white, -0.4f}}},
    {31, {7500, 2500, 0, 5000, 25, 70}, 0, {{effect_flag_resize, 100.625f, 50.375f, -1.0f, 0.0f, 0.05f, 40, 0.25f,
                                             0.05f, 0xFFC0C0C0u, 0xFFC0C0C0u, -0.4f}}},
    {32, {0, 5000, 5000, 24}, 0, {{0x24u, ux, uy, -1.0f, 0.0f, 0.075f, 15, 0.25f, 0.01f, white, 0xFFCF37E6u, -0.4f}}},
    {33, {7500, 2500, 5000, 2500, 0, 5000, 5}, 2, {flame(100.65f, uy, 0.1f, 0.01f, -0.4f),
                                                     flame(ux, 50.65f, -0.1f, 0.01f, -0.4f)}},
    {34, {7500, 2500, 25}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.025f, 60, 0.1f, 0xFF39B1D8u, -0.4f)}},
    {35, {7500}, 0, {{0x24u, ux, uy, 0.5f, -1.0f, 0.1f, 15, 0.3f, 0.01f, 0xFF1EBA4Au, 0xFF12722Eu, -0.4f}}},
    {36, {50, 13, 2500, 7}, 2, {orbiter(0.0349f, 180, 2.0f, white, 6.0f, 1.5707963f, 0.0f, -0.5f, 22)}},
    {36, {50, 13, 2500, 7}, 2, {orbiter(0.0349f, 180, 2.0f, white, 2.0f, 1.5707963f, 0.0f, -0.5f, 22)}, 0, 0, 2u},
    {37, {7500, 2500, 5000, 100}, 0, {textured(100.75f, 50.25f, 0.0f, -1.0f, 0.02f, 40, 0.75f, white, 22)}},
    {38, {}, 0, {halo(23, 60)}},
    {39, {2500, 75, 5000}, 0, {textured(106.5f, uy, -1.0f, 0.0f, 0.1f, 60, 2.0f, 0xFFFF0000u, 26)}},
    {40, {35, 0, 24, 2500, 25, 5000, 24, 7500, 25, 1250, 24}, 0,
     {plain(ux, 54.5f, 0.0f, -1.0f, 0.2f, 20, 0.15f, gold, -0.4f),
      plain(104.5f, uy, -1.0f, 0.0f, 0.2f, 20, 0.15f, amber, -0.4f),
      plain(ux, 46.5f, 0.0f, 1.0f, 0.2f, 20, 0.15f, gold, -0.4f),
      plain(96.5f, uy, 1.0f, 0.0f, 0.2f, 20, 0.15f, amber, -0.4f),
      plain(ux + 4.0f * r2, uy + 4.0f * r2, -r2, -r2, 0.2f, 20, 0.15f, gold, -0.4f)}},
    {41, {}, 0, {halo(27, 180)}},
    {42, {49, 24, 5000, 2500, 7}, 2, {orbiter(-0.0349f, 180, 0.25f, 0xFFFFFFB6u, 16.0f, 1.5707963f, 0.0f, -0.5f)}},
    {43, {49, 0, 2500, 5000, 50, 7500, 5}, 2,
     {{effect_flag_fade | effect_flag_follow_unit, ux, uy, 0.0f, -1.0f, 0.0f, 10, 16.0f, 16.0f, 0xFFFF8800u,
       0xFF404040u, -0.4f, 27, skip, skip, true},
      plain(ux, uy, 0.0f, 1.0f, 0.1333f, 60, 0.1f, 0xFFFF8800u, -0.4f),
      plain(ux, uy, 1.0f, 0.0f, 0.1333f, 60, 0.1f, 0xFFFF8800u, -0.4f),
      plain(ux, uy, 0.0f, -1.0f, 0.1333f, 60, 0.1f, 0xFFFF8800u, -0.4f),
      orbiter(0.1333f, 60, 0.1f, 0xFFFF8800u, 8.0f, 4.7123888f, 0.0f, -0.5f)}, 0, 0, 0, 2u},
    {44, {2500, 7500, 9, 4}, 2, {flame(100.875f, 50.125f, 0.5f, 0.025f, 0.1f)}},
    {45, {49, 15, 2500}, 0, {orbiter(-0.0698f, 180, 1.0f, 0xFF8DB0D9u, 2.0f, 1.5707963f, 0.0f, -0.5f, 29)}},
    {46, {}, 0, {halo(27, 60)}},
    {47, {7500, 2500, 49, 69, 5000}, 0, {plain(101.5f, 49.5f, -0.5f, 0.5f, 0.025f, 60, 0.1f, 0xFFFFF08Au, 0.05f)}},
    {48, {2500, 7500, 4}, 2, {smoke(100.75f, uy, 0.5f, -0.1f)}},
    {49, {7500, 2500, 2}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFFFF0000u, 0.0f)}},
    {50, {7500, 2500, 3}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFF39B1D8u, 0.0f)}},
    {51, {7500, 2500, 0}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFF1EBA4Au, 0.0f)}},
    {52, {7500, 2500, 1}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFFD2EDF9u, 0.0f)}},
    {53, {7500, 2500, 2}, 0, {plain(ux, uy, 0.5f, -0.5f, 0.05f, 20, 0.2f, 0xFF9C0EB3u, 0.0f)}},
};
// clang-format on

void near(float got, float wanted, const char *what) {
  // A field the row leaves open is passed over; the others may differ by 0.0001 to allow for float
  // arithmetic.
  if (!std::isnan(wanted)) {
    EXPECT_NEAR(got, wanted, 1e-4f) << what;
  }
}

class emitter_rows_test : public vfx_test {
 protected:
  void SetUp() override {
    vfx_test::SetUp();
    // The owner stands where the rows expect it, so their positions can be written relative to ux
    // and uy.
    owner = make_unit(0, ux, uy);
    ASSERT_NE(owner, nullptr);
    owner->facing = vector2d{0.0f, 1.0f};
    // The player stands well away from the owner, so the type 30 row shows which of the two units
    // its streaks are placed around.
    current_player = make_unit(0, 50.5f, 20.5f, unit_type_player);
    ASSERT_NE(current_player, nullptr);
  }
  void TearDown() override {
    // The wrappers serve the whole program, so the script and the player pointer must not outlast
    // the test; the pointer would otherwise name a unit of an old table.
    scripting = false;
    scripted.clear();
    current_player = nullptr;
  }
  unit *owner = nullptr;
};

// Each row runs one emitter for one pass on empty tables and compares the draws taken, the timer
// and every particle made. The tables are reset by hand between rows, so particle i of a row is
// also effect record i.
TEST_F(emitter_rows_test, every_type_draws_in_its_order_and_makes_its_particles) {
  bool covered[num_emitter_types] = {};
  for (const row &r : rows_of_types) {
    SCOPED_TRACE(testing::Message() << "type " << r.type);
    covered[r.type] = true;
    // Render particles are marked free directly and the counters zeroed, which keeps a row's
    // result independent of what earlier rows left.
    for (particle_data &p : particles) p.particle_type = particle_type_free;
    num_particles = particle_cursor = 0;
    // Clearing the records makes sure a field the emission forgets to set reads as zero, not as
    // the value of the row before.
    std::memset(effect_particles, 0, sizeof(effect_particles));
    num_effect_particles = 0;
    // All three flag words are written for each row, zeros included, so a flag from an earlier row
    // cannot carry over.
    owner->stats.attribute_flags = r.attribute_flags;
    owner->stats.enchanter_flags = r.enchanter_flags;
    owner->stats.paladin_flags = r.paladin_flags;
    const uint32_t id = emitter_create(owner->id, r.type, vector2d{}, -1);
    ASSERT_NE(id, invalid_id);
    // The parameter is set after creation and before the first pass. Most rows use the note
    // colour, while types such as 25 and 43 are given a small number.
    emitter_set_param(id, r.parameter);
    scripted.assign(r.draws.begin(), r.draws.end());
    scripted_taken = unscripted_taken = 0;
    // Scripting covers just the pass itself, so draws made while creating the emitter do not use
    // up the list.
    scripting = true;
    process_emitters();
    scripting = false;
    // Fewer draws taken than listed means one is missing. An extra one shows in the second
    // counter, and a swapped pair shows in the values below.
    EXPECT_EQ(scripted_taken, (int)r.draws.size());
    EXPECT_EQ(unscripted_taken, 0);
    EXPECT_EQ(emitters[id].timer, r.delay);
    // This stops the test on a mismatch, because the loop below indexes the records by the row's
    // count.
    ASSERT_EQ(num_effect_particles, (int32_t)r.particles.size());
    for (size_t i = 0; i < r.particles.size(); i++) {
      SCOPED_TRACE(testing::Message() << "particle " << i);
      const want &w = r.particles[i];
      const effect_particle_data &e = effect_particles[i];
      // The id is checked before it is used as an index, since a record without a render particle
      // would point outside the pool.
      ASSERT_LT(e.particle_id, (uint32_t)max_particles);
      const particle_data &p = particles[e.particle_id];
      EXPECT_EQ(e.flags, w.flags);
      near(e.position.x, w.x, "x");
      near(e.position.y, w.y, "y");
      near(e.direction.x, w.dx, "direction x");
      near(e.direction.y, w.dy, "direction y");
      near(e.speed, w.speed, "speed");
      if (w.life != any_life) {
        EXPECT_EQ(e.life_total, w.life);
        EXPECT_EQ(e.life_left, w.life);
      }
      near(e.size_start, w.s0, "start size");
      near(e.size_end, w.s1, "end size");
      EXPECT_EQ(e.color_start, w.c0);
      EXPECT_EQ(e.color_end, w.c1);
      // New particles have touched nothing yet, so a bounce count other than 0 would be a leftover
      // or a wrong spawn.
      EXPECT_EQ(e.bounces, 0);
      near(p.depth, w.depth, "depth");
      EXPECT_EQ(p.texture, w.texture);
      // For textured particles the width and height must already match the start size before any
      // ageing pass resizes them.
      if (w.texture >= 0) {
        near(p.width, w.s0, "width");
        near(p.height, w.s0, "height");
      }
      near(e.radius, w.radius, "radius");
      // Orbits keep their angle in the fall speed field; for the others the row leaves it open.
      near(e.fall_speed, w.angle, "angle");
      if (w.follows) {
        EXPECT_EQ(e.unit_id, owner->id);
      }
      // Type 24 alone makes unlit particles, so the flag is checked for all rows against the type.
      EXPECT_EQ(p.unlit, r.type == 24);
    }
    // Without this the emitter would still be attached to the owner and emit again during the next
    // row's pass.
    emitter_remove_all_from_unit(owner->id);
  }
  // A new emitter type without a row fails here, so the table has to grow along with
  // num_emitter_types.
  for (int32_t t = 0; t < num_emitter_types; t++) EXPECT_TRUE(covered[t]) << "no row for type " << t;
}

TEST_F(emitter_rows_test, type_33_waits_three_steps_longer_while_800_render_particles_live) {
  // The count is taken after the emission's own two flames.
  for (int i = 0; i < 797; i++) ASSERT_NE(particle_plain_add(0, &owner->position, white, 0.1f, 0.1f), invalid_id);
  // 797 particles plus the two flames make 799, which is below the limit and keeps the delay of 2.
  // The second round ends on 800 and gets 2 + 3 = 5.
  for (const int32_t delay : {2, 5}) {
    const uint32_t id = emitter_create(owner->id, 33, vector2d{}, -1);
    // Both rounds use the same draws, so the difference in delay can come only from the number of
    // live particles.
    scripted.assign({7500, 2500, 5000, 2500, 0, 5000, 5});
    scripting = true;
    process_emitters();
    scripting = false;
    EXPECT_EQ(emitters[id].timer, delay) << num_particles;
    // The emitter is removed so that the second round emits two flames and not four.
    emitter_remove(id);
    particle_remove(effect_particles[--num_effect_particles].particle_id);  // 798 live: the next ends on 800
  }
}

TEST_F(emitter_rows_test, a_familiar_flashes_only_on_its_first_emission) {
  const uint32_t id = emitter_create(owner->id, 43, vector2d{}, -1);
  emitter_set_param(id, 4u);
  scripted_taken = 0;
  // Two emissions of seven draws each. They differ only in the first value: 49 takes the colour of
  // the element, 50 gives white.
  scripted.assign({49, 0, 2500, 5000, 50, 7500, 5, 50, 0, 2500, 5000, 50, 7500, 5});
  scripting = true;
  process_emitters();
  // The timer is set to 1 so that the next pass emits at once instead of waiting out the delay.
  emitters[id].timer = 1;
  process_emitters();
  scripting = false;
  EXPECT_EQ(scripted_taken, 14);
  ASSERT_EQ(num_effect_particles, 9);  // flash + 4, then 4
  // Record 0 is the flash, coloured by parameter 4.
  EXPECT_EQ(effect_particles[0].color_start, 0xFFD2EDF9u);
  // Record 5 is the first of the second emission, after the flash and four particles of the first.
  EXPECT_EQ(effect_particles[5].color_start, white);  // p 50: white whatever the element
  // No texture here means the second emission began with an ordinary particle and not with another
  // flash.
  EXPECT_EQ(particles[effect_particles[5].particle_id].texture, -1);
}

}  // namespace
