# The player's movement, actions, drawing and sprite composition.

kvt_add_test(NAME player_actions_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_actions_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_move_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_actions_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_draw_test.cpp)
# The fixture stands in (by mangled name) for the world's tile queries, digging, tilling and the
# cursor's world point.
target_link_options(player_actions_tests PRIVATE
  "LINKER:--wrap=_Z25dungeon_location_is_solidjii"
  "LINKER:--wrap=_Z24dungeon_get_liquid_leveljff"
  "LINKER:--wrap=_Z11dungeon_digjiiiiiibibi"
  "LINKER:--wrap=_Z26dungeon_block_dig_selectedjiiibibj"
  "LINKER:--wrap=_Z25dungeon_block_select_tillj"
  "LINKER:--wrap=_Z27dungeon_block_till_selectedj"
  "LINKER:--wrap=_Z17vro_view_to_worldj9ivector2dP8vector3d")

kvt_add_test(NAME player_gfx_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_gfx_test.cpp
  LIBS kvt_rz6)

kvt_add_test(NAME player_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/player/player_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(player_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
# As the graphics tests: the fixture records the texts of failed assertions on their way.
target_link_options(player_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(player_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

if(KVT_BENCH)
  add_executable(player_actions_bench ${PROJECT_SOURCE_DIR}/bench/player/player_actions_bench.cpp)
  target_link_libraries(player_actions_bench PRIVATE kvt_game benchmark::benchmark)
endif()
