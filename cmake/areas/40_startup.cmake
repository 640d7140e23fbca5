# Start-up, app modes and main loop, controller and cursor, text console, views and window,
# engine modules and frame composition, splash and loading screen; the kvt-game program.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/core/gdi_main.cpp
  ${PROJECT_SOURCE_DIR}/src/core/ec_controller.cpp
  ${PROJECT_SOURCE_DIR}/src/core/ec_cursor.cpp
  ${PROJECT_SOURCE_DIR}/src/core/s_cmd.cpp
  ${PROJECT_SOURCE_DIR}/src/core/ec_splash.cpp
  ${PROJECT_SOURCE_DIR}/src/core/ec_overlay.cpp
  ${PROJECT_SOURCE_DIR}/src/gfx/vro_view.cpp
  ${PROJECT_SOURCE_DIR}/src/gfx/vro_engine.cpp
  ${PROJECT_SOURCE_DIR}/native/native_main.cpp
  ${PROJECT_SOURCE_DIR}/native/native_window.cpp
  ${PROJECT_SOURCE_DIR}/native/native_input.cpp
  # Stand-ins for later subsystems (docs/stand-ins.md).
  ${PROJECT_SOURCE_DIR}/native/native_input_standins.cpp
  ${PROJECT_SOURCE_DIR}/port/mod_local_coop_standins.cpp
  ${PROJECT_SOURCE_DIR}/port/mod_net_menu_standins.cpp
  ${PROJECT_SOURCE_DIR}/net/net_session_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_client_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_units_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_rlg_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_geo_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_story_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_environment_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_font_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_account_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_main_menu_standins.cpp)

add_executable(kvt-game ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kvt-game PRIVATE kvt_game)

kvt_add_test(NAME startup_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/app_mode_clock_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/controller_cursor_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/view_console_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/engine_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/dispatch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/e2e_test.cpp)
target_compile_definitions(startup_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(startup_tests kvt-game)
if(TARGET kvt_test_pack)
  add_dependencies(startup_tests kvt_test_pack)
endif()

if(KVT_BENCH)
  add_executable(startup_bench ${PROJECT_SOURCE_DIR}/bench/startup/splash_bench.cpp)
  target_link_libraries(startup_bench PRIVATE kvt_game benchmark::benchmark)
endif()
