// Constant particles, world text, floating numbers, screen shake, and the effects' start and end.

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_cursor.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "native/native_platform.h"
#include "player/g_player.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "vfx/vfx_local.h"

// Keeps the state of visuals that are not ordinary moving particles: sprites pinned to units, text
// laid out as glyph quads, rising numbers and the view's shake offset. Makers claim a slot in a
// fixed array and give up quietly when it is full; the update functions then move, age and release
// what was made. vfx_image_init sets the ids to invalid and has to run before effects_init, which
// resets the counters and creates the text material and model that effects_free releases. A
// floating number is written into the slot just past the live ones and counts as live only once
// num_floating_damage_numbers is raised.
KVT_STATE constant_particle_data constant_particles[max_constant_particles];
KVT_STATE worldtext_vertex worldtext_verts[max_worldtext_vertices];
KVT_STATE int32_t num_worldtext_verts;
KVT_STATE uint32_t effects_material_id;
KVT_STATE uint32_t effects_model_id;
// Live numbers fill the indexes from 0 up to the count without gaps. Removal moves the last one
// into the hole, so the order says nothing about age.
KVT_STATE floating_damage_number_data floating_damage_numbers[max_floating_damage_numbers];
KVT_STATE int32_t num_floating_damage_numbers;
KVT_STATE uint32_t floating_numbers_last_ticks;
KVT_STATE int32_t screen_shake_frames;
// Amount taken off the magnitude on each shaken frame.
KVT_STATE float screen_shake_decay;
KVT_STATE float screen_shake_magnitude;
KVT_STATE vector2d screen_shake_offset;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr int32_t texture_item_aura = 25;
constexpr float item_aura_size = 5.0f;
constexpr float glyph_pixels = 18.0f;
// Codes outside this range have no width and no glyph here: they are skipped both when measuring
// and when drawing.
constexpr int32_t first_drawn_code = 32, last_drawn_code = 162;

// clang-format off
// Colour and text of each number type: text_id -1 is the plain value; with_value puts
// "+" value " " before the text; plus_only puts a bare "+" before it.
struct fdn_type_row {
  uint32_t color;
  int32_t text_id;
  bool with_value;
  bool plus_only;
};
// Indexed by number type, so the order of the rows is fixed by the type numbers that callers pass.
constexpr fdn_type_row fdn_types[num_fdn_types] = {
    {0xFFFFFFFFu, -1, false, false},   {0xFFFF0000u, -1, false, false},   {0xFFFF0000u, 975, false, false},
    {0xFF808080u, 1010, false, false}, {0xFFFFFF00u, 1011, false, false}, {0xFF88D6FDu, 621, false, false},
    {0xFF12BA5Du, 1223, false, false}, {0xFF808080u, 1284, false, false}, {0xFFFEE63Cu, 315, true, false},
    {0xFF808080u, 1497, false, false}, {0xFF808080u, 1619, false, false}, {0xFFFFFFFFu, 1649, false, false},
    {0xFFDF7126u, 1824, true, false},  {0xFFF5F483u, -1, false, false},   {0xFFFFFFFFu, 4299, true, false},
    {0xFF12BA5Du, 2051, false, false}, {0xFF12BA5Du, 2067, false, false}, {0xFF12BA5Du, 2047, false, false},
    {0xFF9B7763u, 1712, true, false},  {0xFFFF0000u, 3194, false, false}, {0xFFB8B8B8u, 3315, true, false},
    {0xFFFFFF00u, 1619, false, false}, {0xFFFFFF00u, 4292, false, false}, {0xFFD3C19Au, 4295, false, true},
    {0xFFFFFFFFu, 4309, true, false}};
// clang-format on

bool constant_slot_ok(uint32_t constant_id) {
  // The range test has to come first: the && then keeps a bad id from indexing the array.
  return KVT_ASSERT(constant_id < max_constant_particles) &&
         KVT_ASSERT_TEXT(constant_particles[constant_id].active, "constant_particles[ constant_id ].active");
}

uint32_t current_client_index() {
  // Without a client, or with an id outside the client range, view and cursor lookups fall back to
  // index 0.
  if (!game_globals.client || game_globals.client->client_id >= (uint32_t)max_clients) return 0;
  return game_globals.client->client_id;
}

float nearest(float v) { return roundf(v); }

// Code 33 gives 0, 127 gives 94 and 128 gives 96, so index 95 is skipped. A space would give -1,
// which is why draw_worldtext_char returns before calling this for one.
int32_t glyph_index(int32_t code) { return code >= 128 ? code - 32 : code - 33; }

