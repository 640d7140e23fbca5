// Textures and rendering layers.
#include "gfx/vro_texture.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_sprite.h"
#include "vro_gl_backend.h"

// Keeps the table of device textures, the chains of materials that use them, and the per-layer
// lists from which materials are drawn. Adding a texture takes a slot, creates the device objects
// and, unless an empty one is wanted, copies pixels in. Each chain has its head in the texture
// record, or in null_material_id_list for materials without a texture, and its links in the
// material module. vro_render_layers turns the chains into layer lists at stage 0 and draws from
// them. vro_textures_init must come first, because an empty chain is marked by invalid_id, not by
// zero.
KVT_STATE vro_texture_data textures[max_textures];
KVT_STATE int num_textures;
KVT_STATE int total_texture_memory;
KVT_STATE uint32_t null_material_id_list;
KVT_STATE uint32_t rendering_surface_allocations_tbl[max_rendering_surface_allocs];
KVT_STATE uint32_t rendering_layers[num_rendering_layers][max_materials_per_layer];
KVT_STATE int num_rendering_layer_materials[num_rendering_layers];

// The stage at which a layer is drawn when vro_render_layers gets a nonzero pass: layers 0 and 9
// to 16 at stage 0, layers 1 to 8, 17 and 18 at stage 1.
const int rendering_layer_pass[num_rendering_layers] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

static bool texture_ok(uint32_t texture_id) {
  if (!KVT_ASSERT(texture_id < max_textures)) return false;
  if (!KVT_ASSERT_TEXT(textures[texture_id].active, "textures[ texture_id ].active")) return false;
  return KVT_ASSERT_TEXT(textures[texture_id].texture != NULL, "textures[ texture_id ].texture != NULL");
}

void vro_textures_init() {
  if (!KVT_ASSERT(num_textures == 0)) return;
  // Cleared byte by byte: the records have padding and live in the game image.
  memset(textures, 0, sizeof textures);
  for (vro_texture_data &t : textures) t.material_id_list = invalid_id;
  null_material_id_list = invalid_id;
  total_texture_memory = 0;
  for (uint32_t &size : rendering_surface_allocations_tbl) size = invalid_id;
  memset(num_rendering_layer_materials, 0, sizeof num_rendering_layer_materials);
}

// Materials must be taken off their textures beforehand; the closing assertions check that no
// chain, texture or byte is left on the books.
void vro_textures_free_all() {
  for (uint32_t i = 0; i < max_textures; ++i)
    if (textures[i].active) vro_texture_free(i);
  KVT_ASSERT(null_material_id_list == invalid_id);
  KVT_ASSERT(num_textures == 0);
  KVT_ASSERT(total_texture_memory == 0);
}

uint32_t get_next_texture_index() {
  uint32_t index = 0;
  while (index < max_textures && textures[index].active) ++index;
  if (!KVT_ASSERT(index < max_textures)) return invalid_id;
  return index;
}

// Expects a slot whose texture pointer is still null. A negative side gives an empty 0 x 0
// texture. The byte size kept in memory_size, 262144 for 256 x 256, is what later copies are
// checked against and what vro_texture_free subtracts.
void texture_create(int width, uint32_t index, int height) {
  if (!KVT_ASSERT(index < max_textures)) return;
  if (!KVT_ASSERT_TEXT(textures[index].texture == NULL, "textures[ index ].texture == NULL")) return;
  if (width < 0 || height < 0) width = height = 0;
  // Sizes come from sprite files: a side beyond what the device can hold would overflow the
  // 32-bit byte count (and ask for gigabytes), so such a texture is made empty.
  if (!KVT_ASSERT_TEXT(width <= max_texture_side && height <= max_texture_side,
                       "width <= max_texture_side && height <= max_texture_side"))
    width = height = 0;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = (uint32_t)width;
  desc.Height = (uint32_t)height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = vro_format_b8g8r8a8_unorm;
  desc.SampleDesc.Count = 1;
  desc.Usage = 2;  // dynamic
  desc.BindFlags = vro_bind_shader_resource;
  desc.CPUAccessFlags = 0x10000;  // writable by the processor
  vro_gl_CreateTexture2D(vro_gl_current_device(), &desc, nullptr, &textures[index].texture);
  vro_gl_CreateShaderResourceView(vro_gl_current_device(), textures[index].texture, nullptr,
                                  &textures[index].texture_rv);
  uint32_t bytes = (uint32_t)width * (uint32_t)height * 4u;
  total_texture_memory += (int)bytes;
  textures[index].memory_size = bytes;
}

