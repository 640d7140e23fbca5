// Monster drawing: wakes a monster the first time a view draws it, then builds its sprite quads
// (light, status tints, hit flash, darkness and infrared), its name label, the rotating wand with
// the wand tip it records for ranged shots, the boss music, and the compositions of the bosses that
// draw themselves. The vertices go to the monster's model.
#include "monsters/g_monsters_draw.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_font.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

// Turns visible monsters into textured triangles in a shared buffer and copies them to each
// monster's model. monster_draw restarts the buffer, finds one light level and one paint, then
// runs the class's own composition or draws the body and wand, and to_model copies the result.
// monsters_reset_vertices empties the models and hides the boss bar, so it belongs before a new
// round of drawing. Drawing also has effects beyond the picture: it sets monster_flags_aggravated,
// records the wand's angle and tip, and can start the boss music.
KVT_STATE monster_vertex monster_vertices[max_monster_verts];
// The filled part of the buffer. monster_draw sets it to 0 for each monster, and a quad adds 6.
KVT_STATE int32_t num_monster_verts;

namespace {
// Half a sprite pixel: sprites have 8 pixels to a world unit, so this moves a pixel's corner to
// its middle.
constexpr float sixteenth = 1.0f / 16.0f;
// Rows below this count as dark without a tile lookup.
constexpr int32_t last_row = 1951;
constexpr uint32_t hit_flash_colour = 0xFFFFFFFFu;
constexpr uint32_t infrared_colour = 0xFF600000u;
constexpr uint32_t frozen_colour = 0xFF00FFFFu;
constexpr uint32_t dread_countdown_text = 1843;  // the caption before the figure

// How the quads of one monster are coloured.
struct paint {
  uint32_t colour;
  // Blend weight handed to each vertex: 1 under plain light, 0.75 with a status, 0 for the frozen
  // colour and the hit flash.
  float w;
};

struct tint_row {
  uint32_t bit;
  // Factors out of 256 that are multiplied by the light level; the masks limit the bits of the
  // result.
  int32_t red, red_mask, green, green_mask, blue;
};
// clang-format off
const tint_row tints[] = {
  {0x1,   60,  0x3F, 128, 0x7F, 62},
  {0x2,   57,  0x3F, 223, 0xFF, 219},
  {0x4,   208, 0xFF, 164, 0xFF, 44},
  {0x8,   69,  0x7F, 140, 0xFF, 246},
  {0x800, 255, 0xFF, 236, 0xFF, 141},
};
// Indexed by difficulty minus 4, so difficulty 4 takes the first and 11 the last.
const int32_t difficulty_name_ids[8] = {4047, 4118, 4119, 4206, 4219, 4220, 4272, 4273};
// clang-format on

uint32_t tint(const tint_row &t, int32_t light) {
  // With the first row and light 128, red is 60 * 128 / 256 = 30, green 64 and blue 31, so a
  // tinted monster still darkens with its surroundings.
  const uint32_t r = (uint32_t)((light * t.red) >> 8) & (uint32_t)t.red_mask;
  const uint32_t g = (uint32_t)((light * t.green) >> 8) & (uint32_t)t.green_mask;
  const uint32_t b = (uint32_t)((light * t.blue) >> 8) & 0xFFu;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Above the world there is full light, below it none, and a missing tile counts as dark.
int32_t tile_light(uint32_t world, int32_t x, int32_t y) {
  if (y < 0) return 255;
  if (y > last_row) return 0;
  const dungeon_location *loc = dungeon_tile(world, x, y);
  return loc ? (int32_t)(loc->light & 0xFFu) : 0;
}

int32_t column(float x) {
  // The world wraps at 512 columns. The second modulo is needed because the first keeps the sign:
  // x -0.5 floors to -1 and becomes 511.
  const int32_t c = (int32_t)std::floor(x);
  return ((c % 512) + 512) % 512;
}

const monster_cell_uv &cell_of(const unit *m, const monster_custom_data *mcd, int32_t cell) {
  const monster_definition_data &def = monster_definitions[m->unit_class];
  // Unique monsters and sheets 256 high use the table of 32 tall cells, others the 16 square ones.
  // The sheet index is checked before it is used.
  const bool tall = (mcd->flags & monster_flags_unique) ||
                    (def.sprite_sheet >= 0 && def.sprite_sheet < num_monster_sprite_sheet_definitions &&
                     monster_sprite_sheet_definitions[def.sprite_sheet].height == 256);
  // Cell numbers wrap within the table, also from below: 33 becomes 1 and -1 becomes 31.
  if (tall) return monster_tall_cell_uvs[(cell % 32 + 32) % 32];
  return monster_cell_uvs[(cell % 16 + 16) % 16];
}

// Two triangles of three vertices each. mirror swaps the texture's left and right edges and leaves
// the corners in place.
void quad(float x0, float y0, float x1, float y1, float z, const monster_cell_uv &uv, bool mirror, paint p) {
  const float ul = mirror ? uv.u1 : uv.u0, ur = mirror ? uv.u0 : uv.u1;
  add_monster_vert(x0, y0, z, p.colour, ul, uv.v0, p.w);
  add_monster_vert(x0, y1, z, p.colour, ul, uv.v1, p.w);
  add_monster_vert(x1, y1, z, p.colour, ur, uv.v1, p.w);
  add_monster_vert(x0, y0, z, p.colour, ul, uv.v0, p.w);
  add_monster_vert(x1, y1, z, p.colour, ur, uv.v1, p.w);
  add_monster_vert(x1, y0, z, p.colour, ur, uv.v0, p.w);
}

// A quad of local corners (lx0..lx1, ly0..ly1) turned by angle about a pivot.
void turned_quad(vector2d pivot, float angle, float lx0, float lx1, float ly0, float ly1, float z,
                 const monster_cell_uv &uv, paint p) {
  const float c = (float)kvt_cos(angle), s = (float)kvt_sin(angle);
  // With y growing downwards, a positive angle turns clockwise on screen. Callers may pass lx0
  // greater than lx1, which mirrors the sprite.
  auto put = [&](float lx, float ly, float u, float v) {
    add_monster_vert(pivot.x + lx * c - ly * s, pivot.y + lx * s + ly * c, z, p.colour, u, v, p.w);
  };
  put(lx0, ly0, uv.u0, uv.v0);
  put(lx0, ly1, uv.u0, uv.v1);
  put(lx1, ly1, uv.u1, uv.v1);
  put(lx0, ly0, uv.u0, uv.v0);
  put(lx1, ly1, uv.u1, uv.v1);
  put(lx1, ly0, uv.u1, uv.v0);
}

float bob_of(const unit *m, const monster_custom_data *mcd) {
  return monster_definitions[m->unit_class].fly_bob ? mcd->bob_offset : 0.0f;
}

// The sprite is 4 by 4 units and stands on the monster's position. It is mirrored for a zero
// horizontal force too, so a monster at rest has a fixed facing.
void body(unit *m, monster_custom_data *mcd, int32_t cell, float z, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x);
  const float y = m->position.y + bob_of(m, mcd);
  quad(x - 2.0f, y - 4.0f, x + 2.0f, y, z, cell_of(m, mcd, cell), m->forces.x <= 0.0f, p);
}

// The boss music: starts at once over silence, or after the playing piece faded out.
void ask_for_boss_music() {
  // Called each time a boss is drawn. Both branches change music_mode, so later calls find neither
  // condition true while a fade is running.
  if (music_mode == music_mode_silence) {
    music_channel = channel_play(boss_music_id, 0.02f);
    music_id = (int32_t)boss_music_id;
    music_volume = 0.02f;
    music_fade_step = 0.02f;
    music_timer = 0;
    music_mode = music_mode_fade_in;
  } else if (music_mode == music_mode_playing && music_id != (int32_t)boss_music_id) {
    music_volume = 0.8f;
    music_fade_step = 0.02f;
    // The boss piece is queued here and not started, as the current one has to fade out first.
    next_music_id = (int32_t)boss_music_id;
    boss_music_quiet_steps = 0;
    music_mode = music_mode_fade_out;
  }
}

// The light level of the body; false when the monster is not drawn in the dark.
bool light_level(const unit *m, bool infrared, int32_t *out) {
  // Such a world id has no tiles to read, so the monster is drawn in full light.
  if (m->world_id >= (uint32_t)num_worlds) {
    *out = 255;
    return true;
  }
  const int32_t x = column(m->position.x);
  int32_t l = tile_light(m->world_id, x, (int32_t)std::floor(m->position.y - 0.5f * m->height));
  const int32_t feet = tile_light(m->world_id, x, (int32_t)std::floor(m->position.y));
  // Brighter ground lifts the light at mid-height: 40 there and 100 at the feet give 70. Darker
  // ground is ignored.
  if (feet > l) l = (l + feet) / 2;
  // In full darkness a ghost keeps a faint 32, infrared view draws at level 0, and otherwise the
  // monster is not drawn.
  if (l == 0) {
    if (m->flags & unit_flag_ghost)
      l = 32;
    else if (!infrared)
      return false;
  }
  *out = l;
  return true;
}

// Later steps override earlier ones, so their order sets the priority: light, the first four
// tints, frozen, the 0x800 tint, infrared.
paint paint_of(const unit *m, int32_t light, bool infrared) {
  const int32_t x = column(m->position.x);
  paint p{dungeon_get_light_color(m->world_id, x, (int32_t)std::floor(m->position.y - 0.5f * m->height), light), 1.0f};
  const uint32_t st = m->stats.status_flags;
  if (st != 0) {
    // Any status bit lowers the weight, even one that has no tint of its own.
    p.w = 0.75f;
    // No early exit, so with several bits set the last matching row wins.
    for (int i = 0; i < 4; i++)
      if (st & tints[i].bit) p.colour = tint(tints[i], light);
    if (st & 0x10u) p = {frozen_colour, 0.0f};
    // On a monster that is also frozen, this replaces the colour but keeps the weight of 0.
    if (st & 0x800u) p.colour = tint(tints[4], light);
  }
  // Applies below light 64 and covers the status colours, while the weight stays as the status set
  // it.
  if (infrared && light < 64) p.colour = infrared_colour;
  return p;
}

void name_label(unit *m, monster_custom_data *mcd, const monster_definition_data &def, uint32_t colour) {
  safestring text{};
  float scale = 1.0f;
  if (def.title) {
    // Titled monsters get the difficulty's name in front on difficulties 4 to 11, except class 46.
    // The range test also keeps the index within the eight ids.
    const int32_t d = game_globals.difficulty;
    if (d >= 4 && d <= 11 && m->unit_class != 46)
      safestring_create_from_id(&text, (uint32_t)difficulty_name_ids[d - 4]);
    safestring_concat(&text, &m->name);
    scale = m->unit_class == monster_type_corruption_bringer ? 1.0f : 2.0f;
  } else if (mcd->flags & monster_flags_named) {
    for (uint32_t id : mcd->name_string_ids) safestring_concat_from_id(&text, id);
    scale = (mcd->flags & monster_flags_unique) ? 2.0f : 1.0f;
  } else {
    return;
  }
  // The label stands 1.45 units above the monster's head.
  worldtext_draw_string(colour, &text, scale, dungeon_wrap_view_x(m->position.x), m->position.y - m->height - 1.45f);
}

// Turns the wand sprite so that its grip pixel stays fixed on the body while the wand follows the
// aim.
void wand(unit *m, monster_custom_data *mcd, const monster_definition_data &def, paint p) {
  const float s = m->forces.x > 0.0f ? 1.0f : -1.0f;
  // Converts the grip's pixel into units from the sprite's middle: pixel 20 gives (20 - 16) / 8 +
  // 1/16 = 0.5625. Vertically the count runs from pixel 32, the feet.
  const float v = (def.rotate_x - 16.0f) / 8.0f + sixteenth;
  const vector2d pivot{dungeon_wrap_view_x(m->position.x) + s * v + m->wand_anim_offset.x,
                       m->position.y + (def.rotate_y - 32.0f) / 8.0f + sixteenth + m->wand_anim_offset.y};
  const vector2d aim = mcd->wand_direction;
  // Facing left, the sprite is already mirrored, so the aim is negated to match: an aim of
  // straight left needs no turn at all.
  const float theta = s > 0.0f ? kvt_atan2f(aim.y, aim.x) : kvt_atan2f(-aim.y, -aim.x);
  const float r = -2.0f - ((def.rotate_y - 16.0f) / 8.0f + sixteenth);
  // The local corners are shifted so that the grip lies at the origin, the point turned_quad
  // rotates about. Facing left reverses their order, which mirrors the sprite.
  const float lx0 = s > 0.0f ? -2.0f - v : 2.0f + v;
  const float lx1 = s > 0.0f ? 2.0f - v : -2.0f + v;
  turned_quad(pivot, theta, lx0, lx1, r, r + 4.0f, 0.0f, cell_of(m, mcd, 0), p);
  // Keeps the true aim without the mirror correction. The tip below is computed from it, and
  // monster_draw_rotate_layer reads it later.
  mcd->wand_angle = kvt_atan2f(aim.y, aim.x);
  const float ox = (def.wand_end_x - def.rotate_x) / 8.0f + sixteenth;
  const float oy = (def.wand_end_y - def.rotate_y) / 8.0f + sixteenth;
  const float c = (float)kvt_cos(mcd->wand_angle), n = (float)kvt_sin(mcd->wand_angle);
  // The offset from grip to tip, turned by the true aim and added to the pivot. The pivot's x came
  // from dungeon_wrap_view_x, so the stored tip is in view coordinates as well.
  mcd->end_of_wand = {pivot.x + ox * c - oy * n, pivot.y + oy * c + ox * n};
}

void to_model(const unit *m) {
  if (num_monster_verts == 0 || m->model_id == invalid_id) return;
  // A monster that does not fit into what is left of its model is left out whole, not cut off
  // partway.
  if (!vro_model_do_vertices_fit(m->model_id, num_monster_verts)) return;
  vro_model_add_vertices(m->model_id, num_monster_verts, monster_vertices);
}

// ---- the bosses that draw themselves ----

void draw_boss3(unit *m, monster_custom_data *mcd, paint p) {
  // The grey replaces light, tints and flash colour; just the blend weight still follows the
  // monster's state.
  const paint fixed{0xFFC0C0C0u, p.w};
  // boss_ints[3] is the number of segments including the head. The loop runs from the tail towards
  // the head, skips positions beyond the array and leaves out index 0, because the head is drawn
  // from the unit's own position.
  for (int32_t k = mcd->boss_ints[3] - 1; k >= 1; k--) {
    if (k >= num_boss_vars) continue;
    const float x = dungeon_wrap_view_x(mcd->boss_vectors[k].x), y = mcd->boss_vectors[k].y;
    quad(x - 2.0f, y - 4.0f, x + 2.0f, y, 0.0f, monster_tall_cell_uvs[1], false, fixed);
  }
  const vector2d pivot{dungeon_wrap_view_x(m->position.x) + 0.0625f * m->forces.x, m->position.y - 2.0f + 0.0625f};
  // Still 4 units wide: both edges are moved by half a pixel so that the turn is about a pixel's
  // middle.
  turned_quad(pivot, kvt_atan2f(mcd->wand_direction.y, mcd->wand_direction.x), -2.0625f, 1.9375f, -2.0625f, 1.9375f,
              0.0f, monster_tall_cell_uvs[0], fixed);
}

void draw_boss4(unit *m, monster_custom_data *mcd, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  const vector2d a = mcd->boss_vectors[1];
  // boss_vectors[1] is the offset of a second piece from the body. It goes in first and the body
  // follows at the same depth.
  quad(x + a.x - 2.0f, y + a.y - 4.0f, x + a.x + 2.0f, y + a.y, 0.0f, monster_tall_cell_uvs[0], false, p);
  quad(x - 2.0f, y - 4.0f, x + 2.0f, y, 0.0f, monster_tall_cell_uvs[1], false, p);
}

void draw_badlands_boss(unit *m, monster_custom_data *mcd, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y + mcd->bob_offset;
  // From the top-left corner of cell 0 to the bottom-right corner of cell 5, which makes one
  // sprite of two by two cells, here drawn 16 units wide.
  const monster_cell_uv big{monster_cell_uvs[0].u0, monster_cell_uvs[0].v0, monster_cell_uvs[5].u1,
                            monster_cell_uvs[5].v1};
  quad(x - 8.0f, y - 16.0f, x + 8.0f, y, 0.0f, big, false, p);
  // The mounting points of four turning parts, measured from 2 units above the feet. Each part
  // takes its direction from the boss vector of the same index.
  static constexpr vector2d points[4] = {{-3.8f, -1.2f}, {-2.1f, 0.25f}, {2.1f, 0.25f}, {3.8f, -1.2f}};
  for (int k = 0; k < 4; k++) {
    const vector2d c{x + points[k].x, y - 2.0f + points[k].y};
    vector2d a = mcd->boss_vectors[k];
    turned_quad(c, kvt_atan2f(a.y, a.x), -4.0f, 4.0f, -4.0f, 4.0f, 0.0f, monster_cell_uvs[2], p);
  }
}

// Draws a tapering strip that starts at the boss's centre and is as long as the distance to the
// part's centre. Half its width goes from 1.2 to 0.2 for an eye (kind 0) and from 1.0 to 0.25 for
// the pod (kind 1), and both lie behind the body's depth of 0.
void boss5_link(unit *part, unit *boss, paint p, int kind) {
  const vector2d b{dungeon_wrap_view_x(boss->position.x), boss->position.y - 0.5f * boss->height};
  const vector2d c{dungeon_wrap_view_x(part->position.x), part->position.y - 0.5f * part->height};
  vector2d d{c.x - b.x, c.y - b.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  monster_normalise(&d);
  const float theta = boss->forces.x <= 0.0f ? kvt_atan2f(-d.y, -d.x) : kvt_atan2f(d.y, d.x);
  const float h0 = kind == 0 ? 1.2f : 1.0f, h1 = kind == 0 ? 0.2f : 0.25f, z = kind == 0 ? -0.25f : -0.5f;
  const monster_cell_uv &uv = monster_tall_cell_uvs[kind == 0 ? 3 : 7];
  // Tests the part and not the boss, so a struck eye flashes its own link.
  if (part->flags & unit_flag_hit_flash) p = {hit_flash_colour, 0.0f};
  const float cs = (float)kvt_cos(theta), sn = (float)kvt_sin(theta);
  auto put = [&](float lx, float ly, float u, float v) {
    add_monster_vert(b.x + lx * cs - ly * sn, b.y + lx * sn + ly * cs, z, p.colour, u, v, p.w);
  };
  put(0.0f, -h0, uv.u0, uv.v0);
  put(0.0f, h0, uv.u0, uv.v1);
  put(length, h1, uv.u1, uv.v1);
  put(0.0f, -h0, uv.u0, uv.v0);
  put(length, h1, uv.u1, uv.v1);
  put(length, -h1, uv.u1, uv.v0);
}

// An empty slot quietly gives null, while a unit of the wrong class is reported first.
unit *boss_part(uint32_t id, int32_t monster_class, const char *report) {
  unit *u = id == invalid_id ? nullptr : unit_from_id(id & unit_id_mask);
  if (!u) return nullptr;
  if (!KVT_ASSERT_TEXT(u->unit_type == unit_type_monster && u->unit_class == monster_class, report)) return nullptr;
  return u;
}

void draw_boss5(unit *m, monster_custom_data *mcd, paint p) {
  if (mcd->boss_dwords[1] != invalid_id) {
    unit *pod =
        boss_part(mcd->boss_dwords[1], monster_type_boss5_pod, "minion->unit_class == monster_type_boss5_beampod");
    if (!pod) return;
    boss5_link(pod, m, p, 1);
  }
  int32_t guard = 0;
  // The limit of 64 ends the walk if the eyes' links ever form a loop.
  for (uint32_t id = mcd->boss_dwords[0]; id != invalid_id && guard < 64; guard++) {
    unit *eye = boss_part(id, monster_type_boss5_eye, "minion->unit_class == monster_type_boss5_eye");
    if (!eye) return;
    monster_custom_data *ecd = monster_get_custom_data(eye);
    // A dormant eye stays in the chain: its link is not drawn, but the walk goes on through it.
    if (!(ecd->flags & monster_flags_unselectable)) boss5_link(eye, m, p, 0);
    id = ecd->boss_dwords[0];
  }
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  const monster_cell_uv big{monster_tall_cell_uvs[0].u0, monster_tall_cell_uvs[0].v0, monster_tall_cell_uvs[5].u1,
                            monster_tall_cell_uvs[5].v1};
  quad(x - 4.0f, y - 8.0f, x + 4.0f, y, 0.0f, big, false, p);
  const vector2d core{x + mcd->boss_vectors[0].x, y - 4.0f + mcd->boss_vectors[0].y};
  quad(core.x - 2.0f, core.y - 2.0f, core.x + 2.0f, core.y + 2.0f, 0.0f, monster_tall_cell_uvs[2], false, p);
  static constexpr int32_t faces[11] = {8, 9, 9, 10, 10, 11, 11, 10, 10, 9, 9};
  // Held within 0 to 10 because it indexes the eleven faces, which run from cell 8 up to 11 and
  // back to 9. Invulnerability shows cell 12 instead.
  const int32_t n = mcd->boss_ints[0] < 0 ? 0 : (mcd->boss_ints[0] > 10 ? 10 : mcd->boss_ints[0]);
  const int32_t face = (m->stats.attribute_flags & attribute_invulnerable) ? 12 : faces[n];
  quad(x - 2.0f, y - 6.0f, x + 2.0f, y - 2.0f, 0.0f, monster_tall_cell_uvs[face], false, p);
}

void draw_skeleton_ogre(unit *m, monster_custom_data *mcd, paint p) {
  const int32_t frame = unit_anim_sprite_frame(m);
  if (mcd->boss_bools[0]) {
    // The two turned layers enclose the body by depth, one at -0.1 and one at 0.1 around the frame
    // at 0, and the body's frames are taken 16 cells further on.
    monster_draw_rotate_layer(m, 17, {12.0f, 17.0f}, {10.0f, 17.0f}, -0.1f, p.colour, p.w);
    monster_draw_normal_frame(m, frame + 16, 0.0f, p.colour, p.w);
    monster_draw_rotate_layer(m, 16, {12.0f, 17.0f}, {10.0f, 17.0f}, 0.1f, p.colour, p.w);
  } else {
    monster_draw_normal_frame(m, frame, 0.0f, p.colour, p.w);
  }
}

// ---- the seasonal bosses: cells of the 48-cell table (0..15 square frames, 16..47 tall frames) ----

constexpr int32_t num_table_cells = 48;

// One cell of the table; a cell outside it is reported and drawn as cell 0.
monster_cell_uv table_cell(int32_t cell) {
  if (!KVT_ASSERT_TEXT(cell >= 0 && cell < num_table_cells, "cell < num_monster_cells")) cell = 0;
  // Cell 15 is the last square frame; cell 16 is tall frame 0 and 47 is tall frame 31.
  return cell < 16 ? monster_cell_uvs[cell] : monster_tall_cell_uvs[cell - 16];
}

// The two-by-two sprite whose top-left cell is `cell` (bottom-right: cell + 5).
monster_cell_uv table_sprite(int32_t cell) {
  if (!KVT_ASSERT_TEXT(cell >= 0 && cell + 5 < num_table_cells, "cell + 5 < num_monster_cells")) cell = 0;
  const monster_cell_uv a = table_cell(cell), b = table_cell(cell + 5);
  return {a.u0, a.v0, b.u1, b.v1};
}

void draw_mogravain(unit *m, monster_custom_data *mcd, paint p) {
  static constexpr int32_t faces[4] = {10, 11, 14, 11};
  // A scale for the whole figure: the sizes and the offsets of its layers below are multiplied by
  // it.
  const float s = mcd->boss_floats[0];
  const bool left = m->forces.x < 0.0f;
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  // A value outside 0 to 3 falls back to the first face.
  const int32_t count = mcd->boss_ints[2] >= 0 && mcd->boss_ints[2] < 4 ? mcd->boss_ints[2] : 0;
  const vector2d f{dungeon_wrap_view_x(mcd->boss_vectors[0].x), mcd->boss_vectors[0].y};
  quad(f.x - 2.0f * s, f.y - 2.0f * s, f.x + 2.0f * s, f.y + 2.0f * s, 0.0f, table_cell(16 + faces[count]), left, p);
  const int32_t frame = unit_anim_sprite_frame(m);
  // The frame must stay below 27: frame 26 starts at cell 42, and its bottom-right cell is 47, the
  // last of the table.
  quad(x - 4.0f * s, y - 8.0f * s, x + 4.0f * s, y, 0.0f, table_sprite(16 + (frame >= 0 && frame < 27 ? frame : 0)),
       left, p);
  const uint32_t state = mcd->boss_dwords[0];
  // In states 0 and 2 an overlay moves with the wand animation; state 1 replaces it with a turned
  // layer, and in other states neither is drawn.
  if (state == 0 || state == 2) {
    const float dx = s * m->wand_anim_offset.x, dy = s * m->wand_anim_offset.y;
    quad(x - 4.0f * s + dx, y - 8.0f * s + dy, x + 4.0f * s + dx, y + dy, 0.0f, table_sprite(24), left, p);
  } else if (state == 1) {
    const vector2d pivot{x + 0.0625f * m->forces.x, y - 2.375f * s + 0.0625f};
    const float h = 4.0f * s;
    turned_quad(pivot, left ? -3.1415925f : 0.0f, left ? h : -h, left ? -h : h, -h, h, 0.0f, table_sprite(34), p);
  }
}

void draw_mogravain_orb(unit *m, monster_custom_data *mcd, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  const int32_t life = mcd->boss_ints[1] > 0 ? mcd->boss_ints[1] : 0;
  quad(x - 2.0f, y - 4.0f, x + 2.0f, y, 0.0f, table_cell(0), false, p);
  // The second layer changes once per 60 steps of remaining life: 150 left gives 2 and cell 9,
  // under 60 gives cell 11, and from 540 upwards it stays at cell 2.
  quad(x - 2.0f, y - 4.0f, x + 2.0f, y, 0.0f, table_cell(11 - (life / 60 < 9 ? life / 60 : 9)), false, p);
}

void draw_krampus(unit *m, monster_custom_data *mcd, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  const vector2d e = mcd->boss_vectors[0];
  const int32_t blink = m->anim_frame >= 0 && m->anim_frame < 4 ? m->anim_frame : 0;
  // One of cells 12 to 15, chosen by the animation frame. It is added before the body and moved by
  // boss_vectors[0].
  quad(x - 2.0f + e.x, y - 2.0f + e.y, x + 2.0f + e.x, y + 2.0f + e.y, 0.0f, table_cell(12 + blink), false, p);
  const int32_t frame = unit_anim_sprite_frame(m);
  // Frames start at cell 0 here, so 42 is the highest whose bottom-right cell, 47, is still in the
  // table.
  quad(x - 4.0f, y - 8.0f, x + 4.0f, y, 0.0f, table_sprite(frame >= 0 && frame < 43 ? frame : 0), false, p);
  const bool lifted = mcd->boss_bools[1] != 0;
  for (int32_t k = 0; k < 2; k++) {
    const vector2d h{x + mcd->boss_vectors[1 + k].x, y + mcd->boss_vectors[1 + k].y};
    // Two separately moving parts: cells 8 and 9 while boss_bools[1] is set, 10 and 11 otherwise.
    quad(h.x - 2.0f, h.y - 2.0f, h.x + 2.0f, h.y + 2.0f, 0.0f, table_cell((lifted ? 8 : 10) + k), false, p);
  }
}

void draw_krampus_orb(unit *m, monster_custom_data *mcd, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  const int32_t look = mcd->boss_ints[1];
  // A value other than 0 or 1 is reported and drawn as cell 0.
  quad(x - 2.0f, y - 4.0f, x + 2.0f, y, 0.0f, table_cell(KVT_ASSERT_TEXT(look == 0 || look == 1, "look") ? look : 0),
       false, p);
}

void draw_samhain(unit *m, paint p) {
  const float x = dungeon_wrap_view_x(m->position.x), y = m->position.y;
  // The frame number is the table cell itself, and table_cell catches one that is out of range. A
  // single cell is stretched to 8 by 8 units.
  quad(x - 4.0f, y - 8.0f, x + 4.0f, y, 0.0f, table_cell(unit_anim_sprite_frame(m)), m->forces.x < 0.0f, p);
}

// A Halloween dread's bar and its counter in whole seconds, in large white outlined figures
// across the top of the view.
void dread_countdown(unit *m, monster_custom_data *mcd) {
  ui_boss_hp_bar_set(&m->name, m->stats.hit_points, mcd->max_hit_points);
  safestring text{};
  safestring_create_from_id(&text, dread_countdown_text);
  // Whole seconds at 60 steps each, rounded down: 179 steps show 2.
  safestring_concat_int(&text, (int32_t)(mcd->boss_dwords[0] / 60));
  const float width = ui_font_pixel_strlen(&text, 3.0f);
  // Centres the line: a view 1920 wide and a text 300 wide start at 810. The width is measured at
  // scale 3, so the drawing scale has to stay the same.
  ui_font_draw_outline_string(((float)ui_view_width() - width) / 2.0f, 0.215f * (float)screen_size.y, &text,
                              0xFFFFFFFFu, 3.0f, true);
}

// The class's own composition; true when it ends the monster's drawing.
bool special_draw(unit *m, monster_custom_data *mcd, paint p) {
  switch (m->unit_class) {
    case 44:
    case 45:
    case 72:
      dread_countdown(m, mcd);
      // The counter is an addition, so the usual body still follows.
      return false;
    case 28:
      draw_boss3(m, mcd, p);
      return true;
    case 39:
      draw_boss4(m, mcd, p);
      return true;
    case 50:
      draw_boss5(m, mcd, p);
      return true;
    case 59:
      draw_skeleton_ogre(m, mcd, p);
      return true;
    case 70:
      draw_badlands_boss(m, mcd, p);
      return true;
    case 73:
      draw_krampus(m, mcd, p);
      return true;
    case 75:
      draw_krampus_orb(m, mcd, p);
      return true;
    case 77:
      draw_samhain(m, p);
      return true;
    case 78:
      draw_mogravain(m, mcd, p);
      return true;
    case 80:
      draw_mogravain_orb(m, mcd, p);
      return true;
    case 76:
      // Ends the drawing without adding a vertex, so this class stays invisible here.
      return true;
    default:
      return false;
  }
}
}  // namespace

void add_monster_vert(float x, float y, float z, uint32_t colour, float u, float v, float blendweight) {
  // Vertices beyond the buffer's end are reported and dropped, so a composition that grows too
  // large loses its last triangles.
  if (!KVT_ASSERT_TEXT(num_monster_verts < max_monster_verts, "num_monster_verts < max_monster_verts")) return;
  // The stored order differs from the parameters: the colour moves to the end, behind texture
  // position and weight.
  monster_vertices[num_monster_verts++] = {x, y, z, u, v, blendweight, colour};
}

void monster_draw_normal_frame(unit *m, int32_t cell, float z, uint32_t colour, float blendweight) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  // Adds to the buffer that monster_draw has begun and does not reset or submit it, so several
  // layers can be stacked.
  if (mcd) body(m, mcd, cell, z, {colour, blendweight});
}

