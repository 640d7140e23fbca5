// Sprite files: open, palette edits and run-length decoding (see vro_sprite.h).
#include "gfx/vro_sprite.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_bytes.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"

// Opens run-length coded sprite files into a table of records and decodes their pictures to 32-bit
// pixels. A file's id is its slot in sprite_data; opening checks the header and copies the
// palette. The decoders check the id, find the sprite through rz6_sprite_header and pass a target
// to rz6_decode, which writes through rz6_put_run. vro_rz6_init must run first, since it clears
// the table and allocates decomp_buffer. The decoders that return a pointer share that buffer, so
// each such decode overwrites the one before.
KVT_STATE sprite_file_data sprite_data[max_sprite_files];
KVT_STATE int num_sprite_files;
KVT_STATE vro_rz6_buffer_data decomp_buffer;

namespace {

// Where decoded pixels go: rows of `pitch` pixels, of which `rows` exist; only pixels inside
// `box` (already within pitch x rows) are written.
struct rz6_target {
  uint32_t *pixels;
  int pitch;
  vro_rz6_clip_box box;
};

// Checks the id and that the record is open with data.
bool rz6_valid(uint32_t sprite_id) {
  if (!KVT_ASSERT(sprite_id != invalid_id)) return false;
  if (!KVT_ASSERT(sprite_id < (uint32_t)max_sprite_files)) return false;
  if (!KVT_ASSERT(sprite_data[sprite_id].active)) return false;
  if (!KVT_ASSERT(sprite_data[sprite_id].data != NULL)) return false;
  return true;
}

// Locates one sprite's header; false (with an assertion) when the index or the header lies
// outside the file.
bool rz6_sprite_header(const sprite_file_data &file, int sprite_index, uint32_t *runs_offset, int *width, int *height) {
  if (!KVT_ASSERT(sprite_index >= 0)) return false;
  if (!KVT_ASSERT_TEXT(sprite_index < file.num_sprites, "sprite_index < sprite_data[sprite_id].num_sprites"))
    return false;
  uint32_t offset = read_u32(file.offsets + 4 * (size_t)sprite_index);
  // The sum is taken in 64 bits: an offset of 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and
  // pass. Height comes first in the file, then width, each stored less one, so a stored 31 means
  // 32 and sizes run from 1 to 65536.
  if (!KVT_ASSERT((uint64_t)offset + 4 <= file.data_size)) return false;
  *height = (int)read_u16(file.data + offset) + 1;
  *width = (int)read_u16(file.data + offset + 2) + 1;
  *runs_offset = offset + 4;
  return true;
}

// Writes `count` pixels of one run starting at sprite column x of row y, keeping to the row's
// width and the target's box. `colors` null means one fill colour; otherwise one per pixel, either
// 8-bit palette indices (`indices`) or 32-bit colours read unaligned.
void rz6_put_run(const rz6_target &t, int64_t x, int y, int64_t count, int width, const uint32_t *palette,
                 const uint8_t *src, bool fill, bool eight_bit, uint32_t fill_color) {
  // Rows outside the box are dropped here, while rz6_decode still steps over their bytes, so later
  // rows stay in step.
  if (y < t.box.top || y >= t.box.bottom) return;
  // Clipping moves begin but not x, and the source is indexed by i - x, so both stay aligned: a
  // run at x = 10 with box.left = 12 starts at column 12 with source pixel 2.
  int64_t begin = x < t.box.left ? t.box.left : x;
  int64_t end = x + count;
  if (end > width) end = width;
  if (end > t.box.right) end = t.box.right;
  uint32_t *row = t.pixels + (size_t)y * (size_t)t.pitch;
  for (int64_t i = begin; i < end; i++) {
    uint32_t color;
    if (fill)
      color = fill_color;
    else if (eight_bit)
      color = palette[src[i - x]];
    else
      color = read_u32(src + 4 * (i - x));
    row[i] = color;
  }
}

// Decodes one sprite into the target. A malformed run stops the decode with an assertion; pixels
// already written stay.
void rz6_decode(const sprite_file_data &file, uint32_t runs_offset, int width, int height, const uint32_t *palette,
                const rz6_target &t) {
  const uint8_t *data = file.data;
  const uint64_t size = file.data_size;
  // Kept in 64 bits so that the sums compared with size cannot wrap, even for the longest 32-bit
  // run. It carries on from row to row, as rows have no offsets of their own.
  uint64_t pos = runs_offset;
  const bool eight_bit = file.sprite_type == sprite_type_8bit;
  for (int y = 0; y < height; y++) {
    int64_t x = 0;
    while (x <= width - 1) {
      if (eight_bit) {
        if (!KVT_ASSERT(pos + 2 <= size)) return;
        // The top two bits of the first byte give the kind, the second byte the length less one:
        // 0x80 0x04 0x07 paints five pixels in palette colour 7. The low six bits are ignored.
        uint8_t ctrl = data[pos] & 0xC0;
        int64_t count = (int64_t)data[pos + 1] + 1;
        pos += 2;
        if (ctrl == 0x00) {
          if (!KVT_ASSERT(pos + (uint64_t)count <= size)) return;
          rz6_put_run(t, x, y, count, width, palette, data + pos, false, true, 0);
          pos += (uint64_t)count;
        } else if (ctrl == 0x80) {
          if (!KVT_ASSERT(pos + 1 <= size)) return;
          rz6_put_run(t, x, y, count, width, palette, NULL, true, true, palette[data[pos]]);
          pos += 1;
        } else if (!KVT_ASSERT(ctrl == rz6_sprite_control_byte_jump)) {
          return;
        }
        // A jump run arrives here without reading or writing more, so the target keeps its old
        // pixels there. The count is at least 1, so the row loop ends.
        x += count;
      } else {
        if (!KVT_ASSERT(pos + 4 <= size)) return;
        uint32_t word = read_u32(data + pos);
        // Bits 14 and 15 hold the kind; all other bits, those above included, form the length less
        // one. 0x00008004 is a fill of five pixels with its colour in the next four bytes.
        uint32_t ctrl = word & 0xC000;
        int64_t count = (int64_t)(word & ~0xC000u) + 1;
        pos += 4;
        if (ctrl == 0x0000) {
          if (!KVT_ASSERT(pos + 4 * (uint64_t)count <= size)) return;
          rz6_put_run(t, x, y, count, width, NULL, data + pos, false, false, 0);
          pos += 4 * (uint64_t)count;
        } else if (ctrl == 0x8000) {
          if (!KVT_ASSERT(pos + 4 <= size)) return;
          rz6_put_run(t, x, y, count, width, NULL, NULL, true, false, read_u32(data + pos));
          pos += 4;
        } else if (!KVT_ASSERT(ctrl == rz6_sprite_control_dword_jump)) {
          return;
        }
        x += count;
      }
    }
  }
}

// Releases a record's data and marks it free. The packed data file hands out one shared buffer
// per entry, so a file opened twice shares its data: the buffer goes back only with its last user.
void rz6_release(uint32_t index) {
  bool shared = false;
  // The loop condition tests shared because each turn assigns it afresh; otherwise a later slot
  // would overwrite a match. Failed opens come through here too, so they do not take the buffer
  // from an earlier record that still uses it.
  for (uint32_t i = 0; i < (uint32_t)max_sprite_files && !shared; i++)
    shared = i != index && sprite_data[i].active && sprite_data[i].data == sprite_data[index].data;
  if (!shared) pack_file_close(sprite_data[index].data);
  // This also zeroes the palette, so the next file in the slot starts with 0 in the entries its
  // own palette does not fill.
  memset(&sprite_data[index], 0, sizeof(sprite_data[index]));
}

// Shared part of the two monster decoders: size rules of a monster sheet.
bool rz6_monster_sheet(uint32_t sprite_id, uint32_t *runs_offset, int *width, int *height) {
  if (!rz6_valid(sprite_id)) return false;
  const sprite_file_data &file = sprite_data[sprite_id];
  if (!KVT_ASSERT_TEXT(file.sprite_type == sprite_type_8bit, "sprite_data[sprite_id].sprite_type == sprite_type_8bit"))
    return false;
  if (!rz6_sprite_header(file, 0, runs_offset, width, height)) return false;
  if (!KVT_ASSERT_TEXT(*width == monster_texture_width, "width == monster_texture_width")) return false;
  if (!KVT_ASSERT_TEXT((*height == monster_texture_height_256) || (*height == monster_texture_height_128),
                       "( height == monster_texture_height_256 ) || ( height == monster_texture_height_128 )"))
    return false;
  return true;
}

}  // namespace

