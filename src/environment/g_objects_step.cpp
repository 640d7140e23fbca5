// World objects: the per-step update, the growth test and the falls of objects that lost their
// support.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/objects_local.h"
#include "items/g_items_affix.h"
#include "player/g_player.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_storage.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

namespace {

// Advances the active objects each step and turns objects that lose their support into dropped
// items. objects_process handles units in view and tries to move the rest to the inactive list;
// those that cannot go are handled too. object_process then runs whichever behaviours the record's
// flags ask for, such as swaying, toppling, rotting or the homestone aura. The seen flag drives
// emitters and map icons and is cleared at the end of each step, so it must be set anew every
// time.
constexpr float two_pi = 6.283185f;
// The map icons: 9 x 9 palette indexes (0 transparent), row by row, and their palettes (entry k
// is the colour of index k).
// clang-format off
constexpr uint8_t boss_door_icon[81] = {
  1, 1, 1, 1, 1, 1, 1, 1, 1,
  1, 2, 2, 2, 2, 2, 2, 2, 1,
  1, 2, 2, 3, 3, 3, 2, 2, 1,
  1, 2, 2, 3, 3, 3, 2, 2, 1,
  1, 2, 2, 3, 3, 3, 2, 2, 1,
  1, 2, 2, 3, 3, 3, 2, 2, 1,
  1, 2, 2, 3, 3, 3, 2, 2, 1,
  1, 2, 2, 2, 2, 2, 2, 2, 1,
  1, 1, 1, 1, 1, 1, 1, 1, 1,
};
constexpr uint8_t portal_icon[81] = {
  1, 1, 0, 1, 1, 1, 0, 1, 1,
  1, 1, 1, 2, 2, 2, 1, 1, 1,
  0, 1, 2, 2, 2, 2, 2, 1, 0,
  1, 2, 2, 2, 1, 2, 2, 2, 1,
  1, 2, 2, 1, 2, 1, 2, 2, 1,
  1, 2, 2, 2, 1, 2, 2, 2, 1,
  0, 1, 2, 2, 2, 2, 2, 1, 0,
  1, 1, 1, 2, 2, 2, 1, 1, 1,
  1, 1, 0, 1, 1, 1, 0, 1, 1,
};
// clang-format on
constexpr uint32_t boss_door_palette[5] = {0, 0xFF383838u, 0xFF000000u, 0xFFCC0000u, 0xFFFFFFFFu};
// The portal icon uses indexes 0 to 2, so the last two entries are never looked up.
constexpr uint32_t portal_palette[5] = {0, 0xFFA843EFu, 0xFF350651u, 0, 0};

// Swings the object on a sine wave scaled by its horizontal force, losing a quarter of the
// amplitude with each full turn.
void sway_step(ocd *d, const unit *object) {
  d->sway_phase += d->sway_phase_step;
  d->sway_counter--;
  if (d->sway_phase > two_pi) {
    d->sway_counter = d->sway_period;
    d->sway_phase -= two_pi;
    d->sway_amplitude *= 0.75f;
    // From 0.02 the amplitude goes to 0.015, 0.01125 and 0.0084, so the third turn ends the sway.
    // The offset is zeroed so the object does not freeze at a tilt.
    if (d->sway_amplitude < 0.01f) {
      d->object_flags &= ~swaying;
      d->sway_offset = 0.0f;
      return;
    }
  }
  d->sway_offset = d->sway_amplitude * kvt_sinf(d->sway_phase) * object->forces.x;
}

void leave_stump_mounds(unit *stump) {
  // Flags, world and position are copied before the delete, since the new objects are made from
  // them.
  const uint32_t flags = object_ocd(stump)->object_flags;
  const uint32_t w = stump->world_id;
  const vector2d p = stump->position;
  object_delete(stump);
  if (stump->unit_class != 126) {
    object_create(w, &p, object_type_stump, 0);
    return;
  }
  if (flags & mound_72) object_create(w, &p, 72, 0);
  if (flags & mound_152) object_create(w, &p, 152, 0);
  if (flags & mound_153) object_create(w, &p, 153, 0);
}

// Lays one item in each of n columns, starting next to the base and going the way the top fell.
void drop_timber(unit *top, float speed) {
  const object_definition_data &row = object_definitions[top->unit_class];
  const int32_t d = speed >= 0.0f ? 1 : -1;
  int32_t x = (int32_t)floorf(top->position.x);
  const int32_t y0 = (int32_t)floorf(top->position.y);
  int32_t n = row.interact_quantity;
  // The survival flag adds half again, rounded down: 5 becomes 7. Class 124 gets no bonus.
  if (top->unit_class != 124 && objects_player() && (player_get_survival_flags(2) & 0x10000)) n += n / 2;
  for (int32_t i = 0; i < n; i++) {
    // The mask wraps the column round the world's edge in both directions, which works only while
    // irlg_width is a power of two.
    x = (x + d) & (irlg_width - 1);
    int32_t y = top->unit_class == 124 ? y0 - 6 : y0 - 10;
    // Both walks end at the world's rows: row 2 upwards, the last row downwards.
    if (y >= 3)
      while (y > 2 && dungeon_location_is_solid(top->world_id, x, y)) y--;
    while (y < object_last_row && !dungeon_location_is_solid(top->world_id, x, y)) y++;
    const vector2d at{(float)x + 0.5f, (float)y - 0.0001f};
    if (row.interact_item != -1) objects_drop_new_item(top->world_id, row.interact_item, 0, &at);
    // Each random number is drawn in its own statement, which fixes the order of the draws. With
    // r1 at 5000 the dust appears at x + 0.5.
    const int32_t r1 = KVT_RAND();
    const vector2d dust_at{(float)x + 0.4f + (float)(r1 % 10000) / 10000.0f * 0.2f, (float)y - 0.0001f};
    const int32_t r2 = KVT_RAND();
    dust(top->world_id, &dust_at, r2 % 5 + 3, 0xFF808080u, false, 120);
  }
}

void timber_step(unit *top, ocd *d) {
  // The fall gains 2.5 percent per step until the speed reaches 0.05 in size. A speed of zero
  // would never grow, so the starting push must not be zero; its sign sets the direction.
  if (fabsf(d->timber_speed) < 0.05f) d->timber_speed *= 1.025f;
  d->timber_angle += d->timber_speed;
  if (d->timber_angle < 0.0f) d->timber_angle += two_pi;
  if (d->timber_angle > two_pi) d->timber_angle -= two_pi;
  // Angle 0 points straight up, because y grows downwards, and positive angles lean towards larger
  // x. The timber lands when a ray of length 13 along it hits something.
  const vector2d dir{kvt_sinf(d->timber_angle), -kvt_cosf(d->timber_angle)};
  collision_result cr{};
  dungeon_fast_ray_collide(top->world_id, &top->position, &dir, 13.0f, &cr);
  if (!cr.result) return;
  // The top is still read after this call for its class, world and position, so object_delete must
  // leave those in place.
  object_delete(top);
  // The stump may have gone while the top was falling, hence the checks before it is replaced.
  unit *stump = d->timber_base_id == invalid_id ? nullptr : unit_from_id(d->timber_base_id);
  if (stump && object_is_valid(stump) && !(stump->flags & unit_flag_delete)) leave_stump_mounds(stump);
  drop_timber(top, d->timber_speed);
  channel_play(sound_portal_close, 1.0f);
  objects_shake(top, 0.5f, 15, 0.033333335f);
}

void rot_step(unit *object, ocd *d) {
  // Nothing rots in season 3. Otherwise the timer drops once every 60 ticks, so a timer of 5 lasts
  // about 300.
  if (current_season == 3 || game_tick_count % 60 != 0) return;
  if (--d->object_timer > 0) return;
  if (is_perennial(object->unit_class)) {
    // Copied before the replacement attempt, which may alter the record; the mounds are left only
    // if that attempt fails.
    const uint32_t flags = d->object_flags;
    if (spawn_object_replacement(object)) return;
    if (flags & mound_152) object_create(object->world_id, &object->position, 152, 0);
    if (flags & mound_153) object_create(object->world_id, &object->position, 153, 0);
    return;
  }
  const int32_t item = object_definitions[object->unit_class].interact_item;
  // Values 0 to 24 out of 100 pass, a one in four chance.
  if (item != -1 && KVT_RAND() % 100 <= 24)
    objects_drop_new_item(object->world_id, item, player_get_survival_rank(), &object->position);
  object_delete(object);
}

// Column distance the short way round a world 512 wide: a at 510 and b at 2 give 508, which
// becomes -4.
int32_t wrapped_dx(float a, float b) {
  int32_t dx = (int32_t)floorf(a - b);
  if (dx < -256)
    dx = (int32_t)floorf(a + 512.0f - b);
  else if (dx > 256)
    dx = (int32_t)floorf(a - 512.0f - b);
  return dx;
}

// Gives or takes the aura buff by comparing where the player is with whether the buff is present,
// so repeated tests neither stack nor remove it twice. A player who is dead, in another world or
// below the surface rows counts as outside.
void aura_test(unit *stone) {
  unit *player = objects_player();
  if (!player) return;
  const int32_t buff = objects_aura_buff();
  const uint32_t have = unit_find_buffdebuff_type(player, buff);
  bool inside = false;
  if (player->stats.hit_points > 0 && player->world_id == stone->world_id && player->position.y < 320.0f) {
    const int32_t dy = (int32_t)floorf(player->position.y - stone->position.y);
    const int32_t dx = wrapped_dx(player->position.x, stone->position.x);
    // The area is a square, not a circle. Because of floorf, a difference of 30.9 is inside while
    // -30.5 becomes -31 and is outside.
    inside = dy * dy <= 900 && dx * dx <= 900;
  }
  if (inside && have == invalid_id) unit_buffdebuff_add(player, buff, 0, invalid_id);
  if (!inside && have != invalid_id) unit_remove_buffdebuff(player, have, true);
}

void homestone_step(unit *stone) {
  if (!KVT_ASSERT(stone->unit_class == object_class_homestone) || game_tick_count % 60 != 0) return;
  for (client_data &c : client) {
    if (c.player_id == invalid_id || c.client_id >= max_clients) continue;
    // aura_test takes no client argument, so it must run while this scope is alive to reach the
    // right player.
    client_scope scope(&c);
    aura_test(stone);
  }
}

void run_emitters(unit *object, bool run) {
  for (uint32_t id : object->emitter_ids)
    if (id != invalid_id) run ? emitter_activate(id) : emitter_deactivate(id);
}

// An object that is just being placed has its selection cleared instead of falling; true tells the
// caller to stop there.
bool clears_placing(unit *object) {
  if (objects_placing_id() != object->id) return false;
  dungeon_clear_all_selected();
  return true;
}

// Empties a falling container through the same operate functions that open it. The object must
// still exist here, so object_fall calls this before deleting it.
void spill_contents(unit *object) {
  switch (object->unit_class) {
    case 74:
      operate_chest(object, false);
      break;
    case 76:
      operate_rare_chest(object, false);
      break;
    case 97:
    case 98:
    case 99:
      operate_crystal_vein(object);
      break;
    case 100:
    case 101:
      operate_gold_pile(object);
      break;
    case 102:
      operate_object_spawn_item(object);
      break;
    case 103:
      operate_seed_bag(object);
      break;
    case 105:
      operate_rune_stone(object, false);
      break;
    case 106:
      operate_runeword_chest(object, false);
      break;
    default:
      break;
  }
}

// Names the classes that stay put when object_fall is called with any_class set. The assert only
// reports an unexpected class; one above 182 still falls.
bool falls_with_any_class(int32_t c) {
  if (c == 0 || c == 2 || c == 3 || c == 4 || c == 35 || c == 78 || c == 79 || (c >= 178 && c <= 182)) return false;
  KVT_ASSERT(c <= 182);
  return true;
}

}  // namespace

