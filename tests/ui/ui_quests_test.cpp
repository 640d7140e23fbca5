// The achievements (the crafting, selling and equipment checks, the banner's queue and timing,
// the panel's pages and points), the completion gate, the story log (pages, wrapping, limits) and
// the key names of hint lines. Texts come from a string table whose row n reads "[n]".
#include <map>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "game/game_defs.h"
#include "gfx/vro_view.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "native/native_keys.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_key_name.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/ui_defs.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {
// The achievements, story log and quest dialog run against small tables built per test, while
// wrapped sound, text, model and quest calls write into one shared record, ws, instead of reaching
// a device. A test prepares the player's data, calls the interface function, then reads the record
// and the interface's own state. Because the record accumulates, a test that counts one draw
// empties it just before that draw. The fixture's tables are plain vectors that the game reaches
// through global pointers, so they are filled before the pointers are set and the pointers are
// cleared in TearDown.
struct drawn_text {
  std::string text;
  float x, y;
  uint32_t colour;
  float scale;
};
// What the wrapped calls leave behind, in call order for sounds and texts. Assigning an empty
// value clears the sounds too, so a sound check after such a reset covers just the calls made
// since then.
struct wrapped_services {
  std::vector<uint32_t> sounds;
  std::vector<drawn_text> texts;
  std::map<uint32_t, int32_t> vertices;  // model -> vertices added this frame
};
// Global because the wrappers are free functions with no fixture to reach. Quests::SetUp empties
// it, so nothing carries over from the test before.
wrapped_services ws;
}  // namespace

// The wrapped name is the mangled one, so the parameter types here must match it (unsigned and
// float). The wrapper notes the sound id, drops the float and returns -1.
KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ws.sounds.push_back(id);
  return -1;
})
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float scale, bool), {
           ws.texts.push_back(drawn_text{ui_plain_text(text), x, y, colour, scale});
           return 0.0f;
         })
KVT_WRAP(float, _Z20ui_font_pixel_strlenPK10safestringf, (const safestring *text, float),
         { return 10.0f * (float)text->length; })
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *),
         { ws.vertices[model] += count; })
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), { ws.vertices[model] = 0; })
// Accepting makes a quest active, taking the reward finishes it.
KVT_WRAP(void, _Z16quest_set_activei, (int32_t quest),
         { player_set_quest_state(player_get_unit(), (uint32_t)quest, 2); })
KVT_WRAP(void, _Z17quest_complete_oki, (int32_t quest),
         { player_set_quest_state(player_get_unit(), (uint32_t)quest, 4); })
KVT_WRAP(int32_t, _Z27quest_get_reward_item_classi, (int32_t), { return -1; })

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u, grey = 0xFF808080u;
// Model numbers that serve as keys into ws.vertices. They differ so that the banner's, panel's and
// log's vertices are counted apart.
constexpr uint32_t banner_model = 931, panel_model = 932, log_model = 933;

// The world for the achievement and story log tests, and the base of QuestDialog. It owns the
// definition rows that the game reads through global pointers, so the vectors must not be resized
// once SetUp has published them.
struct Quests : ItemWorld {
  std::vector<achievement_definition_data> rows;
  std::vector<story_definition_data> pages;
  pcd_data *pcd = nullptr;

