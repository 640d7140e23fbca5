// Boss set-up at creation: the per-kind start values of the bosses, their eyes and hearts made
// as monsters of their own and chained by unit ids, and the snake boss's path along a spline of
// five knots through fixed markers of its room.
#include "monsters/g_monsters_boss.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_spline.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_rooms.h"

// Gives bosses their start values, creates the separate monsters that serve as their parts, and
// moves one boss along a spline. The meaning of a numbered slot in boss_ints, boss_floats,
// boss_vectors or boss_dwords changes with the class, so slots must be read together with the
// functions of that class. Eyes form chains: the boss holds the id of the newest, each eye the id
// made before it, and invalid_id ends the chain. For the spline, marker numbers and progress live
// in the monster's record, while the knot coordinates sit in this one shared array and are
// recomputed from the markers at each new segment.
KVT_STATE vector2d boss3_knots[5];

namespace {
constexpr int32_t num_knots = 5;
constexpr int32_t num_markers = 9;
// clang-format off
const vector2d boss3_markers[num_markers] = {
  {32.0f, 14.0f}, {8.5f, 6.5f}, {55.5f, 6.5f}, {8.5f, 21.5f}, {55.5f, 21.5f},
  {32.0f, 5.5f}, {32.0f, 21.5f}, {20.5f, 11.0f}, {43.5f, 11.0f},
};
// Offsets from the boss's position, mirrored about its column; negative y is above it.
const vector2d badlands_heart_offsets[4] = {{-3.5f, -7.5f}, {-2.15f, -8.5f}, {2.15f, -8.5f}, {3.5f, -7.5f}};
// clang-format on

// A checked boss of a class (any class when monster_class is -1).
monster_custom_data *boss_record(unit *m, int32_t monster_class, const char *class_text) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return nullptr;
  // On a wrong class the result is null, as for a failed monster_check, so callers need a single
  // test before they write any slot.
  if (monster_class >= 0 && !KVT_ASSERT_TEXT(m->unit_class == monster_class, class_text)) return nullptr;
  return mcd;
}

// A part of a boss made in its world at its level; null (reported) when the creation failed.
monster_custom_data *create_part(unit *boss, int32_t part_class, vector2d position, unit **part) {
  const uint32_t id = monster_create(part_class, boss->world_id, &position, -1, boss->level);
  *part = nullptr;
  if (!KVT_ASSERT_TEXT(id != invalid_id, "id != invalid_id")) return nullptr;
  // The pointer was cleared above, so the checks below also catch a lookup that leaves it
  // unwritten.
  monster_custom_data *cd = monster_id_get_custom_data(id, part);
  if (!KVT_ASSERT_TEXT(*part, "minion") || !KVT_ASSERT_TEXT(cd, "minion_cd")) return nullptr;
  return cd;
}

// The picker is shared, so it is emptied first; otherwise entries left by an earlier use would be
// drawn as markers.
void fill_marker_picker() {
  picker_size = 0;
  for (int32_t i = 0; i < num_markers; i++) picker_add(i);
}

vector2d knot_location(unit *m, monster_custom_data *mcd, uint32_t marker, const ibox &room) {
  // invalid_id stands for the spawn tile. Its column is measured from the room's left edge and may
  // pass 511, so a room across the seam stays in one piece: left edge 500 and spawn column 4 give
  // 16 + 500 = 516.
  if (marker == invalid_id) {
    return {(float)(((mcd->spawn_tile_x - room.ul.x) & 511) + (room.ul.x & 511)), (float)mcd->spawn_tile_y};
  }
  // A marker outside the table is reported and replaced by the monster's own position, which keeps
  // the array read in range.
  if (!KVT_ASSERT_TEXT(marker < (uint32_t)num_markers, "marker < num_boss3_markers")) return m->position;
  return {boss3_markers[marker].x + (float)(room.ul.x & 511), boss3_markers[marker].y + (float)room.ul.y};
}

