// Survival tree: the HUD button, the panel with its page of node buttons, buying a skill, the
// pages, the node popup and the drawing of the tree.
#include "ui/g_ui_survival.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/g_items_pickup.h"
#include "player/g_player.h"
#include "player/g_player_survival.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"

// Runs the survival tree for each client, either as a small HUD button or as a panel with one page
// of nodes. The constant page tables describe the nodes; set_tree_page_buttons turns the shown
// page into buttons, and panel_draw reads the same table again for the picture, so both depend on
// the same node order. A click on a node buys the skill and rebuilds the buttons, because owned
// flags and points decide which nodes can be clicked. survival_mode moves between off, button and
// panel, and the shared survival_grid serves to link buttons for the controller.
KVT_STATE survival_data survival[4];
// Points into a client's node_buttons by row and column, with null for an empty cell. There is one
// grid for all clients, so it describes the page that was built last.
KVT_STATE button_definition_data *survival_grid[max_grid_height][max_grid_width];
KVT_STATE uint32_t survival_texture;
// The icon model draws with this material; the panel model uses the general UI material instead,
// which is why there are two models.
KVT_STATE uint32_t survival_material;
KVT_STATE uint32_t survival_panel_model;
KVT_STATE uint32_t survival_icon_model;

namespace {

// clang-format off
constexpr survival_tree_node page_0[] = {
    {5, 1243, 1244, 0, 0, 0x0104, (int32_t)0x1u, -1},
    {6, 1245, 1246, 0, 1, 0x0104, (int32_t)0x2u, (int32_t)0x1u},
    {26, 1261, 1262, 0, 2, 0x0104, (int32_t)0x4u, (int32_t)0x2u},
    {81, 2015, 2016, 0, 3, 0x0104, (int32_t)0x8u, (int32_t)0x4u},
    {82, 2017, 2018, 0, 4, 0, (int32_t)0x10u, (int32_t)0x8u},
    {40, 2023, 2024, 1, 0, 0x0104, (int32_t)0x1000u, -1},
    {41, 2025, 2026, 1, 1, 0x0104, (int32_t)0x2000u, (int32_t)0x1000u},
    {42, 2027, 2028, 1, 2, 0x0104, (int32_t)0x4000u, (int32_t)0x2000u},
    {43, 2029, 2030, 1, 3, 0x0104, (int32_t)0x8000u, (int32_t)0x4000u},
    {103, 4303, 4304, 1, 4, 0, (int32_t)0x2000000u, (int32_t)0x8000u},
    {30, 1249, 1250, 3, 0, 0x0104, (int32_t)0x10000u, -1},
    {31, 1247, 1248, 3, 1, 0x0104, (int32_t)0x20000u, (int32_t)0x10000u},
    {44, 2031, 2032, 3, 2, 0x0104, (int32_t)0x800000u, (int32_t)0x20000u},
    {104, 4305, 4306, 3, 3, 0, (int32_t)0x1000000u, (int32_t)0x800000u},
    {27, 1278, 1279, 4, 0, 0x0104, (int32_t)0x100000u, -1},
    {28, 1280, 1281, 4, 1, 0x0104, (int32_t)0x200000u, (int32_t)0x100000u},
    {29, 1282, 1283, 4, 2, 0x0104, (int32_t)0x400000u, (int32_t)0x200000u},
    {107, 4307, 4308, 4, 3, 0, (int32_t)0x4000000u, (int32_t)0x400000u},
    {-1, -1, -1, 0, 0, 0, 0, -1},
};
// Each entry holds icon, title, description, column, row, links, own flag and required flags. The
// node needing 0x2A sits in column 1, row 2 and wants 0x2, 0x8 and 0x20 together, the three nodes
// of the row above. The list order is free of the grid order, but it fixes the button ids. An icon
// of -1 ends the list.
constexpr survival_tree_node page_1[] = {
    {37, 1737, 1738, 0, 0, 0x0104, (int32_t)0x1u, -1},
    {75, 1739, 1740, 0, 1, 0x0402, (int32_t)0x2u, (int32_t)0x1u},
    {45, 1741, 1742, 1, 0, 0x0104, (int32_t)0x4u, -1},
    {78, 2033, 2034, 1, 2, 0x0104, (int32_t)0x40u, (int32_t)0x2Au},
    {79, 2035, 2036, 1, 3, 0x0104, (int32_t)0x80u, (int32_t)0x40u},
    {80, 2037, 2038, 1, 4, 0, (int32_t)0x100u, (int32_t)0x80u},
    {46, 1745, 1746, 2, 0, 0x0104, (int32_t)0x10u, -1},
    {77, 1747, 1748, 2, 1, 0x0201, (int32_t)0x20u, (int32_t)0x10u},
    {76, 1743, 1744, 1, 1, 0x4004, (int32_t)0x8u, (int32_t)0x4u},
    {33, 1205, 1206, 3, 0, 0x0104, (int32_t)0x1000u, -1},
    {25, 1201, 1202, 3, 1, 0x0104, (int32_t)0x4000u, (int32_t)0x1000u},
    {25, 2039, 2040, 3, 2, 0x0104, (int32_t)0x8000u, (int32_t)0x4000u},
    {24, 2041, 2042, 3, 3, 0, (int32_t)0x10000u, (int32_t)0x8000u},
    {90, 2520, 2521, 4, 0, 0x0104, (int32_t)0x100000u, -1},
    {32, 1259, 1260, 4, 1, 0x0104, (int32_t)0x200000u, (int32_t)0x100000u},
    {74, 2043, 2044, 4, 2, 0x0104, (int32_t)0x400000u, (int32_t)0x200000u},
    {88, 2045, 2046, 4, 3, 0x0104, (int32_t)0x800000u, (int32_t)0x400000u},
    {108, 4314, 4315, 4, 4, 0, (int32_t)0x1000000u, (int32_t)0x800000u},
    {-1, -1, -1, 0, 0, 0, 0, -1},
};
// Five separate chains, one per column: each node requires the flag of the node above it, and the
// last of a chain has no links. Flags are bits of one 32-bit word per page, so 0x1 here is a
// different skill from 0x1 on another page.
constexpr survival_tree_node page_2[] = {
    {23, 1223, 1224, 0, 0, 0x0104, (int32_t)0x1u, -1},
    {71, 1217, 1218, 0, 1, 0x0104, (int32_t)0x2u, (int32_t)0x1u},
    {22, 1225, 1226, 0, 2, 0x0104, (int32_t)0x4u, (int32_t)0x2u},
    {72, 2047, 2048, 0, 3, 0x0104, (int32_t)0x8u, (int32_t)0x4u},
    {73, 2049, 2050, 0, 4, 0, (int32_t)0x10u, (int32_t)0x8u},
    {36, 1634, 1635, 1, 0, 0x0104, (int32_t)0x100u, -1},
    {51, 2051, 2052, 1, 1, 0x0104, (int32_t)0x200u, (int32_t)0x100u},
    {52, 2053, 2054, 1, 2, 0x0104, (int32_t)0x400u, (int32_t)0x200u},
    {53, 2055, 2056, 1, 3, 0x0104, (int32_t)0x800u, (int32_t)0x400u},
    {15, 2522, 2523, 1, 4, 0, (int32_t)0x1000u, (int32_t)0x800u},
    {38, 2019, 2020, 2, 0, 0x0104, (int32_t)0x10000u, -1},
    {89, 2518, 2519, 2, 1, 0x0104, (int32_t)0x20000u, (int32_t)0x10000u},
    {17, 1227, 1228, 2, 2, 0x0104, (int32_t)0x40000u, (int32_t)0x20000u},
    {39, 2021, 2022, 2, 3, 0, (int32_t)0x80000u, (int32_t)0x40000u},
    {47, 2057, 2058, 3, 0, 0x0104, (int32_t)0x100000u, -1},
    {48, 2059, 2060, 3, 1, 0x0104, (int32_t)0x200000u, (int32_t)0x100000u},
    {49, 2061, 2062, 3, 2, 0x0104, (int32_t)0x400000u, (int32_t)0x200000u},
    {50, 2063, 2064, 3, 3, 0, (int32_t)0x800000u, (int32_t)0x400000u},
    {61, 2065, 2066, 4, 0, 0x0104, (int32_t)0x1000000u, -1},
    {62, 2067, 2068, 4, 1, 0x0104, (int32_t)0x2000000u, (int32_t)0x1000000u},
    {63, 2069, 2070, 4, 2, 0x0104, (int32_t)0x4000000u, (int32_t)0x2000000u},
    {64, 2071, 2072, 4, 3, 0x0104, (int32_t)0x8000000u, (int32_t)0x4000000u},
    {65, 2073, 2074, 4, 4, 0, (int32_t)0x10000000u, (int32_t)0x8000000u},
    {-1, -1, -1, 0, 0, 0, 0, -1},
};
// The first node has links 0x2098: 0x80 moves it half a column right, 0x08 and 0x10 draw short
// lines to both sides, and 0x20 in the second byte picks the joint. Both nodes of the next row
// require its flag 0x1.
constexpr survival_tree_node page_3[] = {
    {34, 1478, 1479, 0, 0, 0x2098, (int32_t)0x1u, -1},
    {54, 2075, 2076, 0, 1, 0x0104, (int32_t)0x2u, (int32_t)0x1u},
    {55, 2077, 2078, 0, 2, 0x0104, (int32_t)0x4u, (int32_t)0x2u},
    {56, 2079, 2080, 0, 3, 0x0104, (int32_t)0x8u, (int32_t)0x4u},
    {60, 2081, 2082, 0, 4, 0, (int32_t)0x10u, (int32_t)0x8u},
    {35, 1636, 1637, 1, 1, 0x0104, (int32_t)0x20u, (int32_t)0x1u},
    {57, 2083, 2084, 1, 2, 0x0104, (int32_t)0x40u, (int32_t)0x20u},
    {58, 2085, 2086, 1, 3, 0x0104, (int32_t)0x80u, (int32_t)0x40u},
    {59, 2087, 2088, 1, 4, 0, (int32_t)0x100u, (int32_t)0x80u},
    {66, 2089, 2090, 3, 0, 0x0104, (int32_t)0x10000u, -1},
    {67, 2091, 2092, 3, 1, 0x0104, (int32_t)0x20000u, (int32_t)0x10000u},
    {68, 2093, 2094, 3, 2, 0x0104, (int32_t)0x40000u, (int32_t)0x20000u},
    {70, 2097, 2098, 3, 3, 0, (int32_t)0x100000u, (int32_t)0x40000u},
    {95, 2099, 2100, 4, 0, 0x0104, (int32_t)0x200000u, -1},
    {96, 2101, 2102, 4, 1, 0x0104, (int32_t)0x400000u, (int32_t)0x200000u},
    {97, 2103, 2104, 4, 2, 0x0104, (int32_t)0x800000u, (int32_t)0x400000u},
    {98, 2105, 2106, 4, 3, 0, (int32_t)0x1000000u, (int32_t)0x800000u},
    {-1, -1, -1, 0, 0, 0, 0, -1},
};
// Flag values need not rise down a column: in column 2 the fourth node has 0x1000 and the fifth
// has 0x800 and requires 0x1000.
constexpr survival_tree_node page_4[] = {
    {83, 2149, 2150, 0, 0, 0x0104, (int32_t)0x1u, -1},
    {85, 2153, 2154, 0, 1, 0x0104, (int32_t)0x2u, (int32_t)0x1u},
    {86, 2155, 2156, 0, 2, 0x0104, (int32_t)0x4u, (int32_t)0x2u},
    {87, 2157, 2158, 0, 3, 0, (int32_t)0x8u, (int32_t)0x4u},
    {91, 2159, 2160, 2, 0, 0x0104, (int32_t)0x100u, -1},
    {92, 2161, 2162, 2, 1, 0x0104, (int32_t)0x200u, (int32_t)0x100u},
    {93, 2163, 2164, 2, 2, 0x0104, (int32_t)0x400u, (int32_t)0x200u},
    {106, 4310, 4311, 2, 3, 0x0104, (int32_t)0x1000u, (int32_t)0x400u},
    {94, 2165, 2166, 2, 4, 0, (int32_t)0x800u, (int32_t)0x1000u},
    {99, 2167, 2168, 4, 0, 0x0104, (int32_t)0x10000u, -1},
    {100, 2169, 2170, 4, 1, 0x0104, (int32_t)0x20000u, (int32_t)0x10000u},
    {101, 2171, 2172, 4, 2, 0x0104, (int32_t)0x40000u, (int32_t)0x20000u},
    {102, 2173, 2174, 4, 3, 0x0104, (int32_t)0x80000u, (int32_t)0x40000u},
    {105, 4312, 4313, 4, 4, 0, (int32_t)0x100000u, (int32_t)0x80000u},
    {-1, -1, -1, 0, 0, 0, 0, -1},
};  // clang-format on
// The index is the page number used for the player's flags and in the button ids, so the order of
// the pages must stay as it is.
constexpr const survival_tree_node *survival_tree_pages[num_ui_survival_pages] = {page_0, page_1, page_2, page_3,
                                                                                  page_4};
// Runs parallel to survival_tree_pages; a new page needs an entry in both.
constexpr int32_t survival_page_titles[num_ui_survival_pages] = {1197, 1195, 1196, 1198, 2148};

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
constexpr int32_t piece_hud = 144, piece_background = 145, piece_straight = 158, piece_long_left = 159,
                  piece_long_right = 160, piece_short_left = 161, piece_short_right = 162, piece_joint_one = 163;
constexpr int32_t piece_prev_dim = 47, piece_next_dim = 48, piece_prev_lit = 49, piece_next_lit = 50;
constexpr int32_t full_panel_window = 126;
// Index into the player's quest_states; while that state is 0 the panel cannot be toggled open.
constexpr int32_t tree_quest = 7;
// The frames are cells 0 to 3 of the same picture sheet as the node icons, so no node may use
// these numbers for its icon.
constexpr int32_t frame_locked = 0, frame_available = 1, frame_owned = 2, frame_hover = 3;

// The sheet has 16 columns and 8 rows. Cell 37 is column 5, row 2, so its corner lies at 5/16 =
// 0.3125 and 2/8 = 0.25. The far edges are widened by 0.0001.
box icon_cell(int32_t k) {
  const int32_t column = k % 16, row = k / 16;
  return box{(float)column / 16.0f, (float)row / 8.0f, (float)(column + 1) / 16.0f + 0.0001f,
             (float)(row + 1) / 8.0f + 0.0001f};
}

survival_data &record(uint32_t client_id) {
  // A client id out of range falls back to record 0 after the assertion.
  if (!KVT_ASSERT_TEXT(client_id < 4, "client_id < max_clients")) client_id = 0;
  return survival[client_id];
}
survival_data &current() { return record(ui_client_index()); }

// Rounds panel units to the nearest whole pixel; window and button boxes use it, while drawing
// works with unrounded floats.
int32_t w(float v) { return (int32_t)floorf(v * ui_scale_x3 + 0.5f); }

int32_t survival_points() {
  const pcd_data *pcd = player_get_pcd(player_get_unit());
  // Without player data there are no points, so no node can be bought.
  return pcd ? pcd->survival_points : 0;
}

bool uses_controller() { return controller_is_active(); }

// Counts up to the entry whose icon is -1, and never beyond max_survival_panel_buttons.
int32_t node_count(const survival_tree_node *page) {
  int32_t n = 0;
  while (n < max_survival_panel_buttons && page[n].icon != -1) n++;
  return n;
}

bool node_buyable(const survival_tree_node &n, uint32_t owned, bool has_points) {
  // An owned node cannot be bought again, and with no points left nothing is buyable.
  if (!has_points || (owned & (uint32_t)n.survival_flag)) return false;
  // The -1 has to be tested first, since as a mask it would demand all 32 bits. A node requiring
  // 0x2A stays closed with 0x0A owned and opens with 0x2B, because every required bit must be
  // there.
  return n.required_flags == -1 || (owned & (uint32_t)n.required_flags) == (uint32_t)n.required_flags;
}

// Leaves room for the level-up button when that is shown: at scale 3 the top is 60 + 16 = 76,
// otherwise 8.
int32_t button_top(int32_t level_up_mode) { return level_up_mode == level_up_mode_button ? w(20) + 16 : 8; }

void survival_button_deactivate() {
  survival_data &s = current();
  if (!KVT_ASSERT_TEXT(s.survival_mode == survival_mode_button,
                       "survival[ client_id ].survival_mode == survival_mode_button"))
    return;
  ui_core_window_remove(survival_button_window_id);
  // The mode changes before quest_button_move is called, so the quest button is placed after the
  // HUD button is gone.
  s.survival_mode = survival_mode_off;
  quest_button_move();
}

button_definition_data plain_button(int32_t window_id, int32_t id, int32_t x, int32_t y, int32_t bw, int32_t bh,
                                    void (*click)(int32_t, bool)) {
  // Zeroing leaves the neighbours and the other handlers null; callers fill in what they need
  // afterwards.
  button_definition_data b{};
  b.window_id = window_id;
  b.text_string_id = b.popup_string_id = -1;
  b.button_id = id;
  b.x = x;
  b.y = y;
  b.width = bw;
  b.height = bh;
  b.on_left_click = click;
  return b;
}

// The panel's corner for the view (unrounded, as the window is placed).
void panel_corner(float *px, float *py) {
  // At scale 3 the sizes are W 492, H 582, T 120 and B 96. On a screen 1080 high the top is 120 +
  // 266 / 2 + 8 = 261, below the limit of 394. On one 768 high it would be 105, so the limit of
  // 768 - 96 - 8 - 582 = 82 wins and keeps the bottom strip free.
  const float s3 = ui_scale_x3, W = 164.0f * s3, H = 194.0f * s3, T = 40.0f * s3, B = 32.0f * s3;
  const float vh = (float)screen_size.y;
  *px = ((float)ui_view_width() - W) / 2.0f;
  *py = std::fmin(T + (vh - B - H - T - 16.0f) / 2.0f + 8.0f, vh - B - 8.0f - H);
}

// Gives each node button its neighbours for controller movement. It needs the grid complete and
// the arrows already set up, because it also writes to the arrows.
void link_tree_buttons(survival_data &s) {
  for (int32_t r = 0; r < max_grid_height; r++)
    for (int32_t c = 0; c < max_grid_width; c++) {
      button_definition_data *b = survival_grid[r][c];
      if (!b) continue;
      // The searches below run only while a neighbour is null, so an old link would stop them at
      // once.
      b->neighbour_up = b->neighbour_down = b->neighbour_left = b->neighbour_right = nullptr;
      // Takes the nearest button in the same column or row and steps over empty cells. On the
      // first page, which has no column 2, right from column 1 leads to column 3.
      for (int32_t k = r - 1; k >= 0 && !b->neighbour_up; k--) b->neighbour_up = survival_grid[k][c];
      for (int32_t k = r + 1; k < max_grid_height && !b->neighbour_down; k++) b->neighbour_down = survival_grid[k][c];
      for (int32_t k = c - 1; k >= 0 && !b->neighbour_left; k--) b->neighbour_left = survival_grid[r][k];
      for (int32_t k = c + 1; k < max_grid_width && !b->neighbour_right; k++) b->neighbour_right = survival_grid[r][k];
    }
  const survival_tree_node *page = survival_tree_page(s.survival_page);
  for (int32_t i = 0; i < s.num_node_buttons; i++) {
    const survival_tree_node &n = page[i];
    // A node moved by half a column stands above two columns but is filed under the left one. The
    // nearest lower button in the column to its right is therefore given this node as its upward
    // neighbour.
    if (!(n.links & 0x80) || n.column + 1 >= max_grid_width) continue;
    for (int32_t k = n.row + 1; k < max_grid_height; k++)
      if (button_definition_data *below = survival_grid[k][n.column + 1]) {
        below->neighbour_up = &s.node_buttons[i];
        break;
      }
  }
  // Ties the outermost columns to the page arrows: down from the lowest button reaches the arrow,
  // and up from the arrow returns to that button.
  for (int32_t c : {0, max_grid_width - 1}) {
    button_definition_data *arrow = c == 0 ? &s.left_button : &s.right_button;
    for (int32_t k = max_grid_height - 1; k >= 0; k--)
      if (button_definition_data *lowest = survival_grid[k][c]) {
        lowest->neighbour_down = arrow;
        arrow->neighbour_up = lowest;
        break;
      }
  }
}

void change_page(int32_t page) {
  survival_data &s = current();
  // The old buttons are removed while num_node_buttons still counts them, before their storage is
  // filled with the new page. The controller focus is moved last, as it is looked up in the
  // rebuilt grid.
  survival_remove_tree_buttons(ui_client_index());
  s.survival_page = page;
  set_tree_page_buttons(ui_client_index());
  survival_controller_reset();
}

void add_piece(float x0, float y0, float x1, float y1, int32_t piece) {
  ui_add_polys(x0, y0, x1, y1, &ui_uv_boxes[piece], white);
}

// Turns the second byte of a node's links, which holds a single bit, into a picture: 2 to 64 give
// 164 to 169. For links 0x4004 the byte is 0x40 = 64, hence 169.
int32_t joint_piece(int32_t code) {
  switch (code) {
    case 2:
      return 164;
    case 4:
      return 165;
    case 8:
      return 166;
    case 16:
      return 167;
    case 32:
      return 168;
    case 64:
      return 169;
    default:
      return piece_joint_one;
  }
}

void draw_text_line(float x, float y, safestring *s) { ui_font_draw_string(x, y, s, white, ui_scale, true); }

// Draws in three steps: the background with lines and arrows into the panel model, the node icons
// into the icon model, then the text. Buttons and drawing compute node positions separately, so a
// change of layout has to be made here and in set_tree_page_buttons.
void panel_draw() {
  survival_data &s = current();
  const float s3 = ui_scale_x3;
  float px = 0, py = 0;
  panel_corner(&px, &py);
  add_piece(px, py, px + 164.0f * s3, py + 194.0f * s3, piece_background);
  const survival_tree_node *page = survival_tree_page(s.survival_page);
  // A page number out of range gives no nodes, yet the background and arrows are still drawn
  // before the assertion further down returns.
  const int32_t count = page ? node_count(page) : 0;
  for (int32_t i = 0; i < count; i++) {
    const survival_tree_node &n = page[i];
    // Columns are 30 units apart and start at 13. With px = 714 and scale 3, column 2 gives 714 +
    // 39 + 180 = 933, drawn from 932.5; the 0x80 bit would add another 45.
    const float x =
        truncf(px + 13.0f * s3 + 30.0f * s3 * (float)n.column + ((n.links & 0x80) ? 15.0f * s3 : 0.0f)) - 0.5f;
    const float y = truncf(py + 30.0f * s3 + 31.0f * s3 * (float)n.row) - 0.5f;
    // A node is 20 units high and rows are 31 apart, so the connecting lines fill the 11 units
    // between them.
    const float cx = x + 10.0f * s3, bottom = y + 20.0f * s3, h = 11.0f * s3;
    // The low bits of links are independent, so one node can send out several lines.
    if (n.links & 0x4) add_piece(cx - 4.0f * s3, bottom, cx + 4.0f * s3, bottom + h, piece_straight);
    // The long line runs from 2 units right of the node's centre to 34 units left of it, enough to
    // reach the middle of the next column 30 units away.
    if (n.links & 0x1) add_piece(cx + 2.0f * s3 - 36.0f * s3, bottom, cx + 2.0f * s3, bottom + h, piece_long_left);
    if (n.links & 0x2) add_piece(cx - 2.0f * s3, bottom, cx - 2.0f * s3 + 36.0f * s3, bottom + h, piece_long_right);
    // The short lines reach 20 units to the side, enough for the half-column step of 15 between a
    // shifted node and the nodes below it.
    if (n.links & 0x8) add_piece(cx + 2.0f * s3 - 22.0f * s3, bottom, cx + 2.0f * s3, bottom + h, piece_short_left);
    if (n.links & 0x10) add_piece(cx - 2.0f * s3, bottom, cx - 2.0f * s3 + 22.0f * s3, bottom + h, piece_short_right);
    // The joint is added after the lines because it sits where they meet, under the middle of the
    // node.
    const int32_t joint = (n.links >> 8) & 0xFF;
    if (joint) add_piece(cx - 2.0f * s3, bottom, cx + 2.0f * s3, bottom + 6.0f * s3, joint_piece(joint));
  }
  add_piece(px + 5.0f * s3, py + 180.0f * s3, px + 14.0f * s3, py + 189.0f * s3,
            s.survival_page > 0 ? piece_prev_lit : piece_prev_dim);
  add_piece(px + 150.0f * s3, py + 180.0f * s3, px + 159.0f * s3, py + 189.0f * s3,
            s.survival_page < num_ui_survival_pages - 1 ? piece_next_lit : piece_next_dim);
  // Both batches pass through the same vertex buffer, so this one is copied before any icon is
  // gathered.
  ui_copy_verts_to_model(survival_panel_model, max_survival_panel_vertices,
                         "num_ui_verts <= max_survival_panel_vertices");
  if (!KVT_ASSERT_TEXT(page, "survival_page < num_ui_survival_pages")) return;

  const uint32_t owned = player_get_survival_flags(s.survival_page);
  const bool has_points = survival_points() > 0;
  // Also limited by num_node_buttons, because the hover test below reads node_buttons[i] and
  // building may have stopped early.
  for (int32_t i = 0; i < count && i < s.num_node_buttons; i++) {
    const survival_tree_node &n = page[i];
    const float x =
        truncf(px + 13.0f * s3 + 30.0f * s3 * (float)n.column + ((n.links & 0x80) ? 15.0f * s3 : 0.0f)) - 0.5f;
    const float y = truncf(py + 30.0f * s3 + 31.0f * s3 * (float)n.row) - 0.5f;
    const bool is_owned = (owned & (uint32_t)n.survival_flag) != 0, buyable = node_buyable(n, owned, has_points);
    box cell = icon_cell(n.icon);
    // Red covers both reasons for a closed node: missing requirements, or no points to spend.
    ui_add_polys(x, y, x + 20.0f * s3, y + 20.0f * s3, &cell, is_owned || buyable ? white : red);
    // The frame goes on top of the icon in the same place, and owned takes precedence over
    // available.
    cell = icon_cell(is_owned ? frame_owned : buyable ? frame_available : frame_locked);
    ui_add_polys(x, y, x + 20.0f * s3, y + 20.0f * s3, &cell, white);
    if (ui_core_get_button_state(&s.node_buttons[i]) == 1) {
      cell = icon_cell(frame_hover);
      ui_add_polys(x, y, x + 20.0f * s3, y + 20.0f * s3, &cell, white);
    }
  }
  ui_copy_verts_to_model(survival_icon_model, max_survival_icon_vertices, "num_ui_verts <= max_survival_icon_vertices");

  safestring line;
  safestring_create_from_id(&line, 282);
  safestring_concat_int(&line, player_get_survival_rank());
  draw_text_line(px + 6.0f * s3 + 8.0f, py + 17.0f * s3, &line);
  safestring_create_from_id(&line, 1193);
  safestring_concat_int(&line, survival_points());
  // Right-aligned: the text width is taken off so that the line ends 8 pixels inside the frame.
  draw_text_line(px + 158.0f * s3 - 8.0f - ui_font_pixel_strlen(&line, ui_scale), py + 17.0f * s3, &line);
  safestring_create_from_id(&line, (uint32_t)survival_page_titles[s.survival_page]);
  draw_text_line(px + 6.0f * s3 + (152.0f * s3 - ui_font_pixel_strlen(&line, ui_scale)) / 2.0f, py + 7.0f * s3, &line);
  safestring_create_from_id(&line, 1107);
  // Pages count from 0 inside and from 1 on screen, so the last one reads 5 of 5.
  safestring_concat_int(&line, s.survival_page + 1);
  safestring_concat_from_id(&line, 1108);
  safestring_concat_int(&line, num_ui_survival_pages);
  draw_text_line(px + 16.0f * s3 + (132.0f * s3 - ui_font_pixel_strlen(&line, ui_scale)) / 2.0f, py + 182.0f * s3,
                 &line);
  if (uses_controller()) {
    const float vh = (float)screen_size.y;
    // The glyphs are named by their prompt index, which the lookup turns into the picture of the
    // controller's glyph set.
    auto hint = [&](int32_t id, std::initializer_list<int32_t> prompts, float y) {
      safestring h;
      safestring_create_from_id(&h, (uint32_t)id);
      for (int32_t p : prompts) {
        // A glyph is a single character, so it is wrapped in a zero-terminated string of its own
        // to be appended.
        const wchar16 text[2] = {(wchar16)get_ps_special_char(p), 0};
        safestring_concat_str(&h, text);
      }
      ui_font_draw_outline_string(8.0f * ui_scale, y, &h, white, ui_scale_metrics[1], true);
    };
    hint(3739, {6}, vh - 48.0f * ui_scale);
    hint(3757, {9, 10}, vh - 80.0f * ui_scale);
  }
}

}  // namespace

