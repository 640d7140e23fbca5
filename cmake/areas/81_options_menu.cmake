# Front-end options menu and its key map page (src/menus/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_menu.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_keymap.cpp)

kvt_add_test(NAME options_menu_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/options_test.cpp)
