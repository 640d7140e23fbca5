# The storage panels beside the inventory (bank, account vault, refrigerator).

# The panels run on the item fixture's player; the container operations they hand clicks to, the
# targeting cursor, the item use, the vendor panel, sounds and texts are wrapped (by mangled name)
# to see what they are given.
kvt_add_test(NAME ui_storage_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_storage_test.cpp)
target_link_options(ui_storage_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z22item_cancel_cursor_usev"
  "LINKER:--wrap=_Z18ui_vendor_is_shownv"
  "LINKER:--wrap=_Z15ui_vendor_closev"
  "LINKER:--wrap=_Z19player_clicked_bankib"
  "LINKER:--wrap=_Z18player_rmb_at_bankib"
  "LINKER:--wrap=_Z28player_attempt_identify_banki"
  "LINKER:--wrap=_Z30player_attempt_composting_banki"
  "LINKER:--wrap=_Z27player_attempt_enchant_banki"
  "LINKER:--wrap=_Z26player_attempt_unbind_banki"
  "LINKER:--wrap=_Z20player_clicked_vaultib"
  "LINKER:--wrap=_Z19player_rmb_at_vaultib"
  "LINKER:--wrap=_Z31player_attempt_composting_vaulti"
  "LINKER:--wrap=_Z28player_clicked_vault_ancientii"
  "LINKER:--wrap=_Z30player_clicked_closet_cosmeticijj"
  "LINKER:--wrap=_Z24item_use_identify_scrollj"
  "LINKER:--wrap=_Z25item_use_enchantment_bookj"
  "LINKER:--wrap=_Z27player_clicked_refrigeratorib"
  "LINKER:--wrap=_Z26player_rmb_at_refrigeratorib"
  "LINKER:--wrap=_Z38player_attempt_composting_refrigeratori"
  "LINKER:--wrap=_Z16item_can_operatej"
  "LINKER:--wrap=_Z12item_operatej"
  "LINKER:--wrap=_Z27character_class_get_ancientii"
  "LINKER:--wrap=_Z45character_class_get_ancient_level_requirementi"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z27ui_font_draw_outline_stringffPK10safestringjfb")

# The inventory with the bank panel on the headless device, with a player unit of the combat
# fixture.
kvt_add_test(NAME ui_storage_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_storage_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_storage_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_storage_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_storage_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
