# Items: the item record and lists, creation, quality and affixes, treasure tables, the kind
# builders, items in the world, the item save records, item drawing, and item names and tooltips
# (src/items).

# The item tests script the random source, the player's item services and the open-location
# search: those calls are wrapped (by mangled name) in tests/items/item_fixture.cpp, and every
# test binary built on that fixture wraps the same calls.
set(KVT_ITEM_FIXTURE_WRAPS
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z25player_get_magic_find_x10v"
  "LINKER:--wrap=_Z15player_uses_intv"
  "LINKER:--wrap=_Z23player_get_weapon_flagsj"
  "LINKER:--wrap=_Z25player_get_survival_flagsi"
  "LINKER:--wrap=_Z26dungeon_find_open_locationP8vector2djPKS_"
  "LINKER:--wrap=_Z28player_find_crystal_anywhereP4unitj"
  "LINKER:--wrap=_Z28player_get_dropped_item_headP4unit"
  "LINKER:--wrap=_Z24player_get_survival_rankv")

kvt_add_test(NAME items_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_create_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_world_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_names_test.cpp)
target_link_options(items_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS})

if(KVT_BENCH)
  add_executable(items_bench ${PROJECT_SOURCE_DIR}/bench/items/items_bench.cpp)
  target_link_libraries(items_bench PRIVATE kvt_game benchmark::benchmark)
endif()