void objects_process() {
  unit *u = object_active_list;
  for (int32_t steps = 0; u && KVT_ASSERT(steps < max_units); steps++) {
    // Read first, because the unit may be deleted or moved to the other list below.
    unit *next = u->type_next;
    if (!KVT_ASSERT(u->flags & unit_flag_active_list)) return;
    const bool in_view = (u->flags & unit_flag_in_view) != 0;
    if (in_view || !object_deactivate(u)) object_process(u);
    // The view flag lasts one step; unless it is set again, the next step tries to deactivate the
    // object.
    u->flags &= ~unit_flag_in_view;
    u = next;
  }
  int32_t steps = 0;
  // Inactive objects never reach object_process, so their seen flag is cleared here.
  for (unit *r = object_inactive_list; r && KVT_ASSERT(steps < max_units); r = r->type_next, steps++)
    object_ocd(r)->object_flags &= ~seen;
}

bool object_is_nearby(const unit *object, int32_t looking_for_class) {
  if (!KVT_ASSERT(object_definitions && looking_for_class >= 0 && looking_for_class < num_object_definitions))
    return false;
  if (!object || (object->flags & unit_flag_delete)) return false;
  // Class 36 also answers a search for class 5, but not the other way round.
  return object->unit_class == looking_for_class || (looking_for_class == 5 && object->unit_class == 36);
}

