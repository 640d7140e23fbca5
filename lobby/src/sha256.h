// sha256: the lobby server's own SHA-256 (FIPS 180-4), used for password proofs.
//
// The server links nothing of the game, so it carries this small implementation. Feed bytes with
// sha256_update as often as needed, then sha256_final; hex_digest does all of it for one buffer
// and gives the 64 lower-case hex digits the game's own digest prints for the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt_lobby {

struct sha256_state {
  uint32_t h[8];
  uint64_t length;    // bytes hashed so far
  uint8_t block[64];  // partial block waiting for more bytes
  size_t block_used;
};

// Starts a new digest.
void sha256_init(sha256_state &s);
// Adds size bytes at data to the digest.
void sha256_update(sha256_state &s, const void *data, size_t size);
// Finishes the digest into out (32 bytes); the state must be re-initialised before reuse.
void sha256_final(sha256_state &s, uint8_t out[32]);
// SHA-256 of the bytes as 64 lower-case hex digits.
std::string hex_digest(std::string_view bytes);

}  // namespace kvt_lobby
