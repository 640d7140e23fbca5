# The player's movement, actions, drawing and sprite composition.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/player/g_player_gfx.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_move.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_actions.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_tools.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_melee.cpp)
