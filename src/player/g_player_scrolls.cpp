// The one-shot scrolls a player reads (magic map, destruction, death, portal location and the
// Christmas scroll that calls a world boss) and the Christmas present. Each works in a disc of
// tiles around the current client's player's tile, row by row from the top.
#include "player/g_player_scrolls.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/player_economy_local.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_messages.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/world_defs.h"

namespace {

constexpr int32_t magic_map_radius = 64, magic_map_max_d2 = 4095;  // squared distance 4095 or less
constexpr int32_t destruction_radius = 12;                         // squared distance below 144
constexpr int32_t death_radius = 32;                               // squared distance below 1024
constexpr int32_t portal_reveal_radius = 20;                       // squared distance below 400
constexpr int32_t xmas_boss_class = monster_class_horror, xmas_tries = 26;
constexpr int32_t portal_object_class = object_class_object_088;
constexpr int32_t monster_class_never_killed = monster_class_boar;
constexpr uint32_t unit_flag_spared = 0x100000u;
constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
constexpr uint32_t sound_map = sound_item_pickup;

// The presents 229, 234, 239, 244 and 389 by their rare and ordinary variants.
struct present_variants {
  int32_t rare, plain;
};
constexpr present_variants present_classes[5] = {{360, 233}, {361, 238}, {362, 243}, {363, 248}, {394, 393}};

struct tile_point {
  int32_t x, y;
};

tile_point tile_of(const unit *u) { return {(int32_t)floorf(u->position.x), (int32_t)floorf(u->position.y)}; }

// Calls visit(x, y) for every tile with squared distance below limit (or at most limit when
// inclusive) from the centre, rows clipped to the world, row by row from the top; after each
// visited row calls row_done(y).
template <typename Visit, typename RowDone>
void for_disc(tile_point c, int32_t radius, int32_t limit, bool inclusive, Visit visit, RowDone row_done) {
  for (int32_t y = c.y - radius; y <= c.y + radius; y++) {
    if (y < 0 || y >= irlg_height) continue;
    for (int32_t x = c.x - radius; x <= c.x + radius; x++) {
      const int32_t d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
      if (inclusive ? d2 <= limit : d2 < limit) visit(x, y);
    }
    row_done(y);
  }
}

void scroll_shake() {
  if (!config.screen_shake) return;
  if (screen_shake_frames <= 0 || screen_shake_magnitude < 0.25f) screen_shake(0.25f, 60, 1.0f / 240.0f);
}

// Kills without rewards every monster of the bad team on a tile, except the class that is never
// killed and the spared ones.
void delete_monsters_on_tile(uint32_t world_id, int32_t x, int32_t y) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds)) return;
  unit *u = dungeon_get_unit_list(world_id, x & (irlg_width - 1), y);
  while (u) {
    unit *next = u->dungeon_next;
    const bool victim = u->unit_type == unit_type_monster && (u->flags & unit_team_mask) == unit_flag_team_bad &&
                        u->unit_class != monster_class_never_killed && !(u->flags & unit_flag_spared) &&
                        !(u->flags & unit_flag_delete);
    if (victim) {
      monster_death_common(u);
      monster_delete(u);
    }
    u = next;
  }
}

// Reveals the disc around one portal location and marks its portal objects on the map.
void reveal_portal(uint32_t world_id, ivector2d at) {
  for_disc(
      {at.x, at.y}, portal_reveal_radius, portal_reveal_radius * portal_reveal_radius, false,
      [&](int32_t x, int32_t y) { dungeon_set_mapped(world_id, x & (irlg_width - 1), y, true); }, [](int32_t) {});
  for (unit *u = dungeon_get_unit_list(0, at.x & (irlg_width - 1), at.y); u; u = u->dungeon_next)
    if (u->unit_type == unit_type_object && u->unit_class == portal_object_class) object_put_icon_on_map(u);
}

