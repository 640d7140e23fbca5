# World objects and pets: the object record and lists, step, chopping, saving, drawing, use and
# pick-up (src/environment/g_objects*), and the pets (src/environment/g_ambient).

# The object and pet tests record what the objects ask of the item, player, sound, message and
# effect code: those calls are wrapped (by mangled name) in tests/environment/objects_fixture.cpp.
kvt_add_test(NAME objects_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/world/world_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/objects_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/objects_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/objects_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/objects_use_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/environment/pets_test.cpp)
target_link_options(objects_tests PRIVATE
  "LINKER:--wrap=_Z8item_newjiiiii"
  "LINKER:--wrap=_Z11item_createjiiii"
  "LINKER:--wrap=_Z21item_place_in_dungeonjPK8vector2db"
  "LINKER:--wrap=_Z13treasure_pickji"
  "LINKER:--wrap=_Z20item_get_drop_ilevelji"
  "LINKER:--wrap=_Z26player_has_inventory_spaceii"
  "LINKER:--wrap=_Z25player_add_inventory_itemjbb"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z25player_get_survival_flagsi"
  "LINKER:--wrap=_Z24player_get_survival_rankv"
  "LINKER:--wrap=_Z24player_gain_survival_expi"
  "LINKER:--wrap=_Z4dustjPK8vector2dijbi"
  "LINKER:--wrap=_Z18item_class_is_cropi"
  "LINKER:--wrap=_Z18item_class_is_seedi"
  "LINKER:--wrap=_Z17item_class_is_orei"
  "LINKER:--wrap=_Z23player_id_get_client_idj"
  "LINKER:--wrap=_Z17player_calc_speedP4unit"
  "LINKER:--wrap=_Z29player_get_building_list_headj"
  "LINKER:--wrap=_Z26player_can_interact_objectij"
  "LINKER:--wrap=_Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb"
  "LINKER:--wrap=_Z27player_get_achievement_dataj"
  "LINKER:--wrap=_Z27player_set_achievement_datajj"
  "LINKER:--wrap=_Z27player_complete_achievementP4unitj"
  "LINKER:--wrap=_Z18popup_add_key_hintiibiij"
  "LINKER:--wrap=_Z21popup_concat_key_hintiibiij"
  "LINKER:--wrap=_Z22player_transfer_worldsPK8vector2dj"
  "LINKER:--wrap=_Z19unit_buffdebuff_addP4unitiij"
  "LINKER:--wrap=_Z25unit_find_buffdebuff_typeP4uniti"
  "LINKER:--wrap=_Z22unit_remove_buffdebuffP4unitjb"
  "LINKER:--wrap=_Z18permanent_map_iconjiiPKhPKj"
  "LINKER:--wrap=_Z20ui_selected_in_rangeb")
