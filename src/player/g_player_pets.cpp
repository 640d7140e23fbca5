// The creatures that fight or follow for the current client's player: the ice skull's ice pets,
// the familiars (plain and tree), the notices of their deaths, the familiar's attack speed and
// heals from the skill trees, and the ambient pet that follows its owner.
//
// Every summon takes the first free slot of monster_pet_ids; the familiar is the summon in slot 0.
#include "core/ec_assert.h"
#include "environment/g_ambient.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_death.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "player/g_player.h"
#include "player/g_player_skills.h"
#include "player/player_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_teams.h"

namespace {

// The summons are ordinary monster classes under local names; player_remove_familiar tells
// familiars from ice pets by these classes alone.
constexpr int32_t monster_ice_pet = monster_class_imp, monster_familiar = monster_class_void_eye,
                  monster_t_familiar = monster_class_vulture;
constexpr int32_t buff_ice_pets = 63, buff_frozen_shield = 25, buff_t_familiar = 94;
constexpr int32_t class_ancient_familiar = 656;
constexpr int32_t string_ice_pets_full = string_id_msg_already_active;
constexpr int32_t character_class_wizard_id = 7;
// Indexes into the bytes of a skill tree: the attack speed, the heal percentage and which of the
// two familiar classes is summoned.
constexpr int node_familiar_speed = 8, node_familiar_heal = 7, node_familiar_kind = 5;

// The first free pet slot, or -1.
int32_t free_pet_slot(const pcd_data *pcd) {
  // The lowest index wins, so a summon made while slot 0 is free lands there, where the familiar
  // functions look.
  for (int32_t i = 0; i < max_monster_pets; i++)
    if (pcd->monster_pet_ids[i] == invalid_id) return i;
  return -1;
}

// A summon of the class above the player's feet, mastered by it, in the slot.
bool summon_into(unit *player, pcd_data *pcd, int32_t slot, int32_t monster_class) {
  // y grows downwards, so subtracting 2 places the summon higher.
  const vector2d at{player->position.x, player->position.y - 2.0f};
  const uint32_t id = monster_create(monster_class, player->world_id, &at, -1, player->level);
  // The slot is written only after the creation has succeeded; a failure leaves it free for the
  // next summon.
  if (!KVT_ASSERT_TEXT(id != invalid_id, "monster_id != invalid_id")) return false;
  monster_pet_set_master(id, player->id);
  pcd->monster_pet_ids[slot] = id;
  return true;
}

// Clears every slot holding the dead summon and takes it off the good team; false (reported
// "found") when no slot held it, or ("pet") when a slot's id names no unit.
bool forget_pet(pcd_data *pcd, uint32_t monster_id) {
  bool found = false;
  // Iterates by reference, since the slot itself is overwritten below.
  for (uint32_t &slot : pcd->monster_pet_ids) {
    if (slot == invalid_id || slot != monster_id) continue;
    unit *pet = unit_from_id(slot);
    if (!KVT_ASSERT_TEXT(pet, "pet")) return false;
    // Leaving the team needs the unit, so it is looked up through the slot before the id is
    // cleared.
    team_remove_from_good_guys(pet);
    slot = invalid_id;
    found = true;
  }
  // The assert macro returns its condition, so this line both reports a missing summon and hands
  // the result to the caller.
  return KVT_ASSERT_TEXT(found, "found");
}

// The familiar in slot 0 (a monster unit), or null; the asserts name a slot whose id is no monster.
unit *familiar_of(const pcd_data *pcd) {
  // An empty slot is a normal state and gives null without a report, unlike the two checks below.
  if (pcd->monster_pet_ids[0] == invalid_id) return nullptr;
  unit *familiar = unit_from_id(pcd->monster_pet_ids[0]);
  if (!KVT_ASSERT_TEXT(familiar, "monster")) return nullptr;
  if (!KVT_ASSERT_TEXT(familiar->unit_type == unit_type_monster, "monster->unit_type == unit_type_monster"))
    return nullptr;
  return familiar;
}

}  // namespace

