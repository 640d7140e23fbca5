# The main road end to end: the built kvt-game driven through the menus by test keys and played
# through a recording the test writes, saved, quit and loaded again (the start-up tests' run helpers).
kvt_add_test(NAME e2e_play_tests TIMEOUT 900 SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/play_e2e_test.cpp)
target_include_directories(e2e_play_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(e2e_play_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(e2e_play_tests kvt-game kvt_test_pack)

# Damaged saves and a save cut short on the main road, in the built kvt-game.
kvt_add_test(NAME e2e_bad_saves_tests TIMEOUT 900 SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/bad_saves_e2e_test.cpp)
target_include_directories(e2e_bad_saves_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(e2e_bad_saves_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(e2e_bad_saves_tests kvt-game kvt_test_pack)

# A pack without the player's and the monsters' sheets, in the built kvt-game.
kvt_add_test(NAME e2e_missing_sheets_tests TIMEOUT 900 SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/missing_sheets_e2e_test.cpp
  LIBS kvt_pack_writer)
target_include_directories(e2e_missing_sheets_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(e2e_missing_sheets_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(e2e_missing_sheets_tests kvt-game kvt_test_pack)

# A fight played by a recording in the built kvt-game: punches, the monster's death, its gold.
kvt_add_test(NAME e2e_fight_tests TIMEOUT 900 SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/fight_e2e_test.cpp)
target_include_directories(e2e_fight_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(e2e_fight_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(e2e_fight_tests kvt-game kvt_test_pack)
