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
  ${PROJECT_SOURCE_DIR}/tests/monsters/npc_watcher_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_ai_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_walkers_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_gfx_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/test_hooks_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/fight_scenario_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/flier_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/pet_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_heart_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_badlands_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_records.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_palette_record.cpp
  LIBS kvt_rz6)
# The boss and walker tests read the sounds played at a world position (recorded, then played),
# and the graphics tests the palettes the sheets are refilled with (recorded only).
target_link_options(monster_tests PRIVATE "LINKER:--wrap=_Z24channel_play_at_positionjiff"
  "LINKER:--wrap=_Z47vro_texture_update_monster_texture_with_palettejPKcPKj")

# The death and status rules pinned by their constants: the random source is scripted and the
# treasure picks, item creation, missiles, gore and status damage are recorded (wrapped by mangled
# name); the missiles, items and damage are not made.
kvt_add_test(NAME monster_tables_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_tables_test.cpp
  LIBS kvt_rz6)
target_link_options(monster_tables_tests PRIVATE
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z13treasure_pickji"
  "LINKER:--wrap=_Z11item_createjiiii"
  "LINKER:--wrap=_Z8item_newjiiiii"
  "LINKER:--wrap=_Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i"
  "LINKER:--wrap=_Z4gorejPK8vector2diPKj"
  "LINKER:--wrap=_Z25unit_take_poisoned_damageji"
  "LINKER:--wrap=_Z24unit_take_on_fire_damageji"
  "LINKER:--wrap=_Z26unit_take_lightning_damageji"
  "LINKER:--wrap=_Z25unit_take_bleeding_damageji"
  "LINKER:--wrap=_Z24channel_play_at_positionjiff")

if(KVT_BENCH)
  add_executable(monster_bench ${PROJECT_SOURCE_DIR}/bench/monsters/monster_bench.cpp)
  target_link_libraries(monster_bench PRIVATE kvt_game benchmark::benchmark)
endif()
