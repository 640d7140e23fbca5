// SHA-256 (FIPS 180-4), written as 64 lower-case hex digits: the one implementation the game and
// the lobby server share. It needs nothing but the C library, so kvt-lobby can link it without
// anything of the game (it is its own library, kvt_sha256, outside the game library).
//
// Use: sha256_context c;
//      sha256_start(&c);
//      sha256_add(&c, bytes, count);        // as often as needed
//      char hex[sha256_hex_size];
//      sha256_finish(&c, hex);              // c must be started again before reuse
#pragma once
#include <cstddef>
#include <cstdint>

// 64 hex digits and the terminating zero byte.
constexpr int sha256_hex_size = 65;

struct sha256_context {
  uint32_t state[8];
  uint64_t count;     // bytes added so far
  uint8_t block[64];  // the block being filled
  uint32_t fill;      // bytes of it filled
};

// Starts a new digest.
void sha256_start(sha256_context *c);
// Adds count bytes at bytes (none when count is 0), compressing each completed block.
void sha256_add(sha256_context *c, const void *bytes, size_t count);
// Appends the padding and the bit count and writes the digest as text into out (65 bytes).
void sha256_finish(sha256_context *c, char *out);