// A non-null buffer marks the module as running, so a second call is refused and the open files
// stay. The buffer's 0x4000000 bytes are 4096 x 4096 pixels of 4 bytes, the largest sprite
// vro_rz6_decompress accepts.
void vro_rz6_init() {
  if (!KVT_ASSERT(decomp_buffer.data == NULL)) return;
  decomp_buffer.data = (uint32_t *)KUV_MALLOC(decomp_buffer_bytes, "decomp_buffer");
  decomp_buffer.clip.left = 0;
  decomp_buffer.clip.top = 0;
  kvt_image_clear(sprite_data, sizeof(sprite_data));  // mostly never written: keep it so
  num_sprite_files = 0;
}

// Files still open are closed through vro_rz6_free_sprites, so shared data goes back with its last
// record and the count comes down to 0, as the last line checks. The null buffer lets vro_rz6_init
// run again.
void vro_rz6_free() {
  if (!KVT_ASSERT(decomp_buffer.data)) return;
  kuv_free(decomp_buffer.data);
  decomp_buffer.data = NULL;
  decomp_buffer.width = 0;
  decomp_buffer.height = 0;
  for (uint32_t i = 0; i < (uint32_t)max_sprite_files; i++)
    if (sprite_data[i].active) vro_rz6_free_sprites(i);
  KVT_ASSERT(num_sprite_files == 0);
}

