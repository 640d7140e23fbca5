// Ancient skill tree panel: the ten tree lists, the global panel state (window 126 and its node,
// arrow and close buttons), buying ranks, the node popup and the drawing.
#include "ui/g_ui_ancient.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_names.h"
#include "items/g_items_pickup.h"
#include "items/g_items_tooltip.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_skills.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "ui/ui_panel_pieces.h"
#include "units/g_character_class.h"
#include "units/g_units.h"

// The panel's visibility and the id of the ancient it shows (-1 none): window 126 is open
// exactly while panel_open is set, since only ui_ancient_close removes it.
KVT_STATE bool panel_open;
KVT_STATE int32_t active_panel_id;
// num_ancient_node_buttons is the number of node records currently registered as buttons, and
// ancient_panel_page indexes current_ancients. Both have to change together with active_panel_id,
// as show_page does, or the buttons would belong to a different item than the one drawn.
KVT_STATE ancient_panel_state ancient_panel;
KVT_STATE uint32_t ancient_panel_model;
// The icons need their own model because they use ancient_icon_material, while the panel pieces
// use the shared UI material.
KVT_STATE uint32_t ancient_icon_model;
KVT_STATE uint32_t ancient_icon_texture;
KVT_STATE uint32_t ancient_icon_material;

// Levels added to the root node's requirement, indexed by the root rank already held. With root
// rank 3 the next rank asks for 15 levels more than the first one did; ranks above 8 keep using
// the last entry.
const int32_t ancient_root_level_steps[9] = {0, 4, 9, 15, 22, 30, 40, 55, 70};

