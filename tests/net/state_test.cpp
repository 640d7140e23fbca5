// The state hash, the checksum line, the start state and its restore.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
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

// Both copies must hash the same fields in the same order: these literals pin the state hash
// (per live unit: id, position x and y, forces x and y) and the checksum line's per-unit hash (id,
// type, class, position, forces, level, custom data), so that changing either is a decision.
TEST(StateHash, TheFieldsAndTheirOrderArePinned) {
  fixture_units();
  for (int slot = 0; slot <= 2; slot++) {
    unit &u = unit_hash_table[slot];
    u.position = {1.5f + (float)slot, -2.25f * (float)(slot + 1)};
    u.forces = {0.125f * (float)slot, 3.0f - (float)slot};
    u.level = 7 + slot;
    for (int i = 0; i < 64; i++) u.custom_data[i] = (uint8_t)(slot * 64 + i);
  }
  KVT_native_set_seed(0xC0FFEE);
  EXPECT_EQ(net_state_hash(), 0x235DD226u);
  EXPECT_EQ(checksum_line(),
            "0 rand 00c0ffee units 3 hash 76c406f2  players 73f3f39d monsters a99c1730 items f70a5e81 objects 811c9dc5 "
            "npcs 811c9dc5\n");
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

// The first byte at which memory differs from a saved copy, or -1.
long first_difference(const std::vector<uint8_t> &saved, const void *now) {
  const uint8_t *p = static_cast<const uint8_t *>(now);
  for (size_t i = 0; i < saved.size(); i++)
    if (p[i] != saved[i]) return (long)i;
  return -1;
}

// The start state is kept packed; every restore gives back each byte of the writable image and
// of the recorded blocks, however the game changed them in between.
TEST(StartState, EveryRestoreGivesBackTheImageAndTheBlocksByteForByte) {
  native_start_state_forget();
  fresh_layer({});
  fixture_units();
  // A block with noise over more than one packed piece, text, and pages never written.
  const int size = 3 << 20;
  uint8_t *block = (uint8_t *)KUV_MALLOC(size, "mixed");
  ASSERT_NE(block, nullptr);
  uint32_t noise = 99;
  for (int i = 0; i < (1 << 20) + 12345; i++) block[i] = (uint8_t)((noise = noise * 1664525u + 1013904223u) >> 24);
  for (int i = 3 << 19; i < 2 << 20; i++) block[i] = (uint8_t) "ember and ash "[i % 14];
  picker_size = 6;
  testing::internal::CaptureStderr();
  KVT_input_snapshot_start_state();
  testing::internal::GetCapturedStderr();
  const std::vector<uint8_t> image(kvt_image_begin, kvt_image_begin + kvt_image_size());
  const std::vector<uint8_t> contents(block, block + size);

  for (int round = 1; round <= 3; round++) {
    SCOPED_TRACE(round);
    // New blocks take allocation entries on image pages never written before.
    for (int i = 0; i < 40 * round; i++) ASSERT_NE(KUV_MALLOC(100 + i, "later"), nullptr);
    unit_free(&unit_hash_table[round % 3]);
    picker_size = round;
    for (wchar16 &unit : scratch_wide_text) unit = (wchar16)(0x41 + round);
    memset(block + round * 100000, 0xFF - round, 300000);  // noise, text and zero pages alike
    block[size - 1] = (uint8_t)round;

    ASSERT_TRUE(KVT_input_restore_start_state());
    EXPECT_EQ(first_difference(image, kvt_image_begin), -1);
    EXPECT_EQ(first_difference(contents, block), -1);
  }
  kuv_free(block);
  native_start_state_forget();
  picker_size = 0;
}

}  // namespace

namespace {

std::vector<std::string> file_lines(const std::string &name) {
  std::ifstream in(name);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(DisagreementRecords, TheFileListsTheLastRecordsOldestFirst) {
  std::string home = temp_name("home");
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  unsetenv("KVT_NET_DEBUG");
  setenv("KVT_NET_HOME", home.c_str(), 1);
  net_debug_forget();
  fresh_layer({});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(net_debug_on());
  net_debug_record(0);
  net_debug_write(0);  // no records: no file
  std::ofstream(home + "/net_debug.txt") << "on\n";
  net_debug_forget();
  EXPECT_TRUE(net_debug_on());
  EXPECT_TRUE(net_debug_on());
  fixture_units();
  for (uint32_t step = 0; step <= 96; step += 32) {
    KVT_native_set_seed(step + 7);
    unit_hash_table[0].position.x = (float)step;
    net_debug_record(step);
  }
  net_debug_write(96);
  std::string err = testing::internal::GetCapturedStderr();
  std::string file = home + "/net_desync_96.txt";
  EXPECT_EQ(err, "native input: disagreement records are on\nnative input: the last 8 state records are in " + file +
                     " (compare with the other copy's: tools/compare_desync)\n");
  std::vector<std::string> lines = file_lines(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "KVT desync record, host, disagreement at step 96");
  std::vector<std::string> steps;
  size_t pages = 0, units = 0;
  for (const std::string &line : lines) {
    if (line.rfind("step ", 0) == 0) steps.push_back(line);
    pages += line.rfind("page ", 0) == 0;
    units += line.rfind("unit ", 0) == 0;
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"step 0 rand 00000007 units 3", "step 32 rand 00000027 units 3",
                                             "step 64 rand 00000047 units 3", "step 96 rand 00000067 units 3"}));
  EXPECT_EQ(pages, 4 * ((kvt_image_size() + 4095) / 4096));
  EXPECT_EQ(lines[2].rfind("page 5c8000 ", 0), 0u) << lines[2];
  EXPECT_EQ(units, 12u);
  // The first unit's motion differs between the records; its whole-record hash too.
  std::vector<std::string> first_unit;
  for (const std::string &line : lines)
    if (line.rfind("unit 0 ", 0) == 0) first_unit.push_back(line);
  ASSERT_EQ(first_unit.size(), 4u);
  EXPECT_NE(first_unit[0], first_unit[1]);
  net_debug_forget();
  unsetenv("KVT_NET_HOME");
  unlink(file.c_str());
  unlink((home + "/net_debug.txt").c_str());
  rmdir(home.c_str());
}

TEST(DisagreementRecords, OnlyTheLastEightStepsAreWritten) {
  setenv("KVT_NET_DEBUG", "1", 1);
  unsetenv("KVT_NET_HOME");
  net_debug_forget();
  fresh_layer({});
  fixture_units();
  testing::internal::CaptureStderr();
  for (uint32_t step = 0; step <= 320; step += 32) net_debug_record(step);
  std::string name = "net_desync_320.txt";
  net_debug_write(320);
  testing::internal::GetCapturedStderr();
  std::vector<std::string> steps;
  for (const std::string &line : file_lines(name))
    if (line.rfind("step ", 0) == 0) steps.push_back(line.substr(0, line.find(" rand")));
  EXPECT_EQ(steps, (std::vector<std::string>{"step 96", "step 128", "step 160", "step 192", "step 224", "step 256",
                                             "step 288", "step 320"}));
  unlink(name.c_str());
  net_debug_forget();
  unsetenv("KVT_NET_DEBUG");
}

}  // namespace
