// Textures, materials and models: a known scene drawn through the layers reads back as expected,
// and the tables' bookkeeping (lowest slots, lists, memory counts, capacities).
#include <cstring>
#include <functional>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx_fixture.h"
#include "units/g_game_globals.h"
#include "vro_gl_core.h"

namespace {
// Vertex for the untextured alpha_ui material: four position floats and a packed colour, 20 bytes.
// The memory totals checked in ModelsKeepCapacitiesAndTheSharedQuadIndices count 20 bytes per
// vertex for the same material type.
struct screen_colour_vertex {
  float x, y, z, w;
  uint32_t colour;
};
// Vertex for the textured ui materials. Here u and v sit between the position and the colour, so
// the two screen layouts cannot stand in for each other.
struct screen_vertex {
  float x, y, z, w, u, v;
  uint32_t colour;
};
// Vertex for the sprite material, placed in world space and so without w. At weight 0 the picture
// shows the vertex colour in the shape of the texture, which is what the yellow pixels test.
struct world_vertex {
  float x, y, z, u, v, weight;
  uint32_t colour;
};
// The arrays go to the model functions as plain memory, so padding or a new field would shift
// every later vertex. 4 floats and a colour make 20 bytes; 6 or 7 values of 4 bytes each follow
// the same sum, up to 28.
static_assert(sizeof(screen_colour_vertex) == 20 && sizeof(screen_vertex) == 28 && sizeof(world_vertex) == 28);

// Packed as alpha, red, green, blue from the highest byte down. Pixels read back are compared with
// these same constants, so alpha must be FF for a pixel to count as equal.
constexpr uint32_t grey = 0xFF404040u, red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu,
                   yellow = 0xFFFFFF00u;

// Two triangles over a screen rectangle (triangle list of 6 vertices).
void screen_rect(screen_colour_vertex *v, float x0, float y0, float x1, float y1, uint32_t colour) {
  // Each triangle starts at the top-left corner and goes down first: top-left, bottom-left,
  // bottom-right, then top-left, bottom-right, top-right. This is the same winding as the quad
  // indices 0, 2, 3, 0, 3, 1.
  const float corners[6][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
  for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0, 1, colour};
}

// A quad as four vertices top-left, top-right, bottom-left, bottom-right.
void screen_quad(screen_vertex *v, float x0, float y0, float x1, float y1) {
  // The order of the corners is fixed by the shared index buffer, which joins them as 0, 2, 3 and
  // 0, 3, 1. Swapping two of them would twist the quad or turn a triangle round.
  v[0] = {x0, y0, 0, 1, 0, 0, white};
  v[1] = {x1, y0, 0, 1, 1, 0, white};
  v[2] = {x0, y1, 0, 1, 0, 1, white};
  v[3] = {x1, y1, 0, 1, 1, 1, white};
}

// Gives each test freshly started modules on a 64 x 48 window. The tests rely on this for absolute
// values, such as the first texture taking slot 0 and the memory total returning to 0.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the test framework skip the test body, so no test draws
    // without a ready graphics environment.
    ASSERT_TRUE(gfx().ready);
    gfx_window_size(64, 48);
    gfx_start_modules();
  }
  void TearDown() override { gfx_stop_modules(); }
};

