// Packed copies of memory ranges: see native_packed.h.
//
// Layout of a packed copy: the header (range length, length of the first chunk, chunk count),
// one bit per chunk (set: the chunk holds a non-zero byte), then the pieces that carry the set
// chunks' bytes in order. A piece is its raw length and stored length (u32 each) and the stored
// bytes: a raw deflate stream, or the bytes themselves when both lengths are equal.
#include "native_packed.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t page_size = 4096;
constexpr size_t piece_size = 256 << 10;
constexpr size_t probe_size = 16 << 10;
constexpr int pack_level = 1;  // the fastest level: the start state is packed while the game waits

struct packed_header {
  uint64_t length;
  uint32_t first_chunk;
  uint32_t num_chunks;
};
constexpr size_t piece_header_size = 8;

const uint8_t zero_page[page_size] = {};

// n is at most one page.
bool range_is_zero(const uint8_t *p, size_t n) { return memcmp(p, zero_page, n) == 0; }

// Which pages of a range the process has never touched, from /proc/self/pagemap: such a page of
// private memory is neither present nor swapped out and reads as zero, so it need not be read
// (reading it would map the zero page for it). Without the file every page counts as touched.
struct page_census {
  int fd = -1;
  uintptr_t first_page;  // page number of the range's first page
  size_t batch_start = 0, batch_count = 0;
  uint64_t entries[512];

  // A range of a few pages is read directly: opening the file would cost more.
  page_census(const void *p, size_t pages) : first_page(reinterpret_cast<uintptr_t>(p) / page_size) {
    if (pages > 16) fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  }
  ~page_census() {
    if (fd >= 0) close(fd);
  }
  bool untouched(size_t k) {
    if (fd < 0) return false;
    if (k < batch_start || k >= batch_start + batch_count) {
      batch_start = k;
      ssize_t got = pread(fd, entries, sizeof entries, (off_t)((first_page + k) * sizeof(uint64_t)));
      batch_count = got > 0 ? (size_t)got / sizeof(uint64_t) : 0;
      if (batch_count == 0) return false;
    }
    const uint64_t present = 1ull << 63, swapped = 1ull << 62;
    return (entries[k - batch_start] & (present | swapped)) == 0;
  }
};

// The chunks of a range: the first runs to the page boundary after the start, the others are
// whole pages but the last.
struct chunking {
  size_t length;
  size_t first;
  size_t count;
  size_t start(size_t k) const { return k == 0 ? 0 : first + (k - 1) * page_size; }
  size_t size(size_t k) const {
    size_t s = start(k);
    size_t end = k == 0 ? first : s + page_size;
    return (end < length ? end : length) - s;
  }
};

chunking chunks_of(const void *p, size_t n) {
  size_t first = page_size - (reinterpret_cast<uintptr_t>(p) & (page_size - 1));
  if (first > n) first = n;
  size_t count = n == 0 ? 0 : 1 + (n - first + page_size - 1) / page_size;
  return {n, first, count};
}

// A growing output buffer; `failed` once an allocation did not work.
struct sink {
  uint8_t *data;
  size_t size, capacity;
  bool failed;
};

bool sink_reserve(sink *s, size_t more) {
  if (s->failed) return false;
  if (s->size + more <= s->capacity) return true;
  size_t capacity = s->capacity ? s->capacity : 1 << 16;
  while (capacity < s->size + more) capacity *= 2;
  uint8_t *grown = static_cast<uint8_t *>(realloc(s->data, capacity));
  if (!grown) {
    s->failed = true;
    return false;
  }
  s->data = grown;
  s->capacity = capacity;
  return true;
}

void put_u32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }
uint32_t get_u32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// Appends one piece of n raw bytes: deflated when its first bytes shrink to three quarters and
// the whole gets smaller, else as they are (data already compressed then costs only the sample).
void put_piece(sink *s, z_stream *z, const uint8_t *raw, size_t n) {
  if (!sink_reserve(s, piece_header_size + n)) return;
  uint8_t *head = s->data + s->size;
  uint8_t *body = head + piece_header_size;
  size_t stored = 0;
  const size_t room = n - 1, sample = n < probe_size ? n : probe_size;
  if (room > 0 && deflateReset(z) == Z_OK) {
    z->next_in = const_cast<uint8_t *>(raw);
    z->avail_in = (uInt)sample;
    z->next_out = body;
    z->avail_out = (uInt)room;
    int result = deflate(z, sample < n ? Z_SYNC_FLUSH : Z_FINISH);
    bool worth =
        (result == Z_OK || result == Z_STREAM_END) && z->avail_in == 0 && room - z->avail_out <= sample * 3 / 4;
    if (worth && sample < n) {
      z->avail_in = (uInt)(n - sample);
      result = deflate(z, Z_FINISH);
    }
    if (worth && result == Z_STREAM_END) stored = room - z->avail_out;
  }
  if (stored == 0) {
    memcpy(body, raw, n);
    stored = n;
  }
  put_u32(head, (uint32_t)n);
  put_u32(head + 4, (uint32_t)stored);
  s->size += piece_header_size + stored;
}

// Hands out the bytes of the pieces one after the other.
struct piece_reader {
  const uint8_t *at, *end;  // pieces not yet opened
  size_t left;              // raw bytes of the open piece not handed out yet
  const uint8_t *plain;     // the open piece's bytes when it is stored plain, else null
  z_stream z;
};

