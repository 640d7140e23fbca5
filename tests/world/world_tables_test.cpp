// The world's small tables case by case: the three tiles that hold a room's chest, the rare
// chest's chance, and the quest objectives that placing an object marks by its class and the
// game style.
#include <vector>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "edit_fixture.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_place.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"

namespace {

class world_tables_test : public edit_test {
 protected:
  void SetUp() override {
    edit_test::SetUp();
    for (uint32_t w = 0; w < num_worlds; w++) clear_rows(w, 0, 200);
    player = make_player(1.5f, 5.0f);
    rlg_data.num_rooms = 2;
    for (int32_t i = 0; i < 2; i++) dungeon_rooms[i] = dungeon_room{};
    invaders_left = 0;
  }
  void TearDown() override {
    rlg_data.num_rooms = 0;
    edit_test::TearDown();
  }
  // Seeds the shared random source so that its next draw is `value` mod `modulus`.
  static void next_draw(int modulus, int value) {
    for (uint32_t seed = 1;; seed++) {
      KVT_native_set_seed(seed);
      if (kvt_rand() % modulus == value) {
        KVT_native_set_seed(seed);
        return;
      }
    }
  }
  unit *player = nullptr;
};

// The chest of a room at (40, 50) stands when one of (41, 51), (40, 51) and (39, 51) has a
// foreground tile or a platform flag; otherwise it falls apart.
TEST_F(world_tables_test, a_rooms_chest_stands_on_any_of_the_three_tiles_below_it) {
  enum kind { none, fore, platform_1, platform_2 };
  const struct {
    const char *what;
    int32_t dx, dy;
    kind k;
    bool falls;
  } cases[] = {
      {"nothing under it", 0, 1, none, true},
      {"ground below right", 1, 1, fore, false},
      {"ground below", 0, 1, fore, false},
      {"ground below left", -1, 1, fore, false},
      {"ground two to the right", 2, 1, fore, true},
      {"ground two to the left", -2, 1, fore, true},
      {"ground a row lower", 0, 2, fore, true},
      {"ground beside it", 1, 0, fore, true},
      {"a platform below", 0, 1, platform_1, false},
      {"the second platform below left", -1, 1, platform_2, false},
      {"a platform below right", 1, 1, platform_1, false},
      {"a platform two to the left", -2, 1, platform_2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clear_rows(0, 48, 54);
    const size_t falls_before = edit->of("object_fall").size();
    if (c.k == fore) fill(0, 40 + c.dx, 50 + c.dy, 41 + c.dx, 51 + c.dy, 9);
    if (c.k == platform_1) tile(0, 40 + c.dx, 50 + c.dy).flags |= dbits_platform;
    if (c.k == platform_2) tile(0, 40 + c.dx, 50 + c.dy).flags |= dbits_platform_2;
    dungeon_rooms[1] = dungeon_room{};
    dungeon_rooms[1].world = 0;
    dungeon_rooms[1].monsters = 1;
    dungeon_rooms[1].chest_location = ivector2d{40, 50};
    logged_asserts([] { dungeon_room_monster_killed(1); });
    EXPECT_EQ(edit->of("object_fall").size() - falls_before, c.falls ? 1u : 0u);
  }
}

// The chest is the rare one when its draw % 100 is below 10, or below 25 for a player whose
// stats carry bit 0x1000000 of the second attribute word.
TEST_F(world_tables_test, the_rare_chest_comes_below_10_or_below_25_with_the_players_bit) {
  const struct {
    uint32_t attribute2;
    int draw;
    bool rare;
  } cases[] = {{0, 0, true},          {0, 9, true},           {0, 10, false},        {0, 99, false},
               {0x1000000, 24, true}, {0x1000000, 25, false}, {0x1000000, 10, true}, {0x0800000, 10, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.attribute2 << std::dec << " draw " << c.draw);
    clear_rows(0, 48, 54);
    fill(0, 39, 51, 42, 52, 9);
    player->stats.attribute2_flags = c.attribute2;
    dungeon_rooms[1] = dungeon_room{};
    dungeon_rooms[1].world = 0;
    dungeon_rooms[1].monsters = 1;
    dungeon_rooms[1].chest_location = ivector2d{40, 50};
    const size_t before = edit->of("object_create").size();
    next_draw(100, c.draw);
    logged_asserts([] { dungeon_room_monster_killed(1); });
    const std::vector<recorded_call> made = edit->of("object_create");
    ASSERT_EQ(made.size(), before + 1);
    EXPECT_EQ(made.back().b, c.rare ? object_class_closed_rare_chest : object_class_closed_chest);
  }
  player->stats.attribute2_flags = 0;
}

// Placing an object marks an objective by its class: class 5 quest 34 bit 1 (mask 3), class 30
// bit 2 and class 32 bit 4 of quest 5 (quest 30 in styles 3 and 4, mask 7), the homestone (34)
// quest 9 bit 1 (mask 7); other classes none.
TEST_F(world_tables_test, placing_an_object_marks_its_classes_objective) {
  const struct {
    int32_t object_class, style;
    int32_t quest, bit, mask;  // quest -1: none
  } cases[] = {{5, 0, 34, 1, 3},  {5, 3, 34, 1, 3},  {30, 0, 5, 2, 7},  {30, 2, 5, 2, 7},  {30, 3, 30, 2, 7},
               {30, 4, 30, 2, 7}, {32, 0, 5, 4, 7},  {32, 1, 5, 4, 7},  {32, 4, 30, 4, 7}, {34, 0, 9, 1, 7},
               {34, 3, 9, 1, 7},  {31, 0, -1, 0, 0}, {33, 0, -1, 0, 0}, {4, 0, -1, 0, 0},  {35, 0, -1, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.object_class << " style " << c.style);
    game_style = c.style;
    unit *o = make_unit(unit_type_object, 0, 60.5f, 40.0f);
    ASSERT_NE(o, nullptr);
    o->unit_class = c.object_class;
    place_object_id[0] = o->id;
    place_selection.ok[0] = true;
    const size_t before = edit->of("mark_objective").size();
    logged_asserts([&] { dungeon_object_place_selected(player->id); });
    const std::vector<recorded_call> marks = edit->of("mark_objective");
    if (c.quest < 0) {
      EXPECT_EQ(marks.size(), before);
      continue;
    }
    ASSERT_EQ(marks.size(), before + 1);
    EXPECT_EQ(marks.back().a, c.quest);
    EXPECT_EQ(marks.back().b, c.bit);
    EXPECT_EQ(marks.back().c, c.mask);
  }
  game_style = 0;
}

}  // namespace
