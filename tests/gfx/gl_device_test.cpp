// The drawing device: built-in programs, shader identification, mapping tables, input layouts,
// reference counts, state, maps, snapshot and restore, and drawing into render textures.
#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "native_window.h"
#include "vro_gl_core.h"
#include "vro_gl_shaders.h"

namespace {
// Each name serves twice: as the lookup key of a built program and as the base name of a .vso and
// .pso pair in the shader folder. A new program therefore needs an entry here, both files on disk,
// and the count of 13 raised in the first test.
const char *const program_names[] = {"plain",       "sprite",   "overlay",  "alpha_sprite",    "block",
                                     "ui",          "parallax", "title_ui", "alpha_sprite_ui", "map",
                                     "bloom_blend", "blur",     "alpha_ui"};

TEST(GlDevice, AllThirteenProgramsBuildOnTheOffscreenContext) {
  ASSERT_TRUE(gfx().ready);
  EXPECT_NE(gfx().build_log.find(", 13 of 13 shader programs built\n"), std::string::npos) << gfx().build_log;
  EXPECT_EQ(gfx().build_log.find("does not compile"), std::string::npos) << gfx().build_log;
  EXPECT_EQ(vro_gl_num_programs, 13);
  for (const char *name : program_names) {
    const vro_gl_program *program = vro_gl_find_program(name);
    ASSERT_NE(program, nullptr) << name;
    EXPECT_NE(program->program, 0u) << name;
  }
  // A name outside the table gives null rather than a fallback program, so a lookup can tell an
  // unknown name from a program that failed to build.
  EXPECT_EQ(vro_gl_find_program("ui_linear"), nullptr);
}

TEST(GlDevice, ThePacksShaderFilesAreIdentifiedByDigestAndSize) {
  for (const char *name : program_names) {
    // Both stages of each name are read, which makes 26 files for the 13 programs. The flag picks
    // the file extension and also tells the lookup which stage's rows to compare with.
    for (bool pixel : {false, true}) {
      std::vector<uint8_t> bytes = gfx_read_file(std::string(KVT_SHADER_DIR) + "/" + name + (pixel ? ".pso" : ".vso"));
      ASSERT_FALSE(bytes.empty()) << name;
      const char *found = vro_gl_identify_shader(bytes.data(), bytes.size(), pixel);
      ASSERT_NE(found, nullptr) << name << (pixel ? ".pso" : ".vso");
      EXPECT_STREQ(found, name);
      // The other stage's rows never match, and neither does one changed byte or a shorter file.
      EXPECT_EQ(vro_gl_identify_shader(bytes.data(), bytes.size(), !pixel), nullptr) << name;
      // Flipping one bit in the middle leaves the size as it was, so only the digest can turn the
      // file away in the next check.
      bytes[bytes.size() / 2] ^= 1;
      EXPECT_EQ(vro_gl_identify_shader(bytes.data(), bytes.size(), pixel), nullptr) << name;
      EXPECT_EQ(vro_gl_identify_shader(bytes.data(), bytes.size() - 1, pixel), nullptr) << name;
    }
  }
  // Every file of the pack is unique, so every row is reachable.
  for (int i = 0; i < vro_gl_num_shader_ids; ++i)
    for (int j = i + 1; j < vro_gl_num_shader_ids; ++j)
      EXPECT_FALSE(vro_gl_shader_ids[i].hash == vro_gl_shader_ids[j].hash &&
                   vro_gl_shader_ids[i].size == vro_gl_shader_ids[j].size);
  // With a length of zero the hash is the 32-bit FNV-1a starting value, untouched. One byte shows
  // the order of the steps: the value is first XORed with 0x61 and then multiplied by the FNV
  // prime 16777619. Multiplying first would give a different result.
  EXPECT_EQ(vro_gl_fnv1a("", 0), 0x811C9DC5u);
  EXPECT_EQ(vro_gl_fnv1a("a", 1), 0xE40C292Cu);
}

// A driver lookup that lacks three of the entry points.
void *lookup_without_three(const char *name) {
  // A null return is how a driver says that it lacks a function. Names not listed here go to SDL,
  // so the rest of the table holds real pointers and the device can still be used during the test.
  for (const char *missing : {"glGenBuffers", "glClear", "glDeleteBuffers"})
    if (strcmp(name, missing) == 0) return nullptr;
  return SDL_GL_GetProcAddress(name);
}

TEST(GlDevice, MissingEntryPointsAreNamedAndTheirCallsSkipped) {
  gfx_env &env = gfx();
  ::testing::internal::CaptureStderr();
  // This reloads the table of entry points that the whole process shares. Until the plain load
  // near the end of the test puts the three functions back, other device calls run without them
  // too.
  bool all = vro_gl_load_with(lookup_without_three);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(all);
  EXPECT_FALSE(vro_gl_loaded());
  // The lines come in the loader's own order, not in that of the list in the lookup:
  // glDeleteBuffers is reported before glClear. Reordering the loader's table changes this text.
  EXPECT_EQ(err, "vro_gl: no glGenBuffers\nvro_gl: no glDeleteBuffers\nvro_gl: no glClear\n");
  // The record is emptied after the load and before the device calls, so that the exact comparison
  // below sees just the calls made here.
  gfx_clear_asserts();
  D3D11_BUFFER_DESC desc{64, 0, vro_bind_vertex_buffer, 0, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(env.device, &desc, nullptr, &buffer);
  ASSERT_NE(buffer, nullptr) << "the device still makes the buffer";
  EXPECT_EQ(buffer->name, 0u) << "without glGenBuffers it has no OpenGL name";
  const float red[4] = {1, 0, 0, 1};
  vro_gl_ClearRenderTargetView(env.context, env.window_view, red);
  vro_gl_Release(buffer);
  const std::vector<std::string> expected = {"glGenBuffers", "glClear"};
  EXPECT_EQ(gfx_asserts(), expected) << "each skipped call is reported; a buffer without a name deletes nothing";
  // The full table has to be back before the next test draws. The failures recorded above were
  // provoked on purpose, so they are dropped as well.
  EXPECT_TRUE(vro_gl_load());
  gfx_clear_asserts();
}

TEST(GlDevice, AnUnknownShaderIsReportedAndItsDrawsDoNothing) {
  gfx_env &env = gfx();
  ::testing::internal::CaptureStderr();
  gl_object *shader = nullptr;
  // Creation succeeds even for bytes that match no known shader: the caller gets a real object
  // whose shader_name is null, and only the log tells of it. The vertex shader below shows that
  // null data of zero length takes the same path.
  vro_gl_CreatePixelShader(env.device, "junk!", 5, nullptr, &shader);
  gl_object *vertex = nullptr;
  vro_gl_CreateVertexShader(env.device, nullptr, 0, nullptr, &vertex);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("vro_gl: a pixel shader of 5 bytes is not one of the game's known shaders\n"), std::string::npos);
  EXPECT_NE(log.find("vro_gl: a vertex shader of 0 bytes is not one of the game's known shaders\n"), std::string::npos);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->shader_name, nullptr);
  EXPECT_EQ(shader->kind, gl_kind_shader);

