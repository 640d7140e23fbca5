// Player drawing: the model of a player unit and the weapon geometry.
#include "player/g_player_draw.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "player/g_player_actions.h"
#include "player/g_player_gfx.h"
#include "player/player_actions_local.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

// Builds the triangles of a player's model, layer by layer, and computes where the cursor points
// in the world. player_create_geometry empties this shared buffer, works out light and colours,
// adds the layers from back to front and hands the result to the model. Flat layers go through
// draw_layer and turning arms and weapons through draw_rotate; both end in add_vertex, which
// appends here. The layer functions, the public ones included, therefore have an effect only
// between the reset of the count and the hand-over.
KVT_STATE player_vertex player_verts[max_player_verts];
// Number of vertices in use; a quad takes six, as two triangles that repeat the shared corners.
KVT_STATE int32_t num_player_verts;

namespace {

// clang-format off
constexpr float pi_f = 3.1415925f;
constexpr int32_t string_recharging = string_id_player_recharging;
// Points by held_handedness 0..5 and race (human, ogre), in cell pixels.
constexpr vector2d body_points[2][6] = {
    {{0, 0}, {11, 20}, {13, 22}, {16, 20}, {18, 20}, {18, 22}},
    {{0, 0}, {11, 17}, {13, 20}, {19, 18}, {19, 18}, {19, 19}}};
// The pixel of the turning cell that is laid on the matching body point and about which
// draw_rotate turns it.
constexpr vector2d hand_points[2][6] = {
    {{0, 0}, {10, 20}, {13, 22}, {16, 20}, {18, 20}, {18, 22}},
    {{0, 0}, {9, 18}, {13, 22}, {16, 20}, {18, 20}, {18, 22}}};
constexpr vector2d shield_body[2] = {{11, 20}, {11, 18}};
constexpr vector2d shield_hand[2] = {{10, 20}, {10, 20}};
constexpr vector2d twohand_body[2] = {{11, 22}, {11, 19}};
constexpr vector2d twohand_hand[2] = {{11, 22}, {10, 21}};
constexpr vector2d whirl_point = {16, 20};
// Grip pixels of the two-handed weapon, one for each melee frame from 88 to 93.
constexpr vector2d twohand_grips[6] = {{15, 25}, {17, 20}, {15, 19}, {14, 18}, {11, 17}, {14, 23}};
// clang-format on

int race_index(const unit *player) { return pcd_of(player)->race == 0 ? 0 : 1; }
int handed_index(const unit *player) {
  int32_t h = pcd_of(player)->held_handedness;
  // An unknown value uses entry 0 instead of reading outside the point tables.
  return (h >= 0 && h < 6) ? h : 0;
}

void add_vertex(float x, float y, float z, float u, float v, float blend, uint32_t colour) {
  // When the buffer is full, the vertex is reported and left out.
  if (!KVT_ASSERT(num_player_verts < max_player_verts)) return;
  player_verts[num_player_verts++] = player_vertex{x, y, z, u, v, blend, colour};
}

constexpr player_cell_uv no_cell{0, 0, 0, 0};

const player_cell_uv &cell_uv(int32_t cell) {
  // An unknown cell gets an empty rectangle, so its quad is still added but with all corners on
  // one texture point.
  return (cell >= 0 && cell < num_player_cells) ? player_cell_uvs[cell] : no_cell;
}

// The drawing offset of every layer: the animation offset, lowered while crouching.
vector2d layer_offset(const unit *player) {
  vector2d o = player->wand_anim_offset;
  // y grows downwards, so adding lowers the layer.
  if (player->flags & player_flag_crouching) o.y += pcd_of(player)->held_handedness == 2 ? 0.25f : 0.4f;
  return o;
}

// ox_factor scales the sideways animation offset: 1 follows it, 0.5 follows by half and -1 moves
// against it.
void draw_layer(int32_t cell, unit *player, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                float blend, float ox_factor) {
  vector2d o = layer_offset(player);
  float ox = o.x * ox_factor;
  bool left = player_facing(player) <= 0.0f;
  // Facing left swaps the two sides while the texture edges stay in order, which mirrors the
  // picture: from 8 to 12, the cell's left edge is drawn at 12.
  float xa = (left ? x1 : x0) + ox, xb = (left ? x0 : x1) + ox;
  float top = y0 + o.y, bottom = y1 + o.y;
  const player_cell_uv &c = cell_uv(cell);
  add_vertex(xa, top, z, c.ul, c.vt, blend, colour);
  add_vertex(xa, bottom, z, c.ul, c.vb, blend, colour);
  add_vertex(xb, bottom, z, c.ur, c.vb, blend, colour);
  add_vertex(xa, top, z, c.ul, c.vt, blend, colour);
  add_vertex(xb, bottom, z, c.ur, c.vb, blend, colour);
  add_vertex(xb, top, z, c.ur, c.vt, blend, colour);
}

void draw_rotate(int32_t cell, unit *player, float view_x, float z, uint32_t colour, float blend, vector2d body,
                 vector2d hand, float ox_factor) {
  const pcd_data *pcd = pcd_of(player);
  float f = player_facing(player);
  vector2d o = layer_offset(player);
  // Finds the turning point in the world. A cell is 32 pixels and 4 tiles wide, so 8 pixels make a
  // tile; x counts from the middle, y from the feet, and 1/16 reaches the pixel's centre. Body
  // point (16, 20) lies 1.4375 tiles above the feet, before the layer offset.
  float bx = view_x + o.x * ox_factor + f * ((body.x - 16.0f) / 8.0f + 1.0f / 16.0f);
  float by = player->position.y + o.y + (body.y - 32.0f) / 8.0f + 1.0f / 16.0f;
  float c = (hand.x - 16.0f) / 8.0f + 1.0f / 16.0f;
  float r = (hand.y - 16.0f) / 8.0f + 1.0f / 16.0f;
  // Distances from the turning point to the edges of the quad. Hand x 18 gives c = 0.3125, so
  // facing right the quad reaches from -2.3125 to 1.6875; facing left the signs are reversed,
  // which mirrors it.
  float left = f <= 0.0f ? 2.0f + c : -2.0f - c;
  float right = f <= 0.0f ? c - 2.0f : 2.0f - c;
  float up = -2.0f - r, down = up + 4.0f;
  // The mirrored quad already points left, so half a turn is taken off: a weapon angle of pi,
  // straight left, leaves it unturned.
  float swing = pcd->swing_angle - (f <= 0.0f ? pi_f : 0.0f);
  float a = swing + pcd->wand_angle;
  float s = (float)kvt_sin(a), k = (float)kvt_cos(a);
  const player_cell_uv &uv = cell_uv(cell);
  auto corner = [&](float h, float w, float u, float v) {
    // Turns the corner by the angle about the turning point and then moves it into place.
    add_vertex(bx + h * k - w * s, by + h * s + w * k, z, u, v, blend, colour);
  };
  corner(left, up, uv.ul, uv.vt);
  corner(left, down, uv.ul, uv.vb);
  corner(right, down, uv.ur, uv.vb);
  corner(left, up, uv.ul, uv.vt);
  corner(right, down, uv.ur, uv.vb);
  corner(right, up, uv.ur, uv.vt);
}

// Draws a rotated quad at a given weapon angle, the stored one kept.
void draw_rotate_at(int32_t cell, unit *player, float view_x, float z, uint32_t colour, float blend, vector2d body,
                    vector2d hand, float angle) {
  pcd_data *pcd = pcd_of(player);
  // draw_rotate reads the angle from the player record, so the other angle has to stand there
  // during the call. Without putting the old one back, later layers and player_copy_wand_end would
  // use the wrong angle.
  float kept = pcd->wand_angle;
  pcd->wand_angle = angle;
  draw_rotate(cell, player, view_x, z, colour, blend, body, hand, 1.0f);
  pcd->wand_angle = kept;
}

uint8_t tile_light(uint32_t world, int32_t x, int32_t y) {
  // Above the world there is full light, and below it none.
  if (y < 0) return 255;
  if (y > irlg_height - 1) return 0;
  const dungeon_location *t = dungeon_tile(world, x, y);
  return t ? (uint8_t)(t->light & 0xFF) : 0;
}

int32_t brightness(const unit *player, int32_t cx, int32_t cy) {
  int32_t light = 255;
  if (player->world_id != invalid_id) {
    // The mask wraps the column around the world and relies on a width that is a power of two:
    // column -1 becomes the last one.
    uint8_t a = tile_light(player->world_id, cx & (irlg_width - 1), cy);
    uint8_t b = tile_light(player->world_id, cx & (irlg_width - 1), cy - 1);
    // The brighter of the player's tile and the one above it counts.
    light = a > b ? a : b;
  }
  // Tested before the player's own light, so a blind player stays at 8 even when carrying a light.
  if (player->stats.status_flags & unit_status_blind) return 8;
  int32_t own = (int32_t)std::floor(player->light_intensity + 0.5f);
  return light > own ? light : own;
}

uint32_t argb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Colour A and blend B of the body from the light and the status (steps 4 and 5).
uint32_t body_colour(const unit *player, int32_t cx, int32_t cy, int32_t *light, float *blend) {
  int32_t L = *light;
  *blend = 1.0f;
  if (player->stats.attribute_flags & attribute_flag_shadows) {
    *blend = 0.5f;
    // Shadows cut the light to a third but not below 8: 90 becomes 30, and 15 becomes 8. The
    // result goes back to the caller, so the weapon trail is dimmed as well.
    L = L / 3 < 8 ? 8 : L / 3;
  }
  *light = L;
  uint32_t world = player->world_id == invalid_id ? 0 : player->world_id;
  uint32_t a = dungeon_get_light_color(world, cx & (irlg_width - 1), cy, L);
  uint32_t status = player->stats.status_flags;
  uint32_t u = (uint32_t)L;
  if (status != 0) {
    *blend = 0.75f;
    // The tests run in order and a later status replaces the colour of an earlier one. The first
    // four colours follow the light: at 128, the first gives red 30, green 64 and blue 31.
    if (status & 0x1) a = argb(60 * u / 256, u / 2, 62 * u / 256);
    if (status & 0x2) a = argb(57 * u / 256, 223 * u / 256, 219 * u / 256);
    if (status & 0x4) a = argb(208 * u / 256, 164 * u / 256, 44 * u / 256);
    if (status & 0x8) a = argb(69 * u / 256, 140 * u / 256, 246 * u / 256);
    // Full cyan whatever the light; the comma keeps both assignments under the condition.
    if (status & 0x10) *blend = 0.0f, a = 0xFF00FFFFu;
  }
  // Comes last, so that the flash of a hit shows over any status.
  if (player->flags & player_flag_hurt_flash) *blend = 0.0f, a = 0xFFFFFFFFu;
  return a;
}

uint32_t trail_colour(uint32_t swoosh, int32_t light) {
  uint32_t L = (uint32_t)light;
  // Scales the colour parts by the light; the top byte of the given colour is ignored. Dividing by
  // 256 takes a part of 255 at full light to 254.
  return argb(((swoosh >> 16) & 0xFF) * L / 256, ((swoosh >> 8) & 0xFF) * L / 256, (swoosh & 0xFF) * L / 256);
}

int32_t right_arm_cell(const unit *player) {
  const pcd_data *pcd = pcd_of(player);
  if (pcd->hotbar_selection >= num_hotbar_slots) return 0;
  uint32_t id = pcd->inventory[pcd->hotbar_selection];
  if (id == invalid_id) return 0;
  const unit *item = unit_from_id(id);
  // The item class is checked against the table before it is used as an index; without a usable
  // item the arm is cell 0.
  if (!item || !item_definitions || item->unit_class < 0 || item->unit_class >= num_item_definitions) return 0;
  return item_definitions[item->unit_class].rightarm_index;
}

void draw_recharge_text(const unit *player) {
  // The text stands 2.2 tiles above the head and moves up another 0.3 for each of the two shields,
  // so that it does not cover them: at most 2.8.
  float y = player->position.y - player->height - 2.2f;
  if (player->stats.attribute_flags & attribute_flag_frozen_shield) y -= 0.3f;
  if (player->stats.attribute2_flags & attribute2_flag_shield) y -= 0.3f;
  safestring text;
  safestring_create_from_id(&text, string_recharging);
  worldtext_draw_string(0xFF808080u, &text, 1.0f, player->position.x, y);
}

// Values shared by the layers of one call: a colours the arms and weapons, t the trails, b is the
// blend for both, and view_x the player's x after wrapping for the view.
struct layer_colours {
  uint32_t a, t;
  float b;
  float view_x;
};

// Step 9: the back-hand layers.
void draw_back_hand(unit *player, const layer_colours &k) {
  const pcd_data *pcd = pcd_of(player);
  int ri = race_index(player), hi = handed_index(player);
  vector2d body = body_points[ri][hi], hand = hand_points[ri][hi];
  bool whirl = (player->flags & player_flag_angle_locked) != 0;
  // Behind the body at 0 and in front of the back layer at -0.01.
  float z = -0.005f;
  int32_t frame = pcd->melee_frame;
  if (player->flags & 0x20000) {
    if (whirl) {
      player_draw_rotate_layer(96, player, k.view_x, z, k.t, k.b, body.x, body.y, hand.x, hand.y);
      player_draw_rotate_layer(68, player, k.view_x, z, k.a, k.b, body.x, body.y, hand.x, hand.y);
    } else {
      // The factor -1 moves the back hand against the sideways animation offset, opposite to the
      // front hand. Frame 68 has a trail, added before the weapon itself.
      if (frame == 68) draw_rotate(96, player, k.view_x, z, k.t, k.b, body, hand, -1.0f);
      draw_rotate(frame, player, k.view_x, z, k.a, k.b, body, hand, -1.0f);
    }
  }
  if (player->flags & 0x10000) {
    if (whirl) {
      // While whirling, fixed cells replace the melee frame and turn about a common point. The
      // angle used is the one in the record before draw_front changes it.
      player_draw_rotate_layer(97, player, k.view_x, z, k.t, k.b, whirl_point.x, whirl_point.y, whirl_point.x,
                               whirl_point.y);
      player_draw_rotate_layer(75, player, k.view_x, z, k.a, k.b, whirl_point.x, whirl_point.y, whirl_point.x,
                               whirl_point.y);
    } else {
      if (frame == 75) draw_rotate(97, player, k.view_x, z, k.t, k.b, body, hand, -1.0f);
      if (frame == 78) draw_rotate(96, player, k.view_x, z, k.t, k.b, body, hand, -1.0f);
      draw_rotate(frame, player, k.view_x, z, k.a, k.b, body, hand, -1.0f);
    }
  }
}

// Step 11: the front layers.
void draw_front(unit *player, const layer_colours &k, float left, float top, float right, float bottom) {
  pcd_data *pcd = pcd_of(player);
  int ri = race_index(player), hi = handed_index(player);
  vector2d body = body_points[ri][hi], hand = hand_points[ri][hi];
  bool whirl = (player->flags & player_flag_angle_locked) != 0;
  float f = player_facing(player);
  float z = 0.005f;
  int32_t frame = pcd->melee_frame;
  if (player->flags & 0x200000) {
    player_draw_rotate_layer(right_arm_cell(player), player, k.view_x, z, k.a, k.b, body.x, body.y, hand.x, hand.y);
    // This race holds the weapon with a second arm. Its grip, pixel (12, 22), is turned about (13,
    // 22) by the aim, and the arm then points from its shoulder at (11, 19) to that grip.
    if (ri == 1 && pcd->held_handedness == 2) {
      float a0 = (float)kvt_atan2(pcd->aim_direction.y, pcd->aim_direction.x * f);
      float c0 = (float)kvt_cos(a0), s0 = (float)kvt_sin(a0);
      float px = (12.0f - 13.0f) * c0 - (22.0f - 22.0f) * s0 + 13.0f;
      float py = (22.0f - 22.0f) * c0 + (12.0f - 13.0f) * s0 + 22.0f;
      float sx = px - 11.0f, sy = py - 19.0f;
      // A grip more than 4 pixels away needs the other arm cell. Aiming straight ahead, the grip
      // is at (12, 22), so 1 + 9 = 10 is under 16 and gives cell 70.
      int32_t cell = sx * sx + sy * sy > 16.0f ? 71 : 70;
      draw_rotate_at(cell, player, k.view_x, 0.01f, k.a, k.b, vector2d{11, 19}, vector2d{18, 22},
                     (float)kvt_atan2(sy, sx * f));
    }
  }
  if (player->flags & 0x20000) player_draw_layer(7, player, left, top, right, bottom, z, k.a, k.b);
  if (player->flags & 0x10000) {
    if (whirl) {
      // Points the front weapon half a turn from the whirl angle. The new angle stays in the
      // player record after drawing.
      pcd->wand_angle = pcd->whirlwind_angle + pi_f;
      player_draw_rotate_layer(96, player, k.view_x, z, k.t, k.b, whirl_point.x, whirl_point.y, whirl_point.x,
                               whirl_point.y);
      player_draw_rotate_layer(78, player, k.view_x, z, k.a, k.b, whirl_point.x, whirl_point.y, whirl_point.x,
                               whirl_point.y);
    } else {
      if (frame == 75)
        player_draw_rotate_layer(97, player, k.view_x, z, k.t, k.b, shield_body[ri].x, shield_body[ri].y,
                                 shield_hand[ri].x, shield_hand[ri].y);
      if (frame == 78)
        player_draw_rotate_layer(96, player, k.view_x, z, k.t, k.b, shield_body[ri].x, shield_body[ri].y,
                                 shield_hand[ri].x, shield_hand[ri].y);
      // The front picture lies 8 cells after the back one: frame 75 is drawn here as cell 83.
      player_draw_rotate_layer(frame + 8, player, k.view_x, z, k.a, k.b, shield_body[ri].x, shield_body[ri].y,
                               shield_hand[ri].x, shield_hand[ri].y);
    }
  }
  // Frames below 88 have no grip point, and get_back_arm_angle would report them.
  if ((player->flags & 0x2000) && frame > 87) {
    // get_back_arm_angle leaves the cell alone when a check fails, so it needs a valid start
    // value.
    int32_t cell = 94;
    float angle = get_back_arm_angle(player, twohand_hand[ri], hand, &cell);
    draw_rotate_at(cell, player, k.view_x, z, k.a, k.b, body, hand, angle);
    // Whirling shows cell 93 whatever the frame is, and that cell alone has a trail.
    int32_t weapon = whirl ? 93 : frame;
    if (weapon == 93)
      player_draw_rotate_layer(98, player, k.view_x, z, k.t, k.b, twohand_body[ri].x, twohand_body[ri].y,
                               twohand_hand[ri].x, twohand_hand[ri].y);
    player_draw_rotate_layer(weapon, player, k.view_x, z, k.a, k.b, twohand_body[ri].x, twohand_body[ri].y,
                             twohand_hand[ri].x, twohand_hand[ri].y);
  }
}

}  // namespace