// Returns null for a page out of range, which callers have to test before they read a node.
const survival_tree_node *survival_tree_page(int32_t page) {
  return page >= 0 && page < num_ui_survival_pages ? survival_tree_pages[page] : nullptr;
}

void ui_survival_image_init() {
  for (survival_data &s : survival) s = survival_data{};
  // Marks the handles as not created, which the draw code tests before it resets a model.
  survival_texture = survival_material = survival_panel_model = survival_icon_model = invalid_id;
}

void ui_survival_init() {
  // The order matters: the material needs the texture, and the icon model needs the material.
  vro_texture_safe_new(&survival_texture, "ui_gfx\\survival_tree.rz6");
  vro_material_safe_new(&survival_material, material_type_ui, survival_texture, 4);
  vro_model_safe_new(&survival_panel_model, ui_gfx.ui_material, max_survival_panel_vertices);
  vro_model_safe_new(&survival_icon_model, survival_material, max_survival_icon_vertices);
  for (survival_data &s : survival) {
    s.survival_mode = survival_mode_off;
    s.survival_page = 0;
    s.num_node_buttons = 0;
  }
}

void ui_survival_free() {
  // Released in the reverse order of creation, so nothing is freed while something built on it
  // remains.
  vro_model_safe_free(&survival_icon_model);
  vro_model_safe_free(&survival_panel_model);
  vro_material_safe_free(&survival_material);
  vro_texture_safe_free(&survival_texture);
}

