# Units: the unit record and table, clients, character classes and the good team.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/units/g_units.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_client.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_character_class.cpp
  ${PROJECT_SOURCE_DIR}/src/units/g_teams.cpp)
