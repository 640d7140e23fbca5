// Level-up: the HUD button, the popup's buttons and their states, spending on accept, nothing on
// cancel, the stat lines, the controller focus and the map closing. Texts come from a string
// table whose row n reads "[n]"; the drawn texts, sounds and model uploads are wrapped.
#include <map>
#include <string>
#include <vector>

#include "core/ec_strings.h"
#include "gfx/vro_view.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"

namespace {
// One call of the wrapped string drawing: the text already copied out of the safestring, so it
// stays readable after the caller's buffer is reused, with the position and colour passed along.
struct drawn_text {
  std::string text;
  float x, y;
  uint32_t colour;
};
// What the wrapped functions saw since SetUp, which replaces the whole record. The vertex counts
// add up per model until that model is reset, so a number read after a draw covers the quads added
// since the last reset.
struct level_up_services {
  std::vector<uint32_t> sounds;
  std::vector<drawn_text> texts;
  std::map<uint32_t, int32_t> vertices;
  std::vector<std::pair<int32_t, int32_t>> objectives;
};
level_up_services ls;
// Goes by the stored length, not by a terminator, and narrows each character to char. That is
// enough for the digits and brackets of the test strings.
std::string text_of(const safestring *s) {
  std::string out;
  for (int32_t i = 0; i < s->length; i++) out += (char)s->text[i];
  return out;
}
}  // namespace

// Defines a function whose symbol is __wrap_ plus the mangled name, the symbol the linker's --wrap
// option redirects calls to. The mangled name must match the real signature exactly, or the calls
// are not caught. The body is a macro argument: a comma outside parentheses would split it, which
// is why the braced drawn_text sits inside push_back's parentheses.
#define KVT_WRAP(ret, mangled, params, body)                         \
  extern "C++" ret wrapped_##mangled params asm("__wrap_" #mangled); \
  ret wrapped_##mangled params body

KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ls.sounds.push_back(id);
  return -1;
})
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           ls.texts.push_back(drawn_text{text_of(text), x, y, colour});
           return 0.0f;
         })
KVT_WRAP(float, _Z20ui_font_pixel_strlenPK10safestringf, (const safestring *text, float),
         { return 10.0f * (float)text->length; })
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *),
         { ls.vertices[model] += count; })
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), { ls.vertices[model] = 0; })
KVT_WRAP(void, _Z21mark_player_objectiveiii, (int32_t quest, int32_t objective, int32_t),
         { ls.objectives.emplace_back(quest, objective); })

namespace {

// Has to exceed the highest row that the popup looks up; the tests here read rows up to 4391.
constexpr int32_t num_test_strings = 4400;
constexpr uint32_t fake_model = 950;

// Built on the first call and then shared by the tests. The rows are static because SetUp leaves
// the global string_definitions pointing at them, and that pointer outlives the fixture.
std::vector<string_definition_data> &test_strings() {
  static std::vector<string_definition_data> rows = [] {
    std::vector<string_definition_data> r((size_t)num_test_strings);
    for (int32_t i = 0; i < num_test_strings; i++)
      safestring_create_from_char(&r[(size_t)i].string, ("[" + std::to_string(i) + "]").c_str());
    return r;
  }();
  return rows;
}

// A level 1 player in the playing state with three points to spend, on one 1920 x 1080 view.
// Attack power starts at 9 and vitality at 4, so a line that shows the stored value and one that
// shows stored plus placed points can be told apart: 9 + 3 reads 12.
struct LevelUp : ItemWorld {
  void SetUp() override {
    ItemWorld::SetUp();
    ls = level_up_services{};
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    ui_set_scale_from_resolution(1920, 1080);
    ui_core_init();
    level_up_image_init();
    level_up_model = fake_model;
    ui_map_image_init();
    string_definitions = test_strings().data();
    num_string_definitions = num_test_strings;
    player->level = 1;
    client[0].game_state = game_state_playing;
    pcd()->leveling_points = 3;
    pcd()->attack_power_points = 9;
    pcd()->vitality_points = 4;
  }
  pcd_data *pcd() { return player_get_pcd(player); }
  level_up_data &lu() { return level_up[0]; }
  static bool enabled(const button_definition_data &b) { return (b.button_flags & button_flag_disabled) == 0; }
  // Takes the same way in as a player. The button has to be activated first, since the click is
  // what swaps its window for the popup's.
  void open() {
    level_up_button_activate();
    level_up_button_left_clicked(level_up_button_id, false);
  }
  // Searching backwards from position 0 makes rfind a plain prefix test. The closing bracket in
  // the prefix matters: "[286]" cannot match row 2860. The pointer goes into ls.texts and is void
  // once that is cleared or grows.
  const drawn_text *text_starting(const std::string &prefix) {
    for (const drawn_text &t : ls.texts)
      if (t.text.rfind(prefix, 0) == 0) return &t;
    return nullptr;
  }
};

TEST_F(LevelUp, ButtonAtTheTopRightOpensThePopupWithItsPoints) {
  level_up_button_activate();
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_button);
  const ui_core_data &core = ui_core[0];
  const ui_window_slot &w = core.ui_windows[get_window_from_id(level_up_button_window_id)];
  // At this resolution the button is 60 pixels square with a margin of 8 to the top and right
  // edges: 1920 - 8 - 60 = 1852.
  EXPECT_EQ(w.left, 1920 - 8 - 60);
  EXPECT_EQ(w.top, 8);
  EXPECT_EQ(w.right, 1912);
  EXPECT_EQ(w.bottom, 68);
  level_up_draw();
  // One quad as two triangles.
  EXPECT_EQ(ls.vertices[fake_model], 6);