// Takes the lowest free slot and leaves it inactive until the whole header has passed. Once data
// is loaded, each failure goes through rz6_release, which finds the pointer in the record; that is
// why it is stored before the checks.
uint32_t vro_rz6_new_sprites(const char *filename) {
  if (!KVT_ASSERT(filename)) return invalid_id;
  uint32_t index = 0;
  while (index < (uint32_t)max_sprite_files && sprite_data[index].active) index++;
  if (!KVT_ASSERT(index < max_sprite_files)) return invalid_id;

  uint32_t size = 0;
  uint8_t *data = (uint8_t *)pack_file_load(filename, &size);
  sprite_data[index].data = data;
  if (!KVT_ASSERT(sprite_data[index].data != NULL)) return invalid_id;

  // The header must fit: the colour count, the palette, the sprite count and the offset table.
  sprite_file_data &file = sprite_data[index];
  file.data_size = size;
  if (!KVT_ASSERT(size >= 8)) {
    rz6_release(index);
    return invalid_id;
  }
  file.num_colors = read_u32(data);
  uint64_t pos = 4;
  if (file.num_colors == rz6_32bit_marker) {
    file.sprite_type = sprite_type_32bit;
  } else {
    if (!KVT_ASSERT(sprite_data[index].num_colors <= max_rz6_8bit_colors)) {
      rz6_release(index);
      return invalid_id;
    }
    file.sprite_type = sprite_type_8bit;
    // With 256 colours this asks for 4 + 1024 + 4 = 1032 bytes, so the sprite count read below is
    // covered too.
    if (!KVT_ASSERT(4 + 4 * (uint64_t)file.num_colors + 4 <= size)) {
      rz6_release(index);
      return invalid_id;
    }
    memcpy(file.palette, data + 4, 4 * (size_t)file.num_colors);
    pos += 4 * (uint64_t)file.num_colors;
  }
  uint32_t num_sprites = read_u32(data + pos);
  pos += 4;
  // Passing this also keeps the cast to int exact: four bytes per sprite within a 32-bit file size
  // hold the count below 2^30. A count of 0 is accepted, and sprite lookups then fail on their
  // index.
  if (!KVT_ASSERT(pos + 4 * (uint64_t)num_sprites <= size)) {
    rz6_release(index);
    return invalid_id;
  }
  file.num_sprites = (int)num_sprites;
  file.offsets = data + pos;
  file.active = true;
  num_sprite_files++;
  return index;
}