void add_worldtext_vertex(float x, float y, float u, float v, uint32_t color) {
  if (num_worldtext_verts >= max_worldtext_vertices) return;
  worldtext_verts[num_worldtext_verts++] = worldtext_vertex{x, y, 0.0f, 1.0f, u, v, color};
}

// Scale of a world number by the configuration; 0 when the type is not shown.
float number_scale(int32_t fdn_type) {
  // Setting 2 hides the listed types by answering 0, which floating_damage_number takes as "do not
  // create".
  if (config.damage_numbers == 2) {
    switch (fdn_type) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 9:
      case 10:
      case 11:
      case 19:
      case 21:
      case 22:
        return 0.0f;
      case 4:
        return 2.0f;
      case 24:
        return 1.5f;
      default:
        return 1.0f;
    }
  }
  // For the other settings no type is hidden. Setting 1 halves the result, so type 1 ends at 1.0
  // and type 24 at 0.75.
  float scale = 1.0f;
  if (fdn_type == 1 || fdn_type == 2 || fdn_type == 4 || fdn_type == 21) scale = 2.0f;
  if (fdn_type == 24) scale = 1.5f;
  return config.damage_numbers == 1 ? scale * 0.5f : scale;
}

// Whether a live type-22 number already stands on the new one's tile or the tile above it.
bool word_already_shown(const vector2d *position) {
  // floorf keeps tiles right below zero: -0.5 belongs to tile -1, where a plain cast would give 0.
  const int32_t x = (int32_t)floorf(position->x), y = (int32_t)floorf(position->y);
  for (int32_t i = 0; i < num_floating_damage_numbers; i++) {
    const floating_damage_number_data &n = floating_damage_numbers[i];
    if (n.fdn_type != 22 || (int32_t)floorf(n.position.x) != x) continue;
    const int32_t ny = (int32_t)floorf(n.position.y);
    // Numbers rise by 0.05 per update, so one made on tile 10 has moved to tile 9 after at most 20
    // updates. Testing both tiles still finds it there.
    if (ny == y || ny == y - 1) return true;
  }
  return false;
}

// Fills the hole with the last live number instead of shifting the rest. A caller that is looping
// must look at index i again, since it may now hold a different number.
void remove_number(int32_t i) {
  num_floating_damage_numbers--;
  if (i != num_floating_damage_numbers)
    floating_damage_numbers[i] = floating_damage_numbers[num_floating_damage_numbers];
}

}  // namespace

// ---- constant particles ----

uint32_t constant_particle_create(uint32_t unit_id, vector2d offset, float size, int32_t texture) {
  const unit *u = unit_from_id(unit_id);
  if (!KVT_ASSERT(u)) return invalid_id;
  for (uint32_t slot = 0; slot < (uint32_t)max_constant_particles; slot++) {
    constant_particle_data &c = constant_particles[slot];
    if (c.active) continue;
    c.position = vector2d{u->position.x + offset.x, u->position.y + offset.y};
    c.particle_id = particle_textured_add(u->world_id, &c.position, white, texture);
    // The slot is marked active only further down, so returning here leaves it free.
    if (c.particle_id == invalid_id) return invalid_id;
    c.active = true;
    c.unit_id = unit_id;
    c.angle = 0.0f;
    c.offset = offset;
    c.texture = texture;
    c.update = nullptr;
    particle_set_width_height(c.particle_id, size, size);
    return slot;
  }
  return invalid_id;
}

// Builds on constant_particle_create, then recolours the sprite, centres it half the unit's height
// above the unit's position and installs item_aura_rotate as the per-update callback. The drawn
// starting angle keeps several auras from turning in step.
uint32_t constant_particle_item_aura(uint32_t unit_id, uint32_t color) {
  const unit *u = unit_from_id(unit_id);
  if (!KVT_ASSERT(u)) return invalid_id;
  const uint32_t slot =
      constant_particle_create(unit_id, vector2d{0.0f, -0.5f * u->height}, item_aura_size, texture_item_aura);
  if (slot == invalid_id) return invalid_id;
  constant_particle_data &c = constant_particles[slot];
  particle_set_color(c.particle_id, color);
  c.angle = VFX_UNIT(vfx_site_item_aura) * vfx_two_pi;
  c.update = item_aura_rotate;
  return slot;
}

