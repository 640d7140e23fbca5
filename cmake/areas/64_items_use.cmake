# Items: consuming (drinks, food, mushrooms, uniques) and reading scrolls and books with the
# identify and unbind cursors (src/items, src/player).

# The use tests record messages and sounds and script the services the item uses call outside
# the items (cooldown lengths, recipe knowledge, porting, the town transfer) and leave out the emitters and buff labels, which need the
# effect pools and the interface: those calls are
# wrapped (by mangled name) beside the item fixture's.
kvt_add_test(NAME items_use_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_use_test.cpp)
target_link_options(items_use_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z23unique_get_max_cooldownP4unit"
  "LINKER:--wrap=_Z35player_set_all_item_class_cooldownsii"
  "LINKER:--wrap=_Z23ui_has_unlocked_recipesP4uniti"
  "LINKER:--wrap=_Z17ui_unlock_recipesP4unitib"
  "LINKER:--wrap=_Z17player_is_portingv"
  "LINKER:--wrap=_Z24game_start_town_transferv"
  "LINKER:--wrap=_Z27player_set_account_town_usev"
  "LINKER:--wrap=_Z30monster_summon_halloween_dreadP4uniti"
  "LINKER:--wrap=_Z22player_cure_all_statusi"
  "LINKER:--wrap=_Z27player_attempt_dungeon_redoib"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z24add_new_buffdebuff_labelP4unitP15buffdebuff_datajj"
  "LINKER:--wrap=_Z23remove_buffdebuff_labelP4unitP15buffdebuff_datajj")
# The drinks, books, ores, weapons, rings, pets and altar conversions are also run on the built
# test pack's own rows.
add_dependencies(items_use_tests kvt_test_pack)