void platform_remove(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return;
  dungeon_remove_platform(object->world_id, (int32_t)floorf(object->position.x) & (irlg_width - 1),
                          (int32_t)floorf(object->position.y));
}

// Picks class 6, 7 or 8: a value of 7 leaves remainder 1 and gives class 7.
// object_should_town_save leaves these classes out.
void spawn_surface_object_kind(uint32_t value, const vector2d *position) {
  object_create(0, position, 6 + (int32_t)(value % 3), 0);
}

// Returns false and changes nothing for a class that must stay active or an object marked deleted.
// Emitters are stopped here because object_process will no longer do it.
bool object_deactivate(unit *object) {
  const object_definition_data *row = object_row(object);
  if (!row || !row->can_deactivate || (object->flags & unit_flag_delete)) return false;
  object_remove_active_list(object);
  object_add_inactive_list(object);
  run_emitters(object, false);
  return true;
}

void object_process(unit *object) {
  ocd *d = object_ocd(object);
  if (!d || !object_row(object)) return;
  if (d->object_flags) {
    if (d->object_flags & swaying) sway_step(d, object);
    if (d->object_flags & object_flag_timber) timber_step(object, d);
    // Nearness is forgotten each step, so object_set_nearby_state has to be called again for every
    // client still near.
    if (d->object_flags & checks_nearby)
      for (uint32_t &f : object->client_flags) f &= ~client_flag_near;
    if (d->object_flags & object_flag_rot) rot_step(object, d);
    // Timed objects share object_timer with rotting ones but count every step, not every 60 ticks.
    if ((d->object_flags & timed) && --d->object_timer <= 0) {
      if (object->unit_class == object_type_bank) ui_banker_close();
      object_delete(object);
    }
    if (d->object_flags & homestone_aura) homestone_step(object);
    if (d->object_flags & animated) unit_animate(object);
  }
  run_emitters(object, (d->object_flags & seen) != 0);
  if ((object->unit_class == object_type_boss_door || object->unit_class == object_type_secret_portal) &&
      d->map_icon_placed == 0 && (d->object_flags & seen))
    object_put_icon_on_map(object);
  // Cleared last, since the emitters and the map icon above depend on it.
  d->object_flags &= ~seen;
}

