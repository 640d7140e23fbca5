# Front-end menus: the shared menu frame and the screens before a game (src/menus/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/menus/g_menu_common.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_main_menu.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_news.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_community.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_multi_select.cpp
  ${PROJECT_SOURCE_DIR}/src/menus/g_account.cpp)
