// Survival tree: the page tables, which nodes can be bought, the node buttons and their controller
// neighbours, buying, the pages and the wheel, the HUD button around the panel, the key in game
// styles 3 and 4, the node popup and the drawing's node states. The purchase is a fake here.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/ec_controller.h"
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
#include "ui/g_ui_popup.h"
#include "ui/g_ui_survival.h"
#include "units/g_client.h"

namespace {
// Everything the wrapped functions below record or serve. SetUp replaces it with a fresh value, so
// nothing recorded in one test reaches the next.
struct survival_services {
  std::vector<uint32_t> sounds;
  std::vector<std::pair<int32_t, uint32_t>> bought;
  // Keyed by model id. Adding appends and a reset clears, so a test sees the quads sent since the
  // last reset of that model.
  std::map<uint32_t, std::vector<ui_vertex>> vertices;
  bool controller = false;
  std::vector<std::u16string> outlined;  // the outlined texts drawn
};
survival_services ss;
}  // namespace

// Defines a replacement under the symbol __wrap_<mangled>, the name the GNU linker's --wrap option
// sends calls to. Each wrapped symbol therefore needs its own --wrap flag at link time. The
// compiler can't compare the parameter list with the mangled name, so the two must be kept in step
// by hand. Braces don't group macro arguments, so a body may hold commas only inside parentheses.
#define KVT_WRAP(ret, mangled, params, body)                         \
  extern "C++" ret wrapped_##mangled params asm("__wrap_" #mangled); \
  ret wrapped_##mangled params body

KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ss.sounds.push_back(id);
  return -1;
})
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb, (float, float, const safestring *, uint32_t, float, bool),
         { return 0.0f; })
KVT_WRAP(float, _Z20ui_font_pixel_strlenPK10safestringf, (const safestring *text, float),
         { return 10.0f * (float)text->length; })
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *v), {
  const auto *p = static_cast<const ui_vertex *>(v);
  ss.vertices[model].insert(ss.vertices[model].end(), p, p + count);
})
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), { ss.vertices[model].clear(); })
KVT_WRAP(void, _Z21mark_player_objectiveiii, (int32_t, int32_t, int32_t), {})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ss.controller; })
KVT_WRAP(float, _Z27ui_font_draw_outline_stringffPK10safestringjfb,
         (float, float, const safestring *text, uint32_t, float, bool), {
           ss.outlined.emplace_back(text->text, text->text + text->length);
           return 0.0f;
         })
// The purchase: one point for the bit (the player code's own checks are its tests' business).
KVT_WRAP(void, _Z25player_buy_survival_skillij, (int32_t page, uint32_t flag), {
  ss.bought.emplace_back(page, flag);
  pcd_data *pcd = player_get_pcd(player_get_unit());
  pcd->survival_points--;
  services.survival_flags[page] |= flag;
})

