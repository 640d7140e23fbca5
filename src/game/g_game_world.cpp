// The world step: every subsystem's per-step work in its fixed order, once per due step however
// many local clients there are.
#include "game/g_game_world.h"

#include "core/ec_assert.h"
#include "environment/g_ambient.h"
#include "environment/g_environment.h"
#include "environment/g_leaves.h"
#include "environment/g_objects.h"
#include "environment/g_sky.h"
#include "game/g_game.h"
#include "game/g_game_frame.h"
#include "game/g_quests.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_npcs_step.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "units/g_client.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_dungeon_timed.h"

// Advances the game world by one step, calling weather, dungeon, monster, missile, object, item,
// NPC and effect updates in a fixed order. The monster pass walks the active list and tries to
// rest each monster not flagged as in view; one that must stay active, such as one carrying a
// buff, is processed instead. Resting moves the monster to the inactive list and deactivates its
// emitters. The quest timer is a separate countdown that the world step does not call.
bool monster_deactivate(unit *monster) {
  if (!KVT_ASSERT(monster->unit_type == unit_type_monster)) return false;
  if (monster->flags & unit_flag_delete) return false;
  const monster_definition_data *row = monster_definition_get(monster->unit_class);
  if (!row || !row->can_deactivate) return false;
  if (monster->buffdebuff_list != invalid_id) return false;
  monster_remove_active_list(monster);
  monster_add_inactive_list(monster);
  for (uint32_t id : monster->emitter_ids) {
    if (id == invalid_id) continue;
    if (!KVT_ASSERT(id < max_emitters)) continue;
    if (!KVT_ASSERT(emitters && emitters[id].id == (int32_t)id)) continue;
    emitter_deactivate(id);
  }
  return true;
}

void process_monsters() {
  force_draw_monster_id = invalid_id;
  unit *m = monster_active_list;
  for (int32_t steps = 0; m && steps < max_units; steps++) {
    // The successor is saved before m is handled, because monster_deactivate takes m off this
    // list. The walk goes on from the shared cursor, not from m, and max_units bounds it.
    monster_list_cursor = m->type_next;
    if (!KVT_ASSERT_TEXT(m->flags & unit_flag_active_list, "monster->flags & unit_flag_active_list")) break;
    const bool in_view = (m->flags & unit_flag_in_view) != 0;
    if (in_view || !monster_deactivate(m)) monster_process(m);
    // The flag lasts for one pass: unless it is set again before the next, the monster may rest
    // then.
    m->flags &= ~unit_flag_in_view;
    m = monster_list_cursor;
  }
  monster_list_cursor = nullptr;
}

void game_process_world() {
  if (world_step_done) return;
  rain_update();
  environment_update_time();
  dungeon_spawn_timed_tile_dust();
  dungeon_update_timed_tiles();
  update_environmental_sound();
  dungeon_update_corruption();
  clouds_update();
  leaf_effect_update();
  fireworks_update();
  process_monsters();
  process_missiles();
  objects_process();
  process_items();
  process_npcs();
  ambients_process();
  process_effect_particles();
  for (int32_t i = 0; i < max_constant_particles; i++)
    if (constant_particles[i].active) update_constant_particle(i);
  floating_damage_numbers_update(false);
  process_screen_shake();
  process_emitters();
}

void player_process_quest_timer() {
  if (!KVT_ASSERT(game_globals.client)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return;
  // Zero means no timer is running, so the decrement below cannot wrap. A timer of 3 starts the
  // quest on the third call.
  if (pcd->quest_timer == 0) return;
  if (--pcd->quest_timer != 0) return;
  const uint32_t quest = pcd->next_quest;
  // Cleared before quest_set_new, so the waiting quest starts once.
  pcd->next_quest = invalid_id;
  if (quest != invalid_id) quest_set_new((int32_t)quest, true);
}