namespace {

// Ties an item class to its node list and its looks. The functions below search for it by
// item_class, so a class may appear once.
struct tree_entry {
  int32_t item_class;
  const ancient_tree_node *nodes;
  // Laid out as 0xAARRGGBB; tree_gradient splits it by channel.
  uint32_t colour;
  // String for the root node while it has no rank yet. Ranked descriptions come from the node's
  // own desc instead.
  int32_t description;
};

// A row holds icon, rank byte, first description string, column, row, flags, maximum rank and
// prerequisites. Strings run one per rank: node 0 has 6 ranks from 2313, so node 1 starts at 2319.
// Prerequisites are looked up as rank bytes, which works because a node's rank byte equals its
// position here. The row with icon -1 ends the list and must stay last.
constexpr ancient_tree_node tree_265[] = {
    {4, 0, 2313, 2, 0, 0x2003, 6, {-1, -1, -1, -1}}, {4, 1, 2319, 1, 1, 0x104, 4, {0, -1, -1, -1}},
    {4, 2, 2323, 1, 2, 0x104, 4, {1, -1, -1, -1}},   {4, 3, 2327, 1, 3, 0x104, 4, {2, -1, -1, -1}},
    {4, 4, 2331, 1, 4, 0x0, 2, {3, -1, -1, -1}},     {4, 5, 2333, 3, 1, 0x2003, 2, {0, -1, -1, -1}},
    {4, 6, 2335, 2, 2, 0x104, 2, {5, -1, -1, -1}},   {4, 7, 2337, 2, 3, 0x0, 4, {6, -1, -1, -1}},
    {4, 8, 2341, 4, 2, 0x104, 2, {5, -1, -1, -1}},   {4, 9, 2349, 4, 3, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
// Description blocks need not follow node order: node 7 starts at 2504 although node 6 starts at
// 2418 and node 9 at 2423. A block only has to hold one consecutive string per rank.
constexpr ancient_tree_node tree_267[] = {
    {6, 0, 2392, 2, 0, 0x4007, 4, {-1, -1, -1, -1}}, {6, 1, 2396, 1, 1, 0x104, 8, {0, -1, -1, -1}},
    {6, 2, 2404, 1, 2, 0x104, 4, {1, -1, -1, -1}},   {6, 3, 2408, 1, 3, 0x0, 1, {2, -1, -1, -1}},
    {6, 4, 2409, 2, 1, 0x104, 5, {0, -1, -1, -1}},   {6, 5, 2414, 2, 2, 0x104, 4, {4, -1, -1, -1}},
    {6, 6, 2418, 2, 3, 0x0, 1, {5, -1, -1, -1}},     {6, 7, 2504, 3, 1, 0x104, 4, {0, -1, -1, -1}},
    {6, 8, 2508, 3, 2, 0x104, 4, {7, -1, -1, -1}},   {6, 9, 2423, 3, 3, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
constexpr ancient_tree_node tree_268[] = {
    {7, 0, 2428, 2, 0, 0x2003, 7, {-1, -1, -1, -1}}, {7, 1, 2435, 1, 1, 0x2003, 3, {0, -1, -1, -1}},
    {7, 2, 2438, 0, 2, 0x104, 4, {1, -1, -1, -1}},   {7, 3, 2442, 0, 3, 0x0, 4, {2, -1, -1, -1}},
    {7, 4, 2446, 2, 2, 0x104, 4, {1, -1, -1, -1}},   {7, 5, 2452, 2, 3, 0x0, 2, {4, -1, -1, -1}},
    {7, 6, 2454, 3, 1, 0x104, 2, {0, -1, -1, -1}},   {7, 7, 2456, 3, 2, 0x104, 4, {6, -1, -1, -1}},
    {7, 8, 2460, 3, 3, 0x104, 2, {7, -1, -1, -1}},   {7, 9, 2758, 3, 4, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
// Node 6 forks: nodes 8 and 9 both name it as prerequisite, and its flags 0x1006 draw one
// connector down and one to the right. Flags only affect drawing, so a changed prerequisite needs
// matching flags and positions.
constexpr ancient_tree_node tree_370[] = {
    {5, 0, 2354, 2, 0, 0x4007, 4, {-1, -1, -1, -1}}, {5, 1, 2367, 1, 1, 0x104, 5, {0, -1, -1, -1}},
    {5, 2, 2372, 1, 2, 0x104, 5, {1, -1, -1, -1}},   {5, 3, 2377, 1, 3, 0x0, 5, {2, -1, -1, -1}},
    {5, 4, 2359, 2, 1, 0x0, 4, {0, -1, -1, -1}},     {5, 5, 2382, 3, 1, 0x1006, 4, {0, -1, -1, -1}},
    {5, 6, 2386, 3, 2, 0x1006, 1, {5, -1, -1, -1}},  {5, 7, 2363, 4, 2, 0x0, 4, {5, -1, -1, -1}},
    {5, 8, 2387, 3, 3, 0x0, 2, {6, -1, -1, -1}},     {5, 9, 2389, 4, 3, 0x0, 2, {6, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
// Node 9 is the one node here with two prerequisites. Nodes 7 and 8 stand on either side of it one
// row higher, so their flags send one connector right (0x02) and the other left (0x01) to meet
// above it.
constexpr ancient_tree_node tree_371[] = {
    {8, 0, 2463, 2, 0, 0x2003, 7, {-1, -1, -1, -1}}, {8, 1, 2470, 1, 1, 0x104, 2, {0, -1, -1, -1}},
    {8, 2, 2474, 1, 2, 0x104, 4, {1, -1, -1, -1}},   {8, 3, 2478, 1, 3, 0x104, 2, {2, -1, -1, -1}},
    {8, 4, 2480, 1, 4, 0x0, 1, {3, -1, -1, -1}},     {8, 5, 2481, 3, 1, 0x104, 4, {0, -1, -1, -1}},
    {8, 6, 2485, 3, 2, 0x2003, 4, {5, -1, -1, -1}},  {8, 7, 2489, 2, 3, 0x402, 2, {6, -1, -1, -1}},
    {8, 8, 2491, 4, 3, 0x201, 2, {6, -1, -1, -1}},   {8, 9, 2493, 3, 4, 0x0, 4, {7, 8, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
// The row number is also the root rank a node asks for. The root stops at 4 here and nodes 4 and 7
// stand in row 4, so they open only once the root is full. A row above the root's maximum could
// never be bought.
constexpr ancient_tree_node tree_459[] = {
    {9, 0, 2525, 2, 0, 0x2003, 4, {-1, -1, -1, -1}}, {9, 1, 2529, 1, 1, 0x2003, 6, {0, -1, -1, -1}},
    {9, 2, 2535, 0, 2, 0x104, 4, {1, -1, -1, -1}},   {9, 3, 2539, 0, 3, 0x104, 6, {2, -1, -1, -1}},
    {9, 4, 2546, 0, 4, 0x0, 2, {3, -1, -1, -1}},     {9, 5, 2548, 2, 2, 0x104, 4, {1, -1, -1, -1}},
    {9, 6, 2552, 2, 3, 0x104, 2, {5, -1, -1, -1}},   {9, 7, 2554, 2, 4, 0x0, 6, {6, -1, -1, -1}},
    {9, 8, 2560, 3, 1, 0x104, 6, {0, -1, -1, -1}},   {9, 9, 2566, 3, 2, 0x0, 6, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
constexpr ancient_tree_node tree_460[] = {
    {12, 0, 2664, 2, 0, 0x4007, 6, {-1, -1, -1, -1}}, {12, 1, 2670, 1, 1, 0x805, 6, {0, -1, -1, -1}},
    {12, 2, 2676, 0, 2, 0x104, 5, {1, -1, -1, -1}},   {12, 3, 2681, 0, 3, 0x0, 4, {2, -1, -1, -1}},
    {12, 4, 2685, 1, 2, 0x104, 5, {1, -1, -1, -1}},   {12, 5, 2690, 1, 3, 0x0, 4, {4, -1, -1, -1}},
    {12, 6, 2694, 2, 1, 0x104, 6, {0, -1, -1, -1}},   {12, 7, 2700, 2, 2, 0x0, 6, {6, -1, -1, -1}},
    {12, 8, 2706, 3, 1, 0x104, 4, {0, -1, -1, -1}},   {12, 9, 2710, 3, 2, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
constexpr ancient_tree_node tree_461[] = {
    {11, 0, 2620, 2, 0, 0x4007, 5, {-1, -1, -1, -1}}, {11, 1, 2625, 1, 1, 0x104, 6, {0, -1, -1, -1}},
    {11, 2, 2631, 1, 2, 0x104, 2, {1, -1, -1, -1}},   {11, 3, 2637, 1, 3, 0x0, 1, {2, -1, -1, -1}},
    {11, 4, 2638, 2, 1, 0x104, 2, {0, -1, -1, -1}},   {11, 5, 2640, 2, 2, 0x1006, 5, {4, -1, -1, -1}},
    {11, 6, 2645, 2, 3, 0x0, 5, {5, -1, -1, -1}},     {11, 7, 2650, 3, 3, 0x0, 5, {5, -1, -1, -1}},
    {11, 8, 2655, 3, 1, 0x104, 4, {0, -1, -1, -1}},   {11, 9, 2659, 3, 2, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
constexpr ancient_tree_node tree_462[] = {
    {10, 0, 2573, 2, 0, 0x2003, 5, {-1, -1, -1, -1}}, {10, 1, 2578, 1, 1, 0x104, 5, {0, -1, -1, -1}},
    {10, 2, 2583, 1, 2, 0x104, 5, {1, -1, -1, -1}},   {10, 3, 2588, 1, 3, 0x104, 5, {2, -1, -1, -1}},
    {10, 4, 2593, 1, 4, 0x0, 5, {3, -1, -1, -1}},     {10, 5, 2598, 3, 1, 0x2003, 1, {0, -1, -1, -1}},
    {10, 6, 2599, 2, 2, 0x104, 4, {5, -1, -1, -1}},   {10, 7, 2603, 2, 3, 0x0, 6, {6, -1, -1, -1}},
    {10, 8, 2609, 4, 2, 0x104, 6, {5, -1, -1, -1}},   {10, 9, 2615, 4, 3, 0x0, 4, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
constexpr ancient_tree_node tree_463[] = {
    {13, 0, 2715, 2, 0, 0x4007, 6, {-1, -1, -1, -1}}, {13, 1, 2721, 1, 1, 0x104, 4, {0, -1, -1, -1}},
    {13, 2, 2725, 1, 2, 0x805, 2, {1, -1, -1, -1}},   {13, 3, 2727, 0, 3, 0x0, 1, {2, -1, -1, -1}},
    {13, 4, 2732, 1, 3, 0x0, 5, {2, -1, -1, -1}},     {13, 5, 2737, 2, 1, 0x104, 2, {0, -1, -1, -1}},
    {13, 6, 2739, 2, 2, 0x0, 5, {5, -1, -1, -1}},     {13, 7, 2744, 3, 1, 0x104, 4, {0, -1, -1, -1}},
    {13, 8, 2748, 3, 2, 0x104, 4, {7, -1, -1, -1}},   {13, 9, 2752, 3, 3, 0x0, 5, {8, -1, -1, -1}},
    {-1, 0, -1, 0, 0, 0, 0, {-1, -1, -1, -1}},
};
// The key is the item's unit_class. Adding a tree means adding its list above and one entry here;
// a class without an entry has no list, and its nodes count as locked and not for sale.
constexpr tree_entry trees[] = {
    {265, tree_265, 0xFF772600u, 2348}, {267, tree_267, 0xFF138132u, 2391}, {268, tree_268, 0xFFD24F0Eu, 2427},
    {370, tree_370, 0xFF063854u, 2353}, {371, tree_371, 0xFF435563u, 2462}, {459, tree_459, 0xFF386AA7u, 2524},
    {460, tree_460, 0xFF315E93u, 2663}, {461, tree_461, 0xFF825644u, 2619}, {462, tree_462, 0xFF6393CBu, 2572},
    {463, tree_463, 0xFF99851Cu, 2714},
};

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, cyan = 0xFF00FFFFu, grey = 0xFF808080u, yellow = 0xFFFFFF00u,
                   rank_colour = 0xFFE7D7ABu;
// Sheet pieces: background, the solid white square that the shaded square and the connectors are
// tinted from, the arrows (active, inactive).
constexpr int32_t piece_background = piece_ancient_panel, piece_plain = piece_solid, piece_left = piece_arrow_left,
                  piece_left_dimmed = piece_arrow_left_dim, piece_right = piece_arrow_right,
                  piece_right_dimmed = piece_arrow_right_dim;
// Indexes 0 to 7 serve the even glyph codes 2 to 16, index 8 serves code 32 and index 9 code 64,
// as chosen in ancient_panel_draw.
constexpr const int32_t (&glyph_pieces)[10] = piece_ancient_glyphs;
constexpr int32_t piece_glyph_default = piece_ancient_glyph_default;

// Pixels per panel unit. The layout numbers in this panel are units of a 164 by 194 rectangle and
// must be multiplied by this, except for the few offsets given directly in pixels.
float u() { return ui_scale_x3; }
int32_t rnd(float v) { return (int32_t)std::floor(v + 0.5f); }

// Counts nodes up to the end row. The bound is tested before the read and also keeps the result
// within the number of button records set_ancient_tree_buttons can fill.
int32_t list_length(const ancient_tree_node *list) {
  int32_t n = 0;
  while (n < max_ancient_panel_buttons && list[n].icon != -1) n++;
  return n;
}

// The item the panel shows; null when its id names no live item.
unit *shown_item() { return active_panel_id < 0 ? nullptr : item_from_id((uint32_t)active_panel_id); }

// The node's rank, 0 for a rank byte outside the item's 16.
int32_t rank_of(const uint8_t *ranks, int32_t rank_byte) {
  return rank_byte >= 0 && rank_byte < 16 ? ranks[rank_byte] : 0;
}

// True when every prerequisite before the first -1 has at least rank 1. A root, whose list starts
// with -1, passes at once; node 9 of tree_371 needs both 7 and 8.
bool prerequisites_ranked(const uint8_t *ranks, const ancient_tree_node &n) {
  for (int32_t p : n.prerequisites) {
    if (p == -1) break;
    if (rank_of(ranks, p) <= 0) return false;
  }
  return true;
}

void set_hover_node(int32_t node) {
  ui_selection_data &s = selection[ui_client_index()];
  // The comparison has to come before the two writes below, which would make it useless. Hovering
  // the same node again leaves the current ancient id and rank alone; moving to another node, or
  // from another kind of hover, clears both.
  if (s.hover_kind != 7 || s.hover_id != node) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = node;
  s.hover_kind = 7;
}

void add_page_line(safestring *s, int32_t id) { safestring_concat_from_id(s, (uint32_t)id); }

void popup_text(int32_t string_id, uint32_t colour) {
  safestring s;
  safestring_create_from_id(&s, (uint32_t)string_id);
  popup_add_line(&s, colour);
}

void popup_empty() {
  safestring s;
  safestring_create_from_char(&s, "");
  popup_add_line(&s, white);
}

// Used for requirements that are not met: the text followed by the root rank or player level
// needed.
void popup_text_number(int32_t string_id, int32_t number) {
  safestring s;
  safestring_create_from_id(&s, (uint32_t)string_id);
  safestring_concat_int(&s, number);
  popup_add_line(&s, red);
}

// Expects a page that holds an ancient; the arrow handlers check the range before calling.
void show_page(int32_t page) {
  ancient_panel.ancient_panel_page = page;
  // Goes before the new buttons are set, while the count still describes the old item's buttons.
  ancient_remove_node_buttons();
  active_panel_id = (int32_t)ancient_panel.current_ancients[page];
  unit *item = shown_item();
  // If the item no longer exists the panel stays open without node buttons, and ancient_panel_draw
  // draws nothing for it until another page is chosen.
  if (KVT_ASSERT_TEXT(item, "ancient item")) set_ancient_tree_buttons(item);
}

}  // namespace

// Null for a class that has no tree. Callers use that as their test for whether an item can be
// shown here.
const ancient_tree_node *ancient_tree_get_list(int32_t item_class) {
  for (const tree_entry &t : trees)
    if (t.item_class == item_class) return t.nodes;
  return nullptr;
}

uint32_t ancient_tree_get_colour(int32_t item_class) {
  for (const tree_entry &t : trees)
    if (t.item_class == item_class) return t.colour;
  // Opaque black for a class without a tree.
  return 0xFF000000u;
}

int32_t ui_ancient_get_description(int32_t item_class, int32_t node, int32_t rank) {
  if (!KVT_ASSERT(node >= 0 && node < max_ancient_tree_nodes)) return -1;
  // Rank 0 is accepted for the root alone, since it has a separate text for that state. Any other
  // node asked for at rank 0 is reported and gives -1.
  if (node == 0 && rank == 0) {
    for (const tree_entry &t : trees)
      if (t.item_class == item_class) return t.description;
    return -1;
  }
  if (!KVT_ASSERT(rank >= 1)) return -1;
  const ancient_tree_node *list = ancient_tree_get_list(item_class);
  if (!KVT_ASSERT(list) || !KVT_ASSERT(node < list_length(list))) return -1;
  if (!KVT_ASSERT(list[node].desc != -1)) return -1;
  // Strings run one per rank, starting at rank 1: class 265, node 1, rank 3 gives 2319 + 3 - 1 =
  // 2321. The rank is expected to be no higher than the node's max_rank, because the following ids
  // belong to other texts.
  return list[node].desc + rank - 1;
}

void ui_ancients_image_init() {
  panel_open = false;
  active_panel_id = -1;
  ancient_panel = ancient_panel_state{};
  ancient_panel.ancient_panel_page = -1;
  // Invalid ids let ancient_panel_draw skip the vertex reset while the models do not exist yet.
  ancient_panel_model = ancient_icon_model = ancient_icon_texture = ancient_icon_material = invalid_id;
}

void ui_ancients_init() {
  vro_model_safe_new(&ancient_panel_model, ui_gfx.ui_material, max_ancient_panel_vertices);
  // The order matters: the material takes the texture's id and the icon model takes the material's
  // id, so each must exist before the next is made.
  vro_texture_safe_new(&ancient_icon_texture, "ui_gfx\\ancient_tree.rz6");
  // The node icons lie on the icon layer: above the panel, below its texts (the ranks) and the
  // node popups.
  vro_material_safe_new(&ancient_icon_material, material_type_ui, ancient_icon_texture, 3);
  vro_model_safe_new(&ancient_icon_model, ancient_icon_material, max_ancient_icon_vertices);
  panel_open = false;
  active_panel_id = -1;
  ancient_panel.num_ancient_node_buttons = 0;
  ancient_panel.num_current_ancients = 0;
  ancient_panel.ancient_panel_page = -1;
}

// Releases the models first, then the material they were made with, then the texture under it, so
// nothing is freed while something built on it remains.
void ui_ancients_free() {
  vro_model_safe_free(&ancient_panel_model);
  vro_model_safe_free(&ancient_icon_model);
  vro_material_safe_free(&ancient_icon_material);
  vro_texture_safe_free(&ancient_icon_texture);
}

void ui_ancient_close() {
  // Makes the call harmless when nothing is shown, so ui_ancient_activate and other panels can
  // call it without asking first.
  if (!panel_open) return;
  ui_core_window_remove(ancient_window_id);
  ancient_panel.num_ancient_node_buttons = 0;
  panel_open = false;
  // From here shown_item returns null, which stops the drawing and the popup. The page list stays
  // as it was and is filled again on the next opening.
  active_panel_id = -1;
  if (controller_is_active()) controller_set_left_mode(left_mode_rest);
}

// The class's base level for the item plus the step for the root rank held. With a base of 10 and
// root rank 2 the next rank needs 10 + 9 = 19. Without an item or tree the root counts as rank 0.
int32_t ancient_root_level_needed(unit *item) {
  const uint8_t *ranks = item ? item_get_ancient_tree(item) : nullptr;
  const int32_t root = ranks ? ranks[0] : 0;
  const int32_t step = ancient_root_level_steps[root < 0 ? 0 : root > 8 ? 8 : root];
  return character_class_get_ancient_item_level(player_get_character_class(), item ? item->unit_class : -1) + step;
}

bool ancient_node_locked(unit *item, int32_t node) {
  const ancient_tree_node *list = item ? ancient_tree_get_list(item->unit_class) : nullptr;
  const uint8_t *ranks = item ? item_get_ancient_tree(item) : nullptr;
  // Anything that cannot be looked up counts as locked, and ancient_node_can_buy likewise refuses
  // it.
  if (!list || !ranks || node < 0 || node >= list_length(list)) return true;
  const ancient_tree_node &n = list[node];
  // A node that already has a rank is never shown as locked, even if the next rank is out of
  // reach.
  if (rank_of(ranks, n.rank_byte) > 0) return false;
  // ranks[0] is the root's rank, so a node in row 3 stays locked until the root has rank 3. The
  // root itself stands in row 0 and passes.
  if (!prerequisites_ranked(ranks, n) || ranks[0] < n.row) return true;
  return node == 0 && player_get_level() < ancient_root_level_needed(item);
}

// Stricter than the lock test: it also wants an orb and a rank left to buy, and it checks the
// root's level again for every further rank. A root at rank 3 is therefore not locked but cannot
// be bought until the player has the base level plus 15. The price is not looked at here; the
// popup does that.
bool ancient_node_can_buy(unit *item, int32_t node) {
  const ancient_tree_node *list = item ? ancient_tree_get_list(item->unit_class) : nullptr;
  const uint8_t *ranks = item ? item_get_ancient_tree(item) : nullptr;
  unit *player = player_get_unit();
  if (!list || !ranks || !player || node < 0 || node >= list_length(list)) return false;
  const ancient_tree_node &n = list[node];
  if (player_get_orbs(player) <= 0 || rank_of(ranks, n.rank_byte) >= n.max_rank) return false;
  if (!prerequisites_ranked(ranks, n) || ranks[0] < n.row) return false;
  return node != 0 || player_get_level() >= ancient_root_level_needed(item);
}

// Fills and registers one button per node. The records are overwritten in place, so buttons from
// an earlier call must have been removed first, by ancient_remove_node_buttons or by closing the
// window.
void set_ancient_tree_buttons(unit *item) {
  const ancient_tree_node *list = item ? ancient_tree_get_list(item->unit_class) : nullptr;
  if (!KVT_ASSERT_TEXT(item, "item") || !KVT_ASSERT_TEXT(player_get_unit(), "player") ||
      !KVT_ASSERT_TEXT(item_get_ancient_tree(item), "tree") || !KVT_ASSERT_TEXT(list, "list"))
    return;
  const int32_t count = list_length(list);
  for (int32_t n = 0; n < count; n++) {
    const ancient_tree_node &node = list[n];
    button_definition_data &b = ancient_panel.ancient_node_buttons[n];
    b = button_definition_data{};
    b.window_id = ancient_window_id;
    b.text_string_id = -1;
    b.popup_string_id = -1;
    b.button_id = ancient_button_id + n;
    // Columns are 30 units apart starting at 13, and flag 0x80 moves a node half a column right.
    // Each part is rounded down separately so the columns keep an equal pixel distance: at scale
    // 1.5, column 2 gives 19 + 45 * 2 = 109. node_icon uses the same layout numbers, so change
    // both together.
    b.x = (int32_t)std::floor(13.0f * u()) + (int32_t)std::floor(30.0f * u()) * node.column +
          ((node.flags & 0x80) ? (int32_t)std::floor(15.0f * u()) : 0);
    b.y = (int32_t)std::floor(30.0f * u()) + (int32_t)std::floor(31.0f * u()) * node.row;
    b.width = b.height = (int32_t)std::floor(20.0f * u());
    b.on_mouse_over = ancient_icon_mouse_over;
    // Whether a node can be clicked is decided here and then kept in the button, so the buttons
    // must be rebuilt after a purchase. Nodes that cannot be bought still get the hover handler
    // and can explain why.
    if (ancient_node_can_buy(item, n)) b.on_left_click = ancient_skill_left_clicked;
    ui_core_button_add(&b);
  }
  ancient_panel.num_ancient_node_buttons = count;
}

// Adds the arrows and the close button once per opening; they survive page turns because
// ancient_remove_node_buttons leaves them alone. The arrow positions repeat those of the arrow
// quads in ancient_panel_draw and must move with them.
void ancient_add_page_buttons() {
  auto add = [](button_definition_data &b, int32_t id, float x, float y, float size, void (*click)(int32_t, bool)) {
    b = button_definition_data{};
    b.window_id = ancient_window_id;
    b.text_string_id = -1;
    b.popup_string_id = -1;
    b.button_id = id;
    b.x = rnd(x * u()), b.y = rnd(y * u()), b.width = b.height = rnd(size * u());
    b.on_left_click = click;
    ui_core_button_add(&b);
  };
  add(ancient_panel.ancient_left_button, ancient_left_id, 5.0f, 180.0f, 9.0f, ancient_left_arrow_clicked);
  add(ancient_panel.ancient_right_button, ancient_right_id, 150.0f, 180.0f, 9.0f, ancient_right_arrow_clicked);
  add(ancient_panel.ancient_cancel_button, ancient_cancel_id, 156.0f, 2.0f, 6.0f, ancient_cancel_left_clicked);
}

// Relies on the count still matching the registered records, so call it before refilling them.
// With a count of 0 it does nothing.
void ancient_remove_node_buttons() {
  for (int32_t n = 0; n < ancient_panel.num_ancient_node_buttons; n++)
    ui_core_button_remove(&ancient_panel.ancient_node_buttons[n]);
  ancient_panel.num_ancient_node_buttons = 0;
}

void ui_ancient_activate(unit *item) {
  if (!KVT_ASSERT_TEXT(item, "item")) return;
  if (panel_open) {
    // Activating the item already on show changes nothing; a different item closes the panel and
    // opens it afresh.
    if (active_panel_id == (int32_t)item->id) return;
    ui_ancient_close();
  }
  if (ui_inventory_open()) ui_toggle_inventory();
  level_up_popup_close();
  ui_survival_panel_close();
  ui_story_log_close();
  achievement_panel_close();
  ui_collector_close();
  ui_town_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
  ui_refrigerator_close();
  uint32_t list[max_ancient_pages];
  // Slots beyond the returned count keep an invalid id instead of uninitialised values.
  for (uint32_t &id : list) id = invalid_id;
  const int32_t count = player_fill_class_ancient_bar_id_list(list);
  // Tested before any panel state is set, so a failure leaves this panel closed, although the
  // others have been closed by then.
  if (!KVT_ASSERT_TEXT(count > 0 && count <= max_ancient_pages, "num_current_ancients")) return;
  for (int32_t i = 0; i < max_ancient_pages; i++) ancient_panel.current_ancients[i] = list[i];
  ancient_panel.num_current_ancients = count;
  panel_open = true;
  active_panel_id = (int32_t)item->id;
  // Page 0 is the fallback when the item is not in the player's list. The item given is shown
  // either way, since active_panel_id comes from it and not from the page.
  ancient_panel.ancient_panel_page = 0;
  for (int32_t i = 0; i < count; i++)
    if (list[i] == item->id) ancient_panel.ancient_panel_page = i;
  const int32_t w = rnd(164.0f * u()), h = rnd(194.0f * u()), u40 = rnd(40.0f * u()), u32 = rnd(32.0f * u());
  const int32_t left = (ui_view_width() - w) / 2;
  // Centres the panel between a 40-unit band at the top and a 32-unit band at the bottom, each
  // with 8 pixels of margin. At scale 2 and height 1080: 80 + (1080 - 388 - 64 - 80 - 16) / 2 + 8
  // = 354. ancient_panel_draw works out the same corner, and the two must agree or clicks miss the
  // picture.
  const int32_t top = u40 + (screen_size.y - h - u32 - u40 - 16) / 2 + 8;
  const window_definition_data window{ancient_window_id, left, top, left + w, top + h, nullptr};
  ui_core_window_add(&window);
  set_ancient_tree_buttons(item);
  ancient_add_page_buttons();
  if (controller_is_active()) controller_set_left_mode(left_mode_interface_steps);
}

void ancient_skill_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id >= ancient_button_id && button_id < ancient_button_id + max_ancient_panel_buttons)) return;
  unit *item = shown_item();
  if (!KVT_ASSERT_TEXT(item, "ancient item")) return;
  // The node index is the button id minus the first node's id. The outcome is not examined: the
  // buttons are rebuilt from the item's ranks and the player's orbs as they stand afterwards.
  item_ancient_purchase_tree_node(item, button_id - ancient_button_id);
  channel_play(sound_ui_click, 1.0f);
  ancient_remove_node_buttons();
  // One purchase can open nodes further down or use up the last orb, so all node buttons are set
  // again, not just the one clicked.
  set_ancient_tree_buttons(item);
  // Keeps the hover on the clicked node after its button has been replaced.
  set_hover_node(button_id - ancient_button_id);
}

void ancient_icon_mouse_over(int32_t button_id) {
  if (!KVT_ASSERT(button_id >= ancient_button_id && button_id < ancient_button_id + max_ancient_panel_buttons)) return;
  set_hover_node(button_id - ancient_button_id);
}

void ancient_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == ancient_cancel_id)) return;
  // If the click ended an item's cursor use, it is spent on that and the panel stays open.
  if (item_cancel_cursor_use()) return;
  channel_play(sound_ui_click, 1.0f);
  ui_ancient_close();
}

void ancient_left_arrow_clicked(int32_t button_id, bool) {
  // A page below 1 covers both the first page and the unset value -1.
  if (!KVT_ASSERT(button_id == ancient_left_id) || ancient_panel.ancient_panel_page < 1) return;
  show_page(ancient_panel.ancient_panel_page - 1);
}

void ancient_right_arrow_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT(button_id == ancient_right_id)) return;
  const int32_t next = ancient_panel.ancient_panel_page + 1;
  // Checks the number of ancients as well as the size of the page array before the index is used.
  if (next < 0 || next >= ancient_panel.num_current_ancients || next >= max_ancient_pages) return;
  show_page(next);
}

// Rebuilds the popup for one node: rank and maximum, the text of the rank held, the text of the
// next rank, then either the price or one reason why it cannot be bought. The early returns come
// before the line count is reset, so a failed call leaves the existing lines as they were.
void ui_ancient_fill_popup(int32_t node) {
  if (!KVT_ASSERT(node >= 0 && node < max_ancient_panel_buttons)) return;
  unit *item = shown_item();
  const ancient_tree_node *list = item ? ancient_tree_get_list(item->unit_class) : nullptr;
  const uint8_t *ranks = item ? item_get_ancient_tree(item) : nullptr;
  if (!list || !ranks || node >= list_length(list)) return;
  const ancient_tree_node &n = list[node];
  const int32_t r = rank_of(ranks, n.rank_byte), m = n.max_rank;
  num_popup_lines = 0;
  safestring s;
  safestring_create_from_id(&s, r == m ? 2347u : 2345u);
  safestring_concat_int(&s, r);
  add_page_line(&s, 1108);
  safestring_concat_int(&s, m);
  popup_add_line(&s, cyan);
  // The descriptions break into popup lines at their "#n".
  if (r > 0) popup_add_multiline_string(n.desc + r - 1, white);
  // At rank 1 of 4 with desc 2319, 2319 is shown in white above and 2320 in grey here. At rank 0
  // the grey text stands alone, and at full rank this whole block, price included, is left out.
  if (r < m) {
    popup_empty();
    popup_text(2143, grey);
    popup_add_multiline_string(n.desc + r, grey);
    popup_empty();
    const int32_t cost = item_ancient_get_tree_rank_cost(item, node);
    const int32_t afford = player_can_afford_ancient_rank(cost, 1);
    // One reason is shown even if several apply, and the order of these tests picks it: first what
    // the player cannot afford, then the root's rank, the player's level and the prerequisites.
    if (afford == 1) {
      popup_text(650, red);
    } else if (afford == 3) {
      popup_text(2224, red);
    } else if (afford == 2) {
      popup_text(2223, red);
    } else if (ranks[0] < n.row) {
      popup_text_number(2501, n.row);
    } else if (node == 0 && player_get_level() < ancient_root_level_needed(item)) {
      popup_text_number(2502, ancient_root_level_needed(item));
    } else if (!prerequisites_ranked(ranks, n)) {
      popup_text(2503, red);
    } else {
      safestring_create_from_id(&s, 648);
      safestring_concat_int(&s, cost);
      // Single character codes that the UI font shows as symbols; panel_texts puts the same two
      // behind the player's amounts.
      const wchar16 gold[2] = {128, 0}, orb[2] = {142, 0};
      safestring_concat_str(&s, gold);
      safestring_concat_from_id(&s, 649);
      safestring_concat_charstr(&s, "1");
      safestring_concat_str(&s, orb);
      popup_add_line(&s, white);
      popup_text(2346, yellow);
    }
  }
  if (n.icon == 3) {
    popup_empty();
    popup_text(1253, red);
  }
  ui_set_popup(true, true);
}

namespace {

// The tree's square under the nodes: the class's colour at the bottom, a quarter of it at the top.
void tree_gradient(const unit *item, float x0, float y0, float s) {
  const uint32_t c = ancient_tree_get_colour(item->unit_class);
  // Each channel is divided separately so no bits spill into its neighbour, and alpha is kept:
  // 0xFF772600 becomes 0xFF1D0900.
  const uint32_t top =
      (c & 0xFF000000u) | (((c >> 16 & 0xFF) / 4) << 16) | (((c >> 8 & 0xFF) / 4) << 8) | ((c & 0xFF) / 4);
  const box &b = ui_uv_boxes[piece_plain];
  const float l = x0 + 6.0f * s, t = y0 + 26.0f * s, r = l + 152.0f * s, bt = t + 152.0f * s;
  // Two triangles sharing the diagonal from top right to bottom left. The colours sit on the
  // corners and are blended between them, which makes the gradient.
  ui_add_vert(l, t, b.x0, b.y0, top);
  ui_add_vert(r, t, b.x1, b.y0, top);
  ui_add_vert(l, bt, b.x0, b.y1, c);
  ui_add_vert(r, t, b.x1, b.y0, top);
  ui_add_vert(r, bt, b.x1, b.y1, c);
  ui_add_vert(l, bt, b.x0, b.y1, c);
}

// One node's icon and border (grey, lit when ranked, red when locked) and its "rank/max" text.
void node_icon(unit *item, const uint8_t *ranks, const ancient_tree_node &n, int32_t i, float x0, float y0, float s) {
  // Texture box of cell k on a sheet of 16 columns and 8 rows. Cell 20 is column 4, row 1: x from
  // 0.25 to 0.3125, y from 0.125 to 0.25. Node icons and the three borders share this sheet.
  auto cell = [](int32_t k) {
    return box{(float)(k % 16) / 16.0f, (float)(k / 16) / 8.0f, (float)(k % 16 + 1) / 16.0f,
               (float)(k / 16 + 1) / 8.0f};
  };
  const float cx = x0 + (13.0f + 30.0f * (float)n.column + ((n.flags & 0x80) ? 15.0f : 0.0f)) * s;
  const float cy = y0 + (30.0f + 31.0f * (float)n.row) * s;
  const int32_t r = rank_of(ranks, n.rank_byte);
  // Starts as an open node without a rank. Lacking orbs does not lock a node, so it keeps this
  // grey look even when the player cannot buy it.
  uint32_t tint = 0xFF404040u;
  int32_t frame = 1;
  if (r > 0)
    tint = 0xFF606060u, frame = 2;
  else if (ancient_node_locked(item, i))
    tint = 0xFF800000u, frame = 0;
  const box icon = cell(n.icon), border = cell(frame);
  ui_add_polys(cx, cy, cx + 20.0f * s, cy + 20.0f * s, &icon, tint);
  ui_add_polys(cx, cy, cx + 20.0f * s, cy + 20.0f * s, &border, white);
  if (r > 0) {
    safestring t;
    safestring_create_from_char(&t, "");
    safestring_concat_int(&t, r);
    safestring_concat_charstr(&t, "/");
    safestring_concat_int(&t, n.max_rank);
    const float w = ui_font_pixel_strlen(&t, 1.0f);
    // Centres the text in the 20-unit icon, taking it as 16 pixels high. At scale 2 the icon is 40
    // pixels, so a text 24 pixels wide starts 8 right and 12 down.
    ui_font_draw_outline_string(cx + (20.0f * s - w) / 2.0f, cy + (20.0f * s - 16.0f) / 2.0f, &t, rank_colour, 1.0f,
                                true);
  }
}

// The orbs and gold of the player, the item's name and the page line.
void panel_texts(unit *item, unit *player, int32_t page, float x0, float y0, float s) {
  safestring t;
  const wchar16 orb[2] = {142, 0}, gold[2] = {128, 0};
  safestring_create_from_char(&t, "");
  safestring_concat_int(&t, player_get_orbs(player));
  safestring_concat_str(&t, orb);
  ui_font_draw_string(x0 + 6.0f * s + 8.0f, y0 + 17.0f * s, &t, white, 1.0f, true);
  safestring_create_from_char(&t, "");
  safestring_concat_int(&t, player_get_gold(player));
  safestring_concat_str(&t, gold);
  // Right-aligned, so the width is measured after the amount and its symbol have been put
  // together. The 8 is in pixels and does not grow with the scale.
  ui_font_draw_string(x0 + 158.0f * s - 8.0f - ui_font_pixel_strlen(&t, 1.0f), y0 + 17.0f * s, &t, white, 1.0f, true);
  // An item without a name just leaves the title out.
  if (const safestring *name = item_get_name(item->id))
    ui_font_draw_string(x0 + 6.0f * s + (152.0f * s - ui_font_pixel_strlen(name, 1.0f)) / 2.0f, y0 + 7.0f * s, name,
                        white, 1.0f, true);
  safestring_create_from_id(&t, 2512);
  // Pages count from 0 inside the panel and from 1 on screen.
  safestring_concat_int(&t, page + 1);
  safestring_concat_from_id(&t, 1108);
  safestring_concat_int(&t, ancient_panel.num_current_ancients);
  ui_font_draw_string(x0 + 16.0f * s + (132.0f * s - ui_font_pixel_strlen(&t, 1.0f)) / 2.0f, y0 + 182.0f * s, &t, white,
                      1.0f, true);
}

}  // namespace

void ancient_panel_draw() {
  // Both models are emptied before any early return; otherwise a closed panel would keep showing
  // its last frame.
  if (ancient_panel_model != invalid_id) vro_model_reset_vertices(ancient_panel_model);
  if (ancient_icon_model != invalid_id) vro_model_reset_vertices(ancient_icon_model);
  unit *item = shown_item();
  unit *player = player_get_unit();
  if (!panel_open || !item || !player) return;
  const ancient_tree_node *list = ancient_tree_get_list(item->unit_class);
  const uint8_t *ranks = item_get_ancient_tree(item);
  if (!list || !ranks) return;
  const int32_t count = list_length(list);
  const float s = u();
  const float x0 = ((float)ui_view_width() - 164.0f * s) / 2.0f;
  const float y0 =
      ((float)screen_size.y - 32.0f * s - 8.0f - (40.0f * s + 8.0f) - 194.0f * s) / 2.0f + (40.0f * s + 8.0f);
  // Takes panel units relative to the panel's corner and turns them into screen pixels.
  auto quad = [&](float x, float y, float w, float h, int32_t piece, uint32_t colour) {
    ui_add_polys(x0 + x * s, y0 + y * s, x0 + (x + w) * s, y0 + (y + h) * s, &ui_uv_boxes[piece], colour);
  };
  num_ui_verts = 0;
  quad(0, 0, 164, 194, piece_background, white);
  tree_gradient(item, x0, y0, s);
  for (int32_t i = 0; i < count; i++) {
    const ancient_tree_node &n = list[i];
    const float cx = 13.0f + 30.0f * (float)n.column + ((n.flags & 0x80) ? 15.0f : 0.0f);
    const float cy = 30.0f + 31.0f * (float)n.row, centre = cx + 10.0f, bottom = cy + 20.0f;
    // Connectors fill the 11 units between an icon's bottom and the next row. Flag 0x04 goes
    // straight down, 0x01 left and 0x02 right. From column 2, centre 83, the left bar spans 49 to
    // 85 and so passes the centre of column 1, at 53, by 4 units, half the width of a straight
    // one.
    if (n.flags & 0x04) quad(centre - 4.0f, bottom, 8, 11, piece_plain, white);
    if (n.flags & 0x01) quad(centre + 2.0f - 36.0f, bottom, 36, 11, piece_plain, white);
    if (n.flags & 0x02) quad(centre - 2.0f, bottom, 36, 11, piece_plain, white);
    // The second byte of the flags picks the small glyph on the connector; 0 means none. 0x402
    // gives 4, so glyph_pieces[1]; 0x2003 gives 32, so glyph_pieces[8]; 0x104 gives 1, which keeps
    // the default.
    const int32_t glyph = (n.flags >> 8) & 0xFF;
    if (glyph) {
      int32_t piece = piece_glyph_default;
      if (glyph >= 2 && glyph <= 16 && glyph % 2 == 0) piece = glyph_pieces[glyph / 2 - 1];
      if (glyph == 32) piece = glyph_pieces[8];
      if (glyph == 64) piece = glyph_pieces[9];
      quad(centre - 2.0f, bottom, 4, 6, piece, white);
    }
  }
  const int32_t page = ancient_panel.ancient_panel_page;
  // An arrow is dimmed under the same conditions that make its click handler do nothing.
  quad(5, 180, 9, 9, page > 0 ? piece_left : piece_left_dimmed, white);
  quad(150, 180, 9, 9, page < ancient_panel.num_current_ancients - 1 ? piece_right : piece_right_dimmed, white);
  // With too many vertices the whole panel is dropped for this frame, icons and texts included.
  // The count is cleared so the next user of the shared vertex buffer does not inherit them.
  if (num_ui_verts > max_ancient_panel_vertices) {
    KVT_ASSERT_TEXT(false, "num_ui_verts <= max_ancient_panel_vertices");
    num_ui_verts = 0;
    return;
  }
  // The panel pieces must be copied out before the icons are added, since both are built in the
  // same vertex buffer but belong to different models.
  ui_copy_verts_to_model(ancient_panel_model, max_ancient_panel_vertices, "num_ui_verts <= max_ancient_panel_vertices");
  for (int32_t i = 0; i < count; i++) node_icon(item, ranks, list[i], i, x0, y0, s);
  ui_copy_verts_to_model(ancient_icon_model, max_ancient_icon_vertices, "num_ui_verts <= max_ancient_icon_vertices");
  panel_texts(item, player, page, x0, y0, s);
}