namespace {

// Two different ids, so the icon quads collect under their own key in ss.vertices, apart from the
// panel's.
constexpr uint32_t panel_model = 960, icon_model = 961;

// Row i holds the text "[i]", so a drawn text tells which string id was looked up: id 3739 shows
// as "[3739]". The rows are static because string_definitions keeps a bare pointer to them between
// tests. The table must stay longer than the highest id the panel draws.
std::vector<string_definition_data> &test_strings() {
  static std::vector<string_definition_data> rows = [] {
    std::vector<string_definition_data> r(4400);
    for (size_t i = 0; i < r.size(); i++)
      safestring_create_from_char(&r[i].string, ("[" + std::to_string(i) + "]").c_str());
    // A description with a line break, a colour change, a dropped code and a trailing '#'.
    safestring_create_from_char(&r[1738].string, "one#ntwo #rred#x#nend#");
    return r;
  }();
  return rows;
}

// Narrows each character to 8 bits, so it suits the plain ASCII test strings but not glyph codes
// such as 154.
std::string text_of(const safestring &s) {
  std::string out;
  for (int32_t i = 0; i < s.length; i++) out += (char)s.text[i];
  return out;
}

struct Survival : ItemWorld {
  // Leaves the world in the state where the panel can be opened: style 0, quest state 7 set and
  // two points to spend. A test then changes just the condition it is about.
  void SetUp() override {
    ItemWorld::SetUp();
    ss = survival_services{};
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    ui_set_scale_from_resolution(1920, 1080);
    ui_core_init();
    level_up_image_init();
    ui_map_image_init();
    ui_survival_image_init();
    // Assigned after the image init calls, so these ids hold whatever those calls left in the two
    // variables.
    survival_panel_model = panel_model;
    survival_icon_model = icon_model;
    string_definitions = test_strings().data();
    num_string_definitions = (int32_t)test_strings().size();
    player->level = 1;
    client[0].game_state = game_state_playing;
    // The key does nothing while this state is 0; the style and quest test below covers that case.
    pcd()->quest_states[7] = 1;
    pcd()->survival_points = 2;
    game_style = 0;
  }
  pcd_data *pcd() { return player_get_pcd(player); }
  survival_data &sv() { return survival[0]; }
  button_definition_data &node(int32_t i) { return sv().node_buttons[i]; }
  // The page is chosen before activation because the node buttons are built for the page that is
  // current then. A failed ASSERT in this helper returns from the helper alone, and the calling
  // test goes on.
  void open_page(int32_t page) {
    sv().survival_page = page;
    ui_survival_panel_activate();
    ASSERT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  }
};

TEST_F(Survival, PageTablesHoldTheirNodeCounts) {
  // Ids pack a node as page * 32 + index, so a page must stay under 32 nodes; the largest here has
  // 23.
  const int32_t counts[] = {18, 18, 23, 17, 14};
  for (int32_t p = 0; p < num_ui_survival_pages; p++) {
    // A row with icon -1 ends each table, and the count stops there.
    int32_t n = 0;
    while (survival_tree_page(p)[n].icon != -1) n++;
    EXPECT_EQ(n, counts[p]) << p;
  }
  EXPECT_EQ(survival_tree_page(5), nullptr);
  // 0x2A is 0x2 | 0x8 | 0x20: the node needs three other skills, not one.
  EXPECT_EQ(survival_tree_page(1)[3].required_flags, 0x2A);
}

TEST_F(Survival, NoPointsLeavesEveryUnownedNodeLockedAndRed) {
  // With no points even a node whose requirements are met gets no click handler. Both values are
  // set before the page opens, since that is when the handlers are assigned.
  pcd()->survival_points = 0;
  services.survival_flags[0] = 0x1;  // node 0 owned
  open_page(0);
  EXPECT_EQ(sv().num_node_buttons, 18);
  for (int32_t i = 0; i < 18; i++) EXPECT_EQ(node(i).on_left_click, nullptr) << i;
  survival_button_draw();
  // Per node: icon then frame (no hover). Node 0 owned: white icon; node 1 not: red icon.
  const std::vector<ui_vertex> &v = ss.vertices[icon_model];
  // Two quads of six vertices per node, so node i's icon starts at vertex 12 * i and its frame at
  // 12 * i + 6.
  ASSERT_EQ(v.size(), 18u * 12u);
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(v[12].colour, 0xFFFF0000u);
  // Frames: owned is cell 2 (u from 2/16), locked cell 0 (u from 0).
  auto frame_u0 = [&](int i) {
    // Starts above any texture coordinate in use, so the minimum comes from the frame's own six
    // vertices and doesn't depend on their order. Node 1's frame is vertices 18 to 23.
    float u = 9;
    for (int k = 0; k < 6; k++) u = std::min(u, v[(size_t)(12 * i + 6 + k)].u);
    return u;
  };
  EXPECT_FLOAT_EQ(frame_u0(0), 2.0f / 16.0f);
  EXPECT_FLOAT_EQ(frame_u0(1), 0.0f);
}

TEST_F(Survival, PageOneNodeThreeNeedsBitsTwoEightAndThirtyTwo) {
  // The first three sets each lack one required bit. The last holds all three and adds 0x40, and
  // the node is no longer for sale although its requirements are still met.
  struct {
    uint32_t owned;
    bool buyable;
  } cases[] = {{0x2 | 0x8, false}, {0x2 | 0x20, false}, {0x8 | 0x20, false}, {0x2A, true}, {0x2A | 0x40, false}};
  for (const auto &c : cases) {
    services.survival_flags[1] = c.owned;
    // Panel and window state are cleared for each case, so the page is opened afresh and no
    // handler from the previous case is left on the node.
    sv() = survival_data{};
    ui_core_init();
    open_page(1);
    EXPECT_EQ(node(3).on_left_click != nullptr, c.buyable) << std::hex << c.owned;
  }
}

TEST_F(Survival, PageThreeNodeZeroSitsHalfAColumnRightAndIsNodeFivesUpNeighbour) {
  open_page(3);
  const float s3 = ui_scale_x3;
  // At 1920 x 1080 the tripled scale is 3, so w15 is 45 and w13 is 39 (39.5 cut to a whole
  // number). Node 0 then sits at x 84 and node 1 at 39. The two parts are rounded separately, as
  // the expected sum needs.
  const int32_t w15 = (int32_t)(15 * s3 + 0.5f), w13 = (int32_t)(13 * s3 + 0.5f);
  EXPECT_EQ(node(0).x, w13 + w15);
  EXPECT_EQ(node(1).x, w13);
  // Node 0 lies between two columns, so the top nodes on both sides must lead up to it.
  EXPECT_EQ(node(5).neighbour_up, &node(0));
  EXPECT_EQ(node(1).neighbour_up, &node(0));
  EXPECT_EQ(survival_tree_page(3)[0].links & 0x18, 0x18);  // two short links
  // The lowest nodes of columns 0 and 4 lead down to the arrows.
  EXPECT_EQ(node(4).neighbour_down, &sv().left_button);
  EXPECT_EQ(sv().left_button.neighbour_up, &node(4));
  EXPECT_EQ(node(16).neighbour_down, &sv().right_button);
}

TEST_F(Survival, BuyingTheLastPointLeavesThePanelOpenAndClosingBringsNoButton) {
  pcd()->survival_points = 1;
  open_page(0);
  ASSERT_NE(node(5).on_left_click, nullptr);
  // Calls the handler stored on the button with the button's own id, so the decoding of page and
  // node from that id is tested too.
  node(5).on_left_click(node(5).button_id, false);
  ASSERT_EQ(ss.bought.size(), 1u);
  // Node 5 carries flag 0x1000, not 1 << 5, so the flag has to come from the page table rather
  // than from the node's index.
  EXPECT_EQ(ss.bought[0], std::make_pair(0, 0x1000u));
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{1});
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  // The purchase used the last point, so the handlers must be gone without the page being
  // reopened.
  for (int32_t i = 0; i < sv().num_node_buttons; i++) EXPECT_EQ(node(i).on_left_click, nullptr) << i;
  survival_cancel_left_clicked(survival_cancel_id, false);
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_off);
  // A negative result means no window has that id. With no points left, closing goes to off
  // instead of back to the button.
  EXPECT_LT(get_window_from_id(survival_button_window_id), 0);
}

