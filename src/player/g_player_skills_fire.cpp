// The fire, lightning and missile skills of the ancients: the plain and tree firestorms (with the
// casts of critical hits), the plain, tree and automatic thunderstorms, the amulet's lightning
// chain and sparkles, the phial's spray and the conductor's jump to a second monster.
//
// Every table below is indexed by a rank or a tree byte that comes from an item or a buff, so
// from a save or the other machine: an index outside its table is reported and the skill does
// nothing.
#include <cmath>
#include <cstddef>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "player/player_skills_local.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

namespace {

// Fire, lightning and poison damage skills of the player. The plain versions read their tables by
// a rank, while the tree versions take the node bytes of an item and combine a base with an
// attribute or weapon share and extra flags. The missile and lightning skills copy player->stats,
// alter the copy and pass it to each missile or hit. The two automatic triggers look up a matching
// item on the ancient bar, apply a chance or a damage threshold, and then run the same tree skills
// as a normal use.
constexpr int32_t class_tree_firestorm = 268;
constexpr int32_t class_tree_thunderstorm = 371;
constexpr int32_t buff_frozen_shield = 25;
constexpr int32_t buff_firestorm_after = 131;
constexpr int32_t buff_conductor = 165;
constexpr int32_t sound_firestorm = sound_bell_day, sound_thunderstorm = sound_shrine, sound_amulet = sound_loom,
                  sound_phial = sound_craft;
constexpr int32_t missile_bolt = 6, missile_phial = 7;
constexpr int32_t emitter_sparkle = 12;
constexpr uint32_t trigger_firestorm_cast = 0x4000, trigger_phial = 0x8000;
constexpr uint32_t attribute2_conductor = 0x8000;
constexpr uint32_t filter_monsters = collide_team_bad;

// Tree nodes.
constexpr int node_base = 0, node_bolts = 1, node_weapon = 2, node_trigger = 3, node_bolt_range = 3,
              node_bolt_pierce = 4, node_radius = 6, node_intelligence = 7, node_wizard_a = 7, node_wizard_b = 8,
              node_crit_cast = 9, node_wizard_c = 9, node_autostorm = 7;

constexpr int32_t plain_firestorm_damage[] = {100, 200, 400, 700, 1000, 2000, 4000, 6000, 10000};
constexpr int32_t tree_firestorm_base[] = {75, 150, 300, 600, 1200, 2400, 5000, 10000};
// Damage per point of intelligence, by node 7; level 0 adds nothing.
constexpr int32_t tree_firestorm_per_int[] = {0, 2, 4, 8, 16};
constexpr int32_t tree_firestorm_chance[] = {0, 10, 20, 40, 80};  // by node 3, 1..4
constexpr int32_t tree_thunder_base[] = {25, 50, 100, 200, 400, 800, 1600, 3500};
constexpr int32_t tree_thunder_weapon[] = {0, 10, 20, 40, 80};  // by node 2, 1..4
// Bolts fired at node levels 0, 1 and 2. The largest count equals the length of bolt_direction,
// which fire_bolt indexes without a check, so both tables must grow together.
constexpr int32_t tree_thunder_bolts[] = {6, 8, 10};
constexpr uint32_t tree_thunder_wizard[] = {0, 0x800, 0x1000, 0x2000, 0x4000};  // by node 9, 1..4
// Angles from straight down, since fire_bolt takes the sine for x and the cosine for y. The order
// matters: the first 6, 8 or 10 entries each form mirrored pairs, so every bolt count spreads
// evenly to the left and right.
constexpr float bolt_direction[] = {0.785398126f, 1.57079625f, 2.3561945f,   -0.785398126f, -1.57079625f,
                                    -2.3561945f,  1.03672552f, -1.03672552f, 2.07345104f,   -2.07345104f};
constexpr int32_t autostorm_percent[] = {0, 20, 40, 60, 100};  // by node 7 of the frozen-shield tree
constexpr int32_t plain_thunder_weapon[] = {5, 10, 15, 20, 25, 30, 40, 50, 60};
constexpr int32_t plain_thunder_base[] = {25, 50, 100, 200, 400, 800, 1600, 3200, 6400};
constexpr int32_t amulet_base[] = {75, 150, 300, 600, 1200, 2500, 5000, 7500, 10000};
// Percent of the weapon damage by rank; the first four ranks deal the base alone.
constexpr int32_t amulet_weapon[] = {0, 0, 0, 0, 25, 50, 75, 100, 125};

// Whether i indexes a table of n entries; reported with the text when not.
bool in_table(int32_t i, size_t n, const char *text) { return KVT_ASSERT_TEXT(i >= 0 && (size_t)i < n, text); }
// The length is deduced from the array, so the bound follows the table when entries are added.
// Callers must return on false before they index.
template <typename T, size_t N>
bool in(const T (&)[N], int32_t i, const char *text) {
  return in_table(i, N, text);
}

// Maps a random draw to 0 up to 0.9999 in steps of 0.0001; 12345 gives 0.2345. The value 1 is
// never reached.
float unit_fraction(int r) { return (float)(r % 10000) / 10000.0f; }

// The boxes of the monsters (team 2) meeting the square centre +- half, skipping one unit.
void monsters_around(uint32_t world_id, const vector2d &centre, float half, uint32_t skip_id, collision_result *cr) {
  // half is measured from the centre to each side, so 9 covers a square 18 wide, not a disc.
  const box area{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
  *cr = collision_result{};
  dungeon_aabb_collide_with_units(world_id, &area, filter_monsters, skip_id, cr, true);
}

// One lightning hit of the stats on a collected unit, its reaction and the bolt to its centre.
void lightning_hit(unit *player, unit *target, const unit_stats *stats, uint32_t bolt_source, float source_height) {
  unit_take_damage(target->id, stats, player->id, invalid_id);
  // Only monsters have this reaction, so the type is tested before the call.
  if (target->unit_type == unit_type_monster) monster_get_hit(target, true);
  // Lifts the start of the bolt by half the source's height, because a unit's position lies at its
  // feet and y grows downwards.
  const vector2d offset{0.0f, -source_height * 0.5f};
  const vector2d end = skill_player_centre(target);
  emitter_lightning_particle(bolt_source, &offset, &end);
}

// One bolt of a thunderstorm: its draw, its direction around the bolt's own, the missile.
uint32_t fire_bolt(unit *player, const unit_stats *stats, const vector2d *from, int32_t i) {
  const int r = KVT_RAND();
  // The draw turns the bolt by at most 9 degrees to either side: the factor spans 18 degrees and
  // half of it is taken off again. Entry 1, at 90 degrees, thus ends between 81 and 99.
  const float a = unit_fraction(r) * 0.31415924f + bolt_direction[i] - 0.15707962f;
  const vector2d direction{(float)kvt_sin(a), (float)kvt_cos(a)};
  return missile_add(player, stats, from, &direction, missile_bolt);
}

}  // namespace

// Shakes only when the option is on and the given player is in the same world as the current one,
// so a skill used in another world does not move this view.
void skill_screen_shake(const unit *player) {
  if (!config.screen_shake) return;
  const unit *current = player_get_unit();
  if (!current || current->world_id != player->world_id) return;
  screen_shake(0.25f, 30, 0.008333334f);
}

// Goes through the bar in slot order and returns the first item of the class, or null. When two
// copies are on the bar, the earlier slot decides whose tree is used.
unit *skill_first_bar_ancient(const pcd_data *pcd, int32_t item_class) {
  for (uint32_t id : pcd->ancient_bar) {
    if (id == invalid_id) continue;
    unit *item = unit_from_id(id);
    // An id may no longer resolve to a unit, or may resolve to one that is not an item; both are
    // passed over.
    if (item && item->unit_type == unit_type_item && item->unit_class == item_class) return item;
  }
  return nullptr;
}

// ---- firestorms -----------------------------------------------------------------------------------

void do_firestorm_opus(unit *player, int32_t rank, int32_t percent) {
  if (!player_is_current(player)) return;
  if (!in(plain_firestorm_damage, rank, "rank < max_ancient_ranks")) return;
  // percent scales the whole damage here: rank 3 at 50 percent gives 350 of 700.
  const int32_t damage = percent * plain_firestorm_damage[rank] / 100;
  const vector2d centre = skill_player_centre(player);
  unit_do_aoe_damage_at_location(player, &centre, 9.0f, damage, damage_type_fire, true);
  effect_fire_in_radius(player->world_id, (int32_t)std::floor(player->position.x), (int32_t)std::floor(centre.y), 9);
  channel_play(sound_firestorm, 1.0f);
  skill_screen_shake(player);
}

// Burns around a given location instead of always around the player. item_id is passed on as the
// source of the buff added at the end, and tree must hold the node bytes of the firestorm item.
void do_t_firestorm_opus(unit *player, const vector2d *location, uint32_t item_id, const uint8_t *tree,
                         int32_t percent) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(location)) return;
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  if (!in(tree_firestorm_base, tree[node_base], "rank < 8")) return;
  if (!in(tree_firestorm_per_int, tree[node_intelligence], "int_index < 5")) return;
  if (!in(tree_firestorm_chance, tree[node_trigger], "tree[ ancient_firestorm_trigger ] < 5")) return;
  // The flag set below must hold only while this area damage is dealt. The whole field is saved
  // here and put back right after the damage call; without that, later hits would carry the flag
  // too.
  const uint32_t saved_triggers = player->stats.trigger_flags;
  if (tree[node_trigger] > 0 && KVT_RAND() % 100 < tree_firestorm_chance[tree[node_trigger]])
    player->stats.trigger_flags |= trigger_firestorm_cast;
  // Each node level adds a quarter of the base radius: level 2 gives 1.5 * 9 = 13.5, and the drawn
  // fire is rounded to 14.
  const float radius = ((float)tree[node_radius] * 0.25f + 1.0f) * 9.0f;
  const int32_t base = tree_firestorm_base[tree[node_base]];
  // percent reduces the base only, not the intelligence share. With node 0 at 2, node 7 at 3 and
  // 40 intelligence, the damage is 300 + 320 = 620 at 100 percent and 150 + 320 = 470 at 50.
  const int32_t damage = (percent == 100 ? base : percent * base / 100) +
                         tree_firestorm_per_int[tree[node_intelligence]] * player->stats.intelligence;
  unit_do_aoe_damage_at_location(player, location, radius, damage, damage_type_fire, true);
  player->stats.trigger_flags = saved_triggers;
  effect_fire_in_radius(player->world_id, (int32_t)std::floor(location->x), (int32_t)std::floor(location->y),
                        (int32_t)std::floor(radius + 0.5f));
  channel_play(sound_firestorm, 1.0f);
  skill_screen_shake(player);
  if (tree[2] > 0) unit_buffdebuff_add(player, buff_firestorm_after, 0, item_id);
}