int32_t ui_survival_panel_mode() { return current().survival_mode; }

void survival_button_activate(uint32_t client_id) {
  survival_data &s = record(client_id);
  s.survival_mode = survival_mode_button;
  // The button is a square of 20 units whose right edge stays 8 pixels from the edge of the view.
  const int32_t b = w(20), W = ui_view_width(), top = button_top(level_up[client_id < 4 ? client_id : 0].mode);
  const window_definition_data window{survival_button_window_id, W - b - 8, top, W - 8, top + b, nullptr};
  ui_core_window_add(&window);
  // Button positions are relative to their window, so this one at 0, 0 fills it.
  s.hud_button = plain_button(survival_button_window_id, survival_button_id, 0, 0, b, b, survival_button_left_clicked);
  ui_core_button_add(&s.hud_button);
  quest_button_move();
}

void survival_button_move() {
  // Only the HUD button follows the level-up popup; an open panel stays where it is.
  if (current().survival_mode != survival_mode_button) return;
  const int32_t b = w(20);
  ui_core_window_move(survival_button_window_id, ui_view_width() - b - 8, button_top(level_up_popup_mode()));
}

void ui_survival_panel_toggle() {
  if (game_style == 3 || game_style == 4) return;
  const pcd_data *pcd = player_get_pcd(player_get_unit());
  // Refuses while the quest has not left state 0, or when there is no player data.
  if (!pcd || pcd->quest_states[tree_quest] == 0) return;
  if (current().survival_mode == survival_mode_panel)
    ui_survival_panel_close();
  else
    ui_survival_panel_activate();
}

