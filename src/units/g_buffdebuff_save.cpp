// Buff save records: lists written as 488-byte records, read back into a pool, and the shared
// buff table of the oldest one-file saves with its conversion into the per-unit pools.
#include <cstring>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "units/g_buffdebuff_display.h"

KVT_STATE old_buffdebuff_data old_buff_debuffs[num_old_buff_debuffs];

namespace {

constexpr uint32_t save_record_size = sizeof(buffdebuff_save_data);
constexpr uint32_t old_record_size_v0 = 520;  // save versions below 7
constexpr uint32_t old_record_size_v7 = 524;  // versions 7 and 8
constexpr uint32_t old_record_size_v9 = 488;  // 9 and above
constexpr int32_t row_purify = 103;           // saved with -1 steps: takes its definition's duration
constexpr int32_t purify_duration = 1800;
// Records of the older layout whose stats are recomputed by their start function.
constexpr int32_t upgraded_types[] = {3, 4, 34, 119, 121, 122, 126};

bool is_upgraded_type(int32_t type) {
  for (int32_t t : upgraded_types)
    if (t == type) return true;
  return false;
}

// The first free entry (duration 0), or invalid_id.
uint32_t first_free(const buffdebuff_data *table, uint32_t capacity) {
  for (uint32_t i = 0; i < capacity; i++)
    if (table[i].duration == 0) return i;
  return invalid_id;
}

// Frees the entries of a list being built (nothing else refers to them yet).
void free_chain(buffdebuff_data *table, uint32_t capacity, uint32_t head) {
  for (uint32_t n = 0; head < capacity && n < capacity; n++) {
    uint32_t next = (uint32_t)table[head].next;
    table[head] = buffdebuff_data{};
    table[head].next = -1;
    head = next;
  }
}

// A fresh entry with the shared fields of a loaded record.
void fill_entry(buffdebuff_data *e, int32_t type, const unit_stats *stats, int32_t duration, int32_t stack_size) {
  *e = buffdebuff_data{};
  e->buffdebuff_type = type;
  e->stats = *stats;
  e->duration = duration;
  e->stack_size = stack_size;
  e->item_id = invalid_id;
  e->emitter_id = invalid_id;
  e->next = -1;
}

// Reruns the start function of an entry of the older layout, keeping only its rank.
void upgrade_new_buffdebuff_stats(unit *u, buffdebuff_data *e) {
  int32_t rank = e->stats.rank;
  e->stats = unit_stats{};
  e->stats.rank = rank;
  if (!KVT_ASSERT(u)) return;
  buffdebuff_definitions[e->buffdebuff_type]->start_function(u, e);
}

// Appends index to the list being built.
void link_after(buffdebuff_data *table, uint32_t *head, uint32_t *tail, uint32_t index) {
  if (*head == invalid_id)
    *head = index;
  else
    table[*tail].next = (int32_t)index;
  *tail = index;
}

}  // namespace

uint32_t buffdebuff_get_list_count(uint32_t head, const buffdebuff_data *table, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return 0;
  uint32_t n = 0;
  for (uint32_t i = head; i < capacity && n < capacity; i = (uint32_t)table[i].next) n++;
  return n;
}

bool buffdebuff_set_list_to_save_data(uint8_t *save_data, uint32_t head, const buffdebuff_data *table,
                                      uint32_t capacity) {
  if (!KVT_ASSERT(save_data)) return false;
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return false;
  uint32_t n = 0;
  for (uint32_t list = head; list != invalid_id; list = (uint32_t)table[list].next, n++) {
    if (!KVT_ASSERT_TEXT(list < capacity && n < capacity, "list < max_size")) return false;
    const buffdebuff_data &e = table[list];
    buffdebuff_save_data r{};
    r.buffdebuff_type = (uint16_t)e.buffdebuff_type;
    r.record_version = 1;
    r.stats = e.stats;
    r.duration = e.duration;
    r.stack_size = e.stack_size;
    r.next = e.next;
    memcpy(save_data + (size_t)n * save_record_size, &r, save_record_size);
  }
  return true;
}