static uint32_t texture_width(uint32_t index) { return textures[index].texture ? textures[index].texture->width : 0; }

static uint32_t texture_height(uint32_t index) { return textures[index].texture ? textures[index].texture->height : 0; }

void copy_texture_to_card(uint32_t index, const uint32_t *pixels, int width, int height) {
  if (!KVT_ASSERT(index < max_textures)) return;
  if (!KVT_ASSERT_TEXT(textures[index].texture, "textures[ index ].texture")) return;
  if (!KVT_ASSERT_TEXT(pixels, "src")) return;
  if (width <= 0 || height <= 0) return;
  uint32_t size = (uint32_t)width * (uint32_t)height;
  // Compares totals only, which is why the sides are tested next: a 512 x 128 picture has the same
  // 65536 pixels as a 256 x 256 texture, yet its rows would not fit.
  if (!KVT_ASSERT_TEXT(size <= textures[index].memory_size / sizeof(uint32_t),
                       "size <= textures[ index ].memory_size / sizeof( dword )"))
    return;
  // Rows are written at the texture's pitch: a picture wider or taller than the texture would
  // run past its pixels even when the total count fits.
  if (!KVT_ASSERT((uint32_t)width <= texture_width(index) && (uint32_t)height <= texture_height(index))) return;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  gl_object *context = vro_gl_current_context();
  vro_gl_Map(context, textures[index].texture, 0, vro_map_write_discard, 0, &mapped);
  if (mapped.pData) {
    uint8_t *row = static_cast<uint8_t *>(mapped.pData);
    // The mapped rows may be longer than the picture's, so the target advances by the pitch, cut
    // down to whole 4-byte pixels, while the source advances by width.
    uint32_t pitch = mapped.RowPitch & ~3u;
    for (int y = 0; y < height; ++y) {
      memcpy(row, pixels + (size_t)y * (size_t)width, (size_t)width * 4);
      row += pitch;
    }
  }
  vro_gl_Unmap(context, textures[index].texture, 0);
}

// Marks the slot active at once but leaves num_textures alone; the caller raises it after creating
// the texture.
static uint32_t take_slot() {
  if (!KVT_ASSERT_TEXT(num_textures < (int)max_textures, "num_textures < max_textures")) return invalid_id;
  uint32_t index = get_next_texture_index();
  if (!KVT_ASSERT(index != invalid_id)) return invalid_id;
  textures[index].active = true;
  textures[index].material_id_list = invalid_id;
  return index;
}

// If the file does not open, width and height stay 0 and the slot gets an empty texture, so the
// caller still receives an id; invalid_id means that no slot was to be had. With decode false the
// texture takes the sprite's size but no pixels.
static uint32_t add_from_sprite_file(const char *filename, bool decode) {
  uint32_t index = take_slot();
  if (index == invalid_id) return invalid_id;
  uint32_t sprite = vro_rz6_new_sprites(filename);
  int width = 0, height = 0;
  if (sprite != invalid_id) vro_rz6_get_sprite_size(sprite, 0, &width, &height);
  texture_create(width, index, height);
  if (sprite != invalid_id) {
    if (decode) copy_texture_to_card(index, vro_rz6_decompress(sprite, 0, true), width, height);
    vro_rz6_free_sprites(sprite);
  }
  ++num_textures;
  return index;
}

