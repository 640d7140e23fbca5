// The ranged and forms fixture and its recording fakes.
#include "player/player_ranged_fixture.h"

#include "core/ec_config.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "units/g_buffdebuff.h"

// Stands in for the missiles, sounds, particles, digging, area effects and cooldowns that the
// player code sets off, so tests can check what was asked for without any of it happening. Each
// fake carries the linker's __wrap_ name of the function it replaces; calls to that function land
// here, and most are noted in the shared record rs. Some answers, such as the delivery missile and
// whether skills are allowed, are read from rs, so a test sets them before it runs the step.
// RangedWorld::SetUp empties rs and puts a charged wand in the player's hand, and give and
// entry_of then add and look up buffs.
ranged_services rs;

// The label holds the mangled name, which spells out the parameter types. If missile_add changes
// its parameters, this string must change too, or the fake no longer takes its calls.
extern "C++" uint32_t wrapped_missile(unit *, const unit_stats *, const vector2d *, const vector2d *,
                                      int32_t) asm("__wrap__Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i");
uint32_t wrapped_missile(unit *, const unit_stats *s, const vector2d *p, const vector2d *d, int32_t type) {
  // Position and direction are copied, so the caller's vectors may go out of scope; both pointers
  // must be valid. The invalid_id returned tells the caller that no missile exists.
  rs.missiles.push_back({type, s->min_damage, s->max_damage, s->damage_type, s->weapon_flags, *p, *d});
  return invalid_id;
}
extern "C++" void wrapped_delivery(uint32_t, int32_t *, uint32_t *,
                                   int32_t) asm("__wrap__Z30item_get_delivery_missile_infojPiPji");