// The icon is marked as placed only on success, so a failed attempt is repeated the next time the
// object is seen.
void object_put_icon_on_map(unit *object) {
  const bool boss = object->unit_class == object_type_boss_door;
  if (permanent_map_icon(object->world_id, (int32_t)floorf(object->position.x), (int32_t)floorf(object->position.y),
                         boss ? boss_door_icon : portal_icon, boss ? boss_door_palette : portal_palette))
    object_ocd(object)->map_icon_placed = 1;
}

// Draws again only icons that were placed before; first placement belongs to object_process.
void check_map_drawing(unit *object) {
  const ocd *d = object_ocd(object);
  if (!d) return;
  if ((object->unit_class == object_type_boss_door || object->unit_class == object_type_secret_portal) &&
      d->map_icon_placed == 1)
    object_put_icon_on_map(object);
}

void object_test_grow(unit *object) {
  if (!KVT_ASSERT_TEXT(object && object->unit_type == unit_type_object, "object->unit_type == unit_type_object"))
    return;
  ocd *d = object_ocd(object);
  if (!(d->object_flags & growing)) return;
  // A growing object becomes grown, the state object_test_blossom requires.
  d->object_flags = (d->object_flags & ~growing) | grown;
}

bool object_test_blossom(unit *object) {
  const ocd *d = object_ocd(object);
  if (!d || !object_row(object)) return false;
  if ((d->object_flags & (grown | object_flag_in_world)) != (grown | object_flag_in_world)) return false;
  // Worked out before the object is replaced. It tells whether a planted object of growth rate 1
  // was ready, not whether the replacement happened.
  const bool result = (d->object_flags & planted) && object_definitions[object->unit_class].growth_rate == 1;
  const int32_t c = object->unit_class;
  vector2d at = object->position;
  if (c == 9 || c == 17) {
    spawn_object_type_replacement(object, KVT_RAND() % 100 >= 50 ? 18 : 10);
  } else if (c == 10 || c == 18) {
    // The larger form needs free space above. If the box is blocked, the object keeps its grown
    // flag and can try again on a later call.
    at.y -= 3.0f;
    if (!dungeon_test_box_area(object->world_id, &at, 5.0f, 3.0f, dbits_collide)) spawn_object_replacement(object);
  } else if (c == 11 || c == 19) {
    at.y -= 7.0f;
    if (!dungeon_test_box_area(object->world_id, &at, 7.0f, 5.0f, dbits_collide)) spawn_object_replacement(object);
  } else if (c == 112) {
    constexpr int32_t by_quality[5] = {113, 114, 115, 129, 130};
    const int32_t q = item_roll_quality();
    // Quality 1 to 4 picks from the table, so 3 gives class 129; anything else gives 113.
    spawn_object_type_replacement(object, q >= 1 && q <= 4 ? by_quality[q] : 113);
  } else if (c == 117) {
    spawn_object_type_replacement(object, d->object_param);
  } else {
    spawn_object_replacement(object);
  }
  return result;
}

