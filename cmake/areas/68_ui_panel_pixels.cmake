# The panels beside the inventory, the HUD and the in-game popups drawn by the game's own interface
# start and frame draw on the headless device, from the built test pack's sheet, font, item icons
# and tables: each icon layer, overlay, text and frame piece must change the pixels of its box.
kvt_add_test(NAME ui_panel_pixel_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ui_pixels.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_panel_pixels_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_pixels_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_front_end_pixels_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_panel_pixel_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_panel_pixel_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_panel_pixel_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11"
  KVT_GFX_PACK="${KVT_PACK}")
add_dependencies(ui_panel_pixel_tests kvt_test_pack)
