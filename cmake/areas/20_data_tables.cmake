# Data tables: the loader of the 22 definition tables (src/core/ec_tables), the table compiler
# kvt-data (tools/kvt_data) and the pack step that compiles data/tables/*.tsv and
# data/strings/strings.tsv into ${KVT_PACK_ROOT}/xls/.

# The compiler shares the row structs with the game (the layouts live in one place) but links
# nothing of it.
add_executable(kvt-data ${PROJECT_SOURCE_DIR}/tools/kvt_data/kvt_data.cpp)
target_include_directories(kvt-data PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR})

file(GLOB KVT_DATA_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/data/tables/*.tsv ${PROJECT_SOURCE_DIR}/data/strings/*.tsv)
set(KVT_DATA_STAMP ${CMAKE_BINARY_DIR}/stamps/data_tables.stamp)
add_custom_command(OUTPUT ${KVT_DATA_STAMP}
  COMMAND $<TARGET_FILE:kvt-data> all ${PROJECT_SOURCE_DIR}/data ${KVT_PACK_ROOT}
  COMMAND ${CMAKE_COMMAND} -E touch ${KVT_DATA_STAMP}
  DEPENDS kvt-data ${KVT_DATA_SOURCES}
  COMMENT "Pack: data tables and the string table")
kvt_pack_add_step(${KVT_DATA_STAMP})

# The names of the rows the game code refers to by number (sound ids, item, monster and object
# classes, the string ids the code names), generated from the same sources into
# ${CMAKE_BINARY_DIR}/generated/kvt_ids.h; the game includes it as "generated/kvt_ids.h".
add_executable(kvt-ids ${PROJECT_SOURCE_DIR}/tools/kvt_data/kvt_ids.cpp)
set(KVT_IDS_HEADER ${CMAKE_BINARY_DIR}/generated/kvt_ids.h)
add_custom_command(OUTPUT ${KVT_IDS_HEADER}
  COMMAND $<TARGET_FILE:kvt-ids> ${PROJECT_SOURCE_DIR}/data ${KVT_IDS_HEADER}
  DEPENDS kvt-ids ${KVT_DATA_SOURCES} ${PROJECT_SOURCE_DIR}/data/required_ids.txt
  COMMENT "Generating the named row ids kvt_ids.h")
add_custom_target(kvt_ids DEPENDS ${KVT_IDS_HEADER})
target_sources(kvt_game PRIVATE ${KVT_IDS_HEADER})
target_include_directories(kvt_game PUBLIC ${CMAKE_BINARY_DIR})
add_dependencies(kvt_game kvt_ids)
add_dependencies(kvt-data kvt_ids)

kvt_add_test(NAME data_tables_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/data_tables/data_tables_support.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/loader_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/pack_content_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/kvt_data_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/kvt_ids_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/monster_roles_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/pack_item_roles_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/pack_texts_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/pack_objects_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/data_tables/quest_reach_test.cpp
  LIBS kvt_pack_writer)
target_compile_definitions(data_tables_tests PRIVATE KVT_DATA_TOOL="$<TARGET_FILE:kvt-data>"
  KVT_IDS_TOOL="$<TARGET_FILE:kvt-ids>")
add_dependencies(data_tables_tests kvt-ids)

add_dependencies(data_tables_tests kvt_test_pack)

# Every string id the game code names by number is listed in data/required_ids.txt (which the
# pack-content tests check for worded rows): data/gen/scan_string_ids.py finds what it lacks.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME data_tables.required_string_ids COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/data/gen/scan_string_ids.py)
  set_tests_properties(data_tables.required_string_ids PROPERTIES TIMEOUT 120 LABELS unit)
endif()
