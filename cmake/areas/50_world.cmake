# World grid and world creation: the tile grid, the per-tile unit lists, the view focus, world
# creation and regeneration (src/world/g_dungeon*), and the dungeon difficulty rows of the game
# start (src/game/g_loading).

kvt_add_test(NAME world_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/grid_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/unit_list_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/view_focus_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/wake_scan_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/difficulty_test.cpp)
# The waking scan test records the lists handed to units_activate_list (the real one still runs).
target_link_options(world_tests PRIVATE "LINKER:--wrap=_Z19units_activate_listP4unit")

# Lighting and the terrain mesh, drawn through the graphics engine on the offscreen device. The
# player, sky, map, object, monster and light-line services are test doubles (wraps of their
# mangled names).
kvt_add_test(NAME world_view_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/view_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/light_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/terrain_mesh_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/terrain_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_compile_definitions(world_view_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
foreach(wrapped _Z19player_get_world_idv _Z15player_is_blindv _Z22player_has_nightvisionv
        _Z23player_can_see_infraredv _Z29environment_get_ambient_lightji _Z11ui_map_plotjiij
        _Z21object_is_tall_objectPK4unit _Z11object_drawP4unit _Z11player_drawjiiP4unitbb
        _Z29monsters_draw_force_draw_listjb _Z26dungeon_light_line_collidejPK8vector2dS1_P16collision_result)
  target_link_options(world_view_tests PRIVATE "LINKER:--wrap=${wrapped}")
endforeach()

# World creation runs on a small hand-made generator result: the generator's entries, the
# monster and object creators and the deletions are wrapped (by mangled name) and recorded.
kvt_add_test(NAME world_create_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/create_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/create_test.cpp)
target_link_options(world_create_tests PRIVATE
  "LINKER:--wrap=_Z10rlg_createP10rlg_output"
  "LINKER:--wrap=_Z12rlg_recreateP9rlg_input"
  "LINKER:--wrap=_Z16fill_rlg_resultsP10rlg_outputi"
  "LINKER:--wrap=_Z14monster_createijPK8vector2dii"
  "LINKER:--wrap=_Z10object_newij"
  "LINKER:--wrap=_Z21object_place_in_worldP4unit"
  "LINKER:--wrap=_Z24create_main_spawn_groupsi"
  "LINKER:--wrap=_Z28create_badlands_spawn_groupsi"
  "LINKER:--wrap=_Z27object_story_stand_set_pageji"
  "LINKER:--wrap=_Z11unit_deleteP4unit"
  "LINKER:--wrap=_Z25item_attempt_reset_deleteP4unit")

if(KVT_BENCH)
  add_executable(world_bench ${PROJECT_SOURCE_DIR}/bench/world/world_bench.cpp)
  target_link_libraries(world_bench PRIVATE kvt_game benchmark::benchmark)
  add_executable(world_view_bench ${PROJECT_SOURCE_DIR}/bench/world/view_bench.cpp)
  target_link_libraries(world_view_bench PRIVATE kvt_game benchmark::benchmark)
endif()

# World population on a hand-made world: monster, unique and object creation and the surface rocks
# are wrapped and recorded.
kvt_add_test(NAME world_populate_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/populate_test.cpp)
target_link_options(world_populate_tests PRIVATE
  "LINKER:--wrap=_Z14monster_createijPK8vector2dii"
  "LINKER:--wrap=_Z29monster_create_unique_in_roomiiPK8vector2djiPi"
  "LINKER:--wrap=_Z10object_newij"
  "LINKER:--wrap=_Z21object_place_in_worldP4unit"
  "LINKER:--wrap=_Z25spawn_surface_object_kindjPK8vector2d"
  "LINKER:--wrap=_Z30dungeon_spawn_roaming_monstersii"
  "LINKER:--wrap=_Z11KVT_rand_atPKci")