void player_draw_layer(int32_t cell, unit *player, float x0, float y0, float x1, float y1, float z, uint32_t colour,
                       float blend) {
  if (!KVT_ASSERT(player)) return;
  draw_layer(cell, player, x0, y0, x1, y1, z, colour, blend, 1.0f);
}

void player_draw_rotate_layer(int32_t cell, unit *player, float view_x, float z, uint32_t colour, float blend,
                              float body_x, float body_y, float hand_x, float hand_y) {
  if (!KVT_ASSERT(player)) return;
  draw_rotate(cell, player, view_x, z, colour, blend, vector2d{body_x, body_y}, vector2d{hand_x, hand_y}, 1.0f);
}

float get_back_arm_angle(unit *player, vector2d shoulder, vector2d hand, int32_t *out_cell) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(out_cell)) return 0.0f;
  const pcd_data *pcd = pcd_of(player);
  int32_t index = pcd->melee_frame - 88;
  if (!KVT_ASSERT(index >= 0) || !KVT_ASSERT(index <= 5)) return 0.0f;
  float f = player_facing(player);
  // The grip is turned about the weapon's turning point by the aim, as if the player faced right;
  // multiplying x by the facing mirrors the aim in and the result back out. For frame 88 with a
  // human aiming level, grip (15, 25) and hand (13, 22) give 4 + 9 = 13, within 16, so cell 94.
  vector2d g = twohand_grips[index];
  double a0 = kvt_atan2(pcd->aim_direction.y, pcd->aim_direction.x * f);
  float c = (float)kvt_cos(a0), s = (float)kvt_sin(a0);
  float gx = (g.x - shoulder.x) * c - (g.y - shoulder.y) * s + shoulder.x;
  float gy = (g.y - shoulder.y) * c + (g.x - shoulder.x) * s + shoulder.y;
  float dx = gx - hand.x, dy = gy - hand.y;
  *out_cell = dx * dx + dy * dy > 16.0f ? 95 : 94;
  return (float)kvt_atan2(dy, dx * f);
}

