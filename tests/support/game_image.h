// The game image of a test program: built once and recorded, then put back before every test,
// so no test sees what an earlier one left in it (units, particles, emitters, lists, handler
// rows, the assertion log, tables pointed at). The random source, platform state outside the
// image, is put back to its first seed with it, so no test draws from where an earlier one left.
//
// restore_game_image() builds a fresh image the first time (every KVT_STATE global zero, each
// module's initial values set, the allocation table empty) and records it; later calls free the
// tracked blocks allocated since the record and copy the recorded image back. A program whose
// environment sets up more than the image (a window and drawing device, an open pack) calls
// record_game_image() at the end of its set-up, and every test then starts from that state.
//
// Use: a fixture derives from FreshImage, or calls restore_game_image() first in its SetUp
//      before it allocates the tables it needs; a program without an environment of its own
//      links support/image_environment.cpp. Blocks live at the record are kept as they are.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"

namespace game_image_detail {
constexpr uintptr_t page = 4096;
inline const uint8_t zero_page[page] = {};
inline uint8_t *recorded = nullptr;  // the recorded image; its never-written pages stay zero pages
inline std::vector<void *> kept;     // tracked blocks live at the record, sorted

inline std::vector<void *> live_blocks() {
  std::vector<void *> out;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    if (memory_slot_live(slot, &block, nullptr)) out.push_back(block);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// dst gets src's bytes page by page (pages of the image's addresses); a page is written only where
// the two differ, so pages that are zero on both sides are never touched.
inline void copy_pages(uint8_t *dst, const uint8_t *src, size_t n) {
  size_t done = 0;
  while (done < n) {
    size_t chunk = page - (reinterpret_cast<uintptr_t>(dst + done) & (page - 1));
    if (chunk > n - done) chunk = n - done;
    if (src ? memcmp(dst + done, src + done, chunk) != 0 : memcmp(dst + done, zero_page, chunk) != 0)
      src ? memcpy(dst + done, src + done, chunk) : memset(dst + done, 0, chunk);
    done += chunk;
  }
}
}  // namespace game_image_detail

// Records the image as it is now (and the tracked blocks now live) as the state of every test.
inline void record_game_image() {
  using namespace game_image_detail;
  const size_t n = kvt_image_size();
  if (!recorded) recorded = static_cast<uint8_t *>(calloc(1, n ? n : 1));
  copy_pages(recorded, reinterpret_cast<const uint8_t *>(kvt_image_begin), n);
  kept = live_blocks();
}

inline void restore_game_image() {
  using namespace game_image_detail;
  KVT_native_set_seed(1);  // as a new process starts
  uint8_t *image = reinterpret_cast<uint8_t *>(kvt_image_begin);
  // Blocks first: their addresses live in the image.
  const std::vector<void *> live = live_blocks();
  for (void *block : live)
    if (!std::binary_search(kept.begin(), kept.end(), block)) kuv_free(block);
  for (void *block : kept)
    if (!std::binary_search(live.begin(), live.end(), block))
      ADD_FAILURE() << "a test freed a block of the recorded image; the image is restored without it";
  if (recorded) {
    copy_pages(image, recorded, kvt_image_size());
    return;
  }
  copy_pages(image, nullptr, kvt_image_size());
  KVT_image_init();
  memory_system_reset();
  record_game_image();
}

// A test fixture that starts every test from the recorded game image.
struct FreshImage : ::testing::Test {
  void SetUp() override { restore_game_image(); }
};
