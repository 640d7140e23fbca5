// The game image: every mutable global of the game logic lives in one contiguous zero-filled
// block (section .bss.kvt_image, gathered by tools/image.ld), so the start state can be copied
// and restored as a whole and two processes start bit-identical.
//
// Use: declare each game-logic global or file-level static with KVT_STATE, e.g.
//     KVT_STATE static int32_t num_things;
// Such globals are always zero at start. Non-zero initial values and handler tables are set by
// the module's own image-init function, which KVT_image_init() (app/app_image.h) calls in a fixed
// order.
// Platform- and input-layer state (native/, the sound thread's device state) is ordinary globals.
#pragma once
#include <cstddef>
#include <cstdint>

#define KVT_STATE __attribute__((section(".bss.kvt_image")))

extern "C" char kvt_image_begin[];  // first byte of the writable range (from the linker script)
extern "C" char kvt_image_end[];    // one past the last byte

// Size in bytes of the writable range.
inline size_t kvt_image_size() { return (size_t)(kvt_image_end - kvt_image_begin); }

// Sets n bytes at p to zero, writing only the memory pages that hold a non-zero byte: a page of
// the zero-filled image that was never written costs no memory until it is, and a plain memset
// of a big table that is still zero would make all of it resident.
void kvt_image_clear(void *p, size_t n);
