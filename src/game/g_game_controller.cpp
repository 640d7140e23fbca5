// Game controller input of the game mode: the per-step stick and trigger processing of the
// current client, the interface pointer of left-stick mode 4 and the cursor recentring.
//
// Every reading comes from the client's stored controller state (the steps the input layer
// delivered, recorded and exchanged), never from the open device, so a replay or the other machine
// of a session sees the same walk, aim and pointer.
#include "game/g_game_controller.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "gfx/vro_view.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "ui/g_ui_core.h"
#include "units/g_client.h"
#include "units/g_units.h"

// Turns the stored stick and trigger steps into walk flags, a cursor position and item use for the
// current client. process_controller_axis runs the left stick first, which may change the left
// mode, then the right stick, which reads that mode and may move the cursor again, and the trigger
// last. The right mode set in one step decides in the next whether a resting left stick pulls the
// cursor back to the player. The digging and tilling aims persist between steps, so the target
// stays beside a moving player after the stick is released.
KVT_STATE vector2d left_stick_vector;
KVT_STATE vector2d right_stick_vector;
KVT_STATE vector2d last_dig_vector;
KVT_STATE float last_till_direction;

namespace {

constexpr uint32_t key_flag_right_trigger = 0x200;  // the right trigger held (its memory)
constexpr int32_t action_mode_digging = 4;
constexpr int32_t action_mode_tilling = 5;
constexpr float till_threshold = 0.35f;
constexpr int32_t stick_far_step = 15;       // a stored step from 15 up lies beyond +-30000
constexpr int32_t pointer_step_pixels = 10;  // a full push moves the pointer 10 pixels a step

// A stored stick step (the axis value's bucket) as the axis value it stands for: the bucket's
// lower edge, 0 for the dead zone.
int32_t step_to_axis_value(int32_t step) {
  if (step == 0) return 0;
  // The size is built from the absolute step and the sign put back afterwards, so equal pushes to
  // either side give exactly opposite values.
  const int32_t magnitude = controller_dead_zone + controller_axis_step * (step < 0 ? -step : step);
  return step < 0 ? -magnitude : magnitude;
}

// One stored stick step as the adjusted component -1..1.
float step_to_component(int32_t step) {
  const int32_t value = step_to_axis_value(step);
  if (value == 0) return 0.0f;
  const float range = 32768.0f - (float)controller_dead_zone;
  // The dead zone is subtracted again, so the component grows from near 0 instead of jumping at
  // the dead zone's edge. Each axis is scaled on its own, so a diagonal can be longer than 1:
  // (0.9, 0.9) has a length of about 1.27.
  const float c = (float)((value < 0 ? -value : value) - controller_dead_zone) / range;
  return value < 0 ? -c : c;
}

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

// The stored left stick: 2 pushed far, 1 out of the dead zone, 0 at rest.
int32_t stored_left_stick(vector2d *out) {
  const int32_t sx = controller_get_axis(controller_axis_left_x), sy = controller_get_axis(controller_axis_left_y);
  *out = vector2d{step_to_component(sx), step_to_component(sy)};
  // The result is handed to controller_set_left_mode as the mode itself, so 0, 1 and 2 must stay
  // equal to the rest, aiming and pushed-far modes. One axis at step 15 is enough for 2; steps
  // (14, 14) still give 1.
  if (magnitude(sx) >= stick_far_step || magnitude(sy) >= stick_far_step) return 2;
  if (sx != 0 || sy != 0) return 1;
  return 0;
}

// The stored right stick; true when out of the dead zone.
bool stored_right_stick(vector2d *out) {
  const int32_t sx = controller_get_axis(controller_axis_right_x), sy = controller_get_axis(controller_axis_right_y);
  *out = vector2d{step_to_component(sx), step_to_component(sy)};
  return sx != 0 || sy != 0;
}

// Two views share the screen side by side: 1920 pixels give each 960. The pointer's limits and the
// recentring use this width.
int32_t view_width() { return num_views == 2 ? screen_size.x >> 1 : screen_size.x; }

// Projects a world point at depth 0 into the view of the current client, which must be set.
vector2d view_point(float wx, float wy) {
  const vector3d world{wx, wy, 0.0f};
  vector2d screen{};
  vro_world_to_view(game_globals.client->client_id, &world, &screen);
  return screen;
}

// Rounds through floor(x + 0.5), which also works left of zero: -1.4 becomes -1 and -1.6 becomes
// -2. The point is not limited to the screen here.
void cursor_to(vector2d p) { cursor_set_position((int)std::floor(p.x + 0.5f), (int)std::floor(p.y + 0.5f)); }

// The -1 of a unit without pcd matches neither digging nor tilling, so callers fall through to
// their general aiming.
int32_t action_mode_of(unit *player) {
  const pcd_data *pcd = player_get_pcd(player);
  return pcd ? pcd->action_mode : -1;
}

// y grows downwards from head to feet and position.y is the lower edge, so position.y 100 with
// height 4 gives a middle of 98.
vector2d middle_of(const unit *player) {
  return vector2d{player->position.x, player->position.y - player->height * 0.5f};
}

void set_focus(button_definition_data *button) {
  ui_core_data &c = ui_core[ui_core_get_client_id()];
  // Setting the same button twice must not touch the memory, or the previous button would be
  // overwritten with the current one. A null focus is stored like any other, which keeps the last
  // real button for the d-pad to return to.
  if (button == c.game_ui_controller_button) return;
  c.previous_controller_button = c.game_ui_controller_button;
  c.game_ui_controller_button = button;
}

// The pointer of left-stick mode 4.
void update_left_stick_cursor() {
  const int32_t id = game_globals.client->controller_id;
  int32_t ax = 0, ay = 0;
  // A failed check leaves both axes at 0, and the step goes on as if the stick were at rest.
  if (KVT_ASSERT_TEXT(id != -1, "id != invalid_id") &&
      KVT_ASSERT_TEXT(id >= 0 && id < max_num_controllers, "id < max_num_controllers")) {
    ax = step_to_axis_value(controller_get_axis(controller_axis_left_x));
    ay = step_to_axis_value(controller_get_axis(controller_axis_left_y));
  }
  const uint32_t ci = game_globals.client->client_id;
  const ivector2d cur = cursor_get_position(ci);
  ui_core_data &c = ui_core[ui_core_get_client_id()];
  if (ax != 0 || ay != 0) {
    const int32_t margin = (int32_t)std::floor(2.0f * controller_cursor_margin[0] + 0.5f);
    // An axis value of 16384 is half of full scale and moves the pointer 5 pixels: from 100 to
    // 105, or to 95 for -16384.
    int32_t x = (int32_t)std::floor((float)cur.x + (float)pointer_step_pixels * (float)ax / 32768.0f + 0.5f);
    int32_t y = (int32_t)std::floor((float)cur.y + (float)pointer_step_pixels * (float)ay / 32768.0f + 0.5f);
    const int32_t w = view_width(), h = screen_size.y;
    if (x < 0) x = 0;
    // The margin of 28 pixels applies to the right and bottom edges; left and top stop at 0. In a
    // 1280 wide view the largest x is 1251.
    if (x >= w - margin) x = w - margin - 1;
    if (y < 0) y = 0;
    if (y >= h - margin) y = h - margin - 1;
    cursor_set_position(x, y);
    // The button under the pointer is looked up for the new position, so the refresh has to come
    // before the focus is set.
    ui_core_refresh_mouse();
    set_focus(ui_core_get_mouse_over_button());
    return;
  }
  // A stick at rest over a button makes it the focus and ends the step, so no window is searched
  // for a button to snap to.
  if (button_definition_data *under = ui_core_get_mouse_over_button()) {
    set_focus(under);
    ui_core_button_set_controller_pos(under);
    ui_core_refresh_mouse();
    return;
  }
  if (c.first_window == -1) return;
  const int32_t over = c.mouse_over_window;
  // The window under the pointer gets the first try; a successful snap there keeps the other
  // windows from pulling the pointer away.
  if (over >= 0 && over < max_windows && snapto_button_in_window(over, cur.x, cur.y)) {
    ui_core_refresh_mouse();
    button_definition_data *now = ui_core_get_mouse_over_button();
    set_focus(now);
    if (now) ui_core_button_set_controller_pos(now);
    return;
  }
  // Every other window, newest first; the oldest within reach moves the pointer last.
  int32_t guard = 0;
  // Each window is tried from the same starting point cur, whatever an earlier one did. The guard
  // ends the walk after max_windows entries even if the links form a ring.
  for (int32_t w = c.first_window; w >= 0 && w < max_windows && guard < max_windows;
       w = c.ui_windows[w].next_window, guard++) {
    if (w == over || !c.ui_windows[w].used) continue;
    snapto_button_in_window(w, cur.x, cur.y);
  }
}

void update_left_stick() {
  // Cleared before the early returns, so the vector is (0, 0) while the stick drives the
  // interface.
  left_stick_vector = vector2d{0.0f, 0.0f};
  int32_t left_mode = 0, right_mode = 0;
  controller_get_modes(&left_mode, &right_mode);
  if (left_mode == left_mode_invalid || left_mode == left_mode_interface_steps) return;
  if (left_mode == left_mode_interface_pointer) {
    update_left_stick_cursor();
    return;
  }
  const int32_t r = stored_left_stick(&left_stick_vector);
  // The mode is renewed before any player check, because process_controller_axis and
  // update_right_stick read it later in the same step.
  controller_set_left_mode(r);
  unit *player = unit_from_id(game_globals.client->player_id);
  if (r != 0) {
    if (!KVT_ASSERT_TEXT(player, "player")) return;
    // While placing, the right stick owns the cursor. The left vector and mode are already set, so
    // walking still works.
    if (player_is_any_placing(player)) return;
    const float vx = left_stick_vector.x, vy = left_stick_vector.y;
    const int32_t mode = action_mode_of(player);
    if (mode == action_mode_digging) {
      // Kept for the resting branch below, which holds the cursor at this offset. A full push to
      // the right aims 6 world units from the player's middle.
      last_dig_vector = left_stick_vector;
      cursor_to(view_point(player->position.x + 6.0f * vx, player->position.y - 0.5f * player->height + 6.0f * vy));
    } else if (mode == action_mode_tilling) {
      // A sideways push under 0.35 aims straight below the player: 0.3 gives 0, 0.5 gives 1 and
      // -0.5 gives -1. The target lies half a unit under position.y.
      const float d = vx >= till_threshold ? 1.0f : vx <= -till_threshold ? -1.0f : 0.0f;
      last_till_direction = d;
      cursor_to(view_point(player->position.x + d, player->position.y + 0.5f));
    } else {
      const vector2d m = middle_of(player);
      const vector2d p = view_point(m.x, m.y);
      // The aim is a screen distance here, 40 percent of the screen height: 432 pixels at 1080 for
      // a full push. It is added after the projection.
      const float k = (float)screen_size.y * 0.4f;
      cursor_to(vector2d{p.x + k * vx, p.y + k * vy});
    }
    return;
  }
  // At rest a missing player ends the step quietly; a pushed stick asserts instead.
  if (!player) return;
  const int32_t mode = action_mode_of(player);
  // The stored aims are projected anew in each resting step, because the player may still be
  // moving. In other action modes the cursor follows the player only if the right stick was at
  // rest in the previous step, so that placing and skill aims are left alone.
  if (mode == action_mode_digging)
    cursor_to(view_point(player->position.x + 6.0f * last_dig_vector.x,
                         player->position.y - 0.5f * player->height + 6.0f * last_dig_vector.y));
  else if (mode == action_mode_tilling)
    cursor_to(view_point(player->position.x + last_till_direction, player->position.y + 0.5f));
  else if (right_mode == right_mode_rest)
    cursor_to(view_point(player->position.x + player->forces.x, player->position.y - 0.5f * player->height));
}

// The reach of the right-stick placing offset: 5.5 for a block, 22 for a blueprint, 15 otherwise.
float player_get_placing_distance(unit *player) {
  const pcd_data *pcd = player_get_pcd(player);
  uint32_t item = invalid_id;
  // An item held on the mouse goes before the selected hotbar slot.
  if (pcd && pcd->mouse_item_active && pcd->mouse_item_id != invalid_id)
    item = pcd->mouse_item_id;
  else if (pcd && pcd->hotbar_selection < (uint32_t)num_hotbar_slots)
    item = pcd->inventory[pcd->hotbar_selection];
  // Without an item the reach is 0, and limit_length then shrinks the offset to the player's
  // middle.
  if (!KVT_ASSERT_TEXT(item != invalid_id, "item_id != invalid_id")) return 0.0f;
  if (item_is_block(item)) return 5.5f;
  if (item_is_blueprint(item)) return 22.0f;
  return 15.0f;
}

void limit_length(vector2d *v, float d) {
  const float sq = v->x * v->x + v->y * v->y;
  if (sq <= d * d) return;
  // Scaling both components keeps the direction: (6, 8) with limit 5 has length 10, so the factor
  // 0.5 gives (3, 4).
  const float s = sq > 0.0f ? d / std::sqrt(sq) : 0.0f;
  v->x *= s;
  v->y *= s;
}

void update_right_stick() {
  int32_t left_mode = 0;
  controller_get_modes(&left_mode, nullptr);
  if (left_mode == left_mode_invalid || left_mode == left_mode_interface_steps ||
      left_mode == left_mode_interface_pointer)
    return;
  unit *player = unit_from_id(game_globals.client->player_id);
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  vector2d v{};
  const bool r = stored_right_stick(&v);
  const bool placing = player_is_any_placing(player);
  const vector2d m = middle_of(player);
  if (placing) {
    if (r) {
      // The offset adds up over the steps instead of following the stick: a full push adds 0.2
      // units a step, so the 5.5 reach of a block takes 28 steps. Releasing the stick keeps the
      // offset.
      right_stick_vector.x += 0.2f * v.x;
      right_stick_vector.y += 0.2f * v.y;
      limit_length(&right_stick_vector, player_get_placing_distance(player));
      cursor_to(view_point(m.x + right_stick_vector.x, m.y + right_stick_vector.y));
    }
    controller_set_right_mode(right_mode_placing);
    return;
  }
  if (!r) {
    // Skill targeting keeps its own mode when the stick is released, since the rest mode would let
    // the left stick pull the cursor back. Otherwise the placing offset is cleared, so the next
    // placing starts at the player's middle.
    if (skill_targeting_active) {
      controller_set_right_mode(right_mode_skill_targeting);
    } else {
      controller_set_right_mode(right_mode_rest);
      right_stick_vector = vector2d{0.0f, 0.0f};
    }
    return;
  }
  const int32_t mode = action_mode_of(player);
  if (mode == action_mode_digging) {
    // This runs after the left stick and so replaces the cursor position it chose in the same
    // step.
    cursor_to(view_point(player->position.x + 6.0f * v.x, player->position.y - 0.5f * player->height + 6.0f * v.y));
    controller_set_right_mode(right_mode_digging_aim);
  } else if (mode == action_mode_tilling) {
    const float d = v.x >= till_threshold ? 1.0f : v.x <= -till_threshold ? -1.0f : 0.0f;
    last_till_direction = d;
    cursor_to(view_point(player->position.x + d, player->position.y + 0.5f));
    controller_set_right_mode(right_mode_tilling_aim);
  } else if (skill_targeting_active) {
    // Adds up like the placing offset, at 0.4 units a step and up to 20 units from the player's
    // middle.
    skill_target_cursor.x += 0.4f * v.x;
    skill_target_cursor.y += 0.4f * v.y;
    limit_length(&skill_target_cursor, 20.0f);
    const vector2d p = view_point(m.x + skill_target_cursor.x, m.y + skill_target_cursor.y);
    int32_t y = (int32_t)std::floor(p.y + 0.5f);
    // The height is limited to the upper nine tenths of the screen, 972 of 1080 pixels. The limit
    // applies to the cursor and leaves skill_target_cursor unchanged.
    const int32_t y_max = 9 * screen_size.y / 10;
    if (y < 0) y = 0;
    if (y > y_max) y = y_max;
    cursor_set_position((int)std::floor(p.x + 0.5f), y);
    controller_set_right_mode(right_mode_skill_targeting);
  } else {
    controller_set_right_mode(right_mode_free_aim);
    const vector2d p = view_point(m.x, m.y);
    // Half the left stick's distance: 216 pixels at 1080 for a full push.
    const float k = (float)screen_size.y * 0.2f;
    cursor_to(vector2d{p.x + k * v.x, p.y + k * v.y});
  }
}

// The right trigger's pull: an instant item of the selected hotbar slot, else seeds, else the
// left button.
void player_use_instant_hotbar() {
  unit *player = unit_from_id(game_globals.client->player_id);
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (pcd && pcd->hotbar_selection < (uint32_t)num_hotbar_slots) {
    const uint32_t slot = pcd->hotbar_selection;
    const uint32_t item = pcd->inventory[slot];
    // An instant item uses up the pull even when its use fails, so no left click follows from it.
    if (item != invalid_id && item_can_instant_use(item)) {
      if (player_use_instant_item(player, item)) {
        // The slot index was read before the use, so the same slot is emptied even if the
        // selection has changed since.
        pcd->inventory[slot] = invalid_id;
        player_finished_item_placing(player, false);
      }
      return;
    }
  }
  if (!player_operate_hotbar_seeds(true)) player_start_left_button();
}

}  // namespace

