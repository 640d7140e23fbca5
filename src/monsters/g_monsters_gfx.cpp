// Monster graphics: each sprite sheet's texture, material and model, the difficulty palettes of the
// palette sheets, the 19 recoloured slots of unique monsters with their hue shift, and the two
// cell tables of the monster drawing.
#include "monsters/g_monsters_gfx.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"

// Builds and frees the drawing resources of the monster sheets and of a fixed pool of
// unique-monster slots. Both follow the chain texture, material, model: each step takes the id
// made before it, and freeing runs backwards. A unique slot also owns a pixel buffer, which is
// decoded, recoloured through one shared colour table and then uploaded into the slot's existing
// texture. The slots must be reset before the first load, because loading accepts only a slot
// whose buffer pointer is null. Palette sheets are decoded again with the row for the difficulty,
// which needs their texture and palettes loaded first.
KVT_STATE unique_monster_gfx_data unique_gfx[max_unique_monsters];
KVT_STATE monster_cell_uv monster_cell_uvs[16];
KVT_STATE monster_cell_uv monster_tall_cell_uvs[32];

namespace {
constexpr int unique_width = 128;
constexpr int unique_height = 256;
constexpr int unique_pixels = unique_width * unique_height;
// Must stay 64 as long as find_entry picks its start slot with the mask 63. It is also the limit
// on distinct colours in one recoloured sheet.
constexpr int max_recolor_colors = 64;
constexpr int palette_colours = 32;
constexpr int sprite_material_type = 3;
constexpr int sprite_rendering_layer = 9;
constexpr int sheet_model_verts = 768;
constexpr int unique_model_verts = 384;

// A zeroed entry counts as free, so clearing the whole table with memset empties it.
struct recolor_entry {
  uint32_t old_colour, new_colour;
  uint8_t used;
  uint8_t pad[3];
};
// Scratch space shared by all slots: unique_recolor_texture clears and refills it on each call, so
// nothing in it outlives one recolouring.
KVT_STATE recolor_entry recolor_table[max_recolor_colors];

void sprite_path(char *out, size_t size, const char *name) {
  std::snprintf(out, size, "units\\monsters\\%s.rz6", name);
}

// A palette file name that begins with a dot stands for no palette.
bool has_palette(const monster_sprite_definition_data &s) { return s.palette_file[0] != '.'; }

// Decodes a 32 x 8 image straight into s.palettes, so row r starts at index r * 32. The loaded
// mark is set only at the end, and monsters_set_difficulty_textures skips sheets without it.
void load_palette(monster_sprite_definition_data &s) {
  char path[96];
  sprite_path(path, sizeof path, s.palette_file);
  const uint32_t sprite = vro_rz6_new_sprites(path);
  if (!KVT_ASSERT_TEXT(sprite != invalid_id, "sprite_id != invalid_id")) return;
  vro_rz6_buffer_data buffer{s.palettes, palette_colours, 8, {0, 0, palette_colours, 8}};
  std::memset(s.palettes, 0, sizeof s.palettes);
  vro_rz6_decompress_into_buffer(sprite, &buffer);
  vro_rz6_free_sprites(sprite);
  s.loaded = 1;
}

// True when the id is still free. An id already in use is reported and kept, so loading twice does
// not overwrite a live handle.
bool unset(uint32_t id) { return KVT_ASSERT_TEXT(id == invalid_id, "new_id == invalid_id"); }
bool made(uint32_t id) { return KVT_ASSERT_TEXT(id != invalid_id, "new_id != invalid_id"); }

// A failed step ends the sheet's load, since the next one needs its id. An id that already exists
// skips only its own step.
void load_sheet(monster_sprite_definition_data &s) {
  if (has_palette(s)) load_palette(s);
  char path[96];
  sprite_path(path, sizeof path, s.filename);
  if (unset(s.texture_id)) {
    // A palette sheet starts with an empty texture; its pixels come from
    // monsters_set_difficulty_textures once the row is known.
    if (has_palette(s))
      s.texture_id = vro_texture_add_empty_from_rz6file(path);
    else
      vro_texture_safe_new(&s.texture_id, path);
    if (!made(s.texture_id)) return;
  }
  if (unset(s.material_id)) {
    s.material_id = vro_material_new(sprite_material_type, s.texture_id, sprite_rendering_layer);
    if (!made(s.material_id)) return;
  }
  if (unset(s.model_id)) {
    s.model_id = vro_model_new(s.material_id, sheet_model_verts);
    made(s.model_id);
  }
}

// False when the slot already holds a buffer or the allocation fails; the caller then stops at
// this slot. The buffer takes 128 * 256 * 4 = 131072 bytes and belongs to the slot until
// monster_free_gfx.
bool load_unique_slot(unique_monster_gfx_data &slot) {
  if (!KVT_ASSERT_TEXT(slot.texture_data == nullptr, "unique_gfx[i].texture_data == NULL")) return false;
  slot.texture_data = (uint32_t *)KUV_MALLOC(unique_pixels * 4, "unique monster texture");
  if (!KVT_ASSERT_TEXT(slot.texture_data, "unique_gfx[i].texture_data")) return false;
  std::memset(slot.texture_data, 0, unique_pixels * 4);
  vro_texture_safe_new_from_raw(&slot.texture_id, slot.texture_data, unique_width, unique_height);
  slot.material_id = vro_material_new(sprite_material_type, slot.texture_id, sprite_rendering_layer);
  slot.model_id = vro_model_new(slot.material_id, unique_model_verts);
  slot.height = unique_height;
  return true;
}

// The column is k % 4 and the row k / 4. Cell 6 is column 2, row 1: {0.5, 0.25, 0.75, 0.5} in the
// first table and {0.5, 0.125, 0.75, 0.25} in the tall one, whose rows are half as high.
void fill_cell_tables() {
  for (int k = 0; k < 16; k++) {
    const float u0 = 0.25f * (float)(k % 4), v0 = 0.25f * (float)(k / 4);
    monster_cell_uvs[k] = {u0, v0, u0 + 0.25f, v0 + 0.25f};
  }
  for (int k = 0; k < 32; k++) {
    const float u0 = 0.25f * (float)(k % 4), v0 = 0.125f * (float)(k / 4);
    monster_tall_cell_uvs[k] = {u0, v0, u0 + 0.25f, v0 + 0.125f};
  }
}

// Clearing the id after the release means a second call is reported instead of releasing the same
// handle twice.
void free_id(uint32_t *id, void (*release)(uint32_t)) {
  if (!KVT_ASSERT_TEXT(*id != invalid_id, "id != invalid_id")) return;
  release(*id);
  *id = invalid_id;
}

// The entry of a colour: probing forward from colour & 63; -1 (reported) when the table is full.
int find_entry(uint32_t colour, bool add) {
  // For example, 0xFF800041 starts at slot 1 (0x41 & 63); if another colour holds that slot the
  // probe goes on to 2, and after 63 it wraps to 0.
  int i = (int)(colour & 63u);
  for (int count = 0; count < max_recolor_colors; count++, i = (i + 1) % max_recolor_colors) {
    recolor_entry &e = recolor_table[i];
    if (e.used && e.old_colour == colour) return i;
    if (!e.used) {
      // Entries are never removed singly, so a free slot proves that the colour is absent. A
      // lookup that ends here is reported and gives -1 as well.
      if (!add) break;
      e.used = 1;
      e.old_colour = colour;
      return i;
    }
  }
  KVT_ASSERT_TEXT(false, "count < max_recolor_colors");
  return -1;
}

float channel(uint32_t argb, int shift) { return (float)((argb >> shift) & 0xFFu) / 255.0f; }
// Rounds down and clamps to a byte: 0.5 gives 127, and anything above 1 gives 255.
uint32_t byte_of(float c) {
  const int v = (int)std::floor(c * 255.0f);
  return (uint32_t)(v < 0 ? 0 : (v > 255 ? 255 : v));
}
}  // namespace