uint32_t buffdebuff_load_save_data_to_list(unit *u, const uint8_t *save_data, uint32_t count, buffdebuff_data *table,
                                           uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(save_data, "load_data")) return invalid_id;
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return invalid_id;
  uint32_t head = invalid_id, tail = invalid_id;
  for (uint32_t i = 0; i < count; i++) {
    buffdebuff_save_data r;
    memcpy(&r, save_data + (size_t)i * save_record_size, save_record_size);
    uint32_t index = first_free(table, capacity);
    bool ok = KVT_ASSERT_TEXT(index < capacity, "index < max_size") &&
              KVT_ASSERT_TEXT(r.buffdebuff_type < num_bdtypes, "buff_debuffs[ index ].buffdebuff_type < num_bdtypes") &&
              KVT_ASSERT_TEXT(r.duration != 0, "buff_debuffs[ index ].duration != 0");
    if (!ok) {
      free_chain(table, capacity, head);
      return invalid_id;
    }
    buffdebuff_data *e = &table[index];
    fill_entry(e, r.buffdebuff_type, &r.stats, r.duration, r.stack_size);
    if (e->buffdebuff_type == row_purify && e->duration == -1) e->duration = purify_duration;
    if (r.record_version == 0 && is_upgraded_type(e->buffdebuff_type)) upgrade_new_buffdebuff_stats(u, e);
    link_after(table, &head, &tail, index);
  }
  return head;
}

// ---- the oldest saves ---------------------------------------------------------------------------

namespace {

// One record of the layout of save versions below 7, or of 9 and above, into the old table.
void old_read_short(old_buffdebuff_data *o, const uint8_t *p, bool with_labels) {
  *o = old_buffdebuff_data{};
  memcpy(&o->buffdebuff_type, p, 4);
  memcpy(&o->stats, p + 4, sizeof(unit_stats));
  memcpy(&o->duration, p + 476, 4);
  memcpy(&o->stack_size, p + 480, 4);
  o->item_id = invalid_id;
  o->emitter_id = invalid_id;
  if (with_labels) {
    memcpy(o->label_words, p + 488, sizeof o->label_words);
    memcpy(&o->next, p + 516, 4);
  } else {
    memcpy(&o->next, p + 484, 4);
  }
}

}  // namespace

bool old_buffdebuff_load(const uint8_t *data, uint32_t size, int32_t save_version) {
  if (!KVT_ASSERT_TEXT(data, "load_data")) return false;
  uint32_t record = save_version < 7 ? old_record_size_v0 : save_version < 9 ? old_record_size_v7 : old_record_size_v9;
  if (!KVT_ASSERT_TEXT(size / record >= (uint32_t)num_old_buff_debuffs, "load_size")) return false;
  // Read into a scratch table first, so a refused table leaves the old one as it was.
  static_assert(sizeof(old_buff_debuffs) == num_old_buff_debuffs * sizeof(old_buffdebuff_data));
  for (int32_t i = 0; i < num_old_buff_debuffs; i++) {
    const uint8_t *p = data + (size_t)i * record;
    int32_t type = 0;
    memcpy(&type, p, 4);
    if (!KVT_ASSERT_TEXT(type >= 0 && type < num_bdtypes, "old_buff_debuffs[i].buffdebuff_type < num_bdtypes"))
      return false;
  }
  for (int32_t i = 0; i < num_old_buff_debuffs; i++) {
    old_buffdebuff_data *o = &old_buff_debuffs[i];
    const uint8_t *p = data + (size_t)i * record;
    if (record == old_record_size_v7) {
      memcpy(o, p, record);
      o->emitter_id = invalid_id;
    } else {
      old_read_short(o, p, record == old_record_size_v0);
    }
    if (record != old_record_size_v0 && o->buffdebuff_type == row_purify && o->duration == -1)
      o->duration = purify_duration;
  }
  return true;
}

uint32_t buffdebuff_convert_old_to_new(uint32_t old_head, buffdebuff_data *table, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return invalid_id;
  uint32_t head = invalid_id, tail = invalid_id;
  uint32_t old = old_head;
  for (int32_t n = 0; old < (uint32_t)num_old_buff_debuffs && n < num_old_buff_debuffs; n++) {
    const old_buffdebuff_data &o = old_buff_debuffs[old];
    if (o.duration == 0 || o.buffdebuff_type < 0 || o.buffdebuff_type >= num_bdtypes) break;  // no entry here
    uint32_t index = first_free(table, capacity);
    if (!KVT_ASSERT_TEXT(index < capacity, "index < max_size")) {
      free_chain(table, capacity, head);
      return invalid_id;
    }
    buffdebuff_data *e = &table[index];
    fill_entry(e, o.buffdebuff_type, &o.stats, o.duration, o.stack_size);
    e->item_id = o.item_id;
    link_after(table, &head, &tail, index);
    old = (uint32_t)o.next;
  }
  return head;
}
