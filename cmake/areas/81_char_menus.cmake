# Front-end menus: character slots, selection and creation (src/menus/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_slot.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_select.cpp)
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_create.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_create_pages.cpp)
