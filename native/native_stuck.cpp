// The stuck guard: ends the program when one game step draws the random source without end,
// with a census of the level generator's work buffer that shows what the search was filling.
#include <cstdio>
#include <cstdlib>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "world/g_rlg.h"

namespace {

constexpr int census_values = 4096;
constexpr int zone_rows = 320;
constexpr int zones = 5;
constexpr int listed_values = 8;

uint32_t census[census_values];

void print_zone(const rlg_world_data &w, int zone) {
  for (uint32_t &n : census) n = 0;
  int set[4] = {0, 0, 0, 0};
  for (int row = zone * zone_rows; row < (zone + 1) * zone_rows && row < irlg_height; row++) {
    for (int col = 0; col < irlg_width; col++) {
      int v = w.fore[row][col];
      census[v < 0 ? 0 : (v >= census_values - 1 ? census_values - 1 : v)]++;
      set[0] += w.back[row][col] != 0;
      set[1] += w.farback[row][col] != 0;
      set[2] += w.mask[row][col] != 0;
      set[3] += w.prop[row][col] != 0;
    }
  }
  fprintf(stderr, "  zone %d layer 0:", zone);
  for (int listed = 0; listed < listed_values; listed++) {
    int best = -1;
    for (int v = 0; v < census_values; v++)
      if (census[v] && (best < 0 || census[v] > census[best])) best = v;  // ties: the smaller value
    if (best < 0) break;
    fprintf(stderr, " type %d x%u", best, census[best]);
    census[best] = 0;
  }
  fprintf(stderr, " | set cells in layers 1-4: %d %d %d %d\n", set[0], set[1], set[2], set[3]);
}

}  // namespace

void KVT_native_stuck() {
  fprintf(stderr, "native: STUCK - a search is not ending. World block at %p\n", (void *)world_rlg);
  KVT_native_assert_summary();
  if (world_rlg)
    for (int zone = 0; zone < zones; zone++) print_zone(world_rlg->worlds[0], zone);
  fflush(stderr);
  abort();
}