// With any_class false only classes 0, 35 and 178 fall, and 133 vanishes without a drop. With it
// true, the classes listed in falls_with_any_class are spared instead.
void object_fall(unit *object, bool any_class) {
  const object_definition_data *row = object_row(object);
  if (!row || (object->flags & unit_flag_delete) || clears_placing(object)) return;
  const int32_t c = object->unit_class;
  if (!any_class) {
    if (c == 133) {
      object_delete(object);
      return;
    }
    if (c != 0 && c != 35 && c != 178) return;
  } else if (!falls_with_any_class(c)) {
    return;
  }
  // The object leaves the tiles before its items are dropped, and is deleted last because the
  // drops use its world and position.
  if (object_ocd(object)->object_flags & object_flag_in_world) object_remove_from_world(object);
  if (row->pickup_item != -1)
    objects_drop_new_item(object->world_id, row->pickup_item, player_get_survival_rank(), &object->position);
  spill_contents(object);
  object_delete(object);
}

// Handles classes 2 and 3, which object_fall leaves standing in either mode.
void object_wall_torch_fall(unit *object) {
  const object_definition_data *row = object_row(object);
  if (!row || (object->flags & unit_flag_delete) || clears_placing(object)) return;
  if (object->unit_class != 2 && object->unit_class != 3) return;
  if (row->pickup_item != -1) objects_drop_new_item(object->world_id, row->pickup_item, 0, &object->position);
  object_delete(object);
}

bool object_checks_nearby(const unit *object) {
  const ocd *d = object ? object_ocd(object) : nullptr;
  return d && (d->object_flags & checks_nearby) && (d->object_flags & object_flag_in_world);
}

// The client id indexes a per-client array, so it is checked first. The mark lasts until
// object_process next clears it.
void object_set_nearby_state(unit *object, uint32_t client_id) {
  if (!KVT_ASSERT(object) || !KVT_ASSERT(client_id < (uint32_t)max_clients)) return;
  object->client_flags[client_id] |= client_flag_near;
}