// Stacks four materials on layers 0, 2, 3 and 4, then samples pixels near the middle of the
// stretched texels, away from their edges. Where a higher layer discards a texel, the colour of
// the layer beneath must show through.
TEST_F(Scene, TexturesMaterialsAndModelsDrawTheKnownPicture) {
  gfx_clear_window(0, 0, 0, 1);
  // Background: an untextured alpha_ui rectangle on layer 0 over the whole window.
  uint32_t background = vro_material_new(material_type_alpha_ui, invalid_id, 0);
  uint32_t background_model = vro_model_new(background, 6);
  screen_colour_vertex rect[6];
  screen_rect(rect, 0, 0, 64, 48, grey);
  vro_model_add_vertices(background_model, 6, rect);

  // Left half: a 2 x 1 raw texture, opaque green then fully transparent (discarded by ui).
  const uint32_t raw[2] = {green, 0x00000000u};
  // Must start as invalid_id: the safe_new functions create a texture only when the id they are
  // given is not set yet.
  uint32_t raw_texture = invalid_id;
  vro_texture_safe_new_from_raw(&raw_texture, raw, 2, 1);
  ASSERT_EQ(raw_texture, 0u);
  uint32_t left = vro_material_new(material_type_ui, raw_texture, 2);
  // Four vertices and six indices, but no index array is handed over below. A standard indexed
  // model draws with the index buffer that the model module shares between quads.
  uint32_t left_model = vro_model_standard_indexed_new(left, 4, 6);
  screen_vertex quad[4];
  screen_quad(quad, 0, 0, 32, 48);
  vro_model_add_standard_indexed_vertices(left_model, 4, quad, 6);

  // Right half: the pack's 4 x 2 sprite (top row red, green, transparent, blue; bottom row white).
  uint32_t sprite_texture = invalid_id;
  vro_texture_safe_new(&sprite_texture, "gfx_test\\sprite.rz6");
  // Slot 0 is still held by the raw texture, so the lowest free slot is 1.
  ASSERT_EQ(sprite_texture, 1u);
  EXPECT_EQ(textures[sprite_texture].memory_size, 4u * 2u * 4u);
  uint32_t right = vro_material_new(material_type_ui, sprite_texture, 3);
  uint32_t right_model = vro_model_standard_indexed_new(right, 4, 6);
  screen_quad(quad, 32, 0, 64, 48);
  vro_model_add_standard_indexed_vertices(right_model, 4, quad, 6);

  // Bottom-left quarter: a world-space sprite with blend weight 0 draws yellow in the sprite's shape
  // (identity matrices: world coordinates are clip coordinates).
  uint32_t world = vro_material_new(material_type_sprite, sprite_texture, 4);
  uint32_t world_model = vro_model_indexed_new(world, 4, 6);
  // In clip coordinates x from -1 to 0 is window columns 0 to 31, and y from 0 down to -1 is rows
  // 24 to 47. The sprite's 4 x 2 texels therefore cover 8 x 12 pixels each: column 20 falls in
  // texel 2, row 28 in the top row and row 44 in the bottom one.
  const world_vertex corners[4] = {{-1, 0, 0, 0, 0, 0, yellow},
                                   {0, 0, 0, 1, 0, 0, yellow},
                                   {-1, -1, 0, 0, 1, 0, yellow},
                                   {0, -1, 0, 1, 1, 0, yellow}};
  // The same two triangles as in the shared quad buffer, but stored with this model, because an
  // indexed model brings its own indices.
  const uint16_t indices[6] = {0, 2, 3, 0, 3, 1};
  vro_model_add_indexed_vertices(world_model, 4, corners, 6, indices);

  vro_render_layers(0, 0, 0);
  std::vector<uint32_t> pixels = gfx_read_pixels(64, 48);
  // Captures pixels by reference, so after the vector is assigned again for the second frame the
  // same lambda reads the new picture.
  auto at = [&](int x, int y) { return gfx_pixel(pixels, 64, 48, x, y); };
  // The left quad stretches 2 texels over 32 columns, 16 each: column 8 is texel 0 and column 24
  // is texel 1. The right quad has 8 columns per texel, so column 44 is (44 - 32) / 8 = 1.5,
  // inside texel 1.
  EXPECT_EQ(at(8, 10), green);
  EXPECT_EQ(at(24, 10), grey);  // transparent texel discarded: the background shows
  EXPECT_EQ(at(36, 10), red);
  EXPECT_EQ(at(44, 10), green);
  EXPECT_EQ(at(52, 10), grey);
  EXPECT_EQ(at(60, 10), blue);
  EXPECT_EQ(at(36, 40), white);
  EXPECT_EQ(at(60, 40), white);
  EXPECT_EQ(at(4, 28), yellow);   // sprite texel red
  EXPECT_EQ(at(12, 28), yellow);  // green
  EXPECT_EQ(at(20, 28), grey);    // transparent sprite texel over the ui quad's discarded texel
  EXPECT_EQ(at(28, 28), yellow);  // blue
  EXPECT_EQ(at(20, 44), yellow);  // white row

  // A model that is reset draws nothing the next frame; the layers keep the rest.
  vro_model_reset_vertices(world_model);
  gfx_clear_window(0, 0, 0, 1);
  vro_render_layers(0, 0, 0);
  pixels = gfx_read_pixels(64, 48);
  // With the yellow sprite gone, the green texel of the left quad on layer 2 shows here. That also
  // proves the other models kept their vertices from the first frame.
  EXPECT_EQ(at(4, 28), green);

  // Models go first, because a material that still has a model refuses to be freed.
  for (uint32_t model : {background_model, left_model, right_model, world_model}) vro_model_free(model);
  for (uint32_t material : {background, left, right, world}) vro_material_free(material);
}

