// Buff display: the remaining-time texts, the icon rows (debuffs first, right to left, wrapping
// at the top panel), a full table's 384 vertices, and the label layout beside the crafting panel.
#include <string>
#include <vector>

#include "buffs_fixture.h"
#include "ui/g_ui.h"
#include "units/g_buffdebuff_display.h"

namespace {

struct drawn_text {
  std::string text;
  float x, y;
};
std::vector<drawn_text> texts;
bool crafting;

std::string narrow(const safestring *s) {
  std::string out;
  for (int32_t i = 0; i < s->length; i++) out += (char)s->text[i];
  return out;
}

struct BuffDisplay : Buffs {
  int32_t debuff_type = -1, buff_type = -1;

  void SetUp() override {
    Buffs::SetUp();
    buffdebuff_display_image_init();
    ui_scale = 1.0f;
    ui_scale_x3 = 3.0f;
    texts.clear();
    crafting = false;
    buffdebuff_display_imports.view_width = [] { return 1920; };
    buffdebuff_display_imports.crafting_visible = [] { return crafting; };
    buffdebuff_display_imports.text_width = [](const safestring *, float) { return 10.0f; };
    buffdebuff_display_imports.draw_text = [](float x, float y, const safestring *t, uint32_t, float, bool) {
      texts.push_back({narrow(t), x, y});
      return 0.0f;
    };
    for (int32_t t = 0; t < num_bdtypes && (debuff_type < 0 || buff_type < 0); t++) {
      uint32_t kind = buffdebuff_definitions[t]->kind & (bd_kind_debuff | bd_kind_buff);
      if (kind == bd_kind_debuff && debuff_type < 0) debuff_type = t;
      if (kind == bd_kind_buff && buff_type < 0) buff_type = t;
    }
    ASSERT_GE(debuff_type, 0);
    ASSERT_GE(buff_type, 0);
  }
  void TearDown() override {
    buffdebuff_display_image_init();
    Buffs::TearDown();
  }
  // Links an entry at the head of the player's list (so it is drawn after the older ones).
  void push(uint32_t slot, int32_t type, int32_t duration = 600, int32_t stack = 1) {
    buffdebuff_data &e = player_buff_debuff_tables[0][slot];
    e = buffdebuff_data{};
    e.buffdebuff_type = type;
    e.duration = duration;
    e.stack_size = stack;
    e.next = (int32_t)player->buffdebuff_list;
    player->buffdebuff_list = slot;
  }
};

TEST_F(BuffDisplay, RemainingTimeTexts) {
  struct {
    int32_t steps;
    const char *text;
  } cases[] = {{59, "1s"},      {61, "2s"},     {3540, "59s"},  {3600, "1m"},
               {215940, "59m"}, {215941, "1h"}, {216000, "1h"}, {-1, ""}};
  for (const auto &c : cases) {
    safestring s;
    buffdebuff_time_text(c.steps, &s);
    EXPECT_EQ(narrow(&s), c.text) << c.steps;
  }
}

TEST_F(BuffDisplay, IconRowsPutDebuffsFirstFromTheRight) {
  push(0, buff_type, 3600, 2);  // oldest: drawn after the debuff although listed last
  push(1, debuff_type, -1);
  unit_draw_buffdebuff(player, player_buff_debuff_tables[0]);
  ASSERT_EQ(num_bd_verts, 12);
  // d = 16 x 3 + 16 = 64; x0 = round(1920 - 64 - 64) - 0.5.
  EXPECT_EQ(bd_verts[0].x, 1791.5f);
  EXPECT_EQ(bd_verts[0].y, 7.5f);
  EXPECT_EQ(bd_verts[6].x, 1727.5f);
  EXPECT_EQ(bd_verts[2].x, 1791.5f + 51.0f);  // the square's side is 17 x 3
  EXPECT_EQ(buffdebuff_area_bottom, 64.0f + 7.5f + 8.0f);
  // The debuff has no end: no time; the buff shows its stack and "1m".
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "2");
  EXPECT_EQ(texts[0].x, 1727.5f + 48.0f - 10.0f - 2.0f);
  EXPECT_EQ(texts[1].text, "1m");
  EXPECT_EQ(texts[1].y, 7.5f + 51.0f + 4.0f);
}

TEST_F(BuffDisplay, RowsWrapAtTheTopPanelAndAFullTableFitsItsVertices) {
  for (uint32_t i = 0; i < 64; i++) push(63 - i, debuff_type);  // slot 0 drawn first
  std::string log = logged_asserts([&] { unit_draw_buffdebuff(player, player_buff_debuff_tables[0]); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(num_bd_verts, 384);
  // The left limit is (1920 - 744) / 2 + 16 = 604: 19 icons fit the first row.
  EXPECT_EQ(bd_verts[18 * 6].x, 1791.5f - 18 * 64.0f);
  EXPECT_EQ(bd_verts[18 * 6].y, 7.5f);
  EXPECT_EQ(bd_verts[19 * 6].x, 1791.5f);
  EXPECT_EQ(bd_verts[19 * 6].y, 7.5f + 72.0f);
}

TEST_F(BuffDisplay, LabelsLayOutBesideTheCraftingPanel) {
  for (uint32_t i = 0; i < 30; i++) push(i, i % 2 ? debuff_type : buff_type);
  buffdebuff_data *t = player_buff_debuff_tables[0];
  player_redo_label_locations(player, t, 64);
  // Newest first: slot 29 (debuff) takes the first place; step 64, x0 = 1920 - 64 - 64.
  EXPECT_EQ(t[29].label.x, 1792);
  EXPECT_EQ(t[29].label.y, 0);
  EXPECT_EQ(t[27].label.x, 1728);
  // Left limit (1920 - 744) / 2 = 588: the 20th label starts the second row.
  EXPECT_EQ(t[28].label.x, 1792 - 64 * 15);  // the first buff after the 15 debuffs
  EXPECT_EQ(t[0].label.y, 64);
  crafting = true;  // left limit 744 + 588 = 1332: eight a row
  player_redo_label_locations(player, t, 64);
  EXPECT_EQ(t[29 - 2 * 7].label.x, 1792 - 64 * 7);
  EXPECT_EQ(t[29 - 2 * 8].label.x, 1792);
  EXPECT_EQ(t[29 - 2 * 8].label.y, 64);
}

}  // namespace
