# In-game interface framework: the window core, the frame, fonts and cursor, message lines and
# popups (src/ui/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_core.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_font.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_cursor.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_messages.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_popup.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_menu.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_boss_hp_bar.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_bars.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_hotbar.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_status.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_selection.cpp)

kvt_add_test(NAME ui_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_core_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_text_test.cpp)

# The picture test draws on the headless device through the graphics tests' fixture.
kvt_add_test(NAME ui_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

# The HUD's list menus, selection, hotbar, status and boss bar on the player fixture's world.
kvt_add_test(NAME ui_hud_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_test.cpp)
