# The level generator (src/world/g_rlg*): the three worlds' caves, rooms, layouts and ore.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_rooms.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_ore.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_badlands.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_layout.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_layout_data.cpp)

kvt_add_test(NAME world_rlg_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world_rlg/rlg_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world_rlg/rlg_rooms_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world_rlg/rlg_layout_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/world_rlg/rlg_golden_test.cpp)

if(KVT_BENCH)
  add_executable(world_rlg_bench ${PROJECT_SOURCE_DIR}/bench/world/rlg_bench.cpp)
  target_link_libraries(world_rlg_bench PRIVATE kvt_game benchmark::benchmark)
endif()