// The boss's eye ring: one eye per angle, chained through the boss's and each eye's dword slot.
bool add_ring_eye(unit *boss, monster_custom_data *mcd, float a, float radius, int32_t slot) {
  // Angle 0 puts the eye straight below the ring's centre, as sine goes to x and cosine to y; the
  // column is wrapped because the ring can cross the seam.
  const vector2d p{monster_wrap_column(boss->position.x + kvt_sinf(a) * radius),
                   boss->position.y - boss->height * 0.3f + kvt_cosf(a) * radius};
  unit *eye = nullptr;
  monster_custom_data *ecd = create_part(boss, monster_type_boss4_eye, p, &eye);
  if (!ecd) return false;
  ecd->boss_floats[slot] = a;
  // The eye takes over the old head before the boss's slot is changed; in the other order it would
  // point to itself and the rest of the chain would be lost.
  ecd->boss_dwords[slot] = mcd->boss_dwords[slot];
  mcd->boss_dwords[slot] = eye->id;
  return true;
}
}  // namespace

// ---- snake boss ---------------------------------------------------------------------------------------

void boss3_add_to_snake_list(unit *m, vector2d position) {
  // Appends to a ring buffer: boss_ints[0] is the next slot to write, boss_ints[1] the oldest
  // entry and boss_ints[2] the count. The masks work only while max_snake_list is a power of two.
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  mcd->snake_list[mcd->boss_ints[0] & (max_snake_list - 1)] = position;
  mcd->boss_ints[2]++;
  mcd->boss_ints[0] = (mcd->boss_ints[0] + 1) & (max_snake_list - 1);
  // One slot is kept free so that a full list differs from an empty one. With a size of 64, the
  // 64th add sets the count back to 63 and moves the oldest index from 0 to 1.
  if (mcd->boss_ints[2] >= max_snake_list) {
    mcd->boss_ints[2] = max_snake_list - 1;
    mcd->boss_ints[1] = (mcd->boss_ints[1] + 1) & (max_snake_list - 1);
  }
}

// Turns the marker numbers in boss_dwords into coordinates from first_knot on. A start above 4
// leaves nothing to do and a negative one is reported; if no room is found at the monster's
// position, the knots keep their former values.
void boss3_calculate_knot_locations(unit *m, int32_t first_knot) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || first_knot > 4 || !KVT_ASSERT(first_knot >= 0)) return;
  const uint32_t room_id =
      dungeon_get_room_id(m->world_id, (int32_t)std::floor(m->position.x), (int32_t)std::floor(m->position.y));
  if (room_id == invalid_id) return;
  const ibox *room = dungeon_get_room_bounds(room_id);
  if (!room) return;
  for (int32_t k = first_knot; k < num_knots; k++) boss3_knots[k] = knot_location(m, mcd, mcd->boss_dwords[k], *room);
}

// Prepares the segment in boss_ints[6]: progress back to 0, and a step that covers it in a whole
// number of updates at about 0.22 of straight-line distance each.
void boss3_init_knot_movement(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  boss3_calculate_knot_locations(m, 0);
  const int32_t s = mcd->boss_ints[6];
  // A segment runs from knot s to s + 1, so 3 is the last valid one.
  if (!KVT_ASSERT_TEXT(s >= 0 && s < num_knots - 1, "segment < num_knots - 1")) return;
  const float dx = boss3_knots[s + 1].x - boss3_knots[s].x, dy = boss3_knots[s + 1].y - boss3_knots[s].y;
  // The fraction lost by rounding down is carried to the next segment. Length 10 gives 45.45, so
  // 45 steps and 0.45 carried; length 3 then gives 13.64 + 0.45 = 14.09, so 14 steps instead of
  // 13.
  const float c = std::sqrt(dx * dx + dy * dy) / 0.22f + mcd->boss_floats[2];
  float d = std::trunc(c);
  if (d < 1.0f) d = 1.0f;  // two knots at one spot: one step, never a division by zero
  mcd->boss_floats[0] = 0.0f;
  mcd->boss_floats[1] = 1.0f / d;
  mcd->boss_floats[2] = c - d;
}

