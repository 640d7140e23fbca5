# World save streams, blueprints and buildings, and object placing (src/world/g_dungeon_save,
# g_blueprint, g_dungeon_place).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_save.cpp)

kvt_add_test(NAME world_save_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/save_test.cpp)

# The world loaders on arbitrary bytes: libFuzzer needs clang (configure with CMAKE_CXX_COMPILER=clang++,
# CMAKE_BUILD_TYPE=Sanitize and CMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link). Run by hand, e.g.
#   build-fuzz/world_load_fuzz -max_total_time=300 -rss_limit_mb=4096
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(world_load_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/world_load_fuzz.cpp)
  target_link_libraries(world_load_fuzz PRIVATE kvt_game)
  target_compile_options(world_load_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(world_load_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()

# The world block written around the players' previews: the player's placing state is wrapped.
kvt_add_test(NAME world_save_preview_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/save_preview_test.cpp)
target_link_options(world_save_preview_tests PRIVATE
  "LINKER:--wrap=_Z21player_is_any_placingPK4unit"
  "LINKER:--wrap=_Z19player_get_world_idv"
  "LINKER:--wrap=_Z19player_update_placeP4unitjb")
