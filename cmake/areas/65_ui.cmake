# In-game interface framework: the window core, the frame, fonts and cursor, message lines and
# popups (src/ui/).
target_sources(kvt_game PRIVATE
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_core.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_font.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_cursor.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_messages.cpp
  ${PROJECT_SOURCE_DIR}/src/ui/g_ui_popup.cpp)

kvt_add_test(NAME ui_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_core_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_text_test.cpp)
