# Data tables: the loader of the 22 definition tables (src/core/ec_tables), the table compiler
# kvt-data (tools/kvt_data) and the pack step that compiles data/tables/*.tsv and
# data/strings/strings.tsv into ${KVT_PACK_ROOT}/xls/.

# The compiler shares the row structs with the game (the layouts live in one place) but links
# nothing of it.
add_executable(kvt-data ${PROJECT_SOURCE_DIR}/tools/kvt_data/kvt_data.cpp)
target_include_directories(kvt-data PRIVATE ${PROJECT_SOURCE_DIR}/src)

file(GLOB KVT_DATA_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/data/tables/*.tsv ${PROJECT_SOURCE_DIR}/data/strings/*.tsv)
set(KVT_DATA_STAMP ${CMAKE_BINARY_DIR}/stamps/data_tables.stamp)
add_custom_command(OUTPUT ${KVT_DATA_STAMP}
  COMMAND $<TARGET_FILE:kvt-data> all ${PROJECT_SOURCE_DIR}/data ${KVT_PACK_ROOT}
  COMMAND ${CMAKE_COMMAND} -E touch ${KVT_DATA_STAMP}
  DEPENDS kvt-data ${KVT_DATA_SOURCES}
  COMMENT "Pack: data tables and the string table")
kvt_pack_add_step(${KVT_DATA_STAMP})

kvt_add_test(NAME data_tables_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/data_tables/data_tables_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/loader_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/pack_content_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/kvt_data_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/monster_roles_test.cpp
  LIBS kvt_pack_writer)
target_compile_definitions(data_tables_tests PRIVATE KVT_DATA_TOOL="$<TARGET_FILE:kvt-data>")

add_dependencies(data_tables_tests kvt_test_pack)

# Every string id the game code names by number is listed in data/required_ids.txt (which the
# pack-content tests check for worded rows): data/gen/scan_string_ids.py finds what it lacks.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME data_tables.required_string_ids COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/data/gen/scan_string_ids.py)
  set_tests_properties(data_tables.required_string_ids PROPERTIES TIMEOUT 120 LABELS unit)
endif()
