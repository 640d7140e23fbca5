# Items: the item record and lists, creation, quality and affixes, treasure tables, the kind
# builders, items in the world, the item save records and item drawing (src/items).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/items/g_items.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_create.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_affix.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_treasure.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_build.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_world.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_save.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monster_scaling.cpp)
