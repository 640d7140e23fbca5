# Save files: headers, counters and the safe whole-file write (g_save_header), world and character
# files with the whole save and load of a game (g_save_load), town and account files (g_save_town).

kvt_add_test(NAME save_files_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/save_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/save_files_test.cpp)
# The safe-write tests make one rename of a save fail (the rest go through to the real one).
target_link_options(save_files_tests PRIVATE "LINKER:--wrap=_Z13KVT_MoveFileWPKDsS0_")
