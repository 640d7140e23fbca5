# Buffs and debuffs: the lists and pools, the definition rows with their handlers, ancient buffs.

kvt_add_test(NAME buffs_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/buffdebuff_list_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/buffdebuff_rows_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/buffdebuff_rank_tables_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/buffdebuff_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/buffdebuff_display_test.cpp)
