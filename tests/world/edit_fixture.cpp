// World-edit tests' records of the wrapped calls.
#include "edit_fixture.h"

#include "core/ec_random.h"
#include "environment/g_environment.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"

// Points at the running test's world_calls from SetUp until TearDown. Outside that span it is
// null, so the wrapped calls record nothing and give fixed answers.
edit_world *edit;
prop_definition_data edit_test::props[3];

// Returns copies in call order, so a result stays valid while further calls are recorded. A name
// that was never recorded gives an empty vector.
std::vector<recorded_call> edit_world::of(const std::string &what) const {
  std::vector<recorded_call> out;
  for (const recorded_call &c : calls)
    if (c.what == what) out.push_back(c);
  return out;
}

// The base fixture goes first and edit is set after it, so calls made during the base set-up are
// not recorded.
void edit_test::SetUp() {
  world_unit_test::SetUp();
  edit = &world_calls;
  clients_init();
  game_globals.client = &client[0];
  game_globals.difficulty = 0;
  game_globals.uses_shared_town = false;
  num_local_players = 1;
  // Each of the three colours carries the id in a different byte, so a test can tell which one was
  // used. Tile 40 (0x28) gets item 240 and colours 0xFF000028, 0xFF002800 and 0xFF280000.
  for (int32_t i = 1; i < num_rlg_tiles; i++) {
    tiles[i].item = 200 + i;
    tiles[i].dig_sound = 30;
    tiles[i].map_color = 0xFF000000u | (uint32_t)i;
    tiles[i].map_color_half = 0xFF000000u | (uint32_t)i << 8;
    tiles[i].map_color_quarter = 0xFF000000u | (uint32_t)i << 16;
  }
  tiles[test_tile_paladin].paladin_replace = 1;
  // The rows are static and outlive a test, so they are cleared here to keep one test's changes
  // out of the next.
  for (prop_definition_data &p : props) p = prop_definition_data{};
  props[test_prop].dig_item = 900;
  props[test_prop].map_color = 0xFFABCDEFu;
  props[test_prop_no_item].dig_item = -1;
  prop_definitions = props;
  num_prop_definitions = 3;
  current_season = 0;
  // Taken last, so random draws made during set-up do not count.
  draw_mark = KVT_native_rand_calls();
}

// world_calls and the client pointer must not be reached once the test object is gone, so the
// pointers are cleared before the base fixture is torn down.
void edit_test::TearDown() {
  prop_definitions = nullptr;
  num_prop_definitions = 0;
  game_globals.client = nullptr;
  edit = nullptr;
  world_unit_test::TearDown();
}

// If no unit can be made, the current client and the recorded player stay as they were.
unit *edit_test::make_player(float x, float y) {
  unit *u = make_unit(unit_type_player, 0, x, y);
  if (!u) return nullptr;
  game_globals.client = client_add(u);
  edit->player = u;
  return u;
}

// Each call moves the mark: if the counter goes from 10 to 13 the answer is 3, and asking again at
// once gives 0. Call it once just before the code under test to discard earlier draws.
int32_t edit_test::draws_since() {
  const int32_t now = KVT_native_rand_calls();
  const int32_t n = now - draw_mark;
  draw_mark = now;
  return n;
}

// The unit is kept as a bare pointer, so reading through it later shows its state at that time,
// not at the call.
static void record(const char *what, int32_t a = 0, int32_t b = 0, int32_t c = 0, vector2d p = {0, 0},
                   const unit *t = nullptr) {
  if (edit) edit->calls.push_back(recorded_call{what, a, b, c, p, t});
}