  level_up_button_left_clicked(level_up_button_id, false);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_popup);
  // A negative index means that no open window has this id; the checks below use the same
  // convention.
  EXPECT_LT(get_window_from_id(level_up_button_window_id), 0);
  EXPECT_GE(get_window_from_id(level_up_popup_window_id), 0);
  EXPECT_EQ(ls.sounds, std::vector<uint32_t>{1});
  ASSERT_EQ(ls.objectives.size(), 1u);
  EXPECT_EQ(ls.objectives[0], std::make_pair(3, 1));
  EXPECT_EQ(lu().starting_points, 3);
  // With nothing placed yet there are points to hand out but none to take back, so plus is
  // enabled, and minus and accept are not.
  for (int i = 0; i < 4; i++) {
    EXPECT_TRUE(enabled(lu().plus_buttons[i]));
    EXPECT_FALSE(enabled(lu().minus_buttons[i]));
  }
  EXPECT_FALSE(enabled(lu().accept_button));
  EXPECT_TRUE(enabled(lu().cancel_button));
  // Drops what the button's own draw recorded, so the texts found below come from the popup.
  ls.texts.clear();
  level_up_draw();
  const drawn_text *points = text_starting("[4390]");
  ASSERT_NE(points, nullptr);
  // The label and the count of points left are drawn as one string.
  EXPECT_EQ(points->text, "[4390]3");
  EXPECT_EQ(points->colour, 0xFFFFFF00u);
  const drawn_text *accept = text_starting("[4391]");
  ASSERT_NE(accept, nullptr);
  EXPECT_EQ(accept->colour, 0xFF404040u);
  // Panel, two boxes, four plus and four minus: 11 quads.
  EXPECT_EQ(ls.vertices[fake_model], 66);
}

// Placing points moves them from current_points to added_points; the player's own record changes
// only on accept. Once none is left the plus buttons go dead together, including the one just
// used.
TEST_F(LevelUp, ThreePlusOnAttackPowerShowsTheValueAndItsPercentage) {
  open();
  for (int i = 0; i < 3; i++) level_up_plus_left_clicked(level_up_plus_id_start, false);
  EXPECT_EQ(lu().current_points, 0);
  EXPECT_EQ(lu().added_points[0], 3);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(enabled(lu().plus_buttons[i]));
  EXPECT_TRUE(enabled(lu().minus_buttons[0]));
  EXPECT_FALSE(enabled(lu().minus_buttons[1]));
  EXPECT_TRUE(enabled(lu().accept_button));
  level_up_plus_left_clicked(level_up_plus_id_start + 1, false);  // no point left: nothing
  EXPECT_EQ(lu().added_points[1], 0);
  level_up_draw();
  struct {
    const char *label, *value;
  } lines[] = {{"[286]", "12 (48%)"}, {"[290]", "4"}, {"[1494]", "0"}};
  // A label and its value are two separate texts on the same height. Matching y as well as the
  // text keeps a "4" or "0" drawn on another line from passing for this one.
  for (const auto &l : lines) {
    const drawn_text *label = text_starting(l.label);
    ASSERT_NE(label, nullptr) << l.label;
    bool found = false;
    for (const drawn_text &t : ls.texts) found |= t.text == l.value && t.y == label->y;
    EXPECT_TRUE(found) << l.label << " " << l.value;
  }
}

