# Player character: the player record, creation and removal, stats, the per-step update, needs,
# hits, death and restart, experience, the quest and achievement state and the player queries.

kvt_add_test(NAME player_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_create_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_stats_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_step_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_needs_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_death_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_experience_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_quest_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_upgrade_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_road_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_tables_test.cpp)

# The player's tables that read pack rows, on the built pack: the boss spawn, the monster creation,
# the message lines and the random source answer what a test sets (wrapped by mangled name).
kvt_add_test(NAME player_pack_tables_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_pack_tables_test.cpp)
target_link_options(player_pack_tables_tests PRIVATE
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z16picker_choose_atPKci"
  "LINKER:--wrap=_Z22dungeon_spawn_map_bossi"
  "LINKER:--wrap=_Z29ui_message_add_monster_msg_idii"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z24ui_message_add_timed_strPK10safestringjii"
  "LINKER:--wrap=_Z14monster_createijPK8vector2dii")
add_dependencies(player_pack_tables_tests kvt_test_pack)