// pivot_pixel is the point on the body where the layer is attached, and layer_pixel is the pixel
// of the layer's own cell that sits on it. The angle is the last recorded wand_angle, which this
// method does not update.
void monster_draw_rotate_layer(unit *m, int32_t cell, vector2d pivot_pixel, vector2d layer_pixel, float z,
                               uint32_t colour, float blendweight) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  const float s = m->forces.x > 0.0f ? 1.0f : -1.0f;
  // For layer pixel x 10 this is -0.6875, so facing right the quad runs from -1.3125 to 2.6875 and
  // the pixel lands on the pivot.
  const float a = (layer_pixel.x - 16.0f) / 8.0f + sixteenth;
  const float b = -2.0f - ((layer_pixel.y - 16.0f) / 8.0f + sixteenth);
  const vector2d pivot{
      dungeon_wrap_view_x(m->position.x) + s * ((pivot_pixel.x - 16.0f) / 8.0f + sixteenth) + m->wand_anim_offset.x,
      m->position.y + (pivot_pixel.y - 32.0f) / 8.0f + sixteenth + m->wand_anim_offset.y};
  // Facing left, half a turn is taken off to make up for the mirrored corners, so an aim of
  // straight left gives an angle of 0.
  const float angle = s < 0.0f ? mcd->wand_angle - 3.1415925f : mcd->wand_angle;
  const float lx0 = s > 0.0f ? -2.0f - a : 2.0f + a;
  const float lx1 = s > 0.0f ? 2.0f - a : -2.0f + a;
  turned_quad(pivot, angle, lx0, lx1, b, b + 4.0f, z, cell_of(m, mcd, cell), {colour, blendweight});
}

