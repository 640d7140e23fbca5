// Per-tile unit lists: placing, removing, moving across the seam, warping and transferring, and
// the start position for units off the world.
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"
#include "world_fixture.h"

namespace {

// Checks that a unit stays linked in exactly one tile list, that of the tile under its position,
// while it is placed, moved, warped, transferred and removed. The fixture clears rows 0 to 63 of
// both worlds and lays a solid row 30 in world 0. The tests then call the dungeon functions and
// compare the lists read back through listed and times_listed. Where a call is expected to fail
// one of the game's own checks, logged_asserts runs it and returns the logged text, and the lists
// are examined again afterwards.
class unit_list_test : public world_unit_test {
 protected:
  void SetUp() override {
    world_unit_test::SetUp();
    clear_rows(0, 0, 64);
    clear_rows(1, 0, 64);
    fill(0, 0, 30, irlg_width, 31, 9);  // ground of the main world at row 30
    // The start tile (100, 10) lies in cleared air, twenty rows above the ground. A unit sent here
    // is expected at y 29.9999 and not at row 10, which shows that the start position is carried
    // down to the ground.
    rlg_data.worlds[world_main].start_x = 100;
    rlg_data.worlds[world_main].start_y = 10;
  }
};

TEST_F(unit_list_test, placing_links_at_the_front_and_removing_unlinks_anywhere) {
  // The three positions differ only in their fractions, so they all fall in tile (5, 20) and share
  // one list.
  unit *a = make_unit(unit_type_monster, 0, 5.5f, 20.5f);
  unit *b = make_unit(unit_type_item, 0, 5.1f, 20.9f);
  unit *c = make_unit(unit_type_object, 0, 5.9f, 20.0f);
  for (unit *u : {a, b, c}) EXPECT_TRUE(dungeon_place_unit(u));
  EXPECT_EQ(listed(0, 5, 20), (std::vector<unit *>{c, b, a}));
  // Here b is in the middle of the list. The removals below take the head (c) and then the last
  // unit (a), so each position in the list is covered.
  dungeon_remove_unit(b);
  EXPECT_EQ(listed(0, 5, 20), (std::vector<unit *>{c, a}));
  EXPECT_EQ(b->dungeon_next, nullptr);
  dungeon_remove_unit(c);
  EXPECT_EQ(listed(0, 5, 20), (std::vector<unit *>{a}));
  std::string log = logged_asserts([&] { dungeon_remove_unit(b); });  // not on the list
  EXPECT_NE(log.find("list->dungeon_next != NULL"), std::string::npos);
  EXPECT_EQ(listed(0, 5, 20), (std::vector<unit *>{a}));
  dungeon_remove_unit(a);
  // The link is set by hand while a is on no list, to show that removal clears it without
  // following it to b.
  a->dungeon_next = b;
  dungeon_remove_unit(a);  // an empty list: only the unit's own link is cleared
  EXPECT_EQ(a->dungeon_next, nullptr);
}

TEST_F(unit_list_test, moves_wrap_at_the_seam_and_relink_only_across_tiles) {
  struct move_case {
    const char *name;
    vector2d from, by;
    float x;
    int32_t tile_x, tile_y;
  };
  // 511.9 + 0.2 = 512.1 wraps to 0.1, and 0.05 - 0.1 = -0.05 wraps to 511.95. In the third case
  // 512 - 0.00001 has no float of its own and rounds to 512, a column outside the world, so
  // 511.9999 is expected instead.
  const move_case cases[] = {
      {"right across the seam", {511.9f, 20.5f}, {0.2f, 0.0f}, 0.1f, 0, 20},
      {"left across the seam", {0.05f, 20.5f}, {-0.1f, 0.0f}, 511.95f, 511, 20},
      {"a wrap that rounds to 512", {0.0f, 20.5f}, {-0.00001f, 0.0f}, 511.9999f, 511, 20},
      {"down one row", {7.5f, 20.5f}, {0.0f, 0.7f}, 7.5f, 7, 21},
  };
  for (const move_case &c : cases) {
    SCOPED_TRACE(c.name);
    unit *u = make_unit(unit_type_monster, 0, c.from.x, c.from.y);
    ASSERT_TRUE(dungeon_place_unit(u));
    u->unwrapped_position = c.by;
    dungeon_move_unit(u);
    EXPECT_NEAR(u->position.x, c.x, 0.0001f);
    EXPECT_EQ(u->unwrapped_position.x, 0.0f);
    EXPECT_EQ(listed(0, c.tile_x, c.tile_y), (std::vector<unit *>{u}));
    // Counts the unit over all the cleared rows, so a link left behind on the old tile fails here
    // even when the new tile is right.
    EXPECT_EQ(times_listed(u, 0, 0, 64), 1);
    // The second and third cases both end on tile (511, 20). Without this removal the third would
    // find two units there.
    dungeon_remove_unit(u);
  }
  // The table's tolerance of 0.0001 would also accept 512, because the float nearest 511.9999 is
  // only about 0.00009 below it. This repeat compares exactly.
  unit *wrapped = make_unit(unit_type_monster, 0, 0.0f, 20.5f);
  wrapped->unwrapped_position = vector2d{-0.00001f, 0.0f};
  dungeon_place_unit(wrapped);
  dungeon_move_unit(wrapped);
  EXPECT_EQ(wrapped->position.x, 511.9999f);
}

TEST_F(unit_list_test, a_move_within_the_tile_keeps_the_list_order_and_clears_the_step) {
  unit *a = make_unit(unit_type_monster, 0, 9.2f, 20.2f);
  unit *b = make_unit(unit_type_monster, 0, 9.4f, 20.4f);
  dungeon_place_unit(a);
  dungeon_place_unit(b);
  // The step goes from (9.2, 20.2) to (9.7, 20.7), still inside tile (9, 20).
  a->unwrapped_position = vector2d{0.5f, 0.5f};
  // With a width of 1 the box starts half a tile left of the centre: 9.7 - 0.5 = 9.2.
  a->width = a->height = 1.0f;
  a->collision_shape = unit_collision_shape_rectangle;
  dungeon_move_unit(a);
  EXPECT_EQ(listed(0, 9, 20), (std::vector<unit *>{b, a}));  // a relink would put a first
  EXPECT_FLOAT_EQ(a->position.x, 9.7f);
  EXPECT_EQ(a->unwrapped_position.y, 0.0f);
  EXPECT_FLOAT_EQ(a->aabb.x0, 9.2f);  // the collision box was recomputed for the new position
}

TEST_F(unit_list_test, solid_tiles_off_world_positions_and_the_rebuild_flag) {
  unit *in_rock = make_unit(unit_type_monster, 0, 40.5f, 30.5f);
  std::string log = logged_asserts([&] { EXPECT_FALSE(dungeon_place_unit(in_rock)); });
  EXPECT_NE(log.find("( world_list[world_id].dungeon[y][x].flags & dbits_collide ) == 0"), std::string::npos);
  EXPECT_EQ(listed(0, 40, 30), (std::vector<unit *>{in_rock}));  // linked all the same
  // The same solid row accepts a unit with the ghost flag, so only units without it fail the
  // collision check.
  unit *ghost = make_unit(unit_type_monster, 0, 41.5f, 30.5f);
  ghost->flags |= unit_flag_ghost;
  EXPECT_TRUE(dungeon_place_unit(ghost));

  unit *lost = make_unit(unit_type_monster, 1, 10.0f, -3.0f);  // above the secret world
  EXPECT_TRUE(dungeon_place_unit(lost));
  EXPECT_EQ(lost->world_id, world_main);
  // The middle of start column 100, in the main world although the unit was made in world 1.
  EXPECT_FLOAT_EQ(lost->position.x, 100.5f);
  EXPECT_NEAR(lost->position.y, 29.9999f, 0.0002f);  // standing on the ground row 30
  EXPECT_EQ(listed(0, 100, 29), (std::vector<unit *>{lost}));

  unit *faller = make_unit(unit_type_monster, 1, 60.5f, 1951.5f);
  dungeon_place_unit(faller);
  faller->unwrapped_position = vector2d{0.0f, 1.0f};  // leaves the bottom row
  dungeon_move_unit(faller);
  EXPECT_EQ(faller->world_id, world_main);
  EXPECT_EQ(times_listed(faller, 0, 0, 64), 1);

  version_upgrade_flags.rebuild_world = true;
  unit *during_rebuild = make_unit(unit_type_monster, 0, 50.5f, 20.5f);
  EXPECT_FALSE(dungeon_place_unit(during_rebuild));
  EXPECT_TRUE(listed(0, 50, 20).empty());
}

TEST_F(unit_list_test, a_unit_of_no_type_and_a_bad_first_row_report_their_checks) {
  unit *odd = make_unit(unit_type_monster, 0, 44.5f, 20.5f);
  // num_unit_types is one past the last valid type. Unlike a unit in solid ground, this one is
  // refused and not linked at all.
  odd->unit_type = num_unit_types;
  std::string log = logged_asserts([&] { EXPECT_FALSE(dungeon_place_unit(odd)); });
  EXPECT_NE(log.find("( u->unit_type >= 0 ) && ( u->unit_type < num_unit_types )"), std::string::npos) << log;
  EXPECT_TRUE(listed(0, 44, 20).empty());
  odd->unit_type = unit_type_monster;
  const rlg_output empty{};
  // Row 5 is neither of the two first rows that the check accepts.
  log = logged_asserts([&] { dungeon_init_world_tile_data(0, &empty, 5); });
  EXPECT_NE(log.find("( start_y == 0 ) || ( start_y == zone_height )"), std::string::npos) << log;
}

TEST_F(unit_list_test, warps_and_transfers_move_the_unit_between_lists) {
  unit *u = make_unit(unit_type_npc, 0, 20.5f, 25.5f);
  dungeon_place_unit(u);
  u->unwrapped_position = vector2d{0.25f, 0.0f};
  // x is one wrap outside the world: -1.5 + 512 = 510.5, so the unit belongs to tile column 510.
  const vector2d target{-1.5f, 12.5f};
  dungeon_warp_unit(u, &target);
  EXPECT_FLOAT_EQ(u->position.x, 510.5f);
  EXPECT_EQ(u->unwrapped_position.x, 0.25f);  // a warp leaves the displacement alone
  EXPECT_EQ(listed(0, 510, 12), (std::vector<unit *>{u}));
  EXPECT_TRUE(listed(0, 20, 25).empty());

  const vector2d there{3.5f, 40.5f};
  dungeon_unit_transfer_worlds(u, &there, world_secret);
  EXPECT_EQ(u->world_id, world_secret);
  EXPECT_TRUE(listed(0, 510, 12).empty());
  EXPECT_EQ(listed(1, 3, 40), (std::vector<unit *>{u}));

  // A bad world number is rejected before the unit is unlinked, so it keeps its place in world 1.
  std::string log = logged_asserts([&] { dungeon_unit_transfer_worlds(u, &target, 3); });
  EXPECT_NE(log.find("world_id < num_worlds"), std::string::npos);
  EXPECT_EQ(listed(1, 3, 40), (std::vector<unit *>{u}));

  // 2000 - 512 = 1488, still beyond the last column. By then the unit is already off its old list.
  const vector2d far_right{2000.0f, 40.5f};  // one wrap does not bring it into the world
  log = logged_asserts([&] { dungeon_warp_unit(u, &far_right); });
  EXPECT_NE(log.find("u->position.x < (float)irlg_width"), std::string::npos);
  EXPECT_EQ(times_listed(u, 1, 0, 64), 0);  // left unlinked
}

}  // namespace
