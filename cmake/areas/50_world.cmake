# World grid and world creation: the tile grid, the per-tile unit lists, the view focus, world
# creation and regeneration (src/world/g_dungeon*), and the dungeon difficulty rows of the game
# start (src/game/g_loading).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_units.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_view.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_create.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_spawn.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_loading.cpp)

kvt_add_test(NAME world_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/grid_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/unit_list_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/view_focus_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/difficulty_test.cpp)
