# The player's economy: currencies and vendor trades, recipes and crafting, buildings, scrolls and
# the block inventory. The tests run on the item fixture with the real
# currency adders; messages, sounds, digging, object placing and the draws are wrapped.
kvt_add_test(NAME player_economy_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_economy_test.cpp)
target_link_options(player_economy_tests PRIVATE
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z15player_uses_intv"
  "LINKER:--wrap=_Z23player_get_weapon_flagsj"
  "LINKER:--wrap=_Z25player_get_survival_flagsi"
  "LINKER:--wrap=_Z26dungeon_find_open_locationP8vector2djPKS_"
  "LINKER:--wrap=_Z28player_find_crystal_anywhereP4unitj"
  "LINKER:--wrap=_Z28player_get_dropped_item_headP4unit"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z11dungeon_digjiiiiiibibi"
  "LINKER:--wrap=_Z31player_calculate_min_max_damageP4unitPiS1_i"
  "LINKER:--wrap=_Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i"
  "LINKER:--wrap=_Z27dungeon_object_select_placejjb"
  "LINKER:--wrap=_Z29dungeon_object_place_selectedj")