// ---- ice pets and necromancer pets ----------------------------------------------------------------

bool player_use_ice_skull(int32_t rank) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !player_can_ancient_item(player)) return false;
  int32_t free_slot = -1, ice_pets = 0;
  for (int32_t i = 0; i < max_monster_pets; i++) {
    const uint32_t id = pcd->monster_pet_ids[i];
    if (id == invalid_id) {
      // Only the first free slot is kept; later ones leave it as it is.
      if (free_slot < 0) free_slot = i;
      continue;
    }
    const unit *pet = unit_from_id(id);
    if (!KVT_ASSERT_TEXT(pet, "pet")) return false;
    if (pet->unit_class == monster_ice_pet) ice_pets++;
  }
  if (!KVT_ASSERT_TEXT(free_slot >= 0, "index != invalid_id")) return false;
  // Rank + 1 ice pets may exist at once: rank 0 allows one, rank 2 allows three. The 64-bit sum
  // cannot overflow, even for the largest rank.
  if ((int64_t)ice_pets >= (int64_t)rank + 1) {
    ui_message_add_id(string_ice_pets_full, colour_red, 0);
    channel_play(sound_ui_refuse, 1.0f);
    return false;
  }
  // The counterpart is player_necro_pet_died, which takes one stack off this buff for each ice pet
  // that dies.
  unit_buffdebuff_add(player, buff_ice_pets, rank, invalid_id);
  if (!summon_into(player, pcd, free_slot, monster_ice_pet)) return false;
  // Runs after the new pet has its slot, so that the update can find it there.
  player_update_pet_stats(player);
  return true;
}

void player_necro_pet_died(uint32_t monster_id) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  // Slot and team are settled first; when no slot held the id, the buff keeps its stacks.
  if (!pcd || !forget_pet(pcd, monster_id)) return;
  const uint32_t index = unit_find_buffdebuff_type(player, buff_ice_pets);
  if (!KVT_ASSERT_TEXT(index != invalid_id, "buff_id != invalid_id")) return;
  // One stack goes for one dead pet, so the buff lasts while other pets live.
  unit_remove_buffdebuff_stack(player, index, 1);
}

// ---- familiars ------------------------------------------------------------------------------------

void player_create_familiar(int32_t rank) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  const int32_t slot = free_pet_slot(pcd);
  if (!KVT_ASSERT_TEXT(slot >= 0, "index != invalid_id")) return;
  // Ranks 0 to 3 summon the plain familiar, rank 4 and above the other class.
  if (!summon_into(player, pcd, slot, rank < 4 ? monster_familiar : monster_t_familiar)) return;
  player_update_pet_stats(player);
}

void player_create_t_familiar(unit *player, const uint8_t *tree) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // This familiar must sit in slot 0, because familiar_of and both heals read only that slot. An
  // occupied slot is reported and nothing is created.
  if (!KVT_ASSERT_TEXT(pcd->monster_pet_ids[0] == invalid_id, "pcd->monster_pet_ids[0] == invalid_id")) return;
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  if (!summon_into(player, pcd, 0, tree[node_familiar_kind] >= 1 ? monster_t_familiar : monster_familiar)) return;
  // Has to follow the summon, since it finds the familiar through slot 0.
  player_set_t_familiar_attack_speed(player);
  player_update_pet_stats(player);
}

// Searches all slots by class instead of trusting slot 0, passes over ice pets and removes the
// first familiar it meets.
void player_remove_familiar(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  for (uint32_t &slot : pcd->monster_pet_ids) {
    if (slot == invalid_id) continue;
    unit *pet = unit_from_id(slot);
    if (!KVT_ASSERT_TEXT(pet, "pet")) return;
    if (pet->unit_type != unit_type_monster ||
        (pet->unit_class != monster_familiar && pet->unit_class != monster_t_familiar))
      continue;
    team_remove_from_good_guys(pet);
    // A familiar already marked for deletion does not die a second time, but its team entry and
    // slot are still cleared.
    if (!(pet->flags & unit_flag_delete)) {
      monster_death_common(pet);
      monster_delete(pet);
    }
    slot = invalid_id;
    return;
  }
  // Reached only when no slot held a familiar; the constant false makes the assert report it.
  KVT_ASSERT_TEXT(false, "found");
}

