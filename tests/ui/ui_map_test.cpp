// The map: plotting, permanent and temporary icons, the window's rows and scrolling, the pass that
// paints the markers into one upload, the map key's states and the three presentations' quads.
// The pixel buffers are made here (no device); uploads and model vertices are wrapped to be seen.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "gfx/vro_view.h"
#include "items/item_fixture.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_record.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

namespace {
// One upload, with its pixels copied. A kept pointer would not do: the pass takes the icons out of
// the world's buffer after uploading, so by the time a test looks, the markers would be gone.
struct upload_record {
  uint32_t texture;
  int first_row;
  std::vector<uint32_t> window;  // the 256 x 512 pixels handed over
};
// A model's entry holds its latest batch of vertices, and resetting the model erases the entry. A
// missing key therefore means "emptied", which the presentation tests rely on.
struct map_services {
  std::vector<upload_record> uploads;
  std::map<uint32_t, std::vector<ui_vertex>> ui_vertices;           // model -> vertices this frame
  std::map<uint32_t, std::vector<ui_alpha_vertex>> alpha_vertices;  // the frame model's
  bool controller = false;                                          // the client plays with one
};
map_services ms;
constexpr uint32_t fake_texture = 40, fake_frame_model = 90;
// With three worlds the map models are 100 to 102 and the minimap models 110 to 112, clear of the
// frame model's 90, so a model id alone tells what was drawn.
uint32_t fake_map_model(uint32_t w) { return 100 + w; }
uint32_t fake_minimap_model(uint32_t w) { return 110 + w; }
}  // namespace

// The definition takes the symbol __wrap_ plus the mangled name, to which the linker's --wrap
// option sends the calls. Changing a wrapped function's parameters changes its mangled name, which
// then has to be changed here too.
#define KVT_WRAP(ret, mangled, params, body)                         \
  extern "C++" ret wrapped_##mangled params asm("__wrap_" #mangled); \
  ret wrapped_##mangled params body

// The pixels passed in start at the world's row 0, not at the window, so the offset is added here.
// The buffer has to hold 256 full rows from first_row on: a window at row 772 is copied from pixel
// 772 * 512 = 395264.
KVT_WRAP(void, _Z28vro_texture_update_subregionjiPKj, (uint32_t texture, int first_row, const uint32_t *pixels), {
  const uint32_t *from = pixels + (size_t)first_row * map_texture_width;
  ms.uploads.push_back(upload_record{texture, first_row, std::vector<uint32_t>(from, from + 256 * 512)});
})
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *vertices), {
  if (model == fake_frame_model) {
    // The vertices arrive untyped and the frame uses another vertex type than the maps, so the
    // model id decides the cast. SetUp has to give map_frame_model this id, or frame vertices
    // would be read with the wrong layout.
    const auto *v = static_cast<const ui_alpha_vertex *>(vertices);
    ms.alpha_vertices[model].assign(v, v + count);
  } else {
    const auto *v = static_cast<const ui_vertex *>(vertices);
    ms.ui_vertices[model].assign(v, v + count);
  }
})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ms.controller; })
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), {
  ms.ui_vertices.erase(model);
  ms.alpha_vertices.erase(model);
})

