// The player step's constant-bearing rules, by their tables: the flute, ukulele, atone and prism
// pulses by rank, the rescue heal, the paladin block heal, the bard's regeneration bonus and the
// tree shield's recharge. Every expected value is a literal of the rules, one row a case.
#include <string>
#include <vector>

#include "core/gdi_main.h"
#include "player/g_player_step.h"
#include "player/player_ranged_fixture.h"
#include "units/g_buffdebuff.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

// The damage each hit of the atone and prism pulses carries (the real damage follows).
namespace {
std::vector<int32_t> pulse_hits;
}
extern "C++" void real_take_damage(uint32_t, const unit_stats *, uint32_t,
                                   uint32_t) asm("__real__Z16unit_take_damagejPK10unit_statsjj");
extern "C++" void wrapped_take_damage(uint32_t, const unit_stats *, uint32_t,
                                      uint32_t) asm("__wrap__Z16unit_take_damagejPK10unit_statsjj");
void wrapped_take_damage(uint32_t target, const unit_stats *s, uint32_t source, uint32_t missile) {
  pulse_hits.push_back(s->min_damage);
  pulse_hits.push_back(s->max_damage);
  real_take_damage(target, s, source, missile);
}

namespace {

struct Pulses : RangedWorld {
  void SetUp() override {
    RangedWorld::SetUp();
    pulse_hits.clear();
    player->stats = unit_stats{};
    player->stats.hit_points = 100;
    pcd->max_hit_points = 1000;
    pcd->sleeping = false;
  }
  void TearDown() override {
    unit_remove_all_buffdebuffs(player, false);
    RangedWorld::TearDown();
  }
  // The rescue heal armed after the buffs' own stat rebuild: its trigger, a maximum of 1000.
  void rescue_ready() {
    player->stats.trigger2_flags = 0x40000;
    player->stats.status_flags = 0;
    pcd->max_hit_points = 1000;
  }
  // Heal given in the step (the amounts the heals passed on).
  template <typename Run>
  int32_t healed(Run run) {
    pcd->dps_heals = 0;
    run();
    return pcd->dps_heals;
  }
};

constexpr int32_t pulse_damage[9] = {25, 50, 100, 200, 400, 600, 800, 1000, 1250};

TEST_F(Pulses, FluteDamageByRankAndTheBardsDexterity) {
  for (int32_t rank = 0; rank <= 8; rank++) {
    SCOPED_TRACE(rank);
    unit_remove_all_buffdebuffs(player, false);
    give(buff_ancient_flute, rank);
    player->stats.dexterity = 7;
    for (uint32_t bard : {0u, 0x02u}) {
      player->stats.bard_flags = bard;
      rs.aoe_damage.clear();
      player_do_flute_damage(player);
      ASSERT_EQ(rs.aoe_damage.size(), 1u);
      EXPECT_EQ(rs.aoe_damage[0].kind, pulse_damage[rank] + (bard ? 14 : 0));
      EXPECT_EQ(rs.aoe_damage[0].value, 1);
      EXPECT_EQ(rs.aoe_damage[0].radius, 8.0f);
    }
  }
  player->stats.attribute_flags = 0x100000;
  rs.aoe_damage.clear();
  player_do_flute_damage(player);
  EXPECT_EQ(rs.aoe_damage.at(0).radius, 12.0f);
}

TEST_F(Pulses, UkulelePercentOfAttackPowerByRank) {
  const int32_t percent[9] = {100, 150, 200, 250, 300, 350, 400, 450, 500};
  for (int32_t rank = 0; rank <= 8; rank++) {
    SCOPED_TRACE(rank);
    unit_remove_all_buffdebuffs(player, false);
    give(buff_ancient_ukulele, rank);
    player->stats.attack_power = 200;
    player->stats.dexterity = 54;  // 10 % more with the bard's bit 0x04
    for (uint32_t bard : {0u, 0x04u}) {
      player->stats.bard_flags = bard;
      rs.aoe_damage.clear();
      player_do_ukulele_damage(player);
      ASSERT_EQ(rs.aoe_damage.size(), 1u);
      const int32_t base = percent[rank] * 2;
      EXPECT_EQ(rs.aoe_damage[0].kind, base + (bard ? base / 10 : 0));
    }
  }
}

// Atone and prism hit the team-2 units in the square around the player: a marked unit takes the
// table's damage, the others get the pulse's debuff.
TEST_F(Pulses, AtoneAndPrismDamageByRank) {
  struct pulse_case {
    const char *name;
    int32_t buff;
    void (*pulse)(unit *);
    uint32_t mark;
  } pulses[] = {
      {"atone", buff_ancient_holy_tome, player_do_atone_damage, unit_status_purified},
      {"prism", buff_ancient_prism, player_do_prism_debuff, unit_status_mind_broken},
  };
  unit *target = monster(player->position.x + 2.0f, player->position.y, 100000000);
  for (const pulse_case &p : pulses) {
    target->stats.status_flags = p.mark;
    for (int32_t rank = 0; rank <= 8; rank++) {
      SCOPED_TRACE(std::string(p.name) + " " + std::to_string(rank));
      unit_remove_all_buffdebuffs(player, false);
      give(p.buff, rank);
      pulse_hits.clear();
      p.pulse(player);
      EXPECT_EQ(pulse_hits, (std::vector<int32_t>{pulse_damage[rank], pulse_damage[rank]}));
    }
  }
  // The class bits add twice the dexterity (atone) or the intelligence (prism).
  unit_remove_all_buffdebuffs(player, false);
  give(buff_ancient_holy_tome, 2);
  give(buff_ancient_prism, 3);
  player->stats.paladin_flags = 0x10;
  player->stats.enchanter_flags = 0x02;
  player->stats.dexterity = 11;
  player->stats.intelligence = 20;
  target->stats.status_flags = unit_status_purified | unit_status_mind_broken;
  pulse_hits.clear();
  player_do_atone_damage(player);
  player_do_prism_debuff(player);
  EXPECT_EQ(pulse_hits, (std::vector<int32_t>{122, 122, 240, 240}));
}

// Below a fifth of the maximum the rescue heal gives (rank of buff 10) x 5 + 25 percent.
TEST_F(Pulses, RescueHealByRankBelowAFifth) {
  game_tick_count = 7;
  for (int32_t rank = 0; rank <= 8; rank++) {
    SCOPED_TRACE(rank);
    unit_remove_all_buffdebuffs(player, false);
    give(buff_ancient_shield, rank);
    rescue_ready();
    player->stats.hit_points = 199;
    EXPECT_EQ(healed([&] { player_update_attribute_flags(player); }), (rank * 5 + 25) * 10);
  }
  // At a fifth exactly, or while it cools down, nothing.
  unit_remove_all_buffdebuffs(player, false);
  rescue_ready();
  player->stats.hit_points = 200;
  EXPECT_EQ(healed([&] { player_update_attribute_flags(player); }), 0);
  player->stats.hit_points = 199;
  player->stats.status_flags = unit_status_shield_cooldown;
  EXPECT_EQ(healed([&] { player_update_attribute_flags(player); }), 0);
  // Without the rank buff the heal is 25 percent, and the cooldown buff 158 starts.
  player->stats.status_flags = 0;
  EXPECT_EQ(healed([&] { player_update_attribute_flags(player); }), 250);
  EXPECT_NE(entry_of(debuff_ancient_shield_cooldown), nullptr);
}

// A paladin on the ground heals a hundredth of its maximum every 60 steps while a paladin block
// (tile 72) lies under its feet or beside that tile.
TEST_F(Pulses, PaladinBlockHeal) {
  player->unit_class = 4;
  player->position = vector2d{200.5f, floor_row - 0.0001f};
  pcd->max_hit_points = 9900;  // a hundredth is 99
  const int32_t row = (int32_t)floor_row;
  struct block_case {
    int32_t dx;
    uint32_t tick;
    bool in_air;
    int32_t tile, heal;
  } cases[] = {
      {0, 60, false, 72, 99}, {1, 120, false, 72, 99}, {-1, 180, false, 72, 99}, {2, 60, false, 72, 0},
      {0, 61, false, 72, 0},  {0, 60, true, 72, 0},    {0, 60, false, 71, 0},
  };
  for (const block_case &c : cases) {
    SCOPED_TRACE(c.dx * 1000 + (int32_t)c.tick);
    for (int32_t dx = -2; dx <= 2; dx++) world_list[world_main].dungeon[row][200 + dx].tile[tile_layer_fore] = 1;
    world_list[world_main].dungeon[row][200 + c.dx].tile[tile_layer_fore] = c.tile;
    game_tick_count = c.tick;
    player->flags = c.in_air ? player->flags | player_flag_in_air : player->flags & ~player_flag_in_air;
    EXPECT_EQ(healed([&] { player_update_paladin_blocks(player); }), c.heal);
  }
  player->unit_class = 0;
  world_list[world_main].dungeon[row][200].tile[tile_layer_fore] = 72;
  game_tick_count = 60;
  EXPECT_EQ(healed([&] { player_update_paladin_blocks(player); }), 0);
}

// The bard's regeneration bonus every 48 steps: rank of buff 15 x 5 + 5, 50 instead of 45; the
// rest of the regeneration heals every 60 steps.
TEST_F(Pulses, BardRegenerationBonusByRank) {
  const int32_t bonus[9] = {5, 10, 15, 20, 25, 30, 35, 40, 50};
  for (int32_t rank = 0; rank <= 8; rank++) {
    SCOPED_TRACE(rank);
    unit_remove_all_buffdebuffs(player, false);
    give(buff_ancient_base, rank);
    player->stats.bard_flags = 0x01;
    player->stats.hit_point_regen = 100;
    pcd->max_hit_points = 1000;
    game_tick_count = 48;
    EXPECT_EQ(healed([&] { player_update_regen(player); }), bonus[rank]);
    game_tick_count = 240;  // both: the bonus, then what is left of 100
    EXPECT_EQ(healed([&] { player_update_regen(player); }), 100);
    game_tick_count = 60;
    EXPECT_EQ(healed([&] { player_update_regen(player); }), 100);
    game_tick_count = 49;
    EXPECT_EQ(healed([&] { player_update_regen(player); }), 0);
  }
  // A regeneration the bonus uses up heals nothing more on the 60th step.
  unit_remove_all_buffdebuffs(player, false);
  give(buff_ancient_base, 8);
  player->stats.bard_flags = 0x01;
  player->stats.hit_point_regen = 50;
  game_tick_count = 240;
  EXPECT_EQ(healed([&] { player_update_regen(player); }), 50);
  // Without the bard's bit there is no bonus.
  player->stats.bard_flags = 0;
  game_tick_count = 48;
  EXPECT_EQ(healed([&] { player_update_regen(player); }), 0);
}

// The tree shield recharges 5 % of its maximum every 60 steps, or every 30 with attribute2 bit
// 0x02 or wizard bit 0x100000, never past the maximum.
TEST_F(Pulses, TreeShieldRecharge) {
  struct shield_case {
    uint32_t attribute2, wizard, tick;
    int32_t before, after;
  } cases[] = {
      {0x400, 0, 60, 100, 150},
      {0x400, 0, 30, 100, 100},
      {0x400 | 0x02, 0, 30, 100, 150},
      {0x400, 0x100000, 90, 100, 150},
      {0x400, 0x100000, 91, 100, 100},
      {0x400, 0, 120, 980, 1000},
      {0, 0, 60, 100, 100},
  };
  for (const shield_case &c : cases) {
    SCOPED_TRACE(c.tick * 10000 + c.before);
    pcd->absorb_shield_max = 1000;
    player->stats.attribute2_flags = c.attribute2;
    player->stats.wizard_flags = c.wizard;
    player->stats.absorb_shield = c.before;
    game_tick_count = c.tick;
    player_update_absorb_shield(player);
    EXPECT_EQ(player->stats.absorb_shield, c.after);
  }
}

}  // namespace
