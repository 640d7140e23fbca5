// Monster save records: the byte-for-byte record at its file offsets with its buffs, the refused loads, the version
// upgrade, the id remap done once, uniques taking texture slots again and allies rejoining.
#include <bit>
#include <cstring>
#include <vector>

#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_monsters_save.h"
#include "monsters/monster_fixture.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_teams.h"
#include "units/g_units_save.h"
#include "vfx/g_emitters.h"

namespace {

constexpr uint32_t record_bytes = 2112;
constexpr uint32_t buff_bytes = 488;

struct MonsterSave : MonsterWorld {
  // Links entries at the given slots, in order, as the monster's buff list.
  static void give_buffs(unit *m, const std::vector<uint32_t> &slots) {
    m->buffdebuff_list = slots.empty() ? invalid_id : slots[0];
    for (size_t k = 0; k < slots.size(); k++) {
      buffdebuff_data &e = monster_buff_debuffs[slots[k]];
      e = buffdebuff_data{};
      e.buffdebuff_type = 10 + (int32_t)k;
      e.duration = 100 + (int32_t)k;
      e.stack_size = 1;
      e.stats.armor = 7 * (int32_t)(k + 1);
      e.item_id = e.emitter_id = invalid_id;
      e.next = k + 1 < slots.size() ? (int32_t)slots[k + 1] : -1;
    }
  }
  // What the unit list loader does before the part: a new unit with the header's fields.
  static unit *header_of(const unit *saved, int32_t data_version) {
    unit *u = unit_new(unit_type_monster, saved->unit_class, saved->world_id);
    u->position = saved->position;
    u->flags = saved->flags & ~(unit_flag_remap_done);
    u->data_version = data_version;
    return u;
  }
  static std::vector<int32_t> buff_types(const unit *m) {
    std::vector<int32_t> out;
    for (uint32_t i = m->buffdebuff_list; i != invalid_id && out.size() < 200;
         i = (uint32_t)monster_buff_debuffs[i].next)
      out.push_back(monster_buff_debuffs[i].buffdebuff_type);
    return out;
  }
  void SetUp() override {
    MonsterWorld::SetUp();
    for (buffdebuff_data &e : monster_buff_debuffs) e = buffdebuff_data{};
    team_reset_good_guys();
    num_unique_gfx = max_unique_monsters;  // every slot taken, as after a run of earlier loads
  }
};

TEST_F(MonsterSave, three_buffs_save_as_3576_bytes_and_load_back_in_order) {
  unit *m = make(fixture_plain_class);
  ASSERT_NE(m, nullptr);
  give_buffs(m, {40, 3, 77});
  mcd(m)->hp_bar = 55;
  mcd(m)->particle_ids[2] = 9;
  mcd(m)->idle_sound_channel = 4;
  std::vector<uint8_t> bytes(4000, 0xEE);
  EXPECT_EQ(monster_get_custom_save_size(m), 3576u);
  ASSERT_EQ(monster_save(bytes.data(), m), 3576);
  EXPECT_EQ(0, std::memcmp(bytes.data(), m->custom_data, record_bytes));  // saved_buff_count included
  EXPECT_EQ(mcd(m)->saved_buff_count, 3);
  uint16_t second_type = 0;
  std::memcpy(&second_type, bytes.data() + record_bytes + buff_bytes, 2);
  EXPECT_EQ(second_type, 11);
  EXPECT_EQ(bytes[3576], 0xEE);  // nothing written past the part

  unit *back = header_of(m, 2);
  int32_t size = (int32_t)bytes.size();
  ASSERT_TRUE(monster_load(bytes.data(), back, &size));
  EXPECT_EQ(size, 3576);
  EXPECT_EQ(buff_types(back), (std::vector<int32_t>{10, 11, 12}));
  EXPECT_EQ(monster_buff_debuffs[back->buffdebuff_list].stats.armor, 7);
  EXPECT_EQ(mcd(back)->hp_bar, invalid_id);
  EXPECT_EQ(mcd(back)->particle_ids[2], invalid_id);
  EXPECT_EQ(mcd(back)->idle_sound_channel, invalid_id);
  EXPECT_EQ(mcd(back)->max_hit_points, mcd(m)->max_hit_points);
  EXPECT_TRUE(back->flags & unit_flag_active_list);
}

TEST_F(MonsterSave, the_saved_record_holds_each_field_at_its_file_offset_and_loads_it_from_there) {
  unit *m = make(fixture_plain_class);
  ASSERT_NE(m, nullptr);
  monster_custom_data *d = mcd(m);
  const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
  d->flags = 0x80000002u;
  d->spawn_tile_x = 60;
  d->room_id = 17;
  d->velocity_factor = 0.11f;
  d->hit_flash_ticks = 3;
  d->wander_mode = 1;
  d->seek_mode = 11;
  d->target_id = 301;
  d->lost_sight_timer = 42;
  d->wall_walk_state = 4;
  d->attack_timer = 9;
  d->attack_rate = 90;
  d->end_of_wand = {61.25f, 98.5f};
  d->wand_direction = {0.6f, 0.8f};
  d->wand_angle = 0.927295f;
  d->idle_timer = 77;
  d->wander_range = 12;
  d->bob_angle = 1.5f;
  d->bob_offset = 0.2f;
  d->max_hit_points = 5000;
  d->regen_interval = 6;
  d->boss_bools[0] = 1;
  d->boss_ints[1] = 123;
  d->boss_floats[2] = 2.75f;
  d->boss_vectors[3] = {4.5f, -1.0f};
  d->boss_dwords[4] = 902;
  d->name_string_ids[2] = 1777;
  d->unique_power = 7;
  d->snake_list[127] = {8.0f, 9.0f};
  d->nightmare_value = 55;
  d->yank_direction = {-1.0f, 0.0f};
  d->yank_speed = 0.4f;
  d->spray_ticks = 20;
  d->force_draw_next = 303;
  d->knockback_source_id = 304;
  d->master_id = 305;
  struct at {
    const char *field;
    size_t offset;
    uint32_t value;
  };
  // clang-format off
  const at rows[] = {
    {"flags",               0,    0x80000002u},   {"spawn column",       4,    60},
    {"room_id",             12,   17},            {"speed factor",       16,   bits(0.11f)},
    {"hit flash",           56,   3},             {"wander_mode",        64,   1},
    {"seek_mode",           68,   11},            {"target_id",          76,   301},
    {"out of sight",        80,   42},            {"wall walk state",    84,   4},
    {"attack timer",        88,   9},             {"attack rate",        92,   90},
    {"weapon end x",        96,   bits(61.25f)},  {"weapon end y",       100,  bits(98.5f)},
    {"aim direction x",     104,  bits(0.6f)},    {"aim direction y",    108,  bits(0.8f)},
    {"weapon angle",        112,  bits(0.927295f)}, {"idle_timer",       116,  77},
    {"wander_range",        120,  12},            {"bob phase",          124,  bits(1.5f)},
    {"bob_offset",          128,  bits(0.2f)},    {"max_hit_points",     140,  5000},
    {"regen timer",         172,  6},             {"boss_flag",          176,  1},
    {"boss_ints[1]",        188,  123},           {"boss_floats[2]",     224,  bits(2.75f)},
    {"boss_vectors[3].x",   272,  bits(4.5f)},    {"boss_vectors[3].y",  276,  bits(-1.0f)},
    {"boss_dwords[4]",      328,  902},           {"name_string_ids[2]", 352,  1777},
    {"unique affix",        356,  7},             {"snake_list[127].y",  1380, bits(9.0f)},
    {"dig timer",           1856, 55},            {"yank_direction.x",   1860, bits(-1.0f)},
    {"yank_speed",          1868, bits(0.4f)},    {"spray timer",        1880, 20},
    {"saved_buff_count",    1884, 0},             {"force_draw_next_id", 1984, 303},
    {"knockback_source_id", 1992, 304},           {"master_id",          1996, 305},
  };
  // clang-format on
  std::vector<uint8_t> bytes(record_bytes);
  ASSERT_EQ(monster_save(bytes.data(), m), (int32_t)record_bytes);
  const auto word_at = [&](size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  };
  for (const at &r : rows) EXPECT_EQ(word_at(r.offset), r.value) << r.field << " at " << r.offset;
  EXPECT_EQ(bytes[176], 1u);  // boss_flag is one byte
  EXPECT_EQ(bytes[177], 0u);

  // The loader takes the weapon end and the aim direction from those offsets.
  const float end[2] = {12.5f, 40.0f}, aim[2] = {-0.8f, 0.6f};
  std::memcpy(bytes.data() + 96, end, sizeof end);
  std::memcpy(bytes.data() + 104, aim, sizeof aim);
  unit *back = header_of(m, 2);
  int32_t size = (int32_t)bytes.size();
  ASSERT_TRUE(monster_load(bytes.data(), back, &size));
  EXPECT_EQ(mcd(back)->end_of_wand.x, 12.5f);
  EXPECT_EQ(mcd(back)->end_of_wand.y, 40.0f);
  EXPECT_EQ(mcd(back)->wand_direction.x, -0.8f);
  EXPECT_EQ(mcd(back)->wand_direction.y, 0.6f);
  EXPECT_EQ(mcd(back)->target_id, 301u);
}

// The flames of a burning monster are its own handle at offset 20; a load never brings a saved
// handle back, so the loaded monster's fire ending cannot take another unit's emitter with it.
TEST_F(MonsterSave, a_burning_monsters_flame_handle_lies_at_offset_20_and_is_not_live_after_a_load) {
  emitters_init();
  unit *m = make(fixture_plain_class);
  ASSERT_NE(unit_buffdebuff_add(m, 42, 1, invalid_id), invalid_id);
  const uint32_t flame = monster_get_fire_emitter(m);
  ASSERT_NE(flame, invalid_id);
  EXPECT_EQ(mcd(m)->fire_emitter_id, flame);
  std::vector<uint8_t> bytes(record_bytes + buff_bytes);
  ASSERT_EQ(monster_save(bytes.data(), m), (int32_t)bytes.size());
  uint32_t at20 = 0, at2000 = 0;
  std::memcpy(&at20, bytes.data() + 20, 4);
  std::memcpy(&at2000, bytes.data() + 2000, 4);
  EXPECT_EQ(at20, flame);
  EXPECT_EQ(at2000, invalid_id);

  unit *back = header_of(m, 2);
  back->level = m->level;
  int32_t size = (int32_t)bytes.size();
  ASSERT_TRUE(monster_load(bytes.data(), back, &size));
  EXPECT_EQ(monster_get_fire_emitter(back), invalid_id);
  const uint32_t burn = unit_find_buffdebuff_type(back, 42);
  ASSERT_NE(burn, invalid_id);
  unit_remove_buffdebuff(back, burn, false);
  EXPECT_EQ(emitters[flame].id, (int32_t)flame);  // the first monster still burns
  EXPECT_EQ(emitters[flame].unit_id, m->id);
  emitters_free();
}

// The buff records go through the shared reader: a record of the older layout of the listed types
// reruns its start function, and a record with no steps left is refused with the whole list (the
// monster loads without buffs and takes no entry).
TEST_F(MonsterSave, buff_records_are_read_by_the_shared_reader) {
  unit *m = make(fixture_plain_class);
  std::vector<uint8_t> bytes(record_bytes + buff_bytes);
  const int32_t one = 1;
  monster_save(bytes.data(), m);
  std::memcpy(bytes.data() + offsetof(monster_custom_data, saved_buff_count), &one, 4);
  const auto with_record = [&](int32_t type, int32_t version, int32_t duration) {
    buffdebuff_save_data r{};
    r.buffdebuff_type = (uint16_t)type;
    r.record_version = (uint16_t)version;
    r.duration = duration;
    r.stack_size = 1;
    r.stats.rank = 2;
    r.stats.luck_rating = 12345;  // no start function writes it: it survives only without a rerun
    r.next = -1;
    std::memcpy(bytes.data() + record_bytes, &r, buff_bytes);
  };
  const struct {
    int32_t type, version, duration;
    int32_t luck;  // of the loaded entry, -1 when the list is refused
  } cases[] = {
      {3, 0, 100, 0}, {4, 0, 100, 0}, {3, 1, 100, 12345}, {40, 0, 100, 12345}, {40, 1, 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " v" << c.version << " " << c.duration);
    for (buffdebuff_data &e : monster_buff_debuffs) e = buffdebuff_data{};
    with_record(c.type, c.version, c.duration);
    unit *u = header_of(m, 2);
    int32_t size = (int32_t)bytes.size();
    std::string log = logged_asserts([&] { EXPECT_TRUE(monster_load(bytes.data(), u, &size)); });
    EXPECT_EQ(size, (int32_t)bytes.size());
    if (c.luck < 0) {
      EXPECT_FALSE(log.empty());
      EXPECT_EQ(u->buffdebuff_list, invalid_id);
      for (const buffdebuff_data &e : monster_buff_debuffs) EXPECT_EQ(e.duration, 0);
    } else {
      ASSERT_NE(u->buffdebuff_list, invalid_id);
      const buffdebuff_data &e = monster_buff_debuffs[u->buffdebuff_list];
      EXPECT_EQ(e.buffdebuff_type, c.type);
      EXPECT_EQ(e.stats.rank, 2);
      EXPECT_EQ(e.stats.luck_rating, c.luck);
    }
  }
}

TEST_F(MonsterSave, a_load_with_a_bad_count_or_running_past_the_bytes_is_refused) {
  unit *m = make(fixture_plain_class);
  give_buffs(m, {1});
  std::vector<uint8_t> bytes(record_bytes + buff_bytes);
  ASSERT_EQ(monster_save(bytes.data(), m), (int32_t)(record_bytes + buff_bytes));
  struct refusal {
    int32_t count;      // written into the record's saved_buff_count
    int32_t available;  // bytes the loader says it read
  };
  const refusal cases[] = {
      {1, (int32_t)(record_bytes + buff_bytes - 1)},  // the buff record runs past the bytes
      {1, (int32_t)record_bytes},
      {-1, (int32_t)bytes.size()},
      {129, (int32_t)bytes.size()},
      {0, (int32_t)record_bytes - 1},  // not even the record
  };
  for (const refusal &c : cases) {
    std::memcpy(bytes.data() + offsetof(monster_custom_data, saved_buff_count), &c.count, 4);
    unit *u = header_of(m, 2);
    int32_t size = c.available;
    int32_t active_before = num_active_monsters;
    const uint32_t list_before = u->buffdebuff_list;
    std::string log = logged_asserts([&] { EXPECT_FALSE(monster_load(bytes.data(), u, &size)); });
    EXPECT_FALSE(log.empty()) << c.count << " " << c.available;
    EXPECT_EQ(size, c.available);
    EXPECT_EQ(num_active_monsters, active_before);
    EXPECT_EQ(u->buffdebuff_list, list_before);
    unit_free(u);
  }
}

TEST_F(MonsterSave, a_version_1_record_reads_2112_bytes_and_is_upgraded_after_the_load) {
  unit *m = make(fixture_plain_class);
  std::vector<uint8_t> bytes(record_bytes + 3 * buff_bytes);
  monster_save(bytes.data(), m);
  const int32_t stale = 3;
  std::memcpy(bytes.data() + offsetof(monster_custom_data, saved_buff_count), &stale, 4);
  unit *u = header_of(m, 1);
  int32_t size = (int32_t)bytes.size();
  ASSERT_TRUE(monster_load(bytes.data(), u, &size));
  EXPECT_EQ(size, (int32_t)record_bytes);
  EXPECT_EQ(u->buffdebuff_list, invalid_id);
  check_load_monster();
  EXPECT_EQ(u->data_version, 2);
  EXPECT_EQ(mcd(u)->saved_buff_count, 0);
}

TEST_F(MonsterSave, ids_are_remapped_once_per_load_with_the_class_dwords) {
  unit *heart = make(21);
  ASSERT_NE(heart, nullptr);
  for (uint32_t i = 0; i < 8; i++) mcd(heart)->boss_dwords[i] = 100 + i;
  mcd(heart)->target_id = 200;
  mcd(heart)->master_id = invalid_id;
  mcd(heart)->knockback_source_id = 300;
  for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = i + 1000;
  heart->flags &= ~unit_flag_remap_done;
  monster_remap_ids(heart);
  monster_remap_ids(heart);
  EXPECT_EQ(mcd(heart)->target_id, 1200u);
  EXPECT_EQ(mcd(heart)->knockback_source_id, 1300u);
  EXPECT_EQ(mcd(heart)->master_id, invalid_id);
  for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(mcd(heart)->boss_dwords[i], 1100 + i);
  EXPECT_EQ(mcd(heart)->boss_dwords[5], 105u);  // not an id of this class
  for (uint32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
}

// Both list loaders that carry monsters give the texture slots out again from the first, however
// many an earlier load in the same run took.
TEST_F(MonsterSave, uniques_take_consecutive_slots_from_the_first_and_allies_rejoin_the_good_team) {
  using loader = bool (*)(const uint8_t *, uint32_t, int32_t);
  const struct {
    const char *name;
    loader load;
  } loaders[] = {
      {"world", units_world_load},
      {"old one-file save",
       [](const uint8_t *d, uint32_t n, int32_t c) {
         logged_asserts([&] { units_old_load_all(d, n, c); });  // no player in this list
         return true;
       }},
  };
  const auto clear_monsters = [] {
    while (monster_active_list) monster_delete(monster_active_list);
    destroy_monsters();
  };
  for (const auto &l : loaders) {
    SCOPED_TRACE(l.name);
    clear_monsters();
    unit *a = make(fixture_plain_class), *b = make(fixture_plain_class, 70.5f);
    mcd(a)->flags |= monster_flags_unique;
    mcd(b)->flags |= monster_flags_unique;
    b->flags = (b->flags & ~unit_team_mask) | unit_flag_team_good;
    std::vector<uint8_t> bytes(2 * (unit_save_header_size + record_bytes));
    uint32_t n = unit_save_parts(bytes.data(), (uint32_t)bytes.size(), a);
    n += unit_save_parts(bytes.data() + n, (uint32_t)bytes.size() - n, b);
    ASSERT_EQ(n, bytes.size());
    clear_monsters();
    team_reset_good_guys();
    num_unique_gfx = max_unique_monsters;
    ASSERT_TRUE(l.load(bytes.data(), n, 2));
    unit *la = nullptr, *lb = nullptr;
    for (unit *m = monster_active_list; m; m = m->type_next) (m->position.x == 70.5f ? lb : la) = m;
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(num_unique_gfx, 2);
    EXPECT_EQ(la->model_id, unique_gfx[0].model_id);
    EXPECT_EQ(lb->model_id, unique_gfx[1].model_id);
    EXPECT_EQ(good_guys_list, lb);
    EXPECT_EQ(lb->flags & unit_team_mask, unit_flag_team_good);
    EXPECT_EQ(la->team_next, nullptr);
    team_reset_good_guys();
  }
  clear_monsters();
}

TEST_F(MonsterSave, an_inactive_or_deleted_monster_goes_back_to_its_list) {
  unit *m = make(fixture_plain_class);
  std::vector<uint8_t> bytes(record_bytes);
  monster_save(bytes.data(), m);
  unit *idle = header_of(m, 2);
  idle->flags &= ~unit_flag_active_list;
  int32_t size = record_bytes;
  ASSERT_TRUE(monster_load(bytes.data(), idle, &size));
  EXPECT_EQ(monster_inactive_list, idle);
  unit *gone = header_of(m, 2);
  gone->flags |= unit_flag_delete;
  size = record_bytes;
  ASSERT_TRUE(monster_load(bytes.data(), gone, &size));
  EXPECT_EQ(monster_delete_list, gone);
  destroy_monsters();
}

}  // namespace