  // The base class goes first because the player it provides is needed for pcd. Name and
  // description rows start at 100 and 200, so a drawn "[104]" is the name of achievement 4 and
  // "[204]" would be its description.
  void SetUp() override {
    ItemWorld::SetUp();
    ws = wrapped_services{};
    ui_panels_at_1080p();
    string_definitions = ui_numbered_strings().data();
    num_string_definitions = ui_num_numbered_strings;
    rows.assign(num_achievements, achievement_definition_data{});
    for (int32_t i = 0; i < num_achievements; i++) {
      rows[(size_t)i].name_string = 100 + i;
      rows[(size_t)i].desc_string = 200 + i;
      // For twenty rows the sum is 20 * 5 + (0 + 1 + ... + 19) = 100 + 190 = 290, the total the
      // panel test expects.
      rows[(size_t)i].points = 5 + i;  // 290 in all
    }
    achievement_definitions = rows.data();
    num_achievement_definitions = num_achievements;
    pages.assign(num_story_types, story_definition_data{});
    story_definitions = pages.data();
    num_story_definitions = num_story_types;
    pcd = player_get_pcd(player);
    for (uint32_t &s : pcd->achievement_states) s = 0;
    for (uint32_t &d : pcd->achievement_data) d = 0;
    pcd->story_flags = 0;
    ui_achievement_image_init();
    ui_story_log_image_init();
    achievement_banner_model = banner_model;
    achievement_panel_model = panel_model;
    story_log_model = log_model;
    achievements_enabled = true;
    // The starting state that the window tests compare with: opening a panel changes it to
    // game_state_window_open and closing brings it back.
    client[0].game_state = game_state_playing;
  }
  // The rows die with the fixture, so the global pointers and their counts are cleared together
  // before the base class takes its world down.
  void TearDown() override {
    ui_core_init();
    achievement_definitions = nullptr;
    num_achievement_definitions = 0;
    story_definitions = nullptr;
    num_story_definitions = 0;
    ItemWorld::TearDown();
  }
  // A state of 1 means complete. Progress towards it is kept separately in achievement_data.
  bool complete(uint32_t id) const { return pcd->achievement_states[id] == 1; }
  // Finds an open window of the first interface core. A slot that is not in use is skipped even if
  // its id matches, so null means the window is closed.
  const ui_window_slot *window(int32_t id) const {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
  // The core stores what get_window_from_id returns rather than the window id itself. A negative
  // id puts the mouse over no window, which makes the wheel handlers return false.
  void hover_window(int32_t id) { ui_core[0].mouse_over_window = id < 0 ? -1 : get_window_from_id(id); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const drawn_text &t : ws.texts) out.push_back(t.text);
    return out;
  }
  // Writes the text as UTF-16 units with an explicit length and adds no terminator. The text must
  // fit the page's array, and the change is seen the next time the page is split into lines.
  void set_page_text(int32_t page, const std::u16string &text) {
    storystring &s = pages[(size_t)page].text;
    s.length = (int32_t)text.size();
    for (size_t i = 0; i < text.size(); i++) s.text[i] = text[i];
  }
  // Reads just the lines counted by the last fill, so longer leftovers from an earlier fill do not
  // appear.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < story[0].num_story_log_lines; i++) out.push_back(ui_plain_text(&story[0].lines[i]));
    return out;
  }
};

// ---- achievements --------------------------------------------------------------------------------

using Achievements = Quests;

// The 50th item is the one that completes. The 51st leaves the stored count at 50, so the counter
// stops once the achievement is done.
TEST_F(Achievements, TheFiftiethFoodCompletesSixteenAndFurtherFoodsChangeNothing) {
  // With its feed value at zero the item still counts, which shows that the class decides.
  row(81).feed = 0;  // class 81 is food by its class
  for (int32_t i = 0; i < 49; i++) achievement_check_crafted(81);
  EXPECT_EQ(pcd->achievement_data[16], 49u);
  EXPECT_FALSE(complete(16));
  achievement_check_crafted(81);
  EXPECT_TRUE(complete(16));
  achievement_check_crafted(81);
  EXPECT_EQ(pcd->achievement_data[16], 50u);
}

// The steps build on each other, so their order matters. 628 and 634 share bit 0x10, then 42, 43,
// 44, 356 and 629 add 0x01, 0x02, 0x04, 0x08 and 0x20: seven items, six bits, 0x3F when full.
TEST_F(Achievements, PickaxeKindsSetTheirBitsAndAllSixCompleteThirteen) {
  struct step {
    int32_t item_class;
    uint32_t mask;
    bool done;
  };
  const step steps[] = {{628, 0x10, false}, {634, 0x10, false}, {42, 0x11, false}, {43, 0x13, false},
                        {44, 0x17, false},  {356, 0x1F, false}, {629, 0x3F, true}};
  for (const step &s : steps) {
    achievement_check_crafted(s.item_class);
    EXPECT_EQ(pcd->achievement_data[13], s.mask) << s.item_class;
    EXPECT_EQ(complete(13), s.done) << s.item_class;
  }
  // One item of class 663 is enough for achievement 18, with no mask to fill.
  achievement_check_crafted(663);
  EXPECT_TRUE(complete(18));
}

TEST_F(Achievements, SellingStoresAtMostOneHundredAndCompletesSeven) {
  struct sale_case {
    std::vector<int32_t> sales;
    uint32_t stored;
    bool done;
  };
  // 60 + 50 = 110 is stored as 100, and a single sale of 150 is cut the same way. 99 is stored as
  // it is and leaves the achievement open.
  const sale_case cases[] = {{{60}, 60, false}, {{60, 50}, 100, true}, {{150}, 100, true}, {{99}, 99, false}};
  for (const sale_case &c : cases) {
    // Count and state are both reset, or a completed case would make the next one look complete.
    pcd->achievement_data[7] = 0;
    pcd->achievement_states[7] = 0;
    for (int32_t n : c.sales) achievement_check_sold(player, n);
    EXPECT_EQ(pcd->achievement_data[7], c.stored);
    EXPECT_EQ(complete(7), c.done);
  }
}