void monster_draw(uint32_t world_id, unit *m, bool infrared) {
  if (!KVT_ASSERT_TEXT(m, "monster")) return;
  if (!KVT_ASSERT_TEXT(m->anim, "monster->anim")) return;
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || m->world_id != world_id) return;
  const monster_definition_data &def = monster_definitions[m->unit_class];
  // Set before the tests for selection and light, so a monster in this world is woken even when
  // darkness then keeps it from being drawn.
  mcd->flags |= monster_flags_aggravated;
  if (mcd->flags & monster_flags_unselectable) return;
  // Comes before the light test, so a boss standing in the dark still shows its bar and asks for
  // its music.
  if (monster_is_boss_record(mcd)) {
    ui_boss_hp_bar_set(&m->name, m->stats.hit_points, mcd->max_hit_points);
    ask_for_boss_music();
  }
  num_monster_verts = 0;
  int32_t light = 0;
  if (!light_level(m, infrared, &light)) return;
  paint p = paint_of(m, light, infrared);
  // Called before the hit flash replaces the paint, so the name keeps its colour while the body
  // flashes.
  name_label(m, mcd, def, p.colour);
  if (m->flags & unit_flag_hit_flash) p = {hit_flash_colour, 0.0f};
  if ((mcd->flags & monster_flags_special) && special_draw(m, mcd, p)) {
    // Needed here as well, because returning early skips the submission at the end.
    to_model(m);
    return;
  }
  // The pod lies at the same depth as the link that boss5_link draws to it.
  body(m, mcd, unit_anim_sprite_frame(m), m->unit_class == monster_type_boss5_pod ? -0.5f : 0.0f, p);
  if (m->flags & unit_flag_wand) wand(m, mcd, def, p);
  to_model(m);
}

