# Network play on one copy: the input layer (recording, replay, per-player state), views, the start
# state and heap hooks, the state hash and checksum file, the per-frame automation hook, the stuck
# guard, the local co-op key and the co-op spawn placement. Between copies: the link, the digests and
# the packing of session files.

kvt_add_test(NAME net_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/input_layer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/lockstep_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/state_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/packed_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/hook_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/coop_spawn_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/epoch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/chat_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/in_place_test.cpp)

kvt_add_test(NAME net_game_run_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/game_run_test.cpp
  TIMEOUT 1500 LABELS game-run FILTER "*-GameRun.AnUnreadableRecordingLeavesTheLayerOff")
kvt_discover_tests(net_game_run_tests FILTER "GameRun.AnUnreadableRecordingLeavesTheLayerOff"
  LABELS game-run outside-input)
target_compile_definitions(net_game_run_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(net_game_run_tests kvt-game kvt_test_pack)

if(KVT_BENCH)
  add_executable(net_bench ${PROJECT_SOURCE_DIR}/bench/net/start_state_bench.cpp)
  target_link_libraries(net_bench PRIVATE kvt_game benchmark::benchmark)
  add_executable(net_lockstep_bench ${PROJECT_SOURCE_DIR}/bench/net/lockstep_bench.cpp)
  target_link_libraries(net_lockstep_bench PRIVATE kvt_game benchmark::benchmark)
  target_include_directories(net_lockstep_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The fake input of the two-copy runs by hand (bench/net/session_memory.sh, long_run.sh).
  add_executable(net_fake_input_writer ${PROJECT_SOURCE_DIR}/bench/net/fake_input_writer.cpp)
  target_link_libraries(net_fake_input_writer PRIVATE SDL2::SDL2)
  target_include_directories(net_fake_input_writer PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

# The link over loopback (the other copy is a thread with plain sockets; the longest wait is a
# joiner that starts a second before its host) and the digests and packing, with 96 MiB of
# random bytes packed and unpacked once.
kvt_add_test(NAME net_link_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/net/link_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/digest_test.cpp)

# The exchange of saves between two copies (forked children over socket pairs, time-outs cut to a
# second or two), the copy-back, and the restart of a small helper program into the session folder
# and back home.
add_executable(net_session_restart_helper ${PROJECT_SOURCE_DIR}/tests/net/session_restart_helper.cpp)
target_link_libraries(net_session_restart_helper PRIVATE kvt_game)
kvt_add_test(NAME net_session_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/net/session_test.cpp TIMEOUT 120)
target_compile_definitions(net_session_tests PRIVATE
  KVT_SESSION_HELPER="$<TARGET_FILE:net_session_restart_helper>")
add_dependencies(net_session_tests net_session_restart_helper)

# Two copies of kvt-game in lockstep over a direct link on loopback, each in its own folder.
kvt_add_test(NAME net_lockstep_run_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/startup/startup_support.cpp
  ${PROJECT_SOURCE_DIR}/tests/net/lockstep_run_test.cpp
  TIMEOUT 900 LABELS game-run)
target_compile_definitions(net_lockstep_run_tests PRIVATE KVT_GAME="$<TARGET_FILE:kvt-game>")
add_dependencies(net_lockstep_run_tests kvt-game kvt_test_pack)

# The lobby a copy reaches when neither KVT_LOBBY nor "lobby.txt" names one (port 27960).
set(KVT_LOBBY_DEFAULT_HOST "localhost" CACHE STRING "Default lobby host of the game (port 27960)")
set_source_files_properties(${PROJECT_SOURCE_DIR}/net/net_session_lobby.cpp PROPERTIES
  COMPILE_DEFINITIONS "KVT_LOBBY_DEFAULT_HOST=\"${KVT_LOBBY_DEFAULT_HOST}\"")

# The lobby client against the real kvt-lobby (on a port it picks) and scripted fake lobbies, and
# the start-up lobby path in a small helper program, each copy in its own folder tree. The one case
# on the real 15-second time-out is labelled lobby-time.
add_executable(net_lobby_start_helper ${PROJECT_SOURCE_DIR}/tests/net/lobby_start_helper.cpp)
target_link_libraries(net_lobby_start_helper PRIVATE kvt_game)
kvt_add_test(NAME net_lobby_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/net/lobby_client_test.cpp TIMEOUT 300
  FILTER "*-LobbyTime.*")
kvt_discover_tests(net_lobby_tests FILTER "LobbyTime.*" TIMEOUT 120 LABELS lobby-time)
target_include_directories(net_lobby_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/lobby)
target_compile_definitions(net_lobby_tests PRIVATE KVT_LOBBY_BIN="$<TARGET_FILE:kvt-lobby>"
  KVT_LOBBY_START_HELPER="$<TARGET_FILE:net_lobby_start_helper>"
  KVT_LOBBY_DEFAULT_HOST_TEXT="${KVT_LOBBY_DEFAULT_HOST}")
add_dependencies(net_lobby_tests kvt-lobby net_lobby_start_helper)

# The network menu through its handlers, with a fake game table and scripted fake lobbies.
kvt_add_test(NAME net_menu_tests SOURCES ${PROJECT_SOURCE_DIR}/tests/net/net_menu_test.cpp TIMEOUT 120)
# The driver of the two-copy runs (e2e_session_run_tests, with the end-to-end tests): per copy it
# makes the link on loopback and runs the exchange into the session folder beside the copy's home,
# then the restart hands over to kvt-game there.
add_executable(net_session_run_driver ${PROJECT_SOURCE_DIR}/tests/net/session_run_driver.cpp)
target_link_libraries(net_session_run_driver PRIVATE kvt_game)