// Slot 7 accepts an item of class 30 for achievement 6, while slot 8 completes achievement 8 with
// class 584 and not with class 30.
TEST_F(Achievements, TheBackSlotAndTheClass584InSlotEightCompleteTheirs) {
  // Empty slots hold invalid_id rather than zero, so the first check must complete nothing.
  for (uint32_t &e : pcd->equipment) e = invalid_id;
  achievement_check_equipped(player);
  EXPECT_FALSE(complete(2) || complete(6) || complete(8));
  pcd->equipment[8] = item_new(world_main, 30, 10, 10, 1, 0);
  achievement_check_equipped(player);
  EXPECT_FALSE(complete(8));  // another class
  pcd->equipment[7] = item_new(world_main, 30, 10, 10, 1, 0);
  pcd->equipment[8] = item_new(world_main, 584, 10, 10, 1, 0);
  achievement_check_equipped(player);
  EXPECT_TRUE(complete(6));
  EXPECT_TRUE(complete(8));
  EXPECT_FALSE(complete(2));  // slots 1 to 4 hold no crystals
}

// A completion asked for while disabled is dropped, not kept for later: neither the state nor the
// queue changes, and the test has to ask again after enabling.
TEST_F(Achievements, NothingIsCompletedBeforeTheInterfaceEnablesThem) {
  achievements_enabled = false;
  player_complete_achievement(player, 5);
  EXPECT_FALSE(complete(5));
  EXPECT_EQ(banner_achievement[0].queue_count, 0);
  achievements_enabled = true;
  player_complete_achievement(player, 5);
  EXPECT_TRUE(complete(5));
  EXPECT_EQ(banner_achievement[0].queue[0], 5);
}

TEST_F(Achievements, RowLookupsRefuseTwentyAndAbove) {
  // Row 19 is the last valid one, with 5 + 19 = 24 points.
  EXPECT_EQ(achievement_get_points(19), 24);
  EXPECT_EQ(achievement_get_name_string_id(0), 100);
  // A negative id fails the same condition as 20 and 31. The lookups log the failed assertion and
  // return -1 instead of stopping.
  for (int32_t id : {20, 31, -1}) {
    const std::string log = logged_asserts([&] {
      EXPECT_EQ(achievement_get_points(id), -1);
      EXPECT_EQ(achievement_get_desc_string_id(id), -1);
    });
    EXPECT_NE(log.find("achievement_id < num_achievements"), std::string::npos) << id;
  }
}

// The whole life of the banner takes 20 steps to slide in, 3 * 180 shown and 20 to slide out, 580
// in all. Later entries replace the text without sliding again.
TEST_F(Achievements, ThreeInOneStepOpenTheBannerOnceShowEachAndClose) {
  for (uint32_t id : {1u, 2u, 3u}) player_complete_achievement(player, id);
  banner_achievement_data &b = banner_achievement[0];
  EXPECT_EQ(b.state, banner_state_slide_in);
  EXPECT_EQ(b.slide_offset, 44.0f);
  EXPECT_EQ(b.queue_count, 3);
  // The limit of 1000 ends the loop if the state never changes, so a broken banner fails the count
  // instead of hanging the test.
  int32_t steps = 0;
  while (b.state == banner_state_slide_in && steps < 1000) achievement_banner_step(), steps++;
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(ws.sounds, (std::vector<uint32_t>{136}));
  // The shown entry stays at the front of the queue for its full time and is removed when that
  // time ends, which brings the next one to queue[0].
  for (int32_t shown : {1, 2, 3}) {
    EXPECT_EQ(b.queue[0], shown);
    // The state is checked before each step because the 180th step of the last entry is the one
    // that leaves banner_state_shown.
    for (int32_t i = 0; i < 180; i++) {
      EXPECT_EQ(b.state, banner_state_shown);
      achievement_banner_step();
    }
  }
  // One sound for each entry shown. The end of the third adds none, since the queue is then empty.
  EXPECT_EQ(ws.sounds, (std::vector<uint32_t>{136, 136, 136}));
  EXPECT_EQ(b.state, banner_state_slide_out);
  EXPECT_EQ(b.queue_count, 0);
  EXPECT_EQ(b.queue[0], -1);
  steps = 0;
  while (b.state == banner_state_slide_out && steps < 1000) achievement_banner_step(), steps++;
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(b.state, banner_state_off);
}

