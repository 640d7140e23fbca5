# The main road end to end: the built kvt-game driven through the menus by test keys and recordings
# the tests write, with the start-up tests' run helpers and the end-to-end helpers. Labelled e2e
# unless LABELS says otherwise.
function(kvt_add_e2e_test name)
  cmake_parse_arguments(E2E "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT E2E_LABELS)
    set(E2E_LABELS e2e)
  endif()
  kvt_add_test(NAME ${name} TIMEOUT 2700 SOURCES
    ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
    ${E2E_SOURCES}
    LIBS ${E2E_LIBS}
    LABELS ${E2E_LABELS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
  target_compile_definitions(${name} PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
  add_dependencies(${name} kvt-game kvt_test_pack)
endfunction()

# A new character played, saved, quit and loaded again.
kvt_add_e2e_test(e2e_play_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/play_e2e_test.cpp)
# Damaged saves and a save cut short on the main road.
kvt_add_e2e_test(e2e_bad_saves_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/bad_saves_e2e_test.cpp
  LABELS e2e outside-input)
# A pack without the player's and the monsters' sheets.
kvt_add_e2e_test(e2e_missing_sheets_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/missing_sheets_e2e_test.cpp
  LIBS kvt_pack_writer LABELS e2e outside-input)
# A fight played by a recording: punches, the monster's death, its gold.
kvt_add_e2e_test(e2e_fight_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/fight_e2e_test.cpp)
