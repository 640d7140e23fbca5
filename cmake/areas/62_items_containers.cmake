# Items: stacks, crystal sockets and vault marks, picking up, and the player's containers with
# the mouse item, the hotbar and the smaller containers (src/items, src/player).

# The container tests script the panels, messages, sounds and the player's adders: those calls
# are wrapped (by mangled name) beside the item fixture's.
kvt_add_test(NAME items_container_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_container_test.cpp)
target_link_options(items_container_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_banker_is_activev"
  "LINKER:--wrap=_Z22ui_altar_panel_is_openv"
  "LINKER:--wrap=_Z25ui_refrigerator_is_activev"
  "LINKER:--wrap=_Z18ui_vault_is_activev"
  "LINKER:--wrap=_Z26player_update_item_changesP4unit"
  "LINKER:--wrap=_Z15player_add_goldib"
  "LINKER:--wrap=_Z18player_add_composti"
  "LINKER:--wrap=_Z29player_add_to_block_inventoryiii"
  "LINKER:--wrap=_Z24item_use_identify_scrollj"
  "LINKER:--wrap=_Z25item_use_enchantment_bookj"
  "LINKER:--wrap=_Z19item_use_unbind_keyj"
  "LINKER:--wrap=_Z27character_class_get_ancientii"
  "LINKER:--wrap=_Z18item_is_consumablej"
  "LINKER:--wrap=_Z12item_consumejb"
  "LINKER:--wrap=_Z25player_add_inventory_itemjbb"
  "LINKER:--wrap=_Z26item_if_ancient_then_resetjb")
