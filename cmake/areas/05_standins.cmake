# Stand-ins for subsystems not built yet (docs/stand-ins.md). The work that builds an owner
# replaces its file here with the real module.
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/port/mod_net_menu_standins.cpp
  ${PROJECT_SOURCE_DIR}/net/net_session_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/vfx/g_effects_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_quest_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_trade_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_npcs_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_map_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_game_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/monsters/g_monsters_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_hud_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_actions_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/player/g_player_buff_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_ancient_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_player_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_player_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/game/g_save_load_standins.cpp)
target_sources(kvt_game PRIVATE ${PROJECT_SOURCE_DIR}/src/environment/g_environment_standins.cpp
  ${PROJECT_SOURCE_DIR}/src/items/g_items_container_standins.cpp)
# The inventory panel's neighbours not built yet: the cursor actions with the ends of the mouse
# item.
target_sources(kvt_game PRIVATE ${PROJECT_SOURCE_DIR}/src/player/g_player_cursor_standins.cpp)
# Build check: docs/stand-ins.md lists exactly the names the stand-in files define.
add_test(NAME standins.list COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check_standins.sh ${CMAKE_SOURCE_DIR})
add_test(NAME standins.list_selftest
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/core_a/check_standins_selftest.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(standins.list standins.list_selftest PROPERTIES TIMEOUT 120)
