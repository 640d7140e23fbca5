# Fuzz targets of the game's readers of outside input (kvt_add_fuzz, CMakeLists.txt): each runs
# its corpus and COUNT made inputs under ctest, or links libFuzzer in the fuzz build. The counts
# keep every target to seconds in the sanitizer build.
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
kvt_add_fuzz(NAME world_load_fuzz COUNT 300 SOURCES ${KVT_FUZZ_DIR}/world_load_fuzz.cpp LIBS kvt_game)
