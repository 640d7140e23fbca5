# The panels beside the inventory: the statistics page, the crafting strip with recipe unlocking
# and the recipe popup, and the vendor panel (src/ui).

# They run on the item fixture's player; the trade operations, the text drawing, the messages,
# the sounds and the model uploads they hand on to are wrapped (by mangled name) to be seen.
kvt_add_test(NAME ui_trade_panels_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_trade_panels_test.cpp)
target_link_options(ui_trade_panels_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z20ui_font_pixel_strlenPK10safestringf"
  "LINKER:--wrap=_Z23ui_message_add_timed_idijii"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z19ui_banker_is_activev"
  "LINKER:--wrap=_Z25ui_refrigerator_is_activev"
  "LINKER:--wrap=_Z15ui_banker_closev"
  "LINKER:--wrap=_Z21ui_refrigerator_closev"
  "LINKER:--wrap=_Z22player_attempt_sellingi"
  "LINKER:--wrap=_Z30player_attempt_ancient_sellingi"
  "LINKER:--wrap=_Z22player_attempt_buybacki"
  "LINKER:--wrap=_Z19npc_buy_vendor_itemji"
  "LINKER:--wrap=_Z23player_attempt_craftingiiiPKiS0_S0_iib"
  "LINKER:--wrap=_Z26player_get_component_counti"
  "LINKER:--wrap=_Z23player_is_nearby_objecti"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj")

# The vendor panel beside the inventory panel on the headless device, on the item fixture's player.
kvt_add_test(NAME ui_vendor_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_vendor_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_vendor_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_compile_definitions(ui_vendor_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
target_link_options(ui_vendor_picture_tests PRIVATE
  "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib"
  ${KVT_ITEM_FIXTURE_WRAPS})