TEST_F(Achievements, AWindowPausesTheBannerAndClosingResumesIt) {
  player_complete_achievement(player, 4);
  // 20 steps of sliding and 5 shown, so the pause falls while the timer is already running.
  for (int32_t i = 0; i < 25; i++) achievement_banner_step();
  const int32_t timer = banner_achievement[0].show_timer;
  achievement_banner_pause();
  EXPECT_EQ(ui_achievement_banner_state(), banner_state_paused);
  ws.vertices.clear();
  ui_achievement_banner_draw();
  EXPECT_EQ(ws.vertices[banner_model], 0);  // hidden while paused
  // Steps taken while paused must not use up display time. After the resume the entry still has
  // what was left at the pause.
  for (int32_t i = 0; i < 50; i++) achievement_banner_step();
  EXPECT_EQ(banner_achievement[0].show_timer, timer);
  achievement_banner_resume();
  EXPECT_EQ(ui_achievement_banner_state(), banner_state_shown);
  ui_achievement_banner_draw();
  // One quad of six vertices. The second text is the points of achievement 4, 5 + 4 = 9.
  EXPECT_EQ(ws.vertices[banner_model], 6);
  EXPECT_EQ(texts(), (std::vector<std::string>{"[3782][104]", "9"}));
}

TEST_F(Achievements, AFullQueueKeepsTheAchievementCompleteButUnqueued) {
  banner_achievement_data &b = banner_achievement[0];
  // Raising the count alone makes the queue count as full; its entries need not be filled. The
  // completion is recorded even though finding a free entry fails and is logged.
  b.queue_count = max_banner_queue;
  const std::string log = logged_asserts([&] { player_complete_achievement(player, 9); });
  EXPECT_TRUE(complete(9));
  EXPECT_NE(log.find("index != invalid_id"), std::string::npos);
}

TEST_F(Achievements, PanelPagesRowsSeparatorsAndPoints) {
  ui_achievement_panel_toggle();
  ASSERT_TRUE(achievement_panel_is_open());
  ASSERT_NE(window(achievement_panel_window_id), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  struct page_case {
    int32_t page;
    int32_t vertices;  // background, two arrows, a mark per row, the separators
    std::string first_name, last_name;
  };
  // Twenty rows at seven a page give 7, 7 and 6. The last page therefore loses one mark, 90
  // vertices against 96, but keeps its six separators.
  const page_case cases[] = {{0, 18 + 7 * 6 + 6 * 6, "[100]", "[106]"},
                             {1, 18 + 7 * 6 + 6 * 6, "[107]", "[113]"},
                             {2, 18 + 6 * 6 + 6 * 6, "[114]", "[119]"}};
  for (const page_case &c : cases) {
    achievement_panel[0].page = c.page;
    // Limits the counts to one draw of this page. It also drops the sounds so far, including any
    // from opening the panel.
    ws = wrapped_services{};
    achievement_panel_draw();
    EXPECT_EQ(ws.vertices[panel_model], c.vertices) << c.page;
    std::vector<std::string> names;
    // Picks the names out of the drawn texts by their column, x = 714 + 87 = 801, and by the form
    // "[1nn]", which descriptions from 200 up do not have.
    for (const drawn_text &t : ws.texts)
      if (t.x == 0.5f * (1920.0f - 492.0f) + 29.0f * 3.0f && t.text.rfind("[1", 0) == 0 && t.text.size() == 5)
        names.push_back(t.text);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), c.first_name);
    EXPECT_EQ(names.back(), c.last_name);
  }
  // The wheel and arrows stop at the ends.
  hover_window(achievement_panel_window_id);
  // True means the wheel was taken, not that the page moved: over the window it is taken on the
  // last page too, and away from the window it is refused.
  EXPECT_TRUE(achievement_panel_mousewheel(1));
  EXPECT_EQ(achievement_panel[0].page, 2);
  // From page 2 two clicks reach page 0 and the third has no effect.
  achievement_panel_left_arrow_clicked(achievement_panel_left_id, false);
  achievement_panel_left_arrow_clicked(achievement_panel_left_id, false);
  achievement_panel_left_arrow_clicked(achievement_panel_left_id, false);
  EXPECT_EQ(achievement_panel[0].page, 0);
  hover_window(-1);
  EXPECT_FALSE(achievement_panel_mousewheel(1));
  achievement_panel_cancel_left_clicked(achievement_panel_cancel_id, false);
  EXPECT_FALSE(achievement_panel_is_open());
  EXPECT_EQ(window(achievement_panel_window_id), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_playing);
  // The last pass of the page loop emptied the record, so this one sound covers the wheel, the
  // three arrow clicks and the cancel click together.
  EXPECT_EQ(ws.sounds, (std::vector<uint32_t>{1}));
}

