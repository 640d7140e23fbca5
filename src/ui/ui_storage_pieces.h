// The UI sheet pieces of the storage panels (the bank and vault panel, their slot frames and page
// arrows, the refrigerator panel), placed in the sheet's lower left quarter.
#pragma once
#include "ui/g_ui.h"

constexpr void ui_storage_sheet_pieces(ui_pixel_box *b) {
  b[192] = ui_pixel_box{0, 600, 118, 160};  // bank and vault panel
  b[193] = ui_pixel_box{120, 600, 20, 20};  // bank slot frame
  b[194] = ui_pixel_box{144, 600, 20, 20};  // vault slot frame
  b[195] = ui_pixel_box{168, 600, 9, 9};    // page arrows: left, left dimmed, right, right dimmed
  b[196] = ui_pixel_box{180, 600, 9, 9};
  b[197] = ui_pixel_box{192, 600, 9, 9};
  b[198] = ui_pixel_box{204, 600, 9, 9};
  b[199] = ui_pixel_box{120, 624, 74, 106};  // refrigerator panel
}
