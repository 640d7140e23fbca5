# Items: the item record and lists, creation, quality and affixes, treasure tables, the kind
# builders, items in the world, the item save records and item drawing (src/items).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/items/g_items.cpp)