  // A full-window triangle pair with the unknown shader leaves the cleared window as it was.
  gfx_clear_window(0, 0, 1, 1);
  // The corners are given in clip space and cover the whole window. Each vertex is four floats,
  // hence the stride of 16, while the layout reads just the first three of them as the position.
  const float quad[6][4] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, 1, 0, 0}, {-1, 1, 0, 0}};
  D3D11_BUFFER_DESC desc{sizeof quad, 0, vro_bind_vertex_buffer, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{quad, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(env.device, &desc, &data, &buffer);
  D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, 6, 0, 0, 0, 0};
  gl_object *layout = nullptr;
  vro_gl_CreateInputLayout(env.device, &element, 1, nullptr, 0, &layout);
  uint32_t stride = 16, offset = 0;
  vro_gl_IASetVertexBuffers(env.context, 0, 1, &buffer, &stride, &offset);
  vro_gl_IASetInputLayout(env.context, layout);
  vro_gl_PSSetShader(env.context, shader, nullptr, 0);
  vro_gl_Draw(env.context, 6, 0);
  std::vector<uint32_t> pixels = gfx_read_pixels(64, 48);
  // Opaque blue is the clear colour. The centre pixel lies inside the quad, so a draw that went
  // through would have had the chance to change it.
  EXPECT_EQ(gfx_pixel(pixels, 64, 48, 32, 24), 0xFF0000FFu);
  // Buffer, layout and pixel shader are still bound here, yet one release takes each to zero:
  // binding adds no reference. The device must therefore empty its own slots when a bound object
  // goes, as the two checks below confirm, or the next draw would use a dead pointer.
  for (gl_object *o : {shader, vertex, buffer, layout}) EXPECT_EQ(vro_gl_Release(o), 0);
  EXPECT_EQ(vro_gl_state.pixel_shader, nullptr);
  EXPECT_EQ(vro_gl_state.vertex_buffer, nullptr);
}

