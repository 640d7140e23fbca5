# The game mode: the game-wide state and client game states (src/game/g_game), the frame and
# the world step (g_game_frame, g_game_world), the mouse and keyboard input (g_game_input) and
# the game start (g_game_start).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/game/g_game.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_frame.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_world.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_input.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_start.cpp)
