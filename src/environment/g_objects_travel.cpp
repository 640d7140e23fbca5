// World objects: the handlers of the homestone, shrines, portals, boss doors, story stands and
// crystal plants (use), which move the player, bless it or record its story.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/environment_defs.h"
#include "environment/objects_local.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_use.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_inventory.h"
#include "player/g_player_porting.h"
#include "player/g_player_quests.h"
#include "player/g_player_stats.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_story_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_rooms.h"

namespace {

constexpr uint32_t shrine_achievement = 14;
constexpr uint32_t portal_achievement = 12;
constexpr uint32_t message_cyan = 0xFF00FFFFu;

// Both ends count: difficulties 4 and 11 are inside, 3 and 12 outside. The boss door checks the
// map status in this range, and the badlands portal refuses to work in it.
bool in_map_dungeon() { return game_globals.difficulty >= 4 && game_globals.difficulty <= 11; }

// Shared entry check of the handlers: a null result means the handler must return without acting.
// Validity is tested before unit_class is read, and the class must match before the row is used.
// With need_operate the row must also have can_operate set; handlers that pass false skip that
// test.
const object_definition_data *class_row(unit *object, int32_t object_class, bool need_operate) {
  if (!KVT_ASSERT(object_is_valid(object)) || !KVT_ASSERT(object->unit_class == object_class)) return nullptr;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (need_operate && !KVT_ASSERT(row.can_operate)) return nullptr;
  return &row;
}

// The first class-88 object of the inactive list in a world whose zone is the given one.
const unit *inactive_portal(uint32_t world_id, int32_t zone) {
  int32_t steps = 0;
  // The step count ends the walk with an assert if the list ever loops back on itself. A zone is a
  // band of 320 rows, so an object at y 700.4 gives 700 / 320 = zone 2.
  for (const unit *u = object_inactive_list; u && KVT_ASSERT(steps < max_units); u = u->type_next, steps++)
    if (u->unit_class == object_type_secret_portal && u->world_id == world_id &&
        (int32_t)floorf(u->position.y) / 320 == zone)
      return u;
  return nullptr;
}

// Searches just the list whose head is passed, so a caller that wants active and inactive objects
// has to call it twice. An empty list gives null.
const unit *first_of_class(unit *head, int32_t object_class, uint32_t world_id) {
  int32_t steps = 0;
  for (const unit *u = head; u && KVT_ASSERT(steps < max_units); u = u->type_next, steps++)
    if (u->unit_class == object_class && u->world_id == world_id) return u;
  return nullptr;
}

// The stored value is the number of shrines used and stops at 10. The tenth use finds 9, writes 10
// and completes the achievement; later uses find 10 and return at once, so it is completed here a
// single time.
void count_shrine(unit *player) {
  const uint32_t v = player_get_achievement_data(shrine_achievement);
  if (v > 9) return;
  player_set_achievement_data(shrine_achievement, v + 1);
  if (v == 9) player_complete_achievement(player, shrine_achievement);
}

}  // namespace

// A port already under way ends the call without a message. After that the return point must first
// exist (else error 337) and then be usable (else error 338) before the port begins.
void operate_homestone(unit *object) {
  if (!class_row(object, object_class_homestone, false) || player_is_porting()) return;
  if (!player_has_return_set()) {
    objects_error(337);
    return;
  }
  if (!player_return_location_ok()) {
    objects_error(338);
    return;
  }
  unit *player = objects_player();
  if (player) player_port_to_return(player);
}

