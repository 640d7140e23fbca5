// Summons and pets: the ice skull's count by rank and its full-slot refusal, the familiars' classes
// by rank and tree, the death notices, the familiar's removal, heals and attack speed from the
// trees, the tree familiar's return, and the ambient pet.
#include <string>

#include "items/g_items_create.h"
#include "monsters/monster_record.h"
#include "player/g_player_skills.h"
#include "player/player_skills_fixture.h"
#include "support/assert_log.h"

// The item activation itself (the fixture records the tree familiar's re-activations).
extern "C++" bool real_item_use_ancient(unit *item) asm("__real__Z16item_use_ancientP4unit");

namespace {

using Pets = Skills;

// A summon of the class already in the pet slot.
uint32_t summon_in(pcd_data *pcd, int32_t slot, int32_t monster_class) {
  // The slot is written directly instead of through a skill, so ss.created and ss.masters stay
  // untouched and the lists checked later hold just what the tested call did. The class is set
  // after the monster is made, because the pet code tells an ice skull's pet (32) from a familiar
  // (43 or 49) by unit_class.
  unit *m = CombatWorld::monster(240.5f, 98.0f);
  m->unit_class = monster_class;
  pcd->monster_pet_ids[slot] = m->id;
  return m->id;
}

// The limit is rank + 1 living pets of class 32: rank 0 accepts the first use and refuses the
// second, and rank 1 then accepts it with the first pet still in slot 0.
TEST_F(Pets, IceSkullOfRankZeroAllowsOnePet) {
  EXPECT_TRUE(player_use_ice_skull(0));
  ASSERT_EQ(ss.created, std::vector<int32_t>{32});
  // Smaller y is higher up, so the pet appears two units above the player's position.
  EXPECT_EQ(ss.created_at[0].y, player->position.y - 2.0f);
  const uint32_t pet = pcd->monster_pet_ids[0];
  EXPECT_EQ(ss.masters, (std::vector<std::pair<uint32_t, uint32_t>>{{pet, player->id}}));
  ASSERT_EQ(ss.buffs.size(), 1u);
  EXPECT_EQ(ss.buffs[0].type, 63);
  EXPECT_EQ(ss.buffs[0].rank, 0);
  EXPECT_EQ(ss.pet_updates, 1);
  // A second use while it lives is refused with message 798 (and so rests for no cooldown).
  EXPECT_FALSE(player_use_ice_skull(0));
  EXPECT_EQ(ss.messages, std::vector<int32_t>{798});
  EXPECT_EQ(ss.colours, std::vector<uint32_t>{0xFFFF0000u});
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{2});
  EXPECT_EQ(ss.created.size(), 1u);
  // The refusal must leave the slots as they were, otherwise the rank 1 use below would not find
  // slot 1 free.
  EXPECT_EQ(pcd->monster_pet_ids[1], invalid_id);
  // Rank 1 allows a second one, in the next free slot.
  EXPECT_TRUE(player_use_ice_skull(1));
  EXPECT_NE(pcd->monster_pet_ids[1], invalid_id);
}

// Runs the whole item activation, not just the skill, to show that the skill's bool result decides
// whether the 60-tick cooldown is written.
TEST_F(Pets, IceSkullActivationRestsOnlyWhenAPetWasMade) {
  row(273).is_ancient = 1;
  row(273).ancient_ranks = 9;
  const uint32_t skull = item_new(world_main, 273, 10, 10, 1, 0);
  pcd->ancient_bar[0] = skull;
  // Level, rank and cooldown are all set to zero, so the first activation goes through and the
  // skull acts at rank 0, which allows a single pet.
  record(skull)->can_upgrade = 0;
  record(skull)->level_required = 0;
  unit_from_id(skull)->stats.rank = 0;
  record(skull)->cooldown_ticks = 0;
  real_item_use_ancient(unit_from_id(skull));
  EXPECT_EQ(record(skull)->cooldown_ticks, 60);
  EXPECT_EQ(ss.created.size(), 1u);
  // The cooldown from the first use is wiped by hand. The second activation then gets as far as
  // the pet limit, and a value other than 0 afterwards could come from that activation alone.
  record(skull)->cooldown_ticks = 0;
  real_item_use_ancient(unit_from_id(skull));
  EXPECT_EQ(record(skull)->cooldown_ticks, 0) << "refused with message 798: no cooldown";
  EXPECT_EQ(ss.messages, std::vector<int32_t>{798});
  EXPECT_EQ(ss.created.size(), 1u);
}

