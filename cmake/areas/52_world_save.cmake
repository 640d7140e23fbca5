# World save streams, blueprints and buildings, and object placing (src/world/g_dungeon_save,
# g_blueprint, g_dungeon_place).

# The damaged-block table builds a world for each of its cases: minutes under the sanitizers on a
# loaded machine, hence the longer limit.
kvt_add_test(NAME world_save_tests TIMEOUT 900 SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/save_test.cpp)

# The world block written around the players' previews: the player's world and per-step placing
# are wrapped.
kvt_add_test(NAME world_save_preview_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/save_preview_test.cpp)
target_link_options(world_save_preview_tests PRIVATE
  "LINKER:--wrap=_Z19player_get_world_idv"
  "LINKER:--wrap=_Z19player_update_placeP4unitjb")

# Blueprints and object placing: the item, object, player, collision and deletion services they
# call are wrapped and recorded.
kvt_add_test(NAME world_blueprint_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/blueprint_test.cpp)
target_link_options(world_blueprint_tests PRIVATE
  "LINKER:--wrap=_Z19item_get_blueprintsjPPKiS1_S1_"
  "LINKER:--wrap=_Z23item_get_blueprint_typej"
  "LINKER:--wrap=_Z25player_get_building_counti"
  "LINKER:--wrap=_Z14object_is_doorPK4unit"
  "LINKER:--wrap=_Z15object_is_torchPK4unit"
  "LINKER:--wrap=_Z23object_is_floor_placingPK4unit"
  "LINKER:--wrap=_Z24object_change_torch_typeP4uniti"
  "LINKER:--wrap=_Z23object_is_building_savePK4unit"
  "LINKER:--wrap=_Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb"
  "LINKER:--wrap=_Z13object_deleteP4unit"
  "LINKER:--wrap=_Z11unit_deleteP4unit"
  "LINKER:--wrap=_Z9unit_fallP4unitb"
  "LINKER:--wrap=_Z22npc_is_building_pickupPK4unit"
  "LINKER:--wrap=_Z8item_newjiiiii"
  "LINKER:--wrap=_Z11item_deleteP4unit"
  "LINKER:--wrap=_Z16get_block_selectjP9ivector2df"
  "LINKER:--wrap=_Z21item_get_object_classj"
  "LINKER:--wrap=_Z10object_newij"
  "LINKER:--wrap=_Z21object_place_in_worldP4unit"
  "LINKER:--wrap=_Z29item_class_get_blueprint_typei")

if(KVT_BENCH)
  add_executable(world_save_bench ${PROJECT_SOURCE_DIR}/bench/world/world_save_bench.cpp)
  target_link_libraries(world_save_bench PRIVATE kvt_game benchmark::benchmark)
endif()

# The built program: a new character's new world saved from the pause menu (the start-up tests'
# run helpers).
kvt_add_test(NAME world_save_e2e_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/new_world_save_e2e_test.cpp
  TIMEOUT 1500 LABELS e2e)
target_include_directories(world_save_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(world_save_e2e_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(world_save_e2e_tests kvt-game kvt_test_pack)
