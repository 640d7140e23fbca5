// Shared set-up of the lighting and terrain tests.
#include "view_fixture.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "kvt_pack_writer.h"
#include "rz6/rz6_encode.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"

// Runs the lighting and terrain tests against a real engine while replacing the game services
// around it. One global environment creates the window, device, shader pack, unit table and
// worlds, then records them as the image that tests start from. The suite set-up fills the tile,
// texture and prop tables, and the per-test set-up resets the doubles and makes one player with a
// client. The wrapped services read their answers from the single object returned here and record
// calls in it, so a test steers them by changing its fields after SetUp.
view_doubles &doubles() {
  static view_doubles d;
  return d;
}

// ---- the wrapped services (mangled names) ---------------------------------------------------------------------
extern "C" {
// The linker's wrap option sends calls for a symbol to the function with the __wrap_ prefix. The
// rest of the name must therefore match the mangled C++ symbol exactly, and extern "C" keeps the
// compiler from mangling it a second time.
uint32_t __wrap__Z19player_get_world_idv() { return doubles().world; }
bool __wrap__Z15player_is_blindv() { return doubles().blind; }
bool __wrap__Z22player_has_nightvisionv() { return doubles().nightvision; }
bool __wrap__Z23player_can_see_infraredv() { return doubles().infrared; }
int32_t __wrap__Z29environment_get_ambient_lightji(uint32_t, int32_t) { return doubles().ambient; }
bool __wrap__Z11ui_map_plotjiij(uint32_t, int32_t, int32_t, uint32_t) {
  doubles().map_plots++;
  return doubles().map_takes;
}
bool __wrap__Z21object_is_tall_objectPK4unit(const unit *u) {
  // Matches by unit id, and a null unit is never tall.
  for (uint32_t id : doubles().tall_objects)
    if (u && u->id == id) return true;
  return false;
}
void __wrap__Z11object_drawP4unit(unit *u) {
  // As the object service does: an object whose skip bit is set clears it and is not drawn.
  uint32_t flags;
  // The flags are the first four bytes of custom_data. Since the bit is cleared and written back,
  // one skip lasts for one call and the next call records the object.
  memcpy(&flags, u->custom_data, 4);
  if (flags & 0x200000u) {
    flags &= ~0x200000u;
    memcpy(u->custom_data, &flags, 4);
    return;
  }
  doubles().object_draws.push_back(u->id);
}
void __real__Z11player_drawjiiP4unitbb(uint32_t, int32_t, int32_t, unit *, bool, bool);
// Records the tile and the head of its list, then walks the list through dungeon_next. Only the
// pointer is stored, so a test must look at it before the units are freed or relinked. The
// draw_unit hook runs for every unit, even an object whose skip bit kept it out of object_draws.
void __wrap__Z11player_drawjiiP4unitbb(uint32_t world, int32_t x, int32_t y, unit *list, bool infrared, bool labels) {
  if (list) doubles().draws.push_back({x, y, list});
  for (unit *u = list; u; u = u->dungeon_next) {
    if (u->unit_type == unit_type_object) __wrap__Z11object_drawP4unit(u);
    if (doubles().draw_unit) doubles().draw_unit(u);
  }
  (void)world, (void)infrared, (void)labels;
}
void __wrap__Z29monsters_draw_force_draw_listjb(uint32_t, bool) { doubles().forced_lists++; }
void __wrap__Z26dungeon_light_line_collidejPK8vector2dS1_P16collision_result(uint32_t, const vector2d *,
                                                                             const vector2d *end,
                                                                             collision_result *cr) {
  // Only the x of the end point counts: with light_wall_x at 264, a line ending at 264.0 is
  // blocked and one ending at 263.9 is not, wherever it starts.
  cr->result = end->x >= (float)doubles().light_wall_x ? 1u : 0u;
}
}