void player_familiar_died(uint32_t monster_id) {
  pcd_data *pcd = player_current_pcd(nullptr);
  // The ancient is turned off only when a slot really held the dead familiar.
  if (!pcd || !forget_pet(pcd, monster_id)) return;
  player_turn_off_ancient(class_ancient_familiar);
}

void player_familiar_res(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // Does nothing while slot 0 is taken or the player is dead, so callers may try it freely.
  if (!pcd || pcd->monster_pet_ids[0] != invalid_id || player_is_dead(player)) return;
  for (uint32_t id : pcd->ancient_bar) {
    if (id == invalid_id) continue;
    unit *item = unit_from_id(id);
    // The familiar comes back by using its item from the ancient bar, which takes the same path as
    // a use by the player.
    if (item && item->unit_type == unit_type_item && item->unit_class == 370) item_use_ancient(item);
  }
}

void player_set_t_familiar_attack_speed(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd || player->unit_class != character_class_wizard_id) return;
  unit *familiar = familiar_of(pcd);
  if (!familiar) return;
  // Starts at 0, so that a familiar loses an earlier bonus once the flag below is no longer set.
  int32_t bonus = 0;
  if (player->stats.wizard_flags & 0x1u) {
    const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_frozen_shield);
    if (!KVT_ASSERT_TEXT(tree, "tree")) return;
    // One point in the node gives 10, two give 25, any other value gives nothing.
    bonus = tree[node_familiar_speed] == 1 ? 10 : tree[node_familiar_speed] == 2 ? 25 : 0;
  }
  monster_custom_data *mcd = monster_get_custom_data(familiar);
  // Stats are worked out again only when the bonus has changed, so repeated calls cost little.
  if (!mcd || mcd->base_stats.rate_modifier == bonus) return;
  mcd->base_stats.rate_modifier = bonus;
  monster_calc_stats(familiar);
}

void player_familiar_heal() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || pcd->monster_pet_ids[0] == invalid_id) return;
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_t_familiar);
  if (!KVT_ASSERT_TEXT(tree, "tree")) return;
  // The node's byte goes in unscaled as the percentage.
  monster_heal_percent(pcd->monster_pet_ids[0], tree[node_familiar_heal]);
}

void player_familiar_heal_amount(int32_t amount) {
  pcd_data *pcd = player_current_pcd(nullptr);
  // Amounts below 1 are ignored, so a negative one cannot take hit points away.
  if (!pcd || pcd->monster_pet_ids[0] == invalid_id || amount < 1) return;
  unit *familiar = familiar_of(pcd);
  monster_custom_data *mcd = familiar ? monster_get_custom_data(familiar) : nullptr;
  if (!mcd) return;
  // The 64-bit sum cannot overflow before the cap. With 90 of 100 hit points and an amount of 25
  // it is 115, and 100 is stored.
  const int64_t healed = (int64_t)familiar->stats.hit_points + amount;
  familiar->stats.hit_points = healed < mcd->max_hit_points ? (int32_t)healed : mcd->max_hit_points;
}

// ---- the ambient pet ------------------------------------------------------------------------------

void player_spawn_ambient_pet(unit *player, int32_t ambient_type) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // One ambient pet at a time: player_despawn_ambient_pet has to free the id before another is
  // spawned.
  if (!KVT_ASSERT_TEXT(pcd->ambient_id == invalid_id, "pcd->ambient_id == invalid_id")) return;
  pcd->ambient_id = ambient_spawn(player->world_id, player->id, &player->position, ambient_type);
  pcd->ambient_type = ambient_type;
}

void player_despawn_ambient_pet(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || pcd->ambient_id == invalid_id) return;
  ambient_delete(pcd->ambient_id);
  // The id and the type are reset together, which lets player_spawn_ambient_pet accept a new pet.
  pcd->ambient_id = invalid_id;
  pcd->ambient_type = 0;
}
