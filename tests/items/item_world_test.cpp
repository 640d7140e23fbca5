// Items in the world: placing, falling and bouncing, decay, the step over the active list,
// queries and drawing.
#include <cmath>
#include <string>

#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_draw.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "support/assert_log.h"
#include "units/g_client.h"

namespace {

using ItemInWorld = ItemWorld;

// The y axis grows downwards, so this point is three units above the floor and an item placed here
// has to fall before it can land.
constexpr vector2d drop_at{100.5f, floor_row - 3.0f};

// Placing draws the throw's direction and speed, so a test that needs a known path calls script()
// first. The check on placing does not stop the test, and the id comes back even when placing
// fails.
uint32_t placed(int32_t item_class, vector2d at = drop_at, bool never_decay = false) {
  const uint32_t id = item_new(world_main, item_class, 10, 0, 1, 0);
  EXPECT_TRUE(item_place_in_dungeon(id, &at, never_decay));
  return id;
}

TEST_F(ItemInWorld, PlacingThrowsTheItemFromTwoDraws) {
  struct throw_case {
    int direction_draw, speed_draw;
    float forces_x, speed;
  };
  // A direction draw below 50 throws left and one from 50 up throws right, hence the pair 49 and
  // 50. The speed is 0.01 plus 0.000004 for each unit of the second draw: 5000 gives 0.01 + 0.02 =
  // 0.03, and 9999 gives 0.049996, just short of 0.05.
  const throw_case cases[] = {{49, 0, -1.0f, 0.01f}, {50, 5000, 1.0f, 0.03f}, {99, 9999, 1.0f, 0.049996f}};
  for (const throw_case &c : cases) {
    // Each case needs a new item, because one that is already in a world is refused. The three
    // items stay on the active list, which the count after the loop relies on.
    const uint32_t id = item_new(world_main, 31, 10, 0, 1, 0);
    script({c.direction_draw, c.speed_draw});
    ASSERT_TRUE(item_place_in_dungeon(id, &drop_at, false));
    const unit *u = unit_of(id);
    EXPECT_EQ(services.draws, 2);
    EXPECT_EQ(u->forces.x, c.forces_x);
    EXPECT_NEAR(u->facing.x, c.speed, 1e-6f);
    EXPECT_EQ(u->facing.y, -0.2f);
    EXPECT_TRUE(u->flags & unit_flag_airborne);
    EXPECT_TRUE(u->flags & unit_flag_active_list);
    EXPECT_EQ(record(id)->in_world, 1);
    EXPECT_EQ(record(id)->spawn_life, 30);
  }
  EXPECT_EQ(num_active_items, 3);
  const std::string log = logged_asserts([&] {
    const uint32_t id = placed(31);
    EXPECT_FALSE(item_place_in_dungeon(id, &drop_at, false));  // already in a world
  });
  EXPECT_NE(log.find("icd->in_world == false"), std::string::npos);
}

TEST_F(ItemInWorld, ItemOnFlatGroundRestsAfterItsFifthLanding) {
  script({60, 0});  // straight to the right at the lowest speed
  const uint32_t id = placed(31);
  unit *u = unit_of(id);
  int32_t steps = 0;
  const int32_t landings = run_until_rest(u, 1000, &steps);
  EXPECT_EQ(landings, 5);
  EXPECT_EQ(record(id)->bounces, 5);
  EXPECT_EQ(u->facing.x, 0.0f);
  EXPECT_EQ(u->facing.y, 0.0f);
  EXPECT_NEAR(u->position.y, floor_row, 0.01f);
  EXPECT_GT(u->position.x, drop_at.x);
  // At rest nothing moves, even when the ground goes away.
  const vector2d rest = u->position;
  process_items();
  EXPECT_EQ(u->position.x, rest.x);
  EXPECT_EQ(u->position.y, rest.y);
}

TEST_F(ItemInWorld, AnItemFindingItselfOnTheGroundRestsAtOnce) {
  const uint32_t id = placed(31, {100.5f, floor_row - 0.0001f});
  unit *u = unit_of(id);
  // Placing has set the airborne flag. It must be cleared here, or the step would treat the item
  // as still falling instead of finding it on the ground.
  u->flags &= ~unit_flag_airborne;
  u->facing.y = -0.009f;  // the step's gravity brings it to 0.001: still on the floor
  process_items();
  // One step takes the count straight to 5, the same value an item has after coming to rest
  // through five landings.
  EXPECT_EQ(record(id)->bounces, 5);
}

TEST_F(ItemInWorld, ACeilingStopsTheRiseWithoutALanding) {
  tiles(95, 97, 105, 97, dbits_collide);  // a ceiling just above the drop
  script({60, 0});
  const uint32_t id = placed(31, {100.5f, floor_row - 1.05f});
  unit *u = unit_of(id);
  // The throw starts upwards at 0.2 a step, more than the gap below the ceiling, so the first step
  // already hits it. The hit ends the rise but leaves the item airborne with no bounce counted, so
  // the fall that follows still has its landings to come.
  process_items();
  EXPECT_EQ(u->facing.y, 0.0f);
  EXPECT_TRUE(u->flags & unit_flag_airborne);
  EXPECT_EQ(record(id)->bounces, 0);
  int32_t steps = 0;
  EXPECT_GE(run_until_rest(u, 1000, &steps), 1);
  EXPECT_NEAR(u->position.y, floor_row, 0.01f);
}

TEST_F(ItemInWorld, DecayAtExactlyTheLifetime) {
  struct decay_case {
    int32_t item_class;
    bool never_decay;
    int32_t lifetime;  // 0: never
  };
  // The never_decay argument keeps a class 31 item that would otherwise last 36000 steps. Class
  // 600 does not decay even though the argument is false.
  const decay_case cases[] = {{31, false, 36000}, {30, false, 18000}, {31, true, 0}, {600, false, 0}};
  for (const decay_case &c : cases) {
    const uint32_t id = placed(c.item_class, drop_at, c.never_decay);
    unit *u = unit_of(id);
    // Items without a lifetime run for 40000 steps, beyond the longest lifetime in the table.
    const int32_t limit = c.lifetime ? c.lifetime : 40000;
    // Runs one step fewer than the limit: for 36000 this is 35999 steps with the item still there,
    // and the single step after the check must be the one that flags it.
    for (int32_t step = 1; step < limit; step++) process_items();
    EXPECT_FALSE(u->flags & unit_flag_delete) << c.item_class;
    process_items();
    EXPECT_EQ((u->flags & unit_flag_delete) != 0, c.lifetime != 0) << c.item_class;
    destroy_items();
    // An item that did not decay carries no delete flag, so it is freed by hand before the next
    // case.
    if (!c.lifetime) item_force_free(id);
  }
}

TEST_F(ItemInWorld, StraightOreDropAndCooldownsOnTheActiveList) {
  // Must be set before the ore is placed, since the placing itself reacts to it: the bounce count
  // starts at 3 instead of 0 and there is no sideways throw.
  services.survival_flags[0] = 0x00800000;
  const uint32_t ore = placed(31);
  EXPECT_EQ(record(ore)->bounces, 3);
  EXPECT_EQ(unit_of(ore)->forces.x, 0.0f);
  const uint32_t ancient = item_new(world_main, 600, 10, 0, 1, 0);  // ancients stay active in a container
  record(ancient)->cooldown_ticks = 2;
  process_items();
  process_items();
  // The cooldown of 2 is used up after two steps. The third shows that it stops at 0 and does not
  // run on to -1.
  process_items();
  EXPECT_EQ(record(ancient)->cooldown_ticks, 0);
}

TEST_F(ItemInWorld, PlacingInsideAWallFindsTheNearestOpenSpotOrDeletesANewItem) {
  // Fills a solid block around the target point, so the item's box cannot fit where it is asked to
  // go.
  tiles(90, 90, 110, 99, dbits_collide);
  const uint32_t id = item_new(world_main, 31, 10, 0, 1, 0);
  const vector2d inside{100.5f, 95.0f};
  bool ok = false;
  const std::string log = logged_asserts([&] { ok = item_place_in_dungeon(id, &inside, false); });
  // The blocked spot is reported by an assert even though the placing then succeeds somewhere
  // else.
  EXPECT_NE(log.find("okay == boxcollide_hit_none"), std::string::npos);
  EXPECT_TRUE(ok);
  EXPECT_EQ(record(id)->in_world, 1);
  EXPECT_EQ(dungeon_test_box_area(world_main, &unit_of(id)->position, 0.9f, 0.9f, dbits_collide), 0u);
  // No open spot anywhere: the new item, held by no player, is deleted; one a player holds stays.
  services.no_open_location = true;
  const uint32_t held = item_new(world_main, 31, 10, 0, 1, 0);
  // The player id is the only difference between this item and the one called stuck, and it
  // decides whether a failed placing deletes the item.
  record(held)->player_id = player->id;
  logged_asserts([&] { EXPECT_FALSE(item_place_in_dungeon(held, &inside, false)); });
  EXPECT_FALSE(unit_of(held)->flags & unit_flag_delete);
  const uint32_t stuck = item_new(world_main, 31, 10, 0, 1, 0);
  logged_asserts([&] { EXPECT_FALSE(item_place_in_dungeon(stuck, &inside, false)); });
  EXPECT_TRUE(unit_of(stuck)->flags & unit_flag_delete);
  EXPECT_EQ(record(stuck)->in_world, 0);
}

TEST_F(ItemInWorld, ABadUnitOnTheActiveListIsTakenOffAndTheStepGoesOn) {
  const uint32_t a = placed(31), b = placed(31);
  unit *bad = unit_of(b);
  bad->flags &= ~unit_flag_active_list;  // corrupt: on the list without its flag
  const int32_t before = record(a)->on_ground_count;
  const std::string log = logged_asserts([&] { process_items(); });
  EXPECT_NE(log.find("item->flags & unit_flag_active_list"), std::string::npos);
  EXPECT_EQ(record(a)->on_ground_count, before + 1);  // the rest of the list still ran
  EXPECT_EQ(num_active_items, 1);
  EXPECT_EQ(item_active_list, unit_of(a));
  EXPECT_EQ(num_inactive_items, 1);  // still on exactly one list
  // A second step without any repair shows that the list was left in working order.
  process_items();
  EXPECT_EQ(record(a)->on_ground_count, before + 2);
}

TEST_F(ItemInWorld, ListsUnlinkTheHeadAndTheOnlyItem) {
  unit *x = unit_of(item_new(world_main, 31, 1, 0, 1, 0));
  unit *y = unit_of(item_new(world_main, 31, 1, 0, 1, 0));
  EXPECT_EQ(item_inactive_list, y);
  // y was created last and is therefore the head. Taking it off must move the head to x and also
  // clear x's back link, which would otherwise still point at y.
  item_remove_inactive_list(y);
  EXPECT_EQ(item_inactive_list, x);
  EXPECT_EQ(x->type_previous, nullptr);
  item_remove_inactive_list(x);
  EXPECT_EQ(item_inactive_list, nullptr);
  EXPECT_EQ(num_inactive_items, 0);
  // x is on neither list by now, so removing it from the active list must trip the flag check.
  const std::string log = logged_asserts([&] { item_remove_active_list(x); });
  EXPECT_NE(log.find("item->flags & unit_flag_active_list"), std::string::npos);
  // The removals left both units on no list, so they are put back.
  item_add_inactive_list(x), item_add_inactive_list(y);
}

TEST_F(ItemInWorld, DroppedListLinksStartEmptyAndUnitZeroIsARealId) {
  const uint32_t id = item_new(world_main, 31, 1, 0, 1, 0);
  // The end of the chain is invalid_id and not 0, because 0 is a usable unit id. A walk that
  // stopped at 0 would lose that item and those behind it.
  EXPECT_EQ(item_get_dropped_next(id), invalid_id);
  record(id)->next_dropped = 0;  // slot 0 is a unit like any other
  EXPECT_EQ(item_get_dropped_next(id), 0u);
}

TEST_F(ItemInWorld, LostItemsAreBroughtToTheTownAndACycleEndsTheWalk) {
  const uint32_t a = placed(31);
  const uint32_t b = item_new(world_main, 31, 10, 0, 1, 0);  // lost in a container, not in a world
  item_mark_player_dropped(player, a, 2);
  item_mark_player_dropped(player, b, 3);
  EXPECT_EQ(record(a)->original_slot, 2);
  EXPECT_EQ(record(a)->dropper_id, player->id);
  EXPECT_EQ(item_get_dropped_next(b), a);  // the player's list: the latest drop first
  EXPECT_EQ(item_get_dropped_next(a), invalid_id);
  services.dropped_head = b;
  const vector2d town{30.5f, floor_row - 0.01f};
  // Starts the count of draws afresh, so the 4 below covers just the two throws in town.
  script({});
  items_retrieve_player_dropped(&town);
  EXPECT_EQ(services.draws, 4);  // two throws
  for (uint32_t id : {a, b}) {
    EXPECT_EQ(record(id)->in_world, 1);
    EXPECT_EQ(unit_of(id)->world_id, (uint32_t)world_main);
    EXPECT_EQ(unit_of(id)->position.x, town.x);
    EXPECT_EQ(record(id)->spawn_life, 30);
  }
  // b already links to a, so this closes the loop b, a, b. The walk can then end only through its
  // limit on hops.
  item_set_dropped_next(a, b);  // a damaged list that loops
  const std::string log = logged_asserts([&] { items_retrieve_player_dropped(&town); });
  EXPECT_NE(log.find("hops < max_units"), std::string::npos);
}

TEST_F(ItemInWorld, QueriesOnTheRow) {
  const uint32_t id = item_new(world_main, 300, 1, 0, 1, 0);
  EXPECT_EQ(item_handedness(invalid_id), 1);
  row(802).handed = 2;
  const uint32_t usable = item_new(world_main, 802, 1, 0, 1, 0);
  record(usable)->identified = 0;
  EXPECT_EQ(item_handedness(usable), 0);  // an unidentified usable unique
  record(usable)->identified = 1;
  EXPECT_EQ(item_handedness(usable), 2);
  EXPECT_EQ(item_get_class(id), 300);
  EXPECT_FALSE(item_is_class(invalid_id, 300));
  // The icons form a grid of 32 by 32 cells. 1023 is 31 * 32 + 31, so column 31 starts at 31/32
  // and row 31 ends at 1. Icon 1024 is one past the last cell and yields null with an assert.
  const box *icon = item_class_get_icon_uvs(300);  // icon 1023: the bottom-right cell
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->x0, 31.0f / 32.0f);
  EXPECT_EQ(icon->y1, 1.0f);
  row(31).icon = 1024;
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_class_get_icon_uvs(31), nullptr); }), "");
  uint32_t tint = 0;
  record(id)->cooldown_ticks = -1;
  item_get_icon_uvs(id, &tint);
  EXPECT_EQ(tint, 0xFF8B490Eu);
  struct colour_case {
    int32_t quality, slot;
    uint32_t colour;
  };
  // The first two rows share quality 0 and differ only in slot, so the colour cannot be taken from
  // the quality alone.
  const colour_case colours[] = {{0, 9, 0xFFFFFFFF}, {0, 8, 0xFF00FFAF}, {16, 7, 0xFF00FFFF}, {5, 0, 0xFFE87A17}};
  for (const colour_case &c : colours) {
    row(31).slot = c.slot;
    item_custom_data icd{};
    icd.item_quality = c.quality;
    EXPECT_EQ(get_quality_color(31, &icd), c.colour) << c.quality << " " << c.slot;
  }
  row(31).slot = 0;
  EXPECT_TRUE(item_class_is_seed(55));
  row(55).season_flags = 0;
  EXPECT_TRUE(item_class_is_seed(55));
}