void monsters_reset_vertices() {
  ui_boss_hp_bar_hide();  // a boss in view shows it again while it is drawn
  for (int32_t i = 0; monster_sprite_sheet_definitions && i < num_monster_sprite_sheet_definitions; i++) {
    const uint32_t id = monster_sprite_sheet_definitions[i].model_id;
    if (id == invalid_id) continue;
    if (!KVT_ASSERT_TEXT(id < max_models, "model_id >= 0 && model_id < max_models")) continue;
    vro_model_reset_vertices(id);
  }
  // Unique monsters have models of their own that the sheet loop above does not reach.
  for (const unique_monster_gfx_data &slot : unique_gfx) {
    if (slot.model_id == invalid_id) continue;
    if (!KVT_ASSERT_TEXT(slot.model_id < max_models, "model_id >= 0 && model_id < max_models")) continue;
    vro_model_reset_vertices(slot.model_id);
  }
}

void monsters_draw_force_draw_list(uint32_t world_id, bool infrared) {
  int32_t guard = 0;
  // Follows the ids kept in each monster's record. The walk ends at invalid_id, at a unit without
  // a record, or after unit_hash_size steps if the links form a loop.
  for (uint32_t id = force_draw_monster_id; id != invalid_id && guard < unit_hash_size; guard++) {
    unit *m = unit_from_id(id & unit_id_mask);
    monster_custom_data *mcd = m ? monster_get_custom_data(m) : nullptr;
    if (!mcd) return;
    monster_draw(world_id, m, infrared);
    id = mcd->force_draw_next;
  }
}

// A dead boss's music fades out slowly, with nothing after it.
void monster_boss_music_end() {
  // Other music and silence are left alone, so the death of a boss whose piece is not playing
  // changes nothing.
  if (music_id != (int32_t)boss_music_id || music_mode == music_mode_silence) return;
  // A piece already fading keeps the volume it has reached, which avoids a jump back to 0.8.
  if (music_mode == music_mode_playing) music_volume = 0.8f;
  music_mode = music_mode_fade_out;
  // A quarter of the step that ask_for_boss_music uses: from 0.8 it takes 160 steps, not 40.
  music_fade_step = 0.005f;
  next_music_id = -1;
}
