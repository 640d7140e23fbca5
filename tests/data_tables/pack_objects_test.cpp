// The built pack's objects: what a player sees of an object is what the pointer selects. The art
// of every object is drawn as large as its box (its world width and height: the box the pointer
// selects, that collides and that a placement needs free), so pointing at the top of the art picks
// the object, and the object sheet holds the art inside that box.
#include <vector>

#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "gfx/vro_sprite.h"
#include "ui/g_ui_selection.h"
#include "units/g_units.h"

namespace {

using pack_objects_test = built_pack_test;

TEST_F(pack_objects_test, pointing_at_the_top_of_an_objects_art_selects_it) {
  ASSERT_EQ(load_errors, "");
  ASSERT_GT(num_object_definitions, 0);
  if (!unit_hash_table) {
    ASSERT_TRUE(units_get_memory());
  }
  ASSERT_TRUE(init_units());
  for (int32_t c = 0; c < num_object_definitions; c++) {
    const object_definition_data &row = object_definitions[c];
    EXPECT_EQ(row.drawn_width, row.world_width) << "object " << c;
    EXPECT_EQ(row.drawn_height, row.world_height) << "object " << c;
    if (!row.can_select) continue;
    unit *object = object_new(c, 0);
    ASSERT_NE(object, nullptr) << "object " << c;
    object->position = vector2d{100.5f, 150.0f};
    unit_set_collision_box(object);
    // Just inside the art's top edge and its upper corners, as the drawing places the quad.
    const float top = object->position.y - row.drawn_height + 0.05f;
    const float half = row.drawn_width / 2.0f - 0.05f;
    for (float dx : {-half, 0.0f, half}) {
      unit *candidates[1] = {object};
      bool chop = false;
      EXPECT_EQ(selection_scan_point(candidates, 1, vector2d{object->position.x + dx, top}, false, &chop), object)
          << "object " << c << " at " << dx;
    }
    unit_free(object);
  }
  units_reset();
}

TEST_F(pack_objects_test, the_object_sheet_holds_each_objects_art_inside_its_box) {
  vro_rz6_init();
  const uint32_t id = vro_rz6_new_sprites("units\\objects_base.rz6");
  ASSERT_NE(id, invalid_id);
  const uint32_t *px = vro_rz6_decompress(id, 0, true);
  ASSERT_NE(px, nullptr);
  const std::vector<uint32_t> sheet(px, px + 512 * 512);
  vro_rz6_free();
  for (int32_t c = 0; c < num_object_definitions; c++) {
    const object_definition_data &row = object_definitions[c];
    ASSERT_LE(row.pixel_x + row.pixel_width, 512) << "object " << c;
    ASSERT_LE(row.pixel_y + row.pixel_height, 512) << "object " << c;
    int opaque = 0;
    for (int32_t y = row.pixel_y; y < row.pixel_y + row.pixel_height; y++)
      for (int32_t x = row.pixel_x; x < row.pixel_x + row.pixel_width; x++)
        opaque += (sheet[(size_t)y * 512 + x] >> 24) != 0;
    EXPECT_GT(opaque, 0) << "object " << c << " has no art in its box";
  }
}

}  // namespace
