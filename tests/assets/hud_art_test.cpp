// The built pack's interface sheet has art where the hotbar and the inventory read it: every
// piece of the hotbar is drawn in its rectangle, the frame keeps clear sockets where the orb
// fills show through it and a sunken slot under each hotbar and ancient slot, and the inventory's
// background shows a slot at each place of the paper doll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "assets_test_util.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_small_popup.h"
#include "ui/ui_hud_pieces.h"
#include "ui/ui_sheet_pieces.h"

namespace {

constexpr int sheet = 1024;

class HudArt : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    vro_rz6_init();
    ASSERT_TRUE(packfile_load_from(KVT_PACK_PATH)) << KVT_PACK_PATH;
    uint32_t id = vro_rz6_new_sprites("ui_gfx\\ui.rz6");
    ASSERT_NE(id, invalid_id);
    const uint32_t *px = vro_rz6_decompress(id, 0, true);
    ASSERT_NE(px, nullptr);
    pixels_.assign(px, px + (size_t)sheet * sheet);
  }
  void TearDown() override {
    vro_rz6_free();
    if (pack_file) packfile_close();
  }
  uint32_t at(int x, int y) const { return pixels_[(size_t)y * sheet + x]; }
  int alpha(int x, int y) const { return (int)(at(x, y) >> 24); }
  // The mean brightness (0..255) of the opaque pixels of a box.
  double brightness(int x0, int y0, int w, int h) const {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++)
        if (alpha(x, y) == 255) {
          uint32_t v = at(x, y);
          sum += ((v >> 16 & 255) + (v >> 8 & 255) + (v & 255)) / 3.0, n++;
        }
    return n ? sum / n : -1;
  }
  std::vector<uint32_t> pixels_;
};

TEST_F(HudArt, EveryHotbarPieceIsDrawnInItsRectangle) {
  using namespace ui_hud_pieces;
  const struct {
    const char *name;
    ui_sheet_rect r;
  } pieces[] = {{"frame", frame_piece},
                {"hit points", hp_fill},
                {"mana", mana_fill},
                {"mana off", mana_off},
                {"hunger", hunger_fill},
                {"energy", energy_fill},
                {"circle off", circle_off},
                {"selected", selected_frame},
                {"selected, open", selected_open},
                {"survival", survival_swatch},
                {"experience", exp_swatch},
                {"bar empty", empty_swatch},
                {"bar frame", bar_frame},
                {"inventory", inventory_icon},
                {"crafting", crafting_icon},
                {"recall", recall_icon},
                {"menu", menu_icon},
                {"instant", instant_overlay},
                {"instant focus", instant_focus},
                {"slot overlay", slot_overlay},
                {"ancient", ancient_filled},
                {"ancient focus", ancient_focus},
                {"ancient empty", ancient_empty},
                {"focus", focus_frame}};
  for (const auto &p : pieces) {
    SCOPED_TRACE(p.name);
    int inked = 0, area = (int)p.r.w * (int)p.r.h;
    for (int y = (int)p.r.y; y < (int)(p.r.y + p.r.h); y++)
      for (int x = (int)p.r.x; x < (int)(p.r.x + p.r.w); x++) inked += alpha(x, y) > 0;
    // frames and rings are clear inside, fills and icons cover most of their box
    EXPECT_GE(inked * 5, area) << inked << " of " << area;
  }
  // the orb fills are round: drawn in the middle, clear in the corners
  for (const ui_sheet_rect &r : {hp_fill, mana_fill, hunger_fill}) {
    EXPECT_EQ(alpha((int)(r.x + r.w / 2), (int)(r.y + r.h / 2)), 255);
    EXPECT_EQ(alpha((int)r.x, (int)r.y), 0);
  }
}

// The frame is drawn over the orb fills: clear where they show, and a sunken slot (darker than
// the plate below them) under each of the twelve slots the hotbar places 65.5 frame pixels in.
TEST_F(HudArt, TheFrameShowsTheOrbsAndASlotUnderEachHotbarSlot) {
  using namespace ui_hud_pieces;
  const int fx = (int)frame_piece.x, fy = (int)frame_piece.y;
  const struct { int cx, cy; } orbs[] = {{22 + 21, 3 + 21}, {361 + 21, 3 + 21}, {3 + 9, 27 + 9}, {404 + 9, 27 + 9}};
  for (const auto &o : orbs) EXPECT_EQ(alpha(fx + o.cx, fy + o.cy), 0) << o.cx;
  for (int k = 0; k < 12; k++) {
    SCOPED_TRACE(k);
    const int x = fx + 66 + 16 + 22 * k + (k >= 6 ? 2 : 0), y = fy + 17 + 7;
    const double inside = brightness(x + 3, y + 3, 14, 14), plate = brightness(x + 3, y + 21, 14, 1);
    ASSERT_GE(inside, 0);
    ASSERT_GE(plate, 0);
    EXPECT_LT(inside + 12, plate);
  }
}

