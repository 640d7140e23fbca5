# In-game interface framework: the window core, the frame, fonts and cursor, message lines and
# popups (src/ui/).

kvt_add_test(NAME ui_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_core_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_text_test.cpp)

# The picture test draws on the headless device through the graphics tests' fixture.
kvt_add_test(NAME ui_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_buff_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_bar_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_boss_blink_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ui_pixels.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib"
  "LINKER:--wrap=_Z20controller_is_activev")
target_compile_definitions(ui_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

# The inventory panel (window 112): window and buttons, clicks, drawing; the item-class names it
# shows.

# The inventory panel's tests run on the item fixture's player; the panel's outside calls are
# wrapped (by mangled name) to see what it hands on.
kvt_add_test(NAME ui_inventory_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_inventory_test.cpp)
target_link_options(ui_inventory_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z18ui_vendor_is_shownv"
  "LINKER:--wrap=_Z19ui_banker_is_activev"
  "LINKER:--wrap=_Z22ui_altar_panel_is_openv"
  "LINKER:--wrap=_Z25ui_refrigerator_is_activev"
  "LINKER:--wrap=_Z18ui_vault_is_activev"
  "LINKER:--wrap=_Z21mark_player_objectiveiii"
  "LINKER:--wrap=_Z22player_attempt_sellingi"
  "LINKER:--wrap=_Z34player_shift_rmb_inventory_at_banki"
  "LINKER:--wrap=_Z30player_rmb_hotbar_or_inventoryi"
  "LINKER:--wrap=_Z19item_use_unbind_keyj"
  "LINKER:--wrap=_Z32player_attempt_enchant_equipmenti"
  "LINKER:--wrap=_Z33player_attempt_identify_inventoryi"
  "LINKER:--wrap=_Z18do_crystal_removalP4unitjPKj"
  "LINKER:--wrap=_Z23player_trash_mouse_itemv"
  "LINKER:--wrap=_Z26player_to_block_mouse_itemv"
  "LINKER:--wrap=_Z26player_to_world_mouse_itemv"
  "LINKER:--wrap=_Z25ui_banker_get_slot_buttoni"
  "LINKER:--wrap=_Z31ui_refrigerator_get_slot_buttoni"
  "LINKER:--wrap=_Z20ui_vendor_get_buttoni"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z27ui_font_draw_outline_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z28ui_bar_check_nub_is_selectedP19bar_definition_dataii"
  "LINKER:--wrap=_Z16ui_bar_mousemoveii"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z14ui_clear_hoverv")

# The inventory panel's picture on the headless device, with a player unit of the combat fixture.
kvt_add_test(NAME ui_inventory_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_inventory_picture_test.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_inventory_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_inventory_picture_tests PRIVATE "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_inventory_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
# The HUD's list menus, selection, hotbar, status and boss bar on the player fixture's world.
kvt_add_test(NAME ui_hud_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_test.cpp)
# The item module's hit tests are counted (and run as they are) to show the selection uses them.
target_link_options(ui_hud_tests PRIVATE
  "LINKER:--wrap=_Z18item_test_selectedP4unitPK8vector2d"
  "LINKER:--wrap=_Z22item_test_box_selectedP4unitPK3box")

# The hotbar's click handlers on the item fixture's player; the player operations they hand on to
# and the panel flags are wrapped (by mangled name) to be seen.
kvt_add_test(NAME ui_hotbar_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hotbar_test.cpp)
target_link_options(ui_hotbar_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z18ui_vendor_is_shownv"
  "LINKER:--wrap=_Z19ui_banker_is_activev"
  "LINKER:--wrap=_Z22ui_altar_panel_is_openv"
  "LINKER:--wrap=_Z25ui_refrigerator_is_activev"
  "LINKER:--wrap=_Z18ui_vault_is_activev"
  "LINKER:--wrap=_Z22player_attempt_sellingi"
  "LINKER:--wrap=_Z30player_attempt_ancient_sellingi"
  "LINKER:--wrap=_Z34player_shift_rmb_inventory_at_banki"
  "LINKER:--wrap=_Z35player_shift_rmb_inventory_at_altari"
  "LINKER:--wrap=_Z36player_shift_rmb_inventory_at_fridgei"
  "LINKER:--wrap=_Z35player_shift_rmb_inventory_at_vaulti"
  "LINKER:--wrap=_Z32player_shift_rmb_ancient_at_banki"
  "LINKER:--wrap=_Z33player_shift_rmb_ancient_at_altari"
  "LINKER:--wrap=_Z33player_shift_rmb_ancient_at_vaulti"
  "LINKER:--wrap=_Z30player_rmb_hotbar_or_inventoryi"
  "LINKER:--wrap=_Z25player_use_hotbar_ancienti"
  "LINKER:--wrap=_Z29player_attempt_unbind_ancienti"
  "LINKER:--wrap=_Z22item_cancel_cursor_usev"
  "LINKER:--wrap=_Z26player_clicked_ancient_barib"
  "LINKER:--wrap=_Z23player_is_nearby_objecti"
  "LINKER:--wrap=_Z20player_has_homestoneb"
  "LINKER:--wrap=_Z21player_port_to_returnP4unit"
  "LINKER:--wrap=_Z24player_port_to_homestoneP4unit")

# The hotbar's slot overlays, the HUD buttons, the quest dialog, the story log and the achievements
# panel on the headless device, for the item fixture's player.
kvt_add_test(NAME ui_hotbar_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hotbar_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_hud_buttons_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_dialogs_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ui_pixels.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(ui_hotbar_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(ui_hotbar_picture_tests PRIVATE ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib")
target_compile_definitions(ui_hotbar_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")

# The order of the interface frame's drawing and steps; every panel's drawing and step is wrapped
# (by mangled name) to note its turn.
kvt_add_test(NAME ui_frame_order_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_frame_order_test.cpp)
target_link_options(ui_frame_order_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z14ui_hotbar_drawv"
  "LINKER:--wrap=_Z13ui_popup_drawv"
  "LINKER:--wrap=_Z17ui_inventory_drawv"
  "LINKER:--wrap=_Z22ui_crafting_panel_drawv"
  "LINKER:--wrap=_Z14ui_status_drawv"
  "LINKER:--wrap=_Z18ui_mouse_item_drawv"
  "LINKER:--wrap=_Z13ui_quest_drawv"
  "LINKER:--wrap=_Z17ui_story_log_drawv"
  "LINKER:--wrap=_Z13level_up_drawv"
  "LINKER:--wrap=_Z14ui_vendor_drawv"
  "LINKER:--wrap=_Z14ui_banker_drawv"
  "LINKER:--wrap=_Z13ui_vault_drawv"
  "LINKER:--wrap=_Z19ui_altar_panel_drawv"
  "LINKER:--wrap=_Z20survival_button_drawv"
  "LINKER:--wrap=_Z20ui_refrigerator_drawv"
  "LINKER:--wrap=_Z18ancient_panel_drawv"
  "LINKER:--wrap=_Z12ui_menu_drawv"
  "LINKER:--wrap=_Z16ui_messages_drawv"
  "LINKER:--wrap=_Z19ui_boss_hp_bar_drawv"
  "LINKER:--wrap=_Z26ui_achievement_banner_drawv"
  "LINKER:--wrap=_Z22achievement_panel_drawv"
  "LINKER:--wrap=_Z11ui_map_drawv"
  "LINKER:--wrap=_Z12ui_font_drawv"
  "LINKER:--wrap=_Z15ui_warning_drawv"
  "LINKER:--wrap=_Z13ui_blink_drawv"
  "LINKER:--wrap=_Z14ui_cursor_drawv"
  "LINKER:--wrap=_Z19ui_process_messagesv"
  "LINKER:--wrap=_Z18ui_warning_processv"
  "LINKER:--wrap=_Z19ui_quest_pulse_stepv"
  "LINKER:--wrap=_Z18ui_crafting_updatev"
  "LINKER:--wrap=_Z13ui_blink_stepv"
  "LINKER:--wrap=_Z23achievement_banner_stepv"
  "LINKER:--wrap=_Z20collector_popup_drawj"
  "LINKER:--wrap=_Z15town_popup_drawj"
  "LINKER:--wrap=_Z17ui_menu_is_activev"
  "LINKER:--wrap=_Z14ui_process_mapbb"
  "LINKER:--wrap=_Z16ui_map_get_statev"
  "LINKER:--wrap=_Z20unit_draw_buffdebuffP4unitP15buffdebuff_data")
