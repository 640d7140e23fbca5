// Comparing two read-back frames of an interface picture: the same frame drawn with and without
// an element, and the pixels of the element's box that differ between them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gfx_fixture.h"

namespace ui_pixels {

struct frame_pair {
  const std::vector<uint32_t> &with, &without;
  int width, height;
  // Pixels of the box x0..x1, y0..y1 (inclusive, from the top left, clipped to the frame) whose
  // colour differs between the two frames by more than a rounding step in some channel.
  int changed(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < height; y++)
      for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < width; x++) {
        const uint32_t a = gfx_pixel(with, width, height, x, y), b = gfx_pixel(without, width, height, x, y);
        for (int shift : {0, 8, 16})
          if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > 8) {
            n++;
            break;
          }
      }
    return n;
  }
};

}  // namespace ui_pixels
