# Monsters: the record and lists, level and stat scaling, creation and set-up, boss set-ups,
# targets and hits, death with experience and drops, and spawning.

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