// Rolls a free cast of the tree firestorm, centred on the player. Without a tree firestorm on the
// bar it ends silently; an item with an unset cast node is reported, as the caller is expected to
// come here only when that node is taken.
void player_t_trigger_autofire() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  unit *item = skill_first_bar_ancient(pcd, class_tree_firestorm);
  if (!item) return;
  const uint8_t *tree = item_get_ancient_tree(item);
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  if (!KVT_ASSERT_TEXT(tree[node_crit_cast] > 0, "tree[ ancient_firestorm_crit_cast ] > 0")) return;
  if (!KVT_ASSERT_TEXT(tree[node_crit_cast] < 5, "tree[ ancient_firestorm_crit_cast ] < 5")) return;
  // Ten percent per level, so level 4 casts on rolls 0 to 39 of 100.
  if (KVT_RAND() % 100 >= 10 * tree[node_crit_cast]) return;
  const vector2d centre = skill_player_centre(player);
  do_t_firestorm_opus(player, &centre, item->id, tree, 100);
}

// ---- thunderstorms --------------------------------------------------------------------------------

void player_do_thunderstorm(unit *player, int32_t percent, const uint8_t *tree, const vector2d *location) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT(location)) return;
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  if (!in(tree_thunder_bolts, tree[node_bolts], "tree[ ancient_thunderstorm_bolts ] < 3")) return;
  if (!in(tree_thunder_base, tree[node_base], "rank < 8")) return;
  if (!in(tree_thunder_weapon, tree[node_weapon], "tree[ ancient_thunderstorm_weapon ] < 5")) return;
  if (!in(tree_thunder_wizard, tree[node_wizard_c], "tree[ ancient_thunderstorm_wizard ] < 5")) return;
  unit_stats stats = player->stats;
  stats.damage_type = damage_type_lightning;
  stats.weapon_flags = tree[node_bolt_pierce] > 0 ? 0x30u : 0x20u;
  // Nodes 7 and 8 are choices: level 1 and level 2 set different bits rather than adding up, and
  // another level sets neither.
  if (tree[node_wizard_a] == 1) stats.wizard_flags |= 0x80u;
  if (tree[node_wizard_a] == 2) stats.wizard_flags |= 0x100u;
  if (tree[node_wizard_b] == 1) stats.wizard_flags |= 0x200u;
  if (tree[node_wizard_b] == 2) stats.wizard_flags |= 0x400u;
  stats.wizard_flags |= tree_thunder_wizard[tree[node_wizard_c]];
  int32_t base = tree_thunder_base[tree[node_base]];
  // The lightning bonus is worked in by hand on the base alone, as this skill does not call
  // player_calculate_min_max_damage. The weapon share added below gets no such bonus.
  base += base * player->stats.ele_damage[damage_type_lightning] / 100;
  if (percent != 100) base = percent * base / 100;
  stats.min_damage = stats.max_damage = base;
  if (tree[node_weapon] > 0) {
    const int32_t p = tree_thunder_weapon[tree[node_weapon]];
    // With base 200, a lightning bonus of 50 and percent 60, base is now 180. A weapon level of 2
    // then adds 20 percent of the player's range, so 100 to 200 gives 200 to 220.
    stats.min_damage = base + p * player->stats.min_damage / 100;
    stats.max_damage = base + p * player->stats.max_damage / 100;
  }
  for (int32_t i = 0; i < tree_thunder_bolts[tree[node_bolts]]; i++) {
    const uint32_t bolt = fire_bolt(player, &stats, location, i);
    // missile_add may return invalid_id, which has no distance to set. Level 1 sets 40 and higher
    // levels 48; at level 0 the missile keeps its own distance.
    if (tree[node_bolt_range] > 0 && bolt != invalid_id)
      missile_set_distance(bolt, tree[node_bolt_range] == 1 ? 40.0f : 48.0f);
  }
  channel_play(sound_thunderstorm, 1.0f);
  skill_screen_shake(player);
}

