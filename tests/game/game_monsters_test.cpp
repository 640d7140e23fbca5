// The world step's monster pass: monsters out of every view rest unless they are being deleted,
// carry buffs or may not rest; the others run their behaviour.
#include <cstring>
#include <memory>

#include "game/g_game_world.h"
#include "game_fixture.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_defs.h"
#include "units/g_units.h"

namespace {

// Builds small monster units by hand and checks which of them monster_deactivate and
// process_monsters put to rest and which run. The fixture swaps the global definition table for
// two rows, class 0 that may rest and class 1 that may not, and puts the saved table back
// afterwards. Tests link the units through type_next and read the outcome from the recorded calls.
struct GameMonsters : game_mode_test {
  monster_definition_data rows[2] = {};
  std::unique_ptr<unit> units[3];
  monster_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;

  void SetUp() override {
    game_mode_test::SetUp();
    saved_rows = monster_definitions;
    saved_count = num_monster_definitions;
    rows[0].can_deactivate = 1;
    rows[1].can_deactivate = 0;
    monster_definitions = rows;
    num_monster_definitions = 2;
  }
  // The globals must stop pointing at rows and units here, because both belong to the fixture and
  // are freed with it.
  void TearDown() override {
    monster_definitions = saved_rows;
    num_monster_definitions = saved_count;
    monster_active_list = nullptr;
    game_mode_test::TearDown();
  }
  unit *monster(int32_t i, int32_t cls, uint32_t flags, uint32_t buffs) {
    units[i] = std::make_unique<unit>();
    unit *u = units[i].get();
    memset(static_cast<void *>(u), 0, sizeof(unit));
    u->id = (uint32_t)i;
    u->unit_type = unit_type_monster;
    u->unit_class = cls;
    u->flags = unit_flag_active_list | flags;
    u->buffdebuff_list = buffs;
    // An empty emitter slot is marked by invalid_id, so the zeroes left by memset are replaced.
    for (uint32_t &e : u->emitter_ids) e = invalid_id;
    return u;
  }
};

TEST_F(GameMonsters, OnlyARestableMonsterWithoutBuffsOrDeletionRests) {
  struct rest_case {
    const char *name;
    int32_t cls;
    uint32_t flags, buffs;
    bool rests;
  };
  const rest_case cases[] = {
      {"out of view", 0, 0, invalid_id, true},
      {"flagged for deletion", 0, unit_flag_delete, invalid_id, false},
      {"carrying a buff", 0, 0, 7, false},
      {"of a class that never rests", 1, 0, invalid_id, false},
  };
  for (const rest_case &c : cases) {
    SCOPED_TRACE(c.name);
    record.calls.clear();
    unit *m = monster(0, c.cls, c.flags, c.buffs);
    EXPECT_EQ(monster_deactivate(m), c.rests);
    EXPECT_EQ(record.count("monster_add_inactive_list"), c.rests ? 1 : 0);
  }
}

TEST_F(GameMonsters, AMonsterInViewIsProcessedAndTheMarkIsCleared) {
  unit *seen = monster(0, 0, unit_flag_in_view, invalid_id);
  unit *unseen = monster(1, 0, 0, invalid_id);
  unit *busy = monster(2, 0, 0, 3);
  seen->type_next = unseen;
  unseen->type_next = busy;
  monster_active_list = seen;
  process_monsters();
  // The order follows the list: the first runs because it is in view, the second rests, and the
  // third runs out of view because its buff list is not invalid_id.
  EXPECT_EQ(record.only({"monster_process", "monster_add_inactive_list"}),
            (std::vector<std::string>{"monster_process", "monster_add_inactive_list", "monster_process"}));
  EXPECT_EQ(seen->flags & unit_flag_in_view, 0u);
  EXPECT_EQ(force_draw_monster_id, invalid_id);
}

}  // namespace
