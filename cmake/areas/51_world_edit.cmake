# World changes during play: the single-tile queries, digging, tile selection and block placing,
# timed tiles, rooms and the corruption band (src/world/g_dungeon_query, _dig, _select, _timed,
# _rooms).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_query.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_dig.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_select.cpp
  ${PROJECT_SOURCE_DIR}/src/world/g_dungeon_timed.cpp)