void player_use_thunderstorm(int32_t rank) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  if (!in(plain_thunder_base, rank, "rank < max_ancient_ranks")) return;
  if (!player_can_ancient_item(player)) return;
  // Reached only once the rank and the use check have passed, so a refused use ends no form.
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  unit_stats stats = player->stats;
  stats.damage_type = damage_type_lightning;
  stats.weapon_flags = 0x30u;
  // At rank 2 a weapon minimum of 200 gives 100 + 15 percent of 200 = 130. Unlike the tree storm,
  // the result then goes through player_calculate_min_max_damage.
  stats.min_damage = plain_thunder_base[rank] + plain_thunder_weapon[rank] * player->stats.min_damage / 100;
  stats.max_damage = plain_thunder_base[rank] + plain_thunder_weapon[rank] * player->stats.max_damage / 100;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, damage_type_lightning);
  const vector2d centre = skill_player_centre(player);
  // Six bolts use just the first three mirrored pairs of bolt_direction.
  for (int32_t i = 0; i < 6; i++) fire_bolt(player, &stats, &centre, i);
  channel_play(sound_thunderstorm, 1.0f);
  skill_screen_shake(player);
}

void player_t_trigger_autostorm(unit *player, int32_t damage) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // The blow must reach a quarter of the shield's maximum: with 1000, a blow of 249 does nothing
  // and 250 goes on. The product is taken in 64 bits so that a large maximum cannot overflow.
  if ((int64_t)damage < (int64_t)pcd->absorb_shield_max * 25 / 100) return;
  unit *item = skill_first_bar_ancient(pcd, class_tree_thunderstorm);
  if (!item) return;
  // Two trees are in play: the shield's tree decides the strength of the storm, and the
  // thunderstorm item's tree decides its bolts and damage.
  const uint8_t *shield_tree = unit_find_buffdebuff_ancient_tree(player, buff_frozen_shield);
  if (!KVT_ASSERT_TEXT(shield_tree, "tree")) return;
  const int32_t node = shield_tree[node_autostorm];
  if (!KVT_ASSERT_TEXT(node > 0, "tree[ ancient_frozen_shield_autostorm ] > 0")) return;
  if (!in(autostorm_percent, node, "tree[ ancient_frozen_shield_autostorm ] < 5")) return;
  const uint8_t *tree = item_get_ancient_tree(item);
  if (!KVT_ASSERT_TEXT(tree, "thundertree")) return;
  const vector2d centre = skill_player_centre(player);
  // Node levels 1 to 4 run the storm at 20, 40, 60 or 100 percent of its base damage.
  player_do_thunderstorm(player, autostorm_percent[node], tree, &centre);
}

