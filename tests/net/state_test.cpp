// The state hash, the checksum line, the start state and its restore.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "core/ec_memory.h"
#include "net_fixture.h"

namespace {

std::string checksum_line() {
  char *text = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&text, &size);
  net_checksum_write(f, 0);
  fclose(f);
  std::string line = text;
  free(text);
  return line;
}

TEST(StateHash, WithoutAUnitTableItIsTheRandomStateAlone) {
  unit *table = unit_hash_table;
  unit_hash_table = nullptr;
  KVT_native_set_seed(0x12345678);
  EXPECT_EQ(net_state_hash(), 0x9328CBBDu);
  EXPECT_EQ(checksum_line(),
            "0 rand 12345678 units 0 hash 811c9dc5  players 811c9dc5 monsters 811c9dc5 items 811c9dc5 objects 811c9dc5 "
            "npcs 811c9dc5\n");
  unit_hash_table = table;
}

TEST(StateHash, OneUnitHashesItsIdPositionAndForces) {
  fixture_units();
  for (int slot = 1; slot <= 2; slot++) unit_free(&unit_hash_table[slot]);
  KVT_native_set_seed(0);
  // Hand-worked FNV-1a: the basis, the id word 0, then x 10.0, y 20.0, forces 1.0, 0.0 byte by byte.
  uint32_t h = 0x811C9DC5u;
  h = (h ^ 0u) * 16777619u;
  const float words[4] = {10.0f, 20.0f, 1.0f, 0.0f};
  h = net_fnv_bytes(h, words, sizeof words);
  EXPECT_EQ(net_state_hash(), h);
  EXPECT_EQ(net_fnv_bytes(0x811C9DC5u, "a", 1), 0xE40C292Cu);  // the published FNV-1a of "a"
}

TEST(StateHash, MovementIsNotHashedAndOneBitOfPositionIs) {
  fixture_units();
  KVT_native_set_seed(5);
  uint32_t hash = net_state_hash();
  std::string line = checksum_line();
  unit_hash_table[1].movement = {3.5f, -1.0f};
  EXPECT_EQ(net_state_hash(), hash);
  EXPECT_EQ(checksum_line(), line);
  uint32_t bits;
  memcpy(&bits, &unit_hash_table[1].position.x, 4);
  bits ^= 1;
  memcpy(&unit_hash_table[1].position.x, &bits, 4);
  EXPECT_NE(net_state_hash(), hash);
  std::string changed = checksum_line();
  EXPECT_NE(changed, line);
  // Only the total and the monsters' hash move; the players' and items' stay.
  EXPECT_EQ(changed.substr(changed.find("players"), 17), line.substr(line.find("players"), 17));
  EXPECT_NE(changed.substr(changed.find("monsters"), 17), line.substr(line.find("monsters"), 17));
}

TEST(StateHash, TheSameSeedAndInputGiveIdenticalLines) {
  fresh_layer({});
  fake_device::events = {{3, key_event(SDL_KEYDOWN, 8)}};
  fixture_units();
  KVT_native_set_seed(11);
  std::vector<std::string> first = fixture_run(20, true);
  fixture_units();
  KVT_native_set_seed(11);
  EXPECT_EQ(fixture_run(20, true), first);
  fixture_units();
  KVT_native_set_seed(12);
  EXPECT_NE(fixture_run(20, true), first);
}

// One test walks the start state's life: it is recorded once per process.
TEST(StartState, RestoredAfterStartTheSameInputGivesTheSameLines) {
  std::string file = temp_name("start");
  fresh_layer({{"KVT_RECORD", file}});
  fixture_units();
  int *kept = (int *)KUV_MALLOC(64, "kept");
  kept[3] = 77;
  picker_size = 4;
  int live = memory_num_allocations();
  ASSERT_TRUE(KVT_input_active());
  testing::internal::CaptureStderr();
  KVT_input_snapshot_start_state();
  KVT_input_snapshot_start_state();  // a second entry records nothing and prints nothing
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "native input: start state recorded (" + std::to_string(live) + " memory blocks, " +
                     std::to_string(memory_allocated_bytes_total() >> 20) + " MB)\n");

  // The first run, recorded; then the game changes its state in every way it can.
  fake_device::events = {{1, key_event(SDL_KEYDOWN, 12)}, {4, key_event(SDL_KEYDOWN, 2)}};
  kvt_srand(900);
  std::vector<std::string> first = fixture_run(10, true);
  native_input_reset();
  kept[3] = 5;
  kuv_free(kept);  // the game frees a block of the start state: the memory is kept
  void *later = KUV_MALLOC(1 << 20, "later");
  ASSERT_NE(later, nullptr);
  picker_size = 9;
  unit_free(&unit_hash_table[2]);

  ASSERT_TRUE(KVT_input_restore_start_state());
  EXPECT_EQ(memory_num_allocations(), live);  // the later block is freed, the kept one is back
  EXPECT_EQ(kept[3], 77);
  EXPECT_EQ(picker_size, 4);
  EXPECT_TRUE(unit_slot_is_live(2));

  fresh_layer({{"KVT_REPLAY", file}});
  game_tick_count = 0;
  KVT_native_set_seed(KVT_input_seed(0));
  EXPECT_EQ(fixture_run(10, false), first);

  ASSERT_TRUE(KVT_input_restore_start_state());
  kuv_free(kept);
  native_start_state_forget();
  EXPECT_FALSE(KVT_input_restore_start_state());
  picker_size = 0;
  unlink(file.c_str());
}

}  // namespace