namespace {

// Three worlds with pixel buffers in memory and made-up texture and model ids, one local player in
// map mode 0, no invaders and empty monster lists. Tests switch on just the markers they look at.
struct MapTest : ItemWorld {
  void SetUp() override {
    ItemWorld::SetUp();
    ms = map_services{};
    ui_map_image_init();
    for (uint32_t w = 0; w < num_worlds; w++) {
      // Taken from the game's allocator because one test hands a buffer back through kuv_free. The
      // tests expect untouched pixels to read 0, and nothing here clears them.
      map_worlds[w].texture_data =
          static_cast<uint32_t *>(KUV_MALLOC(map_texture_width * map_texture_rows * 4, "map test pixels"));
      map_worlds[w].texture_id = fake_texture + w;
      map_worlds[w].map_model = fake_map_model(w);
      map_worlds[w].minimap_model = fake_minimap_model(w);
    }
    map_frame_model = fake_frame_model;
    num_local_players = 1;
    config.map_mode = 0;
    config.map_transparency = 0.0f;
    invaders_left = 0;
    monster_active_list = monster_inactive_list = nullptr;
    pcd()->world_boss_id = invalid_id;
    pcd()->death_location = ivector2d{0, 0};
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    ui_scale_x3 = 3.0f;
  }
  pcd_data *pcd() { return player_get_pcd(player); }
  // Reads the world's own buffer, where rows are 512 pixels apart. There is no range check: an x
  // of 512 would read column 0 of the next row.
  static uint32_t pixel(uint32_t w, int32_t x, int32_t y) { return map_worlds[w].texture_data[y * 512 + x]; }
  // Moves the player only; no pass runs. The map drops the fraction, so 200.7 marks column 200.
  void at(uint32_t world, float x, float y) {
    player->world_id = world;
    player->position = vector2d{x, y};
  }
  // The pixel (x, y) of the world as the last upload handed it over (0 when outside its rows).
  static uint32_t uploaded(int32_t x, int32_t y) {
    // Needs at least one upload, so tests assert the count first. The window starts at first_row:
    // with 772, pixel (201, 899) is entry 127 * 512 + 201. A 0 can mean an empty pixel as well as
    // a row outside the window.
    const upload_record &u = ms.uploads.back();
    if (y < u.first_row || y >= u.first_row + 256) return 0;
    return u.window[(size_t)(y - u.first_row) * 512 + (size_t)x];
  }
  // Counts over the whole window, so it only proves an icon absent if the colour has no other
  // source in that test.
  static int32_t uploaded_count(uint32_t colour) {
    int32_t n = 0;
    for (uint32_t p : ms.uploads.back().window) n += p == colour;
    return n;
  }
};

// ---- plotting and icons --------------------------------------------------------------------------

TEST_F(MapTest, PlotStoresColoursAndOpaqueBlackAsUnexplored) {
  EXPECT_TRUE(ui_map_plot(0, 7, 9, 0xFF102030u));
  EXPECT_EQ(pixel(0, 7, 9), 0xFF102030u);
  // Opaque black is stored as 0, the value of a pixel that was never plotted, so the two cannot be
  // told apart later.
  EXPECT_TRUE(ui_map_plot(0, 7, 9, 0xFF000000u));
  EXPECT_EQ(pixel(0, 7, 9), 0u);
  // The last column and the last row; other alpha values are kept as given.
  EXPECT_TRUE(ui_map_plot(2, 511, 1951, 0x80FFFFFFu));
  EXPECT_EQ(pixel(2, 511, 1951), 0x80FFFFFFu);
}

// The cases step just past one edge at a time: columns run from 0 to 511 and rows from 0 to 1951.
// The corner pixel checked at the end shows that a refused plot is not clamped onto the edge.
TEST_F(MapTest, PlotOutsideTheWorldIsRefusedWithItsAssertion) {
  struct {
    int32_t x, y;
    const char *assertion;
  } cases[] = {{0, -1, "my >= 0"}, {0, 1952, "my < irlg_height"}, {-1, 0, "mx >= 0"}, {512, 0, "mx < irlg_width"}};
  for (const auto &c : cases) {
    bool taken = true;
    const std::string log = logged_asserts([&] { taken = ui_map_plot(1, c.x, c.y, 0xFFFFFFFFu); });
    EXPECT_FALSE(taken) << c.assertion;
    EXPECT_NE(log.find(c.assertion), std::string::npos) << log;
  }
  EXPECT_EQ(pixel(1, 0, 0), 0u);
}

// The pointer is cleared after freeing because a null buffer is how a world without a map is
// recognised. The plot still reports success and raises no assertion.
TEST_F(MapTest, PlotIntoAWorldWithoutAMapIsTakenAndDoesNothing) {
  kuv_free(map_worlds[1].texture_data);
  map_worlds[1].texture_data = nullptr;
  const std::string log = logged_asserts([] { EXPECT_TRUE(ui_map_plot(1, 3, 3, 0xFFFFFFFFu)); });
  EXPECT_EQ(log, "");
}

TEST_F(MapTest, PermanentIconWrapsColumnsSkipsRowsAndMarksTiles) {
  // Columns x-3..x+5 wrap: x = 509 covers 506..511 and 0..2; rows y-5..y+3 with y = 2 skip -3..-1.
  ASSERT_TRUE(permanent_map_icon(0, 509, 2, map_icon_grave, map_palette_grave));
  // Grave row 5 (map row 2): 1 2 3 4 4 4 3 2 1 over columns 506..2.
  EXPECT_EQ(pixel(0, 506, 2), 0xFFBA6212u);
  // Column 509 is cell 3 of the row, counted from 506. Indices 1 and 4 share a colour in this
  // palette, so it is the index 3 pixel next to it that shows the pattern is in step.
  EXPECT_EQ(pixel(0, 509, 2), 0xFFBA6212u);  // index 4
  EXPECT_EQ(pixel(0, 508, 2), 0xFFE87A17u);  // index 3
  // The ninth and last cell, after wrapping: 509 + 5 - 512 = 2. Column 3 is already outside the
  // icon.
  EXPECT_EQ(pixel(0, 2, 2), 0xFFBA6212u);
  EXPECT_EQ(pixel(0, 3, 2), 0u);
  // Grave row 3 is map row 0; rows 0..2 of the pattern fall above the world.
  EXPECT_EQ(pixel(0, 509, 0), 0xFFBA6212u);
  // Rows do not wrap as columns do: the part above row 0 is dropped and does not turn up at the
  // bottom of the world.
  EXPECT_EQ(pixel(0, 509, 1951), 0u);
  // The dungeon tile under a painted pixel is flagged too, while the tile just beside the icon is
  // not.
  EXPECT_NE(dungeon_tile(0, 0, 2)->flags & dbits_map_icon, 0u);
  EXPECT_EQ(dungeon_tile(0, 3, 2)->flags & dbits_map_icon, 0u);
  // The ring's empty cells are left alone.
  ui_map_plot(0, 99, 95, 0xFF123456u);
  ASSERT_TRUE(permanent_map_icon(0, 100, 100, map_icon_ring, map_palette_own_player));
  EXPECT_EQ(pixel(0, 99, 95), 0xFF123456u);  // ring row 0, cell 2 is empty
  EXPECT_EQ(pixel(0, 100, 95), 0xFFA48654u);
  // World 3 is the first index past the end.
  EXPECT_NE(logged_asserts([] {
              EXPECT_FALSE(permanent_map_icon(3, 0, 0, map_icon_ring, map_palette_monsters));
            }).find("world_id < num_worlds"),
            std::string::npos);
}

// The two icons overlap, so what lies under the second is partly ring colour already. Undoing must
// therefore end with the value saved first; the other way round would leave ring pixels behind.
TEST_F(MapTest, OverlappingTemporaryIconsComeOffInOrder) {
  ui_map_plot(0, 50, 50, 0xFF111111u);
  place_temp_map_icon(0, 50, 53, map_icon_ring, map_palette_own_player);
  place_temp_map_icon(0, 51, 53, map_icon_grave, map_palette_grave);
  EXPECT_NE(pixel(0, 50, 50), 0xFF111111u);
  EXPECT_GT(map_worlds[0].num_icon_data_saved, 0);
  restore_temp_icons(0);
  EXPECT_EQ(map_worlds[0].num_icon_data_saved, 0);
  // This square takes in both icons, which cover columns 47 to 56 and rows 48 to 56.
  for (int32_t y = 40; y < 60; y++)
    for (int32_t x = 40; x < 60; x++) EXPECT_EQ(pixel(0, x, y), (x == 50 && y == 50) ? 0xFF111111u : 0u);
  // Restoring with nothing saved is an error, so a caller has to look at the count first.
  EXPECT_NE(logged_asserts([] { restore_temp_icons(0); }).find("num_icon_data_saved[ world_id ] > 0"),
            std::string::npos);
}

TEST_F(MapTest, ClearingAWorldEmptiesOnlyItsPicture) {
  ui_map_plot(0, 1, 1, 0xFFABCDEFu);
  ui_map_plot(1, 1, 1, 0xFFABCDEFu);
  ui_map_clear_texture(1);
  EXPECT_EQ(pixel(1, 1, 1), 0u);
  EXPECT_EQ(pixel(0, 1, 1), 0xFFABCDEFu);
}

// ---- the window's rows and scrolling -------------------------------------------------------------

TEST_F(MapTest, WindowTopByWorldRowAndScroll) {
  // The top is the player's row less 128, pushed into the range allowed for that part of the
  // world, and then the scroll is added and limited. Row 1000.5 gives 1000 - 128 = 872, and 1900
  // would give 1772 but stops at 1695. World 1 has two ranges, 0 to 63 and 320 to 1695: row 400
  // would give 272 and is raised to 320. In world 2 row 1300 would give 1172 and is held at 1055.
  struct {
    uint32_t world;
    float row;
    int32_t scroll, top;
  } cases[] = {
      {0, 1000.5f, 0, 872},  {0, 50.0f, 0, 0},      {0, 1900.0f, 0, 1695}, {0, 1000.0f, -2000, 0},
      {1, 100.0f, 0, 0},     {1, 100.0f, 500, 63},  {1, 400.0f, 0, 320},   {1, 400.0f, 1375, 1695},
      {1, 400.0f, -40, 320}, {2, 1300.0f, 0, 1055}, {2, 600.0f, 10, 482},
  };
  for (const auto &c : cases) {
    at(c.world, 3.0f, c.row);
    map_display_state[0].map_scroll = c.scroll;
    EXPECT_EQ(calculate_map_top_pixel(0, player), c.top) << c.world << " " << c.row << " " << c.scroll;
  }
  EXPECT_NE(logged_asserts([] { EXPECT_EQ(calculate_map_top_pixel(0, nullptr), 0); }).find("player"),
            std::string::npos);
}

TEST_F(MapTest, ScrollStaysInsideTheWorldWithoutPartialSteps) {
  // World 1 at row 100: the window never passes row 63.
  at(1, 3.0f, 100.0f);
  // The range is 0 to 63 and the start is the clamped 0, not 100 - 128 = -28. Steps of five reach
  // 60; the next would be 65, and it is refused whole rather than cut to 63.
  for (int i = 0; i < 40; i++) ui_map_adjust_scroll(5);
  EXPECT_EQ(map_display_state[0].map_scroll, 60);
  EXPECT_EQ(calculate_map_top_pixel(0, player), 60);
  // From 60 this would end at -140, so it too is dropped entirely and does not stop at 0.
  ui_map_adjust_scroll(-200);  // would go above row 0
  EXPECT_EQ(map_display_state[0].map_scroll, 60);
  // At row 400 the window runs from row 320 to row 1695.
  map_display_state[0].map_scroll = 0;
  at(1, 3.0f, 400.0f);
  ui_map_adjust_scroll(-5);
  EXPECT_EQ(map_display_state[0].map_scroll, 0);
  // From 320 there are 1375 rows to 1695, that is 275 steps of five; the other 125 calls change
  // nothing.
  for (int i = 0; i < 400; i++) ui_map_adjust_scroll(5);
  EXPECT_EQ(calculate_map_top_pixel(0, player), 1695);
  EXPECT_EQ(map_display_state[0].map_scroll, 1375);
  ui_map_adjust_scroll(1);  // one row further would end at row 1952
  EXPECT_EQ(map_display_state[0].map_scroll, 1375);
}

// ---- the pass --------------------------------------------------------------------------------------

TEST_F(MapTest, PassUploadsTheMarkersAndKeepsThemOutOfThePixels) {
  // The fractions are dropped, giving pixel (200, 900) and a window that starts at 900 - 128 = 772
  // and also holds the grave's rows.
  at(0, 200.7f, 900.2f);
  pcd()->death_world = 0;
  pcd()->death_location = ivector2d{300, 950};
  ui_process_map(true, true);
  ASSERT_EQ(ms.uploads.size(), 1u);
  EXPECT_EQ(ms.uploads[0].texture, fake_texture);
  EXPECT_EQ(ms.uploads[0].first_row, 772);
  // The pattern covers rows y-5..y+3 and columns x-3..x+5: the ring's centre is at (x+1, y-1).
  EXPECT_EQ(uploaded(201, 899), 0xFFA48654u);  // index 1
  EXPECT_EQ(uploaded(202, 899), 0xFFE7D7ABu);  // index 2
  EXPECT_EQ(uploaded(197, 899), 0xFFA48654u);
  // Grave row 3 (map row 948): 1 2 3 4 ... from column 297.
  EXPECT_EQ(uploaded(297, 948), 0xFFBA6212u);
  EXPECT_EQ(uploaded(298, 948), 0xFF383838u);
  EXPECT_EQ(uploaded(299, 948), 0xFFE87A17u);
  // The icons were in the buffer for the upload alone. Afterwards the saved list is empty and the
  // marked pixels read as unexplored again.
  EXPECT_EQ(map_worlds[0].num_icon_data_saved, 0);
  EXPECT_EQ(pixel(0, 201, 899), 0u);
  EXPECT_EQ(pixel(0, 297, 948), 0u);
}

// The death place lies inside the uploaded rows 772 to 1027, so only the different world can keep
// the grave away. The colours counted are the grave's indices 2 and 3.
TEST_F(MapTest, NoGraveForADeathInAnotherWorldAndNoUploadWhenHidden) {
  at(0, 200.0f, 900.0f);
  pcd()->death_world = 1;
  pcd()->death_location = ivector2d{200, 905};
  ui_process_map(true, true);
  ASSERT_EQ(ms.uploads.size(), 1u);
  EXPECT_EQ(uploaded_count(0xFF383838u), 0);
  EXPECT_EQ(uploaded_count(0xFFE87A17u), 0);
  // With the second argument false the pass runs without an upload and still leaves no icon
  // behind.
  ui_process_map(true, false);
  EXPECT_EQ(ms.uploads.size(), 1u);
  EXPECT_EQ(map_worlds[0].num_icon_data_saved, 0);
}

TEST_F(MapTest, OtherPlayersInTheSameWorldOnly) {
  at(0, 100.0f, 900.0f);
  // Qualified because the plain name is the fixture's own player unit.
  unit *near = CombatWorld::player(140.0f, 900.0f);
  unit *away = CombatWorld::player(180.0f, 900.0f);
  // This unit differs from the other in its world, and is given a client slot like it, so the
  // world is what must keep it off the map.
  away->world_id = 2;
  client[1].player_id = near->id;
  client[2].player_id = away->id;
  ui_process_map(true, true);
  EXPECT_EQ(uploaded(141, 899), 0xFF5486A4u);
  EXPECT_EQ(uploaded(181, 899), 0u);
  EXPECT_EQ(uploaded(101, 899), 0xFFA48654u);
}

TEST_F(MapTest, InvaderIconsUpToSixtyThreeAndNoneAtSixtyFour) {
  at(0, 10.0f, 900.0f);
  std::vector<unit *> monsters;
  // All 64 stand at row 800, inside the window of a player at row 900, in columns 20 to 461.
  for (int i = 0; i < 64; i++) monsters.push_back(CombatWorld::monster(20.0f + 7.0f * (float)i, 800.0f));
  // Rebuilds the active list from the first n monsters. Starting from null and prepending
  // backwards overwrites the old links and leaves the list in the order of the vector.
  auto link = [&](int n) {
    monster_active_list = nullptr;
    for (int i = n - 1; i >= 0; i--) {
      reinterpret_cast<monster_custom_data *>(monsters[(size_t)i]->custom_data)->flags |= monster_flags_invader;
      monsters[(size_t)i]->type_next = monster_active_list;
      monster_active_list = monsters[(size_t)i];
    }
  };
  // Stays the same for both cases, so only the length of the list differs between them.
  invaders_left = 64;
  struct {
    int linked, rings;
    bool asserted;
  } cases[] = {{63, 63, false}, {64, 0, true}};
  // The limit is all or nothing: 63 invaders are all drawn, while 64 raise the assertion and none
  // is drawn, not even the first 63.
  for (const auto &c : cases) {
    ms.uploads.clear();
    link(c.linked);
    const std::string log = logged_asserts([] { ui_process_map(true, true); });
    EXPECT_EQ(log.find("num_monsters < max_map_enemies") != std::string::npos, c.asserted) << log;
    ASSERT_EQ(ms.uploads.size(), 1u);
    int rings = 0;
    // The centre of ring i is at (21 + 7i, 799). The icons are nine wide and seven apart, so
    // neighbours overlap by two columns, but the next ring begins at column 24 + 7i and leaves
    // this centre uncovered.
    for (int i = 0; i < c.linked; i++) rings += uploaded((int32_t)(21 + 7 * i), 799) == 0xFF800000u;
    EXPECT_EQ(rings, c.rings) << c.linked;
  }
  // Outside world 0 nothing is shown.
  ms.uploads.clear();
  link(3);
  at(1, 10.0f, 900.0f);
  ui_process_map(true, true);
  EXPECT_EQ(uploaded_count(0xFF800000u), 0);
  // The list head is a global and must not go on pointing at this test's monsters.
  monster_active_list = nullptr;
}

TEST_F(MapTest, RebuildPassOnlyTakesTheIconsOut) {
  place_temp_map_icon(2, 5, 5, map_icon_ring, map_palette_monsters);
  // A scroll in progress, which this kind of pass must not carry out: the scroll is still 0 at the
  // end.
  map_display_state[0].map_scroll_speed = 5;
  client[0].controller_id = 0;
  game_globals.client = nullptr;  // a world load runs without a player
  // With the first argument false the pass neither needs a player nor draws markers; it only
  // restores pixels that icons had covered, here in world 2.
  const std::string log = logged_asserts([] { ui_process_map(false, false); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(map_worlds[2].num_icon_data_saved, 0);
  EXPECT_EQ(pixel(2, 5, 5), 0u);
  EXPECT_TRUE(ms.uploads.empty());
  EXPECT_EQ(map_display_state[0].map_scroll, 0);
}

// ---- the key and the presentations -----------------------------------------------------------------

TEST_F(MapTest, KeyStatesByModeAndLocalPlayers) {
  // Alone in mode 0 the key steps through the three presentations and then off; modes 2 and 3
  // switch one presentation on and off. With two local players the large map is the only one,
  // whatever the mode in these rows.
  struct {
    int32_t players, mode;
    int32_t states[4];  // after each of four presses
  } cases[] = {
      {1, 0, {1, 2, 3, 0}}, {1, 2, {2, 0, 2, 0}}, {1, 3, {3, 0, 3, 0}},
      {2, 0, {2, 0, 2, 0}}, {2, 1, {2, 0, 2, 0}}, {2, 3, {2, 0, 2, 0}},
  };
  for (const auto &c : cases) {
    num_local_players = c.players;
    config.map_mode = c.mode;
    map_display_state[0].map_state = 0;
    for (int32_t expected : c.states) {
      ui_map_toggle();
      EXPECT_EQ(ui_map_get_state(), expected) << c.players << " players, mode " << c.mode;
    }
  }
}

// The large map (map mode 2) puts only a client that plays with a controller in the window-open
// state, and closing it gives the game back; a keyboard player has controller id 0 as well.
TEST_F(MapTest, OnlyAControllerPlayerHoldsTheWindowStateWhileTheLargeMapIsOpen) {
  config.map_mode = 2;
  client[0].controller_id = 0;
  // The controller id is 0 in both rounds, so only controller_is_active can make the difference.
  for (bool controller : {false, true}) {
    ms.controller = controller;
    client[0].game_state = game_state_playing;
    ui_map_toggle();
    ASSERT_EQ(ui_map_get_state(), 2);
    EXPECT_EQ(client[0].game_state, controller ? game_state_window_open : game_state_playing) << controller;
    ui_map_toggle();
    ASSERT_EQ(ui_map_get_state(), 0);
    EXPECT_EQ(client[0].game_state, game_state_playing) << controller;
  }
  ms.controller = false;
}

TEST_F(MapTest, ShaderInputsAndZoomOfEachState) {
  // The level is 1 less the transparency, kept between 0.1 and 1: 0.95 would leave 0.05 and gives
  // 0.1, -0.5 would give 1.5 and gives 1. Only state 1 uses it; the other two are fully opaque.
  // Smoothing goes with the one zoom below 1.
  struct {
    float transparency;
    int32_t state;
    float level, black, zoom;
    bool filter;
  } cases[] = {
      {0.3f, 1, 0.7f, 0.0f, 3.0f, false}, {0.95f, 1, 0.1f, 0.0f, 3.0f, false}, {-0.5f, 1, 1.0f, 0.0f, 3.0f, false},
      {0.3f, 2, 1.0f, 1.0f, 2.0f, false}, {0.3f, 3, 1.0f, 1.0f, 0.75f, true},
  };
  for (const auto &c : cases) {
    config.map_transparency = c.transparency;
    // Mode and state numbers agree here, so a single press from off lands in the state under test.
    config.map_mode = c.state;
    map_display_state[0].map_state = 0;
    ui_map_toggle();
    float level = 0, black = 0;
    bool smooth = false;
    ui_map_get_display_values(&level, &black, &smooth);
    EXPECT_FLOAT_EQ(level, c.level) << c.state << " " << c.transparency;
    EXPECT_FLOAT_EQ(black, c.black) << c.state;
    EXPECT_EQ(smooth, c.filter) << c.state;
    EXPECT_FLOAT_EQ(map_display_state[0].map_zoom, c.zoom) << c.state;
  }
}

TEST_F(MapTest, OpeningResetsTheScrollAndUploadsTheWindow) {
  at(0, 10.0f, 1000.0f);
  // Left over from an earlier look at the map. It must be cleared before the upload, or the window
  // would start at 912 instead of 1000 - 128 = 872.
  map_display_state[0].map_scroll = 40;
  ui_map_toggle();
  EXPECT_EQ(map_display_state[0].map_scroll, 0);
  ASSERT_EQ(ms.uploads.size(), 1u);
  EXPECT_EQ(ms.uploads[0].first_row, 872);
  EXPECT_TRUE(ui_map_is_open());
  ui_map_toggle();  // 1 -> 2: no new upload
  EXPECT_EQ(ms.uploads.size(), 1u);
  ui_map_toggle();  // 3, the corner map, is not "open" and stays through a close
  EXPECT_FALSE(ui_map_is_open());
  ui_map_close();
  EXPECT_EQ(ui_map_get_state(), 3);
  map_display_state[0].map_state = 2;
  ui_map_close();
  EXPECT_EQ(ui_map_get_state(), 0);
}

// Half the map is 256 columns, so the left edge falls on column 5 - 256, which wraps to 261. The
// quad still spans one full texture width and so runs past 1, which depends on the texture
// repeating sideways.
TEST_F(MapTest, PlayerAtColumnFiveCentresTheMapWithTheWrappedColumnsOnTheLeft) {
  at(0, 5.4f, 1000.0f);
  config.map_mode = 2;
  ui_map_toggle();
  ui_map_draw();
  const std::vector<ui_vertex> &q = ms.ui_vertices[fake_map_model(0)];
  ASSERT_EQ(q.size(), 6u);
  // The starting values lie beyond any real coordinate, so the first vertex replaces them.
  float u_min = 9, u_max = -9, x_min = 1e9f, x_max = -1e9f, y_min = 1e9f, y_max = -1e9f;
  for (const ui_vertex &v : q) {
    u_min = std::min(u_min, v.u), u_max = std::max(u_max, v.u);
    x_min = std::min(x_min, v.x), x_max = std::max(x_max, v.x);
    y_min = std::min(y_min, v.y), y_max = std::max(y_max, v.y);
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
  EXPECT_FLOAT_EQ(u_min, 261.0f / 512.0f);
  EXPECT_FLOAT_EQ(u_max, 1.0f + 261.0f / 512.0f);
  // Large map: 1024 x 512 centred in 1920 x 1080, edges at whole pixels less a half.
  EXPECT_FLOAT_EQ(x_min, 447.5f);
  EXPECT_FLOAT_EQ(x_max, 1471.5f);
  EXPECT_FLOAT_EQ(y_min, 283.5f);
  EXPECT_FLOAT_EQ(y_max, 795.5f);
  const std::vector<ui_alpha_vertex> &f = ms.alpha_vertices[fake_frame_model];
  ASSERT_EQ(f.size(), 6u);
  for (const ui_alpha_vertex &v : f) {
    EXPECT_EQ(v.colour, 0xFFE7D7ABu);
    // The frame reaches four pixels past the map: 447.5 - 4 and 1471.5 + 4.
    EXPECT_TRUE(v.x == 443.5f || v.x == 1475.5f) << v.x;
  }
}

TEST_F(MapTest, OverlayDrawsNoFrameAndTheCornerMapSizesItself) {
  at(0, 300.0f, 1000.0f);
  config.map_mode = 1;
  ui_map_toggle();
  ui_map_draw();
  EXPECT_EQ(ms.ui_vertices[fake_map_model(0)].size(), 6u);
  // Asks with count because indexing would create an empty entry, and the check at the end expects
  // the maps to be empty.
  EXPECT_EQ(ms.alpha_vertices.count(fake_frame_model), 0u);
  // Corner map: w = (1920 - 295 * 3) * 0.5 - 16 = 501.5, h = 250.75, at left 8 above the bottom.
  map_display_state[0].map_state = 3;
  ui_map_draw();
  // The minimap has its own model, so changing the presentation must empty the other one, or both
  // would show.
  EXPECT_EQ(ms.ui_vertices.count(fake_map_model(0)), 0u);
  const std::vector<ui_vertex> &q = ms.ui_vertices[fake_minimap_model(0)];
  ASSERT_EQ(q.size(), 6u);
  float x_max = -1, y_min = 1e9f;
  for (const ui_vertex &v : q) x_max = std::max(x_max, v.x), y_min = std::min(y_min, v.y);
  EXPECT_FLOAT_EQ(q[0].x, 7.5f);
  // The left edge plus the width: 7.5 + 501.5.
  EXPECT_FLOAT_EQ(x_max, 509.0f);
  EXPECT_FLOAT_EQ(y_min, 820.5f);  // trunc(1080 - 250.75 - 8) - 0.5
  EXPECT_EQ(ms.alpha_vertices[fake_frame_model].size(), 6u);
  // Off: every model emptied.
  map_display_state[0].map_state = 0;
  ui_map_draw();
  EXPECT_TRUE(ms.ui_vertices.empty());
  EXPECT_TRUE(ms.alpha_vertices.empty());
}

// The second argument is 1 for a press and 3 for a release. Buttons 7 and 8 set a scroll speed of
// five rows up or down for as long as they are held, and the release sets it back to 0.
TEST_F(MapTest, ControllerButtonsOnTheLargeMap) {
  map_display_state[0].map_state = 2;
  ui_map_controller_button(7, 1);
  EXPECT_EQ(map_display_state[0].map_scroll_speed, -5);
  ui_map_controller_button(7, 3);
  EXPECT_EQ(map_display_state[0].map_scroll_speed, 0);
  ui_map_controller_button(8, 1);
  EXPECT_EQ(map_display_state[0].map_scroll_speed, 5);
  ui_map_controller_button(6, 1);  // start acts on release
  EXPECT_EQ(ui_map_get_state(), 2);
  // Closing does not touch the scroll speed, so the 5 from the last press is still there for the
  // check below.
  ui_map_controller_button(6, 3);
  EXPECT_EQ(ui_map_get_state(), 0);
  ui_map_controller_button(8, 3);  // not on the large map: nothing
  EXPECT_EQ(map_display_state[0].map_scroll_speed, 5);
}

}  // namespace
