// World-object and pet tests' tables and records of the wrapped calls.
#include "objects_fixture.h"

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"

// Gives the world-object tests small definition tables and replacements for the calls that objects
// make into other subsystems. SetUp fills the tables, points the game's globals at them and aims
// objects_rec at the fixture's own object_world. From then on many of the replacements log their
// arguments there, and those with a configurable answer read it from its fields, so a test sets a
// field, runs object code and reads the log back through of(). TearDown clears objects_rec first,
// after which the replacements log nothing and fall back to fixed answers.
object_world *objects_rec;
// Static storage outlives a single test, so SetUp rewrites each row and a test may edit rows
// freely without affecting the next one.
object_definition_data objects_test::rows[num_object_types];
ambient_definition_data objects_test::pet_rows[num_ambient_types];

// Matches the exact string given to record() and returns copies in call order, or an empty vector
// when the call was not made.
std::vector<object_call> object_world::of(const std::string &what) const {
  std::vector<object_call> out;
  for (const object_call &c : calls)
    if (c.what == what) out.push_back(c);
  return out;
}

void objects_test::SetUp() {
  world_unit_test::SetUp();
  for (int32_t i = 0; i < num_object_types; i++) {
    object_definition_data &r = rows[i];
    // Wipes whatever the previous test left in the shared row before the defaults go in.
    r = object_definition_data{};
    r.world_width = r.world_height = 1.0f;
    r.hit_points = 10;
    // The reset above leaves zeros, which would read as class 0, so "none" has to be written as
    // -1.
    r.interact_item = r.replace = r.pickup_item = r.season_item = r.new_world_item = -1;
    r.use_sound = 11;
    // The door test treats 24 pixels as three tile rows, so 16 pixels make two rows, in step with
    // the drawn size of 2.0.
    r.pixel_width = r.pixel_height = 16;
    r.drawn_width = r.drawn_height = 2.0f;
  }
  for (int32_t c : {0, 1, 2, 3, 4, 5, 147, 148, 179, 180, 181, 182}) rows[c].animates = 1;
  rows[test_plain].wrld_width_var = 0.4f;
  rows[test_plain].wrld_height_var = 0.2f;
  rows[test_crop].rot_rate = 2;
  rows[test_crop].interact_item = 700;
  rows[test_crop].can_pickup = 1;
  rows[test_crop].pickup_item = 701;
  for (int32_t c : {test_giver, test_giver0}) {
    rows[c].can_operate = 1;
    rows[c].interact_item = 702;
  }
  // test_giver0 keeps the 0 from the reset, so the two giver classes differ in this field alone.
  rows[test_giver].extra_percent = 150;
  for (int32_t c : {74, 76, 106}) rows[c].can_operate = 1;
  rows[74].replace = 75;
  rows[76].replace = 77;
  for (int32_t c : {10, 11, 18}) rows[c].is_chopable = 1;
  rows[11].hit_points = 20;
  rows[10].interact_item = 704;
  rows[10].interact_quantity = 2;
  rows[12].interact_item = test_top_item;
  rows[12].interact_quantity = 3;
  object_definitions = rows;
  // Valid classes run from 0 to num_object_types - 1. The load test uses num_object_types itself
  // as the first class beyond the table.
  num_object_definitions = num_object_types;
  for (ambient_definition_data &p : pet_rows) p = ambient_definition_data{};
  pet_rows[test_flying_pet].is_flying = 1;
  ambient_definitions = pet_rows;
  num_ambient_definitions = num_ambient_types;
  objects_image_init();
  ambient_image_init();
  object_active_list = object_inactive_list = object_delete_list = nullptr;
  num_active_objects = num_inactive_objects = num_objects = 0;
  clients_init();
  game_globals.client = &client[0];
  game_globals.difficulty = 0;
  game_globals.uses_shared_town = false;
  current_season = 0;
  game_tick_count = 0;
  // Set late, so calls made by the initialisation above are not in the log a test reads.
  objects_rec = &rec;
  clear_rows(0, 0, 400);
  // Taken last, so random draws made during set-up are not counted by the test's first
  // draws_since().
  draw_mark = KVT_native_rand_calls();
}

void objects_test::TearDown() {
  // rec is a member and dies with the fixture, so the global must stop pointing at it before the
  // rest of the teardown runs.
  objects_rec = nullptr;
  object_active_list = object_inactive_list = object_delete_list = nullptr;
  for (unit *&head : ambient_pet_list) head = nullptr;
  game_globals.client = nullptr;
  object_definitions = nullptr;
  num_object_definitions = 0;
  ambient_definitions = nullptr;
  num_ambient_definitions = 0;
  clear_rows(0, 0, 400);
  world_unit_test::TearDown();
}

