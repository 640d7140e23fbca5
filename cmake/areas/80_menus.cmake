# Front-end menus: the shared menu frame and the screens before a game (src/menus/).

kvt_add_test(NAME menu_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/menu_frame_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/account_test.cpp)

kvt_add_test(NAME menu_run_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/menu_run_test.cpp
  LABELS game-run FILTER "*-MenuStart.ADamagedAccountFileIsKeptAsideAtStartUp")
kvt_discover_tests(menu_run_tests FILTER "MenuStart.ADamagedAccountFileIsKeptAsideAtStartUp"
  LABELS game-run outside-input)
target_compile_definitions(menu_run_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(menu_run_tests kvt-game kvt_test_pack)
