// Disagreement records: a ring of the last 8 hash steps' detailed state, written as text when two
// copies disagree, so their files can be compared line by line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "net_hash.h"

namespace {

// Keeps detailed snapshots of recent hash steps in memory and dumps them as text after a
// disagreement. Recording first checks the cached on/off decision, then allocates the ring on
// first use, and fills one entry with the random state, a hash per image page and a line of values
// per live unit. Writing reads whatever entries exist, oldest first, without changing them.
// Forgetting frees the ring and clears the decision, so the next check looks at the environment
// and marker file again.
struct debug_unit {
  uint32_t id, type, class_, motion, whole;
};

// One hash step's state (invariant: units <= the game's max_units, pages <= page_count()).
struct debug_record {
  uint32_t step;  // hash step + 1, 0 empty
  uint32_t rand;
  uint32_t units;
  uint32_t *pages;
  debug_unit *unit;
};

constexpr size_t page_size = 4096;
int debug_decided = -1;  // -1 undecided, else 0 or 1
debug_record *records;   // net_debug_records, allocated at the first record

// Rounds up, so a size of 4097 bytes gives 2 pages and the last one covers a single byte.
size_t page_count() { return (kvt_image_size() + page_size - 1) / page_size; }

void home_path(char *out, size_t size, const char *name) {
  const char *home = getenv("KVT_NET_HOME");
  if (home)
    snprintf(out, size, "%.900s/%s", home, name);
  else
    snprintf(out, size, "%s", name);
}

// Room for every unit of the game's table (one entry at least, so the block exists).
size_t max_units() { return net_game_imports.max_units > 0 ? (size_t)net_game_imports.max_units : 1; }

bool allocate_records() {
  if (records) return true;
  records = static_cast<debug_record *>(calloc(net_debug_records, sizeof(debug_record)));
  if (!records) return false;
  for (int i = 0; i < net_debug_records; i++) {
    records[i].pages = static_cast<uint32_t *>(calloc(page_count() + 1, sizeof(uint32_t)));
    records[i].unit = static_cast<debug_unit *>(calloc(max_units(), sizeof(debug_unit)));
    // A partial allocation is undone through net_debug_forget, which copes with null blocks
    // because free does. That also clears the decision, so it is set back to 1: the next record
    // tries again without repeating the start-up message.
    if (!records[i].pages || !records[i].unit) {
      net_debug_forget();
      debug_decided = 1;
      return false;
    }
  }
  return true;
}

}  // namespace

bool net_debug_on() {
  if (debug_decided < 0) {
    char path[1024];
    home_path(path, sizeof path, "net_debug.txt");
    FILE *f = fopen(path, "r");
    debug_decided = getenv("KVT_NET_DEBUG") || f ? 1 : 0;
    if (f) fclose(f);
    if (debug_decided) fprintf(stderr, "native input: disagreement records are on\n");
  }
  return debug_decided == 1;
}

void net_debug_record(uint32_t step) {
  if (!net_debug_on() || !allocate_records()) return;
  // Steps are 32 apart, so the shift numbers them and the mask picks the entry: step 224 goes to 7
  // and step 256 wraps to 0, replacing step 0. The mask needs net_debug_records to be a power of
  // two.
  debug_record &r = records[(step >> 5) & (net_debug_records - 1)];
  r.step = step + 1;
  r.rand = KVT_native_rand_state();
  size_t size = kvt_image_size();
  for (size_t p = 0; p < page_count(); p++) {
    // The last page may be short, and hashing a full 4096 bytes there would read past the image.
    size_t length = size - p * page_size < page_size ? size - p * page_size : page_size;
    r.pages[p] = net_fnv_bytes(fnv_basis, kvt_image_begin + p * page_size, length);
  }
  r.units = 0;
  const net_game_import_table &game = net_game_imports;
  int end = game.unit_slots && game.unit_at && game.unit_whole_hash ? game.unit_slots() : 0;
  // Keeps r.units within the array, which was sized from max_units at allocation; that limit must
  // not grow while the records exist.
  if (end > game.max_units) end = game.max_units;
  for (int slot = 0; slot < end; slot++) {
    net_unit_view u;
    if (!game.unit_at(slot, &u)) continue;
    uint32_t motion = net_fnv_bytes(fnv_basis, u.position, 8);
    motion = net_fnv_bytes(motion, u.forces, 8);
    // Units are packed without gaps for free slots, so the entry index is not the slot number.
    r.unit[r.units++] = {u.id, (uint32_t)u.unit_type, (uint32_t)u.unit_class, motion, game.unit_whole_hash(slot)};
  }
}

void net_debug_write(uint32_t step) {
  if (!records) return;
  int64_t newest = 0;
  for (int i = 0; i < net_debug_records; i++)
    if (records[i].step > newest) newest = records[i].step;
  if (newest == 0) return;
  char name[64], path[1024];
  snprintf(name, sizeof name, "net_desync_%u.txt", step);
  home_path(path, sizeof path, name);
  FILE *f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "KVT desync record, %s, disagreement at step %u\n", KVT_input_net_guest() ? "joiner" : "host", step);
  for (int k = 0; k < net_debug_records; k++) {
    // Walks from seven hash steps back up to the newest, in stored step + 1 form. With newest 321
    // the values run from 97 to 321, which print as steps 96 to 320. Early in a session some are 0
    // or below and are skipped.
    int64_t wanted = newest - 224 + 32 * k;
    for (int i = 0; i < net_debug_records; i++) {
      const debug_record &r = records[i];
      if (wanted <= 0 || r.step != wanted) continue;
      fprintf(f, "step %u rand %08x units %u\n", r.step - 1, r.rand, r.units);
      for (size_t p = 0; p < page_count(); p++)
        fprintf(f, "page %x %08x\n", (unsigned)(net_debug_page_label + p * page_size), r.pages[p]);
      for (uint32_t u = 0; u < r.units; u++)
        fprintf(f, "unit %x type %u class %u motion %08x whole %08x\n", r.unit[u].id, r.unit[u].type, r.unit[u].class_,
                r.unit[u].motion, r.unit[u].whole);
    }
  }
  fclose(f);
  fprintf(stderr,
          "native input: the last %u state records are in %s (compare with the other copy's: tools/compare_desync)\n",
          (unsigned)net_debug_records, path);
}

void net_debug_trace_start() {
  if (!net_debug_on()) return;
  char path[1024];
  home_path(path, sizeof path, "net_rand_trace.txt");
  FILE *f = fopen(path, "w");
  if (!f) return;
  // The file is handed to the trace still open and is not closed here.
  KVT_native_rand_trace(f, net_rand_trace_steps);
  fprintf(stderr, "native input: random numbers of the first %u steps are listed in %s\n", net_rand_trace_steps, path);
}

void net_debug_forget() {
  for (int i = 0; records && i < net_debug_records; i++) {
    free(records[i].pages);
    free(records[i].unit);
  }
  free(records);
  records = nullptr;
  debug_decided = -1;
}
