# Items: ancient items, their activation and cooldowns, ranks, skill trees and respec (src/items).

# The ancient tests script the messages, sounds, the skills the ancients start, the common skill
# test and the tree panel: those calls are wrapped (by mangled name) beside the item fixture's.
kvt_add_test(NAME items_ancient_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/items/item_ancient_test.cpp)
target_link_options(items_ancient_tests PRIVATE
  ${KVT_ITEM_FIXTURE_WRAPS}
  "LINKER:--wrap=_Z17ui_message_add_idiji"
  "LINKER:--wrap=_Z12channel_playjf"
  "LINKER:--wrap=_Z11player_dashii"
  "LINKER:--wrap=_Z18player_translocatev"
  "LINKER:--wrap=_Z20player_t_translocatejPKh"
  "LINKER:--wrap=_Z20player_use_ice_skulli"
  "LINKER:--wrap=_Z23player_can_ancient_itemP4unit"
  "LINKER:--wrap=_Z17do_firestorm_opusP4unitii"
  "LINKER:--wrap=_Z19ui_ancient_activateP4unit")
