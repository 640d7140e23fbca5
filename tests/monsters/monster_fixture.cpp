// Shared set-up of the monster tests.
#include "monsters/monster_fixture.h"

#include <cstring>

#include "core/ec_random.h"
#include "game/g_loading.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_gfx.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"

namespace {
// The three tables live here for the whole run, and the engine's table pointers are aimed at them,
// so a change made through row() or scaling() is what the game code reads. SetUp refills them,
// which keeps one test's edits out of the next.
monster_definition_data fixture_rows[fixture_monster_classes];
monster_scaling_definition_data fixture_scaling[max_monster_level];
monster_sprite_definition_data fixture_sheets[2];

void fill_rows() {
  for (int32_t c = 0; c < fixture_monster_classes; c++) {
    monster_definition_data &r = fixture_rows[c];
    std::memset(&r, 0, sizeof r);
    r.display_string = 1000 + c;
    r.sprite_sheet = 0;
    r.gives_exp = 1;
    r.hp = 100;
    r.world_width = 0.8f;
    r.world_height = 1.5f;
    r.min_damage = 10;
    r.max_damage = 20;
    r.atk_rate = 30;
    r.speed = 1.0f;
    r.anim_speed = 1.0f;
    // Zero is a real zone, so after the memset the zone fields need -1; otherwise each class would
    // join the spawn group of zone 0.
    r.zone = -1;
    r.badlands_zone = -1;
    r.treasure = -1;
  }
  fixture_rows[fixture_plain_class].has_wand = 1;
  fixture_rows[fixture_plain_class].treasure = 5;
  fixture_rows[fixture_plain_class].drop_rate = 50;
  fixture_rows[fixture_plain_class].can_be_unique = 1;
  // Index 5 lies past the two rows of fixture_sheets, while index 1 exists but keeps an invalid
  // model id, so the two classes fail for different reasons.
  fixture_rows[fixture_no_sheet_class].sprite_sheet = 5;
  fixture_rows[fixture_no_model_class].sprite_sheet = 1;
  monster_definitions = fixture_rows;
  num_monster_definitions = fixture_monster_classes;
}

void fill_scaling() {
  for (int32_t i = 0; i < max_monster_level; i++) {
    monster_scaling_definition_data &s = fixture_scaling[i];
    std::memset(&s, 0, sizeof s);
    s.level = i + 1;
    s.monster_hp_scale = 1.0f + 0.5f * (float)i;  // level 1: 1.0, level 3: 2.0
    s.monster_dmg_scale = 1.0f + 0.1f * (float)i;
    s.armor = 10 * (i + 1);
    s.monster_hp_creative = 0.5f;
    s.monster_dmg_creative = 0.5f;
    s.xp_per_mob = 100 * (i + 1);
  }
  scaling_definitions = fixture_scaling;
  num_scaling_definitions = max_monster_level;
}

// The graphics stub: sheet 0 has its model, sheet 1 was never given one.
void fill_sheets() {
  std::memset(fixture_sheets, 0, sizeof fixture_sheets);
  // The memset leaves id 0, which would pass for a loaded resource, so the ids are set to
  // invalid_id before sheet 0 gets its model.
  for (monster_sprite_definition_data &s : fixture_sheets) s.texture_id = s.material_id = s.model_id = invalid_id;
  fixture_sheets[0].model_id = fixture_model_id;
  monster_sprite_sheet_definitions = fixture_sheets;
  num_monster_sprite_sheet_definitions = 2;
}
}  // namespace

void MonsterWorld::SetUp() {
  PlayerWorld::SetUp();
  fill_rows();
  fill_scaling();
  fill_sheets();
  monster_unique_gfx_reset();
  // Each slot gets its own model id, so a unit's model tells its slot: slot 3 gives 203.
  for (int32_t i = 0; i < max_unique_monsters; i++) unique_gfx[i].model_id = 200 + (uint32_t)i;
  world_level_range[0] = world_level_range[1] = world_level_range[2] = 20;
  ground(surface_row_top, surface_row_top + 10);
}

monster_definition_data &MonsterWorld::row(int32_t monster_class) { return fixture_rows[monster_class]; }
// Levels start at 1 and rows at 0, so level 10 is row 9 and level 0 has no row here.
monster_scaling_definition_data &MonsterWorld::scaling(int32_t level) { return fixture_scaling[level - 1]; }

unit *MonsterWorld::make(int32_t monster_class, float x, int32_t level, float y) {
  const vector2d p{x, y};
  const uint32_t id = monster_create(monster_class, world_main, &p, -1, level);
  return id == invalid_id ? nullptr : unit_from_id(id);
}

void MonsterWorld::script(const std::vector<draw_rule> &rules) {
  // Tries seeds from 1 upward; a failed rule stops the drawing for that seed. Some seed must
  // satisfy the rules, as the search has no end of its own.
  for (uint32_t seed = 1;; seed++) {
    KVT_native_set_seed(seed);
    bool ok = true;
    for (const draw_rule &r : rules) ok = ok && r(kvt_rand());
    if (ok) {
      // Checking the rules used up draws, so the seed is set again to hand the caller the same
      // sequence from its start.
      KVT_native_set_seed(seed);
      return;
    }
  }
}

int32_t MonsterWorld::live_units(int32_t type) {
  int32_t n = 0;
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == type) n++;
  return n;
}
