// Encoder for sprite files (".rz6"), the run-length coded pictures the game reads.
//
// Two forms: an 8-bit file (a palette of at most 256 0xAARRGGBB colours, pixels are palette
// indices) and a 32-bit file (no palette, pixels are colours). Transparent pixels become jump
// runs, which the game's decoders leave untouched in their target, so layered sheets compose.
//
// Use:  rz6_sprite8 s{32, 32, std::vector<int>(32 * 32, rz6_transparent)};  ...
//       std::vector<uint8_t> file = rz6_encode_8bit(palette, {s});
//
// Used by the asset generator and by tests; not part of the game.
#pragma once
#include <cstdint>
#include <vector>

constexpr int rz6_transparent = -1;  // an 8-bit pixel that is not written (jump run)

// One 8-bit sprite: width x height palette indices 0..255 or rz6_transparent, top row first.
struct rz6_sprite8 {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;
};

// One 32-bit sprite: width x height colours, top row first; where `mask` is non-empty, pixels
// whose mask byte is 0 are transparent. Without a mask every pixel is written.
struct rz6_sprite32 {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};

// Encodes an 8-bit file; the palette must hold at most 256 colours and every index must name one
// of them (or be rz6_transparent). Sizes 1..65536. Empty result on invalid input.
std::vector<uint8_t> rz6_encode_8bit(const std::vector<uint32_t> &palette, const std::vector<rz6_sprite8> &sprites);
// Encodes a 32-bit file. Sizes 1..65536. Empty result on invalid input.
std::vector<uint8_t> rz6_encode_32bit(const std::vector<rz6_sprite32> &sprites);