void vro_rz6_free_sprites(uint32_t sprite_id) {
  if (!KVT_ASSERT(sprite_id != invalid_id)) return;
  if (!KVT_ASSERT(sprite_id < (uint32_t)max_sprite_files)) return;
  if (!KVT_ASSERT(sprite_data[sprite_id].active)) return;
  rz6_release(sprite_id);
  num_sprite_files--;
}

// Reads the sprite's header and decodes nothing. The result goes through locals, so callers can
// preset the out-values and find them unchanged after a failure.
void vro_rz6_get_sprite_size(uint32_t sprite_id, int sprite_index, int *width, int *height) {
  if (!rz6_valid(sprite_id)) return;
  if (!KVT_ASSERT(sprite_index < sprite_data[sprite_id].num_sprites)) return;
  if (!KVT_ASSERT(width)) return;
  if (!KVT_ASSERT(height)) return;
  uint32_t runs;
  int w, h;
  if (!rz6_sprite_header(sprite_data[sprite_id], sprite_index, &runs, &w, &h)) return;
  *width = w;
  *height = h;
}

// Affects later decodes that use the file's own palette; another record opened from the same file
// has its own copy. Indices past num_colors are accepted, up to 255.
void vro_rz6_change_color(uint32_t sprite_id, int color_index, uint32_t color) {
  if (!rz6_valid(sprite_id)) return;
  if (!KVT_ASSERT(sprite_data[sprite_id].sprite_type == sprite_type_8bit)) return;
  if (!KVT_ASSERT(color_index >= 0 && color_index < 256)) return;
  sprite_data[sprite_id].palette[color_index] = color;
}

void vro_rz6_put_pixel(vro_rz6_buffer_data *buffer, int x, int y, uint32_t color, bool clip) {
  if (clip && (x < buffer->clip.left || x >= buffer->clip.right || y < buffer->clip.top || y >= buffer->clip.bottom))
    return;
  buffer->data[(size_t)y * (size_t)buffer->width + (size_t)x] = color;
}

// Nothing is cleared first, so jump runs and the area beyond the sprite keep the buffer's old
// pixels.
void vro_rz6_decompress_into_buffer(uint32_t sprite_id, vro_rz6_buffer_data *buffer) {
  if (!rz6_valid(sprite_id)) return;
  const sprite_file_data &file = sprite_data[sprite_id];
  if (!KVT_ASSERT_TEXT(0 < file.num_sprites, "sprite_index < sprite_data[sprite_id].num_sprites")) return;
  if (!KVT_ASSERT(buffer)) return;
  if (!KVT_ASSERT(buffer->data)) return;
  uint32_t runs;
  int width, height;
  if (!rz6_sprite_header(file, 0, &runs, &width, &height)) return;
  vro_rz6_clip_box box = buffer->clip;
  if (width < box.left || height < box.top || box.right <= 0 || box.bottom <= 0) return;
  // A clip box reaching past the buffer would let a sprite write outside it: keep to the buffer.
  if (box.left < 0) box.left = 0;
  if (box.top < 0) box.top = 0;
  // The width is also the row pitch: in a buffer 640 wide, column 640 would be the first pixel of
  // the next row, so a clip right of 800 becomes 640.
  if (box.right > buffer->width) box.right = buffer->width;
  if (box.bottom > buffer->height) box.bottom = buffer->height;
  if (box.right <= box.left || box.bottom <= box.top) return;
  rz6_decode(file, runs, width, height, file.palette, rz6_target{buffer->data, buffer->width, box});
}

