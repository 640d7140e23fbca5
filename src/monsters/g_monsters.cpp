// Monsters: the record checks, the active, inactive, delete and forced-draw lists, removal and
// freeing, and the direction and wrap rules shared by all monster code.
#include "monsters/g_monsters.h"

#include <cmath>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters_create.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_teams.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"

KVT_STATE unit *monster_active_list;
KVT_STATE unit *monster_inactive_list;
KVT_STATE unit *monster_list_cursor;
KVT_STATE unit *monster_delete_list;
KVT_STATE int32_t num_active_monsters;
KVT_STATE int32_t num_inactive_monsters;
KVT_STATE uint32_t force_draw_monster_id;
KVT_STATE vector2d monster_diagonals[2];

void monsters_image_init() { monsters_reset(); }

// ---- checks and shared rules --------------------------------------------------------------------

bool monster_check(unit *monster, monster_custom_data **mcd, const monster_definition_data **def) {
  if (!KVT_ASSERT_TEXT(monster, "monster")) return false;
  if (!KVT_ASSERT(monster->unit_type == unit_type_monster)) return false;
  if (!KVT_ASSERT_TEXT(monster_definitions && monster->unit_class >= 0 && monster->unit_class < num_monster_definitions,
                       "monster->unit_class < num_monster_definitions"))
    return false;
  if (mcd) *mcd = reinterpret_cast<monster_custom_data *>(monster->custom_data);
  if (def) *def = &monster_definitions[monster->unit_class];
  return true;
}

monster_custom_data *monster_get_custom_data(unit *monster) {
  monster_custom_data *mcd = nullptr;
  return monster_check(monster, &mcd, nullptr) ? mcd : nullptr;
}

const monster_definition_data *monster_get_definition(unit *monster) {
  const monster_definition_data *def = nullptr;
  return monster_check(monster, nullptr, &def) ? def : nullptr;
}

monster_custom_data *monster_id_get_custom_data(uint32_t id, unit **out) {
  if (out) *out = nullptr;
  if (id == invalid_id || (id & ~unit_id_mask) != 0) return nullptr;
  unit *u = unit_from_id(id);
  if (!u || u->unit_type != unit_type_monster) return nullptr;
  if (out) *out = u;
  return reinterpret_cast<monster_custom_data *>(u->custom_data);
}

float monster_normalise(vector2d *v) {
  const float s = v->x * v->x + v->y * v->y;
  if (s >= 0.9999f && s <= 1.0001f) return 1.0f;
  const float l = std::sqrt(s);
  if (l <= 0.0001f) {
    *v = {0.0f, 0.0f};
    return 0.0f;
  }
  v->x /= l;
  v->y /= l;
  return l;
}

float monster_random_fraction() { return (float)(KVT_RAND() % 10000) / 10000.0f; }

vector2d monster_random_direction() {
  vector2d d;
  d.x = (float)(KVT_RAND() % 10000) / 10000.0f * 2.0f - 1.0f;
  d.y = (float)(KVT_RAND() % 10000) / 10000.0f * 2.0f - 1.0f;
  monster_normalise(&d);
  return d;
}

int32_t monster_regen_interval(const monster_definition_data &def) {
  constexpr int32_t steps_per_second = 60;
  return def.regen_per_sec > 0 ? steps_per_second / def.regen_per_sec : 0;
}

float monster_wrap_column(float x) {
  if (x >= 512.0f) return x - 512.0f;
  if (x < 0.0f) return x + 512.0f;
  return x;
}

bool class_in(int32_t monster_class, std::initializer_list<int32_t> classes) {
  for (int32_t c : classes)
    if (c == monster_class) return true;
  return false;
}

int32_t monster_player_ids(uint32_t ids[4]) {
  int32_t n = 0;
  for (const client_data &c : client)
    if (c.player_id != invalid_id) ids[n++] = c.player_id;
  return n;
}

bool monster_is_pet(unit *monster) {
  return monster &&
         class_in(monster->unit_class, {monster_type_necro_pet, monster_type_familiar, monster_type_t_familiar});
}

// ---- lists ----------------------------------------------------------------------------------------

namespace {
void unlink(unit *monster, unit **head) {
  if (monster->type_previous)
    monster->type_previous->type_next = monster->type_next;
  else
    *head = monster->type_next;
  if (monster->type_next) monster->type_next->type_previous = monster->type_previous;
  monster->type_previous = monster->type_next = nullptr;
}

void link_head(unit *monster, unit **head) {
  monster->type_previous = nullptr;
  monster->type_next = *head;
  if (*head) (*head)->type_previous = monster;
  *head = monster;
}
}  // namespace

void monsters_reset() {
  monster_active_list = monster_inactive_list = monster_delete_list = monster_list_cursor = nullptr;
  num_active_monsters = num_inactive_monsters = 0;
  force_draw_monster_id = invalid_id;
  monster_diagonals[0] = {-0.70710677f, 0.70710677f};
  monster_diagonals[1] = {0.70710677f, 0.70710677f};
}

