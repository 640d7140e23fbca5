// The start state: a copy of the writable game image and of every live tracked block, taken at
// the first main-menu entry and put back when a session begins or ends in place. The heap hooks
// keep the recorded blocks alive, so every recorded address stays valid for a restore.
//
// The copies are packed (native_packed.h): zero pages are only marked and the rest is deflated,
// so the start state holds a few MiB where the ranges it covers hold hundreds, and a restore still
// gives back every byte. Zero pages are written on the way back only where the game has filled
// them since, so pages it never touched stay unbacked.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "native_local.h"
#include "native_packed.h"
#include "snd_mixer.h"
#include "vro_gl_backend.h"

namespace {

struct start_block {
  void *address;        // the block at the snapshot
  native_packed saved;  // its contents
  uint32_t length;
  bool released;  // the game has freed the block since (the memory is kept)
};

bool start_recorded;
native_packed start_globals;  // the image's writable range
start_block start_blocks[memory_hash_tbl_size];
int start_block_count;

// The recorded block at address, or null (start_blocks is sorted by address).
start_block *find_block(const void *address) {
  start_block *end = start_blocks + start_block_count;
  start_block *at =
      std::lower_bound(start_blocks, end, address, [](const start_block &b, const void *a) { return b.address < a; });
  return at != end && at->address == address ? at : nullptr;
}

// Writes a packed copy back; the copies are this file's own, so a failure means damaged memory.
void unpack_or_report(const native_packed *saved, void *address, size_t length) {
  if (!native_unpack(saved, address, length))
    fprintf(stderr, "native input: the start state's copy of %zu bytes at %p could not be unpacked\n", length, address);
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
  // A copy started with an inherited link records nothing: its first entry begins the session.
  if (native_epoch_run_pending()) return;
  if (start_recorded || getenv("KVT_NET_FD")) return;
  if (!native_pack(&start_globals, kvt_image_begin, kvt_image_size())) return;
  start_recorded = true;
  uint64_t total = 0;
  start_block_count = 0;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    int size = 0;
    if (!memory_slot_live(slot, &block, &size)) continue;
    uint32_t length = size > 0 ? (uint32_t)size : 1u;
    native_packed saved{};
    if (!native_pack(&saved, block, length)) continue;  // left out: a restore frees it as a later block
    start_blocks[start_block_count++] = {block, saved, length, false};
    total += length;
  }
  std::sort(start_blocks, start_blocks + start_block_count,
            [](const start_block &a, const start_block &b) { return a.address < b.address; });
  vro_gl_snapshot();
  snd_mixer_snapshot();
  fprintf(stderr, "native input: start state recorded (%d memory blocks, %u MB)\n", start_block_count,
          (unsigned)(total >> 20));
}

bool native_start_state_recorded() { return start_recorded; }

bool KVT_input_restore_start_state() {
  if (!start_recorded) return false;
  for (int slot = 0; slot < memory_hash_tbl_size; slot++) {
    void *block = nullptr;
    if (memory_slot_live(slot, &block, nullptr) && !find_block(block)) KVT_game_free(block);
  }
  vro_gl_restore();
  snd_mixer_forget_all();
  unpack_or_report(&start_globals, kvt_image_begin, kvt_image_size());
  for (int i = 0; i < start_block_count; i++) {
    unpack_or_report(&start_blocks[i].saved, start_blocks[i].address, start_blocks[i].length);
    start_blocks[i].released = false;
  }
  return true;
}

void native_start_state_forget() {
  for (int i = 0; i < start_block_count; i++) {
    if (start_blocks[i].released) free(start_blocks[i].address);
    native_packed_free(&start_blocks[i].saved);
  }
  start_block_count = 0;
  native_packed_free(&start_globals);
  start_recorded = false;
}