void ui_survival_panel_activate() {
  survival_data &s = current();
  // The HUD button has to go first, since the panel may only open from the off state.
  if (s.survival_mode == survival_mode_button) survival_button_deactivate();
  if (!KVT_ASSERT_TEXT(s.survival_mode == survival_mode_off,
                       "survival[ client_id ].survival_mode == survival_mode_off"))
    return;
  if (ui_inventory_is_open()) ui_toggle_inventory();
  level_up_popup_close();
  ui_quest_dialog_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
  // The general full panel has no close call here, so its window, its flags and the controller's
  // left mode are reset by hand.
  if (panel_open) {
    ui_core_window_remove(full_panel_window);
    panel_open = false;
    active_panel_id = -1;
    if (uses_controller()) controller_set_left_mode(0);
  }
  ui_story_log_close();
  achievement_panel_close();
  s.survival_mode = survival_mode_panel;
  // The style is tested again because a click on the HUD button comes here without passing through
  // ui_survival_panel_toggle.
  if (game_style != 3 && game_style != 4) mark_player_objective(tree_quest, 1, 1);
  const int32_t W = w(164), H = w(194), T = w(40), B = w(32), vh = screen_size.y;
  const int32_t x0 = (ui_view_width() - W) / 2;
  // The same placement as in panel_corner, but from lengths rounded one by one. Change both
  // together, or clicks and picture drift apart.
  int32_t y0 = T + (vh - B - H - T - 16) / 2 + 8;
  if (y0 > vh - B - 8 - H) y0 = vh - B - 8 - H;
  const window_definition_data window{survival_panel_window_id, x0, y0, x0 + W, y0 + H, nullptr};
  ui_core_window_add(&window);
  s.cancel_button = plain_button(survival_panel_window_id, survival_cancel_id, w(156), w(2), w(6), w(6),
                                 survival_cancel_left_clicked);
  s.left_button =
      plain_button(survival_panel_window_id, survival_left_id, w(5), w(180), w(9), w(9), page_left_arrow_clicked);
  s.right_button =
      plain_button(survival_panel_window_id, survival_right_id, w(150), w(180), w(9), w(9), page_right_arrow_clicked);
  // Links the arrows to each other; their way up into the tree is added by link_tree_buttons.
  s.left_button.neighbour_right = &s.right_button;
  s.right_button.neighbour_left = &s.left_button;
  ui_core_button_add(&s.cancel_button);
  ui_core_button_add(&s.left_button);
  ui_core_button_add(&s.right_button);
  // Must come after the arrows are filled in, because it links them to the lowest nodes and a
  // later plain_button would wipe those links.
  set_tree_page_buttons(ui_client_index());
  if (uses_controller()) {
    ui_core_data &core = ui_core[ui_client_index()];
    // Starts the controller on the first node, which holds valid data only after the page was
    // built.
    if (core.game_ui_controller_button != &s.node_buttons[0])
      core.game_ui_controller_button = core.previous_controller_button = &s.node_buttons[0];
    controller_set_left_mode(4);
    ui_core_button_set_controller_pos_to_controller_button();
    ui_core_refresh_mouse();
  }
  // Paired with game_end_ui_state in ui_survival_panel_close.
  game_start_ui_state();
}

