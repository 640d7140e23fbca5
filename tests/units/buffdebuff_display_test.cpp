// Buff display: the remaining-time texts, the icon rows (debuffs first, right to left, wrapping
// at the top panel or below the boss bar), a full table's 384 vertices, the label layout beside
// the crafting panel, window 109 with one hover caption per entry, and the interface frame's
// icon step for the current client's player.
#include <string>
#include <vector>

#include "buff_entries.h"
#include "buffs_fixture.h"
#include "items/item_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_game_globals.h"

namespace {

struct drawn_text {
  std::string text;
  float x, y, scale;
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
    buffdebuff_display_imports.draw_text = [](float x, float y, const safestring *t, uint32_t, float scale, bool) {
      texts.push_back({narrow(t), x, y, scale});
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
    ui_core_image_init();
    selection[0].hover_id = selection[0].hover_kind = -1;
    for (boss_bar_caption_data &b : boss_bar_caption) b = boss_bar_caption_data{};
    Buffs::TearDown();
  }
  void push(uint32_t slot, int32_t type, int32_t duration = 600, int32_t stack = 1) {
    buff_entry_push(player, slot, type, duration, stack);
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

// The element records of a window, newest first.
std::vector<const label_definition_data *> labels_of(int32_t window_id) {
  std::vector<const label_definition_data *> out;
  const ui_core_data &core = ui_core[0];
  const int32_t w = get_window_from_id(window_id);
  if (w < 0) return out;
  for (int32_t e = core.ui_windows[w].first_element; e != -1 && out.size() < max_elements;
       e = core.ui_elements[e].next_element)
    out.push_back(core.ui_elements[e].label_definition);
  return out;
}

TEST_F(BuffDisplay, TheLabelWindowHoldsOneHoverCaptionPerEntryAndLetsLeftClicksThrough) {
  select(player);
  ui_core_init();
  buffdebuff_create_label_window();
  const int32_t w = get_window_from_id(buffdebuff_label_window);
  ASSERT_GE(w, 0);
  const ui_window_slot &win = ui_core[0].ui_windows[w];
  // 1920 - 64 wide; 2 x 48 + 40 high, from y 8.
  EXPECT_EQ((std::vector<int32_t>{win.left, win.top, win.right, win.bottom}), (std::vector<int32_t>{0, 8, 1856, 136}));
  EXPECT_TRUE(win.passthrough);

  uint32_t stun = invalid_id, cornucopia = invalid_id;
  std::string log = logged_asserts([&] {
    stun = unit_buffdebuff_add(player, debuff_stun, 0, invalid_id);
    cornucopia = unit_buffdebuff_add(player, buff_cornucopia, 0, invalid_id);
  });
  EXPECT_EQ(log, "");
  buffdebuff_data *t = player_buff_debuff_tables[0];
  ASSERT_EQ(labels_of(buffdebuff_label_window),
            (std::vector<const label_definition_data *>{&t[cornucopia].label, &t[stun].label}));
  // The debuff takes the first place although the buff is newer; captions 1007 and 1937.
  EXPECT_EQ(t[stun].label.popup_string_id, 1007);
  EXPECT_EQ(t[stun].label.x, 1792);
  EXPECT_EQ(t[stun].label.y, 0);
  EXPECT_EQ(t[stun].label.width, 48);
  EXPECT_EQ(t[stun].label.height, 48);
  EXPECT_EQ(t[cornucopia].label.popup_string_id, 1937);
  EXPECT_EQ(t[cornucopia].label.x, 1728);

  struct {
    int32_t x, y, caption;
  } hovers[] = {{1800, 20, 1007}, {1740, 56, 1937}, {1700, 20, -1}, {1800, 100, -1}, {1800, 140, -1}};
  for (const auto &h : hovers) {
    ui_core_mousemove(h.x, h.y);
    EXPECT_EQ(selection[0].hover_id, h.caption) << h.x << "," << h.y;
    if (h.caption != -1) {
      EXPECT_EQ(selection[0].hover_kind, 2);
    }
  }
  ui_core_mousemove(1700, 20);
  EXPECT_FALSE(ui_core_lbutton(true, 0));  // the band between the icons reaches the world

  // Removing the debuff takes its caption away and moves the buff into its place.
  unit_remove_buffdebuff(player, stun, true);
  EXPECT_EQ(labels_of(buffdebuff_label_window), (std::vector<const label_definition_data *>{&t[cornucopia].label}));
  EXPECT_EQ(t[cornucopia].label.x, 1792);
  ui_core_mousemove(1800, 20);
  EXPECT_EQ(selection[0].hover_id, 1937);
}

TEST_F(BuffDisplay, BelowTheBossBarTheFirstRowIsShortAndLaterRowsUseTheWholeTop) {
  safestring_create_from_char(&boss_bar_caption[0].caption, "Boss (50%)");
  for (uint32_t i = 0; i < 10; i++) push(9 - i, debuff_type);  // slot 0 drawn first
  unit_draw_buffdebuff(player, player_buff_debuff_tables[0]);
  ASSERT_EQ(num_bd_verts, 60);
  // Left limit (1920 - 640) / 2 + 640 + 16 = 1296: eight icons; the second row lies below 45,
  // so its limit is 588 + 16 again.
  EXPECT_EQ(bd_verts[7 * 6].x, 1791.5f - 7 * 64.0f);
  EXPECT_EQ(bd_verts[7 * 6].y, 7.5f);
  EXPECT_EQ(bd_verts[8 * 6].x, 1791.5f);
  EXPECT_EQ(bd_verts[8 * 6].y, 7.5f + 72.0f);
  EXPECT_EQ(buffdebuff_area_bottom, 64.0f + 79.5f + 8.0f);
  boss_bar_caption[0].caption = safestring{};  // no caption: one row
  unit_draw_buffdebuff(player, player_buff_debuff_tables[0]);
  EXPECT_EQ(bd_verts[9 * 6].y, 7.5f);
}

TEST_F(BuffDisplay, IconTextsUseTheInterfaceTextScale) {
  num_views = 1;
  ui_set_scale_from_resolution(2560, 1440);  // scale 4/3: metrics (1.5, 3, 3, 1.5)
  push(0, buff_type, 600, 3);
  unit_draw_buffdebuff(player, player_buff_debuff_tables[0]);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "3");
  EXPECT_EQ(texts[0].scale, 1.5f);
  EXPECT_EQ(texts[1].text, "10s");
  EXPECT_EQ(texts[1].scale, 1.5f);
  ui_set_scale_from_resolution(1920, 1080);
}

TEST_F(BuffDisplay, TheFrameDrawsTheCurrentClientsPlayerWithItsOwnTable) {
  unit *second = unit_new(unit_type_player, character_class_warrior, world_main);
  client_add(second);
  push(0, debuff_type);  // client 0's table
  push(1, buff_type);
  buffdebuff_data &e = player_buff_debuff_tables[1][5];
  e = buffdebuff_data{};
  e.buffdebuff_type = buff_type;
  e.duration = 600;
  e.stack_size = 1;
  e.next = -1;
  second->buffdebuff_list = 5;

  client_data no_player = client[0];
  no_player.player_id = invalid_id;
  struct {
    const char *name;
    client_data *current;
    const char *assertion;  // empty: drawn
    int32_t vertices;
  } cases[] = {
      {"first player", &client[0], "", 12},
      {"second player", &client[1], "", 6},
      {"no client", nullptr, "game_globals.client", 0},
      {"no player", &no_player, "game_globals.client->player_id != invalid_id", 0},
  };
  for (const auto &c : cases) {
    num_bd_verts = 0;
    game_globals.client = c.current;
    std::string log = logged_asserts([] { player_draw_buffs(); });
    EXPECT_EQ(num_bd_verts, c.vertices) << c.name;
    if (*c.assertion)
      EXPECT_NE(log.find(std::string("ASSERT( ") + c.assertion + " )"), std::string::npos) << c.name << ": " << log;
    else
      EXPECT_EQ(log, "") << c.name;
  }
  game_globals.client = &client[0];
  const uint32_t id = player->id;
  unit_free(player);
  player = nullptr;
  client[0].player_id = id;
  std::string log = logged_asserts([] { player_draw_buffs(); });
  EXPECT_NE(log.find("ASSERT( player )"), std::string::npos) << log;
}

}  // namespace
