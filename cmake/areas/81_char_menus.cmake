# Front-end menus: character slots, selection and creation (src/menus/).

kvt_add_test(NAME char_menus_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/menus/char_menus_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_slot_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_create_test.cpp)
# The fixture stands in (by mangled name) for the player sprites' look
# counts and the preview's texture upload.
target_link_options(char_menus_tests PRIVATE
  "LINKER:--wrap=_Z27plrgfx_get_num_head_choicesPK16player_look_data"
  "LINKER:--wrap=_Z26plrgfx_get_num_skin_colorsPK16player_look_data"
  "LINKER:--wrap=_Z26plrgfx_get_num_hair_colorsPK16player_look_data"
  "LINKER:--wrap=_Z27plrgfx_get_num_hair_choicesPK16player_look_data"
  "LINKER:--wrap=_Z30plrgfx_get_num_overlay_choicesPK16player_look_data"
  "LINKER:--wrap=_Z21player_update_texturePK16player_look_datab")

# The portraits drawn on the headless device through the graphics tests' fixture.
kvt_add_test(NAME char_menus_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_menus_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_slot_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_select_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(char_menus_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(char_menus_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib" "LINKER:--wrap=_Z14update_texturejPK16player_look_data")
target_compile_definitions(char_menus_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

# The built program driven by test keys through the menus (the start-up tests' run helpers).
kvt_add_test(NAME char_menus_e2e_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/menus/char_menus_e2e_test.cpp
  LABELS e2e outside-input)
target_include_directories(char_menus_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(char_menus_e2e_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(char_menus_e2e_tests kvt-game kvt_test_pack)