// Fills slots 0 to 9, opens a gap at 3 and follows the slot numbers and the byte count through
// reuse, a refused free and the final cleanup.
TEST_F(Scene, TexturesTakeTheLowestFreeSlotAndCountTheirMemory) {
  const uint32_t pixel = white;
  uint32_t ids[10];
  for (uint32_t &id : ids) id = vro_texture_add_from_raw(&pixel, 1, 1);
  vro_texture_free(ids[3]);
  EXPECT_EQ(get_next_texture_index(), 3u);
  std::vector<uint32_t> big(256 * 512, white);
  int before = total_texture_memory;
  uint32_t large = invalid_id;
  vro_texture_safe_new_from_raw(&large, big.data(), 256, 512);
  EXPECT_EQ(large, 3u);
  // 256 x 512 texels of 4 bytes are 524288 bytes. Measuring the difference leaves the nine small
  // textures out of the sum.
  EXPECT_EQ(total_texture_memory - before, 524288);
  // An id that is already set creates nothing.
  int count = num_textures;
  vro_texture_safe_new_from_raw(&large, big.data(), 256, 512);
  EXPECT_EQ(num_textures, count);
  EXPECT_EQ(large, 3u);
  // A picture taller than the texture is refused even though its pixel count fits.
  std::vector<uint32_t> tall(16, red);
  vro_texture_update(large, tall.data(), 1, 16);
  vro_texture_update(large, nullptr, 1, 1);
  // A texture that still has a material keeps its slot.
  uint32_t material = vro_material_new(material_type_ui, ids[5], 6);
  // The free is refused only in part: the texture object is released, but the slot stays active
  // because the material still names it. Once the material is gone, a second free gives the slot
  // back.
  vro_texture_free(ids[5]);
  EXPECT_TRUE(textures[ids[5]].active);
  EXPECT_EQ(textures[ids[5]].texture, nullptr);
  vro_material_free(material);
  vro_texture_free(ids[5]);
  EXPECT_FALSE(textures[ids[5]].active);
  // Besides freeing the slot, the safe form sets the caller's id back to invalid_id, so the
  // variable can be used for a new texture.
  vro_texture_safe_free(&large);
  EXPECT_EQ(large, invalid_id);
  // Slot 3 was freed early, reused for the large texture and freed again above, and slot 5 has
  // just been freed. Freeing either once more would hit an inactive record.
  for (int i = 0; i < 10; ++i)
    if (i != 3 && i != 5) vro_texture_free(ids[i]);
  EXPECT_EQ(num_textures, 0);
  EXPECT_EQ(total_texture_memory, 0);
}

// The order within a layer follows the texture slots upwards and, under one texture, the newest
// material first. Materials without a texture come last, although the plain one here was created
// first.
TEST_F(Scene, LayersOrderMaterialsByTextureNewestFirstUntexturedLast) {
  const uint32_t pixel = white;
  uint32_t tex[6];
  for (uint32_t &t : tex) t = vro_texture_add_from_raw(&pixel, 1, 1);
  uint32_t plain = vro_material_new(material_type_plain, invalid_id, 9);
  uint32_t on2_old = vro_material_new(material_type_sprite, tex[2], 9);
  uint32_t on5 = vro_material_new(material_type_sprite, tex[5], 9);
  uint32_t on2_new = vro_material_new(material_type_sprite, tex[2], 9);
  uint32_t ui = vro_material_new(material_type_ui, tex[0], 17);
  // Called directly, so the lists can be examined without drawing a frame.
  sort_into_rendering_layers();
  ASSERT_EQ(num_rendering_layer_materials[9], 4);
  EXPECT_EQ(rendering_layers[9][0], on2_new);
  EXPECT_EQ(rendering_layers[9][1], on2_old);
  EXPECT_EQ(rendering_layers[9][2], on5);
  EXPECT_EQ(rendering_layers[9][3], plain);
  EXPECT_EQ(num_rendering_layer_materials[17], 1);
  // Pass flags: 0 and 9-16 before the bloom, the rest after it.
  const int expected_pass[num_rendering_layers] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(memcmp(rendering_layer_pass, expected_pass, sizeof expected_pass), 0);
  // Refused: a type of 14 and above, a layer outside the 19.
  EXPECT_EQ(vro_material_new(14, invalid_id, 0), invalid_id);
  // Layers run from 0 to num_rendering_layers - 1, which is 18, so 19 is the first number refused.
  EXPECT_EQ(vro_material_new(material_type_plain, invalid_id, 19), invalid_id);
  // A material with a model cannot be freed: it asserts and keeps the count.
  uint32_t model = vro_model_new(ui, 6);
  int count = num_materials;
  // This free must fail because the model still hangs on the material. The failed call has already
  // changed part of the record, so the lines below put the list and the count right by hand before
  // the modules stop.
  vro_material_free(ui);
  EXPECT_EQ(num_materials, count);
  vro_model_free(model);
  materials[ui].model_id_list = invalid_id;  // the failed free already unlinked the slot
  for (uint32_t m : {plain, on2_old, on5, on2_new}) vro_material_free(m);
  --num_materials;  // the slot left behind by the refused free
  for (uint32_t t : tex) vro_texture_free(t);
}