bool reader_open_piece(piece_reader *r) {
  if ((size_t)(r->end - r->at) < piece_header_size) return false;
  uint32_t raw = get_u32(r->at), stored = get_u32(r->at + 4);
  r->at += piece_header_size;
  if (raw == 0 || stored > raw || stored > (size_t)(r->end - r->at)) return false;
  r->left = raw;
  r->plain = stored == raw ? r->at : nullptr;
  if (!r->plain) {
    if (inflateReset(&r->z) != Z_OK) return false;
    r->z.next_in = const_cast<uint8_t *>(r->at);
    r->z.avail_in = stored;
  }
  r->at += stored;
  return true;
}

bool reader_take(piece_reader *r, uint8_t *dst, size_t n) {
  while (n > 0) {
    if (r->left == 0 && !reader_open_piece(r)) return false;
    size_t k = n < r->left ? n : r->left;
    if (r->plain) {
      memcpy(dst, r->plain, k);
      r->plain += k;
    } else {
      r->z.next_out = dst;
      r->z.avail_out = (uInt)k;
      while (r->z.avail_out > 0) {
        int result = inflate(&r->z, Z_NO_FLUSH);
        if (result != Z_OK && !(result == Z_STREAM_END && r->z.avail_out == 0)) return false;
      }
    }
    r->left -= k;
    dst += k;
    n -= k;
  }
  return true;
}

}  // namespace

bool native_pack(native_packed *out, const void *p, size_t n) {
  out->data = nullptr;
  out->size = 0;
  const uint8_t *from = static_cast<const uint8_t *>(p);
  const chunking c = chunks_of(p, n);
  const size_t map_size = (c.count + 7) / 8;
  sink s{};
  if (!sink_reserve(&s, sizeof(packed_header) + map_size)) return false;
  packed_header header{n, (uint32_t)c.first, (uint32_t)c.count};
  memcpy(s.data, &header, sizeof header);
  uint8_t *map = s.data + sizeof header;
  memset(map, 0, map_size);
  size_t data_bytes = 0;
  page_census census(p, c.count);
  for (size_t k = 0; k < c.count; k++) {
    if (census.untouched(k) || range_is_zero(from + c.start(k), c.size(k))) continue;
    map[k / 8] |= (uint8_t)(1u << (k % 8));
    data_bytes += c.size(k);
  }
  s.size = sizeof header + map_size;

  if (data_bytes > 0) {
    size_t gather_size = data_bytes < piece_size ? data_bytes : piece_size;
    uint8_t *gather = static_cast<uint8_t *>(malloc(gather_size));
    z_stream z{};
    bool z_ready = gather && deflateInit2(&z, pack_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!z_ready) s.failed = true;
    size_t filled = 0;
    for (size_t k = 0; k < c.count && z_ready && !s.failed; k++) {
      if (!(s.data[sizeof header + k / 8] >> (k % 8) & 1)) continue;
      const uint8_t *chunk = from + c.start(k);
      size_t left = c.size(k);
      while (left > 0 && !s.failed) {
        size_t take = gather_size - filled < left ? gather_size - filled : left;
        memcpy(gather + filled, chunk, take);
        filled += take;
        chunk += take;
        left -= take;
        if (filled == gather_size) {
          put_piece(&s, &z, gather, filled);
          filled = 0;
        }
      }
    }
    if (filled > 0 && !s.failed) put_piece(&s, &z, gather, filled);
    if (z_ready) deflateEnd(&z);
    free(gather);
  }
  if (s.failed) {
    free(s.data);
    return false;
  }
  uint8_t *fitted = static_cast<uint8_t *>(realloc(s.data, s.size));
  out->data = fitted ? fitted : s.data;
  out->size = s.size;
  return true;
}

size_t native_packed_length(const native_packed *in) {
  if (!in->data || in->size < sizeof(packed_header)) return 0;
  packed_header header;
  memcpy(&header, in->data, sizeof header);
  return (size_t)header.length;
}

bool native_unpack(const native_packed *in, void *dst, size_t n) {
  if (!in->data || in->size < sizeof(packed_header)) return false;
  packed_header header;
  memcpy(&header, in->data, sizeof header);
  if (header.length != n) return false;
  const chunking c{n, header.first_chunk, header.num_chunks};
  if (c.first > n || c.first > page_size || (n > 0 && c.first == 0)) return false;
  if (c.count != (n == 0 ? 0 : 1 + (n - c.first + page_size - 1) / page_size)) return false;
  const size_t map_size = (c.count + 7) / 8;
  if (in->size - sizeof header < map_size) return false;
  const uint8_t *map = in->data + sizeof header;
  piece_reader r{};
  r.at = map + map_size;
  r.end = in->data + in->size;
  if (inflateInit2(&r.z, -15) != Z_OK) return false;
  uint8_t *to = static_cast<uint8_t *>(dst);
  // The destination's chunks follow its own pages only when it lies as the source did.
  page_census census(dst, chunks_of(dst, n).first == c.first ? c.count : 0);
  bool ok = true;
  for (size_t k = 0; k < c.count && ok; k++) {
    uint8_t *chunk = to + c.start(k);
    size_t size = c.size(k);
    if (map[k / 8] >> (k % 8) & 1)
      ok = reader_take(&r, chunk, size);
    else if (!census.untouched(k) && !range_is_zero(chunk, size))
      memset(chunk, 0, size);
  }
  inflateEnd(&r.z);
  return ok;
}

void native_packed_free(native_packed *packed) {
  free(packed->data);
  packed->data = nullptr;
  packed->size = 0;
}
