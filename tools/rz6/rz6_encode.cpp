// Sprite-file encoder (see rz6_encode.h). Runs per row, chosen greedily: transparent spans become
// jumps, spans of one repeated value become fills when that is shorter, the rest copies.
#include "rz6_encode.h"

#include <cstddef>

namespace {

void put_u16(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}

void put_u32(std::vector<uint8_t> &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; assemble uses it to fill in its offset table.
void set_u32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = (uint8_t)(v >> (8 * i));
}

// The upper limit is 65536 because sizes are written minus one in 16 bits, where 65536 becomes
// 65535.
bool size_ok(int w, int h, size_t n) {
  return w >= 1 && h >= 1 && w <= 65536 && h <= 65536 && n == (size_t)w * (size_t)h;
}

// A row as values plus transparency, shared by both forms. `max_count` is the longest run.
struct row_view {
  // Both pointers are borrowed and cover width elements. A value is read only where opaque is
  // non-zero.
  const uint32_t *value;
  const uint8_t *opaque;
  int width;
};

// Length of the span of equal opaque values starting at x (capped).
int same_run(const row_view &r, int x, int cap) {
  // The caller has already found x opaque, so the span is at least one pixel.
  int n = 1;
  while (x + n < r.width && n < cap && r.opaque[x + n] && r.value[x + n] == r.value[x]) n++;
  return n;
}

// Emits the runs of one row through the callbacks of the form.
template <typename Jump, typename Fill, typename Copy>
void encode_row(const row_view &r, int max_count, int min_fill, Jump jump, Fill fill, Copy copy) {
  // Each pass consumes at least one pixel, and the runs add up to exactly the row width. With
  // min_fill 3, the row 5 5 7 7 7 and one transparent pixel gives a copy of 2, a fill of 3 and a
  // jump of 1.
  int x = 0;
  while (x < r.width) {
    if (!r.opaque[x]) {
      int n = 1;
      while (x + n < r.width && n < max_count && !r.opaque[x + n]) n++;
      jump(n);
      x += n;
      continue;
    }
    int same = same_run(r, x, max_count);
    if (same >= min_fill) {
      fill(same, r.value[x]);
      x += same;
      continue;
    }
    // Copy up to the next transparent pixel or the next span worth a fill.
    int n = 0;
    while (x + n < r.width && n < max_count && r.opaque[x + n]) {
      // Position 0 was already found too short for a fill, so only later positions can end the
      // copy.
      if (n > 0 && same_run(r, x + n, max_count) >= min_fill) break;
      n++;
    }
    copy(n, r.value + x);
    x += n;
  }
}

template <typename EncodeRows>
std::vector<uint8_t> assemble(std::vector<uint8_t> header, size_t num_sprites, EncodeRows rows) {
  // Offsets count from the start of the file, and the table is reserved as zeros because a
  // sprite's start is known only once those before it are encoded. With a two-colour palette and
  // three sprites, the count sits at 12, the offsets at 16, 20 and 24, and the first sprite at 28.
  size_t table = header.size();
  put_u32(header, (uint32_t)num_sprites);
  for (size_t i = 0; i < num_sprites; i++) put_u32(header, 0);
  for (size_t i = 0; i < num_sprites; i++) {
    set_u32(header, table + 4 + 4 * i, (uint32_t)header.size());
    rows(i, header);
  }
  return header;
}

}  // namespace

std::vector<uint8_t> rz6_encode_8bit(const std::vector<uint32_t> &palette, const std::vector<rz6_sprite8> &sprites) {
  if (palette.size() > 256) return {};
  for (const rz6_sprite8 &s : sprites) {
    if (!size_ok(s.width, s.height, s.pixels.size())) return {};
    for (int p : s.pixels)
      if (p != rz6_transparent && (p < 0 || (size_t)p >= palette.size())) return {};
  }
  std::vector<uint8_t> header;
  put_u32(header, (uint32_t)palette.size());
  for (uint32_t c : palette) put_u32(header, c);
  return assemble(std::move(header), sprites.size(), [&](size_t i, std::vector<uint8_t> &out) {
    const rz6_sprite8 &s = sprites[i];
    put_u16(out, (uint32_t)(s.height - 1));
    put_u16(out, (uint32_t)(s.width - 1));
    std::vector<uint32_t> value(s.width);
    std::vector<uint8_t> opaque(s.width);
    for (int y = 0; y < s.height; y++) {
      for (int x = 0; x < s.width; x++) {
        int p = s.pixels[(size_t)y * s.width + x];
        opaque[x] = p != rz6_transparent;
        value[x] = opaque[x] ? (uint32_t)p : 0;
      }
      // A run holds at most 256 pixels so that its length minus one fits a byte. A fill takes 3
      // bytes, while two equal pixels add only 2 to a copy, hence the minimum of 3.
      encode_row(
          row_view{value.data(), opaque.data(), s.width}, 256, 3,
          [&](int n) {
            out.push_back(0x40);
            out.push_back((uint8_t)(n - 1));
          },
          [&](int n, uint32_t v) {
            out.push_back(0x80);
            out.push_back((uint8_t)(n - 1));
            out.push_back((uint8_t)v);
          },
          [&](int n, const uint32_t *v) {
            out.push_back(0x00);
            out.push_back((uint8_t)(n - 1));
            for (int k = 0; k < n; k++) out.push_back((uint8_t)v[k]);
          });
    }
  });
}

std::vector<uint8_t> rz6_encode_32bit(const std::vector<rz6_sprite32> &sprites) {
  for (const rz6_sprite32 &s : sprites) {
    if (!size_ok(s.width, s.height, s.pixels.size())) return {};
    if (!s.mask.empty() && s.mask.size() != s.pixels.size()) return {};
  }
  std::vector<uint8_t> header;
  // Stands where the 8-bit form has its palette count, which is at most 256, so the two forms
  // cannot be confused.
  put_u32(header, 0xFFFFFFFFu);
  return assemble(std::move(header), sprites.size(), [&](size_t i, std::vector<uint8_t> &out) {
    const rz6_sprite32 &s = sprites[i];
    put_u16(out, (uint32_t)(s.height - 1));
    put_u16(out, (uint32_t)(s.width - 1));
    std::vector<uint8_t> opaque(s.width, 1);
    for (int y = 0; y < s.height; y++) {
      const uint32_t *row = s.pixels.data() + (size_t)y * s.width;
      if (!s.mask.empty())
        for (int x = 0; x < s.width; x++) opaque[x] = s.mask[(size_t)y * s.width + x] != 0;
      // 16384 is 0x4000, so a length minus one stays below the bits that mark jumps and fills. A
      // lone pair costs 8 bytes as a fill but 12 as a copy, so fills start at 2.
      encode_row(
          row_view{row, opaque.data(), s.width}, 16384, 2, [&](int n) { put_u32(out, 0x4000u | (uint32_t)(n - 1)); },
          [&](int n, uint32_t v) {
            put_u32(out, 0x8000u | (uint32_t)(n - 1));
            put_u32(out, v);
          },
          [&](int n, const uint32_t *v) {
            put_u32(out, (uint32_t)(n - 1));
            for (int k = 0; k < n; k++) put_u32(out, v[k]);
          });
    }
  });
}