TEST_F(Pets, IceSkullRefusals) {
  // Class 43 pets do not count towards the ice skull's limit, so rank 2 still has room by count.
  // What fails is the search for a free slot, which is reported by an assertion and not by message
  // 798.
  for (int32_t slot = 0; slot < max_monster_pets; slot++) summon_in(pcd, slot, 43);
  EXPECT_NE(logged_asserts([] { EXPECT_FALSE(player_use_ice_skull(2)); }).find("index != invalid_id"),
            std::string::npos);
  EXPECT_TRUE(ss.created.empty() && ss.buffs.empty() && ss.messages.empty());
  // A slot whose id names no unit stops the walk.
  for (uint32_t &s : pcd->monster_pet_ids) s = invalid_id;
  // Slots 0 to 2 are free here, yet nothing may be created: the bad id in slot 3 is met while the
  // living pets are counted, before a pet is made.
  pcd->monster_pet_ids[3] = 7777;
  EXPECT_FALSE(logged_asserts([] { EXPECT_FALSE(player_use_ice_skull(2)); }).empty());
  EXPECT_TRUE(ss.created.empty());
  ss.can_ancient = false;
  // Clearing the bad id leaves can_ancient as the one remaining reason for the refusal.
  pcd->monster_pet_ids[3] = invalid_id;
  EXPECT_FALSE(player_use_ice_skull(2));
  EXPECT_TRUE(ss.created.empty());
}