// ---- the engine on a hidden window ----------------------------------------------------------------------------
namespace {

// A file that cannot be opened gives an empty vector and no error.
std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The block sheet: 240 x 240 pixels, 24 x 24 cells of 10 pixels; cells 1 and 9 red, the rest white.
std::vector<uint8_t> block_sheet() {
  rz6_sprite32 s;
  s.width = s.height = 240;
  s.pixels.assign(240 * 240, sheet_white);
  // The cell number is used directly as a column of the top row, which holds for cells below 24.
  // Cell 9 covers pixels 90 to 99 of rows 0 to 9.
  for (int cell : {1, 9})
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 10; x++) s.pixels[(size_t)y * 240 + cell * 10 + x] = sheet_red;
  return rz6_encode_32bit({s});
}

std::vector<uint8_t> overlay_sheet() {
  rz6_sprite32 s;
  s.width = s.height = 128;
  s.pixels.assign(128 * 128, 0xFF00FF00u);
  return rz6_encode_32bit({s});
}

// Set once by the environment, used for the pack file and removed again at the end.
std::string temp_dir;

// Packs a vertex and a pixel shader for each of the 13 names plus the two sheets, 28 entries in
// all. It returns void because the ASSERT macros leave the function with a plain return.
void build_pack() {
  std::vector<kvt_pack_source> sources;
  const char *const names[] = {"plain",    "block",           "overlay",  "sprite", "alpha_sprite", "parallax",   "ui",
                               "alpha_ui", "alpha_sprite_ui", "title_ui", "map",    "blur",         "bloom_blend"};
  for (const char *name : names)
    for (const char *ext : {".vso", ".pso"})
      sources.push_back(
          {std::string("shaders\\dx11\\") + name + ext, read_file(std::string(KVT_SHADER_DIR) + "/" + name + ext)});
  sources.push_back({"env_gfx\\env_final.rz6", block_sheet()});
  sources.push_back({"env_gfx\\env_overlay.rz6", overlay_sheet()});
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(kvt_pack_build(sources, &pack, &error)) << error;
  const std::string path = temp_dir + "/KVT.zdp";
  ASSERT_TRUE(kvt_pack_write_file(path, pack, &error)) << error;
  ASSERT_TRUE(packfile_load_from(path.c_str()));
}

struct view_environment : ::testing::Environment {
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kvt_view_XXXXXX";
    temp_dir = mkdtemp(pattern) ? pattern : "/tmp";
    restore_game_image();
    clients_init();
    config.gamma = 1.0f;
    config.bloom = false;
    config.fullscreen = false;
    config.window_width = 160;
    config.window_height = 120;
    config.camera_dist = 20.0f;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    build_pack();
    ASSERT_TRUE(vro_create_app_window());
    vro_choose_windowed_size(1920, 1080);
    vro_apply_window_mode();
    ASSERT_TRUE(create_device_resources());
    vro_view_init();
    vro_modules_init();
    vro_rendering_surfaces_reset();
    ASSERT_TRUE(vro_texture_memory_rendering_surface_add(1));
    ASSERT_TRUE(units_get_memory());
    ASSERT_TRUE(world_allocate_memory());
    record_game_image();  // every test starts with this window, device, pack and tables
  }
  // Takes things down in reverse: the engine before its window, and the pack closed before its
  // directory is deleted.
  void TearDown() override {
    vro_shutdown();
    vro_destroy_app_window();
    packfile_close();
    const std::string cmd = "rm -rf '" + temp_dir + "'";
    // The prefix test comes first and stops the command from running when mkdtemp failed and
    // temp_dir is plain /tmp.
    if (temp_dir.rfind("/tmp/kvt_view_", 0) == 0 && system(cmd.c_str()) != 0) perror("rm");
  }
};
// Initialising this variable registers the environment before main runs. GoogleTest owns the
// object and deletes it.
const ::testing::Environment *registered = ::testing::AddGlobalTestEnvironment(new view_environment);

}  // namespace

block_texture_definition_data view_test::block_textures[num_test_block_textures];
prop_definition_data view_test::props[num_test_props];

