# Environment: the day clock and seasons, rain, clouds and sky colours, leaves and fireworks, the
# ambient sound and music, the environment record, and the seasonal content switches.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/environment/g_environment.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_environment_sound.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_rain.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_sky.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_sky_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_leaves.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_season_services.cpp
  ${PROJECT_SOURCE_DIR}/port/mod_season_buildings.cpp
  ${PROJECT_SOURCE_DIR}/port/mod_season_events.cpp
  ${PROJECT_SOURCE_DIR}/port/mod_season_outfits.cpp)

target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/player/g_player_clock.cpp)

kvt_add_test(NAME environment_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/clock_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/weather_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/season_hooks_test.cpp)
# The tests stand a player of their own in for the current client's player.
target_link_options(environment_tests PRIVATE "LINKER:--wrap=_Z15player_get_unitv")