// Re-reads the unit's position every time, so the sprite follows both movement and a change of
// world. An inactive slot or a unit that no longer exists is reported and left as it is.
void update_constant_particle(int32_t index) {
  if (!KVT_ASSERT_TEXT(index >= 0 && index < max_constant_particles, "index < max_constant_particles")) return;
  constant_particle_data &c = constant_particles[index];
  if (!KVT_ASSERT_TEXT(c.active, "constant_particles[ index ].active")) return;
  if (!KVT_ASSERT_TEXT(c.unit_id != invalid_id, "constant_particles[ index ].unit_id != invalid_id")) return;
  const unit *u = unit_from_id(c.unit_id);
  if (!KVT_ASSERT(u)) return;
  c.position = vector2d{u->position.x + c.offset.x, u->position.y + c.offset.y};
  particle_update_world(c.particle_id, u->world_id);
  // Runs after the position is refreshed. It is null for plain constant particles and is set by
  // constant_particle_item_aura.
  if (c.update) c.update(index);
}

void item_aura_rotate(int32_t index) {
  if (index == (int32_t)invalid_id) return;
  if (!KVT_ASSERT_TEXT(index >= 0 && index < max_constant_particles, "index < max_constant_particles")) return;
  constant_particle_data &c = constant_particles[index];
  if (!KVT_ASSERT_TEXT(c.active, "constant_particles[index].active")) return;
  if (c.particle_id == invalid_id) return;
  // At 0.025 per update a full turn takes about 251 updates. The sum is made in double and then
  // rounded to float.
  c.angle = (float)((double)c.angle + 0.025);
  // One subtraction is enough because a step is far smaller than a full turn.
  if (c.angle >= vfx_two_pi) c.angle -= vfx_two_pi;
  particle_set_xyangle(c.particle_id, c.angle);
}

// The sprite is removed while its id is still known, then both ids are cleared. The slot can be
// handed out again by the next create, so the caller must forget this id.
void constant_particle_end(uint32_t constant_id) {
  if (!constant_slot_ok(constant_id)) return;
  constant_particle_data &c = constant_particles[constant_id];
  if (c.particle_id != invalid_id) particle_remove(c.particle_id);
  c.unit_id = c.particle_id = invalid_id;
  c.active = false;
}

void constant_particle_set_texture_id(uint32_t constant_id, int32_t texture) {
  if (!constant_slot_ok(constant_id)) return;
  constant_particles[constant_id].texture = texture;
  particle_set_texture(constant_particles[constant_id].particle_id, texture);
}

// ---- world text ----

float draw_worldtext_char(float x, float y, wchar16 character, uint32_t color, float scale) {
  if (!KVT_ASSERT(scale > 0.0f)) return 0.0f;
  const int32_t code = (int32_t)character;
  if (code < first_drawn_code || code > last_drawn_code) return 0.0f;
  const float advance = font_char_widths[code] * scale;
  // A space moves the pen but adds no vertices.
  if (code == first_drawn_code) return advance;
  const box &uv = font_plain_glyph_uvs[glyph_index(code)];
  const float s = glyph_pixels * scale;
  // Corners are rounded to whole pixels and then moved by half a pixel, so the quad's edges stay
  // aligned at any position. With x 10.3 and scale 2 the glyph is 36 wide, left becomes 9.5 and
  // right 45.5.
  const float left = nearest(x) - 0.5f, top = nearest(y) - 0.5f;
  const float right = nearest(x + s) - 0.5f, bottom = nearest(y + s) - 0.5f;
  // Two triangles share the diagonal from top left to bottom right, six vertices per glyph.
  add_worldtext_vertex(left, top, uv.x0, uv.y0, color);
  add_worldtext_vertex(left, bottom, uv.x0, uv.y1, color);
  add_worldtext_vertex(right, bottom, uv.x1, uv.y1, color);
  add_worldtext_vertex(left, top, uv.x0, uv.y0, color);
  add_worldtext_vertex(right, bottom, uv.x1, uv.y1, color);
  add_worldtext_vertex(right, top, uv.x1, uv.y0, color);
  return advance;
}

// Uses the same code range and widths as draw_worldtext_char; if the two differed, centred text
// would sit off its point.
float worldtext_pixel_strlen(const safestring *string, float scale) {
  if (!KVT_ASSERT(string)) return 0.0f;
  float width = 0.0f;
  for (int32_t i = 0; i < string->length && i < max_string_size; i++) {
    const int32_t code = (int32_t)string->text[i];
    if (code >= first_drawn_code && code <= last_drawn_code) width += font_char_widths[code] * scale;
  }
  return width;
}

