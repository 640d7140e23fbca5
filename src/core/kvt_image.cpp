// The game image's helpers (see kvt_image.h); the image-init sequence is the composition root's
// (app/app_image.cpp).
#include "core/kvt_image.h"

#include <cstdint>
#include <cstring>

void kvt_image_clear(void *p, size_t n) {
  constexpr uintptr_t page = 4096;
  uint8_t *at = static_cast<uint8_t *>(p), *end = at + n;
  while (at < end) {
    // One page at a time (the first and last may be partial); reading a never-written page
    // answers zeros without making it resident.
    uint8_t *stop = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(at) | (page - 1)) + 1);
    if (stop > end) stop = end;
    for (const uint8_t *q = at; q < stop; q++) {
      if (*q) {
        memset(at, 0, (size_t)(stop - at));
        break;
      }
    }
    at = stop;
  }
}
