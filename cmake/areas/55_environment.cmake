# Environment: the day clock and seasons, rain, clouds and sky colours, leaves and fireworks, the
# ambient sound and music, the environment record, and the seasonal content switches.


kvt_add_test(NAME environment_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/clock_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/weather_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/season_hooks_test.cpp)
# The tests stand a player of their own in for the current client's player.
target_link_options(environment_tests PRIVATE "LINKER:--wrap=_Z15player_get_unitv")