uint32_t vro_texture_add_rz6file(const char *filename) { return add_from_sprite_file(filename, true); }

uint32_t vro_texture_add_empty_from_rz6file(const char *filename) { return add_from_sprite_file(filename, false); }

uint32_t vro_texture_add_from_raw(const uint32_t *pixels, int width, int height) {
  if (!KVT_ASSERT_TEXT(pixels, "texture_data")) return invalid_id;
  if (!KVT_ASSERT_TEXT(width >= 0, "texture_width >= 0")) return invalid_id;
  if (!KVT_ASSERT_TEXT(height >= 0, "texture_height >= 0")) return invalid_id;
  uint32_t index = take_slot();
  if (index == invalid_id) return invalid_id;
  texture_create(width, index, height);
  copy_texture_to_card(index, pixels, width, height);
  ++num_textures;
  return index;
}

// The variable must hold invalid_id on entry, so that an id still in use is not overwritten and
// its texture lost. vro_texture_safe_free sets it back to that value, and the two variants below
// follow the same rule.
void vro_texture_safe_new(uint32_t *id, const char *filename) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_texture_add_rz6file(filename);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_texture_safe_new_from_raw(uint32_t *id, const uint32_t *pixels, int width, int height) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_texture_add_from_raw(pixels, width, height);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

void vro_texture_safe_new_empty_from_file(uint32_t *id, const char *filename) {
  if (!KVT_ASSERT_TEXT(id && *id == invalid_id, "new_id == invalid_id")) return;
  *id = vro_texture_add_empty_from_rz6file(filename);
  KVT_ASSERT_TEXT(*id != invalid_id, "new_id != invalid_id");
}

// The view is released before the texture it refers to. The material chain must already be empty,
// which is the work of vro_texture_remove_material.
void vro_texture_free(uint32_t texture_id) {
  if (!KVT_ASSERT(texture_id < max_textures)) return;
  if (!KVT_ASSERT_TEXT(textures[texture_id].active, "textures[ texture_id ].active")) return;
  vro_texture_data &t = textures[texture_id];
  vro_gl_Release(t.texture_rv);
  vro_gl_Release(t.texture);
  t.texture_rv = nullptr;
  t.texture = nullptr;
  total_texture_memory -= (int)t.memory_size;
  t.memory_size = 0;
  if (!KVT_ASSERT_TEXT(textures[texture_id].material_id_list == invalid_id,
                       "textures[ texture_id ].material_id_list == invalid_id"))
    return;
  t.active = false;
  --num_textures;
}

void vro_texture_safe_free(uint32_t *id) {
  if (!KVT_ASSERT_TEXT(id && *id != invalid_id, "id != invalid_id")) return;
  vro_texture_free(*id);
  *id = invalid_id;
}

void vro_texture_update(uint32_t texture_id, const uint32_t *pixels, int width, int height) {
  if (!texture_ok(texture_id)) return;
  if (!KVT_ASSERT_TEXT(pixels, "texture_data")) return;
  copy_texture_to_card(texture_id, pixels, width, height);
}

// Opens a sprite file whose sprite 0 has the texture's size; invalid_id (file closed) otherwise.
static uint32_t open_matching_sprite(uint32_t texture_id, const char *filename, int *width, int *height) {
  uint32_t sprite = vro_rz6_new_sprites(filename);
  if (sprite == invalid_id) return invalid_id;
  *width = 0;
  *height = 0;
  vro_rz6_get_sprite_size(sprite, 0, width, height);
  // Tests the byte total, not the sides: a 128 x 512 sprite passes for a 256 x 256 texture, as
  // both take 262144 bytes, and is then refused by copy_texture_to_card. The caller must close the
  // sprite returned below.
  if (!KVT_ASSERT_TEXT(textures[texture_id].memory_size == (uint32_t)(*width) * (uint32_t)(*height) * 4u,
                       "textures[ texture_id ].memory_size == width * height * sizeof( dword )")) {
    vro_rz6_free_sprites(sprite);
    return invalid_id;
  }
  return sprite;
}