// Checks the shared quad indices, then the limits of the three kinds of model: each refuses too
// much data as a whole and keeps its counts unchanged.
TEST_F(Scene, ModelsKeepCapacitiesAndTheSharedQuadIndices) {
  // Before a model exists, the shared index buffer is already counted as vertex memory, so it is
  // the base of the later totals.
  EXPECT_EQ(total_vertex_memory, standard_index_buffer_bytes);
  ASSERT_NE(standard_index_buffer, nullptr);
  const uint16_t *indices = reinterpret_cast<const uint16_t *>(standard_index_buffer->copy);
  const uint16_t first[12] = {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5};
  EXPECT_EQ(memcmp(indices, first, sizeof first), 0);
  // Quad n uses the indices 4n + 0, 2, 3, 0, 3, 1. The last whole quad is number 2729 and starts
  // at position 6 x 2729 = 16374. It ends at 16379, and the places after it stay 0 because no
  // complete quad fits there.
  EXPECT_EQ(indices[16374], 4 * 2729);
  EXPECT_EQ(indices[16379], 4 * 2729 + 1);
  EXPECT_EQ(indices[16380], 0);

  uint32_t material = vro_material_new(material_type_alpha_ui, invalid_id, 1);
  EXPECT_EQ(vro_model_standard_indexed_new(material, 4, 16384), invalid_id);
  // The limit is strict: 16384 indices are refused above, and 16383 is the largest count accepted.
  uint32_t standard = vro_model_standard_indexed_new(material, 4, 16383);
  EXPECT_NE(standard, invalid_id);
  uint32_t plain = vro_model_new(material, 8);
  screen_colour_vertex vertices[10] = {};
  vro_model_add_vertices(plain, 10, vertices);
  // Ten vertices do not fit in a capacity of 8. None of them is stored, rather than the first
  // eight.
  EXPECT_EQ(models[plain].num_vertices, 0);
  vro_model_add_vertices(plain, 8, vertices);
  vro_model_add_vertices(plain, 0, vertices);
  EXPECT_EQ(models[plain].num_vertices, 8);
  EXPECT_FALSE(vro_model_do_vertices_fit(plain, 1));
  uint32_t indexed = vro_model_indexed_new(material, 4, 6);
  // No indices with a null array is a valid call. The vertices are stored, but the model must not
  // count as ready to render.
  vro_model_add_indexed_vertices(indexed, 4, vertices, 0, nullptr);
  EXPECT_FALSE(vro_model_should_render(indexed));  // vertices but no indices
  const uint16_t too_many[7] = {};
  vro_model_add_indexed_vertices(indexed, 0, vertices, 7, too_many);
  EXPECT_EQ(models[indexed].num_indices, 0);
  // Vertices of the standard, plain and indexed models take 80 + 160 + 80 bytes, and the indexed
  // model's own six 16-bit indices take 12. The standard model adds nothing for its 16383 indices,
  // since it uses the shared buffer. Memory is counted by capacity, not by the vertices added.
  EXPECT_EQ(total_vertex_memory, standard_index_buffer_bytes + 4 * 20 + 8 * 20 + 4 * 20 + 6 * 2);
  // Newest first in the material's list.
  EXPECT_EQ(materials[material].model_id_list, indexed);
  EXPECT_EQ(vro_model_get_next_id(indexed), plain);
  for (uint32_t model : {standard, plain, indexed}) vro_model_free(model);
  EXPECT_EQ(total_vertex_memory, standard_index_buffer_bytes);
  vro_material_free(material);
}
}  // namespace