TEST_F(Pets, FamiliarClassByRankAndTree) {
  struct row {
    int32_t rank, monster_class;
  };
  // Ranks 3 and 4 are the two sides of the change from class 43 to class 49; 0 and 8 are the ends
  // of the range tested.
  for (const row &r : {row{0, 43}, row{3, 43}, row{4, 49}, row{8, 49}}) {
    // Both resets are needed in each round: ss.created is compared as a whole list, and the new
    // familiar is expected in slot 0.
    ss = skill_services{};
    for (uint32_t &s : pcd->monster_pet_ids) s = invalid_id;
    player_create_familiar(r.rank);
    EXPECT_EQ(ss.created, std::vector<int32_t>{r.monster_class}) << r.rank;
    EXPECT_EQ(ss.pet_updates, 1);
    EXPECT_NE(pcd->monster_pet_ids[0], invalid_id);
  }
  // The tree familiar: class 49 from node 5 on, only into an empty slot 0.
  for (uint32_t &s : pcd->monster_pet_ids) s = invalid_id;
  ss = skill_services{};
  const uint8_t tree[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  player_create_t_familiar(player, tree);
  EXPECT_EQ(ss.created, std::vector<int32_t>{49});
  EXPECT_EQ(ss.masters.size(), 1u);
  // Slot 0 still holds the familiar made just above, so the same call now asserts and creates
  // nothing.
  EXPECT_NE(logged_asserts([&] { player_create_t_familiar(player, tree); }).find("monster_pet_ids[0] == invalid_id"),
            std::string::npos);
  EXPECT_EQ(ss.created.size(), 1u);
  const uint8_t plain[10] = {};
  pcd->monster_pet_ids[0] = invalid_id;
  player_create_t_familiar(player, plain);
  // ss was not reset after the class 49 familiar, so the list reads 49, 43 and just its last entry
  // belongs to this call.
  EXPECT_EQ(ss.created.back(), 43);
}

TEST_F(Pets, DeathNoticesClearTheSlots) {
  const uint32_t ice = summon_in(pcd, 2, 32);
  // This is the table index the fake reports for the ice skull's buff. The notice must pass the
  // same 5 on when it takes one stack away.
  ss.ice_buff_index = 5;
  player_necro_pet_died(ice);
  EXPECT_EQ(pcd->monster_pet_ids[2], invalid_id);
  EXPECT_EQ(ss.off_team, std::vector<uint32_t>{ice});
  EXPECT_EQ(ss.stacks_removed, std::vector<uint32_t>{5});
  // An id no slot holds is reported; a player without buff 63 is reported too.
  EXPECT_NE(logged_asserts([&] { player_necro_pet_died(ice); }).find("found"), std::string::npos);
  // The unknown id is rejected before the buff is touched, so the count of removed stacks stays at
  // one.
  EXPECT_EQ(ss.stacks_removed.size(), 1u);
  const uint32_t other = summon_in(pcd, 4, 32);
  ss.ice_buff_index = invalid_id;
  EXPECT_NE(logged_asserts([&] { player_necro_pet_died(other); }).find("buff_id != invalid_id"), std::string::npos);
  EXPECT_EQ(ss.stacks_removed.size(), 1u);
  // The familiar's death also switches the familiar ancients off.
  const uint32_t familiar = summon_in(pcd, 0, 43);
  player_familiar_died(familiar);
  EXPECT_EQ(pcd->monster_pet_ids[0], invalid_id);
  EXPECT_EQ(ss.turned_off, std::vector<int32_t>{656});
}

// The slot is found by the pet's class and not by its position: the class 32 pet in slot 1 is
// passed over and the class 49 one in slot 3 is taken.
TEST_F(Pets, RemovingTheFamiliarTakesTheFirstFamiliarSlot) {
  summon_in(pcd, 1, 32);
  const uint32_t familiar = summon_in(pcd, 3, 49);
  player_remove_familiar(player);
  EXPECT_EQ(pcd->monster_pet_ids[3], invalid_id);
  EXPECT_NE(pcd->monster_pet_ids[1], invalid_id);
  EXPECT_EQ(ss.off_team, std::vector<uint32_t>{familiar});
  EXPECT_EQ(ss.died, std::vector<uint32_t>{familiar});
  EXPECT_EQ(ss.deleted, std::vector<uint32_t>{familiar});
  // Already flagged for deletion: only the team and the slot.
  const uint32_t flagged = summon_in(pcd, 0, 43);
  unit_from_id(flagged)->flags |= unit_flag_delete;
  player_remove_familiar(player);
  EXPECT_EQ(pcd->monster_pet_ids[0], invalid_id);
  // The died list still holds just the first familiar. A unit that already carries the delete flag
  // must not be sent through death a second time.
  EXPECT_EQ(ss.died.size(), 1u);
  // The class 32 pet is still in slot 1, but it is no familiar, so the search ends without a match
  // and asserts.
  EXPECT_NE(logged_asserts([&] { player_remove_familiar(player); }).find("found"), std::string::npos);
}

TEST_F(Pets, FamiliarAttackSpeedFromTheShieldTree) {
  player->unit_class = 7;
  const uint32_t familiar = summon_in(pcd, 0, 43);
  monster_custom_data *mcd = reinterpret_cast<monster_custom_data *>(unit_from_id(familiar)->custom_data);
  uint8_t tree[10] = {};
  // The fake hands out this same array, so changing tree[8] in the loop is seen by the next call
  // without registering the tree again.
  ss.trees[25] = tree;
  player->stats.wizard_flags = 0x1;
  struct row {
    int node8;
    uint32_t wizard_flags;
    int32_t bonus;
    size_t recalculations;
  };
  // Stats are rebuilt just when the bonus changes. The modifier goes 0, 10, 10, 25, 0, 10, 0, so
  // the repeated second row leaves the count at 1 and each other row adds one. A node value of 3
  // gives no bonus, and clearing wizard bit 0x1 takes an existing one away.
  const row rows[] = {{1, 0x1, 10, 1}, {1, 0x1, 10, 1}, {2, 0x1, 25, 2}, {3, 0x1, 0, 3}, {1, 0x1, 10, 4}, {1, 0, 0, 5}};
  for (const row &r : rows) {
    tree[8] = (uint8_t)r.node8;
    player->stats.wizard_flags = r.wizard_flags;
    player_set_t_familiar_attack_speed(player);
    EXPECT_EQ(mcd->base_stats.rate_modifier, r.bonus) << r.node8;
    EXPECT_EQ(ss.recalculated.size(), r.recalculations) << r.node8;
  }
  // Other classes leave the familiar alone.
  player->unit_class = 2;
  player->stats.wizard_flags = 0x1;
  player_set_t_familiar_attack_speed(player);
  EXPECT_EQ(mcd->base_stats.rate_modifier, 0);
}

TEST_F(Pets, FamiliarHeals) {
  // Without a familiar both heals do nothing.
  player_familiar_heal();
  player_familiar_heal_amount(50);
  EXPECT_TRUE(ss.healed_percent.empty());
  const uint32_t familiar = summon_in(pcd, 0, 49);
  unit *f = unit_from_id(familiar);
  reinterpret_cast<monster_custom_data *>(f->custom_data)->max_hit_points = 500;
  f->stats.hit_points = 100;
  player_familiar_heal_amount(0);
  EXPECT_EQ(f->stats.hit_points, 100);
  player_familiar_heal_amount(50);
  EXPECT_EQ(f->stats.hit_points, 150);
  // 150 + 1000 is cut to the maximum of 500.
  player_familiar_heal_amount(1000);
  EXPECT_EQ(f->stats.hit_points, 500);
  const uint8_t tree[10] = {0, 0, 0, 0, 0, 0, 0, 15, 0, 0};
  // With a familiar present the percentage heal needs tree 94, and a missing tree is an assertion.
  // Once the tree is there, node 7 gives the percentage directly: 15 points heal 15 percent.
  EXPECT_NE(logged_asserts([] { player_familiar_heal(); }).find("tree"), std::string::npos);
  ss.trees[94] = tree;
  player_familiar_heal();
  EXPECT_EQ(ss.healed_percent, (std::vector<std::pair<uint32_t, int32_t>>{{familiar, 15}}));
}

TEST_F(Pets, TreeFamiliarReturnsOnlyForALivingPlayerWithoutOne) {
  row(370).is_ancient = 1;
  const uint32_t familiar_item = item_new(world_main, 370, 10, 10, 1, 0);
  pcd->ancient_bar[2] = familiar_item;
  // A second item on the bar shows that the item is chosen by its class: just the class 370 one is
  // activated again.
  pcd->ancient_bar[3] = item_new(world_main, 438, 10, 10, 1, 0);
  player_familiar_res(player);
  ASSERT_EQ(ss.ancients_used.size(), 1u);
  EXPECT_EQ(ss.ancients_used[0]->id, familiar_item);
  summon_in(pcd, 0, 49);
  player_familiar_res(player);
  // The slot is emptied before the hit points go to 0, so the missing life is the only thing that
  // can stop this last call. The count of one below covers both refusals.
  pcd->monster_pet_ids[0] = invalid_id;
  player->stats.hit_points = 0;
  player_familiar_res(player);
  EXPECT_EQ(ss.ancients_used.size(), 1u);
}

TEST_F(Pets, AmbientPetSpawnsOnceAndDespawns) {
  player_spawn_ambient_pet(player, 3);
  EXPECT_EQ(pcd->ambient_id, 901u);
  EXPECT_EQ(pcd->ambient_type, 3);
  // A second spawn must not overwrite ambient_id, or the first pet could no longer be found and
  // deleted. The stored type stays 3 as well.
  EXPECT_NE(logged_asserts([&] { player_spawn_ambient_pet(player, 4); }).find("pcd->ambient_id == invalid_id"),
            std::string::npos);
  EXPECT_EQ(pcd->ambient_id, 901u);
  EXPECT_EQ(pcd->ambient_type, 3);
  EXPECT_EQ(ss.ambient_spawned.size(), 1u);
  player_despawn_ambient_pet(player);
  // The second despawn finds no ambient pet and must not delete 901 again, so the list below has
  // one entry.
  player_despawn_ambient_pet(player);
  EXPECT_EQ(ss.ambient_deleted, std::vector<uint32_t>{901});
  EXPECT_EQ(pcd->ambient_id, invalid_id);
  EXPECT_EQ(pcd->ambient_type, 0);
}

}  // namespace
