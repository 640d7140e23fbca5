# Monsters: the beholder boss, Krampus, Mogravain with its orb, and the familiar's area effect.

# The tests script the random source and record the missiles, sounds, area hits, emitters, shakes,
# gore and digs of the bosses: those calls are wrapped (by mangled name); the missiles, area digs
# and gore still run the real code after they are recorded.
kvt_add_test(NAME bosses_seasonal_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_seasonal_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_records.cpp
  LIBS kvt_rz6)
target_link_options(bosses_seasonal_tests PRIVATE
  "LINKER:--wrap=_Z11KVT_rand_atPKci"
  "LINKER:--wrap=_Z8kvt_randv"
  "LINKER:--wrap=_Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z24channel_play_at_positionjiff"
  "LINKER:--wrap=_Z18unit_do_aoe_damagejfiib"
  "LINKER:--wrap=_Z30unit_do_aoe_damage_at_locationP4unitPK8vector2dfiib"
  "LINKER:--wrap=_Z14emitter_createji8vector2di"
  "LINKER:--wrap=_Z17emitter_set_paramjj"
  "LINKER:--wrap=_Z12screen_shakefif"
  "LINKER:--wrap=_Z12screen_shakejfi"
  "LINKER:--wrap=_Z4gorejPK8vector2diPKj"
  "LINKER:--wrap=_Z15dungeon_aoe_digjiiPK10unit_statsii")

# Mogravain and Krampus drawn on the headless device, read back against their layer boxes.
kvt_add_test(NAME bosses_picture_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/monsters/boss_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/monsters/monster_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/gfx/gfx_fixture.cpp
  LIBS kvt_pack_writer kvt_rz6)
target_include_directories(bosses_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/gfx)
target_link_options(bosses_picture_tests PRIVATE
  "LINKER:--wrap=_Z20__wrap_assert_failedPKcS0_S0_ib"
  "LINKER:--wrap=_Z12channel_playjf")
target_compile_definitions(bosses_picture_tests PRIVATE KVT_SHADER_DIR="${CMAKE_SOURCE_DIR}/data/shaders/dx11")
