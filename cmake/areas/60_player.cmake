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