TEST_F(ItemInWorld, DeliveryMissilesOfWandsAndStaffs) {
  services.weapon_flags = weapon_type_wand;
  script({0, 30000, 0});
  const uint32_t id = item_new(world_main, 161, 10, 0, 1, 0);
  unit *u = unit_of(id);
  struct missile_case {
    int32_t delivery, damage_type, missile;
    uint32_t flags;
  };
  // With delivery 4 the flags stay 6 for both damage types while the missile changes, and -1 means
  // there is none.
  const missile_case cases[] = {{4, 6, -1, 6}, {4, 2, 16, 6}, {0, 3, 5, 0}, {1, 2, 10, 64}, {7, 5, 7, 32}};
  for (const missile_case &c : cases) {
    record(id)->weapon_delivery_type = c.delivery;
    u->stats.damage_type = c.damage_type;
    int32_t missile = 0;
    // No case expects 99, nor 0 for the missile, so an output the call failed to write would show
    // up.
    uint32_t flags = 99;
    item_get_delivery_missile_info(id, &missile, &flags, 0);
    EXPECT_EQ(missile, c.missile) << c.delivery << " " << c.damage_type;
    EXPECT_EQ(flags, c.flags) << c.delivery << " " << c.damage_type;
  }
}

TEST_F(ItemInWorld, DrawingAddsAQuadAndAnOutlineWhileSelected) {
  const uint32_t id = placed(31);
  unit *u = unit_of(id);
  num_item_verts = 0;
  item_draw(u, false);
  EXPECT_EQ(num_item_verts, 6);
  EXPECT_EQ(item_verts[0].depth, 0.25f);
  EXPECT_EQ(item_verts[1].y, u->position.y);
  u->client_flags[0] |= client_flag_selected;
  num_item_verts = 0;
  item_draw(u, false);
  // The item's own quad takes 6 vertices and the outline four more quads: 6 + 24 = 30. The outline
  // is written first, so vertex 0 carries its colour.
  EXPECT_EQ(num_item_verts, 30);
  EXPECT_EQ(item_verts[0].colour, 0xFF600000u);  // out of reach
  // Leaves room for exactly one quad. The selected flag is cleared next so that each draw adds 6
  // vertices and not 30: the first fills the buffer and the second must leave the count alone.
  num_item_verts = max_item_verts - 6;
  u->client_flags[0] = 0;
  item_draw(u, false);
  item_draw(u, false);  // the 1025th quad is dropped
  EXPECT_EQ(num_item_verts, max_item_verts);
  num_item_verts = 0;
}

}  // namespace
