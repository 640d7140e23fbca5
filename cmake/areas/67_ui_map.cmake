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
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z25player_get_magic_find_x10v"
  "LINKER:--wrap=_Z15player_uses_intv"
  "LINKER:--wrap=_Z23player_get_weapon_flagsj"
  "LINKER:--wrap=_Z25player_get_survival_flagsi"
  "LINKER:--wrap=_Z26dungeon_find_open_locationP8vector2djPKS_"
  "LINKER:--wrap=_Z28player_find_crystal_anywhereP4unitj"
  "LINKER:--wrap=_Z28player_get_dropped_item_headP4unit"
  "LINKER:--wrap=_Z24player_get_survival_rankv"
  "LINKER:--wrap=_Z28vro_texture_update_subregionjiPKj"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj")
