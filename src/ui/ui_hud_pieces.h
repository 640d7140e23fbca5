// The pieces of the interface sheet (ui_gfx\ui.rz6, 1024 x 1024) that the HUD's hotbar draws:
// the frame, the orb fills, the slot frames and overlays, the bar colours and the small icons, as
// sheet pixel rectangles. The hotbar reads its texture coordinates from here and the pack's asset
// generator draws each piece into its rectangle, so both always agree.
#pragma once

struct ui_sheet_rect {
  float x, y, w, h;
};

namespace ui_hud_pieces {
// clang-format off
constexpr ui_sheet_rect frame_piece      {0, 514, 426, 49};
constexpr ui_sheet_rect hotbar_piece     {0, 514, 295, 32};  // only its size is read
constexpr ui_sheet_rect hp_fill          {2, 565, 43, 43};
constexpr ui_sheet_rect mana_fill        {47, 565, 43, 43};
constexpr ui_sheet_rect mana_off         {92, 565, 43, 43};
constexpr ui_sheet_rect hunger_fill      {137, 565, 19, 19};
constexpr ui_sheet_rect energy_fill      {158, 565, 19, 19};
constexpr ui_sheet_rect circle_off       {179, 565, 19, 19};
constexpr ui_sheet_rect selected_frame   {89, 272, 20, 20};
constexpr ui_sheet_rect selected_open    {177, 272, 20, 20};
constexpr ui_sheet_rect survival_swatch  {3, 285, 1, 1};
constexpr ui_sheet_rect exp_swatch       {8, 285, 1, 1};
constexpr ui_sheet_rect empty_swatch     {13, 285, 1, 1};
constexpr ui_sheet_rect bar_frame        {0, 33, 141, 3};
constexpr ui_sheet_rect inventory_icon   {161, 267, 13, 13};
constexpr ui_sheet_rect crafting_icon    {145, 267, 13, 13};
constexpr ui_sheet_rect recall_icon      {113, 267, 13, 13};
constexpr ui_sheet_rect menu_icon        {129, 267, 13, 13};
constexpr ui_sheet_rect instant_overlay  {308, 246, 20, 20};
constexpr ui_sheet_rect instant_focus    {430, 288, 20, 20};
constexpr ui_sheet_rect slot_overlay     {308, 225, 20, 20};
constexpr ui_sheet_rect ancient_filled   {286, 246, 20, 20};
constexpr ui_sheet_rect ancient_focus    {408, 288, 20, 20};
constexpr ui_sheet_rect ancient_empty    {286, 225, 20, 20};
constexpr ui_sheet_rect focus_frame      {261, 441, 20, 20};
// clang-format on
}  // namespace ui_hud_pieces
