# Player: survival rank and tree, porting, the recall, the dungeon redo and the maize trades
# (src/player). The tests run on the item fixture with the real containers and stack rules;
# messages, sounds, effects, recipe unlocks, world transfers, the dungeon rebuild and the buffs
# are wrapped (by mangled name) and recorded.
kvt_add_test(NAME player_survival_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_survival_test.cpp)
target_link_options(player_survival_tests PRIVATE
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z15player_uses_intv"
  "LINKER:--wrap=_Z23player_get_weapon_flagsj"
  "LINKER:--wrap=_Z26dungeon_find_open_locationP8vector2djPKS_"
  "LINKER:--wrap=_Z28player_find_crystal_anywhereP4unitj"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z18ui_message_add_strPK10safestringji"
  "LINKER:--wrap=_Z24ui_message_add_timed_strPK10safestringjii"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z14emitter_createjiffi"
  "LINKER:--wrap=_Z14emitter_removej"
  "LINKER:--wrap=_Z17ui_unlock_recipesP4unitib"
  "LINKER:--wrap=_Z24survival_button_activatej"
  "LINKER:--wrap=_Z24quest_check_zone_reachedP4uniti"
  "LINKER:--wrap=_Z27player_complete_achievementP4unitj"
  "LINKER:--wrap=_Z22player_transfer_worldsPK8vector2dj"
  "LINKER:--wrap=_Z12dungeon_redoii"
  "LINKER:--wrap=_Z20ui_map_clear_texturej"
  "LINKER:--wrap=_Z19dungeon_rebuild_mapv"
  "LINKER:--wrap=_Z32monsters_set_difficulty_texturesv"
  "LINKER:--wrap=_Z19game_set_difficultyi"
  "LINKER:--wrap=_Z30player_add_map_difficulty_buffP4unit"
  "LINKER:--wrap=_Z21mark_player_objectiveiii"
  "LINKER:--wrap=_Z23player_is_nearby_objecti"
  "LINKER:--wrap=_Z19unit_buffdebuff_addP4unitiij"
  "LINKER:--wrap=_Z25unit_find_buffdebuff_typeP4uniti"
  "LINKER:--wrap=_Z22unit_remove_buffdebuffP4unitjb"
  "LINKER:--wrap=_Z22player_restart_actionsP4unit"
  "LINKER:--wrap=_Z23player_restart_locationP4unitb"
  "LINKER:--wrap=_Z29items_retrieve_player_droppedPK8vector2d"
  "LINKER:--wrap=_Z18dungeon_shift_downv"
  "LINKER:--wrap=_Z29dungeon_create_secret_surfacev")
