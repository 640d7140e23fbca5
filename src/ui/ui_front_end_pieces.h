// The UI sheet pieces of the front end's character screens: the creation name panel, the
// selection list's entry and its trash icon with their highlights (rings clear inside, drawn over
// the entry and the icon, so the entry's lines stay on its face), placed below the trade panels'
// pieces.
#pragma once
#include "ui/g_ui.h"

constexpr void ui_front_end_sheet_pieces(ui_pixel_box *b) {
  b[192] = ui_pixel_box{512, 884, 200, 18};  // creation name panel
  b[193] = ui_pixel_box{512, 904, 128, 24};  // list entry
  b[194] = ui_pixel_box{644, 904, 20, 20};   // trash icon
  b[171] = ui_pixel_box{512, 930, 128, 24};  // list entry highlight
  b[172] = ui_pixel_box{668, 904, 20, 20};   // trash icon highlight
}