void operate_shrine(unit *object) {
  const object_definition_data *row = class_row(object, object_class_shrine, false);
  unit *player = objects_player();
  if (!row || !KVT_ASSERT(player)) return;
  // The replacement is spawned while the shrine still exists, since it is made from that object.
  // The row belongs to the definition table, so its sound can still be read after the deletion.
  if (row->replace != -1) spawn_object_replacement(object);
  object_delete(object);
  channel_play((uint32_t)row->use_sound, 1.0f);
  const int32_t kind = object_ocd(object)->object_param;
  constexpr int32_t buffs[4] = {45, 46, 47, 48};
  // Kind 4 uses the shrine up without a blessing: it shows the red message and returns before the
  // shake and the count, so it adds nothing to the achievement.
  if (kind == 4) {
    ui_message_add_id(128, message_red, 0);
    return;
  }
  // The range test guards the index into buffs. Kind 2 depends on the player: 47 if
  // player_uses_int() holds, otherwise 84. A kind outside 0..4 adds no buff but still gets the
  // message and is counted.
  if (kind >= 0 && kind <= 3)
    unit_buffdebuff_add(player, kind == 2 && !player_uses_int() ? 84 : buffs[kind], 0, invalid_id);
  ui_message_add_id(127, message_cyan, 0);
  objects_shake(object, 0.5f, 60, 0.008333334f);
  count_shrine(player);
}

// Moves the player between world 0 and the other side. The destination is tried in three steps:
// the location recorded for the zone, then an inactive portal of the target world, then the
// player's own column.
void operate_secret_portal(unit *object) {
  unit *player = objects_player();
  if (!class_row(object, object_type_secret_portal, true) || !KVT_ASSERT(player)) return;
  const uint32_t target = object->world_id == 0 ? 1 : 0;
  const ivector2d *spot = dungeon_get_portal_location(target, (int32_t)floorf(object->position.y) / 320);
  if (!KVT_ASSERT(spot)) return;
  vector2d to;
  // A recorded spot counts only if it lies inside these bounds. The player is put at the middle of
  // the tile and just above its lower edge, so spot (100, 50) gives (100.5, 50.9999); a full 51.0
  // would already belong to the next row.
  if (spot->x >= 1 && spot->x <= 511 && spot->y >= 1 && spot->y <= object_last_row) {
    to = vector2d{(float)spot->x + 0.5f, (float)(spot->y + 1) - 0.0001f};
  } else if (const unit *other = inactive_portal(target, (int32_t)floorf(player->position.y) / 320)) {
    // The other portal's position is cut to its tile first, so the result has the same form as a
    // recorded spot. The zone searched here comes from the player's row, not from the portal's.
    to = vector2d{truncf(other->position.x) + 0.5f, truncf(other->position.y) + 1.0f - 0.0001f};
  } else {
    // Last resort without any known portal: the column is kept and the row shifts by 3, down when
    // leaving world 0 and up when coming back.
    to = vector2d{player->position.x, player->position.y + (object->world_id == 0 ? 3.0f : -3.0f)};
  }
  player_transfer_worlds(&to, target);
  player_complete_achievement(player, portal_achievement);
}

void operate_boss_door(unit *object) {
  const object_definition_data *row = class_row(object, object_type_boss_door, true);
  if (!row) return;
  if (in_map_dungeon()) {
    const int32_t status = player_get_map_status();
    // Within a map dungeon the door opens only at map status 1 or 3. Otherwise the message follows
    // the difficulty: 4 gives 4049, 5 and 6 give 4122, 7 gives 4209, 8 and 9 give 4221. The last
    // value covers 10 and 11, because in_map_dungeon lets nothing higher through.
    if (status != 1 && status != 3) {
      const int32_t d = game_globals.difficulty;
      objects_error(d == 4 ? 4049 : d <= 6 ? 4122 : d == 7 ? 4209 : d <= 9 ? 4221 : 4274);
      return;
    }
  }
  // The door's own coordinates serve as the destination, so the player arrives at the same place
  // in the other world.
  player_transfer_worlds(&object->position, object->world_id == 0 ? 1 : 0);
  channel_play((uint32_t)row->use_sound, 1.0f);
}

