# The main road end to end: the built kvt-game driven through the menus by test keys and recordings
# the tests write, with the start-up tests' run helpers and the end-to-end helpers. Labelled e2e
# unless LABELS says otherwise, with a limit of 2700 s unless TIMEOUT says otherwise;
# PREPARED_CHARACTER: the cases copy the prepared character (e2e_support.h), which the fixture test
# e2e.prepare_character makes once per ctest run.
set(KVT_E2E_CHARACTER ${CMAKE_BINARY_DIR}/e2e_character)
function(kvt_add_e2e_test name)
  cmake_parse_arguments(E2E "PREPARED_CHARACTER" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT E2E_LABELS)
    set(E2E_LABELS e2e)
  endif()
  if(NOT E2E_TIMEOUT)
    set(E2E_TIMEOUT 2700)
  endif()
  set(properties)
  if(E2E_PREPARED_CHARACTER)
    set(properties FIXTURES_REQUIRED e2e_character
                   ENVIRONMENT_MODIFICATION "KVT_E2E_CHARACTER=set:${KVT_E2E_CHARACTER}")
  endif()
  kvt_add_test(NAME ${name} TIMEOUT ${E2E_TIMEOUT} SOURCES
    ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
    ${E2E_SOURCES}
    LIBS ${E2E_LIBS}
    LABELS ${E2E_LABELS}
    PROPERTIES ${properties})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup)
  target_compile_definitions(${name} PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
  add_dependencies(${name} kvt-game kvt_test_pack)
endfunction()

# The fixture: the prepared character, made into its own folder of the build tree.
add_executable(e2e_prepare_character
  ${PROJECT_SOURCE_DIR}/tests/e2e/prepare_character_main.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp)
# The start-up helpers restore the game image through the tests' shared helper, which reports
# through GoogleTest.
target_link_libraries(e2e_prepare_character PRIVATE kvt_game GTest::gtest)
target_include_directories(e2e_prepare_character PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/startup)
target_compile_definitions(e2e_prepare_character PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>"
  KVT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KVT_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(e2e_prepare_character kvt-game kvt_test_pack)
add_test(NAME e2e.prepare_character COMMAND e2e_prepare_character ${KVT_E2E_CHARACTER})
set_tests_properties(e2e.prepare_character PROPERTIES FIXTURES_SETUP e2e_character TIMEOUT 1500 LABELS e2e
                     COST 90 ENVIRONMENT "KVT_NULL_DEVICE=1")
# The same scripted game with the OpenGL device and with the null device.
kvt_add_e2e_test(e2e_null_device_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/null_device_e2e_test.cpp)

# A new character played, saved, quit and loaded again.
kvt_add_e2e_test(e2e_play_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/play_e2e_test.cpp)
# Damaged saves and a save cut short on the main road.
kvt_add_e2e_test(e2e_bad_saves_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/bad_saves_e2e_test.cpp
  PREPARED_CHARACTER LABELS e2e outside-input)
# A pack without the player's and the monsters' sheets.
kvt_add_e2e_test(e2e_missing_sheets_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/missing_sheets_e2e_test.cpp
  LIBS kvt_pack_writer LABELS e2e outside-input)
# A new character's first quest played by input alone (KVT_PLAY_FIRST_QUEST) on the null device:
# sticks, a workbench, the class weapon, the rewards, the level's points, then a kill's experience.
kvt_add_e2e_test(e2e_first_quest_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/first_quest_e2e_test.cpp)
# A fight played by a recording: punches, the monster's death, its gold.
kvt_add_e2e_test(e2e_fight_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/fight_e2e_test.cpp)
# Odd save files at start-up (FIFOs, a newer build's header) and the debug log at the step limit.
kvt_add_e2e_test(e2e_odd_saves_log_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/odd_saves_log_e2e_test.cpp)
# Two copies meet through the real kvt-lobby by the start-up lobby path and play in step.
kvt_add_e2e_test(e2e_lobby_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/lobby_e2e_test.cpp PREPARED_CHARACTER)
target_include_directories(e2e_lobby_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/lobby)
target_compile_definitions(e2e_lobby_tests PRIVATE KVT_LOBBY_BIN="$<TARGET_FILE:kvt-lobby>")
add_dependencies(e2e_lobby_tests kvt-lobby)
# Two copies of kvt-game started as a session's restart starts them (tests/net): 10,000 steps in
# step (the two at different paces of frames), a copy one bit apart, a direct link with the same
# saves on both, and two copies that meet through kvt-lobby and play like people, one drawing with
# the OpenGL device and slowly, the other fast on the null device. The long run takes
# about half an hour on a loaded machine, so the limit is twice the e2e tests' one.
kvt_add_test(NAME e2e_session_run_tests TIMEOUT 5400 LABELS e2e SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/e2e_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/session_run_test.cpp
  PROPERTIES FIXTURES_REQUIRED e2e_character
             ENVIRONMENT_MODIFICATION "KVT_E2E_CHARACTER=set:${KVT_E2E_CHARACTER}")
target_include_directories(e2e_session_run_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/startup
  ${PROJECT_SOURCE_DIR}/tests/lobby)
target_compile_definitions(e2e_session_run_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>"
  KVT_SESSION_DRIVER="$<TARGET_FILE:net_session_run_driver>" KVT_LOBBY_BIN="$<TARGET_FILE:kvt-lobby>")
add_dependencies(e2e_session_run_tests kvt-game kvt_test_pack net_session_run_driver kvt-lobby)
# Two copies meet through the network menu and the real kvt-lobby, driven by test keys, and play in
# step until the joiner leaves; the host lists its game again.
kvt_add_e2e_test(e2e_net_menu_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/net_menu_e2e_test.cpp PREPARED_CHARACTER)
target_include_directories(e2e_net_menu_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/lobby)
target_compile_definitions(e2e_net_menu_tests PRIVATE KVT_LOBBY_BIN="$<TARGET_FILE:kvt-lobby>")
add_dependencies(e2e_net_menu_tests kvt-lobby)
# What a new user does to play on two machines: kvt-lobby on a port named in each tree's
# "lobby.txt", host and join through the menus, 10,000 steps in step, each character kept at home.
# The run took 40 minutes on a heavily loaded machine, so the limit is twice the e2e tests' one.
kvt_add_e2e_test(e2e_net_long_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/net_long_e2e_test.cpp PREPARED_CHARACTER
  TIMEOUT 5400)
target_include_directories(e2e_net_long_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/lobby)
target_compile_definitions(e2e_net_long_tests PRIVATE KVT_LOBBY_BIN="$<TARGET_FILE:kvt-lobby>")
add_dependencies(e2e_net_long_tests kvt-lobby)
# Two players on one machine: keyboard and mouse, and a virtual game controller driven by the pad
# hook; they walk, dig and fight in split view, save and load. The split-view picture is kept in
# the build tree (e2e_screenshots/split-view.bmp).
kvt_add_e2e_test(e2e_coop_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/coop_e2e_test.cpp PREPARED_CHARACTER)
target_compile_definitions(e2e_coop_tests PRIVATE KVT_E2E_KEEP="${CMAKE_BINARY_DIR}/e2e_screenshots")
# A scripted day of play touching every system (KVT_TEST_DAY), saved and loaded again.
kvt_add_e2e_test(e2e_day_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/e2e/day_e2e_test.cpp)
