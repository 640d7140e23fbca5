# Visual effects: render particles, lightning and beams; effect particles; constant particles,
# world text, floating numbers and screen shake; emitters (src/vfx/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/vfx/g_particles.cpp
  ${PROJECT_SOURCE_DIR}/src/vfx/g_effects.cpp
  ${PROJECT_SOURCE_DIR}/src/vfx/g_effects_world.cpp
  ${PROJECT_SOURCE_DIR}/src/vfx/g_emitters.cpp)