void monster_gfx_image_init() { fill_cell_tables(); }

// Only overwrites the fields and frees nothing, so loaded slots have to go through
// monster_free_gfx first.
void monster_unique_gfx_reset() {
  for (unique_monster_gfx_data &slot : unique_gfx) {
    slot.texture_data = nullptr;
    slot.texture_id = invalid_id;
    slot.material_id = invalid_id;
    slot.model_id = invalid_id;
    slot.height = 0;
  }
}

void monster_load_gfx() {
  for (int32_t i = 0; monster_sprite_sheet_definitions && i < num_monster_sprite_sheet_definitions; i++)
    load_sheet(monster_sprite_sheet_definitions[i]);
  // Stops at the first slot that fails, so the filled slots form an unbroken run from the start,
  // which monster_free_gfx relies on.
  for (unique_monster_gfx_data &slot : unique_gfx)
    if (!load_unique_slot(slot)) break;
  fill_cell_tables();
}

void monster_free_gfx() {
  for (int32_t i = 0; monster_sprite_sheet_definitions && i < num_monster_sprite_sheet_definitions; i++) {
    monster_sprite_definition_data &s = monster_sprite_sheet_definitions[i];
    free_id(&s.model_id, vro_model_free);
    free_id(&s.material_id, vro_material_free);
    free_id(&s.texture_id, vro_texture_free);
  }
  for (unique_monster_gfx_data &slot : unique_gfx) {
    // The first slot without a buffer ends the loop, the counterpart of the early stop in loading.
    if (!KVT_ASSERT_TEXT(slot.texture_data != nullptr, "unique_gfx[ i ].texture_data != NULL")) break;
    kuv_free(slot.texture_data);
    slot.texture_data = nullptr;
    free_id(&slot.model_id, vro_model_free);
    free_id(&slot.material_id, vro_material_free);
    free_id(&slot.texture_id, vro_texture_free);
    slot.height = 0;
  }
}

