// State hashes of network play: the 32-bit FNV-1a hash two copies compare every 32 steps, and
// the per-step checksum line of automated single-copy runs (KVT_CHECKSUM).
//
// The unit table is the game's: it hands the hashes a walk over it through net_game_imports
// during the image set-up (without it the hashes see no unit).
//
// Use: uint32_t h = net_state_hash();
//      net_checksum_write(file, steps_since_open);   // once per game step
#pragma once
#include <cstdint>
#include <cstdio>

constexpr uint32_t fnv_basis = 0x811C9DC5u;
constexpr uint32_t fnv_prime = 16777619u;

// One live unit as the hashes read it: its values and the addresses of its stored bytes.
struct net_unit_view {
  uint32_t id;
  int32_t unit_type;  // types 0..7 are also counted apart in the checksum line
  int32_t unit_class;
  int32_t level;
  const void *position;     // 8 bytes
  const void *forces;       // 8 bytes
  const void *custom_data;  // its first 64 bytes are hashed
};

// What the hashes ask the game about its unit table.
struct net_game_import_table {
  int32_t max_units;                                  // slots of the unit table
  int32_t (*unit_slots)();                            // slots to walk (0 without a table)
  bool (*unit_at)(int32_t slot, net_unit_view *out);  // false for a free slot
  uint32_t (*unit_whole_hash)(int32_t slot);          // the live record's hash without its run-time links
};

extern net_game_import_table net_game_imports;  // set by the game's image set-up

// FNV-1a of n bytes continued from h.
uint32_t net_fnv_bytes(uint32_t h, const void *data, size_t n);

// The state hash: the random state, then every live unit's id, position and forces (the random
// state XOR the basis without a unit table).
uint32_t net_state_hash();

// Writes one checksum line ("%u rand %08x units %u hash %08x  players ..."); false when the
// file is null.
bool net_checksum_write(FILE *file, uint32_t steps);

// Disagreement records: when KVT_NET_DEBUG is set or "net_debug.txt" exists in the session home
// folder (KVT_NET_HOME), the state of the last 8 hash steps (every 32 steps) is kept in detail and
// written to "net_desync_<step>.txt" when the two copies disagree.
constexpr int net_debug_records = 8;
constexpr uint32_t net_debug_page_label = 0x5C8000;  // the first page's label in the record file

// Whether records are kept (decided at the first call; prints a line once when on).
bool net_debug_on();
// Takes the record of hash step step (when on; nothing when the records cannot be allocated).
void net_debug_record(uint32_t step);
// Writes the record file of a disagreement at step (when records exist); host or joiner by role.
void net_debug_write(uint32_t step);
// Drops the records and the decision (the tests' fresh start).
void net_debug_forget();
// With records on, starts the trace of the random draws of the first net_rand_trace_steps steps in
// "net_rand_trace.txt" of the session home folder (KVT_NET_HOME, else the working folder).
constexpr uint32_t net_rand_trace_steps = 400;
void net_debug_trace_start();