void vro_texture_update_rz6file(uint32_t texture_id, const char *filename) {
  if (!texture_ok(texture_id)) return;
  int width = 0, height = 0;
  uint32_t sprite = open_matching_sprite(texture_id, filename, &width, &height);
  if (sprite == invalid_id) return;
  const uint32_t *pixels = vro_rz6_decompress(sprite, 0, true);
  // A null result leaves the texture as it was. A decode stopped by a malformed run still returns
  // its buffer, and the pixels written so far are copied.
  if (pixels) copy_texture_to_card(texture_id, pixels, width, height);
  vro_rz6_free_sprites(sprite);
}

// Goes through the monster decoder, so besides matching the texture the file must be an 8-bit
// sheet, 128 wide and 128 or 256 high.
void vro_texture_update_monster_texture_with_palette(uint32_t texture_id, const char *filename,
                                                     const uint32_t *palette) {
  if (!texture_ok(texture_id)) return;
  int width = 0, height = 0;
  uint32_t sprite = open_matching_sprite(texture_id, filename, &width, &height);
  if (sprite == invalid_id) return;
  const uint32_t *pixels = vro_rz6_decompress_monster_graphics_with_palette(sprite, palette);
  if (pixels) copy_texture_to_card(texture_id, pixels, width, height);
  vro_rz6_free_sprites(sprite);
}

void vro_texture_update_combined_rz6files(uint32_t texture_id, const char *base_file, const char *overlay_file) {
  if (!texture_ok(texture_id)) return;
  int width = 0, height = 0, overlay_width = 0, overlay_height = 0;
  uint32_t base = open_matching_sprite(texture_id, base_file, &width, &height);
  if (base == invalid_id) return;
  uint32_t overlay = open_matching_sprite(texture_id, overlay_file, &overlay_width, &overlay_height);
  if (overlay != invalid_id) {
    const uint32_t *pixels = vro_rz6_decompress(base, 0, true);
    // Decoded without clearing, so the overlay's jump runs let the base picture stand. The order
    // matters: the base decode clears the shared buffer and would wipe an overlay decoded before
    // it.
    if (pixels) pixels = vro_rz6_decompress(overlay, 0, false);
    if (pixels) copy_texture_to_card(texture_id, pixels, width, height);
    vro_rz6_free_sprites(overlay);
  }
  vro_rz6_free_sprites(base);
}

// Shows a window of 256 rows from a picture with 512-pixel rows: first_row 3 skips 1536 pixels.
// The window lands at the top of the texture, which must be at least 512 x 256, and pixels must
// reach through row first_row + 255.
void vro_texture_update_subregion(uint32_t texture_id, int first_row, const uint32_t *pixels) {
  if (!KVT_ASSERT(texture_id < max_textures)) return;
  if (!KVT_ASSERT_TEXT(textures[texture_id].active == true, "textures[ texture_id ].active == true")) return;
  if (!KVT_ASSERT_TEXT(textures[texture_id].texture != NULL, "textures[ texture_id ].texture != NULL")) return;
  if (!KVT_ASSERT_TEXT(pixels, "texture_data")) return;
  if (!KVT_ASSERT(first_row >= 0)) return;
  copy_texture_to_card(texture_id, pixels + (size_t)first_row * 512, 512, 256);
}

// Puts the material at the head of the chain. Its link is set from the old head before the head
// changes, or the rest of the chain would be lost.
void vro_texture_add_material(uint32_t texture_id, uint32_t material_id) {
  uint32_t *list = &null_material_id_list;
  if (texture_id != invalid_id) {
    if (!KVT_ASSERT(texture_id < max_textures)) return;
    list = &textures[texture_id].material_id_list;
  }
  vro_material_set_next_id(material_id, *list);
  *list = material_id;
}

