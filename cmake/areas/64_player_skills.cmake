# Player: the class skills' common ground (cooldowns, the tree list, the common test, skill
# targeting) and the movement skills (translocations, dash, paladin landing, whirlwinds).

# The skill tests aim through a scripted cursor and record the messages, sounds, emitters, the
# firestorms, heals, knock-backs, paladin blocks and zone reports: those calls are wrapped (by
# mangled name) beside the item fixture's.
kvt_add_test(NAME player_skills_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_skills_test.cpp)
target_link_options(player_skills_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17vro_view_to_worldj9ivector2dP8vector3d"
  "LINKER:--wrap=_Z20controller_is_activev"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z19do_t_firestorm_opusP4unitPK8vector2djPKhi"
  "LINKER:--wrap=_Z17do_firestorm_opusP4unitii"
  "LINKER:--wrap=_Z25dungeon_try_place_paladinjii"
  "LINKER:--wrap=_Z23monster_start_knockbackP4unitS0_"
  "LINKER:--wrap=_Z18player_heal_amounti"
  "LINKER:--wrap=_Z24quest_check_zone_reachedP4uniti"
  "LINKER:--wrap=_Z27player_complete_achievementP4unitj"
  "LINKER:--wrap=_Z26monster_familiar_start_aoejPKhS0_"
  "LINKER:--wrap=_Z24player_close_storage_uisv")
