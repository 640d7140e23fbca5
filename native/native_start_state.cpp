// The start state: a copy of the writable game image and of every live tracked block, taken at
// the first main-menu entry and put back when a session begins or ends in place. The heap hooks
// keep the recorded blocks alive, so every recorded address stays valid for a restore.
//
// Copies skip the zero pages: the image and the big tables are mostly never-written zero pages,
// which cost no memory; a copy made with calloc and written only where the source page holds a
// non-zero byte keeps them that way, so the start state costs about what the game really uses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "native_local.h"
#include "snd_mixer.h"
#include "vro_gl_backend.h"

namespace {

struct start_block {
  void *address;  // the block at the snapshot
  void *copy;     // its saved contents
  uint32_t length;
  bool released;  // the game has freed the block since (the memory is kept)
};

uint8_t *start_globals;  // the image's copy, null until recorded
start_block start_blocks[memory_hash_tbl_size];
int start_block_count;

constexpr uintptr_t page_size = 4096;

const uint8_t zero_page[page_size] = {};

// n is at most one page.
bool range_is_zero(const uint8_t *p, size_t n) { return memcmp(p, zero_page, n) == 0; }

// dst gets src's bytes page by page (pages of dst's address); an all-zero source page is only
// written where dst holds something, so zero pages stay untouched on both sides.
void copy_pages(void *dst, const void *src, size_t n) {
  uint8_t *to = static_cast<uint8_t *>(dst);
  const uint8_t *from = static_cast<const uint8_t *>(src);
  size_t done = 0;
  while (done < n) {
    size_t chunk = page_size - (reinterpret_cast<uintptr_t>(to + done) & (page_size - 1));
    if (chunk > n - done) chunk = n - done;
    if (!range_is_zero(from + done, chunk))
      memcpy(to + done, from + done, chunk);
    else if (!range_is_zero(to + done, chunk))
      memset(to + done, 0, chunk);
    done += chunk;
  }
}

// The recorded block at address, or null (start_blocks is sorted by address).
start_block *find_block(const void *address) {
  start_block *end = start_blocks + start_block_count;
  start_block *at =
      std::lower_bound(start_blocks, end, address, [](const start_block &b, const void *a) { return b.address < a; });
  return at != end && at->address == address ? at : nullptr;
}

}  // namespace

void *KVT_game_malloc(size_t size) { return kvt_malloc(size); }

void KVT_game_free(void *block) {
  if (start_block *b = find_block(block)) {
    b->released = true;
    return;
  }
  free(block);
}

void KVT_input_snapshot_start_state() {
  native_input_decide();
  if (start_globals || getenv("KVT_NET_FD")) return;
  size_t image = kvt_image_size();
  start_globals = static_cast<uint8_t *>(calloc(1, image ? image : 1));
  if (!start_globals) return;
  copy_pages(start_globals, kvt_image_begin, image);
  uint64_t total = 0;
  start_block_count = 0;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    int size = 0;
    if (!memory_slot_live(slot, &block, &size)) continue;
    uint32_t length = size > 0 ? (uint32_t)size : 1u;
    void *copy = calloc(1, length);
    if (!copy) continue;  // left out: a restore frees it as a later block
    copy_pages(copy, block, length);
    start_blocks[start_block_count++] = {block, copy, length, false};
    total += length;
  }
  std::sort(start_blocks, start_blocks + start_block_count,
            [](const start_block &a, const start_block &b) { return a.address < b.address; });
  vro_gl_snapshot();
  snd_mixer_snapshot();
  fprintf(stderr, "native input: start state recorded (%d memory blocks, %u MB)\n", start_block_count,
          (unsigned)(total >> 20));
}

bool KVT_input_restore_start_state() {
  if (!start_globals) return false;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    if (memory_slot_live(slot, &block, nullptr) && !find_block(block)) KVT_game_free(block);
  }
  vro_gl_restore();
  snd_mixer_forget_all();
  copy_pages(kvt_image_begin, start_globals, kvt_image_size());
  for (int i = 0; i < start_block_count; i++) {
    copy_pages(start_blocks[i].address, start_blocks[i].copy, start_blocks[i].length);
    start_blocks[i].released = false;
  }
  return true;
}

void native_start_state_forget() {
  for (int i = 0; i < start_block_count; i++) {
    if (start_blocks[i].released) free(start_blocks[i].address);
    free(start_blocks[i].copy);
  }
  start_block_count = 0;
  free(start_globals);
  start_globals = nullptr;
}