// Moves one step along the spline and leaves the new point in boss_vectors[0]. The update that
// would pass the end of a segment only sets up the next one, and the point stays where it was.
void boss3_update_position(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  const float t = mcd->boss_floats[0] + mcd->boss_floats[1];
  if (t <= 1.0f) {
    mcd->boss_floats[0] = t;
    spline_position(boss3_knots, num_knots, mcd->boss_ints[6], t, &mcd->boss_vectors[0]);
    return;
  }
  // True after segment 3, the last. The final two knots become the first two, so the path goes on
  // from knot 1, where the boss now is, with knot 0 still the point before it.
  if (mcd->boss_ints[6] + 2 > 4) {
    boss3_knots[0] = boss3_knots[3];
    mcd->boss_dwords[0] = mcd->boss_dwords[3];
    boss3_knots[1] = boss3_knots[4];
    mcd->boss_dwords[1] = mcd->boss_dwords[4];
    fill_marker_picker();
    // Both kept markers are taken out and each draw is removed as well, so the three new ones
    // differ from them and from each other; at least seven of nine remain for three draws.
    picker_remove_value((int)mcd->boss_dwords[0]);
    picker_remove_value((int)mcd->boss_dwords[1]);
    for (int32_t k = 2; k <= 4; k++) {
      const int v = picker_choose();
      mcd->boss_dwords[k] = (uint32_t)v;
      picker_remove_value(v);
    }
    boss3_calculate_knot_locations(m, 2);
    // Segment 1 starts at the old last knot; starting at 0 would send the boss over the previous
    // stretch again.
    mcd->boss_ints[6] = 1;
  } else {
    mcd->boss_ints[6]++;
  }
  boss3_init_knot_movement(m);
}

void boss3_init_vars(unit *m) {
  monster_custom_data *mcd = boss_record(m, monster_type_boss3, "monster->unit_class == monster_type_boss3");
  if (!mcd) return;
  const vector2d p{(float)mcd->spawn_tile_x + 0.5f, (float)mcd->spawn_tile_y + 0.5f};
  // Every vector starts at the centre of the spawn tile, so none holds a stale point before the
  // first update.
  for (vector2d &v : mcd->boss_vectors) v = p;
  boss3_add_to_snake_list(m, p);
  // Reset after the add, so the list counts as empty and the next add writes slot 0.
  mcd->boss_ints[0] = mcd->boss_ints[1] = mcd->boss_ints[2] = 0;
  mcd->boss_ints[3] = 8;
  fill_marker_picker();
  // These draws are independent and may repeat a marker; the minimum of one step in
  // boss3_init_knot_movement covers neighbours that coincide.
  for (int32_t k = 1; k <= 4; k++) mcd->boss_dwords[k] = (uint32_t)(KVT_RAND() % num_markers);
  mcd->boss_dwords[0] = invalid_id;
  mcd->boss_ints[6] = 0;
  // The carry must be cleared before the call below, which adds it to the first step count.
  mcd->boss_floats[2] = 0.0f;
  boss3_init_knot_movement(m);
}

// ---- boss 4 and boss 5 ---------------------------------------------------------------------------------

void boss4_init_vars(unit *m) {
  monster_custom_data *mcd = boss_record(m, monster_type_boss4, "monster->unit_class == monster_type_boss4");
  if (!mcd) return;
  mcd->boss_vectors[0] = monster_random_direction();
  mcd->boss_vectors[1] = {0.0f, 0.0f};
  mcd->boss_ints[0] = 1080;
  mcd->boss_ints[2] = 15;
  // Both chains need their end mark before the first eye is made, because that eye copies it as
  // its link.
  mcd->boss_dwords[0] = mcd->boss_dwords[1] = invalid_id;
  mcd->boss_floats[0] = 0.0f;
  // boss_floats[0] and boss_floats[1] match the angles at which the two loops below start.
  mcd->boss_floats[1] = two_pi;
  // The inner ring goes up in steps of 18 degrees, the outer one down from a full turn in smaller
  // steps; each has its own chain slot, and a failed creation ends the set-up.
  for (float a = 0.0f; a < two_pi; a = a + 0.31415924f)
    if (!add_ring_eye(m, mcd, a, 3.5f, 0)) return;
  for (float a = two_pi; a > 0.0f; a = a - 0.22439946f)
    if (!add_ring_eye(m, mcd, a, 5.0f, 1)) return;
}

