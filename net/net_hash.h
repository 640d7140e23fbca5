// State hashes of network play: the 32-bit FNV-1a hash two copies compare every 32 steps, and
// the per-step checksum line of automated single-copy runs (KVT_CHECKSUM).
//
// Use: uint32_t h = net_state_hash();
//      net_checksum_write(file, steps_since_open);   // once per game step
#pragma once
#include <cstdint>
#include <cstdio>

constexpr uint32_t fnv_basis = 0x811C9DC5u;
constexpr uint32_t fnv_prime = 16777619u;

// FNV-1a of n bytes continued from h.
uint32_t net_fnv_bytes(uint32_t h, const void *data, size_t n);

// The state hash: the random state, then every live unit's id, position and forces (the random
// state XOR the basis without a unit table).
uint32_t net_state_hash();

// Writes one checksum line ("%u rand %08x units %u hash %08x  players ..."); false when the
// file is null.
bool net_checksum_write(FILE *file, uint32_t steps);