void monsters_set_difficulty_textures() {
  for (int32_t i = 0; monster_sprite_sheet_definitions && i < num_monster_sprite_sheet_definitions; i++) {
    monster_sprite_definition_data &s = monster_sprite_sheet_definitions[i];
    if (!s.loaded) continue;
    if (!KVT_ASSERT_TEXT(s.texture_id != invalid_id, "monster_sprite_sheet_definitions[i].texture_id != invalid_id"))
      return;
    // Difficulties above 2 share row 2 and negative ones use row 0; difficulty 5 therefore copies
    // palettes[64] to palettes[95].
    int32_t row = game_globals.difficulty < 2 ? game_globals.difficulty : 2;
    if (row < 0) row = 0;
    // The decoder indexes 256 colours; the row holds 32, the rest stay transparent.
    uint32_t palette[256] = {};
    std::memcpy(palette, &s.palettes[row * palette_colours], palette_colours * sizeof(uint32_t));
    char path[96];
    sprite_path(path, sizeof path, s.filename);
    vro_texture_update_monster_texture_with_palette(s.texture_id, path, palette);
  }
}

void create_unique_texture(int32_t unique_index, int32_t monster_type) {
  if (!KVT_ASSERT(unique_index >= 0) || !KVT_ASSERT(unique_index < max_unique_monsters)) return;
  if (!KVT_ASSERT(monster_type >= 0) || !KVT_ASSERT(monster_definitions && monster_type < num_monster_definitions))
    return;
  const monster_definition_data &def = monster_definitions[monster_type];
  unique_monster_gfx_data &slot = unique_gfx[unique_index];
  if (!KVT_ASSERT(def.can_be_unique) || !KVT_ASSERT_TEXT(slot.texture_data, "unique_gfx[unique_index].texture_data") ||
      !KVT_ASSERT_TEXT(slot.texture_id != invalid_id, "unique_gfx[unique_index].texture_id != invalid_id"))
    return;
  const int32_t sheet = def.sprite_sheet;
  if (!KVT_ASSERT_TEXT(sheet >= 0 && monster_sprite_sheet_definitions && sheet < num_monster_sprite_sheet_definitions,
                       "sprite_sheet_id != invalid_id"))
    return;
  const monster_sprite_definition_data &s = monster_sprite_sheet_definitions[sheet];
  char path[96];
  sprite_path(path, sizeof path, s.filename);
  const uint32_t sprite = vro_rz6_new_sprites(path);
  if (!KVT_ASSERT_TEXT(sprite != invalid_id, "sprite_id != invalid_id")) return;
  // The buffer may still hold the slot's previous monster, and the recolouring treats zero pixels
  // as empty.
  std::memset(slot.texture_data, 0, unique_pixels * 4);
  vro_rz6_decompress_monster_graphics(sprite, slot.texture_data);
  // Has to come between decoding and upload, as it changes only the buffer in memory.
  unique_recolor_texture(unique_index);
  vro_texture_update(slot.texture_id, slot.texture_data, unique_width, unique_height);
  vro_rz6_free_sprites(sprite);
  slot.height = s.height;
}

