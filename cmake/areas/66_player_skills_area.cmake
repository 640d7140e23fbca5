# Player class skills: the fire, lightning and missile skills, the close-area skills, the summons,
# familiars and ambient pets of the ancients (src/player).

# The skill tests record what the skills hand to the damage, missile, effect, sound, buff and
# monster services and script the common skill test and the buffs' trees and ranks: those calls
# are wrapped (by mangled name) beside the item fixture's.
kvt_add_test(NAME player_skills_area_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_skills_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_skills_fire_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_skills_area_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_pets_test.cpp)
target_link_options(player_skills_area_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z23player_can_ancient_itemP4unit"
  "LINKER:--wrap=_Z30unit_do_aoe_damage_at_locationP4unitPK8vector2dfiib"
  "LINKER:--wrap=_Z21effect_fire_in_radiusjiii"
  "LINKER:--wrap=_Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i"
  "LINKER:--wrap=_Z20missile_set_distancejf"
  "LINKER:--wrap=_Z16unit_take_damagejPK10unit_statsjj"
  "LINKER:--wrap=_Z27unit_take_undefended_damagejjiij"
  "LINKER:--wrap=_Z15monster_get_hitP4unitb"
  "LINKER:--wrap=_Z16emitter_particlejjPK8vector2dS1_fiffjj"
  "LINKER:--wrap=_Z26emitter_lightning_particlejPK8vector2dS1_"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z4gorejPK8vector2diPKj"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z19unit_buffdebuff_addP4unitiij"
  "LINKER:--wrap=_Z33unit_find_buffdebuff_ancient_treeP4uniti"
  "LINKER:--wrap=_Z25unit_find_buffdebuff_rankP4uniti"
  "LINKER:--wrap=_Z25unit_find_buffdebuff_typeP4uniti"
  "LINKER:--wrap=_Z28unit_remove_buffdebuff_stackP4unitji"
  "LINKER:--wrap=_Z31player_calculate_min_max_damageP4unitPiS1_i"
  "LINKER:--wrap=_Z18player_heal_amounti"
  "LINKER:--wrap=_Z20monster_start_yankedP4unitPK8vector2d"
  "LINKER:--wrap=_Z19paladin_finish_dashP4unit"
  "LINKER:--wrap=_Z14monster_createijPK8vector2dii"
  "LINKER:--wrap=_Z22monster_pet_set_masterjj"
  "LINKER:--wrap=_Z23player_update_pet_statsP4unit"
  "LINKER:--wrap=_Z18monster_calc_statsP4unit"
  "LINKER:--wrap=_Z26team_remove_from_good_guysP4unit"
  "LINKER:--wrap=_Z20monster_death_commonP4unit"
  "LINKER:--wrap=_Z14monster_deleteP4unit"
  "LINKER:--wrap=_Z23player_turn_off_ancienti"
  "LINKER:--wrap=_Z20monster_heal_percentji"
  "LINKER:--wrap=_Z13ambient_spawnjjPK8vector2di"
  "LINKER:--wrap=_Z14ambient_deletej"
  "LINKER:--wrap=_Z16item_use_ancientP4unit"
)