TEST(GlDevice, DirectValuesMapToOpenGlEnumerants) {
  struct row {
    uint32_t d3d;
    unsigned factor, op, comparison;
  };
  // One number is fed to three unrelated mappings, so a row is three separate checks. Numbers past
  // the end of a mapping fall back to a harmless value: 6 is no blend operation and gives
  // GL_FUNC_ADD, and 10 is no comparison and gives GL_ALWAYS.
  const row rows[] = {
      {0, GL_ZERO, GL_FUNC_ADD, GL_ALWAYS},
      {1, GL_ZERO, GL_FUNC_ADD, GL_NEVER},
      {2, GL_ONE, GL_FUNC_SUBTRACT, GL_LESS},
      {3, GL_SRC_COLOR, GL_FUNC_REVERSE_SUBTRACT, GL_EQUAL},
      {5, GL_SRC_ALPHA, GL_MAX, GL_GREATER},
      {6, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_NOTEQUAL},
      {8, GL_ONE_MINUS_DST_ALPHA, GL_FUNC_ADD, GL_ALWAYS},
      {10, GL_ONE_MINUS_DST_COLOR, GL_FUNC_ADD, GL_ALWAYS},
      {11, GL_ONE, GL_FUNC_ADD, GL_ALWAYS},
  };
  for (const row &r : rows) {
    EXPECT_EQ(vro_gl_blend_factor(r.d3d), r.factor) << r.d3d;
    EXPECT_EQ(vro_gl_blend_op(r.d3d), r.op) << r.d3d;
    EXPECT_EQ(vro_gl_comparison(r.d3d), r.comparison) << r.d3d;
  }
  // The rows above leave out 4 and 7, so the minimum operation and the two remaining comparisons
  // are checked by themselves.
  EXPECT_EQ(vro_gl_blend_op(4), (unsigned)GL_MIN);
  EXPECT_EQ(vro_gl_comparison(4), (unsigned)GL_LEQUAL);
  EXPECT_EQ(vro_gl_comparison(7), (unsigned)GL_GEQUAL);
}

TEST(GlDevice, InputLayoutsAppendOffsetsAndReportUnknownFormats) {
  gfx_env &env = gfx();
  // Appended elements start where the previous one ends: 12 bytes of position put TEXCOORD at 12,
  // its 8 bytes put BLENDWEIGHT at 20, and 4 more put COLOR at 24. The explicit 40 overrides the
  // running 28, and appending goes on from there: 40 + 16 = 56.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {
      {"POSITION", 0, 6, 0, 0, 0, 0},
      {"TEXCOORD", 0, 16, 0, vro_append_aligned_element, 0, 0},
      {"BLENDWEIGHT", 0, 41, 0, vro_append_aligned_element, 0, 0},
      {"COLOR", 0, 87, 0, vro_append_aligned_element, 0, 0},
      {"SV_POSITION", 0, 99, 0, 40, 0, 0},
      {"COLOR", 1, 28, 0, vro_append_aligned_element, 0, 0},
  };
  ::testing::internal::CaptureStderr();
  gl_object *layout = nullptr;
  vro_gl_CreateInputLayout(env.device, elements, 6, nullptr, 0, &layout);
  std::string log = ::testing::internal::GetCapturedStderr();
  // An unknown format is reported once but does not stop the layout: all six elements are made,
  // and those after it still get their offsets.
  EXPECT_EQ(log, "vro_gl: vertex format 99 for SV_POSITION is not handled\n");
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->num_elements, 6);
  // The location follows from the semantic name alone. POSITION and SV_POSITION share 0, and COLOR
  // gives 3 for index 0 as well as for index 1.
  const int locations[] = {0, 1, 2, 3, 0, 3};
  const unsigned offsets[] = {0, 12, 20, 24, 40, 56};  // the unknown format counts as four floats
  const int components[] = {3, 2, 1, 4, 4, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(layout->elements[i].location, locations[i]) << i;
    EXPECT_EQ(layout->elements[i].offset, offsets[i]) << i;
    EXPECT_EQ(layout->elements[i].components, components[i]) << i;
  }
  EXPECT_EQ(layout->elements[3].type, (unsigned)GL_UNSIGNED_BYTE);
  // Normalised bytes reach the shader as 0 to 1, so a byte of 255 arrives as 1.0 and not as 255.0.
  EXPECT_EQ(layout->elements[3].normalized, 1);
  vro_gl_Release(layout);
}