void unique_recolor_texture(int32_t unique_index) {
  if (!KVT_ASSERT(unique_index >= 0 && unique_index < max_unique_monsters)) return;
  uint32_t *pixels = unique_gfx[unique_index].texture_data;
  if (!KVT_ASSERT_TEXT(pixels, "unique_gfx[unique_index].texture_data")) return;
  std::memset(recolor_table, 0, sizeof recolor_table);
  // The first pass collects the distinct colours, so the hue is computed once per colour and not
  // for each of the 32768 pixels.
  for (int i = 0; i < unique_pixels; i++)
    if (pixels[i] != 0) find_entry(pixels[i], true);
  // A fraction from 0 to 1 gives 45 to 315 degrees, which keeps the new hue at least 45 degrees
  // from the old one in either direction.
  const float shift = monster_random_fraction() * 270.0f + 45.0f;
  for (recolor_entry &e : recolor_table)
    if (e.used) e.new_colour = color_shift_hue(e.old_colour, shift);
  for (int i = 0; i < unique_pixels; i++) {
    if (pixels[i] == 0) continue;
    const int k = find_entry(pixels[i], false);
    // A colour that found no room in the table becomes opaque white.
    pixels[i] = k < 0 ? 0xFFFFFFFFu : recolor_table[k].new_colour;
  }
}

// Converts to hue, saturation and value, turns the hue and converts back. Pure red 0xFFFF0000
// turned by 120 has v = 1, s = 1 and lands in sector 2 with f = 0, which gives {p, v, t} = {0, 1,
// 0}, or 0xFF00FF00.
uint32_t color_shift_hue(uint32_t argb, float degrees) {
  const float r = channel(argb, 16), g = channel(argb, 8), b = channel(argb, 0);
  const float v = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const float delta = v - mn;
  // Greys keep this value: with almost no spread between the channels there is no hue to turn, and
  // the division by delta must be avoided.
  float nr = v, ng = v, nb = v;
  if (v <= 0.0f) {
    nr = ng = nb = 0.0f;
  } else if (delta >= 0.0001f) {
    const float s = delta / v;
    float h = (v == r) ? (g - b) / delta : (v == g) ? (b - r) / delta + 2.0f : (r - g) / delta + 4.0f;
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
    if (h >= 360.0f) h -= 360.0f;
    h = std::fmod(h + degrees, 360.0f);
    // fmod keeps the sign of its input, so a negative turn can leave a negative hue, which would
    // index before the table.
    if (h < 0.0f) h += 360.0f;
    const float hh = h / 60.0f;
    const int sector = (int)hh % 6;
    const float f = hh - std::floor(hh);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    nr = table[sector][0];
    ng = table[sector][1];
    nb = table[sector][2];
  }
  return (argb & 0xFF000000u) | (byte_of(nr) << 16) | (byte_of(ng) << 8) | byte_of(nb);
}
