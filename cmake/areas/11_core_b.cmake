# Engine core, part B: platform functions, safe strings and the string table, configuration,
# packed data file and application-data files, and the kvt-pack tool.

# The pack writer (shared by kvt-pack and the tests) and the tool itself.
add_library(kvt_pack_writer STATIC ${PROJECT_SOURCE_DIR}/tools/kvt_pack/kvt_pack_writer.cpp)
target_include_directories(kvt_pack_writer PUBLIC ${PROJECT_SOURCE_DIR}/tools/kvt_pack)
target_link_libraries(kvt_pack_writer PUBLIC kvt_game)
add_executable(kvt-pack ${PROJECT_SOURCE_DIR}/tools/kvt_pack/kvt_pack.cpp)
target_link_libraries(kvt-pack PRIVATE kvt_pack_writer kvt_game)

kvt_add_test(NAME core_b_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/core_b/core_b_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/platform_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/strings_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/text_services_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/config_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/fileio_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core_b/kvt_pack_test.cpp
  LIBS kvt_pack_writer)
target_compile_definitions(core_b_tests PRIVATE KVT_PACK_TOOL="$<TARGET_FILE:kvt-pack>")
add_dependencies(core_b_tests kvt-pack)