namespace {
// Row i of both arrays describes texture i: texture 2 has four alternates at tech 0, texture 3 has
// two at tech 2. Props not named below keep their default values.
void make_tables(block_texture_definition_data *block_textures, prop_definition_data *props) {
  const int32_t alternates[num_test_block_textures] = {1, 1, 4, 2, 3};
  const int32_t techs[num_test_block_textures] = {1, 1, 0, 2, 1};
  for (int32_t i = 0; i < num_test_block_textures; i++) {
    block_textures[i] = block_texture_definition_data{};
    block_textures[i].alternates = alternates[i];
    block_textures[i].tech = techs[i];
  }
  for (int32_t i = 0; i < num_test_props; i++) props[i] = prop_definition_data{};
  props[prop_flip].pixel_x = 16;
  props[prop_flip].pixel_width = 8;
  props[prop_flip].pixel_height = 8;
  props[prop_flip].can_flip = 1;
  props[prop_flip].world_z = 0.25f;
  for (int32_t p : {8, 9, 48, 49, 50, 51}) props[p].pixel_width = props[p].pixel_height = 8;
}
}  // namespace

void view_test::SetUpTestSuite() {
  world_test::SetUpTestSuite();
  // This function runs once for every suite that uses the fixture, while the tables are shared by
  // all of them and filled only the first time.
  static bool tables_made = false;
  if (!tables_made) make_tables(block_textures, props);
  tables_made = true;
  // Each of the four tiles with -1 arguments has a texture number on its front face only, so what
  // is drawn for it can be told apart by that face.
  auto faces = [](int32_t tile, int32_t top, int32_t front, int32_t side, int32_t bottom) {
    tiles[tile].texture_top = top;
    tiles[tile].texture_front = front;
    tiles[tile].texture_side = side;
    tiles[tile].texture_bottom = bottom;
  };
  faces(tile_red, tex_red, tex_red, tex_red, tex_red);
  faces(tile_front_only, -1, tex_white, -1, -1);
  faces(tile_tech0, -1, tex_tech0, -1, -1);
  faces(tile_tech2, -1, tex_tech2, -1, -1);
  faces(tile_tech1, -1, tex_tech1, -1, -1);
  tiles[tile_blocker].blocks_ambient = 1;
  tiles[tile_torch].light = 200;
  tiles[tile_ground].map_color = 0xFF0000AAu;
}

void view_test::SetUp() {
  world_test::SetUp();
  // Set for every test, because TearDown clears these pointers and counts.
  block_texture_definitions = block_textures;
  num_block_texture_definitions = num_test_block_textures;
  prop_definitions = props;
  num_prop_definitions = num_test_props;
  // The block sheets and row models are made once, in the image every later test starts from.
  static bool sheets_made = false;
  if (!sheets_made) {
    env_one_calculate_uvs();
    dungeon_create_row_models();
    record_game_image();
    sheets_made = true;
  }
  config.quality_lighting = 1;
  config.always_show_item_names = false;
  current_season = 0;
  // Drops whatever the previous test set or recorded. A derived fixture must call this SetUp first
  // and change the doubles afterwards, or its settings are lost.
  doubles() = view_doubles{};
  ASSERT_TRUE(init_units());
  clients_init();
  player = unit_new(unit_type_player, 0, world_main);
  ASSERT_NE(player, nullptr);
  client_add(player);
  game_globals.client = &client[0];
  for (view_tile_box_data &v : view_tile_boxes) v = view_tile_box_data{};
}

// The unit table and the worlds are the environment's and kept from test to test: no unit is left
// in them.
void view_test::TearDown() {
  // Cleared before the units are freed, since the client's player is among them.
  game_globals.client = nullptr;
  // Scans every slot of the table, so units that a test made and forgot are freed along with the
  // player.
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i)) unit_free(&unit_hash_table[i]);
  block_texture_definitions = nullptr;
  num_block_texture_definitions = 0;
  prop_definitions = nullptr;
  num_prop_definitions = 0;
  world_test::TearDown();
}

// Overwrites the whole light word of full rows from y0 up to but not including y1: 0 and 64 change
// rows 0 to 63.
void view_test::set_light(uint32_t world, int32_t y0, int32_t y1, uint32_t light) {
  for (int32_t y = y0; y < y1; y++)
    for (dungeon_location &loc : world_list[world].dungeon[y]) loc.light = light;
}

// Changes only the box of view 0; its other fields keep the values SetUp gave them.
void view_test::set_view(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  view_tile_boxes[0].box = ibox{{left, top}, {right, bottom}};
}