void process_controller_axis() {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  if (!controller_is_active()) return;
  client_data *c = game_globals.client;
  update_left_stick();
  // Read again, because update_left_stick may just have replaced the mode.
  int32_t left_mode = 0;
  controller_get_modes(&left_mode, nullptr);
  // The aiming mode is left out on purpose of the flags: a light push starts no walk, and a walk
  // begun by a far push goes on until the stick rests.
  if (left_mode == left_mode_rest || left_mode == left_mode_pushed_far) {
    uint16_t flags = c->key_flags & (uint16_t) ~(key_flag_left | key_flag_right | key_flag_crouch);
    if (left_stick_vector.x < 0.0f) flags |= key_flag_left;
    if (left_stick_vector.x > 0.0f) flags |= key_flag_right;
    // Walking goes before crouching, so any sideways step suppresses the crouch: steps (1, 15)
    // walk right.
    if (left_stick_vector.y > 0.0f && !(flags & (key_flag_left | key_flag_right))) flags |= key_flag_crouch;
    c->key_flags = flags;
  }
  update_right_stick();
  // The flag still holds the previous step's trigger here, and comparing it with the new reading
  // finds the pull and the release. It must be read before it is rewritten below.
  const bool was_held = (c->key_flags & key_flag_right_trigger) != 0;
  const bool held = controller_get_axis(controller_axis_right_trigger) != 0;
  if (held)
    c->key_flags |= key_flag_right_trigger;
  else
    c->key_flags &= (uint16_t) ~(key_flag_right_trigger | key_flag_repeat_planting | key_flag_rapid_harvest);
  if (held && !was_held) player_use_instant_hotbar();
  if (!held && was_held) player_end_left_button();
}

void game_controller_center_cursor() {
  if (!controller_is_active()) return;
  right_stick_vector = vector2d{0.0f, 0.0f};
  int32_t left_mode = 0;
  controller_get_modes(&left_mode, nullptr);
  // In the interface modes the cursor stays where it is, though the placing offset has been
  // cleared.
  if (left_mode == left_mode_rest || left_mode == left_mode_aiming || left_mode == left_mode_pushed_far)
    cursor_set_position(view_width() / 2, screen_size.y / 2);
}

void game_set_planting_keyflag() {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  game_globals.client->key_flags |= key_flag_repeat_planting;
}

void game_set_rapid_harvest_keyflag() {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  game_globals.client->key_flags |= key_flag_rapid_harvest;
}
