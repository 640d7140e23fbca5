// Monster save records: the monster's part of a unit save record (its 2112-byte record, then one
// 488-byte buff record per buff, in list order), its load, the remap of the unit ids it keeps and
// the upgrade of older records after a whole load.
#include "monsters/g_monsters_save.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/monsters_local.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_teams.h"

KVT_STATE int32_t num_unique_gfx;

namespace {

constexpr uint32_t record_size = sizeof(monster_custom_data);
constexpr uint32_t buff_record_size = sizeof(buffdebuff_save_data);
constexpr int32_t buffs_version = 2;  // data version from which buff records follow the record

// Entries of the monster's buff list, 0 (reported) for a list that leaves the table or loops.
uint32_t count_buffs(const unit *m) {
  uint32_t n = 0;
  for (uint32_t i = m->buffdebuff_list; i != invalid_id; i = (uint32_t)monster_buff_debuffs[i].next) {
    if (!KVT_ASSERT_TEXT(i < max_monster_buff_debuffs, "list < max_size")) return 0;
    if (!KVT_ASSERT_TEXT(n < max_monster_buff_debuffs, "list < max_size")) return 0;
    n++;
  }
  return n;
}

// The part's size from the saved record and the header's data version; 0 when the count cannot be.
uint32_t part_size(const uint8_t *data, int32_t data_version) {
  if (data_version < buffs_version) return record_size;
  int32_t count = 0;
  std::memcpy(&count, data + offsetof(monster_custom_data, saved_buff_count), sizeof count);
  if (!KVT_ASSERT_TEXT(count >= 0 && count <= (int32_t)max_monster_buff_debuffs, "saved_buff_count <= max_size"))
    return 0;
  return record_size + (uint32_t)count * buff_record_size;
}

uint32_t remap_id(uint32_t old_id) {
  if (old_id == invalid_id) return invalid_id;
  if (!KVT_ASSERT(old_id < unit_hash_size)) return invalid_id;
  if (!KVT_ASSERT(unit_id_remap)) return invalid_id;
  return unit_id_remap[old_id];
}

// The boss_dwords [first, last] that hold unit ids, by class.
struct id_dword_row {
  int32_t monster_class, first, last;
};
// clang-format off
constexpr id_dword_row id_dword_rows[] = {
  {21, 0, 4}, {22, 0, 0}, {52, 0, 0}, {64, 0, 0}, {71, 0, 0}, {74, 0, 0}, {75, 0, 0},
  {39, 0, 1}, {40, 0, 1}, {50, 0, 1}, {51, 0, 1}, {65, 0, 1},
  {70, 0, 3}, {73, 1, 3}, {78, 1, 1}, {79, 1, 1}, {80, 1, 1},
};
// clang-format on

// The range of boss_dwords that hold unit ids for a class; false when none.
bool class_id_dwords(int32_t monster_class, int32_t *first, int32_t *last) {
  for (const id_dword_row &r : id_dword_rows)
    if (r.monster_class == monster_class) {
      *first = r.first;
      *last = r.last;
      return true;
    }
  return false;
}

void upgrade_v1_to_v2(unit *m, monster_custom_data *mcd) {
  mcd->saved_buff_count = 0;
  m->data_version = buffs_version;
}

void check_upgrade_monster(unit *m, monster_custom_data *mcd) {
  if (m->data_version < buffs_version) upgrade_v1_to_v2(m, mcd);
}

// Puts a loaded monster whose class cannot be shown on a list and flags it for the step's freeing.
void drop_unlisted(unit *m) {
  monster_add_inactive_list(m);
  m->flags &= ~unit_flag_delete;
  monster_delete(m);
}

void restore_run_time(unit *m, monster_custom_data *mcd) {
  mcd->fire_emitter_id = invalid_id;
  mcd->hp_bar_ticks = 0;
  mcd->hp_bar = invalid_id;
  mcd->hp_bar_black = invalid_id;
  mcd->idle_sound_channel = invalid_id;
  for (uint32_t &p : mcd->particle_ids) p = invalid_id;
  if ((mcd->flags & monster_flags_unique) && num_unique_gfx < max_unique_monsters) {
    create_unique_texture(num_unique_gfx, m->unit_class);
    m->model_id = unique_gfx[num_unique_gfx].model_id;
    num_unique_gfx++;
  }
}

void restore_lists(unit *m, uint32_t header_flags) {
  if (header_flags & unit_flag_delete) {
    monster_delete(m);
  } else if (!(header_flags & unit_flag_active_list)) {
    monster_remove_active_list(m);
    monster_add_inactive_list(m);
  }
  if ((m->flags & unit_team_mask) != unit_flag_team_bad) team_add_to_good_guys(m);
}

}  // namespace