// Picks a random goal in the square from -1 to 1 and stores the step towards it and the number of
// steps. From {0, 0} to {0.3, 0.4} the length is 0.5, so the step is {0.024, 0.032} and the count
// 12.
void boss5eye_wiggle_dest(unit *eye) {
  monster_custom_data *ecd = boss_record(eye, monster_type_boss5_eye, "monster->unit_class == monster_type_boss5_eye");
  if (!ecd) return;
  vector2d g;
  g.x = monster_random_fraction() * 2.0f - 1.0f;
  g.y = monster_random_fraction() * 2.0f - 1.0f;
  vector2d d{g.x - ecd->boss_vectors[1].x, g.y - ecd->boss_vectors[1].y};
  const float l = monster_normalise(&d);
  ecd->boss_vectors[0] = {d.x * 0.04f, d.y * 0.04f};
  const int32_t steps = (int32_t)std::floor(l / 0.04f);
  // At least one step, even when the goal is closer than 0.04.
  ecd->boss_ints[0] = steps < 1 ? 1 : steps;
}

void boss5_init_vars(unit *m) {
  monster_custom_data *mcd = boss_record(m, monster_type_boss5, "monster->unit_class == monster_type_boss5");
  if (!mcd) return;
  mcd->boss_vectors[0] = {0.0f, 0.0f};
  mcd->boss_vectors[3] = m->position;
  mcd->boss_bools[0] = 0;
  mcd->boss_dwords[1] = invalid_id;
  mcd->boss_ints[4] = 0;
  // Gives 720 to 1079; the other two draws give 120 to 299 and 300 to 599.
  mcd->boss_ints[3] = KVT_RAND() % 360 + 720;
  mcd->boss_vectors[1] = monster_random_direction();
  mcd->boss_ints[0] = 0;
  mcd->boss_ints[2] = KVT_RAND() % 180 + 120;
  mcd->boss_ints[5] = 15;
  mcd->boss_ints[1] = KVT_RAND() % 300 + 300;
  mcd->boss_dwords[0] = invalid_id;
  const int32_t count = game_globals.difficulty == 0 ? 4 : 8;
  // Four eyes start at 45 degrees and sit on the diagonals; eight start at 0, 45 degrees apart.
  float a = game_globals.difficulty == 0 ? 0.7853981f : 0.0f;
  for (int32_t i = 0; i < count; i++, a += two_pi / (float)count) {
    const vector2d p{monster_wrap_column(m->position.x + kvt_sinf(a) * 5.5f),
                     m->position.y + 0.5f - m->height * 0.5f + kvt_cosf(a) * 5.5f};
    unit *eye = nullptr;
    monster_custom_data *ecd = create_part(m, monster_type_boss5_eye, p, &eye);
    if (!ecd) return;
    ecd->boss_dwords[0] = mcd->boss_dwords[0];
    mcd->boss_dwords[0] = eye->id;
    // The eye also gets the boss's id, so the link can be followed from either side; its slot 0 is
    // taken by the chain.
    ecd->boss_dwords[1] = m->id;
    ecd->boss_floats[0] = a;
    // Must come before boss5eye_wiggle_dest, which measures the way to its goal from this offset.
    ecd->boss_vectors[1] = {0.0f, 0.0f};
    boss5eye_wiggle_dest(eye);
  }
}

// ---- badlands bosses -----------------------------------------------------------------------------------

