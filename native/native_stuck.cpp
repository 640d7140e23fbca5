// The stuck guard: ends the program when one game step draws the random source without end,
// with a census of the level generator's work buffer that shows what the search was filling.
#include <cstdio>
#include <cstdlib>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "native_services.h"

void KVT_native_stuck() {
  fprintf(stderr, "native: STUCK - a search is not ending. World block at %p\n", native_app.world_block());
  KVT_native_assert_summary();
  native_app.world_census();
  fflush(stderr);
  abort();
}
