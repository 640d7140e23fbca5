# Engine core A: game image, assertions, debug log, tracked allocation, random source, matrices,
# splines, trigonometry, crash trace.

# Crash trace: every function of the game code records its entry (one load and two stores).
# The trace's own file and system headers are left out; tests and tools are not instrumented.
option(KVT_CRASH_TRACE "Instrument game code for the crash trace" ON)
if(KVT_CRASH_TRACE)
  target_compile_options(kvt_game PRIVATE -finstrument-functions
    -finstrument-functions-exclude-file-list=/usr/include,/usr/lib)
  set_property(SOURCE native/native_trace.cpp APPEND PROPERTY COMPILE_OPTIONS -fno-instrument-functions)
endif()

# Writes the image's writable range after KVT_image_init() to a file (image identity test).
add_executable(core_a_image_dump tests/core_a/image_dump.cpp)
target_link_libraries(core_a_image_dump PRIVATE kvt_game)

kvt_add_test(NAME core_a_tests SOURCES
  tests/core_a/assert_memory_test.cpp
  tests/core_a/random_test.cpp
  tests/core_a/matrix_spline_test.cpp
  tests/core_a/trig_test.cpp
  tests/core_a/image_test.cpp
  tests/core_a/trace_test.cpp)
target_compile_definitions(core_a_tests PRIVATE KVT_IMAGE_DUMP="$<TARGET_FILE:core_a_image_dump>")
add_dependencies(core_a_tests core_a_image_dump)

# Build check: no object of game logic may define a writable symbol outside the image section.
add_test(NAME core_a.image_globals
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_image_globals.sh ${CMAKE_BINARY_DIR}/CMakeFiles/kvt_game.dir)
add_test(NAME core_a.image_globals_selftest
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/core_a/check_image_globals_selftest.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
# Build check: no game object calls the C library's transcendental functions (their results depend
# on the glibc version and the CPU; game code uses core/ec_trig.h).
add_test(NAME core_a.libm_calls
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_libm_calls.sh ${CMAKE_BINARY_DIR}/CMakeFiles/kvt_game.dir)
add_test(NAME core_a.libm_calls_selftest
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/core_a/check_libm_calls_selftest.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
# Build check: the engine includes no game header, nothing includes the composition root, and no
# pair of folders gains include lines over its figure (tools/include_figures.txt; the graph of the
# folders in docs/include-graph.md is drawn by the same script).
add_test(NAME core_a.includes COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_includes.sh ${CMAKE_SOURCE_DIR})
add_test(NAME core_a.includes_selftest
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/core_a/check_includes_selftest.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(core_a.image_globals core_a.image_globals_selftest core_a.libm_calls
                     core_a.libm_calls_selftest core_a.includes core_a.includes_selftest
                     PROPERTIES TIMEOUT 120 LABELS unit)