void ui_survival_panel_close() {
  survival_data &s = current();
  if (s.survival_mode != survival_mode_panel) return;
  ui_core_window_remove(survival_panel_window_id);
  // The window goes as a whole, so the nodes are not removed one by one; the zero count keeps a
  // later removal from touching them.
  s.num_node_buttons = 0;
  s.survival_mode = survival_mode_off;
  // The HUD button comes back only while there are points left to spend.
  if (survival_points() > 0) survival_button_activate(ui_client_index());
  if (uses_controller()) {
    ui_core_data &core = ui_core[ui_client_index()];
    // The focus may still point at a button of the closed panel, so both pointers are cleared.
    core.game_ui_controller_button = core.previous_controller_button = nullptr;
    controller_set_left_mode(0);
  }
  game_end_ui_state();
}

void survival_remove_tree_buttons(uint32_t client_id) {
  survival_data &s = record(client_id);
  // Takes out only the buttons that were really built, then empties the count, so a second call
  // does nothing.
  for (int32_t i = 0; i < s.num_node_buttons; i++) ui_core_button_remove(&s.node_buttons[i]);
  s.num_node_buttons = 0;
}

// Builds a button for each node of the client's page and overwrites node_buttons in place. When a
// page is already showing, survival_remove_tree_buttons has to run first.
void set_tree_page_buttons(uint32_t client_id) {
  survival_data &s = record(client_id);
  // Cells that the new page leaves empty would otherwise still point at buttons of the old one.
  for (auto &row : survival_grid)
    for (button_definition_data *&cell : row) cell = nullptr;
  const survival_tree_node *page = survival_tree_page(s.survival_page);
  if (!KVT_ASSERT_TEXT(page, "survival_page < num_ui_survival_pages")) return;
  const uint32_t owned = player_get_survival_flags(s.survival_page);
  const bool has_points = survival_points() > 0;
  const int32_t count = node_count(page);
  int32_t built = 0;
  for (int32_t i = 0; i < count; i++) {
    const survival_tree_node &n = page[i];
    // A node outside the grid ends the building instead of being skipped, so the built buttons are
    // always the first ones without a gap.
    if (!KVT_ASSERT_TEXT(n.column >= 0 && n.column < max_grid_width, "( gx >= 0 ) && ( gx < max_grid_width )")) break;
    if (!KVT_ASSERT_TEXT(n.row >= 0 && n.row < max_grid_height, "( gy >= 0 ) && ( gy < max_grid_height )")) break;
    button_definition_data &b = s.node_buttons[i];
    // The id packs page and node: page 2, node 5 is the start plus 2 * 32 + 5 = 69, which leaves
    // room for 32 nodes per page. A node that cannot be bought gets no click handler, so the
    // buttons must be rebuilt whenever flags or points change.
    b = plain_button(survival_panel_window_id, survival_node_id_start + s.survival_page * 32 + i,
                     w(13) + w(30) * n.column + ((n.links & 0x80) ? w(15) : 0), w(30) + w(31) * n.row, w(20), w(20),
                     node_buyable(n, owned, has_points) ? survival_skill_left_clicked : nullptr);
    b.on_mouse_over = survival_icon_mouse_over;
    b.anchor_flags = 1;
    survival_grid[n.row][n.column] = &b;
    ui_core_button_add(&b);
    built = i + 1;
  }
  s.num_node_buttons = built;
  // Linking waits until every button is in the grid, as a neighbour may come later in the list.
  link_tree_buttons(s);
}