// Both outputs are written without a check, so callers must pass real pointers.
void wrapped_delivery(uint32_t, int32_t *type, uint32_t *flags, int32_t) {
  *type = rs.delivery_missile;
  *flags = rs.delivery_flags;
}
extern "C++" int32_t wrapped_sound(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_sound(uint32_t id, float) {
  rs.sounds.push_back(id);
  return -1;
}
extern "C++" void wrapped_flash(uint32_t) asm("__wrap__Z12muzzle_flashj");
void wrapped_flash(uint32_t) { rs.muzzle_flashes++; }
extern "C++" uint32_t wrapped_emitter(uint32_t, int32_t, vector2d,
                                      int32_t) asm("__wrap__Z14emitter_createji8vector2di");
uint32_t wrapped_emitter(uint32_t, int32_t type, vector2d, int32_t life) {
  rs.emitters.emplace_back(type, life);
  // The id is taken after the entry is added, so the first emitter is 41 and the second 42. Ids in
  // removed_emitters can thus be matched to entries, but clearing rs.emitters starts the numbering
  // at 41 again.
  return 40 + (uint32_t)rs.emitters.size();
}
extern "C++" void wrapped_emitter_remove(uint32_t) asm("__wrap__Z14emitter_removej");
void wrapped_emitter_remove(uint32_t id) { rs.removed_emitters.push_back(id); }
extern "C++" uint32_t wrapped_plain(uint32_t, const vector2d *, uint32_t, float,
                                    float) asm("__wrap__Z18particle_plain_addjPK8vector2djff");
uint32_t wrapped_plain(uint32_t, const vector2d *, uint32_t colour, float width, float) {
  rs.plain_particles.emplace_back(colour, width);
  // Each particle gets its own id, which lets a later entry in particle_sizes be traced back to
  // the particle it resized.
  return rs.next_particle++;
}
extern "C++" void wrapped_size(uint32_t, float, float) asm("__wrap__Z25particle_set_width_heightjff");
void wrapped_size(uint32_t id, float w, float h) { rs.particle_sizes.push_back({id, {w, h}}); }
extern "C++" bool wrapped_paladin(uint32_t, int32_t, int32_t) asm("__wrap__Z25dungeon_try_place_paladinjii");
bool wrapped_paladin(uint32_t, int32_t x, int32_t y) {
  // Reports success but places no tile, so a test must look at this list and not at the dungeon.
  rs.paladin_blocks.emplace_back(x, y);
  return true;
}
extern "C++" bool wrapped_dig(uint32_t, int32_t, int32_t, const unit_stats *, int32_t, int32_t, int32_t,
                              int32_t *) asm("__wrap__Z21dungeon_small_aoe_digjiiPK10unit_statsiiiPi");
bool wrapped_dig(uint32_t, int32_t x, int32_t y, const unit_stats *, int32_t, int32_t, int32_t, int32_t *) {
  rs.digs.emplace_back(x, y);
  // Always claims to have dug; the last output parameter is left as the caller set it.
  return true;
}
extern "C++" void wrapped_aoe_buff(uint32_t, float, int32_t, int32_t) asm("__wrap__Z22unit_do_aoe_buffdebuffjfii");
void wrapped_aoe_buff(uint32_t, float radius, int32_t type, int32_t rank) {
  rs.aoe_buffs.push_back({radius, type, rank});
}
extern "C++" void wrapped_aoe_damage(uint32_t, float, int32_t, int32_t, bool) asm("__wrap__Z18unit_do_aoe_damagejfiib");
void wrapped_aoe_damage(uint32_t, float radius, int32_t damage, int32_t type, bool) {
  // The damage goes in the second field and the type in the third. The pulse tests read them as
  // kind and value, so a flute hit of 25 shows up as kind 25, value 1.
  rs.aoe_damage.push_back({radius, damage, type});
}
extern "C++" void wrapped_zone(unit *, int32_t) asm("__wrap__Z24quest_check_zone_reachedP4uniti");
void wrapped_zone(unit *, int32_t zone) { rs.zones_reached.push_back(zone); }
extern "C++" void wrapped_achievement(unit *, uint32_t) asm("__wrap__Z27player_complete_achievementP4unitj");
void wrapped_achievement(unit *, uint32_t id) { rs.achievements.push_back(id); }
extern "C++" void wrapped_finish_dash() asm("__wrap__Z18player_finish_dashv");
void wrapped_finish_dash() { rs.finished_dashes++; }
extern "C++" void wrapped_look(unit *) asm("__wrap__Z18player_update_lookP4unit");
void wrapped_look(unit *) { rs.looks++; }
extern "C++" void wrapped_cloak(uint32_t) asm("__wrap__Z36item_activate_ancient_cloak_cooldownj");
// The -1 sets cloak cooldowns apart from the entries below, which carry an item class in the same
// list.
void wrapped_cloak(uint32_t id) { rs.cooldowns.emplace_back(id, -1); }
extern "C++" void wrapped_ancient_cooldown(uint32_t, int32_t) asm("__wrap__Z35item_activate_ancient_item_cooldownji");
void wrapped_ancient_cooldown(uint32_t id, int32_t item_class) { rs.cooldowns.emplace_back(id, item_class); }

extern "C++" bool wrapped_can_ancient(unit *) asm("__wrap__Z23player_can_ancient_itemP4unit");
bool wrapped_can_ancient(unit *) { return rs.skills_allowed; }
extern "C++" void wrapped_storm(unit *, const vector2d *, uint32_t, const uint8_t *,
                                int32_t) asm("__wrap__Z19do_t_firestorm_opusP4unitPK8vector2djPKhi");
void wrapped_storm(unit *, const vector2d *at, uint32_t item_id, const uint8_t *, int32_t percent) {
  rs.storms.emplace_back(item_id, percent);
  // Just the latest location is kept, while storms gathers an entry for each call.
  rs.storm_location = *at;
}

void RangedWorld::SetUp() {
  ItemWorld::SetUp();
  // The record is emptied after the base set-up, so nothing that set-up triggered is left in it.
  rs = ranged_services{};
  config.screen_shake = false;
  game_style = 1;  // no recipes needed to hold the wand
  services.weapon_flags = -1;
  pcd = player_get_pcd(player);
  // Both lists must be emptied before the wand goes into inventory slot 0 further down, or the
  // wand would be wiped with them.
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
  wand = item_new(world_main, 160, 10, 10, 1, 0);
  // A fatal failure leaves SetUp here, before record(wand) is used with an id that names no item.
  ASSERT_NE(wand, invalid_id);
  record(wand)->level_required = 0;
  record(wand)->wand_recharge_ticks = 60;
  row(160).use_sound = 44;
  pcd->inventory[0] = wand;
  pcd->hotbar_selection = 0;
  // The wand starts ready to fire: no recharge is running, and mana and charges both stand at 10.
  pcd->recharge_count = 0;
  pcd->recharge_max = 60;
  pcd->recharge_bar_id = pcd->recharge_bar_black_id = invalid_id;
  pcd->fire_emitter_id = invalid_id;
  pcd->max_mana = 10;
  player->stats.mana = 10;
  item_set_charges(wand, 10);
  // Minimum and maximum differ, so a test can tell which of the two a missile received.
  player->stats.min_damage = 100;
  player->stats.max_damage = 200;
  player->stats.damage_type = 2;
  player->stats.extra_attack_percent = 0;
  player->stats.recharge_speed = 0;
  player->forces = vector2d{1.0f, 0.0f};
  player->level = 5;
  pcd->wand_tip_position = vector2d{251.0f, 98.0f};
  pcd->aim_direction = vector2d{1.0f, 0.0f};
  script({});
}

// Returns a pointer into the player's own table, so writes through it change the live buff. The
// result is null when the player has no buff of that type.
buffdebuff_data *RangedWorld::entry_of(int32_t type) {
  uint32_t capacity = 0;
  buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
  const uint32_t i = unit_find_buffdebuff_type(player, type);
  return i == invalid_id ? nullptr : &table[i];
}

buffdebuff_data *RangedWorld::give(int32_t type, int32_t rank, uint32_t item_id) {
  unit_buffdebuff_add(player, type, rank, item_id);
  buffdebuff_data *e = entry_of(type);
  // The rank is written straight into the entry, so the buff has exactly the requested rank
  // whatever the add stored. If the add left no entry, this is skipped and the caller gets null.
  if (e) e->stats.rank = rank;
  // Draws used up while adding the buff are forgotten, so a test counts just those of the step it
  // runs next.
  services.draws = 0;
  return e;
}
