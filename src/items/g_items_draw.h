// Item drawing: the vertices of the items of the current view (icon, outline and name) and their
// hand-over to the items' model.
//
// Use: item_draw(item, show_name) for each item in view; items_verticies_to_model() once a view.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;

constexpr int max_item_verts = 6144;  // vertices of one view's items (1024 quads)
constexpr int max_item_name_boxes = 32;

extern int32_t num_item_verts;
extern int32_t num_item_name_boxes;

// One vertex of the items' model: position, depth, icon-sheet coordinates, texture factor, colour.
struct item_vertex {
  float x, y, depth, u, v, factor;
  uint32_t colour;
};
static_assert(sizeof(item_vertex) == 28);
extern item_vertex item_verts[max_item_verts];    // the current view's item vertices
extern box item_name_boxes[max_item_name_boxes];  // window rectangles of the names drawn so far

// Builds the item's vertices in the current view (icon, outline; name when asked).
void item_draw(unit *item, bool show_name);
// Hands the view's item vertices to the items' model.
void items_verticies_to_model();