// Counts random draws since the previous call, or since SetUp for the first, and moves the mark.
// With the mark at 100 and the counter at 4196 it returns 4096, and an immediate second call
// returns 0.
int32_t objects_test::draws_since() {
  const int32_t now = KVT_native_rand_calls();
  const int32_t n = now - draw_mark;
  draw_mark = now;
  return n;
}

// Also makes the unit client 0's player, so a second call replaces the first player there.
unit *objects_test::make_player(float x, float y) {
  unit *p = unit_new(unit_type_player, 0, 0);
  p->position = vector2d{x, y};
  p->forces = vector2d{1.0f, 0.0f};
  p->stats.hit_points = 100;
  client[0].player_id = p->id;
  return p;
}

// Goes through object_create and turns its invalid_id into nullptr, so a test can assert on the
// pointer.
unit *objects_test::place(int32_t object_class, float x, float y) {
  const vector2d at{x, y};
  const uint32_t id = object_create(0, &at, object_class, 0);
  return id == invalid_id ? nullptr : unit_from_id(id);
}

// Arguments left out are logged as 0, so a 0 in a, b or c may only mean that the wrapper did not
// pass that value.
static void record(const char *what, int32_t a = 0, int32_t b = 0, int32_t c = 0, vector2d p = {0, 0}) {
  if (objects_rec) objects_rec->calls.push_back(object_call{what, a, b, c, p});
}

// Creates a real unit, so the id handed back resolves through unit_from_id when the item is later
// placed or added to an inventory.
static uint32_t new_item(uint32_t world, int32_t item_class) {
  unit *u = unit_new(unit_type_item, item_class, world);
  return u ? u->id : invalid_id;
}

