# World objects and pets: the object record and lists, step, chopping, saving, drawing, use and
# pick-up (src/environment/g_objects*), and the pets (src/environment/g_ambient).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_step.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_chop.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_save.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_draw.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_operate.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_objects_pickup.cpp
  ${PROJECT_SOURCE_DIR}/src/environment/g_ambient.cpp)