void miniboss_init_vars(unit *m) {
  monster_custom_data *mcd = boss_record(m, -1, "");
  if (!mcd) return;
  // Works from whole tiles: a boss at {10.4, 20.7} gets its heart at {11.15, 18.5}.
  const vector2d p{std::floor(m->position.x) + 1.15f, std::floor(m->position.y - 2.0f) + 0.5f};
  const uint32_t heart_id = monster_create(monster_type_miniboss_heart, m->world_id, &p, -1, m->level);
  if (!KVT_ASSERT_TEXT(heart_id != invalid_id, "heart_id != invalid_id")) return;
  unit *heart = unit_from_id(heart_id);
  if (!KVT_ASSERT_TEXT(heart, "heart")) return;
  monster_custom_data *hcd = monster_get_custom_data(heart);
  if (!KVT_ASSERT_TEXT(hcd, "hcd")) return;
  // Boss and heart store each other's ids, and this happens only once both records are known to
  // exist.
  hcd->boss_dwords[0] = m->id;
  mcd->boss_dwords[0] = heart_id;
  heart->stats.attribute_flags |= attribute_invulnerable;
  // The flag goes into the base stats as well, so that they agree with the current ones.
  hcd->base_stats.attribute_flags |= attribute_invulnerable;
}

namespace {
// Searches the active and inactive lists, so the hearts must exist before the boss is set up,
// though they need not be active. A fifth heart is reported and dropped, as its id would overwrite
// the room id in boss_dwords[4].
void take_hearts(unit *boss, monster_custom_data *mcd, int32_t *num_hearts) {
  for (unit *list : {monster_active_list, monster_inactive_list}) {
    for (unit *h = list; h; h = h->type_next) {
      if (h->unit_class != monster_type_miniboss_heart) continue;
      if (!KVT_ASSERT_TEXT(*num_hearts < 4, "num_hearts < 4")) return;
      mcd->boss_dwords[(*num_hearts)++] = h->id;
      // Slot 1 is used because miniboss_init_vars keeps the miniboss's id in slot 0.
      reinterpret_cast<monster_custom_data *>(h->custom_data)->boss_dwords[1] = boss->id;
    }
  }
}
}  // namespace

void badlands_boss_init_vars(unit *m) {
  monster_custom_data *mcd =
      boss_record(m, monster_type_badlands_boss, "monster->unit_class == monster_type_badlands_boss");
  if (!mcd) return;
  // The room is looked up before the warp, which moves the boss below the room's lower edge.
  const uint32_t room_id =
      dungeon_get_room_id(m->world_id, (int32_t)std::floor(m->position.x), (int32_t)std::floor(m->position.y));
  if (!KVT_ASSERT_TEXT(room_id != invalid_id, "room_id != invalid_id")) return;
  const ibox *room = dungeon_get_room_bounds(room_id);
  if (!room) return;
  mcd->boss_dwords[4] = room_id;
  // Ends just short of the next row: a lower edge of 100 gives 104.9999, which still rounds down
  // to row 104.
  const vector2d warped{m->position.x, (float)(room->lr.y + 4) + 1.0f - 0.0001f};
  dungeon_warp_unit(m, &warped);
  // Read again after the warp, since the heart places must follow the new position.
  const float x = m->position.x, y = m->position.y;
  for (int32_t i = 0; i < 4; i++) {
    // This class uses snake_list as plain storage: entries 0 to 3 are the heart places, 4 to 7 the
    // same places 5 higher.
    mcd->snake_list[i] = {x + badlands_heart_offsets[i].x, y + badlands_heart_offsets[i].y};
    mcd->snake_list[4 + i] = {x + badlands_heart_offsets[i].x, y + badlands_heart_offsets[i].y - 5.0f};
    mcd->particle_ids[i] = invalid_id;
    mcd->boss_ints[i] = KVT_RAND() % 5 + 4;
  }
  mcd->boss_ints[4] = 0;
  for (int32_t i = 0; i < 4; i++) mcd->boss_vectors[i] = {0.0f, 0.0f};
  m->stats.attribute_flags |= attribute_invulnerable;
  mcd->boss_dwords[5] = 0;
  // Slots no heart fills hold no id (0 would name a real unit).
  for (int32_t i = 0; i < 4; i++) mcd->boss_dwords[i] = invalid_id;
  int32_t num_hearts = 0;
  take_hearts(m, mcd, &num_hearts);
  // Too few hearts are reported but do not stop the set-up; the unfilled slots keep invalid_id.
  KVT_ASSERT_TEXT(num_hearts == 4, "num_hearts == 4");
}