// Kind 1 counts four percent a point (12 gives 48), kind 2 two percent (7 gives 14), and kind 0
// shows the bare value. Zero still gets its percentage.
TEST_F(LevelUp, StatLinePercentages) {
  struct {
    int32_t value, kind;
    const char *text;
  } cases[] = {{12, 1, "12 (48%)"}, {7, 2, "7 (14%)"}, {7, 0, "7"}, {0, 1, "0 (0%)"}};
  for (const auto &c : cases) {
    ls.texts.clear();
    draw_level_up_stat_line(c.value, 286, 300.0f, 400.0f, 50.0f, c.kind);
    ASSERT_EQ(ls.texts.size(), 2u);
    // The wrapped width is ten pixels a character, so the five characters of "[286]" take 50 and
    // the label starts at 250 to end at 300.
    EXPECT_EQ(ls.texts[0].x, 300.0f - 50.0f);  // "[286]" right-aligned
    EXPECT_EQ(ls.texts[1].text, c.text);
    EXPECT_EQ(ls.texts[1].x, 400.0f);
  }
}

// The placed point lives only in the popup's data, so dropping it leaves the player with three
// points, and with points in hand the button comes back.
TEST_F(LevelUp, CancelSpendsNothingAndTheButtonReturns) {
  open();
  level_up_plus_left_clicked(level_up_plus_id_start + 2, false);
  level_up_cancel_left_clicked(level_up_cancel_id, false);
  EXPECT_EQ(pcd()->leveling_points, 3);
  EXPECT_EQ(pcd()->attack_power_points, 9);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_button);
  EXPECT_LT(get_window_from_id(level_up_popup_window_id), 0);
  EXPECT_GE(get_window_from_id(level_up_button_window_id), 0);
}

// The mode afterwards depends on what is left: 1 + 1 of three points leaves one and the button
// returns, 2 + 1 leaves none and it goes off.
TEST_F(LevelUp, AcceptSpendsWhatWasPlacedAttackFirst) {
  struct {
    int32_t attack, vigor;
    int32_t mode_after;
  } cases[] = {{1, 1, level_up_mode_button}, {2, 1, level_up_mode_off}};
  for (const auto &c : cases) {
    pcd()->leveling_points = 3;
    pcd()->attack_power_points = 9;
    pcd()->vigor_points = 0;
    // The first case ends with the button showing, so the mode and the interface core are put back
    // before open() runs again.
    level_up[0].mode = level_up_mode_off;
    ui_core_init();
    open();
    for (int i = 0; i < c.attack; i++) level_up_plus_left_clicked(level_up_plus_id_start, false);
    for (int i = 0; i < c.vigor; i++) level_up_plus_left_clicked(level_up_plus_id_start + 3, false);
    level_up_accept_left_clicked(level_up_accept_id, false);
    EXPECT_EQ(pcd()->attack_power_points, 9 + c.attack);
    EXPECT_EQ(pcd()->vigor_points, c.vigor);
    EXPECT_EQ(pcd()->leveling_points, 3 - c.attack - c.vigor);
    EXPECT_EQ(level_up_popup_mode(), c.mode_after) << c.attack;
  }
}

// Accept checks the player's real points before it spends one. Of the three placed on vitality the
// first goes through (4 to 5), the second meets the assertion, and the popup stays open without
// undoing the first.
TEST_F(LevelUp, AcceptStopsWhenThePlayerRunsOutOfPoints) {
  open();
  for (int i = 0; i < 3; i++) level_up_plus_left_clicked(level_up_plus_id_start + 1, false);
  pcd()->leveling_points = 1;  // spent elsewhere meanwhile
  const std::string log = logged_asserts([] { level_up_accept_left_clicked(level_up_accept_id, false); });
  EXPECT_NE(log.find("player_get_leveling_points() > 0"), std::string::npos);
  EXPECT_EQ(pcd()->vitality_points, 5);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_popup);
}

