// The pieces of the UI sheet by index: each piece's pixel box on the 1024 x 1024 sheet. The
// interface reads its texture coordinates from this table and the pack's asset generator draws
// each piece into its box, so both always agree. Pieces the art does not use yet are 8 x 8
// placeholders at the sheet's corner.
#pragma once
#include "ui/g_ui.h"
#include "ui/ui_front_end_pieces.h"
#include "ui/ui_inventory_pieces.h"
#include "ui/ui_panel_pieces.h"
#include "ui/ui_storage_pieces.h"

struct ui_sheet_piece_table {
  ui_pixel_box b[num_ui_pieces];
};

constexpr ui_pixel_box ui_placeholder_piece{0, 0, 8, 8};

constexpr ui_sheet_piece_table ui_sheet_pieces() {
  ui_sheet_piece_table t{};
  for (ui_pixel_box &b : t.b) b = ui_placeholder_piece;
  // The popup frame: top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
  for (int i = 0; i < 9; i++) t.b[21 + i] = ui_pixel_box{203 + 8 * (i % 3), 271 + 8 * (i / 3), 8, 8};
  t.b[4] = ui_pixel_box{8, 285, 1, 1};  // scroll bar fill swatches
  t.b[5] = ui_pixel_box{13, 285, 1, 1};
  t.b[12] = ui_pixel_box{129, 267, 13, 13};  // scroll bar nub
  t.b[32] = ui_pixel_box{146, 338, 18, 18};  // status icons: hit points, mana, hunger, energy, shield
  t.b[33] = ui_pixel_box{163, 338, 18, 18};
  t.b[34] = ui_pixel_box{180, 338, 18, 18};
  t.b[35] = ui_pixel_box{199, 338, 18, 18};
  t.b[36] = ui_pixel_box{203, 319, 18, 18};
  t.b[79] = ui_pixel_box{0, 374, 128, 9};  // scroll bar tracks
  t.b[80] = ui_pixel_box{0, 384, 128, 9};
  t.b[78] = ui_pixel_box{0, 295, 136, 76};  // level-up popup: panel, lit and plain boxes
  t.b[81] = ui_pixel_box{231, 336, 64, 9};
  t.b[82] = ui_pixel_box{231, 347, 64, 9};
  t.b[122] = ui_pixel_box{159, 295, 20, 20};  // level-up button
  t.b[123] = ui_pixel_box{159, 316, 9, 9};    // level-up plus, minus (active, dimmed)
  t.b[124] = ui_pixel_box{159, 326, 9, 9};
  t.b[125] = ui_pixel_box{169, 316, 9, 9};
  t.b[126] = ui_pixel_box{169, 326, 9, 9};
  t.b[144] = ui_pixel_box{181, 295, 20, 20};  // survival tree: HUD button, background
  t.b[145] = ui_pixel_box{347, 317, 164, 194};
  t.b[138] = ui_pixel_box{323, 314, 20, 20};  // crops-ready picture
  t.b[155] = ui_pixel_box{33, 285, 1, 1};     // popup separator
  t.b[156] = ui_pixel_box{3, 289, 1, 1};      // boss bar: lost part, health part
  t.b[157] = ui_pixel_box{8, 289, 1, 1};
  t.b[158] = ui_pixel_box{252, 423, 8, 11};  // survival tree links: straight, long and short left, right
  t.b[159] = ui_pixel_box{261, 423, 36, 11};
  t.b[160] = ui_pixel_box{298, 423, 36, 11};
  t.b[161] = ui_pixel_box{276, 405, 22, 11};
  t.b[162] = ui_pixel_box{300, 405, 22, 11};
  for (int i = 0; i < 7; i++)  // survival tree joints 1, 2, 4, 8, 16, 32, 64
    t.b[163 + i] = ui_pixel_box{i < 3 ? 325 + 5 * i : 325 + 5 * (i - 3), i < 3 ? 402 : 409, 4, 6};
  t.b[173] = ui_pixel_box{0, 466, 288, 37};   // achievement banner
  t.b[174] = ui_pixel_box{352, 342, 154, 1};  // achievement rows: separator, complete and open marks
  t.b[175] = ui_pixel_box{246, 471, 17, 20};
  t.b[176] = ui_pixel_box{284, 440, 17, 20};
  t.b[47] = ui_pixel_box{0, 271, 9, 9};  // page arrows: previous and next dim, previous and next lit
  t.b[48] = ui_pixel_box{9, 271, 9, 9};
  t.b[49] = ui_pixel_box{18, 271, 9, 9};
  t.b[50] = ui_pixel_box{27, 271, 9, 9};
  t.b[57] = ui_pixel_box{68, 272, 20, 20};   // new-quest marker
  t.b[83] = ui_pixel_box{137, 295, 20, 20};  // quest button, and its variant with a quest to hand in
  t.b[84] = ui_pixel_box{137, 316, 20, 20};
  t.b[85] = ui_pixel_box{138, 340, 6, 5};  // objective boxes: empty, ticked
  t.b[86] = ui_pixel_box{138, 348, 6, 5};
  t.b[177] = ui_pixel_box{0, 514, 426, 49};   // hotbar band
  t.b[184] = ui_pixel_box{250, 227, 14, 14};  // cursors: normal, identify, composting
  t.b[185] = ui_pixel_box{267, 227, 14, 14};
  t.b[186] = ui_pixel_box{250, 245, 18, 15};
  t.b[188] = ui_pixel_box{232, 227, 15, 15};  // aiming
  t.b[190] = ui_pixel_box{347, 290, 19, 19};  // enchant, unbind
  t.b[191] = ui_pixel_box{368, 292, 14, 16};
  ui_inventory_sheet_pieces(t.b);
  ui_storage_sheet_pieces(t.b);
  ui_panel_sheet_pieces(t.b);
  ui_front_end_sheet_pieces(t.b);
  return t;
}
