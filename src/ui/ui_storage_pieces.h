// The UI sheet pieces of the storage panels (the bank and vault panel, their slot frames, the page
// arrows the bank, vault, vendor and ancient tree share, the refrigerator panel), placed in the
// sheet's lower right quarter beside the trade panels' pieces.
#pragma once
#include "ui/g_ui.h"

constexpr int32_t piece_storage_panel = 130;                    // 118 x 160, the bank's and the vault's
constexpr int32_t piece_refrigerator_panel = 136;               // 74 x 106
constexpr int32_t piece_bank_slot = 53, piece_vault_slot = 54;  // 20 x 20 slot frames
// The page arrows, 9 x 9: left, left dimmed, right, right dimmed.
constexpr int32_t piece_arrow_left = 55, piece_arrow_left_dim = 56, piece_arrow_right = 58, piece_arrow_right_dim = 59;

constexpr void ui_storage_sheet_pieces(ui_pixel_box *b) {
  b[piece_storage_panel] = ui_pixel_box{616, 512, 118, 160};
  b[piece_refrigerator_panel] = ui_pixel_box{816, 512, 74, 106};
  b[piece_bank_slot] = ui_pixel_box{820, 730, 20, 20};
  b[piece_vault_slot] = ui_pixel_box{844, 730, 20, 20};
  b[piece_arrow_left] = ui_pixel_box{868, 730, 9, 9};
  b[piece_arrow_left_dim] = ui_pixel_box{880, 730, 9, 9};
  b[piece_arrow_right] = ui_pixel_box{892, 730, 9, 9};
  b[piece_arrow_right_dim] = ui_pixel_box{904, 730, 9, 9};
}
