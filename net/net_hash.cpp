// State hashes over the unit table and the random source.
#include "net_hash.h"

#include "core/ec_random.h"
#include "units/g_units.h"

uint32_t net_fnv_bytes(uint32_t h, const void *data, size_t n) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * fnv_prime;
  return h;
}

namespace {
uint32_t fnv_word(uint32_t h, uint32_t word) { return (h ^ word) * fnv_prime; }

// Slots past unit_slots_reached were never written: zero pages, free (slot 0 is marked free when
// the table is made), so the walk stops there and never touches them.
int reached_slots() {
  if (!unit_hash_table) return 0;
  if (unit_slots_reached < 0) return 0;
  return unit_slots_reached < unit_hash_size ? unit_slots_reached : unit_hash_size;
}

// The checksum's hash of one unit: id, type and class, position, forces, level, 64 custom bytes.
uint32_t checksum_unit_hash(const unit &u) {
  uint32_t h = net_fnv_bytes(fnv_basis, &u.id, 4);
  h = net_fnv_bytes(h, &u.unit_type, 4);
  h = net_fnv_bytes(h, &u.unit_class, 4);
  h = net_fnv_bytes(h, &u.position, 8);
  h = net_fnv_bytes(h, &u.forces, 8);
  h = net_fnv_bytes(h, &u.level, 4);
  return net_fnv_bytes(h, u.custom_data, 64);
}
}  // namespace

uint32_t net_state_hash() {
  uint32_t h = KVT_native_rand_state() ^ fnv_basis;
  for (int slot = 0, end = reached_slots(); slot < end; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    h = fnv_word(h, u.id);
    h = net_fnv_bytes(h, &u.position, 8);
    h = net_fnv_bytes(h, &u.forces, 8);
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
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    uint32_t h = checksum_unit_hash(u);
    total = fnv_word(total, h);
    if (u.unit_type >= 0 && u.unit_type < types) by_type[u.unit_type] = fnv_word(by_type[u.unit_type], h);
    count++;
  }
  fprintf(file, "%u rand %08x units %u hash %08x  players %08x monsters %08x items %08x objects %08x npcs %08x\n",
          steps, KVT_native_rand_state(), count, total, by_type[0], by_type[1], by_type[3], by_type[4], by_type[5]);
  return true;
}
