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

#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVT_IMAGE_REDZONES 1
#endif
#endif
#ifdef KVT_IMAGE_REDZONES
// Clang's AddressSanitizer puts red zones between the image's globals, which the C library's
// compares and copies (checked by it) may not cross: the image is compared and copied a word at a
// time, unchecked and untraced by the fuzzer's coverage, where they lie (pages are word-aligned).
__attribute__((no_sanitize("address"), no_sanitize_coverage)) inline bool bytes_differ(const uint8_t *a,
                                                                                       const uint8_t *b, size_t n) {
  const uint64_t *x = reinterpret_cast<const uint64_t *>(a), *y = reinterpret_cast<const uint64_t *>(b);
  uint64_t any = 0;
  for (size_t i = 0; i < n / 8; i++) any |= x[i] ^ (y ? y[i] : 0);
  for (size_t i = n & ~size_t(7); i < n; i++) any |= (uint64_t)(a[i] ^ (b ? b[i] : 0));
  return any != 0;
}
__attribute__((no_sanitize("address"), no_sanitize_coverage)) inline void bytes_copy(uint8_t *dst, const uint8_t *src,
                                                                                     size_t n) {
  volatile uint64_t *d = reinterpret_cast<uint64_t *>(dst);  // not made into a call of memcpy
  const uint64_t *s = reinterpret_cast<const uint64_t *>(src);
  for (size_t i = 0; i < n / 8; i++) d[i] = s ? s[i] : 0;
  volatile uint8_t *tail = dst;
  for (size_t i = n & ~size_t(7); i < n; i++) tail[i] = src ? src[i] : 0;
}
#else
inline bool bytes_differ(const uint8_t *a, const uint8_t *b, size_t n) { return memcmp(a, b ? b : zero_page, n) != 0; }
inline void bytes_copy(uint8_t *dst, const uint8_t *src, size_t n) { src ? memcpy(dst, src, n) : memset(dst, 0, n); }
#endif

// dst gets src's bytes page by page (pages of the image's addresses); a page is written only where
// the two differ, so pages that are zero on both sides are never touched.
inline void copy_pages(uint8_t *dst, const uint8_t *src, size_t n) {
  size_t done = 0;
  while (done < n) {
    size_t chunk = page - (reinterpret_cast<uintptr_t>(dst + done) & (page - 1));
    if (chunk > n - done) chunk = n - done;
    if (bytes_differ(dst + done, src ? src + done : nullptr, chunk))
      bytes_copy(dst + done, src ? src + done : nullptr, chunk);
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