// Makes a one-level texture without initial pixels and hands its single reference to the caller,
// who must release it. Both bind flags are set so that a test can make a shader view and a target
// view of the same texture. The reference counts expected below start from this one.
gl_object *make_texture(uint32_t w, uint32_t h, uint32_t format = vro_format_b8g8r8a8_unorm) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = w;
  desc.Height = h;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BindFlags = vro_bind_shader_resource | vro_bind_render_target;
  gl_object *texture = nullptr;
  vro_gl_CreateTexture2D(gfx().device, &desc, nullptr, &texture);
  return texture;
}

TEST(GlDevice, ViewsHoldTheirTextureAndReleasingClearsBindings) {
  gfx_env &env = gfx();
  // The fixture's own objects live in the same count, so the test compares with this starting
  // value and not with fixed numbers.
  int before = vro_gl_num_objects();
  gl_object *texture = make_texture(8, 8);
  gl_object *view_a = nullptr, *view_b = nullptr;
  vro_gl_CreateShaderResourceView(env.device, texture, nullptr, &view_a);
  vro_gl_CreateRenderTargetView(env.device, texture, nullptr, &view_b);
  // One reference from creation and one from each of the two views. The test's own release leaves
  // the texture alive at 2, held by the views alone.
  EXPECT_EQ(texture->references, 3);
  EXPECT_EQ(vro_gl_Release(texture), 2);
  vro_gl_PSSetShaderResources(env.context, 0, 1, &view_a);
  vro_gl_OMSetRenderTargets(env.context, 1, &view_b, nullptr);
  EXPECT_EQ(vro_gl_Release(view_a), 0);  // destroyed: unbound, one reference less on the texture
  EXPECT_EQ(vro_gl_state.textures[0], nullptr);
  EXPECT_EQ(texture->references, 1);
  EXPECT_EQ(vro_gl_num_objects(), before + 2);
  // The flag is lowered by hand so that the check after the release proves that releasing the
  // bound target raised it. Otherwise an earlier change could have left it at 1.
  vro_gl_state.dirty_targets = 0;
  EXPECT_EQ(vro_gl_Release(view_b), 0);
  EXPECT_EQ(vro_gl_state.targets[0], nullptr);  // the next draw goes to the window
  EXPECT_EQ(vro_gl_state.dirty_targets, 1);
  EXPECT_EQ(vro_gl_num_objects(), before);  // the texture went with its last view
  EXPECT_EQ(vro_gl_Release(nullptr), 0);
}