void worldtext_draw_string(uint32_t colour, const safestring *text, float scale, float x, float y) {
  if (!KVT_ASSERT(scale > 0.0f) || !KVT_ASSERT_TEXT(text, "string")) return;
  const vector3d world{x, y, 0.5f};
  vector2d view{};
  // The point is projected once and the glyphs are laid out in view coordinates, so the scale
  // alone sets the text's size, whatever the projection does.
  vro_world_to_view(current_client_index(), &world, &view);
  // Centres the text on the point: a string 100 wide at view x 400 starts at 350. The y is the top
  // edge of the glyphs.
  float at = view.x - worldtext_pixel_strlen(text, scale) / 2.0f;
  for (int32_t i = 0; i < text->length && i < max_string_size; i++)
    at += draw_worldtext_char(at, view.y, text->text[i], colour, scale);
}

// ---- floating numbers ----

uint32_t floating_damage_number_get_color(int32_t fdn_type) {
  return fdn_type >= 1 && fdn_type < num_fdn_types ? fdn_types[fdn_type].color : white;
}

// Writes into the slot at the current count, not into one named by the caller. It therefore has to
// run before the count is raised, as it does in the three functions that make numbers.
void floating_damage_number_set_text(int32_t fdn_type, int32_t value) {
  if (!KVT_ASSERT(num_floating_damage_numbers < max_floating_damage_numbers)) return;
  safestring *text = &floating_damage_numbers[num_floating_damage_numbers].text;
  safestring_create(text, u"");
  // A type outside the table is treated as type 0, which shows the bare value.
  const fdn_type_row *row = fdn_type >= 1 && fdn_type < num_fdn_types ? &fdn_types[fdn_type] : &fdn_types[0];
  if (row->text_id < 0) {
    safestring_concat_int(text, value);
    return;
  }
  if (row->with_value || row->plus_only) safestring_concat_str(text, u"+");
  if (row->with_value) {
    safestring_concat_int(text, value);
    safestring_concat_str(text, u" ");
  }
  safestring_concat_from_id(text, (uint32_t)row->text_id);
}

void floating_damage_number(uint32_t world_id, vector2d at, int32_t fdn_type, uint32_t color, int32_t value) {
  const vector2d *position = &at;
  // Numbers from worlds other than the player's are dropped before a slot is used.
  if (world_id != player_get_world_id()) return;
  if (!KVT_ASSERT(fdn_type >= 0) || !KVT_ASSERT(fdn_type < num_fdn_types)) return;
  const float scale = number_scale(fdn_type);
  if (scale == 0.0f) return;
  if (fdn_type == 22 && word_already_shown(position)) return;
  if (num_floating_damage_numbers >= max_floating_damage_numbers) return;
  floating_damage_number_data &n = floating_damage_numbers[num_floating_damage_numbers];
  n.in_world = true;
  n.position = vector2d{position->x + (VFX_UNIT(vfx_site_damage_number) - 0.5f), position->y};
  n.scale = scale;
  // invalid_id passed as the colour means "use the colour of the type".
  n.color = color == invalid_id ? floating_damage_number_get_color(fdn_type) : color;
  // Lasts 60 to 89 updates, so numbers made together do not vanish together.
  n.timer = 60 + VFX_DRAW(vfx_site_damage_number) % 30;
  floating_damage_number_set_text(fdn_type, value);
  num_floating_damage_numbers++;
  n.fdn_type = fdn_type;
}

void floating_damage_number_add(uint32_t world_id, float x, float y, float scale, uint32_t color, int32_t life,
                                int32_t fdn_type, int32_t value) {
  (void)world_id;
  // Unlike floating_damage_number, this takes position, scale, colour and life as given, without
  // testing the world, the configuration or repeated words.
  if (num_floating_damage_numbers >= max_floating_damage_numbers) return;
  floating_damage_number_data &n = floating_damage_numbers[num_floating_damage_numbers];
  n.in_world = true;
  n.position = vector2d{x, y};
  n.scale = scale;
  n.color = color;
  n.timer = life;
  floating_damage_number_set_text(fdn_type, value);
  n.fdn_type = fdn_type;
  num_floating_damage_numbers++;
}

void floating_number_at_cursor(int32_t fdn_type, int32_t value) {
  if (num_floating_damage_numbers >= max_floating_damage_numbers) return;
  const ivector2d cursor = cursor_get_position(current_client_index());
  floating_damage_number_data &n = floating_damage_numbers[num_floating_damage_numbers];
  n.in_world = false;
  // These are cursor coordinates rather than world ones, which is why in_world is false. The
  // number starts 32 above the cursor.
  n.position = vector2d{(float)cursor.x, (float)(cursor.y - 32)};
  n.scale = 2.0f;
  n.color = floating_damage_number_get_color(fdn_type);
  n.timer = 60 + VFX_DRAW(vfx_site_cursor_number) % 30;
  floating_damage_number_set_text(fdn_type, value);
  n.fdn_type = fdn_type;
  num_floating_damage_numbers++;
}