void survival_controller_reset() {
  if (!uses_controller()) return;
  ui_core_data &core = ui_core[ui_client_index()];
  // Focus on a button with an id below the node range, such as a page arrow the player is using,
  // is left where it is.
  if (!core.game_ui_controller_button || core.game_ui_controller_button->button_id < survival_node_id_start) return;
  button_definition_data *first = nullptr;
  // Picks the leftmost node of the top row.
  for (int32_t c = 0; c < max_grid_width && !first; c++) first = survival_grid[0][c];
  // Pages reuse the same node_buttons, so the focus may already be on the right button after a
  // page change.
  if (core.game_ui_controller_button == first) return;
  core.previous_controller_button = core.game_ui_controller_button;
  core.game_ui_controller_button = first;
  ui_core_button_set_controller_pos_to_controller_button();
  ui_core_refresh_mouse();
}

bool survival_panel_mousewheel(int32_t delta) {
  survival_data &s = current();
  if (s.survival_mode != survival_mode_panel) return false;
  const ui_core_data &core = ui_core[ui_client_index()];
  // mouse_over_window is a slot number and not a window id, so the panel's slot has to be looked
  // up for the comparison.
  if (core.mouse_over_window < 0 || core.mouse_over_window >= max_windows ||
      core.mouse_over_window != get_window_from_id(survival_panel_window_id))
    return false;
  const int32_t page = delta < 0 ? s.survival_page - 1 : s.survival_page + 1;
  // At the first or last page nothing changes, but the wheel is still taken while the mouse is
  // over the panel.
  if (page >= 0 && page < num_ui_survival_pages) change_page(page);
  return true;
}