namespace {
// The position in this array is the material type, so the order must match the type numbers. Types
// 6 and 10 share the shader name ui.
TEST_F(Scene, EveryMaterialTypeFindsItsShaderFilesInThePack) {
  const char *const expected[num_material_types] = {"plain",    "block", "overlay",  "sprite",          "alpha_sprite",
                                                    "parallax", "ui",    "alpha_ui", "alpha_sprite_ui", "title_ui",
                                                    "ui",       "map",   "blur",     "bloom_blend"};
  for (int i = 0; i < num_material_types; ++i) {
    // Fatal checks, because the name comparisons below go through these pointers.
    ASSERT_NE(shaders[i].vertex_shader, nullptr) << i;
    ASSERT_NE(shaders[i].pixel_shader, nullptr) << i;
    EXPECT_STREQ(shaders[i].vertex_shader->shader_name, expected[i]) << i;
    EXPECT_STREQ(shaders[i].pixel_shader->shader_name, expected[i]) << i;
    EXPECT_GT(material_type_tbl[i].vertex_size, 0) << i;
  }
}

TEST_F(Scene, GlobalDataCarriesGradingAndTheSplitScreenWidth) {
  // gamma and num_views are program globals that outlive the fixture, so the old values are put
  // back at the end for the tests that follow.
  const float gamma = config.gamma;
  const int views = num_views;
  config.gamma = 1.5f;
  num_views = 2;
  // The second argument asks for the split width: 64 columns over 2 views, times 0.5, gives 16.
  // The height is not shared between views, so 48 x 0.5 gives 24.
  vro_material_set_global_data_shader_vars(0, 1, 0.5f);
  const float *data = reinterpret_cast<const float *>(global_data_buffer->copy);
  EXPECT_FLOAT_EQ(data[0], 0.25f);  // brightness
  EXPECT_FLOAT_EQ(data[1], 1.5f);   // contrast
  EXPECT_FLOAT_EQ(data[4], 16.0f);  // 64 / 2 views * 0.5
  EXPECT_FLOAT_EQ(data[5], 24.0f);
  EXPECT_FLOAT_EQ(data[6], 0.0f);
  // With the second argument 0 the full width of 64 is used, even though num_views is still 2.
  vro_material_set_global_data_shader_vars(7, 0, 1.0f);
  EXPECT_FLOAT_EQ(data[4], 64.0f);  // not split
  EXPECT_FLOAT_EQ(data[6], 1.0f);
  config.gamma = gamma;
  num_views = views;
}

TEST_F(Scene, PackedDrawingGradesColoursIntoTheRangeOfAnEightBitTarget) {
  // The graded colours of 0 to 1, and black, lie from low to low + range; packed, the grade puts
  // colour 0 at (darkest - low) / range and colour 1 at 1.
  const float gamma = config.gamma;
  const struct {
    float gamma, low, range, darkest;
  } cases[] = {
      {1.0f, 0.0f, 1.0f, 0.0f}, {1.2f, 0.0f, 1.32f, 0.12f}, {0.8f, -0.08f, 0.8f, -0.08f}, {2.0f, 0.0f, 3.0f, 1.0f}};
  // The vector is graded as (colour + data[0]) * data[1]. At gamma 1.2 the unpacked pair is 0.1
  // and 1.2, so colour 0 becomes 0.12 and colour 1 becomes 1.32. Black itself stays at 0, which
  // makes low 0 and range 1.32.
  const float *data = reinterpret_cast<const float *>(global_data_buffer->copy);
  for (const auto &c : cases) {
    config.gamma = c.gamma;
    // Starting from 9, a value that no case expects, shows whether both outputs were really
    // written.
    float low = 9.0f, range = 9.0f;
    vro_material_packed_range(&low, &range);
    EXPECT_NEAR(low, c.low, 1e-6f) << c.gamma;
    EXPECT_NEAR(range, c.range, 1e-6f) << c.gamma;
    vro_material_set_packed_drawing(true, false);
    vro_material_set_global_data_shader_vars(1, 0, 1.0f);
    // For gamma 2 this is (1 - 0) / 3, a third. For gamma 0.8 the darkest colour is the low end
    // itself, so the result is 0.
    EXPECT_NEAR((0.0f + data[0]) * data[1], (c.darkest - c.low) / c.range, 1e-6f) << c.gamma;
    EXPECT_NEAR((1.0f + data[0]) * data[1], 1.0f, 1e-6f) << c.gamma;
    // The packed setting stays until it is changed, so it is switched off within each round. The
    // next check then sees the plain contrast, equal to gamma.
    vro_material_set_packed_drawing(false, false);
    vro_material_set_global_data_shader_vars(1, 0, 1.0f);
    EXPECT_FLOAT_EQ(data[1], c.gamma) << "drawn as it is again";
  }
  config.gamma = gamma;
}

TEST_F(Scene, SpriteFileUpdatesNeedTheTexturesSizeAndOverlaysCoverTheBase) {
  uint32_t texture = invalid_id;
  // Takes the size from the file: 4 x 2 texels of 4 bytes make the 32 bytes checked below.
  vro_texture_safe_new_empty_from_file(&texture, "gfx_test\\sprite.rz6");
  ASSERT_NE(texture, invalid_id);
  EXPECT_EQ(textures[texture].memory_size, 32u);
  vro_texture_update_combined_rz6files(texture, "gfx_test\\sprite.rz6", "gfx_test\\overlay.rz6");
  // The overlay changes one texel here: index 6, the third in the bottom row, turns from white to
  // opaque black. The rest, including the transparent texel at index 2, comes from the base
  // sprite.
  const std::vector<uint32_t> combined = {0xFFFF0000u, 0xFF00FF00u, 0u,          0xFF0000FFu,
                                          0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu};
  EXPECT_EQ(gfx_read_texture(textures[texture].texture), combined);
  vro_texture_update_rz6file(texture, "gfx_test\\small.rz6");  // another size: left unchanged
  EXPECT_EQ(gfx_read_texture(textures[texture].texture), combined);
  vro_texture_update_rz6file(texture, "gfx_test\\sprite.rz6");
  // Loading the sprite alone replaces the whole picture, so the overlay's black texel is white
  // again.
  EXPECT_EQ(gfx_read_texture(textures[texture].texture)[6], 0xFFFFFFFFu);
  EXPECT_EQ(num_sprite_files, 0);
  vro_texture_safe_free(&texture);
}

// Draws with two render targets bound and reads both back: the first must hold the picture, the
// second what the plain program passes on as bright.
TEST_F(Scene, ThePlainProgramFeedsOnlyBrightColoursToTheSecondTarget) {
  gfx_env &env = gfx();
  gl_object *textures2[2] = {nullptr, nullptr}, *views[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = 4;
    desc.Height = 2;
    desc.MipLevels = desc.ArraySize = desc.SampleDesc.Count = 1;
    // Float targets return the shader's values without rounding to 8 bits, which allows the
    // comparisons with a tolerance of 1e-6.
    desc.Format = vro_format_r32g32b32a32_float;
    desc.BindFlags = vro_bind_render_target | vro_bind_shader_resource;
    vro_gl_CreateTexture2D(env.device, &desc, nullptr, &textures2[i]);
    vro_gl_CreateRenderTargetView(env.device, textures2[i], nullptr, &views[i]);
  }
  vro_gl_OMSetRenderTargets(env.context, 2, views, nullptr);
  D3D11_VIEWPORT viewport{0, 0, 4, 2, 0, 1};
  vro_gl_RSSetViewports(env.context, 1, &viewport);
  // Blue with alpha 0 differs from the opaque black expected in the second target. If the program
  // wrote nothing for the grey half, blue would still be 1 and alpha 0.
  const float clear[4] = {0, 0, 1, 0};
  for (gl_object *view : views) vro_gl_ClearRenderTargetView(env.context, view, clear);
  // Left half white (bright), right half mid grey (luminance 0.5): world = clip coordinates.
  struct plain_vertex {
    // The plain material's vertex has no w and no texture coordinates, so it is 16 bytes long.
    float x, y, z;
    uint32_t colour;
  };
  auto rect = [](plain_vertex *v, float x0, float x1, uint32_t c) {
    const float corners[6][2] = {{x0, 1}, {x0, -1}, {x1, -1}, {x0, 1}, {x1, -1}, {x1, 1}};
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 0, c};
  };
  plain_vertex vertices[12];
  rect(vertices, -1, 0, 0xFFFFFFFFu);
  rect(vertices + 6, 0, 1, 0xFF808080u);
  uint32_t material = vro_material_new(material_type_plain, invalid_id, 0);
  uint32_t model = vro_model_new(material, 12);
  vro_model_add_vertices(model, 12, vertices);
  // Renders the one material directly and not through the layers, so the two targets bound above
  // stay in use.
  vro_material_render(0, material, 0);
  float pixels[2][8][4];
  gl.BindFramebuffer(GL_FRAMEBUFFER, vro_gl_state.framebuffer);
  for (int i = 0; i < 2; ++i) {
    // ReadPixels reads one colour attachment, so each texture in turn is attached in place 0 of
    // the same framebuffer.
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures2[i]->name, 0);
    gl.ReadPixels(0, 0, 4, 2, GL_RGBA, GL_FLOAT, pixels[i]);
  }
  // The loop changed the attachments with direct GL calls, past the layer's own records. This flag
  // marks the targets as needing to be set up again.
  vro_gl_state.dirty_targets = 1;
  // The indices are target, pixel and channel. Pixels 0 and 3 of the first row lie in the white
  // and the grey half.
  EXPECT_FLOAT_EQ(pixels[0][0][0], 1.0f);               // picture: white
  EXPECT_NEAR(pixels[0][3][0], 128.0f / 255.0f, 1e-6);  // picture: grey
  EXPECT_FLOAT_EQ(pixels[1][0][0], 1.0f);               // bright output keeps white
  EXPECT_FLOAT_EQ(pixels[1][3][0], 0.0f);               // and turns grey into black
  EXPECT_FLOAT_EQ(pixels[1][3][2], 0.0f);
  EXPECT_FLOAT_EQ(pixels[1][3][3], 1.0f);
  vro_model_free(model);
  vro_material_free(material);
  for (gl_object *o : {views[0], views[1], textures2[0], textures2[1]}) vro_gl_Release(o);
}
}  // namespace