void monster_custom_data_copy(monster_custom_data *dest, const monster_custom_data *src) {
  if (!KVT_ASSERT(dest) || !KVT_ASSERT(src)) return;
  std::memcpy(dest, src, record_size);
}

uint32_t monster_get_custom_save_size(unit *m) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return 0;
  mcd->saved_buff_count = (int32_t)count_buffs(m);
  return record_size + (uint32_t)mcd->saved_buff_count * buff_record_size;
}

int32_t monster_save(uint8_t *dest, unit *m) {
  monster_custom_data *mcd = nullptr;
  if (!KVT_ASSERT_TEXT(dest, "save_data") || !monster_check(m, &mcd, nullptr)) return 0;
  const uint32_t size = monster_get_custom_save_size(m);
  std::memcpy(dest, mcd, record_size);
  if (mcd->saved_buff_count > 0 && !buffdebuff_set_list_to_save_data(dest + record_size, m->buffdebuff_list,
                                                                     monster_buff_debuffs, max_monster_buff_debuffs))
    return 0;
  return (int32_t)size;
}

bool monster_load(const uint8_t *data, unit *m, int32_t *size) {
  if (!KVT_ASSERT_TEXT(data, "load_data") || !KVT_ASSERT_TEXT(size, "size")) return false;
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return false;
  const int32_t available = *size;
  if (!KVT_ASSERT_TEXT(available >= (int32_t)record_size, "size >= sizeof( monster_custom_data )")) return false;
  const uint32_t needed = part_size(data, m->data_version);
  if (needed == 0 || !KVT_ASSERT_TEXT(needed <= (uint32_t)available, "size <= available")) return false;
  const uint32_t count = (needed - record_size) / buff_record_size;
  const uint32_t header_flags = m->flags;
  m->flags &= ~(unit_flag_delete | unit_flag_active_list);
  monster_init_common(m);
  monster_custom_data_copy(mcd, reinterpret_cast<const monster_custom_data *>(data));
  *size = (int32_t)needed;
  m->buffdebuff_list = invalid_id;
  restore_run_time(m, mcd);
  if (!(m->flags & unit_flag_active_list)) {  // the class cannot be shown: freed with the step
    drop_unlisted(m);
    return true;
  }
  if (m->unit_class == monster_type_boss3) boss3_calculate_knot_locations(m, 0);
  restore_lists(m, header_flags);
  // A list the shared reader refuses (reported there) leaves the monster without its buffs.
  if (count > 0)
    m->buffdebuff_list =
        buffdebuff_load_save_data_to_list(m, data + record_size, count, monster_buff_debuffs, max_monster_buff_debuffs);
  return true;
}

void monster_remap_ids(unit *m) {
  monster_custom_data *mcd = nullptr;
  if (!monster_check(m, &mcd, nullptr)) return;
  if (m->flags & unit_flag_remap_done) return;
  m->flags |= unit_flag_remap_done;
  mcd->target_id = remap_id(mcd->target_id);
  mcd->knockback_source_id = remap_id(mcd->knockback_source_id);
  mcd->master_id = remap_id(mcd->master_id);
  int32_t first = 0, last = -1;
  if (!class_id_dwords(m->unit_class, &first, &last)) return;
  for (int32_t i = first; i <= last; i++) mcd->boss_dwords[i] = remap_id(mcd->boss_dwords[i]);
}

void check_load_monster() {
  for (unit *m = monster_active_list; m; m = m->type_next) {
    monster_custom_data *mcd = nullptr;
    if (!KVT_ASSERT_TEXT(m->unit_type == unit_type_monster, "monster->unit_type == unit_type_monster")) continue;
    if (!monster_check(m, &mcd, nullptr)) continue;
    check_upgrade_monster(m, mcd);
    if (m->unit_class == monster_type_krampus && mcd->boss_ints[3] == 1) {
      mcd->flags |= monster_flags_unselectable;
      m->collision_shape = unit_collision_shape_none;
    }
  }
  for (unit *m = monster_inactive_list; m; m = m->type_next) {
    monster_custom_data *mcd = nullptr;
    if (!KVT_ASSERT_TEXT(m->unit_type == unit_type_monster, "monster->unit_type == unit_type_monster")) continue;
    if (monster_check(m, &mcd, nullptr)) check_upgrade_monster(m, mcd);
  }
}
