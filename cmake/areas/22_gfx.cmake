# Graphics: the drawing device over OpenGL (port/), its built-in programs, presenting and
# screenshots, textures, materials and models (src/gfx/), and the pack's shader files.

# The pack's shader files: copied under shaders/dx11 of the pack folder.
file(GLOB KVT_GFX_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/shaders/dx11/*.vso
     ${CMAKE_SOURCE_DIR}/data/shaders/dx11/*.pso)
set(KVT_GFX_SHADER_STAMP ${CMAKE_BINARY_DIR}/stamps/gfx_shaders.stamp)
add_custom_command(OUTPUT ${KVT_GFX_SHADER_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KVT_PACK_ROOT}/shaders/dx11
  COMMAND ${CMAKE_COMMAND} -E copy ${KVT_GFX_SHADER_FILES} ${KVT_PACK_ROOT}/shaders/dx11/
  COMMAND ${CMAKE_COMMAND} -E touch ${KVT_GFX_SHADER_STAMP}
  DEPENDS ${KVT_GFX_SHADER_FILES}
  COMMENT "Pack: shader files")
kvt_pack_add_step(${KVT_GFX_SHADER_STAMP})

kvt_add_test(NAME gfx_tests SOURCES
  tests/gfx/gfx_fixture.cpp
  tests/gfx/gl_device_test.cpp
  tests/gfx/present_test.cpp
  tests/gfx/compose_test.cpp
  tests/gfx/scene_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
# The present tests stand in (by mangled name) for the platform's picture gate and the session's virtual size;
# the fixture records the texts of failed assertions on their way to the reporter.
target_link_options(gfx_tests PRIVATE "LINKER:--wrap=_Z23KVT_native_hide_picturev"
                    "LINKER:--wrap=_Z22KVT_input_virtual_sizePiS_"
                    "LINKER:--wrap=_Z19KVT_input_letterboxiiPiS_S_S_"
                    "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(gfx_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

# The converter of the screenshots to PNG (tools/bmp_to_png.py, used by tools/screenshots.sh).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME gfx.bmp_to_png COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/gfx/bmp_to_png_selftest.py
                                       ${CMAKE_SOURCE_DIR}/tools/bmp_to_png.py)
  set_tests_properties(gfx.bmp_to_png PROPERTIES TIMEOUT 60 LABELS unit)
endif()

if(KVT_BENCH)
  add_executable(gfx_bench bench/gfx/sprite_bench.cpp)
  target_link_libraries(gfx_bench PRIVATE kvt_game kvt_pack_writer benchmark::benchmark)
  target_link_options(gfx_bench PRIVATE "LINKER:--wrap=_Z23KVT_native_hide_picturev"
                      "LINKER:--wrap=_Z22KVT_input_virtual_sizePiS_")
  target_compile_definitions(gfx_bench PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
endif()
