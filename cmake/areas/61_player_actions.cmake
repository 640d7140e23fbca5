# The player's movement, actions, drawing and sprite composition.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/player/g_player_gfx.cpp)
