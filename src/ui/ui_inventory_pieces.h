// The UI sheet pieces of the inventory panel (the panel background, its cells, highlights, arrows,
// the ring lock and the crystal slots), placed in the sheet's upper right quarter.
#pragma once
#include "ui/g_ui.h"

constexpr void ui_inventory_sheet_pieces(ui_pixel_box *b) {
  b[30] = ui_pixel_box{512, 0, 228, 213};  // panel background (the window's size)
  b[51] = ui_pixel_box{744, 0, 9, 9};      // scroll arrows
  b[52] = ui_pixel_box{756, 0, 9, 9};
  b[1] = ui_pixel_box{768, 0, 20, 20};    // slot highlight
  b[172] = ui_pixel_box{792, 0, 20, 20};  // focus frame
  b[131] = ui_pixel_box{816, 0, 20, 20};  // bag cell
  b[134] = ui_pixel_box{840, 0, 20, 20};  // block-page cell
  b[31] = ui_pixel_box{864, 0, 7, 8};     // ring lock
  for (int k = 0; k < 35; k++) b[87 + k] = ui_pixel_box{744 + 10 * (k % 28), 24 + 10 * (k / 28), 9, 9};
}