TEST_F(Survival, ClosingWithPointsBringsTheButtonBackBelowTheLevelUpButton) {
  survival_button_activate(0);
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_button);
  survival_button_left_clicked(survival_button_id, false);
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  // Given while the panel is open, so the place of the survival button has to be worked out again
  // on closing.
  pcd()->leveling_points = 1;
  level_up_button_activate();  // the level-up button is shown while the panel is open
  ui_survival_panel_close();
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_button);
  const ui_window_slot &w = ui_core[0].ui_windows[get_window_from_id(survival_button_window_id)];
  // The expected corner is (1852, 76): 1920 - 60 - 8 across, and 60 + 16 down to clear the
  // level-up button.
  EXPECT_EQ(w.top, 60 + 16);
  EXPECT_EQ(w.left, 1920 - 60 - 8);
}

TEST_F(Survival, PagesArrowsAndTheWheel) {
  open_page(3);
  page_right_arrow_clicked(survival_right_id, false);
  EXPECT_EQ(sv().survival_page, 4);
  EXPECT_EQ(sv().num_node_buttons, 14);
  // Page 4 is the last, so a second click on the right arrow must stay there and not wrap to page
  // 0.
  page_right_arrow_clicked(survival_right_id, false);
  EXPECT_EQ(sv().survival_page, 4);
  // The wheel is taken only while the mouse is over the panel's window, so the test sets that
  // window by hand.
  ui_core[0].mouse_over_window = get_window_from_id(survival_panel_window_id);
  EXPECT_TRUE(survival_panel_mousewheel(1));  // past the last page: true, nothing changes
  EXPECT_EQ(sv().survival_page, 4);
  EXPECT_TRUE(survival_panel_mousewheel(-1));
  EXPECT_EQ(sv().survival_page, 3);
  // With no window under the mouse the wheel is refused and the page stays, although page 2 could
  // be reached.
  ui_core[0].mouse_over_window = -1;
  EXPECT_FALSE(survival_panel_mousewheel(-1));
  EXPECT_EQ(sv().survival_page, 3);
  EXPECT_TRUE(ss.sounds.empty());
}

TEST_F(Survival, TheKeyIsIgnoredInStylesThreeAndFourAndBeforeTheQuest) {
  struct {
    int32_t style;
    uint8_t quest_state;
    int32_t mode;
  } cases[] = {
      {0, 1, survival_mode_panel}, {3, 1, survival_mode_off}, {4, 1, survival_mode_off}, {0, 0, survival_mode_off}};
  for (const auto &c : cases) {
    game_style = c.style;
    pcd()->quest_states[7] = c.quest_state;
    // Toggling an open panel would close it, so every case starts from cleared state.
    sv() = survival_data{};
    ui_core_init();
    ui_survival_panel_toggle();
    EXPECT_EQ(ui_survival_panel_mode(), c.mode) << c.style << " " << (int)c.quest_state;
  }
  // The last case left the quest state at 0 and the panel off, so both conditions are met again
  // before the open and close pair.
  game_style = 0;
  pcd()->quest_states[7] = 1;
  ui_survival_panel_toggle();
  ASSERT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  ui_survival_panel_toggle();  // open -> closed, the button back for the points left
  EXPECT_EQ(ui_survival_panel_mode(), survival_mode_button);
}

