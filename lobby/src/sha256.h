// sha256: the lobby server's digests, used for password proofs.
//
// The algorithm is the one the game uses too (net/sha256, the kvt_sha256 library, which needs
// nothing of the game); hex_digest gives the same 64 lower-case hex digits the game's digest
// prints for the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "net_sha256.h"

namespace kvt_lobby {

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string hex_digest(std::string_view bytes);

}  // namespace kvt_lobby