// The spawn point of the Christmas boss at a column; false when its box touches solid tiles.
bool xmas_spawn_point(int32_t x, vector2d *spawn) {
  int32_t r = 2;
  while (r < irlg_height) {
    const dungeon_location *t = dungeon_tile(0, x, r);
    if (t && t->tile[0] != 0) break;
    r++;
  }
  *spawn = vector2d{(float)x + 0.5f, (float)((double)r - 1 - 3 - 0.0001)};
  return dungeon_test_box_area(0, spawn, 2.0f, 3.0f, dbits_collide) == 0;
}

}  // namespace

void player_scroll_magic_map() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const uint32_t world = player->world_id;
  for_disc(
      tile_of(player), magic_map_radius, magic_map_max_d2, true,
      [&](int32_t x, int32_t y) { dungeon_set_mapped(world, x & (irlg_width - 1), y, true); },
      [](int32_t) { ui_process_map(false, false); });
  ui_message_add_id(572, white, 0);
  safestring hint;
  safestring_create_from_id(&hint, 573);
  safestring_concat_key(&hint, config.key_minimap, true);
  ui_message_add_str(&hint, white, 1);
  channel_play(sound_map, 1.0f);
}

void player_scroll_destruction() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const uint32_t world = player->world_id;
  for_disc(
      tile_of(player), destruction_radius - 1, destruction_radius * destruction_radius, false,
      [&](int32_t x, int32_t y) { dungeon_dig(world, x, y, 1000, 1000, 1, 0, false, 0, false, 0); }, [](int32_t) {});
  ui_message_add_id(578, white, 0);
  scroll_shake();
}

void player_scroll_death() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const uint32_t world = player->world_id;
  for_disc(
      tile_of(player), death_radius - 1, death_radius * death_radius, false,
      [&](int32_t x, int32_t y) { delete_monsters_on_tile(world, x, y); }, [](int32_t) {});
  ui_message_add_id(583, red, 0);
  scroll_shake();
}

void player_scroll_portal_location() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  int32_t found = 0;
  for (const ivector2d &at : portal_locations[0]) {
    if (at.x == -1) continue;
    reveal_portal(player->world_id, at);
    found++;
  }
  if (found == 0) {
    ui_message_add_id(593, red, 0);
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  ui_message_add_id(found == 1 ? 592 : 1295, white, 0);
  channel_play(sound_map, 1.0f);
}

void player_scroll_xmas() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  picker_size = 0;
  const int32_t right = (corruption_right + 5) & (irlg_width - 1);
  for (int32_t x = (corruption_left + 507) & (irlg_width - 1); x != right; x = (x + 1) & (irlg_width - 1))
    picker_add(x);
  if (picker_size == 0)
    for (int32_t x = corruption_left; x <= corruption_right; x++) picker_add(x);
  if (!KVT_ASSERT(picker_size > 0)) return;
  for (int32_t attempt = 0; attempt < xmas_tries; attempt++) {
    vector2d spawn;
    if (!xmas_spawn_point(picker_choose(), &spawn)) continue;
    pcd->world_boss_id = monster_create(xmas_boss_class, 0, &spawn, -1, player->level);
    ui_message_add_id(2008, red, 3);
    return;
  }
}

uint32_t player_get_world_boss_id() {
  unit *player;
  pcd_data *pcd;
  return inventory_current(&player, &pcd) ? pcd->world_boss_id : invalid_id;
}

void player_xmas_present() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const int32_t b = KVT_RAND();
  const int32_t i = KVT_RAND() % 5;
  const int32_t item_class = b % 1000 < 250 ? present_classes[i].rare : present_classes[i].plain;
  const uint32_t item = item_create(player->world_id, item_class, player->level, 0, -1);
  if (item == invalid_id) return;
  if (player_has_inventory_space(item_class, 1)) {
    player_end_sleep();
    if (player_add_inventory_item(item, true, false)) {
      const item_definition_data *row = &item_definitions[item_class];
      if (row->inv_sound >= 0) channel_play((uint32_t)row->inv_sound, 0.75f);
      return;
    }
  }
  economy_drop_at_feet(player, item);
}
