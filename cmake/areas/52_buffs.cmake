# Buffs and debuffs: the lists and pools, the definition rows with their handlers, ancient buffs.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/units/g_buffdebuff.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_buffdebuff_defs.cpp)