extern "C" {
// These names follow the linker's --wrap convention: __wrap_ plus the mangled C++ name, which
// encodes the parameter types. A changed signature needs a changed name here, and extern "C" keeps
// the name from being mangled again.
unit *__wrap__Z15player_get_unitv() { return edit ? edit->player : nullptr; }
uint32_t __wrap__Z19player_get_world_idv() { return edit ? edit->player_world : 0; }
uint32_t __wrap__Z20player_get_client_idv() { return 0; }
int32_t __wrap__Z24player_get_survival_rankv() { return edit ? edit->survival_rank : 0; }
// The argument is ignored, so the same flags answer for every value.
uint32_t __wrap__Z25player_get_survival_flagsi(int32_t) { return edit ? edit->survival_flags : 0; }
void __wrap__Z24player_gain_survival_expi(int32_t amount) { record("player_gain_survival_exp", amount); }
void __wrap__Z29player_add_to_block_inventoryiii(int32_t tile, int32_t count, int32_t show) {
  record("player_add_to_block_inventory", tile, count, show);
}
int32_t __wrap__Z12channel_playjf(uint32_t sound, float volume) {
  // The cast truncates, so adding 0.5 rounds to the nearest hundredth: 0.125 gives 12.5, then 13.
  record("channel_play", (int32_t)sound, (int32_t)(volume * 100.0f + 0.5f));  // the volume in hundredths
  return -1;
}
int32_t __wrap__Z24channel_play_at_positionjiff(uint32_t sound, int32_t world, float x, float y) {
  record("channel_play_at_position", (int32_t)sound, world, 0, vector2d{x, y});
  return -1;
}
// Makes a real unit so that the caller can use the returned id. The call is recorded first, so it
// shows up even when no unit can be made.
uint32_t __wrap__Z11item_createjiiii(uint32_t world, int32_t item_class, int32_t, int32_t, int32_t) {
  record("item_create", (int32_t)world, item_class);
  unit *u = unit_new(unit_type_item, item_class, world);
  return u ? u->id : invalid_id;
}
void __wrap__Z17monster_wall_fallP4unitii(unit *m, int32_t dx, int32_t dy) {
  record("monster_wall_fall", dx, dy, 0, {0, 0}, m);
}
void __wrap__Z12monster_fallP4unit(unit *m) { record("monster_fall", 0, 0, 0, {0, 0}, m); }
void __wrap__Z22object_wall_torch_fallP4unit(unit *o) { record("object_wall_torch_fall", 0, 0, 0, {0, 0}, o); }
void __wrap__Z11object_fallP4unitb(unit *o, bool hard) { record("object_fall", hard, 0, 0, {0, 0}, o); }
void __wrap__Z10npc_deletej(uint32_t id) { record("npc_delete", (int32_t)id); }
// The plot is recorded even when map_takes makes the answer false.
bool __wrap__Z11ui_map_plotjiij(uint32_t world, int32_t x, int32_t y, uint32_t) {
  record("ui_map_plot", (int32_t)world, x, y);
  return edit ? edit->map_takes : false;
}
// Unlike item_create, this also sets the new unit's position from the argument.
uint32_t __wrap__Z13object_createjPK8vector2dii(uint32_t world, const vector2d *p, int32_t cls, int32_t) {
  record("object_create", (int32_t)world, cls, 0, *p);
  unit *u = unit_new(unit_type_object, cls, world);
  if (!u) return invalid_id;
  u->position = *p;
  return u->id;
}
// Creates nothing and answers invalid_id, so callers take their path for a failed spawn.
uint32_t __wrap__Z9npc_spawnjPK8vector2di(uint32_t world, const vector2d *p, int32_t cls) {
  record("npc_spawn", (int32_t)world, cls, 0, *p);
  return invalid_id;
}
// The class comes before the world here, so a is the class and b the world, the reverse of
// object_create.
uint32_t __wrap__Z14monster_createijPK8vector2dii(int32_t cls, uint32_t world, const vector2d *p, int32_t room,
                                                  int32_t level) {
  record("monster_create", cls, (int32_t)world, level, *p);
  (void)room;
  return invalid_id;
}
// Colours are stored as signed integers: 0xFFFFFFFF is recorded as -1, so cast the expected colour
// the same way.
void __wrap__Z17ui_message_add_idiji(int32_t id, uint32_t colour, int32_t scale) {
  record("ui_message_add_id", id, (int32_t)colour, scale);
}
void __wrap__Z4dustjPK8vector2dijbi(uint32_t world, const vector2d *p, int32_t count, uint32_t, bool, int32_t) {
  record("dust", (int32_t)world, count, 0, *p);
}
void __wrap__Z13block_explodejPK8vector2d(uint32_t world, const vector2d *p) {
  record("block_explode", (int32_t)world, 0, 0, *p);
}
void __wrap__Z15no_block_effectjPK8vector2dj(uint32_t world, const vector2d *p, uint32_t colour) {
  record("no_block_effect", (int32_t)world, (int32_t)colour, 0, *p);
}
void __wrap__Z14bullet_explodejPK8vector2dijj(uint32_t world, const vector2d *p, int32_t count, uint32_t,
                                              uint32_t colour_end) {
  record("bullet_explode", (int32_t)world, count, (int32_t)colour_end, *p);
}
void __wrap__Z14mark_objectiveP4unitjjj(unit *player, uint32_t quest, uint32_t objective, uint32_t mask) {
  record("mark_objective", (int32_t)quest, (int32_t)objective, (int32_t)mask, {0, 0}, player);
}
void __wrap__Z19player_update_placeP4unitjb(unit *player, uint32_t keys, bool forced) {
  record("player_update_place", (int32_t)keys, forced, 0, {0, 0}, player);
}
int32_t __wrap__Z20item_get_block_classj(uint32_t) { return edit ? edit->block_class : -1; }
// The view and screen point are ignored. Without a running test, *w is left untouched.
void __wrap__Z17vro_view_to_worldj9ivector2dP8vector3d(uint32_t, ivector2d, vector3d *w) {
  if (edit) *w = vector3d{edit->cursor_world.x, edit->cursor_world.y, 0.0f};
}
// The result is reset before the check of edit, so the caller gets an empty one even outside a
// test. The filter is recorded but does not limit which boxes block.
void __wrap__Z31dungeon_aabb_collide_with_unitsjPK3boxjjP16collision_resultb(uint32_t, const box *b, uint32_t filter,
                                                                             uint32_t, collision_result *cr, bool) {
  *cr = collision_result{};
  record("dungeon_aabb_collide_with_units", (int32_t)filter, 0, 0, vector2d{(b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2});
  if (!edit) return;
  // Touching edges count as a hit: 10..11 meets 11..12. Columns are not wrapped, so a box at 0..1
  // does not meet one at 511..512.
  for (const box &o : edit->blocking)
    if (o.x0 <= b->x1 && b->x0 <= o.x1 && o.y0 <= b->y1 && b->y0 <= o.y1) cr->result |= colresult_hit_unit;
}
void __wrap__Z26floating_damage_number_addjfffjiii(uint32_t, float x, float y, float, uint32_t, int32_t life,
                                                   int32_t type, int32_t) {
  // The type is stored in a and the life in b, the reverse of their order in the call.
  record("floating_damage_number_add", type, life, 0, vector2d{x, y});
}
}
