// The unit table: slots, the creation cursor, lookup by id, the collision box and animation.
#include "units/g_units.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_memory.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "net/net_hash.h"

KVT_STATE unit *unit_hash_table;
KVT_STATE uint32_t *unit_id_remap;
KVT_STATE int32_t num_units;
KVT_STATE int32_t unit_search_cursor;
KVT_STATE int32_t unit_slots_reached;

constexpr float two_pi = 6.283185f;

// ---- memory and the table's life ---------------------------------------------------------------

bool units_get_memory() {
  if (!KVT_ASSERT(unit_hash_table == NULL)) return false;
  // Zero-filled and never written as a whole: only the slots the cursor reaches become resident.
  unit_hash_table = (unit *)KUV_MALLOC((int)(sizeof(unit) * unit_hash_size), "unit_hash_table");
  if (!KVT_ASSERT(unit_hash_table != NULL)) return false;
  // Slot 0 of a zero page would read as live (id 0 == slot): mark it free now.
  unit_hash_table[0].id = invalid_id;
  unit_slots_reached = 1;
  if (!KVT_ASSERT(unit_id_remap == NULL)) return false;
  unit_id_remap = (uint32_t *)KUV_MALLOC((int)(sizeof(uint32_t) * unit_hash_size), "unit_id_remap");
  return KVT_ASSERT(unit_id_remap != NULL);
}

// Marks the reached slots free; slots past them are still zero pages and read as free.
static void units_mark_reached_free() {
  if (unit_slots_reached < 1 || unit_slots_reached > unit_hash_size) unit_slots_reached = 1;
  for (int32_t i = 0; i < unit_slots_reached; i++) unit_hash_table[i].id = invalid_id;
}

