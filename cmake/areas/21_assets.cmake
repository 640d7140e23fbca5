# Sprite files (src/gfx/vro_sprite), the sprite encoder (tools/rz6) and the generator of the test
# pack's sheets, sounds, music, news pages and story texts (tools/kvt_assets, data/assets).

add_library(kvt_rz6 STATIC tools/rz6/rz6_encode.cpp)
target_include_directories(kvt_rz6 PUBLIC ${CMAKE_SOURCE_DIR}/tools)

add_library(kvt_assets_lib STATIC
  tools/kvt_assets/assets_lists.cpp
  tools/kvt_assets/assets_draw.cpp
  tools/kvt_assets/assets_font.cpp)
target_include_directories(kvt_assets_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools ${CMAKE_SOURCE_DIR}/tools/kvt_assets)
target_link_libraries(kvt_assets_lib PUBLIC kvt_rz6)
# The interface sheet is drawn piece by piece from the game's own table of its pieces.
target_include_directories(kvt_assets_lib PRIVATE ${CMAKE_SOURCE_DIR}/src)

add_executable(kvt-assets tools/kvt_assets/kvt_assets.cpp)
target_link_libraries(kvt-assets PRIVATE kvt_assets_lib)
target_compile_definitions(kvt-assets PRIVATE KVT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

set(KVT_ASSETS_SOURCES
  ${CMAKE_SOURCE_DIR}/data/assets/sheets.tsv
  ${CMAKE_SOURCE_DIR}/data/assets/player_sheets.tsv
  ${CMAKE_SOURCE_DIR}/data/assets/required_entries.txt
  ${CMAKE_SOURCE_DIR}/data/assets/music/loop.ogg
  ${CMAKE_SOURCE_DIR}/data/tables/sounds.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/monster_sprites.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/ambient.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/story.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/block_textures.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/tiles.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/items.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/props.tsv
  ${CMAKE_SOURCE_DIR}/data/tables/objects.tsv)
set(KVT_ASSETS_STAMP ${CMAKE_BINARY_DIR}/stamps/assets.stamp)
add_custom_command(OUTPUT ${KVT_ASSETS_STAMP}
  COMMAND $<TARGET_FILE:kvt-assets> ${KVT_PACK_ROOT} ${CMAKE_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KVT_ASSETS_STAMP}
  DEPENDS kvt-assets ${KVT_ASSETS_SOURCES}
  COMMENT "Pack: sprite sheets, sounds, music, news and story texts")
kvt_pack_add_step(${KVT_ASSETS_STAMP})

kvt_add_test(NAME assets_tests
  SOURCES
    tests/assets/rz6_roundtrip_test.cpp
    tests/assets/rz6_reader_test.cpp
    tests/assets/pack_assets_test.cpp
    tests/assets/font_atlas_test.cpp
    tests/assets/hud_art_test.cpp
  LIBS kvt_assets_lib)
target_compile_definitions(assets_tests PRIVATE KVT_PACK_PATH="${KVT_PACK}")
add_dependencies(assets_tests kvt_test_pack)