void player_create_geometry(unit *player) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT_TEXT(player->model_id != invalid_id, "player->model_id != invalid_id")) return;
  pcd_data *pcd = pcd_of(player);
  // Starts a new picture; without this the vertices of the previous call would be added again.
  num_player_verts = 0;
  int32_t cx = (int32_t)std::floor(player->position.x), cy = (int32_t)std::floor(player->position.y);
  int32_t light = brightness(player, cx, cy);
  if (pcd->recharge_count > 0) draw_recharge_text(player);
  layer_colours k{};
  // Must come before the trail colour, because it lowers the light for a player in shadows.
  k.a = body_colour(player, cx, cy, &light, &k.b);
  k.t = trail_colour(pcd->swoosh_color, light);
  k.view_x = dungeon_wrap_view_x(player->position.x);
  // The picture is 4 by 4 tiles, with the player's position at the middle of its lower edge.
  float left = k.view_x - 2.0f, right = k.view_x + 2.0f, top = player->position.y - 4.0f, bottom = player->position.y;
  if (pcd->sleeping) {
    left += pcd->sleep_offset.x, right += pcd->sleep_offset.x;
    top += pcd->sleep_offset.y, bottom += pcd->sleep_offset.y;
  }
  // The back layer is left out for a dead or sleeping player, and follows the sideways animation
  // by half.
  if (pcd->back_layer_frame != invalid_id && player->stats.hit_points > 0 && !pcd->sleeping)
    draw_layer((int32_t)pcd->back_layer_frame, player, left, top, right, bottom, -0.01f, k.a, k.b, 0.5f);
  draw_back_hand(player, k);
  // A copy, since the swap below must not change the shared cell table.
  player_cell_uv body = cell_uv(unit_anim_sprite_frame(player));
  float facing = pcd->sleeping ? pcd->sleep_angle : player_facing(player);
  // Zero counts as facing left, the same as in the other layers. A sleeping player is mirrored by
  // the sign of its sleep angle instead.
  if (!(facing > 0.0f)) std::swap(body.ul, body.ur);
  add_vertex(left, top, 0.0f, body.ul, body.vt, k.b, k.a);
  add_vertex(left, bottom, 0.0f, body.ul, body.vb, k.b, k.a);
  add_vertex(right, bottom, 0.0f, body.ur, body.vb, k.b, k.a);
  add_vertex(left, top, 0.0f, body.ul, body.vt, k.b, k.a);
  add_vertex(right, bottom, 0.0f, body.ur, body.vb, k.b, k.a);
  add_vertex(right, top, 0.0f, body.ur, body.vt, k.b, k.a);
  // In wisp or bat form the front arms and weapons are not drawn.
  if (!(player->stats.attribute2_flags & (attribute2_flag_wisp | attribute2_flag_bat)))
    draw_front(player, k, left, top, right, bottom);
  if (!KVT_ASSERT(num_player_verts <= max_player_verts)) return;
  // The old vertices go first, so the model holds just what this call built.
  vro_model_reset_vertices(player->model_id);
  vro_model_add_vertices(player->model_id, num_player_verts, player_verts);
}

// ---- the weapon geometry --------------------------------------------------------------------------------

vector2d player_cursor_world_point() {
  if (!game_globals.client) return vector2d{0.0f, 0.0f};
  uint32_t index = game_globals.client->client_id;
  vector3d w{0.0f, 0.0f, 0.0f};
  vro_view_to_world(index, cursor_get_position(index), &w);
  // y is kept between 0 and just under 1952, so that it converts to a row from 0 to 1951; x is
  // passed on without a limit.
  float y = w.y < 0.0f ? 0.0f : (w.y > 1951.9999f ? 1951.9999f : w.y);
  return vector2d{w.x, y};
}

bool player_copy_wand_end(const unit *player, vector2d *position, vector2d *direction, float *angle) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(player->unit_type == unit_type_player)) return false;
  const pcd_data *pcd = pcd_of(player);
  // Copies the stored values without working them out anew. A null output is skipped, and after a
  // failed check the outputs are left untouched.
  if (position) *position = pcd->wand_tip_position;
  if (direction) *direction = pcd->aim_direction;
  if (angle) *angle = pcd->wand_angle;
  return true;
}
