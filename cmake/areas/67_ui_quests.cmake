# The quest dialog, the achievements (checks, banner, panel) and the story log (src/ui), on the item fixture's
# player; the sounds, the text drawing and the model uploads are wrapped (by mangled name) to be
# seen.
kvt_add_test(NAME ui_quests_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/ui/ui_quests_test.cpp)
target_link_options(ui_quests_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z19ui_font_draw_stringffPK10safestringjfb"
  "LINKER:--wrap=_Z20ui_font_pixel_strlenPK10safestringf"
  "LINKER:--wrap=_Z22vro_model_add_verticesjiPKv"
  "LINKER:--wrap=_Z24vro_model_reset_verticesj"
  "LINKER:--wrap=_Z16quest_set_activei"
  "LINKER:--wrap=_Z17quest_complete_oki"
  "LINKER:--wrap=_Z27quest_get_reward_item_classi")