void vro_texture_remove_material(uint32_t texture_id, uint32_t material_id) {
  uint32_t *list = &null_material_id_list;
  if (texture_id != invalid_id) {
    if (!KVT_ASSERT(texture_id < max_textures)) return;
    if (!KVT_ASSERT_TEXT(textures[texture_id].material_id_list != invalid_id,
                         "textures[ texture_id ].material_id_list != invalid_id"))
      return;
    list = &textures[texture_id].material_id_list;
  } else if (!KVT_ASSERT(null_material_id_list != invalid_id)) {
    return;
  }
  // Walk the chain; a material id seen twice would mean a broken chain, so the walk is bounded.
  uint32_t previous = invalid_id;
  // While the head is examined previous is still invalid_id, which tells the two ways of unlinking
  // apart: in the chain 5, 3, 8, removing 5 makes 3 the head, and removing 3 links 5 to 8.
  uint32_t current = *list;
  for (uint32_t steps = 0; current != invalid_id && steps < max_materials; ++steps) {
    uint32_t next = vro_material_get_next_id(current);
    if (current == material_id) {
      if (previous == invalid_id)
        *list = next;
      else
        vro_material_set_next_id(previous, next);
      vro_material_set_next_id(material_id, invalid_id);
      return;
    }
    previous = current;
    current = next;
  }
  KVT_ASSERT_TEXT(false, "list != invalid_id");
}

gl_object *vro_texture_get_texture_rv(uint32_t texture_id) {
  if (!KVT_ASSERT(texture_id < max_textures)) return nullptr;
  if (!KVT_ASSERT_TEXT(textures[texture_id].active == true, "textures[ texture_id ].active == true")) return nullptr;
  if (!KVT_ASSERT_TEXT(textures[texture_id].texture != NULL, "textures[ texture_id ].texture != NULL")) return nullptr;
  return textures[texture_id].texture_rv;
}

// Appends a texture's material chain to the layer lists; false when a layer is full.
static bool append_chain(uint32_t head) {
  // Starting at the head puts the material added last first. One whose layer number is out of
  // range is left out of the lists, but the walk goes on.
  uint32_t material = head;
  for (uint32_t steps = 0; material != invalid_id && steps < max_materials; ++steps) {
    int layer = vro_material_get_rendering_layer(material);
    if (layer >= 0 && layer < num_rendering_layers) {
      int &count = num_rendering_layer_materials[layer];
      if (!KVT_ASSERT_TEXT(count < max_materials_per_layer, "index < max_materials_per_layer")) return false;
      rendering_layers[layer][count++] = material;
    }
    material = vro_material_get_next_id(material);
  }
  return true;
}

// Rebuilds the lists in order of texture slot, so within a layer materials that share a texture
// stand together and those without one come last. The first full layer ends the sort, and chains
// not yet reached stay out of the lists.
void sort_into_rendering_layers() {
  memset(num_rendering_layer_materials, 0, sizeof num_rendering_layer_materials);
  for (uint32_t i = 0; i < max_textures; ++i)
    if (textures[i].active && !append_chain(textures[i].material_id_list)) return;
  append_chain(null_material_id_list);
}

// Stage 0 has to be called before stage 1, which draws from the lists sorted then. Pass 0 draws
// every layer whatever the stage; another pass draws just the layers whose rendering_layer_pass
// entry equals stage.
void vro_render_layers(uint32_t client, int pass, int stage) {
  if (stage == 0) sort_into_rendering_layers();
  for (int layer = 0; layer < num_rendering_layers; ++layer) {
    if (pass != 0 && rendering_layer_pass[layer] != stage) continue;
    for (int i = 0; i < num_rendering_layer_materials[layer]; ++i)
      vro_material_render(client, rendering_layers[layer][i], pass == 0 ? 0 : 1);
  }
}
