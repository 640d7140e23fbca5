# Start-up, app modes and main loop, controller and cursor, text console, views and window,
# engine modules and frame composition, splash and loading screen; the kvt-game program.

add_executable(kvt-game ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kvt-game PRIVATE kvt_game)

kvt_add_test(NAME startup_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/app_mode_clock_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/controller_cursor_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/controller_services_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/view_console_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/engine_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/composition_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/dispatch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/splash_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/e2e_test.cpp
  FILTER "*-EndToEnd.*")
# Short runs of the built program: most of them in a broken environment or without the pack.
kvt_discover_tests(startup_tests FILTER "EndToEnd.RunsThroughTheSplashAndStopsAtTheStepLimit" LABELS game-run)
kvt_discover_tests(startup_tests FILTER "EndToEnd.*-EndToEnd.RunsThroughTheSplashAndStopsAtTheStepLimit"
  LABELS game-run outside-input)
target_compile_definitions(startup_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
# The test pack's target is made after every area file has been read, so the dependency is named
# unconditionally (resolved when the build is generated).
add_dependencies(startup_tests kvt-game kvt_test_pack)

if(KVT_BENCH)
  add_executable(startup_bench ${PROJECT_SOURCE_DIR}/bench/startup/splash_bench.cpp)
  target_link_libraries(startup_bench PRIVATE kvt_game benchmark::benchmark)
endif()