// Rows are packed at the sprite's own width. With clear false the sprite is laid over the picture
// decoded before, which lines up when both have the same width.
uint32_t *vro_rz6_decompress(uint32_t sprite_id, int sprite_index, bool clear) {
  if (!rz6_valid(sprite_id)) return NULL;
  if (!KVT_ASSERT(decomp_buffer.data)) return NULL;
  const sprite_file_data &file = sprite_data[sprite_id];
  uint32_t runs;
  int width, height;
  if (!rz6_sprite_header(file, sprite_index, &runs, &width, &height)) return NULL;
  // Checked before the buffer takes the size, so a refused sprite leaves the buffer as it was.
  if (!KVT_ASSERT_TEXT(width <= max_32bit_sprite_scale, "decomp_buffer.width <= max_32bit_sprite_scale")) return NULL;
  if (!KVT_ASSERT_TEXT(height <= max_32bit_sprite_scale, "decomp_buffer.height <= max_32bit_sprite_scale")) return NULL;
  decomp_buffer.width = width;
  decomp_buffer.height = height;
  decomp_buffer.clip = vro_rz6_clip_box{0, 0, width, height};
  if (clear) memset(decomp_buffer.data, 0, (size_t)width * (size_t)height * 4);
  rz6_decode(file, runs, width, height, file.palette, rz6_target{decomp_buffer.data, width, decomp_buffer.clip});
  return decomp_buffer.data;
}

void vro_rz6_decompress_player_graphics(uint32_t sprite_id, uint32_t *texture_memory) {
  if (!rz6_valid(sprite_id)) return;
  if (!KVT_ASSERT(texture_memory)) return;
  const sprite_file_data &file = sprite_data[sprite_id];
  if (!KVT_ASSERT_TEXT(file.sprite_type == sprite_type_8bit, "sprite_data[sprite_id].sprite_type == sprite_type_8bit"))
    return;
  uint32_t runs;
  int width, height;
  if (!rz6_sprite_header(file, 0, &runs, &width, &height)) return;
  if (!KVT_ASSERT(width == player_texture_width)) return;
  if (!KVT_ASSERT(height <= player_texture_height)) return;
  rz6_decode(file, runs, width, height, file.palette,
             rz6_target{texture_memory, player_texture_width, {0, 0, player_texture_width, height}});
}

void vro_rz6_decompress_monster_graphics(uint32_t sprite_id, uint32_t *texture_memory) {
  if (!KVT_ASSERT(texture_memory)) return;
  uint32_t runs;
  int width, height;
  if (!rz6_monster_sheet(sprite_id, &runs, &width, &height)) return;
  rz6_decode(sprite_data[sprite_id], runs, width, height, sprite_data[sprite_id].palette,
             rz6_target{texture_memory, monster_texture_width, {0, 0, monster_texture_width, height}});
}

// The caller's palette serves this one decode and is not stored. It needs all 256 entries, because
// a coded index can be any byte.
uint32_t *vro_rz6_decompress_monster_graphics_with_palette(uint32_t sprite_id, const uint32_t *palette) {
  if (!KVT_ASSERT(palette)) return NULL;
  uint32_t runs;
  int width, height;
  if (!rz6_monster_sheet(sprite_id, &runs, &width, &height)) return NULL;
  if (!KVT_ASSERT(decomp_buffer.data)) return NULL;
  decomp_buffer.width = monster_texture_width;
  decomp_buffer.height = height;
  decomp_buffer.clip = vro_rz6_clip_box{0, 0, monster_texture_width, height};
  if (!KVT_ASSERT(decomp_buffer.height <= max_32bit_sprite_scale)) return NULL;
  // Jump runs write nothing, so without this the previous decode would show through the gaps.
  memset(decomp_buffer.data, 0, (size_t)monster_texture_width * (size_t)height * 4);
  rz6_decode(sprite_data[sprite_id], runs, width, height, palette,
             rz6_target{decomp_buffer.data, monster_texture_width, decomp_buffer.clip});
  return decomp_buffer.data;
}
