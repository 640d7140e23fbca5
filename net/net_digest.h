// Digests and packing of network play. SHA-256 digests, as 64 lower-case hex digits, name the
// build in the lobby, make the lobby password's salt, verifier and proof, and show that an
// exchanged session file arrived intact; packing turns a session file into one zlib stream
// (RFC 1950) for the trip and back.
//
// Use: char hex[sha256_hex_size];
//      sha256_hex(bytes, count, "", 0, hex);           // one range: an empty second one
//      int packed_size;
//      char *packed = net_pack(data, size, &packed_size);  // null: cannot pack
//      ... send packed_size bytes, free(packed) ...
//      if (!net_unpack(packed, packed_size, out, size)) // damaged
#pragma once
#include "sha256/net_sha256.h"

// The digest of first_length bytes at first immediately followed by second_length bytes at
// second (a length of 0 or less adds nothing), as text in out (65 bytes).
void sha256_hex(const char *first, int first_length, const char *second, int second_length, char *out);
// 1 with the digest of the whole file at path in out (65 bytes); 0 when it cannot be opened or
// read, out then untouched.
int sha256_file_hex(const char *path, char *out);
// A new buffer (malloc; the caller frees it) holding size bytes at data packed as one zlib stream
// (level 3, 32 KiB window), its length stored in packed_size_out; null when packing failed.
char *net_pack(const char *data, unsigned size, int *packed_size_out);
// 1 when the packed_size bytes at packed are one whole zlib stream (its Adler-32 checked) that
// decodes to exactly size bytes, written to out; else 0.
int net_unpack(const void *packed, int packed_size, char *out, unsigned size);
