# World changes during play: the single-tile queries, digging, tile selection and block placing,
# timed tiles, rooms and the corruption band (src/world/g_dungeon_query, _dig, _select, _timed,
# _rooms).

# The world-edit tests record what digging, placing, rooms and corruption ask of the subsystems
# around them: those calls are wrapped (by mangled name) in tests/world/edit_fixture.cpp.
kvt_add_test(NAME world_edit_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/edit_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/dig_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/select_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/rooms_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_tables_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/select_tables_test.cpp)
target_link_options(world_edit_tests PRIVATE
  "LINKER:--wrap=_Z15player_get_unitv"
  "LINKER:--wrap=_Z19player_get_world_idv"
  "LINKER:--wrap=_Z20player_get_client_idv"
  "LINKER:--wrap=_Z24player_get_survival_rankv"
  "LINKER:--wrap=_Z25player_get_survival_flagsi"
  "LINKER:--wrap=_Z24player_gain_survival_expi"
  "LINKER:--wrap=_Z29player_add_to_block_inventoryiii"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z24channel_play_at_positionjiff"
  "LINKER:--wrap=_Z11item_createjiiii"
  "LINKER:--wrap=_Z17monster_wall_fallP4unitii"
  "LINKER:--wrap=_Z12monster_fallP4unit"
  "LINKER:--wrap=_Z22object_wall_torch_fallP4unit"
  "LINKER:--wrap=_Z11object_fallP4unitb"
  "LINKER:--wrap=_Z10npc_deletej"
  "LINKER:--wrap=_Z11ui_map_plotjiij"
  "LINKER:--wrap=_Z13object_createjPK8vector2dii"
  "LINKER:--wrap=_Z9npc_spawnjPK8vector2di"
  "LINKER:--wrap=_Z14monster_createijPK8vector2dii"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z4dustjPK8vector2dijbi"
  "LINKER:--wrap=_Z13block_explodejPK8vector2d"
  "LINKER:--wrap=_Z15no_block_effectjPK8vector2dj"
  "LINKER:--wrap=_Z14bullet_explodejPK8vector2dijj"
  "LINKER:--wrap=_Z14mark_objectiveP4unitjjj"
  "LINKER:--wrap=_Z20item_get_block_classj"
  "LINKER:--wrap=_Z19player_update_placeP4unitjb"
  "LINKER:--wrap=_Z17vro_view_to_worldj9ivector2dP8vector3d"
  "LINKER:--wrap=_Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb"
  "LINKER:--wrap=_Z26floating_damage_number_addjfffjiii")

if(KVT_BENCH)
  add_executable(world_edit_bench ${PROJECT_SOURCE_DIR}/bench/world/world_edit_bench.cpp)
  target_link_libraries(world_edit_bench PRIVATE kvt_game benchmark::benchmark)
endif()
