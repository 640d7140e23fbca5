# Units: the unit record and table, clients, character classes and the good team.

kvt_add_test(NAME units_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/unit_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/unit_anim_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/unit_dispatch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/client_class_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/unit_save_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/units/unit_record_layout_test.cpp)

if(KVT_BENCH)
  add_executable(units_bench ${PROJECT_SOURCE_DIR}/bench/units/unit_table_bench.cpp)
  target_link_libraries(units_bench PRIVATE kvt_game benchmark::benchmark)
endif()

kvt_add_test(NAME combat_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/collision_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/damage_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/missile_test.cpp)
# The fixture's monsters have no class rows; their health percentage comes from the fixture.
target_link_options(combat_tests PRIVATE "LINKER:--wrap=_Z22monster_get_hp_percentP4unit")

if(KVT_BENCH)
  add_executable(combat_bench ${PROJECT_SOURCE_DIR}/bench/units/combat_bench.cpp)
  target_link_libraries(combat_bench PRIVATE kvt_game benchmark::benchmark)
  add_executable(missile_bench ${PROJECT_SOURCE_DIR}/bench/units/missile_bench.cpp)
  target_link_libraries(missile_bench PRIVATE kvt_game benchmark::benchmark)
endif()

# The chances of a hit's triggers at their edges: the random source answers scripted values
# (wrapped by mangled name), the health percentage of a bare monster comes from the fixture.
kvt_add_test(NAME damage_chance_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/combat_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/combat/damage_chances_test.cpp)
target_link_options(damage_chance_tests PRIVATE "LINKER:--wrap=_Z22monster_get_hp_percentP4unit"
  "LINKER:--wrap=_Z11KVT_rand_atPKci" "LINKER:--wrap=_Z8kvt_randv")
