# The map of the three worlds: pixels, icons, the window upload, the map key and its three
# presentations (src/ui).

# The map tests run on the item fixture's player with pixel buffers of their own; the texture
# upload and the model uploads are wrapped (by mangled name) to be seen.
kvt_add_test(NAME ui_map_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_map_test.cpp)
target_link_options(ui_map_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z28vro_texture_update_subregionjiPKj"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj")

# The level-up button and popup on the item fixture's player; the sounds, the drawn texts, the
# objective mark and the model uploads are wrapped (by mangled name) to be seen.
kvt_add_test(NAME ui_level_up_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_level_up_test.cpp)
target_link_options(ui_level_up_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z20ui_font_pixel_strlenPK10safestringf"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj"
  "LINKER:--wrap=_Z21mark_player_objectiveiii")

# The survival tree on the item fixture's player; the purchase is a fake that takes the point
# and sets the bit, and the sounds, texts and model uploads are wrapped (by mangled name).
kvt_add_test(NAME ui_survival_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_survival_test.cpp)
target_link_options(ui_survival_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z20ui_font_pixel_strlenPK10safestringf"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj"
  "LINKER:--wrap=_Z21mark_player_objectiveiii"
  "LINKER:--wrap=_Z25player_buy_survival_skillij"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z27ui_font_draw_outline_stringffPK10safestringjfb")

# The large map and the level-up popup on the headless device, through the graphics fixture.
kvt_add_test(NAME ui_map_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_map_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_map_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_map_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_map_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

if(KVT_BENCH)
  add_executable(ui_map_bench ${PROJECT_SOURCE_DIR}/bench/ui/map_bench.cpp)
  target_link_libraries(ui_map_bench PRIVATE kvt_game benchmark::benchmark)
endif()