void survival_button_draw() {
  // Both models are emptied whatever the mode, so a closed panel or button leaves nothing on
  // screen.
  if (survival_panel_model != invalid_id) vro_model_reset_vertices(survival_panel_model);
  if (survival_icon_model != invalid_id) vro_model_reset_vertices(survival_icon_model);
  num_ui_verts = 0;
  const survival_data &s = current();
  if (s.survival_mode == survival_mode_button) {
    const float s3 = ui_scale_x3, W = (float)ui_view_width();
    // The same height as button_top gives, in unrounded floats; the two have to agree for the
    // button to be hit where it is seen.
    const float top = level_up_popup_mode() == level_up_mode_button ? 20.0f * s3 + 16.0f : 8.0f;
    add_piece(W - 8.0f - 20.0f * s3, top, W - 8.0f, top + 20.0f * s3, piece_hud);
    ui_copy_verts_to_model(survival_panel_model, max_survival_panel_vertices,
                           "num_ui_verts <= max_survival_panel_vertices");
  } else if (s.survival_mode == survival_mode_panel) {
    panel_draw();
  }
}

void ui_survival_fill_popup(int32_t index) {
  // Undoes the packing of the node ids: 69 is page 69 / 32 = 2 and node 69 % 32 = 5.
  const int32_t page = (index / 32) % 16, node = index % 32;
  if (!KVT_ASSERT_TEXT(index >= 0 && page < num_ui_survival_pages, "page < num_ui_survival_pages")) return;
  const survival_tree_node *nodes = survival_tree_page(page);
  if (!KVT_ASSERT_TEXT(node < node_count(nodes), "index < max_survival_panel_buttons")) return;
  const survival_tree_node &n = nodes[node];
  popup_lines[0] = popup_line_data{};
  safestring_create_from_id(&popup_lines[0].text, (uint32_t)n.title);
  popup_lines[0].popup_line_colour = white;
  // The title becomes the first line and replaces whatever the popup held before.
  num_popup_lines = 1;
  if (n.description != -1) {
    safestring text;
    safestring_create_from_id(&text, (uint32_t)n.description);
    uint32_t colour = white;
    safestring line;
    safestring_create_from_char(&line, "");
    // Stores the gathered text as one popup line. A line has a single colour, the one in force
    // when it ends, so a colour code in mid-line affects all of it.
    auto end_line = [&] {
      if (num_popup_lines >= max_popup_lines) return;  // the popup holds 64 lines
      popup_lines[num_popup_lines] = popup_line_data{};
      safestring_copy(&popup_lines[num_popup_lines].text, &line);
      popup_lines[num_popup_lines].popup_line_colour = colour;
      num_popup_lines++;
      safestring_create_from_char(&line, "");
    };
    for (int32_t i = 0; i < text.length; i++) {
      const wchar16 ch = safestring_get_char(&text, i);
      // A # starts a two-character code: n ends the line, w and r set the colour until the next
      // change, and unknown codes vanish. "Fire#n#rHot" gives a white "Fire" and a red "Hot". A #
      // at the very end is kept as text.
      if (ch == '#' && i + 1 < text.length) {
        const wchar16 code = safestring_get_char(&text, ++i);
        if (code == 'n')
          end_line();
        else if (code == 'w')
          colour = white;
        else if (code == 'r')
          colour = red;
        continue;
      }
      const wchar16 one[2] = {ch, 0};
      safestring_concat_str(&line, one);
    }
    // Stores what follows the last line break; a description that ends in #n gets an empty line
    // here.
    end_line();
  }
  if (player_get_survival_flags(page) & (uint32_t)n.survival_flag) {
    // The empty line and the red note for an owned skill are added together or not at all.
    if (num_popup_lines + 2 <= max_popup_lines) {
      popup_lines[num_popup_lines] = popup_line_data{};
      safestring_create_from_char(&popup_lines[num_popup_lines].text, "");
      popup_lines[num_popup_lines++].popup_line_colour = white;
      popup_lines[num_popup_lines] = popup_line_data{};
      safestring_create_from_id(&popup_lines[num_popup_lines].text, 1194);
      popup_lines[num_popup_lines++].popup_line_colour = red;
    }
  }
  ui_set_popup(true, false);
}

