# The altar panel, the ancient skill tree panel, the town popup and the collector popup (src/ui).

# They run on the item fixture's player; the sounds, the text drawing, the window-open state,
# saving, quests, gold, the item upgrades and the tree purchase they hand on to are wrapped (by
# mangled name) to be seen.
kvt_add_test(NAME ui_altar_panels_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_altar_panels_test.cpp)
target_link_options(ui_altar_panels_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z27ui_font_draw_outline_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z24controller_set_left_modei"
  "LINKER:--wrap=_Z54ui_core_button_set_controller_pos_to_controller_buttonv"
  "LINKER:--wrap=_Z19game_start_ui_statev"
  "LINKER:--wrap=_Z17game_end_ui_statev"
  "LINKER:--wrap=_Z9game_saveii"
  "LINKER:--wrap=_Z25player_force_finish_questP4unitj"
  "LINKER:--wrap=_Z27player_complete_achievementP4unitj"
  "LINKER:--wrap=_Z27player_set_account_town_usev"
  "LINKER:--wrap=_Z18appdata_file_existPKDs"
  "LINKER:--wrap=_Z21player_get_death_costv"
  "LINKER:--wrap=_Z25player_attempt_spend_goldP4uniti"
  "LINKER:--wrap=_Z15player_get_goldP4unit"
  "LINKER:--wrap=_Z29items_retrieve_player_droppedPK8vector2d"
  "LINKER:--wrap=_Z22player_get_num_droppedP4unit"
  "LINKER:--wrap=_Z17item_armor_to_setP4uniti"
  "LINKER:--wrap=_Z23item_weapon_to_runewordP4uniti"
  "LINKER:--wrap=_Z17item_wand_upgradeP4uniti"
  "LINKER:--wrap=_Z18item_melee_upgradeP4uniti"
  "LINKER:--wrap=_Z30item_crystal_add_ancient_affixP4uniti"
  "LINKER:--wrap=_Z37player_fill_class_ancient_bar_id_listPj"
  "LINKER:--wrap=_Z31item_ancient_purchase_tree_nodeP4uniti"
  "LINKER:--wrap=_Z38character_class_get_ancient_item_levelii"
  "LINKER:--wrap=_Z16player_get_levelv"
  "LINKER:--wrap=_Z15player_get_orbsP4unit"
  "LINKER:--wrap=_Z30player_can_afford_ancient_rankii"
  "LINKER:--wrap=_Z31item_ancient_get_tree_rank_costP4uniti")