TEST_F(Survival, NodePopupSplitsItsDescriptionAndMarksOwnedSkills) {
  services.survival_flags[1] = 0x1;
  ui_survival_fill_popup(1 * 32 + 0);  // page 1 node 0: title 1737, description 1738
  // Title, three description lines, a blank line and the line marking the skill as owned.
  ASSERT_EQ(num_popup_lines, 6);
  const struct {
    const char *text;
    uint32_t colour;
  } lines[] = {{"[1737]", 0xFFFFFFFFu}, {"one", 0xFFFFFFFFu}, {"two red", 0xFFFF0000u},
               {"end#", 0xFFFF0000u},   {"", 0xFFFFFFFFu},    {"[1194]", 0xFFFF0000u}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(text_of(popup_lines[i].text), lines[i].text) << i;
    EXPECT_EQ(popup_lines[i].popup_line_colour, lines[i].colour) << i;
  }
  // 5 * 32 decodes to page 5, one past the last page. The next id, 4 * 32 + 14, names a page that
  // exists but the first index after its 14 nodes.
  EXPECT_NE(logged_asserts([] { ui_survival_fill_popup(5 * 32); }).find("page < num_ui_survival_pages"),
            std::string::npos);
  EXPECT_NE(logged_asserts([] { ui_survival_fill_popup(4 * 32 + 14); }).find("index < max_survival_panel_buttons"),
            std::string::npos);
}

TEST_F(Survival, OpeningClosesTheMapAndTheLevelUpPopup) {
  map_display_state[0].map_state = map_state_overlay;
  pcd()->leveling_points = 2;
  level_up_popup_activate(0);
  // Without this precondition the final check would also pass if the popup had never opened.
  ASSERT_EQ(level_up_popup_mode(), level_up_mode_popup);
  open_page(0);
  EXPECT_EQ(ui_map_get_state(), map_state_off);
  // Asks only that the popup is gone; which other level-up state follows is left open.
  EXPECT_NE(level_up_popup_mode(), level_up_mode_popup);
}

}  // namespace

namespace {
TEST_F(Survival, AStaleNodeIdOfAnotherPageBuysNothing) {
  open_page(4);  // 14 nodes
  const std::string log =
      logged_asserts([] { survival_skill_left_clicked(survival_node_id_start + 2 * 32 + 20, false); });
  EXPECT_NE(log.find("index < max_survival_panel_buttons"), std::string::npos) << log;
  EXPECT_TRUE(ss.bought.empty());
  EXPECT_TRUE(ss.sounds.empty());
}
}  // namespace

// With a controller the panel names its two prompts' buttons by prompt index: 6, then 9 and 10,
// which the Xbox set draws as glyphs 154, 155 and 156; the PlayStation set has none of them.
TEST_F(Survival, ControllerPromptsShowTheirButtonGlyphs) {
  open_page(0);
  ss.controller = true;
  // The glyph set is a global that SetUp doesn't touch, so it is put back at the end. The checks
  // in between are EXPECTs, which don't leave the test early and skip that.
  const int32_t saved_set = controller_glyph_set;
  controller_glyph_set = glyph_set_xbox;
  std::string log = logged_asserts([] { survival_button_draw(); });
  EXPECT_EQ(log.find("sdl_code == invalid_id"), std::string::npos) << log;
  auto shown = [](std::u16string text) {
    return std::find(ss.outlined.begin(), ss.outlined.end(), text) != ss.outlined.end();
  };
  // The whole text must match: the label with its glyph directly behind it, in one string.
  EXPECT_TRUE(shown(u"[3739]" + std::u16string(1, (char16_t)154)));
  EXPECT_TRUE(shown(u"[3757]" + std::u16string{(char16_t)155, (char16_t)156}));
  // The list grows with every draw; clearing it makes the next match come from the PlayStation
  // draw.
  ss.outlined.clear();
  controller_glyph_set = glyph_set_playstation;
  log = logged_asserts([] { survival_button_draw(); });
  EXPECT_NE(log.find("sdl_code == invalid_id"), std::string::npos);
  // A button without a glyph logs the assertion, yet the prompt is still drawn, with 0xFFFF where
  // the glyph would be.
  EXPECT_TRUE(shown(u"[3739]" + std::u16string(1, (char16_t)0xFFFF)));
  controller_glyph_set = saved_set;
  ss.controller = false;
}
