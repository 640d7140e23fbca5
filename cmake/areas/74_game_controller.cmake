# The game mode's controller input (src/game/g_game_controller*: sticks, trigger and buttons), the
# core's window under the pointer and the sleep mark, over the player tests' world and player. The
# view mapping, the cursor, the controller's presence and the item and action services are wrapped
# (by mangled name) in tests/game/game_controller_test.cpp, the sounds and the
# selection's actions in tests/game/game_controller_buttons_test.cpp.
kvt_add_test(NAME game_controller_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_controller_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_controller_buttons_test.cpp)
foreach(sym
    _Z19cursor_set_positionii _Z17vro_world_to_viewjPK8vector3dP8vector2d _Z20controller_is_activev
    _Z20item_can_instant_usej _Z23player_use_instant_itemP4unitj _Z28player_finished_item_placingP4unitb
    _Z27player_operate_hotbar_seedsb _Z24player_start_left_buttonv _Z22player_end_left_buttonv
    _Z13item_is_blockj _Z17item_is_blueprintj _Z12channel_playjf
    _Z20ui_selection_lbuttonv _Z20ui_selection_rbuttonb _Z28player_attempt_rapid_harvestv)
  target_link_options(game_controller_tests PRIVATE "LINKER:--wrap=${sym}")
endforeach()