TEST_F(Achievements, AllCompleteEarnsTheTotal) {
  for (uint32_t &s : pcd->achievement_states) s = 1;
  ui_achievement_panel_toggle();
  achievement_panel_draw();
  EXPECT_EQ(achievement_panel[0].total_points, 290);
  EXPECT_EQ(achievement_panel[0].earned_points, 290);
  const std::vector<std::string> t = texts();
  // Earned and total points are both 290 here, joined by string 1108 between them.
  EXPECT_NE(std::find(t.begin(), t.end(), "[3825]290[1108]290"), t.end());
  achievement_panel_close();
}

// ---- story log -----------------------------------------------------------------------------------

using StoryLog = Quests;

TEST_F(StoryLog, ArrowsStopAtTheFirstAndLastPageAndTheWheelStillTakesIt) {
  ui_story_log_activate();
  ASSERT_TRUE(ui_story_log_is_open());
  hover_window(story_log_window_id);
  // Pages run from 1 to 13, so turning back on page 1 stays there while the wheel is still taken.
  EXPECT_TRUE(story_log_mousewheel(-1));
  EXPECT_EQ(story[0].page, 1);
  story_log_left_arrow_clicked(story_log_left_id, false);
  EXPECT_EQ(story[0].page, 1);
  // Twelve clicks reach page 13 from page 1; the other three test the stop.
  for (int32_t i = 0; i < 15; i++) story_log_right_arrow_clicked(story_log_right_id, false);
  EXPECT_EQ(story[0].page, 13);
  EXPECT_TRUE(story_log_mousewheel(1));
  EXPECT_EQ(story[0].page, 13);
  EXPECT_TRUE(ws.sounds.empty());  // the arrows are silent
  // The same call opens and closes the log.
  ui_story_log_activate();
  EXPECT_FALSE(ui_story_log_is_open());
  EXPECT_EQ(window(story_log_window_id), nullptr);
}

TEST_F(StoryLog, AMissingFlagShowsOnlyTheGreyLineAndAKnownPageItsLines) {
  set_page_text(2, u"Two words");
  ui_story_log_activate();
  ws = wrapped_services{};
  ui_story_log_draw();
  // Sets aside the title and the page counter, leaving what stands in the page's body.
  std::vector<drawn_text> body;
  for (const drawn_text &t : ws.texts)
    if (t.text != "[3231]" && t.text.rfind("[3232]", 0) != 0) body.push_back(t);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].text, "[3234]");
  EXPECT_EQ(body[0].colour, grey);
  EXPECT_EQ(ws.vertices[log_model], 18);
  // Bit n of the flags unlocks page n. The log is still on page 1 here, so the arrow that follows
  // brings it to page 2, now unlocked.
  pcd->story_flags = 1u << 2;
  story_log_right_arrow_clicked(story_log_right_id, false);
  ws = wrapped_services{};
  ui_story_log_draw();
  EXPECT_EQ(texts(), (std::vector<std::string>{"[3231]", "[3232]2[1108]13", "Two words"}));
}

TEST_F(StoryLog, CarriageReturnLineFeedEndsALineAndTheLastLineNeedsNoEnd) {
  pcd->story_flags = 1u << 1;
  set_page_text(1, u"First line\r\nSecond line");
  // The argument is not the page: the fill takes the page from story[0].page, which is 1 here.
  story_log_fill_page(0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"First line", "Second line"}));
}

// Wrapping measures with font_char_widths, not with the wrapped length of 10 pixels a character,
// under which these 40 characters would take 400 pixels and fit on one line.
TEST_F(StoryLog, LongLinesBreakAtSpacesAndAnOverlongWordAtACharacter) {
  // At scale 1 the line is 420 pixels: fourteen characters of 30 pixels.
  for (float &w : font_char_widths) w = 30.0f;
  pcd->story_flags = 1u << 1;
  set_page_text(1, u"aaaa bbbb cccc dddd ABCDEFGHIJKLMNOPQRST");
  story_log_fill_page(0);
  // The first line is exactly 14 characters, so a line may fill the full 420 pixels. The 20-letter
  // word starts on a line of its own and is cut after 14, leaving 6.
  EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa bbbb cccc", "dddd", "ABCDEFGHIJKLMN", "OPQRST"}));
}

