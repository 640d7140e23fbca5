// State hashes over the unit table and the random source.
#include "net_hash.h"

#include "core/ec_random.h"
#include "core/kvt_image.h"

// Reduces the live units and the random state to 32-bit values that can be compared between copies
// or runs. Both public hashes walk the slots in ascending order through the callbacks in this
// table and skip free slots, so unit order affects the result but gaps do not. Missing callbacks
// act as an empty table.
KVT_STATE net_game_import_table net_game_imports;

// Passing an earlier result as h continues that hash, so two adjoining ranges give the same value
// as one call over both. With n 0, h comes back unchanged.
uint32_t net_fnv_bytes(uint32_t h, const void *data, size_t n) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * fnv_prime;
  return h;
}

namespace {
// Mixes all 32 bits in one round, so it gives a different value from net_fnv_bytes over the same
// four bytes; the two are not interchangeable.
uint32_t fnv_word(uint32_t h, uint32_t word) { return (h ^ word) * fnv_prime; }

int reached_slots() { return net_game_imports.unit_slots ? net_game_imports.unit_slots() : 0; }

// The unit of a live slot (false for a free one).
bool live_unit(int slot, net_unit_view *u) { return net_game_imports.unit_at && net_game_imports.unit_at(slot, u); }

// The checksum's hash of one unit: id, type and class, position, forces, level, 64 custom bytes.
uint32_t checksum_unit_hash(const net_unit_view &u) {
  uint32_t h = net_fnv_bytes(fnv_basis, &u.id, 4);
  h = net_fnv_bytes(h, &u.unit_type, 4);
  h = net_fnv_bytes(h, &u.unit_class, 4);
  h = net_fnv_bytes(h, u.position, 8);
  h = net_fnv_bytes(h, u.forces, 8);
  h = net_fnv_bytes(h, &u.level, 4);
  return net_fnv_bytes(h, u.custom_data, 64);
}
}  // namespace

uint32_t net_state_hash() {
  uint32_t h = KVT_native_rand_state() ^ fnv_basis;
  for (int slot = 0, end = reached_slots(); slot < end; slot++) {
    net_unit_view u;
    if (!live_unit(slot, &u)) continue;
    h = fnv_word(h, u.id);
    h = net_fnv_bytes(h, u.position, 8);
    h = net_fnv_bytes(h, u.forces, 8);
  }
  return h;
}

bool net_checksum_write(FILE *file, uint32_t steps) {
  if (!file) return false;
  constexpr int types = 8;
  uint32_t total = fnv_basis, by_type[types];
  for (uint32_t &h : by_type) h = fnv_basis;
  uint32_t count = 0;
  for (int slot = 0, end = reached_slots(); slot < end; slot++) {
    net_unit_view u;
    if (!live_unit(slot, &u)) continue;
    uint32_t h = checksum_unit_hash(u);
    total = fnv_word(total, h);
    // Types outside 0 to 7 still count in total and count, but have no hash of their own.
    if (u.unit_type >= 0 && u.unit_type < types) by_type[u.unit_type] = fnv_word(by_type[u.unit_type], h);
    count++;
  }
  // Types 2, 6 and 7 are not printed separately, so a difference in them shows only in the overall
  // hash.
  fprintf(file, "%u rand %08x units %u hash %08x  players %08x monsters %08x items %08x objects %08x npcs %08x\n",
          steps, KVT_native_rand_state(), count, total, by_type[0], by_type[1], by_type[3], by_type[4], by_type[5]);
  return true;
}
