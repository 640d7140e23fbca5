# The game mode: the game-wide state and client game states (src/game/g_game), the frame and
# the world step (g_game_frame, g_game_world), the mouse and keyboard input (g_game_input) and
# the game start (g_game_start), the quests (g_quests, with the start-flow order in
# port/mod_start_flow), the story texts (g_story) and the intro mode (g_intro).

# The game-mode tests record what the frame, the client states and the input handlers ask of the
# subsystems around them: those calls are wrapped (by mangled name) in tests/game/game_fixture.cpp.
kvt_add_test(NAME game_mode_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_frame_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_state_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_start_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/game_monsters_test.cpp)
foreach(sym
    _Z11rain_updatev _Z23environment_update_timev _Z29dungeon_spawn_timed_tile_dustv
    _Z26dungeon_update_timed_tilesv _Z26update_environmental_soundv _Z25dungeon_update_corruptionv
    _Z13clouds_updatev _Z18leaf_effect_updatev _Z16fireworks_updatev _Z15monster_processP4unit
    _Z16process_missilesv _Z15objects_processv _Z13process_itemsv _Z12process_npcsv _Z16ambients_processv
    _Z24process_effect_particlesv _Z24update_constant_particlei _Z30floating_damage_numbers_updateb
    _Z20process_screen_shakev _Z16process_emittersv _Z14process_playerv _Z26player_process_quest_timerv
    _Z9ui_updatev _Z23missiles_delete_flaggedv _Z16destroy_monstersv _Z15destroy_objectsv
    _Z19npcs_delete_flaggedv _Z22ambient_delete_flaggedv _Z13destroy_itemsv _Z20ui_do_unit_selectionv
    _Z21ui_core_refresh_mousev _Z23process_controller_axisv _Z17ui_menu_mousemovev _Z15game_tick_readyv
    _Z16player_is_asleepv _Z21player_set_view_focusb _Z22dungeon_clear_lightingv _Z16dungeon_lightingv
    _Z13sounds_updatev _Z17ui_menu_is_activev _Z12ui_init_menuiiPKiiPFvP11client_dataiE _Z13ui_menu_closev
    _Z22item_cancel_cursor_usev _Z14KVT_input_keysv _Z24achievement_banner_pausev _Z25achievement_banner_resumev
    _Z27player_update_cursor_followv _Z20ui_init_utility_menuv _Z12set_app_modei _Z9game_saveii
    _Z18KVT_input_net_quiti _Z16player_end_sleepv _Z15vro_menu_renderj _Z10init_unitsv _Z14particles_initv
    _Z12effects_initv _Z13emitters_initv _Z19dungeon_clear_worldii _Z14dungeon_createbb _Z25dungeon_create_row_modelsv
    _Z23dungeon_populate_worldsii _Z11player_initb _Z31dungeon_event_respawn_buildingsv _Z21player_add_class_buffv
    _Z10spawn_leafb _Z19dungeon_rebuild_mapv _Z9game_loadi _Z16game_load_playerib _Z17game_load_accountv
    _Z24init_environmental_soundv _Z30player_buffdebuff_tables_clearv _Z24spawn_surface_vegetationv
    _Z24spawn_main_world_objectsv _Z29dungeon_check_blueprint_flagsv _Z28main_menu_notice_load_failedi
    _Z26monster_remove_active_listP4unit _Z25monster_add_inactive_listP4unit
    _Z16KVT_native_ticksv)
  target_link_options(game_mode_tests PRIVATE "LINKER:--wrap=${sym}")
endforeach()

# The game frame in a session on the player tests' world: paused clients and the players' aim in
# frames without a step, against the step itself.
kvt_add_test(NAME game_session_frame_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/session_frame_test.cpp)

# One game step and one whole frame of a real game with one player in a populated cave zone, by
# hand: ./game_step_bench in the build folder.
if(KVT_BENCH)
  add_executable(game_step_bench ${PROJECT_SOURCE_DIR}/bench/game/game_step_bench.cpp)
  target_link_libraries(game_step_bench PRIVATE kvt_game benchmark::benchmark)
  target_compile_definitions(game_step_bench PRIVATE KVT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(game_step_bench kvt_test_pack)
endif()

# The quest rules and the start-flow order over the player tests' world and player; the calls into
# recipes, sounds, messages, items and the interface are wrapped in tests/game/quest_fixture.cpp.
kvt_add_test(NAME quest_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/player/player_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/quest_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/quest_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/start_flow_test.cpp)
foreach(sym
    _Z17ui_unlock_recipesP4unitib _Z12channel_playjf _Z17ui_message_add_idiji _Z8item_newjiiiii
    _Z25player_add_inventory_itemjbb _Z21item_place_in_dungeonjPK8vector2db
    _Z31player_get_inventory_item_countP4uniti _Z32dungeon_spawn_corruption_monsterv _Z15item_is_ancientj
    _Z22player_gain_experienceP4unitl _Z24player_gain_survival_expi _Z21quest_button_activatev
    _Z16ui_quest_refreshv _Z20ui_quest_update_listb _Z24survival_button_activatej
    _Z28player_check_ancient_unlocksv)
  target_link_options(quest_tests PRIVATE "LINKER:--wrap=${sym}")
endforeach()

# The intro mode and the story texts; the sound channels and the packed data file are wrapped in
# tests/game/intro_test.cpp.
kvt_add_test(NAME intro_tests SOURCES
  ${PROJECT_SOURCE_DIR}/tests/support/image_environment.cpp
  ${PROJECT_SOURCE_DIR}/tests/game/intro_test.cpp)
foreach(sym
    _Z12channel_playjf _Z12channel_loopjf _Z18channel_is_playingi _Z12channel_stopi _Z18channel_set_volumeif
    _Z14pack_file_loadPKcPj _Z15pack_file_closePv)
  target_link_options(intro_tests PRIVATE "LINKER:--wrap=${sym}")
endforeach()
