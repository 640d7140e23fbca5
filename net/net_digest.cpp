#include "net_digest.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

void sha256_hex(const char *first, int first_length, const char *second, int second_length, char *out) {
  sha256_context c;
  sha256_start(&c);
  if (first_length > 0) sha256_add(&c, first, size_t(first_length));
  if (second_length > 0) sha256_add(&c, second, size_t(second_length));
  sha256_finish(&c, out);
}

int sha256_file_hex(const char *path, char *out) {
  FILE *file = fopen(path, "rb");
  if (!file) return 0;
  sha256_context c;
  sha256_start(&c);
  char piece[65536];
  size_t n;
  while ((n = fread(piece, 1, sizeof piece, file)) > 0) sha256_add(&c, piece, n);
  // A read that fails (a folder opens but cannot be read) is not the end of the content: the
  // digest of what came before it would name a file that does not exist.
  bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) return 0;
  sha256_finish(&c, out);
  return 1;
}

char *net_pack(const char *data, unsigned size, int *packed_size_out) {
  z_stream stream = {};
  if (deflateInit2(&stream, 3, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  // Room for the whole stream in one call: zlib's own bound for this stream. (A bound made for
  // another deflate implementation does not cover zlib's stored blocks of incompressible data.)
  uLong room = deflateBound(&stream, size);
  char *packed = room <= uLong(INT_MAX) ? static_cast<char *>(malloc(room)) : nullptr;
  if (!packed) {
    deflateEnd(&stream);
    return nullptr;
  }
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
  stream.avail_in = size;
  stream.next_out = reinterpret_cast<Bytef *>(packed);
  stream.avail_out = uInt(room);
  int result = deflate(&stream, Z_FINISH);
  uLong length = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    free(packed);
    return nullptr;
  }
  if (packed_size_out) *packed_size_out = int(length);
  return packed;
}

int net_unpack(const void *packed, int packed_size, char *out, unsigned size) {
  if (packed_size < 0 || (!packed && packed_size > 0) || (!out && size > 0)) return 0;
  z_stream stream = {};
  if (inflateInit2(&stream, 15) != Z_OK) return 0;
  char no_room;  // zlib wants somewhere to write even when nothing may be written
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<void *>(packed));
  stream.avail_in = uInt(packed_size);
  stream.next_out = reinterpret_cast<Bytef *>(out ? out : &no_room);
  stream.avail_out = size;
  int result = inflate(&stream, Z_FINISH);
  bool whole = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  return whole ? 1 : 0;
}