void monster_add_active_list(unit *monster) {
  if (!monster_check(monster, nullptr, nullptr)) return;
  if (!KVT_ASSERT_TEXT(!(monster->flags & unit_flag_delete), "!( monster->flags & unit_flag_delete )")) return;
  monster->flags |= unit_flag_active_list;
  link_head(monster, &monster_active_list);
  num_active_monsters++;
}

void monster_add_inactive_list(unit *monster) {
  if (!monster_check(monster, nullptr, nullptr)) return;
  if (!KVT_ASSERT_TEXT(!(monster->flags & unit_flag_delete), "!( monster->flags & unit_flag_delete )")) return;
  monster->flags &= ~unit_flag_active_list;
  link_head(monster, &monster_inactive_list);
  num_inactive_monsters++;
}

void monster_remove_active_list(unit *monster) {
  if (!monster_check(monster, nullptr, nullptr)) return;
  if (!KVT_ASSERT_TEXT(monster->flags & unit_flag_active_list, "monster->flags & unit_flag_active_list")) return;
  if (!KVT_ASSERT_TEXT(!(monster->flags & unit_flag_delete), "!( monster->flags & unit_flag_delete )")) return;
  if (monster == monster_list_cursor) monster_list_cursor = monster->type_next;
  unlink(monster, &monster_active_list);
  num_active_monsters--;
}

void monster_remove_inactive_list(unit *monster) {
  if (!monster_check(monster, nullptr, nullptr)) return;
  if (!KVT_ASSERT_TEXT(!(monster->flags & unit_flag_active_list), "!( monster->flags & unit_flag_active_list )"))
    return;
  if (!KVT_ASSERT_TEXT(!(monster->flags & unit_flag_delete), "!( monster->flags & unit_flag_delete )")) return;
  unlink(monster, &monster_inactive_list);
  num_inactive_monsters--;
}

void monsters_count_lists(int32_t *active, int32_t *inactive) {
  int32_t a = 0, i = 0;
  for (unit *m = monster_active_list; m; m = m->type_next) a++;
  for (unit *m = monster_inactive_list; m; m = m->type_next) i++;
  if (active) *active = a;
  if (inactive) *inactive = i;
}

// ---- removal ---------------------------------------------------------------------------------------

void monsters_clear_target(uint32_t unit_id) {
  for (unit *list : {monster_active_list, monster_inactive_list})
    for (unit *m = list; m; m = m->type_next) {
      monster_custom_data *mcd = reinterpret_cast<monster_custom_data *>(m->custom_data);
      if (mcd->target_id == unit_id) mcd->target_id = invalid_id;
    }
}

void monster_clear_target(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (mcd) mcd->target_id = invalid_id;
}

void monster_remove_force_draw(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (!mcd || force_draw_monster_id == invalid_id) return;
  if (force_draw_monster_id == monster->id) {
    force_draw_monster_id = mcd->force_draw_next;
  } else {
    uint32_t id = force_draw_monster_id;
    for (int32_t guard = 0; id != invalid_id && guard < max_units; guard++) {
      unit *m = nullptr;
      monster_custom_data *entry = monster_id_get_custom_data(id, &m);
      if (!KVT_ASSERT_TEXT(entry, "m")) break;
      if (entry->force_draw_next == monster->id) {
        entry->force_draw_next = mcd->force_draw_next;
        break;
      }
      id = entry->force_draw_next;
    }
  }
  mcd->force_draw_next = invalid_id;
}

void monster_delete(unit *monster) {
  if (!monster_check(monster, nullptr, nullptr)) return;
  if (monster->flags & unit_flag_delete) return;
  if (monster->flags & unit_flag_active_list)
    monster_remove_active_list(monster);
  else
    monster_remove_inactive_list(monster);
  monster->flags |= unit_flag_delete;
  monster->type_previous = nullptr;
  monster->type_next = monster_delete_list;
  monster_delete_list = monster;
  monsters_clear_target(monster->id);
  monster_remove_force_draw(monster);
}

void monster_free(unit *monster) {
  monster_custom_data *mcd = monster_get_custom_data(monster);
  if (!mcd) return;
  unit_remove_all_buffdebuffs(monster, false);
  emitter_remove_all_from_unit(monster->id);
  mcd->fire_emitter_id = invalid_id;
  monster_remove_hp_bar(monster);
  if (monster->flags & unit_flag_team_good) team_remove_from_good_guys(monster);  // no dangling link
  dungeon_remove_unit(monster);
  const uint32_t key = monster->id & unit_id_mask;
  if (!KVT_ASSERT_TEXT(unit_hash_table && &unit_hash_table[key] == monster && unit_hash_table[key].id == monster->id,
                       "unit_hash_table[ key ].id == u->id"))
    return;
  unit_free(monster);
}

void destroy_monsters() {
  for (unit *m = monster_delete_list; m; m = m->type_next)
    if (!KVT_ASSERT_TEXT(m->flags & unit_flag_delete, "list->flags & unit_flag_delete")) return;
  unit *m = monster_delete_list;
  while (m) {
    unit *next = m->type_next;
    m->type_next = nullptr;
    monster_free(m);
    m = next;
  }
  monster_delete_list = nullptr;
}
