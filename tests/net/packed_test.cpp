// Packed copies of memory ranges: every range comes back byte for byte, as often as it is asked.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "native_packed.h"

namespace {

constexpr size_t kib = 1024, mib = 1024 * kib;
constexpr size_t area_size = 5 * mib;

// Fresh private pages that read as zero and are not touched yet.
struct area {
  uint8_t *p;
  area()
      : p(static_cast<uint8_t *>(
            mmap(nullptr, area_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
  ~area() { munmap(p, area_size); }
};

uint32_t next_random(uint32_t *state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// The source: 1.5 MiB of noise (more than one piece, does not deflate), half a MiB of text, a
// MiB never touched, 40 KiB written as zero with single bytes at page edges, then untouched pages
// up to a last non-zero byte.
void fill_source(uint8_t *p) {
  uint32_t state = 7;
  for (size_t i = 0; i < 3 * mib / 2; i++) p[i] = (uint8_t)next_random(&state);
  const char text[] = "The ember wyrm sleeps below the fifth zone. ";
  for (size_t i = 3 * mib / 2; i < 2 * mib; i++) p[i] = (uint8_t)text[i % (sizeof text - 1)];
  memset(p + 3 * mib, 0, 40 * kib);
  p[3 * mib + 4095] = 1;
  p[3 * mib + 4096] = 2;
  p[3 * mib + 5 * 4096 + 77] = 3;
  p[area_size - 1] = 4;
}

// Destination contents the copy must replace: noise over some pages, others left untouched.
void scribble(uint8_t *p, uint32_t seed) {
  uint32_t state = seed;
  for (size_t page = 0; page < area_size / 4096; page += 1 + seed % 3)
    for (size_t i = 0; i < 4096; i += 61) p[page * 4096 + i] = (uint8_t)(next_random(&state) | 1);
}

struct range_case {
  const char *name;
  size_t offset, length;
};

TEST(PackedCopy, EveryRangeComesBackByteForByteAgainAndAgain) {
  area source, target;
  fill_source(source.p);
  const range_case cases[] = {
      {"the whole area", 0, area_size},
      {"unaligned at both ends", 1, area_size - 2},
      {"two bytes across a page edge", 3 * mib + 4095, 2},
      {"one byte", 100, 1},
      {"zero pages only, unaligned", 2 * mib + 17, mib - 100},
      {"noise and text across the piece size", mib / 2 + 3, mib + 5000},
      {"nothing", 0, 0},
  };
  for (const range_case &c : cases) {
    SCOPED_TRACE(c.name);
    native_packed copy{};
    ASSERT_TRUE(native_pack(&copy, source.p + c.offset, c.length));
    EXPECT_EQ(native_packed_length(&copy), c.length);
    for (uint32_t round = 1; round <= 3; round++) {
      scribble(target.p, round);
      ASSERT_TRUE(native_unpack(&copy, target.p + c.offset, c.length));
      EXPECT_EQ(memcmp(target.p + c.offset, source.p + c.offset, c.length), 0) << "round " << round;
    }
    // Another address with another page alignment gets the same bytes.
    if (c.offset + c.length + 1 <= area_size) {
      ASSERT_TRUE(native_unpack(&copy, target.p + c.offset + 1, c.length));
      EXPECT_EQ(memcmp(target.p + c.offset + 1, source.p + c.offset, c.length), 0);
    }
    native_packed_free(&copy);
    EXPECT_EQ(copy.data, nullptr);
  }
}

TEST(PackedCopy, ZeroPagesAndTextCostLittleAndNoiseIsKeptAsItIs) {
  area source;
  fill_source(source.p);
  native_packed copy{};
  ASSERT_TRUE(native_pack(&copy, source.p, area_size));
  // 1.5 MiB of noise stays; 3.5 MiB of text and zero pages shrink to a few KiB.
  EXPECT_GT(copy.size, 3 * mib / 2);
  EXPECT_LT(copy.size, 3 * mib / 2 + 64 * kib);
  native_packed_free(&copy);
}

TEST(PackedCopy, AnotherLengthWritesNothing) {
  area source, target;
  fill_source(source.p);
  native_packed copy{};
  ASSERT_TRUE(native_pack(&copy, source.p, 8192));
  memset(target.p, 0x5A, 8193);
  EXPECT_FALSE(native_unpack(&copy, target.p, 8193));
  EXPECT_FALSE(native_unpack(&copy, target.p, 8191));
  for (size_t i = 0; i < 8193; i++) ASSERT_EQ(target.p[i], 0x5A) << i;
  native_packed empty{};
  EXPECT_FALSE(native_unpack(&empty, target.p, 0));
  EXPECT_EQ(native_packed_length(&empty), 0u);
  native_packed_free(&copy);
}

}  // namespace
