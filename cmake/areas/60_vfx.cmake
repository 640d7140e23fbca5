# Visual effects: render particles, lightning and beams; effect particles; constant particles,
# world text, floating numbers and screen shake; emitters (src/vfx/).

# The tests choose the local player's world and the view transform through wrapped symbols
# (mangled names).
kvt_add_test(NAME vfx_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/vfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/particles_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/effects_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/numbers_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/emitters_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/emitter_rows_test.cpp)
# The emitter rows also script the emitters' draws and choose the current player.
target_link_options(vfx_tests PRIVATE
  "LINKER:--wrap=_Z19player_get_world_idv"
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z15player_get_unitv"
  "LINKER:--wrap=_Z17vro_world_to_viewjPK8vector3dP8vector2d")

# The picture test draws on the headless device through the graphics tests' fixture.
kvt_add_test(NAME vfx_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/vfx/picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(vfx_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(vfx_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib"
                    "LINKER:--wrap=_Z19player_get_world_idv")
target_compile_definitions(vfx_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

if(KVT_BENCH)
  add_executable(vfx_bench ${PROJECT_SOURCE_DIR}/bench/vfx/vfx_bench.cpp)
  target_link_libraries(vfx_bench PRIVATE kvt_game kvt_pack_writer benchmark::benchmark)
  target_compile_definitions(vfx_bench PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
endif()
