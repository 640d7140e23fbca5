// The close-area skills: the jade skull (marks and hampers the monsters around), the scythe (drains
// their life into the player), the ancient bracers (pull them in and end in a paladin landing) and
// the plate chest's reflection of a monster's melee hit.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "player/player_skills_local.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_damage.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"

namespace {

// Area skills of the current player against monsters of the bad team, plus the reflection of a
// melee hit. The three used skills ask player_can_ancient_item first, then walk the tiles of a
// disc and the unit list of each tile, adding buffs, dealing damage or starting a pull. The scythe
// hands every tile to monsters_damage_drain, which heals the player once for each monster hit. The
// reflection stands apart: it is called with the attacker and depends on the held item and on the
// tree behind a buff.
constexpr int32_t buff_marked = 27, buff_hampered = 95;
constexpr int32_t buff_yanked = 109, buff_bracer_slow = 103, buff_bracer_after = 110;
constexpr int32_t buff_plate_chest = 82;
constexpr int32_t sound_jade_skull = sound_lightning_bolt, sound_scythe = sound_craft;
constexpr int32_t emitter_jade_skull = 28;
constexpr int32_t weapon_type_reflecting = 8;
constexpr int node_plate_rank = 0, node_plate_melee = 8, node_plate_strength = 9;

constexpr int32_t scythe_heal[] = {300, 550, 1000, 2000, 3100, 4500, 6100, 8000, 10000};
constexpr int32_t scythe_damage[] = {100, 250, 500, 1000, 2000, 4000, 6000, 8000, 10000};

// The bracers' pull-point candidates: a multiple of the facing and a row offset.
struct pull_candidate {
  float m, dy;
};
// The order is the preference: two tiles ahead, level first, then one row up, then one row down,
// and only then the same three behind. With forces.x at -1 and the player at x 100, the first try
// is x 98 and the fourth is x 102.
constexpr pull_candidate pull_candidates[] = {{2, 0}, {2, -1}, {2, 1}, {-2, 0}, {-2, -1}, {-2, 1}};

bool is_bad_monster(const unit *u) { return u->unit_type == unit_type_monster && (u->flags & skill_unit_team_bad); }

// visit (monster) for every monster of team 2 in the disc of radius r around the player's feet.
template <typename Visit>
void for_disc_monsters(const unit *player, int32_t r, Visit visit) {
  skill_for_disc_tiles(player, r, [&](int32_t col, int32_t row) {
    for (unit *u = dungeon_get_unit_list(player->world_id, col, row); u;) {
      // Read before visit runs, since a visit may take the unit off this tile's list.
      unit *next = u->dungeon_next;
      if (is_bad_monster(u)) visit(u);
      u = next;
    }
  });
}

vector2d bracers_pull_point(const unit *player) {
  for (const pull_candidate &c : pull_candidates) {
    const vector2d p{player->position.x + c.m * player->forces.x, player->position.y + c.dy};
    // The box must be free of colliding tiles, so monsters are not drawn into a wall. When all six
    // candidates are blocked, the player's own position serves.
    if (dungeon_test_box_area(player->world_id, &p, 1.2f, 2.75f, dbits_collide) == boxcollide_hit_none) return p;
  }
  return player->position;
}

}  // namespace

void player_use_jade_skull() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player) || !player_can_ancient_item(player)) return;
  const int32_t r = (player->stats.enchanter_flags & 0x1u) ? 18 : 12;
  for_disc_monsters(player, r, [](unit *m) {
    // Monsters with the no-push flag escape the mark but are still hampered.
    if (!(m->flags & skill_unit_no_push)) unit_buffdebuff_add(m, buff_marked, 0, invalid_id);
    unit_buffdebuff_add(m, buff_hampered, 0, invalid_id);
  });
  emitter_create(player->id, emitter_jade_skull, vector2d{0.0f, -player->height * 0.5f}, 15);
  channel_play(sound_jade_skull, 1.0f);
  skill_screen_shake(player);
}

// Works on a single tile, so the caller supplies the disc. The heal is a flat amount per monster
// hit, whatever damage was dealt: three monsters on the tile heal three times.
void monsters_damage_drain(uint32_t world_id, int32_t column, int32_t row, const unit_stats *stats, int32_t heal,
                           const vector2d *centre) {
  if (!KVT_ASSERT(world_id < 3) || !KVT_ASSERT(stats) || !KVT_ASSERT(centre)) return;
  if (row > skill_last_row) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  for (unit *u = dungeon_get_unit_list(world_id, column, row); u;) {
    unit *next = u->dungeon_next;
    if (is_bad_monster(u) && !(u->flags & skill_unit_no_push)) {
      unit_take_damage(u->id, stats, player->id, invalid_id);
      player_heal_amount(heal);
      const vector2d from = skill_player_centre(u);
      const float dx = centre->x - from.x, dy = centre->y - from.y;
      const float distance = std::sqrt(dx * dx + dy * dy);
      // A monster exactly on the centre has distance 0; the zero direction avoids dividing by it.
      const vector2d direction = distance > 0.0f ? vector2d{dx / distance, dy / distance} : vector2d{0.0f, 0.0f};
      // The particle's count grows with the distance, so that 0.2 times the count about spans the
      // gap: a distance of 2.5 gives 12.
      emitter_particle(0, world_id, &from, &direction, 0.2f, (int32_t)std::floor(distance / 0.2f), 1.0f, 0.25f,
                       0xFFFF0000u, 0xFF600000u);
    }
    u = next;
  }
}

