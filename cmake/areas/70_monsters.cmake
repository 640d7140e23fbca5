# Monsters: the record and lists, level and stat scaling, creation and set-up, boss set-ups,
# targets and hits, death with experience and drops, and spawning.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_stats.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_create.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_boss.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_hit.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_death.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_die.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_spawn.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_ai.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_ai_ranged.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_ai_dispatch.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_bosses_heart.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_bosses_boss5.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_move.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_fliers.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_pets.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_walkers.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_gfx.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_save.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_step.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_save.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_popup.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_popup.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_interact.cpp)

kvt_add_test(NAME monster_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_create_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_rules_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/npc_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/npc_interact_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_ai_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_walkers_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_gfx_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/test_hooks_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/fight_scenario_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/flier_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/pet_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_heart_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_badlands_test.cpp
  LIBS kvt_rz6)

if(KVT_BENCH)
  add_executable(monster_bench ${PROJECT_SOURCE_DIR}/bench/monsters/monster_bench.cpp)
  target_link_libraries(monster_bench PRIVATE kvt_game benchmark::benchmark)
endif()
