# Items: enchanting with books, the unique and special cooldowns, the altar's weapon, armour and
# crystal transformations, and operating items (src/items). The random source, messages, sounds,
# the area dig, quest objectives, the player's nearby mounds, room, adders, survival experience and objectives are wrapped (by
# mangled name) beside the item fixture's services.
kvt_add_test(NAME items_enchant_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_enchant_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_operate_test.cpp)
target_link_options(items_enchant_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z15dungeon_aoe_digjiiPK10unit_statsii"
  "LINKER:--wrap=_Z14mark_objectiveP4unitjjj"
  "LINKER:--wrap=_Z23player_is_nearby_objecti"
  "LINKER:--wrap=_Z25player_get_closest_nearbyi"
  "LINKER:--wrap=_Z26player_has_inventory_spaceii"
  "LINKER:--wrap=_Z25player_add_inventory_itemjbb"
  "LINKER:--wrap=_Z12can_use_itemP4unitS0_Pi"
  "LINKER:--wrap=_Z24player_gain_survival_expi"
  "LINKER:--wrap=_Z21mark_player_objectiveiii"
  "LINKER:--wrap=_Z22object_fertilize_moundji")