void floating_damage_numbers_update(bool only_interface) {
  for (int32_t i = 0; i < num_floating_damage_numbers;) {
    floating_damage_number_data &n = floating_damage_numbers[i];
    // With only_interface set, world numbers keep both their place and their remaining time while
    // cursor numbers go on.
    if (only_interface && n.in_world) {
      i++;
      continue;
    }
    // World numbers climb 0.05 per update and cursor numbers 1, so a world number with a timer of
    // 60 rises 3 in all unless it is stopped at the top edge, 0.
    n.position.y = (float)((double)n.position.y - (n.in_world ? 0.05 : 1.0));
    if (n.position.y < 0.0f) n.position.y = 0.0f;
    if (--n.timer > 0) {
      i++;
      continue;
    }
    // The index is not advanced here, because the last number has just been moved into this place
    // and still needs its update.
    remove_number(i);
  }
}

// ---- screen shake ----

void screen_shake(uint32_t world_id, float magnitude, int32_t length) {
  if (!KVT_ASSERT_TEXT(magnitude > 0.0f, "mag > 0") || !KVT_ASSERT(length > 0)) return;
  if (!config.screen_shake || world_id != player_get_world_id()) return;
  // A running shake gives way only to a stronger one, measured against what is left of it. A shake
  // of 10 over 20 frames has fallen to 5 after 10 frames, so a new one of 6 then takes over.
  if (screen_shake_frames > 0 && screen_shake_magnitude >= magnitude) return;
  screen_shake_magnitude = magnitude;
  screen_shake_frames = length;
  // Falls in a straight line to about zero on the last frame: 10 over 20 frames loses 0.5 each.
  screen_shake_decay = magnitude / (float)length;
}

// The caller chooses the decay here, and neither the world nor the configuration is consulted. The
// rule that a weaker shake does not replace a stronger one still holds.
void screen_shake(float magnitude, int32_t frames, float decay) {
  if (screen_shake_frames > 0 && screen_shake_magnitude >= magnitude) return;
  screen_shake_magnitude = magnitude;
  screen_shake_frames = frames;
  screen_shake_decay = decay;
}

void process_screen_shake() {
  // Once the frames run out the offset is put back to zero, otherwise the view would stay
  // displaced by the last shake.
  if (screen_shake_frames <= 0) {
    screen_shake_offset = vector2d{0.0f, 0.0f};
    return;
  }
  screen_shake_frames--;
  const float m = screen_shake_magnitude;
  if (!KVT_ASSERT_TEXT(m > 0.0f, "ss_magnitude > 0.0f")) return;
  // Maps a draw from 0 to 1 onto -m to m: with m 4, a draw of 0.75 gives 2. x and y are drawn in
  // separate statements so that their order is fixed.
  const float x = VFX_UNIT(vfx_site_screen_shake) * 2.0f * m - m;
  const float y = VFX_UNIT(vfx_site_screen_shake) * 2.0f * m - m;
  screen_shake_offset = vector2d{x, y};
  screen_shake_magnitude = m - screen_shake_decay;
}

// ---- start and end ----

void effects_init() {
  memset(effect_particles, 0, sizeof(effect_particles));
  num_effect_particles = 0;
  for (constant_particle_data &c : constant_particles)
    c = constant_particle_data{false, invalid_id, {}, {}, 0.0f, invalid_id, 0, nullptr};
  // The material has to exist first, since the model is created with its id.
  vro_material_safe_new(&effects_material_id, material_type_ui, font_texture, 0);
  vro_model_safe_new(&effects_model_id, effects_material_id, max_worldtext_vertices);
  screen_shake_frames = 0;
  screen_shake_decay = screen_shake_magnitude = 0.0f;
  screen_shake_offset = vector2d{0.0f, 0.0f};
  num_floating_damage_numbers = 0;
  floating_numbers_last_ticks = KVT_native_ticks();
}

// Releases in the reverse order of creation, so the model goes before the material it was made
// with.
void effects_free() {
  vro_model_safe_free(&effects_model_id);
  vro_material_safe_free(&effects_material_id);
}

void vfx_image_init() {
  // Zero is a usable index, so ids that name nothing must be set to invalid_id explicitly. Running
  // this after effects_init would lose the ids created there.
  effects_material_id = effects_model_id = invalid_id;
  particle_plain_model_id = particle_textured_model_id = invalid_id;
  for (particle_data &p : particles) p.particle_type = particle_type_free;  // usable before the first game
  for (constant_particle_data &c : constant_particles) c.unit_id = c.particle_id = invalid_id;
}