static void units_clear_remap() {
  for (int32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
}

bool init_units() {
  if (!KVT_ASSERT(unit_hash_table != NULL)) return false;
  if (!KVT_ASSERT(unit_id_remap != NULL)) return false;
  if (unit_slots_reached < 1 || unit_slots_reached > unit_hash_size) unit_slots_reached = 1;
  memset(unit_hash_table, 0, sizeof(unit) * (size_t)unit_slots_reached);
  units_mark_reached_free();
  units_clear_remap();
  num_units = 0;
  unit_search_cursor = 0;
  return true;
}

void units_reset() {
  if (unit_hash_table) units_mark_reached_free();
  if (unit_id_remap) units_clear_remap();
  num_units = 0;
  unit_search_cursor = 0;
}

void free_units() {
  if (num_units == 0) return;
  for (int32_t i = 0; unit_hash_table && i < unit_slots_reached; i++)
    if (unit_slot_is_live(i)) debug_log_format_line(u"Unit not freed: %i", i);
  KVT_ASSERT(num_units == 0);
}

// ---- slots and ids -----------------------------------------------------------------------------

bool unit_slot_is_live(int32_t slot) {
  if (!unit_hash_table || slot < 0 || slot >= unit_hash_size) return false;
  uint32_t id = unit_hash_table[slot].id;
  return id != invalid_id && (id & unit_id_mask) == (uint32_t)slot;
}

// ---- the network hashes' walk over the table ---------------------------------------------------

namespace {

// Slots past unit_slots_reached were never written: zero pages, free (slot 0 is marked free when
// the table is made), so the walk stops there and never touches them.
int32_t net_unit_slots() {
  if (!unit_hash_table) return 0;
  if (unit_slots_reached < 0) return 0;
  return unit_slots_reached < unit_hash_size ? unit_slots_reached : unit_hash_size;
}

bool net_unit_at(int32_t slot, net_unit_view *out) {
  if (!unit_slot_is_live(slot)) return false;
  const unit &u = unit_hash_table[slot];
  *out = net_unit_view{u.id, u.unit_type, u.unit_class, u.level, &u.position, &u.forces, u.custom_data};
  return true;
}

// The whole record's hash leaves out the run-time links (addresses differ between processes,
// so they would make every unit differ between the copies).
uint32_t net_unit_whole_hash(int32_t slot) {
  unit copy;
  memcpy(&copy, &unit_hash_table[slot], sizeof copy);
  copy.anim = copy.default_anim = nullptr;
  copy.dungeon_next = copy.type_previous = copy.type_next = copy.team_next = nullptr;
  return net_fnv_bytes(fnv_basis, &copy, sizeof copy);
}

}  // namespace

void units_connect_net() {
  net_game_imports.max_units = unit_hash_size;
  net_game_imports.unit_slots = net_unit_slots;
  net_game_imports.unit_at = net_unit_at;
  net_game_imports.unit_whole_hash = net_unit_whole_hash;
}

unit *unit_from_id(uint32_t id) {
  if (!KVT_ASSERT_TEXT(id < (uint32_t)unit_hash_size, "( id >= 0 ) && ( id < unit_hash_size )")) return nullptr;
  if (!unit_hash_table) return nullptr;
  unit *u = &unit_hash_table[id];
  return u->id == id ? u : nullptr;
}

// Tests slots from the cursor on, moving it one past each; the first free slot or -1.
static int32_t units_search_free_slot() {
  for (int32_t probe = 0; probe < unit_hash_size; probe++) {
    int32_t c = unit_search_cursor;
    unit_search_cursor = (c + 1) % unit_hash_size;
    if (c >= unit_slots_reached) {  // first visit since allocation: a zero page, free
      unit_slots_reached = c + 1;
      unit_hash_table[c].id = invalid_id;
      return c;
    }
    if (unit_hash_table[c].id == invalid_id) return c;
  }
  return -1;
}

int32_t unit_find_free_slot() {
  if (!unit_hash_table) return -1;
  return units_search_free_slot();
}

unit *unit_new(int32_t unit_type, int32_t unit_class, uint32_t world_id) {
  if (!KVT_ASSERT(num_units < max_units)) return nullptr;
  if (!KVT_ASSERT(world_id < num_worlds)) return nullptr;
  if (!KVT_ASSERT(unit_hash_table != NULL)) return nullptr;
  int32_t slot = units_search_free_slot();
  if (!KVT_ASSERT(slot >= 0)) return nullptr;
  num_units++;
  unit *u = &unit_hash_table[slot];
  memset(u, 0, sizeof *u);  // every byte defined; the fields below are the non-zero ones
  u->unit_type = unit_type;
  u->unit_class = unit_class;
  u->id = (uint32_t)slot;
  u->world_id = world_id;
  u->unit_version = unit_record_version;
  u->anim_speed_mod = 1.0f;
  u->model_id = invalid_id;
  u->buffdebuff_list = invalid_id;
  for (uint32_t &emitter : u->emitter_ids) emitter = invalid_id;
  return u;
}

void unit_free(unit *u) {
  if (!KVT_ASSERT(u)) return;
  if (!KVT_ASSERT(unit_hash_table != NULL)) return;
  // A second free of the same record would find its slot "matching" (both invalid_id) and count down twice.
  if (!KVT_ASSERT(u->id != invalid_id)) return;
  uint32_t key = u->id & unit_id_mask;
  if (!KVT_ASSERT_TEXT(unit_hash_table[key].id == u->id, "unit_hash_table[ key ].id == u->id")) return;
  unit_hash_table[key].id = invalid_id;
  num_units--;
}

void units_free_type_list(unit *&head, void (*release)(unit *)) {
  unit *u = head;
  for (int32_t steps = 0; u && steps < max_units; steps++) {
    unit *next = u->type_next;
    release(u);
    u = next;
  }
  head = nullptr;
}

uint32_t unit_id_get_world(uint32_t id) {
  if (!KVT_ASSERT_TEXT(id != invalid_id, "unit_id != invalid_id")) return 0;
  unit *u = unit_from_id(id);
  if (!KVT_ASSERT(u)) return 0;
  return u->world_id;
}

uint32_t unit_get_remap_id(uint32_t old_id) {
  if (!KVT_ASSERT(unit_id_remap)) return invalid_id;
  if (!KVT_ASSERT(old_id < unit_hash_size)) return invalid_id;
  return unit_id_remap[old_id];
}

// ---- box and animation -------------------------------------------------------------------------

void unit_set_collision_box(unit *u) {
  if (!KVT_ASSERT(u)) return;
  float px = u->position.x, py = u->position.y;
  float tx = px + u->unwrapped_position.x, ty = py + u->unwrapped_position.y;
  float x0 = fminf(px, tx), x1 = fmaxf(px, tx), y0 = fminf(py, ty), y1 = fmaxf(py, ty);
  if (u->collision_shape == unit_collision_shape_rectangle) {
    float half = u->width / 2.0f;
    u->aabb = box{x0 - half, y0 - u->height, x1 + half, y1};
  } else {
    float r = u->radius;
    u->aabb = box{x0 - r, y0 - r, x1 + r, y1 + r};
  }
}

void unit_set_animation(unit *u, const anim_data *anim) {
  if (!KVT_ASSERT(u)) return;
  if (!KVT_ASSERT(anim)) return;
  if (u->anim == anim) return;
  u->anim = anim;
  u->anim_rate = u->anim_delay = anim->rate;
  u->anim_frame = 0;
  u->anim_new_frame = true;
  if (u->flags & unit_swing_mask) {
    u->wand_anim_offset = vector2d{0.0f, 0.0f};
    u->wand_anim_angle = 0.0f;
    u->wand_anim_delta = two_pi / (float)(anim->num_frames * anim->rate);  // one swing per animation
  }
}

static void unit_animate_swing(unit *u) {
  bool exhausted = (u->flags & unit_flag_exhausted) != 0;
  float delta = exhausted ? u->wand_anim_delta * 0.5f : u->wand_anim_delta / u->anim_speed_mod;
  float angle = u->wand_anim_angle + delta;
  if (angle > two_pi) angle -= two_pi;
  u->wand_anim_angle = angle;
  float s = (float)kvt_sin((double)angle);
  u->wand_anim_offset = vector2d{u->anim->wand_direction.x * s * u->forces.x, u->anim->wand_direction.y * s};
}

void unit_animate(unit *u) {
  if (!KVT_ASSERT(u)) return;
  if (!u->anim) return;  // nothing set yet: nothing to step
  if (u->flags & unit_swing_mask) unit_animate_swing(u);
  u->anim_delay -= 1;
  u->anim_new_frame = false;
  if (u->anim_delay > 0) return;
  u->anim_frame += 1;
  u->anim_new_frame = true;
  if (u->anim_frame >= u->anim->num_frames) {
    if (u->anim->flags & anim_flag_hold)
      u->anim_frame = u->anim->num_frames - 1;
    else if (u->anim->flags & anim_flag_loop)
      u->anim_frame = 0;
    else
      unit_set_animation(u, u->default_anim);
  }
  float m = (u->flags & unit_flag_exhausted) ? 2.0f : u->anim_speed_mod;
  u->anim_delay = kvt_ftol(floorf((float)u->anim_rate * m + 0.5f));
}

int32_t unit_anim_sprite_frame(const unit *u) {
  if (!u || !u->anim || u->anim->num_frames <= 0) return 0;
  int32_t last = u->anim->num_frames < max_anim_frames ? u->anim->num_frames - 1 : max_anim_frames - 1;
  int32_t i = u->anim_frame < 0 ? 0 : (u->anim_frame > last ? last : u->anim_frame);
  return u->anim->frame[i];
}