TEST_F(StoryLog, MoreThanThirtyTwoLinesKeepTheFirstThirtyTwoAndReportOnce) {
  pcd->story_flags = 1u << 3;
  std::u16string text;
  for (int32_t i = 0; i < 40; i++) text += u"line\r\n";
  set_page_text(3, text);
  story[0].page = 3;
  // The fill stops storing at 32 lines and logs the failed limit; the lines already stored are
  // kept.
  const std::string log = logged_asserts([&] { story_log_fill_page(0); });
  EXPECT_EQ(story[0].num_story_log_lines, 32);
  EXPECT_NE(log.find("num_story_log_lines < max_story_log_lines"), std::string::npos);
  // Exactly 32 lines are no fault.
  text.clear();
  // The final line end must not open a 33rd line, or this text would log the limit as well.
  for (int32_t i = 0; i < 32; i++) text += u"line\r\n";
  set_page_text(3, text);
  EXPECT_EQ(logged_asserts([&] { story_log_fill_page(0); }), "");
  EXPECT_EQ(story[0].num_story_log_lines, 32);
}

TEST_F(StoryLog, PagesOutsideOneToThirteenAreRefused) {
  story_log_set_page(0, 5);
  // These are the values next to both ends and a negative one. A refused page is logged and the
  // current page, 5, stays.
  for (int32_t page : {0, 14, -3}) {
    const std::string log = logged_asserts([&] { story_log_set_page(0, page); });
    EXPECT_NE(log.find("page"), std::string::npos) << page;
  }
  EXPECT_EQ(story[0].page, 5);
}

// ---- quest dialog --------------------------------------------------------------------------------

struct QuestDialog : Quests {
  std::vector<quest_definition_data> quest_rows;
  std::vector<string_definition_data> strings;
  void SetUp() override {
    Quests::SetUp();
    quest_rows.assign(num_quests, quest_definition_data{});
    for (int32_t q = 0; q < num_quests; q++) {
      quest_definition_data &r = quest_rows[(size_t)q];
      r.title = 500 + q;
      r.text = -1;
      r.num_objectives = 1;
      r.obj_text_1 = r.obj_text_2 = r.obj_text_3 = 600 + q;
      r.obj_text_1c = r.obj_text_2c = r.obj_text_3c = -1;
      r.complete_text = -1;
      r.reward = -1;
    }
    quest_definitions = quest_rows.data();
    num_quest_definitions = num_quests;
    // A copy of the numbered strings, because some tests overwrite rows 4000 to 4002. The pointer
    // has to be set again, as the base SetUp pointed it at the shared table.
    strings = ui_numbered_strings();
    string_definitions = strings.data();
    for (uint8_t &s : pcd->quest_states) s = 0;
    for (uint8_t &s : pcd->quest_objectives) s = 0;
    pcd->num_active_quests = 0;
    ui_quest_image_init();
    quest_panel_model = 941;
    quest_reward_model = 942;
    // Difficulty 0 gives the ordinary quest lines; the map test sets 6 to get the progress lines
    // instead.
    game_globals.difficulty = 0;
  }
  void TearDown() override {
    quest_definitions = nullptr;
    num_quest_definitions = 0;
    Quests::TearDown();
  }
  // States used here are 1 new, 2 active, 3 ready for its reward and 4 finished. The dialog's own
  // list follows at the next refresh, open or list update.
  void quest(int32_t id, int32_t state) { player_set_quest_state(player, (uint32_t)id, state); }
  // Turns the dialog's position in its list into a quest id; valid while the list is not empty.
  int32_t shown() const { return quest_ui[0].active_quests[quest_ui[0].current_index]; }
};

