# Front-end options menu and its key map page (src/menus/).

kvt_add_test(NAME options_menu_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/options_test.cpp)

# A run of kvt-game through the options menu, driven by a replayed input recording.
kvt_add_test(NAME options_menu_run_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/options_run_test.cpp
  LABELS game-run)
target_compile_definitions(options_menu_run_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(options_menu_run_tests kvt-game kvt_test_pack)