TEST_F(LevelUp, MinusAtZeroDoesNothingSilently) {
  open();
  // Opening has already recorded its own sound.
  ls.sounds.clear();
  const std::string log = logged_asserts([] { level_up_minus_left_clicked(level_up_minus_id_start, false); });
  EXPECT_EQ(log, "");
  EXPECT_TRUE(ls.sounds.empty());
  EXPECT_EQ(lu().current_points, 3);
  level_up_plus_left_clicked(level_up_plus_id_start, false);
  level_up_minus_left_clicked(level_up_minus_id_start, false);
  // A plus and a minus cancel out: the point is back, and accept is disabled again because nothing
  // is placed.
  EXPECT_EQ(lu().current_points, 3);
  EXPECT_FALSE(enabled(lu().accept_button));
}

// The calls are plain function pointers, so the lambdas may not capture anything. Each wrong id
// fails its handler's first check, and the last call is refused because the button is not showing
// in a fresh fixture.
TEST_F(LevelUp, WrongIdsAndStatesAreRefused) {
  struct {
    void (*call)();
    const char *assertion;
  } cases[] = {
      {[] { level_up_button_left_clicked(5101, false); }, "button_id == level_up_button_id"},
      {[] { level_up_plus_left_clicked(5154, false); }, "button_id < ( level_up_plus_id_start"},
      {[] { level_up_minus_left_clicked(5174, false); }, "button_id >= level_up_minus_id_start"},
      {[] { level_up_accept_left_clicked(5102, false); }, "button_id == level_up_accept_id"},
      {[] { level_up_cancel_left_clicked(5101, false); }, "button_id == level_up_cancel_id"},
      {[] { level_up_button_deactivate(); }, "level_up[ client_id ].mode == level_up_mode_button"},
  };
  for (const auto &c : cases) {
    const std::string log = logged_asserts(c.call);
    EXPECT_NE(log.find(c.assertion), std::string::npos) << c.assertion << ": " << log;
  }
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_off);
  // Opening the popup needs at least one point; without any it asserts and the mode stays off.
  pcd()->leveling_points = 0;
  const std::string log = logged_asserts([] { level_up_popup_activate(0); });
  EXPECT_NE(log.find("level_up[ client_id ].starting_points > 0"), std::string::npos);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_off);
}

// The plus buttons stand left of the minus buttons, with cancel and accept below. Both columns
// lead down to accept, while going up from cancel lands on the last plus.
TEST_F(LevelUp, ControllerNeighboursOfThePopup) {
  open();
  level_up_data &l = lu();
  EXPECT_EQ(l.plus_buttons[0].neighbour_up, nullptr);
  EXPECT_EQ(l.plus_buttons[3].neighbour_down, &l.accept_button);
  EXPECT_EQ(l.minus_buttons[3].neighbour_down, &l.accept_button);
  EXPECT_EQ(l.accept_button.neighbour_left, &l.cancel_button);
  EXPECT_EQ(l.cancel_button.neighbour_up, &l.plus_buttons[3]);
  EXPECT_EQ(l.plus_buttons[1].neighbour_right, &l.minus_buttons[1]);
  EXPECT_EQ(l.minus_buttons[1].neighbour_left, &l.plus_buttons[1]);
  // The third stat's help text depends on whether the player uses int.
  EXPECT_EQ(l.plus_buttons[2].popup_string_id, player_uses_int() ? 301 : 1495);
  EXPECT_EQ(l.plus_buttons[3].popup_string_id, 1496);
}

TEST_F(LevelUp, OpeningClosesTheMapAndTheMapClosesThePopup) {
  // Sets the state directly, without the work that the map key would do.
  map_display_state[0].map_state = map_state_large;
  open();
  EXPECT_EQ(ui_map_get_state(), map_state_off);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_popup);
  ui_map_toggle();
  EXPECT_NE(ui_map_get_state(), map_state_off);
  EXPECT_EQ(level_up_popup_mode(), level_up_mode_button);  // points remain: the button is back
}

}  // namespace
