// World objects: chopping, the tree split into stump and falling top, and the box tests of the
// selection code.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/environment_defs.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "vfx/g_effects.h"

namespace {

// An axe blow takes hit points from a chopable object, and the object either swings or breaks.
// object_chop rolls the damage and passes a felled object to object_break, which picks the outcome
// by class: a tree is split into stump and falling top, while other objects are deleted and drop
// items. Deletion only flags the unit, so the code may go on reading it until the end of the step.
// The two box tests serve selection and share one overlap check.
struct tree_split {
  int32_t tree, top, stump;
};
constexpr tree_split tree_splits[5] = {{11, 12, 13}, {14, 15, 16}, {19, 20, 21}, {22, 23, 24}, {124, 125, 126}};

void start_swing(unit *object, ocd *d, int32_t max_hit_points) {
  d->object_flags |= swaying;
  if (d->sway_counter == 0) d->sway_counter = 10;
  d->sway_period = 10;
  const float left = max_hit_points > 0 ? (float)object->stats.hit_points / (float)max_hit_points : 0.0f;
  d->sway_amplitude = (1.0f - left) * 0.75f;
  d->sway_phase_step = 0.62831849f;
  objects_shake(object, 0.02f, 6, 0.0033333334f);
}

// Drops 8 to 12 items in a column, each one unit higher than the last, since y grows downwards.
void break_into_stack(unit *object) {
  const int32_t n = KVT_RAND() % 5 + 8;
  for (int32_t k = 0; k < n; k++) {
    const vector2d at{object->position.x, object->position.y - (float)k};
    objects_drop_new_item(object->world_id, 869, 0, &at);
    dust(object->world_id, &at, 5, 0xFF979F64u, false, 60);
  }
  object_delete(object);
}

void break_into_items(unit *object, const object_definition_data &row) {
  object_delete(object);
  for (int32_t i = 0; i < row.interact_quantity && row.interact_item != -1; i++)
    objects_drop_new_item(object->world_id, row.interact_item, 0, &object->position);
  dust(object->world_id, &object->position, 10, 0xFF808080u, false, 60);
}

void object_break(unit *object, const object_definition_data &row) {
  const int32_t c = object->unit_class;
  // A split tree returns here without being deleted, because the same unit lives on as the stump.
  for (const tree_split &s : tree_splits)
    if (s.tree == c) {
      split_tree_for_timber(object, s.top, s.stump);
      player_gain_survival_exp(75);
      return;
    }
  if (c == 164 || c == 165 || c == 168) {
    break_into_stack(object);
    return;
  }
  if (c == 10 || c == 18) object_create(object->world_id, &object->position, object_type_stump, 0);
  break_into_items(object, row);
}

bool boxes_touch(const box &a, const box &b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

}  // namespace

bool object_chop(uint32_t object_id, int32_t min_damage, int32_t max_damage, int32_t attack_power) {
  unit *object = object_id == invalid_id ? nullptr : unit_from_id(object_id);
  // The damage check also keeps the modulo divisor below at 1 or more.
  if (!KVT_ASSERT(object_is_valid(object)) || !KVT_ASSERT(object_definitions[object->unit_class].is_chopable) ||
      !KVT_ASSERT(max_damage >= min_damage && max_damage > 0))
    return false;
  const object_definition_data &row = object_definitions[object->unit_class];
  ocd *d = object_ocd(object);
  channel_play(sound_sword_hit, 1.0f);
  const int32_t roll = min_damage + KVT_RAND() % (max_damage - min_damage + 1);
  // Integer arithmetic: a roll of 8 with attack power 10 takes 8 + 80 / 20 = 12, but a roll of 1
  // gains nothing from it.
  object->stats.hit_points -= roll + roll * attack_power / 20;
  if (object->stats.hit_points > 0) {
    start_swing(object, d, row.hit_points);
    return false;
  }
  object->stats.hit_points = 0;
  d->object_flags &= ~swaying;
  object_break(object, row);
  objects_shake(object, 0.1f, 15, 0.006666667f);
  return true;
}

void split_tree_for_timber(unit *object, int32_t top_class, int32_t base_class) {
  if (!KVT_ASSERT_TEXT(top_class != (int32_t)invalid_id, "top_class != invalid_id") ||
      !KVT_ASSERT_TEXT(base_class != (int32_t)invalid_id, "base_class != invalid_id") || !object_row(object) ||
      !KVT_ASSERT(base_class >= 0 && base_class < num_object_definitions))
    return;
  const vector2d above{object->position.x, object->position.y - 1.0f};
  const uint32_t top_id = object_create(object->world_id, &above, top_class, 0);
  unit *top = top_id == invalid_id ? nullptr : unit_from_id(top_id);
  if (top) {
    top->forces = object->forces;
    ocd *t = object_ocd(top);
    t->object_flags |= object_flag_timber;
    // The tree unit keeps its id when its class changes below, so this id leads to the stump.
    t->timber_base_id = object->id;
    t->timber_angle = 0.0f;
    const unit *player = objects_player();
    // A negative angle leans left, so the top falls away from a player standing to the right.
    t->timber_speed = player && object->position.x < player->position.x ? -0.01f : 0.01f;
    channel_play(sound_portal_open, 1.0f);
  }
  object->unit_class = base_class;
  ocd *d = object_ocd(object);
  d->width_variation = 0.0f;
  d->height_variation = 0.0f;
}

bool object_test_box_selected(const unit *object, const box *area) {
  const object_definition_data *row = object_row(object);
  return row && area && row->can_select && boxes_touch(object->aabb, *area);
}

bool object_test_box_chopped(const unit *object, const box *area) {
  const object_definition_data *row = object_row(object);
  return row && area && row->is_chopable && boxes_touch(object->aabb, *area);
}