// ---- the amulet, the phial and the conductor ------------------------------------------------------

void do_amulet_damage(unit *player, int32_t min_damage, int32_t max_damage) {
  if (!KVT_ASSERT(player)) return;
  collision_result cr;
  monsters_around(player->world_id, player->position, 9.0f, player->id, &cr);
  if (cr.num_units <= 0) return;
  unit_stats stats = player->stats;
  stats.damage_type = damage_type_lightning;
  stats.min_damage = min_damage;
  stats.max_damage = max_damage;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, damage_type_lightning);
  // The second bound keeps the index inside unit_list should the count be larger than the list.
  for (int32_t i = 0; i < cr.num_units && i < max_collision_units; i++)
    lightning_hit(player, cr.unit_list[i], &stats, player->id, player->height);
}

void player_use_amulet(int32_t rank) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  if (!KVT_ASSERT_TEXT(rank >= 0, "rank >= 0") || !in(amulet_base, rank, "rank < max_ancient_ranks")) return;
  if (!player_can_ancient_item(player)) return;
  // Only the wisp form ends here; the other skills with a use check in this document's manner end
  // shadows and bat as well.
  player_break_wisp(player);
  // At rank 4 a weapon minimum of 200 gives 1200 + 25 percent of 200 = 1250.
  const int32_t min_damage = amulet_base[rank] + amulet_weapon[rank] * player->stats.min_damage / 100;
  const int32_t max_damage = amulet_base[rank] + amulet_weapon[rank] * player->stats.max_damage / 100;
  do_amulet_damage(player, min_damage, max_damage);
  const int32_t cx = (int32_t)std::floor(player->position.x);
  const int32_t cy = (int32_t)std::floor(player->position.y);
  for (int32_t dy = -9; dy <= 9; dy++) {
    const int32_t row = cy + dy;
    // Rows have a top and a bottom and are skipped outside them, while columns wrap round.
    if (row < 0 || row > skill_last_row) continue;
    for (int32_t dx = -9; dx <= 9; dx++) {
      // Trims the square to a disc: offset (8, 4) sums to 80 and stays, (9, 0) sums to 81 and
      // goes.
      if (dx * dx + dy * dy > 80) continue;
      // The mask wraps the column into 0 to 511, so -1 becomes 511. It relies on the width being a
      // power of two.
      const int32_t col = (cx + dx) & 511;
      if (dungeon_location_is_solid(player->world_id, col, row)) continue;
      const float a = unit_fraction(KVT_RAND()) * 6.283185f;
      const float d = unit_fraction(KVT_RAND()) * 0.30000001f;
      const float dir_x = KVT_RAND() % 100 > 49 ? -1.0f : 1.0f;
      const float dir_y = KVT_RAND() % 100 > 49 ? -1.0f : 1.0f;
      const float size = unit_fraction(KVT_RAND()) * 0.025f + 0.025f;
      const uint32_t colour = KVT_RAND() % 100 < 50 ? 0xFFFFFFFFu : 0xFF8FCFF0u;
      // Scatters the sparkle by up to 0.3 around the middle of the tile, so the tile grid does not
      // show.
      const vector2d at{(float)col + 0.5f + (float)kvt_sin(a) * d, (float)row + 0.5f + (float)kvt_cos(a) * d};
      const vector2d direction{dir_x, dir_y};
      emitter_particle(emitter_sparkle, player->world_id, &at, &direction, size, 20, 0.1f, 0.01f, colour, colour);
    }
  }
  channel_play(sound_amulet, 1.0f);
  skill_screen_shake(player);
}