namespace {
// Misuse is reported in the modules' own words: each case fails exactly one check first, and
// changes nothing the later cases rely on.
TEST_F(Scene, MisuseIsReportedWithTheModulesAssertionTexts) {
  // Sets up one texture with a material, one bare texture and three models, so that each misuse
  // below meets a record in just the state it needs.
  const uint32_t pixel = white;
  uint32_t texture = vro_texture_add_from_raw(&pixel, 1, 1);
  uint32_t bare = vro_texture_add_from_raw(&pixel, 1, 1);
  uint32_t material = vro_material_new(material_type_alpha_ui, texture, 1);
  uint32_t plain = vro_model_new(material, 8);
  uint32_t indexed = vro_model_indexed_new(material, 4, 6);
  uint32_t empty = vro_model_new(material, 4);
  // Slot numbers far above those filled here, so the records are free when the rows run.
  // free_material also serves as a material type that is out of range.
  const uint32_t free_material = 200, free_model = 1000, free_texture = 100;
  screen_colour_vertex vertices[10] = {};
  // Four texels for the 2 x 2 copy into bare, whose memory holds a single one, so the size check
  // must stop it.
  std::vector<uint32_t> big(4, red);

  struct row {
    const char *expected;
    std::function<void()> misuse;
  };
  // The rows run in this order, and the lambdas capture by reference, so a row sees what earlier
  // ones changed. New rows must leave the shared records usable for those after them.
  const row rows[] = {
      {"textures[ texture_id ].material_id_list == invalid_id", [&] { vro_texture_free(texture); }},
      {"textures[ texture_id ].active", [&] { vro_texture_update(free_texture, &pixel, 1, 1); }},
      {"textures[ texture_id ].active == true", [&] { vro_texture_get_texture_rv(free_texture); }},
      {"textures[ texture_id ].texture != NULL", [&] { vro_texture_update_subregion(texture, 0, big.data()); }},
      {"size <= textures[ index ].memory_size / sizeof( dword )",
       [&] { copy_texture_to_card(bare, big.data(), 2, 2); }},
      {"textures[ index ].texture == NULL", [&] { texture_create(1, bare, 1); }},
      {"textures[ texture_id ].material_id_list != invalid_id", [&] { vro_texture_remove_material(bare, material); }},
      {"textures[ texture_id ].memory_size == width * height * sizeof( dword )",
       [&] { vro_texture_update_rz6file(bare, "gfx_test\\small.rz6"); }},
      {"materials[ material_id ].material_type != invalid_id", [&] { vro_material_render(0, free_material, 0); }},
      {"materials[ material_id ].material_type != invalid_id", [&] { vro_material_get_next_id(free_material); }},
      {"material_type < num_material_types", [&] { vro_material_set_shaders(num_material_types); }},
      {"( mt >= 0 ) && ( mt < num_material_types )",
       [&] { vro_material_copy_vertices(free_material, nullptr, 0, 1, vertices); }},
      {"index < num_material_types", [&] { shader_load(num_material_types); }},
      {"material_id < max_materials", [&] { vro_model_new(max_materials, 4); }},
      {"max_indicies < standard_max_index_buffer_size",
       [&] { vro_model_standard_indexed_new(material, 4, standard_max_index_buffer_size); }},
      {"( models[model_id].num_vertices + num_to_add ) <= models[model_id].max_vertices",
       [&] { vro_model_add_vertices(plain, 10, vertices); }},
      {"( models[ model_id ].flags & ( model_flags_standard_indexed | model_flags_indexed ) ) == 0",
       [&] { vro_model_add_vertices(indexed, 1, vertices); }},
      {"models[ model_id ].flags & model_flags_indexed",
       [&] { vro_model_add_indexed_vertices(plain, 1, vertices, 0, nullptr); }},
      {"models[ model_id ].vertexbuffer", [&] { vro_model_render(20, free_model); }},
      {"models[ model_id ].num_vertices", [&] { vro_model_render(20, empty); }},
  };
  // The material's texture lost its device objects in the first case: the subregion case relies on it.
  for (const row &r : rows) {
    // Execution goes on after a report, so one misuse can log several. Clearing first makes
    // front() the first report of this row.
    gfx_clear_asserts();
    r.misuse();
    ASSERT_FALSE(gfx_asserts().empty()) << r.expected;
    EXPECT_EQ(gfx_asserts().front(), r.expected);
  }

  // Full tables are reported by their counts.
  gfx_clear_asserts();
  std::vector<uint32_t> made;
  // Starts at the current count because this test already holds records. The loop fills the table
  // exactly, and the next call must be refused with a single report.
  for (uint32_t i = num_textures; i < max_textures; ++i) made.push_back(vro_texture_add_from_raw(&pixel, 1, 1));
  EXPECT_EQ(vro_texture_add_from_raw(&pixel, 1, 1), invalid_id);
  ASSERT_EQ(gfx_asserts().size(), 1u);
  EXPECT_EQ(gfx_asserts().front(), "num_textures < max_textures");
  for (uint32_t id : made) vro_texture_free(id);

  gfx_clear_asserts();
  made.clear();
  for (uint32_t i = num_materials; i < max_materials; ++i)
    made.push_back(vro_material_new(material_type_plain, invalid_id, 0));
  EXPECT_EQ(vro_material_new(material_type_plain, invalid_id, 0), invalid_id);
  ASSERT_EQ(gfx_asserts().size(), 1u);
  EXPECT_EQ(gfx_asserts().front(), "num_materials < max_materials");
  for (uint32_t id : made) vro_material_free(id);

  gfx_clear_asserts();
  made.clear();
  for (uint32_t i = num_models; i < max_models; ++i) made.push_back(vro_model_new(material, 1));
  EXPECT_EQ(vro_model_new(material, 1), invalid_id);
  ASSERT_EQ(gfx_asserts().size(), 1u);
  EXPECT_EQ(gfx_asserts().front(), "num_models < max_models");
  for (uint32_t id : made) vro_model_free(id);

  for (uint32_t model : {plain, indexed, empty}) vro_model_free(model);
  vro_material_free(material);
  // The first row's refused free left this slot active, so it is freed again here, after its
  // material has gone.
  vro_texture_free(texture);
  vro_texture_free(bare);
}

TEST_F(Scene, FreeMaterialRecordsStartWithNoTextureFieldSet) {
  // A record never used: type, model list and next material invalid_id, the rest 0.
  const vro_material_data &m = materials[max_materials - 1];
  EXPECT_EQ(m.material_type, (int)invalid_id);
  // Slot 0 is a real texture number, so this field cannot tell a free record from a used one. The
  // material type does that.
  EXPECT_EQ(m.texture_id, 0u);
  EXPECT_EQ(m.model_id_list, invalid_id);
  EXPECT_EQ(m.next_material_id, invalid_id);
  EXPECT_EQ(m.rendering_layer, 0);
  EXPECT_EQ(m.vertex_size, 0);
}

// The file's size is refused, yet the caller still gets a valid id and a texture object of width
// 0. Nothing is added to the memory count, and the id is freed in the usual way.
TEST_F(Scene, ASpriteFileClaimingAnEnormousSizeGivesAnEmptyTexture) {
  gfx_clear_asserts();
  uint32_t texture = invalid_id;
  vro_texture_safe_new_empty_from_file(&texture, "gfx_test\\huge.rz6");
  ASSERT_NE(texture, invalid_id);
  EXPECT_EQ(textures[texture].memory_size, 0u);
  EXPECT_EQ(total_texture_memory, 0);
  ASSERT_NE(textures[texture].texture, nullptr);
  EXPECT_EQ(textures[texture].texture->width, 0u);
  ASSERT_FALSE(gfx_asserts().empty());
  EXPECT_EQ(gfx_asserts().front(), "width <= max_texture_side && height <= max_texture_side");
  vro_texture_safe_free(&texture);
}

// The window viewport is (x - offset, H - (y + height)) truncated once: a view rectangle at
// y = 0.5, 10 high in a 48-row window covers window rows 37 to 46 counted from the bottom.
TEST_F(Scene, AFractionalViewportIsTruncatedAfterFlippingToTheWindowsRows) {
  gfx_clear_window(0, 0, 0, 1);
  D3D11_VIEWPORT viewport{0, 0.5f, 64, 10, 0, 1};
  // 48 - (0.5 + 10) = 37.5 is cut to 37. Cutting y to 0 before the flip would give 38 and move the
  // picture up by one row.
  vro_gl_RSSetViewports(gfx().context, 1, &viewport);
  uint32_t material = vro_material_new(material_type_alpha_ui, invalid_id, 0);
  uint32_t model = vro_model_new(material, 6);
  screen_colour_vertex rect[6];
  screen_rect(rect, 0, 0, 64, 48, white);
  vro_model_add_vertices(model, 6, rect);
  vro_material_render(0, material, 0);
  std::vector<uint32_t> pixels = gfx_read_pixels(64, 48);
  EXPECT_EQ(gfx_pixel(pixels, 64, 48, 10, 0), 0xFF000000u);  // window row 47: above the view
  EXPECT_EQ(gfx_pixel(pixels, 64, 48, 10, 1), white);        // row 46
  EXPECT_EQ(gfx_pixel(pixels, 64, 48, 10, 10), white);       // row 37
  EXPECT_EQ(gfx_pixel(pixels, 64, 48, 10, 11), 0xFF000000u);
  vro_model_free(model);
  vro_material_free(material);
}
}  // namespace

