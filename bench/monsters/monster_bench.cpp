// Monster step: cost of one game step of 500 awake monsters of one zone (monster_process for each
// monster on the active list), walking and idling on level ground with a player out of their reach.
// Run by hand from the build folder: ./monster_bench
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_create.h"
#include "monsters/monster_defs.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

namespace {
constexpr int num_bench_monsters = 500;
// The global definition pointers are set to these arrays, so they must live as long as the
// process. Every monster here is made from row 0.
monster_definition_data rows[2];  // harness tables
monster_scaling_definition_data scaling[max_monster_level];
monster_sprite_definition_data sheets[1];
bool done = false;

void fill_tables() {
  for (monster_definition_data &r : rows) {
    std::memset(&r, 0, sizeof r);
    r.hp = 100;
    r.world_width = 0.8f;
    r.world_height = 1.5f;
    r.min_damage = 10;
    r.max_damage = 20;
    r.atk_rate = 30;
    r.atk_range = 1.0f;
    r.speed = 1.0f;
    r.anim_speed = 1.0f;
    r.zone = -1;
    r.badlands_zone = -1;
    r.treasure = -1;
    r.idle_sound = -1;
    r.attack_sound = -1;
  }
  monster_definitions = rows;
  num_monster_definitions = 2;
  for (int32_t i = 0; i < max_monster_level; i++) {
    std::memset(&scaling[i], 0, sizeof scaling[i]);
    // Row i holds level i + 1, so level 1 is at index 0. The scales of 1 leave hit points and
    // damage as the monster's row gives them.
    scaling[i].level = i + 1;
    scaling[i].monster_hp_scale = 1.0f;
    scaling[i].monster_dmg_scale = 1.0f;
  }
  scaling_definitions = scaling;
  num_scaling_definitions = max_monster_level;
  std::memset(sheets, 0, sizeof sheets);
  sheets[0].texture_id = sheets[0].material_id = invalid_id;
  sheets[0].model_id = 1;  // a stub id: the step never draws
  monster_sprite_sheet_definitions = sheets;
  num_monster_sprite_sheet_definitions = 1;
}

// Builds the world once: done is set only at the very end, so a later call returns at once after a
// success and starts over after a failure.
bool ready() {
  if (done) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !world_allocate_memory() || !init_units()) return false;
  fill_tables();
  // The floor is rows 100 to 110 across the whole width. Units stand at y 99.9999, just above its
  // top edge, so they rest on it without being inside a solid tile.
  for (int32_t y = 100; y <= 110; y++)
    for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[y][x].flags = dbits_collide;
  clients_init();
  unit *player = unit_new(unit_type_player, 0, world_main);
  player->position = vector2d{400.5f, 99.9999f};
  player->width = 1.1f;
  player->height = 2.65f;
  player->stats.hit_points = 100;
  player->flags |= unit_flag_team_good;
  player->collision_shape = unit_collision_shape_rectangle;
  // Position, size and shape are set first because the collision box is made from them, and the
  // player is placed in the dungeon only afterwards.
  unit_set_collision_box(player);
  dungeon_place_unit(player);
  team_add_to_good_guys(player);
  client[0].player_id = player->id;
  game_globals.client = &client[0];
  monsters_reset();
  for (int i = 0; i < num_bench_monsters; i++) {
    // The monsters stand at x 100.5 to 199.5, five to a place (0, 100, 200, 300 and 400 share
    // 100.5). The nearest is 201 tiles from the player at 400.5.
    const vector2d p{100.5f + (float)(i % 100), 99.9999f};
    const uint32_t id = monster_create(0, world_main, &p, -1, 10);
    unit *m = id == invalid_id ? nullptr : unit_from_id(id);
    if (!m) return false;
    monster_get_custom_data(m)->flags |= monster_flags_aggravated;
    monster_get_custom_data(m)->wander_range = 10;  // they stay in their zone
  }
  done = true;
  return true;
}

void BM_StepOfFiveHundredMonsters(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  for (auto _ : state) {
    // The next link is read after the monster's step, so a step must leave its monster on the
    // list; destroy_monsters follows once the walk is over and is part of the measured time.
    for (unit *m = monster_active_list; m; m = m->type_next) monster_process(m);
    destroy_monsters();
  }
  // Counted after the run, so the counter shows how many monsters were still active at the end; a
  // value under 500 means that the later steps did less work.
  int32_t active = 0, inactive = 0;
  monsters_count_lists(&active, &inactive);
  state.counters["monsters"] = active;
}
BENCHMARK(BM_StepOfFiveHundredMonsters);
}  // namespace

BENCHMARK_MAIN();