void player_use_scythe(int32_t rank) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  if (!KVT_ASSERT_TEXT(rank >= 0 && rank < max_ancient_ranks, "rank < max_ancient_ranks")) return;
  if (!player_can_ancient_item(player)) return;
  // The forms end only after the checks have passed, so a refused use leaves the player in the
  // current form.
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  int32_t heal = scythe_heal[rank], damage = scythe_damage[rank];
  if (player->stats.necro_flags & 0x4u) {
    // At rank 4 with 50 vitality, heal goes from 3100 to 3300 and damage from 1000 to 1200.
    heal += 4 * player->stats.vitality;
    damage += 4 * player->stats.vitality;
  }
  // A copy, so the poison type and the skill's damage never reach the player's own stats.
  unit_stats stats = player->stats;
  stats.damage_type = damage_type_poison;
  stats.min_damage = stats.max_damage = damage;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, damage_type_poison);
  const int32_t r = (player->stats.necro_flags & 0x2u) ? 15 : 10;
  const vector2d centre = skill_player_centre(player);
  skill_for_disc_tiles(player, r, [&](int32_t col, int32_t row) {
    monsters_damage_drain(player->world_id, col, row, &stats, heal, &centre);
    // Leaves this tile only. The drain has already run, so the solid test limits just the gore.
    if (dungeon_location_is_solid(player->world_id, col, row)) return;
    const vector2d at{(float)col + 0.5f, (float)row + 0.5f};
    gore(player->world_id, &at, 2, nullptr);
  });
  channel_play(sound_scythe, 1.0f);
  skill_screen_shake(player);
}

void player_use_ancient_bracers() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player) || !player_can_ancient_item(player)) return;
  const vector2d pull = bracers_pull_point(player);
  const int32_t r = (player->stats.paladin_flags & 0x4u) ? 15 : 12;
  for_disc_monsters(player, r, [&](unit *m) {
    if (!(m->flags & skill_unit_no_push)) {
      unit_buffdebuff_add(m, buff_yanked, 0, invalid_id);
      monster_start_yanked(m, &pull);
    }
    // Given to every monster in the disc, also to those the no-push flag keeps from being pulled.
    unit_buffdebuff_add(m, buff_bracer_slow, 0, invalid_id);
  });
  paladin_finish_dash(player);
  unit_buffdebuff_add(player, buff_bracer_after, 0, invalid_id);
  // The shake follows the rule of skill_screen_shake, but with smaller values.
  const unit *current = player_get_unit();
  if (config.screen_shake && current && current->world_id == player->world_id) screen_shake(0.15f, 30, 0.005f);
}

void player_trigger_melee_reflect(unit *attacker) {
  if (!KVT_ASSERT(attacker) || attacker->unit_type != unit_type_monster) return;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  // The selection comes from the player's record and indexes the inventory on the next line.
  if (!KVT_ASSERT_TEXT(pcd->hotbar_selection < num_inventory_slots, "hotbar_selection < num_inventory_slots")) return;
  const uint32_t item_id = pcd->inventory[pcd->hotbar_selection];
  if (item_id == invalid_id) return;
  unit *item = unit_from_id(item_id);
  const item_definition_data *def = item ? item_get_definition(item) : nullptr;
  if (!def || def->weapon_type != weapon_type_reflecting) return;
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_plate_chest);
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  if (!KVT_ASSERT_TEXT(tree[node_plate_melee] > 0, "tree[ ancient_plate_chest_melee ] > 0")) return;
  // Ten percent per node level: at level 3, rolls 0 to 29 of 100 reflect.
  if (KVT_RAND() % 100 >= 10 * tree[node_plate_melee]) return;
  const int32_t lo = player->stats.min_damage, spread = player->stats.max_damage - lo;
  // A spread of -1 would make the divisor of the remainder 0, so the minimum is taken unrolled.
  const int32_t roll = spread != -1 ? lo + KVT_RAND() % (spread + 1) : lo;
  // Percent of the weapon roll. Strength 4 and rank 5 give 20 + 50 + 50 = 120 percent, so a roll
  // of 200 returns 240; a reduction of 25 percent then leaves 180.
  int32_t e = (5 * tree[node_plate_strength] + 10 * tree[node_plate_rank] + 50) * roll / 100;
  e -= e * player->stats.damage_done_reduction_percent / 100;
  // At least 1 damage is returned, even when rounding or the reduction brings the result to 0.
  unit_take_undefended_damage(attacker->id, player->id, e > 1 ? e : 1, 0, damage_colour_default);
}