void survival_button_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == survival_button_id, "button_id == survival_button_id")) return;
  // When the click was used up to cancel an item on the cursor, it does nothing else.
  if (item_cancel_cursor_use()) return;
  channel_play(sound_ui_click, 1.0f);
  survival_button_deactivate();
  ui_survival_panel_activate();
}

void survival_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == survival_cancel_id, "button_id == survival_cancel_id")) return;
  if (item_cancel_cursor_use()) return;
  channel_play(sound_ui_click, 1.0f);
  ui_survival_panel_close();
}

void page_left_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == survival_left_id, "button_id == survival_left_id")) return;
  // The arrow's button stays in place on the first page, so the limit is tested here.
  if (current().survival_page > 0) change_page(current().survival_page - 1);
}

void page_right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == survival_right_id, "button_id == survival_right_id")) return;
  if (current().survival_page < num_ui_survival_pages - 1) change_page(current().survival_page + 1);
}

void survival_skill_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id >= survival_node_id_start, "button_id >= survival_node_id_start")) return;
  // Splits the id the way set_tree_page_buttons built it, after the start value is taken off.
  const int32_t page = ((button_id - survival_node_id_start) / 32) % 16,
                node = (button_id - survival_node_id_start) % 32;
  if (!KVT_ASSERT_TEXT(page < num_ui_survival_pages, "page < num_ui_survival_pages")) return;
  if (!KVT_ASSERT_TEXT(node < node_count(survival_tree_page(page)), "index < max_survival_panel_buttons")) return;
  survival_data &s = current();
  // The shown page's buttons carry its own number; a stale id names no node of it.
  const survival_tree_node *shown = survival_tree_page(s.survival_page);
  if (!KVT_ASSERT_TEXT(shown && node < node_count(shown), "index < max_survival_panel_buttons")) return;
  channel_play(sound_ui_click, 1.0f);
  // The flag is looked up in the shown page's own table, so page and flag passed to the purchase
  // belong together.
  player_buy_survival_skill(s.survival_page, (uint32_t)shown[node].survival_flag);
  // A purchase changes the owned flags and the points, which can open or close any node of the
  // page. The same nodes return to the same slots, so a controller focus on one of them stays
  // valid.
  survival_remove_tree_buttons(ui_client_index());
  set_tree_page_buttons(ui_client_index());
}

void survival_icon_mouse_over(int32_t button_id) {
  ui_selection_data &sel = selection[ui_client_index()];
  const int32_t index = button_id - survival_node_id_start;
  // A new target clears the ancient values of the previous one. The stored index keeps page and
  // node packed, in the form ui_survival_fill_popup takes apart.
  if (sel.hover_kind == 0 || sel.hover_kind != 6 || sel.hover_id != index)
    current_ancient_id = current_ancient_rank = -1;
  sel.hover_id = index;
  sel.hover_kind = 6;
}
