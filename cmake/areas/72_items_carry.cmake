# Items a character carries, played through the real item, player, save and world code: the stats
# of worn items, carried items in the character file, a new world, the crystals of vault items,
# damaged item records and placing the object of an item.
kvt_add_test(NAME item_carry_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_carry_test.cpp)
# The ring rows are checked on the built test pack.
add_dependencies(item_carry_tests kvt_test_pack)
