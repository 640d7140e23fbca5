# Front-end options menu and its key map page (src/menus/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_menu.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_options_keymap.cpp)