namespace {
// Bytes of a record that belong to none of its fields must be zero (the records live in the game image).
template <typename T>
bool padding_is_zero(const T &record, std::initializer_list<std::pair<size_t, size_t>> fields) {
  // Marks the bytes covered by the listed pairs of offset and size. What stays unmarked is treated
  // as padding and must be zero.
  std::vector<bool> covered(sizeof(T), false);
  for (const auto &f : fields)
    for (size_t i = 0; i < f.second; ++i) covered[f.first + i] = true;
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&record);
  for (size_t i = 0; i < sizeof(T); ++i)
    if (!covered[i] && bytes[i] != 0) return false;
  return true;
}
#define FIELD(T, f) std::pair<size_t, size_t>(offsetof(T, f), sizeof(T::f))

// A field added to vro_model_data must be added here as well, or its bytes count as padding and
// the test fails as soon as they are not zero.
bool model_padding_is_zero(const vro_model_data &m) {
  using M = vro_model_data;
  return padding_is_zero(
      m, {FIELD(M, flags), FIELD(M, vertexbuffer), FIELD(M, vertexbuffer_size), FIELD(M, indexbuffer),
          FIELD(M, indexbuffer_size), FIELD(M, num_vertices), FIELD(M, max_vertices), FIELD(M, num_indices),
          FIELD(M, max_indices), FIELD(M, material_id), FIELD(M, next_model_id)});
}

