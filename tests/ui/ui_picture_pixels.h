// Comparing two read-back frames of an interface picture: the same frame drawn with and without
// an element, and the pixels of the element's box that differ between them (the comparison of
// support/ui_pixels, with the box given by its inclusive corners).
#pragma once

#include <cstdint>
#include <vector>

#include "support/ui_pixels.h"

namespace ui_pixels {

struct frame_pair {
  const std::vector<uint32_t> &with, &without;
  int width, height;
  // Pixels of the box x0..x1, y0..y1 (inclusive, from the top left, clipped to the frame) whose
  // colour differs between the two frames by more than a rounding step in some channel.
  int changed(int x0, int y0, int x1, int y1) const {
    return ui_pixels_changed(with, without, width, height, ui_pixel_rect{x0, y0, x1 + 1, y1 + 1});
  }
};

}  // namespace ui_pixels
