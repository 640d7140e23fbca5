// Packed copies of memory ranges: a copy that gives back exactly the bytes it was made from, but
// holds far less than the range while it is kept. The start state and the device objects kept for
// its restore are such copies.
//
// A range is taken in chunks that follow the pages of the address it was packed from (the first
// chunk runs to the first page boundary). Chunks that are all zero are only marked: on the way
// back they are zeroed where the destination holds something, so pages that were never touched
// stay untouched on both sides. Neither packing nor unpacking reads the pages the process never
// touched (the kernel's page map tells them): source and destination must lie in private memory
// of the process (the heap, the image's zero-initialised section, a stack), never in a file
// mapping.
//
// The other chunks' bytes are deflated (zlib) in pieces of up to 256 KiB; a piece whose first
// 16 KiB do not shrink to three quarters is kept as it is, so data that is already compressed
// costs little time.
//
// Use: native_packed copy{}; if (native_pack(&copy, p, n)) { ...; native_unpack(&copy, p, n); }
//      native_packed_free(&copy);
// Keeps no state of its own.
#pragma once
#include <cstddef>
#include <cstdint>

struct native_packed {
  uint8_t *data;  // the chunk map and the pieces, null when empty
  size_t size;    // bytes held at data
};

// Makes *out a packed copy of the n bytes at p (*out must be empty); false, *out empty, when
// memory runs out.
bool native_pack(native_packed *out, const void *p, size_t n);
// Writes the packed bytes over the n bytes at dst; false, nothing written, when n is not the
// packed length; false after a partial write only for damaged data.
bool native_unpack(const native_packed *in, void *dst, size_t n);
// The length of the range a packed copy was made from (0 for an empty one).
size_t native_packed_length(const native_packed *in);
// Frees the copy and makes it empty.
void native_packed_free(native_packed *packed);
