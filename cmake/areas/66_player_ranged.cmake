# The player's ranged attacks (shots, sprays, the recharge) and its forms, shields, soul jar and
# dash step (src/player).

# On the item fixture (a wand to hold, a scripted random source): the missiles, the delivery of
# the held wand, sounds, emitters, bar particles, the dash's world services (paladin blocks,
# digging, area effects), the zone objective, achievements, the look and the ancients' cooldowns
# are wrapped (by mangled name) so the tests see what was asked for.
kvt_add_test(NAME player_ranged_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_ranged_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_ranged_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_forms_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_pulses_test.cpp)
# The pulse tests see the damage each atone and prism hit carries (the real damage follows).
target_link_options(player_ranged_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z16unit_take_damagejPK10unit_statsjj"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i"
  "LINKER:--wrap=_Z30item_get_delivery_missile_infojPiPji"
  "LINKER:--wrap=_Z12muzzle_flashj"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z14emitter_removej"
  "LINKER:--wrap=_Z18particle_plain_addjPK8vector2djff"
  "LINKER:--wrap=_Z25particle_set_width_heightjff"
  "LINKER:--wrap=_Z25dungeon_try_place_paladinjii"
  "LINKER:--wrap=_Z21dungeon_small_aoe_digjiiPK10unit_statsiiiPi"
  "LINKER:--wrap=_Z22unit_do_aoe_buffdebuffjfii"
  "LINKER:--wrap=_Z18unit_do_aoe_damagejfiib"
  "LINKER:--wrap=_Z24quest_check_zone_reachedP4uniti"
  "LINKER:--wrap=_Z27player_complete_achievementP4unitj"
  "LINKER:--wrap=_Z18player_finish_dashv"
  "LINKER:--wrap=_Z18player_update_lookP4unit"
  "LINKER:--wrap=_Z36item_activate_ancient_cloak_cooldownj"
  "LINKER:--wrap=_Z35item_activate_ancient_item_cooldownji"
  "LINKER:--wrap=_Z23player_can_ancient_itemP4unit"
  "LINKER:--wrap=_Z19do_t_firestorm_opusP4unitPK8vector2djPKhi")
