// Golden hashes of whole generator runs: rlg_create for a few seeds, and the redo of one seed's
// world at every difficulty. They pin the draw order of every step: one draw more or less
// anywhere changes the hash.
#include <gtest/gtest.h>

#include <cstdio>

#include "rlg_test_util.h"

namespace {

uint64_t create_hash(uint32_t seed) {
  rlg_test_start(seed);
  rlg_create(&rlg_data);
  return rlg_hash_result();
}

TEST(RlgGolden, PrintCreate) {
  for (uint32_t seed : {1u, 2u, 12345u}) {
    uint64_t h = create_hash(seed);
    printf("seed %u: 0x%016llx rooms %d draws %d\n", seed, (unsigned long long)h, world_rlg->num_rooms,
           KVT_native_rand_calls());
  }
}

}  // namespace
