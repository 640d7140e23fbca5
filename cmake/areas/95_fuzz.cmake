# Fuzz targets of the game's readers of outside input (kvt_add_fuzz, CMakeLists.txt): each runs
# its corpus and COUNT made inputs under ctest, or links libFuzzer in the fuzz build. The counts
# keep every target to seconds in the sanitizer build. The corpus seeds the game's writers make
# (config, replay, link, session) come from a run with KVT_FUZZ_SEED_OUT=<file> and --count 0.
set(KVT_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)

# The packed data file and the definition tables loaded from it.
kvt_add_fuzz(NAME pack_fuzz COUNT 3000 SOURCES ${KVT_FUZZ_DIR}/pack_fuzz.cpp LIBS kvt_game)
# The tab-separated text tables.
kvt_add_fuzz(NAME text_table_fuzz COUNT 3000 SOURCES ${KVT_FUZZ_DIR}/text_table_fuzz.cpp LIBS kvt_game)
# The configuration file.
kvt_add_fuzz(NAME config_fuzz COUNT 3000 SOURCES ${KVT_FUZZ_DIR}/config_fuzz.cpp LIBS kvt_game)
# The unit list loaders, the player part and the buff records.
kvt_add_fuzz(NAME unit_load_fuzz COUNT 3000 SOURCES ${KVT_FUZZ_DIR}/unit_load_fuzz.cpp LIBS kvt_game)
# The world and town blocks.
kvt_add_fuzz(NAME world_load_fuzz COUNT 150 SOURCES ${KVT_FUZZ_DIR}/world_load_fuzz.cpp LIBS kvt_game)
# Recordings (KVT_REPLAY files).
kvt_add_fuzz(NAME replay_fuzz COUNT 3000 SOURCES ${KVT_FUZZ_DIR}/replay_fuzz.cpp LIBS kvt_game)
# The lockstep's link messages from the other copy.
kvt_add_fuzz(NAME link_fuzz COUNT 2000 SOURCES ${KVT_FUZZ_DIR}/link_fuzz.cpp LIBS kvt_game)
# The lobby client's replies.
kvt_add_fuzz(NAME lobby_reply_fuzz COUNT 2000 SOURCES ${KVT_FUZZ_DIR}/lobby_reply_fuzz.cpp LIBS kvt_game)
# The session's hand-over of files.
kvt_add_fuzz(NAME session_fuzz COUNT 1000 SOURCES ${KVT_FUZZ_DIR}/session_fuzz.cpp LIBS kvt_game)
# The save files, one target per loader, on the player tests' world.
foreach(pair character:1:1000 world:2:25 town:3:400 account:4:1000 old_single:5:10 split:6:10 slot:7:1000)
  string(REPLACE ":" ";" fields ${pair})
  list(GET fields 0 kind)
  list(GET fields 1 loader)
  list(GET fields 2 count)
  kvt_add_fuzz(NAME save_${kind}_fuzz COUNT ${count} DEFINES KVT_SAVE_LOADER=${loader}
    SOURCES ${KVT_FUZZ_DIR}/save_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
      ${PROJECT_SOURCE_DIR}/tests/game/save_fixture.cpp
    LIBS kvt_game GTest::gtest)
endforeach()
# The lobby's address file.
kvt_add_fuzz(NAME lobby_txt_fuzz COUNT 500 SOURCES ${KVT_FUZZ_DIR}/lobby_txt_fuzz.cpp LIBS kvt_game)