TEST_F(Scene, TextureAndModelRecordsKeepTheirPaddingZero) {
  static_assert(sizeof(vro_model_data) > 11 * 4, "the model record has padding");
  // The modules are stopped before their tables are overwritten, so no live record is lost.
  // Starting them again must then clear whole records, gaps included, and leaves TearDown
  // something to stop.
  gfx_stop_modules();
  memset(textures, 0xAB, sizeof textures);
  memset(models, 0xAB, sizeof models);
  gfx_start_modules();
  using T = vro_texture_data;
  for (const vro_texture_data &t : textures)
    ASSERT_TRUE(padding_is_zero(t, {FIELD(T, active), FIELD(T, texture), FIELD(T, texture_rv), FIELD(T, memory_size),
                                    FIELD(T, material_id_list)}));
  for (const vro_model_data &m : models) ASSERT_TRUE(model_padding_is_zero(m));
  // A slot made and freed again keeps its padding zero too, whatever was there before.
  uint32_t material = vro_material_new(material_type_alpha_ui, invalid_id, 0);
  memset(&models[0], 0xAB, sizeof models[0]);
  // Zero flags make the dirty slot count as free, so the next model takes slot 0 and has to clean
  // it.
  models[0].flags = 0;
  uint32_t model = vro_model_new(material, 4);
  ASSERT_EQ(model, 0u);
  EXPECT_TRUE(model_padding_is_zero(models[model]));
  // Dirties just the gap between flags and the vertexbuffer pointer. The live fields stay intact,
  // so vro_model_free can still release the model properly.
  memset(reinterpret_cast<uint8_t *>(&models[model]) + sizeof(int), 0xAB,
         offsetof(vro_model_data, vertexbuffer) - sizeof(int));
  vro_model_free(model);
  EXPECT_TRUE(model_padding_is_zero(models[model]));
  vro_material_free(material);
}
#undef FIELD
}  // namespace
