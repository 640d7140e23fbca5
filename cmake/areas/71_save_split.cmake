# The split of the old one-file save into the character and world files of its slot
# (src/game/g_save_split), over the player tests' world and player.
kvt_add_test(NAME save_split_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/save_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/save_split_test.cpp)