TEST(GlDevice, MapsHandOutTheCpuCopyAndUnmapSendsIt) {
  gfx_env &env = gfx();
  D3D11_BUFFER_DESC desc{12, 0, vro_bind_constant_buffer, 0, 0, 0};
  const uint8_t initial[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  D3D11_SUBRESOURCE_DATA data{initial, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(env.device, &desc, &data, &buffer);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  vro_gl_Map(env.context, buffer, 0, vro_map_write_discard, 0, &mapped);
  ASSERT_NE(mapped.pData, nullptr);
  EXPECT_EQ(mapped.RowPitch, 12u);
  EXPECT_EQ(memcmp(mapped.pData, initial, 12), 0);  // a discarding map does not clear
  vro_gl_Unmap(env.context, buffer, 0);

  gl_object *empty = nullptr;
  // A request for zero bytes still gives a usable buffer, with its size raised to 1.
  D3D11_BUFFER_DESC zero{0, 0, vro_bind_vertex_buffer, 0, 0, 0};
  vro_gl_CreateBuffer(env.device, &zero, nullptr, &empty);
  EXPECT_EQ(empty->size, 1u);

  // A texture's copy lives from map to unmap: the pixels then are the driver's alone.
  gl_object *texture = make_texture(5, 3);
  EXPECT_EQ(texture->copy, nullptr);
  vro_gl_Map(env.context, texture, 0, vro_map_write_discard, 0, &mapped);
  ASSERT_NE(mapped.pData, nullptr);
  // Rows are tight: 5 pixels of 4 bytes make 20. Index 14 below is then the last pixel, row 2
  // times 5 plus column 4, so a wrong pitch or a lost last row would show there.
  EXPECT_EQ(mapped.RowPitch, 20u);
  static_cast<uint32_t *>(mapped.pData)[14] = 0xFF102030u;
  vro_gl_Unmap(env.context, texture, 0);
  EXPECT_EQ(texture->copy, nullptr);
  EXPECT_EQ(gfx_read_texture(texture)[14], 0xFF102030u);
  vro_gl_Map(env.context, texture, 0, vro_map_write_discard, 0, &mapped);
  ASSERT_NE(mapped.pData, nullptr);
  EXPECT_EQ(static_cast<uint32_t *>(mapped.pData)[14], 0u);  // a discarding map starts afresh
  static_cast<uint32_t *>(mapped.pData)[0] = 0xFF405060u;
  vro_gl_Unmap(env.context, texture, 0);
  std::vector<uint32_t> pixels = gfx_read_texture(texture);
  EXPECT_EQ(pixels[0], 0xFF405060u);
  EXPECT_EQ(pixels[14], 0u);
  for (gl_object *o : {buffer, empty, texture}) vro_gl_Release(o);
}

TEST(GlDevice, RestoreBringsBackTheSnapshotAndDestroysNewerObjects) {
  gfx_env &env = gfx();
  gl_object *texture = make_texture(4, 4);
  gl_object *view = nullptr;
  vro_gl_CreateShaderResourceView(env.device, texture, nullptr, &view);
  int at_snapshot = vro_gl_num_objects();
  // The snapshot records one reference on the view and two on the texture. The steps that follow
  // change bindings, counts and the set of objects, and the restore has to undo all three.
  vro_gl_snapshot();
  vro_gl_PSSetShaderResources(env.context, 0, 1, &view);
  EXPECT_EQ(vro_gl_Release(view), 0);  // kept for the restore, only unbound
  EXPECT_EQ(vro_gl_state.textures[0], nullptr);
  // The view has reached zero but is kept for the restore, and it goes on holding the texture. The
  // count therefore drops from 2 to 1 and not to 0.
  EXPECT_EQ(vro_gl_Release(texture), 1);
  gl_object *newer = make_texture(2, 2);
  gl_object *newer_view = nullptr;
  vro_gl_CreateShaderResourceView(env.device, texture, nullptr, &newer_view);
  vro_gl_PSSetShaderResources(env.context, 1, 1, &newer_view);
  // The two extra objects are newer and newer_view. The released view still counts, because the
  // snapshot keeps it.
  EXPECT_EQ(vro_gl_num_objects(), at_snapshot + 2);
  ASSERT_NE(newer, nullptr);
  // After this call newer and newer_view point at destroyed objects and must not be used. Slot 1
  // held one of them, so it has to come back empty.
  vro_gl_restore();
  EXPECT_EQ(vro_gl_num_objects(), at_snapshot);
  EXPECT_EQ(view->references, 1);
  EXPECT_EQ(texture->references, 2);
  EXPECT_EQ(vro_gl_state.textures[1], nullptr);
  EXPECT_EQ(vro_gl_state.dirty_targets, 1);
}

// A texture's pixels as OpenGL holds them, rows tight.
std::vector<uint8_t> texture_bytes(const gl_object *texture, GLenum format, GLenum type, size_t texel) {
  std::vector<uint8_t> bytes((size_t)texture->width * texture->height * texel);
  // OpenGL pads rows to 4 bytes by default. A row of 7 two-byte texels is 14 bytes and would be
  // padded to 16, which would run past the end of the tightly sized vector.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.BindTexture(GL_TEXTURE_2D, texture->name);
  gl.GetTexImage(GL_TEXTURE_2D, 0, format, type, bytes.data());
  return bytes;
}

// A texture that only the snapshot still holds gives back its OpenGL storage and keeps its pixels
// packed; a restore, or a new reference, brings it back with the very same pixels.
TEST(GlDevice, ATextureOnlyTheSnapshotHoldsIsParkedAndComesBackUnchanged) {
  gfx_env &env = gfx();
  struct kind {
    uint32_t format;
    GLenum pixel_format, type;
    size_t texel;
  };
  // The three kinds differ in texel size and in the format they are read back with: 4 bytes of
  // colour, 16 bytes of floats and 2 bytes of depth. Parking has to pack and unpack each of them
  // without loss.
  const kind kinds[] = {{vro_format_b8g8r8a8_unorm, GL_BGRA, GL_UNSIGNED_BYTE, 4},
                        {vro_format_r32g32b32a32_float, GL_RGBA, GL_FLOAT, 16},
                        {55, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2}};
  for (const kind &k : kinds) {
    SCOPED_TRACE(k.format);
    gl_object *texture = make_texture(7, 5, k.format);
    std::vector<uint8_t> pattern(7 * 5 * k.texel);
    // As 37 is odd, the byte values repeat only after 256 steps. The 140 bytes of the colour
    // texture are thus all different, and a shifted row or swapped texel cannot go unnoticed.
    for (size_t i = 0; i < pattern.size(); i++) pattern[i] = (uint8_t)(i * 37 + 11);
    if (k.type == GL_FLOAT)  // whole floats of every kind, not a pattern of bytes
      for (size_t i = 0; i < 7 * 5 * 4; i++) {
        // The values run from -3.0 to about 48.4, so storage that clamps to the range 0 to 1 would
        // be caught. Arbitrary bytes could form NaNs, whose bits need not survive a trip through
        // the driver.
        float f = (float)i * 0.37f - 3.0f;
        memcpy(&pattern[i * 4], &f, 4);
      }
    gl.BindTexture(GL_TEXTURE_2D, texture->name);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 7, 5, k.pixel_format, k.type, pattern.data());
    // The reference is what the driver gives back, not the pattern that was sent. The later
    // comparisons then measure parking alone and not the upload.
    const std::vector<uint8_t> before = texture_bytes(texture, k.pixel_format, k.type, k.texel);
    gl_object *view = nullptr;
    vro_gl_CreateShaderResourceView(env.device, texture, nullptr, &view);
    vro_gl_snapshot();

    // The second round shows that a restore does not use the snapshot up: the same objects can be
    // released, parked and brought back again.
    for (int round = 1; round <= 2; round++) {
      SCOPED_TRACE(round);
      EXPECT_EQ(vro_gl_Release(texture), 1);
      EXPECT_FALSE(vro_gl_parked(texture));  // its view still holds it
      EXPECT_EQ(vro_gl_Release(view), 0);
      EXPECT_TRUE(vro_gl_parked(texture));
      // Parking frees the OpenGL texture, so the name is 0 while the object itself lives on. A
      // name held elsewhere is stale after this, and the code must read it from the object again
      // after a restore.
      EXPECT_EQ(texture->name, 0u);
      vro_gl_restore();
      EXPECT_FALSE(vro_gl_parked(texture));
      ASSERT_NE(texture->name, 0u);
      EXPECT_EQ(texture->references, 2);
      EXPECT_EQ(texture_bytes(texture, k.pixel_format, k.type, k.texel), before);
    }

    vro_gl_Release(texture);
    vro_gl_Release(view);
    ASSERT_TRUE(vro_gl_parked(texture));
    gl_object *newer = nullptr;
    // Making a view is the other way out of parking: the new reference brings the storage back at
    // once, without a restore.
    vro_gl_CreateShaderResourceView(env.device, texture, nullptr, &newer);
    EXPECT_FALSE(vro_gl_parked(texture));
    EXPECT_EQ(texture_bytes(texture, k.pixel_format, k.type, k.texel), before);
    EXPECT_EQ(vro_gl_Release(newer), 0);  // made after the snapshot: destroyed, the texture parked again
    EXPECT_TRUE(vro_gl_parked(texture));
    vro_gl_restore();
    EXPECT_EQ(texture_bytes(texture, k.pixel_format, k.type, k.texel), before);
  }
}

TEST(GlDevice, RenderTexturesHaveTheirTopRowFirst) {
  gfx_env &env = gfx();
  gl_object *texture = make_texture(16, 8);
  gl_object *target = nullptr;
  vro_gl_CreateRenderTargetView(env.device, texture, nullptr, &target);
  const float black[4] = {0, 0, 0, 1};
  vro_gl_ClearRenderTargetView(env.context, target, black);
  // An alpha_ui rectangle over the top half (screen coordinates count from the top).
  struct vertex {
    float x, y, z, w;
    uint32_t colour;
  };
  const uint32_t red = 0xFFFF0000u;
  // Two triangles cover x from 0 to 16 and y from 0 to 4, which is rows 0 to 3 of the 8. A flipped
  // picture would put the red into rows 4 to 7.
  const vertex quad[6] = {{0, 0, 0, 1, red}, {16, 0, 0, 1, red}, {16, 4, 0, 1, red},
                          {0, 0, 0, 1, red}, {16, 4, 0, 1, red}, {0, 4, 0, 1, red}};
  D3D11_BUFFER_DESC desc{sizeof quad, 0, vro_bind_vertex_buffer, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{quad, 0, 0};
  gl_object *buffer = nullptr;
  vro_gl_CreateBuffer(env.device, &desc, &data, &buffer);
  const float globals[8] = {0, 1, 0, 1, 16, 8, 1, 0};
  D3D11_BUFFER_DESC cdesc{32, 0, vro_bind_constant_buffer, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA cdata{globals, 0, 0};
  // The globals go into slot 1. Slot 0 stays null, and both are set in one call, which shows that
  // an empty slot is accepted.
  gl_object *constants[2] = {nullptr, nullptr};
  vro_gl_CreateBuffer(env.device, &cdesc, &cdata, &constants[1]);
  // The offsets must match the vertex struct: four floats fill bytes 0 to 15, the colour starts at
  // 16, and the stride is 20.
  const D3D11_INPUT_ELEMENT_DESC elements[] = {{"SV_POSITION", 0, 2, 0, 0, 0, 0}, {"COLOR", 0, 87, 0, 16, 0, 0}};
  gl_object *layout = nullptr;
  vro_gl_CreateInputLayout(env.device, elements, 2, nullptr, 0, &layout);
  std::vector<uint8_t> pso = gfx_read_file(std::string(KVT_SHADER_DIR) + "/alpha_ui.pso");
  gl_object *shader = nullptr;
  vro_gl_CreatePixelShader(env.device, pso.data(), pso.size(), nullptr, &shader);
  ASSERT_STREQ(shader->shader_name, "alpha_ui");
  uint32_t stride = 20, offset = 0;
  vro_gl_IASetVertexBuffers(env.context, 0, 1, &buffer, &stride, &offset);
  vro_gl_IASetInputLayout(env.context, layout);
  vro_gl_PSSetShader(env.context, shader, nullptr, 0);
  vro_gl_PSSetConstantBuffers(env.context, 0, 2, constants);
  vro_gl_OMSetBlendState(env.context, nullptr, nullptr, 0);
  vro_gl_OMSetRenderTargets(env.context, 1, &target, nullptr);
  D3D11_VIEWPORT viewport{0, 0, 16, 8, 0, 1};
  vro_gl_RSSetViewports(env.context, 1, &viewport);
  vro_gl_Draw(env.context, 6, 0);
  // The chosen target takes effect during the draw. The framebuffer read below is the texture's
  // only because a draw has already gone through it.
  EXPECT_EQ(vro_gl_state.target_is_window, 0);
  // Memory row 0 of the texture is its top.
  std::vector<uint32_t> rows(16 * 8);
  gl.BindFramebuffer(GL_FRAMEBUFFER, vro_gl_state.framebuffer);
  gl.ReadPixels(0, 0, 16, 8, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  // The four samples are the first pixel of row 0, the last of row 3, the first of row 4 and the
  // last of row 7. Together they pin the edge between red and black exactly between rows 3 and 4.
  EXPECT_EQ(rows[0], red);
  EXPECT_EQ(rows[3 * 16 + 15], red);
  EXPECT_EQ(rows[4 * 16], 0xFF000000u);
  EXPECT_EQ(rows[7 * 16 + 15], 0xFF000000u);
  // Mapped for reading, it gives what was drawn into it, rows tight; unmapped, it stays as it is.
  D3D11_MAPPED_SUBRESOURCE mapped{};
  vro_gl_Map(env.context, texture, 0, vro_map_read, 0, &mapped);
  ASSERT_NE(mapped.pData, nullptr);
  EXPECT_EQ(mapped.RowPitch, 64u);
  EXPECT_EQ(memcmp(mapped.pData, rows.data(), rows.size() * 4), 0);
  vro_gl_Unmap(env.context, texture, 0);
  EXPECT_EQ(texture->copy, nullptr);
  EXPECT_EQ(gfx_read_texture(texture), rows);
  for (gl_object *o : {target, texture, buffer, constants[1], layout, shader}) vro_gl_Release(o);
  // The test bound a framebuffer directly and released its target. Raising the flag makes the next
  // draw choose its target afresh instead of relying on what is bound now.
  vro_gl_state.dirty_targets = 1;
}
}  // namespace