void operate_story_stand(unit *object) {
  const object_definition_data *row = class_row(object, object_type_story_stand, false);
  if (!row) return;
  const int32_t page = object_ocd(object)->story_page;
  // The page is used as a bit number below, so it must be checked before the shift. A page out of
  // range leaves the stand in place, silent and unread.
  if (!KVT_ASSERT(page >= 0 && page <= 13)) return;
  // The flag call stands first so that the page is recorded even when the log is not opened. Page
  // 0 sets its bit but never opens the log.
  if (player_set_story_flag(1u << page, true) && page >= 1 && game_globals.client) {
    story_log_set_page(game_globals.client->client_id, page);
    story_log_fill_page(game_globals.client->client_id);
  }
  channel_play((uint32_t)row->use_sound, 1.0f);
  object_delete(object);
}

void operate_badlands_portal(unit *object) {
  unit *player = objects_player();
  if (!class_row(object, object_type_badlands_portal, false) || !KVT_ASSERT(player)) return;
  if (!player_can_interact_object(object_type_badlands_portal, 3372)) return;
  if (in_map_dungeon()) {
    objects_error(4041);
    return;
  }
  const uint32_t target = object->world_id == 0 ? 2 : 0;
  const unit *dest = first_of_class(object_active_list, object_type_badlands_portal, target);
  // The active list is searched first and the inactive one only if that finds nothing, so the far
  // portal need not be active. If neither has one, the player stays and no objective is marked.
  if (!dest) dest = first_of_class(object_inactive_list, object_type_badlands_portal, target);
  if (!KVT_ASSERT_TEXT(dest, "dest")) return;
  player_transfer_worlds(&dest->position, target);
  channel_play(sound_dig_ore, 1.0f);
  mark_objective(player, 44, 1, 3);
  mark_objective(player, 44, 2, 3);
}

// The family picks the row and the plant class the column: 113..115 are columns 0..2, 129 is 3 and
// 130 is 4. Family 239 with plant 114 is row 2, column 1, shard 241. An unknown family or plant
// gives -1.
int32_t crystal_shard_class(int32_t family, int32_t plant_class) {
  constexpr int32_t families[5] = {229, 234, 239, 244, 389};
  constexpr int32_t shards[5][5] = {{230, 231, 232, 233, 360},
                                    {235, 236, 237, 238, 361},
                                    {240, 241, 242, 243, 362},
                                    {245, 246, 247, 248, 363},
                                    {390, 391, 392, 393, 394}};
  int32_t column = -1;
  if (plant_class >= 113 && plant_class <= 115) column = plant_class - 113;
  if (plant_class == 129) column = 3;
  if (plant_class == 130) column = 4;
  for (int32_t i = 0; i < 5 && column >= 0; i++)
    if (families[i] == family) return shards[i][column];
  return -1;
}

void crystal_plant_to_shards(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (!player_can_interact_object(object->unit_class, 3373)) return;
  channel_play((uint32_t)row.use_sound, 1.0f);
  // The player is tested first, so the survival flags are read only when there is one; the flag
  // raises the experience from 25 to 31.
  player_gain_survival_exp(objects_player() && (player_get_survival_flags(2) & 0x10) ? 31 : 25);
  const int32_t shard = crystal_shard_class(object_ocd(object)->object_param, object->unit_class);
  // The shard and the level are checked before an item is created or the plant deleted.
  if (!KVT_ASSERT(shard != -1) || !KVT_ASSERT(object->level >= 1 && object->level <= 100)) return;
  const uint32_t item = item_create(object->world_id, shard, object->level, 0, -1);
  // The shard is operated at once instead of being left lying. If no item could be created, the
  // plant is still removed.
  if (item != invalid_id) item_operate(item);
  // The flags are copied before the deletion because the mound is restored from them afterwards.
  const uint32_t flags = object_ocd(object)->object_flags;
  object_delete(object);
  objects_mound_restore(object, flags, false);
  player_attempt_rapid_harvest();
}
