# Two local players in one world on the built test pack: the world step run with the first client
# current, and what it does for the second player.
kvt_add_test(NAME local_players_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/player/local_players_test.cpp)
add_dependencies(local_players_tests kvt_test_pack)
