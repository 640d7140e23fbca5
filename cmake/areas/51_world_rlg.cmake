# The level generator (src/world/g_rlg*): the three worlds' caves, rooms, layouts and ore.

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
