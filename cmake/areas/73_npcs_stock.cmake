# Monsters: the town vendors' stock lists and purchases, and the farm animals' produce
# (src/monsters).

# The stock tests run on the item fixture (its items table and scripted random source) and script
# the sounds, the produce markers, the vendor panel, the recipe groups and the town file check:
# those calls are wrapped (by mangled name) beside the item fixture's.
kvt_add_test(NAME npcs_stock_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/npc_stock_test.cpp)
target_link_options(npcs_stock_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z24channel_play_at_positionjiff"
  "LINKER:--wrap=_Z18channel_is_playingi"
  "LINKER:--wrap=_Z24constant_particle_createj8vector2dfi"
  "LINKER:--wrap=_Z32constant_particle_set_texture_idji"
  "LINKER:--wrap=_Z21constant_particle_endj"
  "LINKER:--wrap=_Z18particle_set_depthjf"
  "LINKER:--wrap=_Z14emitter_createjiffi"
  "LINKER:--wrap=_Z18ui_vendor_is_shownv"
  "LINKER:--wrap=_Z23ui_has_unlocked_recipesP4uniti"
  "LINKER:--wrap=_Z19game_town_file_okayv")