TEST_F(HudArt, TheInventoryBackgroundShowsEachSlotOfTheDoll) {
  constexpr ui_sheet_piece_table table = ui_sheet_pieces();
  const ui_pixel_box bg = table.b[30];
  for (int slot = 1; slot < num_equipment_buttons; slot++) {
    if (slot == 9) continue;  // not a slot of the doll
    SCOPED_TRACE(slot);
    const int size = equipment_slot_small[slot] ? 10 : 20;
    const int x = bg.x + equipment_slot_positions[slot].x, y = bg.y + equipment_slot_positions[slot].y;
    const double inside = brightness(x + 2, y + 2, size - 4, size - 4);
    const double beside = brightness(x + size + 1, y, 2, size);
    EXPECT_LT(inside + 12, beside);
  }
}

// The town and collector popups draw their box 136 x 76 and their buttons 64 x 9 (units): the
// pieces they take are of that size and drawn (they took the inventory's 228 x 213 background and
// the 128 x 9 scroll bar tracks, squeezed).
TEST_F(HudArt, TheSmallPopupsTakePiecesOfTheSizeTheyDraw) {
  constexpr ui_sheet_piece_table table = ui_sheet_pieces();
  const struct {
    int32_t piece, width, height;
  } cases[] = {{small_popup_piece_background, 136, 76},
               {small_popup_piece_button, 64, 9},
               {small_popup_piece_button_lit, 64, 9}};
  for (const auto &c : cases) {
    const ui_pixel_box b = table.b[c.piece];
    EXPECT_EQ(b.width, c.width) << c.piece;
    EXPECT_EQ(b.height, c.height) << c.piece;
    EXPECT_EQ(alpha(b.x + b.width / 2, b.y + b.height / 2), 255) << c.piece;
  }
  EXPECT_NE(small_popup_piece_button, small_popup_piece_button_lit);
}

// The quest dialog's, story log's and achievement panel's pieces: each has the box the panels
// read (pixels of the sheet) and art in it, and the two states a player tells apart by them (an
// arrow lit or dim, the quest button with a quest to hand in or not, an objective ticked or not,
// an achievement complete or not) differ in their pixels.
TEST_F(HudArt, TheQuestAndAchievementPiecesAreDrawnInTheirBoxes) {
  constexpr ui_sheet_piece_table table = ui_sheet_pieces();
  const struct {
    int32_t piece, x, y, width, height;
  } boxes[] = {{47, 0, 271, 9, 9},    {48, 9, 271, 9, 9},      {49, 18, 271, 9, 9},     {50, 27, 271, 9, 9},
               {57, 68, 272, 20, 20}, {83, 137, 295, 20, 20},  {84, 137, 316, 20, 20},  {85, 138, 340, 6, 5},
               {86, 138, 348, 6, 5},  {174, 352, 342, 154, 1}, {175, 246, 471, 17, 20}, {176, 284, 440, 17, 20}};
  for (const auto &c : boxes) {
    const ui_pixel_box b = table.b[c.piece];
    EXPECT_EQ(b.x, c.x) << c.piece;
    EXPECT_EQ(b.y, c.y) << c.piece;
    EXPECT_EQ(b.width, c.width) << c.piece;
    EXPECT_EQ(b.height, c.height) << c.piece;
    int opaque = 0;
    for (int y = b.y; y < b.y + b.height; y++)
      for (int x = b.x; x < b.x + b.width; x++) opaque += alpha(x, y) == 255;
    EXPECT_GE(opaque * 2, b.width * b.height) << "piece " << c.piece << ": " << opaque << " opaque pixels";
  }
  const struct {
    int32_t one, other;
    const char *what;
  } pairs[] = {{47, 49, "previous arrow dim and lit"}, {48, 50, "next arrow dim and lit"},
               {47, 48, "previous and next arrow"},    {83, 84, "quest button and its ready variant"},
               {85, 86, "objective empty and ticked"}, {175, 176, "achievement complete and open"}};
  for (const auto &p : pairs) {
    const ui_pixel_box a = table.b[p.one], b = table.b[p.other];
    ASSERT_EQ(a.width, b.width) << p.what;
    ASSERT_EQ(a.height, b.height) << p.what;
    int differing = 0;
    for (int y = 0; y < a.height; y++)
      for (int x = 0; x < a.width; x++) differing += at(a.x + x, a.y + y) != at(b.x + x, b.y + y);
    EXPECT_GE(differing * 8, a.width * a.height) << p.what << ": " << differing << " pixels differ";
  }
}

}  // namespace