extern "C" {
// The linker's wrap option redirects a symbol to __wrap_ plus its mangled name, here
// _Z8item_newjiiiii. That name encodes the parameter types, so changing the wrapped function's
// signature means renaming its wrapper.
uint32_t __wrap__Z8item_newjiiiii(uint32_t world, int32_t cls, int32_t level, int32_t rank, int32_t, int32_t) {
  record("item_new", cls, level, rank);
  return new_item(world, cls);
}
uint32_t __wrap__Z11item_createjiiii(uint32_t world, int32_t cls, int32_t level, int32_t, int32_t) {
  record("item_create", cls, level);
  return new_item(world, cls);
}
// An id that resolves to no unit is logged as class -1 and answered with false.
bool __wrap__Z21item_place_in_dungeonjPK8vector2db(uint32_t item, const vector2d *p, bool) {
  const unit *u = unit_from_id(item);
  record("item_place_in_dungeon", u ? u->unit_class : -1, 0, 0, *p);
  return u != nullptr;
}
int32_t __wrap__Z13treasure_pickji(uint32_t world, int32_t table) {
  record("treasure_pick", (int32_t)world, table);
  if (!objects_rec) return -1;
  // With treasure_fail_after at 2, two picks succeed and count it down to 0, then later picks
  // answer -1. The default of -1 is negative, so it neither counts down nor fails. Failed picks
  // are logged too.
  if (objects_rec->treasure_fail_after == 0) return -1;
  if (objects_rec->treasure_fail_after > 0) objects_rec->treasure_fail_after--;
  return objects_rec->treasure;
}
int32_t __wrap__Z20item_get_drop_ilevelji(uint32_t, int32_t) { return objects_rec ? objects_rec->drop_level : 1; }
bool __wrap__Z26player_has_inventory_spaceii(int32_t, int32_t) { return objects_rec && objects_rec->room; }
bool __wrap__Z25player_add_inventory_itemjbb(uint32_t item, bool, bool) {
  const unit *u = unit_from_id(item);
  record("player_add_inventory_item", u ? u->unit_class : -1);
  return true;
}
void __wrap__Z17ui_message_add_idiji(int32_t id, uint32_t colour, int32_t) {
  record("ui_message_add_id", id, (int32_t)colour);
}
int32_t __wrap__Z12channel_playjf(uint32_t sound, float) {
  record("channel_play", (int32_t)sound);
  return -1;
}
uint32_t __wrap__Z25player_get_survival_flagsi(int32_t page) {
  return objects_rec && page == 2 ? objects_rec->survival_flags : 0;
}
int32_t __wrap__Z24player_get_survival_rankv() { return 0; }
void __wrap__Z24player_gain_survival_expi(int32_t amount) { record("player_gain_survival_exp", amount); }
void __wrap__Z4dustjPK8vector2dijbi(uint32_t, const vector2d *p, int32_t count, uint32_t, bool, int32_t) {
  record("dust", count, 0, 0, *p);
}
bool __wrap__Z18item_class_is_cropi(int32_t c) { return objects_rec && c == objects_rec->crop_item; }
bool __wrap__Z18item_class_is_seedi(int32_t c) { return objects_rec && c == objects_rec->seed_item; }
bool __wrap__Z17item_class_is_orei(int32_t c) { return objects_rec && c == objects_rec->ore_item; }
uint32_t __wrap__Z23player_id_get_client_idj(uint32_t) { return 0; }
float __wrap__Z17player_calc_speedP4unit(unit *) { return 0.1f; }
uint32_t __wrap__Z29player_get_building_list_headj(uint32_t) {
  return objects_rec ? objects_rec->building_head : invalid_id;
}
bool __wrap__Z26player_can_interact_objectij(int32_t cls, uint32_t message) {
  record("player_can_interact_object", cls, (int32_t)message);
  return objects_rec && objects_rec->may_interact;
}
// Resets the result on each call, so a caller that reuses its collision_result does not see an
// earlier hit.
void __wrap__Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb(uint32_t, const box *, uint32_t filter,
                                                                             uint32_t, collision_result *cr, bool) {
  *cr = collision_result{};
  record("dungeon_aabb_collide_with_units", (int32_t)filter);
  if (objects_rec && objects_rec->unit_in_the_way) cr->result = colresult_hit_unit;
}
uint32_t __wrap__Z27player_get_achievement_dataj(uint32_t) {
  return objects_rec ? (uint32_t)objects_rec->achievement_data : 0;
}
void __wrap__Z27player_set_achievement_datajj(uint32_t id, uint32_t value) {
  record("player_set_achievement_data", (int32_t)id, (int32_t)value);
  if (objects_rec) objects_rec->achievement_data = (int32_t)value;
}
void __wrap__Z27player_complete_achievementP4unitj(unit *, uint32_t id) {
  record("player_complete_achievement", (int32_t)id);
}
void __wrap__Z18popup_add_key_hintiibiij(int32_t text, int32_t key, bool, int32_t, int32_t, uint32_t colour) {
  record("popup_add_key_hint", text, key, (int32_t)colour);
}
void __wrap__Z21popup_concat_key_hintiibiij(int32_t text, int32_t key, bool, int32_t, int32_t, uint32_t colour) {
  record("popup_concat_key_hint", text, key, (int32_t)colour);
}
bool __wrap__Z22player_transfer_worldsPK8vector2dj(const vector2d *p, uint32_t world) {
  record("player_transfer_worlds", (int32_t)world, 0, 0, *p);
  return true;
}
uint32_t __wrap__Z19unit_buffdebuff_addP4unitiij(unit *, int32_t type, int32_t, uint32_t) {
  record("unit_buffdebuff_add", type);
  if (!objects_rec) return invalid_id;
  objects_rec->buffs.push_back(type);
  // The position in buffs serves as the buff's index: the first one added gets 0.
  return (uint32_t)objects_rec->buffs.size() - 1;
}
uint32_t __wrap__Z25unit_find_buffdebuff_typeP4uniti(unit *, int32_t type) {
  for (size_t i = 0; objects_rec && i < objects_rec->buffs.size(); i++)
    if (objects_rec->buffs[i] == type) return (uint32_t)i;
  return invalid_id;
}
void __wrap__Z22unit_remove_buffdebuffP4unitjb(unit *, uint32_t index, bool) {
  record("unit_remove_buffdebuff", (int32_t)index);
  // Overwrites instead of erasing so that later indexes stay valid: removing index 0 from {5, 9}
  // leaves {-1, 9}, and 9 is still found at 1.
  if (objects_rec && index < objects_rec->buffs.size()) objects_rec->buffs[index] = -1;
}
bool __wrap__Z18permanent_map_iconjiiPKhPKj(uint32_t world, int32_t x, int32_t y, const uint8_t *grid,
                                            const uint32_t *palette) {
  record("permanent_map_icon", (int32_t)world, x, y);
  // Copies single values during the call, so nothing depends on the caller's arrays afterwards.
  // The palette needs at least two entries and the grid three.
  if (objects_rec) objects_rec->icon_palette = palette[1], objects_rec->icon_corner = grid[2];
  return objects_rec && objects_rec->icon_taken;
}
bool __wrap__Z20ui_selected_in_rangeb(bool) { return true; }
}