void player_use_phial(int32_t count) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player) || !player_can_ancient_item(player)) return;
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  unit_stats stats = player->stats;
  stats.trigger_flags |= trigger_phial;
  stats.damage_type = damage_type_poison;
  stats.weapon_flags = 0x20u;
  // A count of 5 at level 20 gives 150 + 60 = 210 before the player's bonuses.
  stats.min_damage = stats.max_damage = count * 30 + player->level * 3;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, damage_type_poison);
  const vector2d centre = skill_player_centre(player);
  for (int32_t i = 0; i < 8; i++) {
    const float dir_x = KVT_RAND() % 100 >= 50 ? 1.0f : -1.0f;
    const float spread = unit_fraction(KVT_RAND()) * 1.4f;
    // Each missile goes left or right with equal chance, and y lies between -0.7 and just under
    // 0.7, so the spray stays mostly sideways.
    const vector2d direction{dir_x, spread - 0.69999999f};
    missile_add(player, &stats, &centre, &direction, missile_phial);
  }
  channel_play(sound_phial, 1.0f);
  skill_screen_shake(player);
}

void player_try_conductor(unit *monster) {
  if (!KVT_ASSERT(monster)) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  if (!(player->stats.attribute2_flags & attribute2_conductor)) return;
  collision_result cr;
  // The struck monster is skipped, so the jump cannot land on the monster it starts from.
  monsters_around(monster->world_id, monster->position, 5.0f, monster->id, &cr);
  const int32_t count = cr.num_units < max_collision_units ? cr.num_units : max_collision_units;
  // Also protects the remainder below, which needs a count above 0.
  if (count <= 0) return;
  const int32_t rank = unit_find_buffdebuff_rank(player, buff_conductor);
  unit_stats stats = player->stats;
  stats.damage_type = damage_type_lightning;
  // The two lines use the same share written differently: rank 5 gives 15 / 50 of the minimum and
  // 30 / 100 of the maximum, both 30 percent.
  stats.min_damage = (rank + 10) * player->stats.min_damage / 50;
  stats.max_damage = (2 * rank + 20) * player->stats.max_damage / 100;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, damage_type_lightning);
  unit *target = cr.unit_list[KVT_RAND() % count];
  // The bolt is drawn from the struck monster, although the damage is credited to the player.
  lightning_hit(player, target, &stats, monster->id, monster->height);
}