// Button and dialog replace each other. With quest 7 finished nothing is left to list, so closing
// goes to the none state and not back to the button.
TEST_F(QuestDialog, TakingTheLastRewardClosesTheDialogRemovesTheButtonAndRestoresTheState) {
  quest(7, 3);
  ui_quest_refresh();
  EXPECT_EQ(ui_quest_dialog_state(), quest_ui_state_button);
  EXPECT_NE(window(quest_button_window_id), nullptr);
  ui_quest_open();
  EXPECT_EQ(ui_quest_dialog_state(), quest_ui_state_dialog);
  EXPECT_EQ(window(quest_button_window_id), nullptr);
  ASSERT_NE(window(quest_dialog_window_id), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  quest_ok_left_clicked(quest_ok_id, false);
  EXPECT_EQ(ui_quest_dialog_state(), quest_ui_state_none);
  EXPECT_EQ(window(quest_dialog_window_id), nullptr);
  EXPECT_EQ(window(quest_button_window_id), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_EQ(ws.sounds, (std::vector<uint32_t>{1, 1}));
}

TEST_F(QuestDialog, AcceptingANewQuestKeepsTheDialogOnTheLastNewOneAndTheLastReadyOneWins) {
  struct pick_case {
    std::vector<std::pair<int32_t, int32_t>> quests;  // id, state
    int32_t first_shown, after_ok;                    // -1: the dialog closed
  };
  const pick_case cases[] = {
      {{{3, 1}, {5, 1}, {9, 1}}, 9, 5},  // accepting 9 leaves 3 and 5 new: the last new one, 5
      {{{3, 3}, {5, 1}, {9, 1}}, 3, 3},  // a ready one wins over the new ones
      {{{3, 2}, {5, 1}}, 5, -1},         // no new one left: the dialog closes
  };
  for (const pick_case &c : cases) {
    // Finished and accepted quests from the previous case would otherwise join this one's list.
    for (uint8_t &s : pcd->quest_states) s = 0;
    for (const auto &[id, state] : c.quests) quest(id, state);
    ui_quest_open();
    ASSERT_EQ(ui_quest_dialog_state(), quest_ui_state_dialog);
    EXPECT_EQ(shown(), c.first_shown);
    // For the ready case after_ok repeats first_shown and just selects this branch. What is
    // checked is 9, the last new quest once 3 is finished.
    if (c.first_shown == 3 && c.after_ok == 3) {
      // Taking 3's reward: the next ready or new one is shown.
      quest_ok_left_clicked(quest_ok_id, false);
      EXPECT_EQ(shown(), 9);
    } else {
      quest_ok_left_clicked(quest_ok_id, false);
      if (c.after_ok == -1) {
        // Quests 3 and 5 are both active by now, so the button returns although the dialog has
        // closed.
        EXPECT_EQ(ui_quest_dialog_state(), quest_ui_state_button);
      } else {
        EXPECT_EQ(ui_quest_dialog_state(), quest_ui_state_dialog);
        EXPECT_EQ(shown(), c.after_ok);
      }
    }
    ui_quest_dialog_close();
    quest_button_hide();
  }
}

TEST_F(QuestDialog, WithOneQuestBothArrowsAreDimAndIdle) {
  quest(4, 2);
  ui_quest_open();
  quest_next_clicked(quest_next_id, false);
  quest_prev_clicked(quest_prev_id, false);
  EXPECT_EQ(quest_ui[0].current_index, 0);
  ws = wrapped_services{};
  ui_quest_draw();
  // The dim arrows are still drawn, so they count: 24 + 6 = 30 vertices.
  EXPECT_EQ(ws.vertices[941], 4 * 6 + 6);  // background, OK, two arrows, one check box
  quest(6, 2);
  // The list is not rebuilt by the state change alone; without this call quest 6 would not be
  // reachable.
  ui_quest_update_list(false);
  quest_next_clicked(quest_next_id, false);
  quest_next_clicked(quest_next_id, false);
  EXPECT_EQ(quest_ui[0].current_index, 1);  // no wrap-around
  quest_prev_clicked(quest_prev_id, false);
  EXPECT_EQ(quest_ui[0].current_index, 0);
}

TEST_F(QuestDialog, ANewQuestPulsesDropsTheButtonAndIsNotListed) {
  quest(2, 1);
  quest(8, 2);
  ui_quest_refresh();
  const ui_window_slot *w = window(quest_button_window_id);
  ASSERT_NE(w, nullptr);
  // 8 pixels of margin plus 16 that the button drops while a quest is new. With just an active
  // quest it sits at 8.
  EXPECT_EQ(w->top, 8 + 16);
  EXPECT_EQ(w->right, 1920 - 8);
  ws = wrapped_services{};
  ui_quest_draw();
  // The lines name the active quest 8; the new quest 2 shows through the marker and the pulse
  // alone.
  EXPECT_EQ(texts(), (std::vector<std::string>{"[508]", "- [608]"}));
  EXPECT_EQ(ws.vertices[941], 12);  // icon and marker
  // The pulse swings between 2.5 and 3.0.
  float low = 10.0f, high = 0.0f;
  // Both extremes start outside the range, so the first sample replaces them. A hundred steps are
  // enough to come within 0.03 of each end.
  for (int32_t i = 0; i < 100; i++) {
    ui_quest_pulse_step();
    low = std::min(low, quest_ui[0].pulse_scale);
    high = std::max(high, quest_ui[0].pulse_scale);
  }
  EXPECT_NEAR(low, 2.5f, 0.03f);
  EXPECT_NEAR(high, 3.0f, 0.03f);
}

// The level-up, survival and quest buttons stack at the top right (60 pixels each at 1080p, 8
// apart); the quest button closes up whenever one of the others shows or hides.
TEST_F(QuestDialog, TheQuestButtonFollowsTheLevelUpAndSurvivalButtons) {
  // With an active quest and no new one there is no extra drop, so the tops follow from 8 + 68 * n
  // for n buttons above: 8, 76, 144.
  level_up_image_init();
  ui_survival_image_init();
  quest(8, 2);
  ui_quest_refresh();
  // Gives -1 for a closed window, which cannot be mistaken for one of the expected positions.
  auto top = [this](int32_t id) {
    const ui_window_slot *w = window(id);
    return w ? w->top : -1;
  };
  EXPECT_EQ(top(quest_button_window_id), 8);
  level_up_button_activate();
  EXPECT_EQ(top(quest_button_window_id), 76);
  survival_button_activate(0);
  EXPECT_EQ(top(survival_button_window_id), 76);
  EXPECT_EQ(top(quest_button_window_id), 144);
  // Removing the top button moves both of the others up by one place, not just the quest button.
  level_up_button_deactivate();
  EXPECT_EQ(top(survival_button_window_id), 8);
  EXPECT_EQ(top(quest_button_window_id), 76);
  survival_button_left_clicked(survival_button_id, false);  // hides the button, opens the tree
  EXPECT_EQ(top(survival_button_window_id), -1);
  EXPECT_EQ(top(quest_button_window_id), 8);
}

TEST_F(QuestDialog, CodesExpandToKeyNamesAndUnknownCodesAreSkippedWhenDrawn) {
  safestring_create_from_char(&strings[4000].string, "Use #o then #q now");
  config.key_interact = KVT_KEY_a;
  ws = wrapped_services{};
  ui_quest_draw_text(0, 4000, 0.0f, 0.0f, 2000.0f, white);
  // The unknown code disappears but the spaces on both sides of it stay, hence the two spaces
  // before "now".
  EXPECT_EQ(texts(), (std::vector<std::string>{"Use A then  now"}));
  safestring_create_from_char(&strings[4001].string, "one#ntwo");
  ws = wrapped_services{};
  const float y = ui_quest_draw_text(1, 4001, 0.0f, 0.0f, 2000.0f, white);
  EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two"}));
  // The call returns the y below the last line: two lines of 20 pixels from a start at 0.
  EXPECT_EQ(y, 2.0f * 20.0f);
}

// At 10 pixels a character a column of 55 holds five; a sixth would need 60. The 12-letter word
// does not start beside "ab" but on its own line, cut into 5, 5 and 2.
TEST_F(QuestDialog, AWordWiderThanTheColumnIsCutAtACharacter) {
  for (float &w : font_char_widths) w = 10.0f;
  safestring_create_from_char(&strings[4002].string, "ab abcdefghijkl");
  ws = wrapped_services{};
  ui_quest_draw_text(0, 4002, 0.0f, 0.0f, 55.0f, white);
  EXPECT_EQ(texts(), (std::vector<std::string>{"ab", "abcde", "fghij", "kl"}));
}

TEST_F(QuestDialog, MapModesShowTheProgressLines) {
  game_globals.difficulty = 6;
  // Status 0 shows a heading and the kill points out of 500; status 3 replaces both with a single
  // line, though the points are unchanged.
  pcd->map_status = 0;
  pcd->map_kill_points = 120;
  ws = wrapped_services{};
  ui_quest_draw();
  EXPECT_EQ(texts(), (std::vector<std::string>{"[4124]", "[4044]120/500"}));
  EXPECT_EQ(ws.texts[0].colour, 0xFF80FF00u);
  pcd->map_status = 3;
  ws = wrapped_services{};
  ui_quest_draw();
  EXPECT_EQ(texts(), (std::vector<std::string>{"[4200]"}));
}

// ---- key names -----------------------------------------------------------------------------------

TEST(KeyNames, HintsNameTheirKeysThroughThePlatform) {
  // No fixture is needed, as the name depends on the key alone. The letter comes back in upper
  // case, which is why the hint line above reads "Use A".
  EXPECT_STREQ(ui_key_name(KVT_KEY_a), "A");
  EXPECT_STREQ(ui_key_name(KVT_KEY_F1), "F1");
}

}  // namespace
