# Front-end menus: character slots, selection and creation (src/menus/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_slot.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_select.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_create.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_char_create_pages.cpp)

kvt_add_test(NAME char_menus_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/menus/char_menus_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_slot_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_create_test.cpp)
# The fixture stands in (by mangled name) for the save header reader, the player sprites' look
# counts and the preview's texture upload.
target_link_options(char_menus_tests PRIVATE
  "LINKER:--wrap=_Z11header_loadPh"
  "LINKER:--wrap=_Z27plrgfx_get_num_head_choicesPK16player_look_data"
  "LINKER:--wrap=_Z26plrgfx_get_num_skin_colorsPK16player_look_data"
  "LINKER:--wrap=_Z26plrgfx_get_num_hair_colorsPK16player_look_data"
  "LINKER:--wrap=_Z27plrgfx_get_num_hair_choicesPK16player_look_data"
  "LINKER:--wrap=_Z30plrgfx_get_num_overlay_choicesPK16player_look_data"
  "LINKER:--wrap=_Z21player_update_texturePK16player_look_datab")
