// The player's ranged attacks: an empty wand recharges, the recharge's length and bar, the damage
// split of triple, spread and spray deliveries, the draws of one shot in their order, random
// element, the held spraying wand, burning, and damaged records that must fire nothing.
#include <cmath>
#include <string>

#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_forms.h"
#include "player/g_player_needs.h"
#include "player/g_player_ranged.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/g_player_step.h"
#include "player/player_actions_local.h"
#include "player/player_ranged_fixture.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"

namespace {

// The free-shot draw needs both this attribute bit and a buff of type 30. With either one missing,
// the shot draws no number for it and costs its mana.
constexpr uint32_t attr_free_shots = 0x04000000;

// Mana and wand charges are two separate counts that a shot lowers together. A shot is refused
// when the wand holds more charges than the player has mana, so a test that fires after setting
// one of them by hand must keep the other in step.
struct Ranged : RangedWorld {
  int32_t charges() { return item_get_charges(wand); }
};

TEST_F(Ranged, EmptyWandRechargesAndTheCountDownRefillsIt) {
  player->stats.mana = 0;
  item_set_charges(wand, 0);
  player_shoot(player, true);
  EXPECT_TRUE(rs.missiles.empty());
  EXPECT_EQ(rs.muzzle_flashes, 0);
  EXPECT_EQ(pcd->recharge_count, 60);
  EXPECT_EQ(pcd->recharge_max, 60);
  EXPECT_EQ(rs.sounds, (std::vector<uint32_t>{34}));
  ASSERT_EQ(rs.emitters.size(), 1u);
  EXPECT_EQ(rs.emitters[0], std::make_pair(24, 60));
  ASSERT_EQ(rs.plain_particles.size(), 2u);
  EXPECT_EQ(rs.plain_particles[0], std::make_pair(0xFF5168F2u, 1.0f));
  EXPECT_EQ(rs.plain_particles[1], std::make_pair(0xFF202020u, 0.0f));
  // The fake hands out particle ids from 100 upwards, so these two ids also fix the order: the bar
  // is made first, its dark back second.
  EXPECT_EQ(pcd->recharge_bar_id, 100u);
  EXPECT_EQ(pcd->recharge_bar_black_id, 101u);
  // The new bar is empty: no width, the back the full 1.5; both above the head.
  ASSERT_EQ(rs.particle_sizes.size(), 2u);
  EXPECT_EQ(rs.particle_sizes[0], std::make_pair(100u, std::make_pair(0.0f, 0.2f)));
  EXPECT_EQ(rs.particle_sizes[1], std::make_pair(101u, std::make_pair(1.5f, 0.2f)));
  // The stored position is the bar's left end. Half of the full width of 1.5 is taken off, which
  // centres the whole bar on the player.
  EXPECT_FLOAT_EQ(pcd->recharge_bar_position.x, player->position.x - 0.75f);
  EXPECT_FLOAT_EQ(pcd->recharge_bar_position.y, player->position.y - player->height - 1.2f);
  EXPECT_TRUE(player_is_recharging(player));
  // A recharge takes nothing from the random sequence, so starting one does not shift the draws of
  // later shots.
  EXPECT_EQ(services.draws, 0);

  // No second shot while it runs; the key does nothing either.
  const std::string log = logged_asserts([&] { player_shoot(player, true); });
  EXPECT_NE(log.find("!player_is_recharging(player)"), std::string::npos) << log;
  player_recharge();
  EXPECT_EQ(pcd->recharge_count, 60);
  EXPECT_TRUE(rs.missiles.empty());

  // Each call counts one step down. After 30 of 60 steps the bar is 0.75 wide, and the back has
  // shrunk to the other 0.75 and starts where the bar ends, so the two together keep covering 1.5.
  for (int32_t i = 0; i < 30; i++) player_update_recharge(player);
  EXPECT_EQ(pcd->recharge_count, 30);
  EXPECT_FLOAT_EQ(rs.particle_sizes.back().second.first, 1.5f - 0.75f);  // the back
  EXPECT_FLOAT_EQ(pcd->recharge_bar_black_position.x, pcd->recharge_bar_position.x + 0.75f);
  // The step that reaches zero refills the mana and the wand's charges together and gives up both
  // particle ids, so the next recharge has to make a new bar.
  for (int32_t i = 0; i < 30; i++) player_update_recharge(player);
  EXPECT_FALSE(player_is_recharging(player));
  EXPECT_EQ(player->stats.mana, 10);
  EXPECT_EQ(charges(), 10);
  EXPECT_EQ(pcd->recharge_bar_id, invalid_id);
  EXPECT_EQ(pcd->recharge_bar_black_id, invalid_id);
}

// With nothing to refill, the key only plays a sound. It must not start a count, since a running
// count would block shooting.
TEST_F(Ranged, FullWandAnswersTheRechargeKeyWithTheErrorSound) {
  player_recharge();
  EXPECT_EQ(rs.sounds, (std::vector<uint32_t>{2}));
  EXPECT_EQ(pcd->recharge_count, 0);
  EXPECT_TRUE(rs.plain_particles.empty());
  EXPECT_TRUE(rs.emitters.empty());
}

TEST_F(Ranged, RechargeNeverTakesFewerThanFifteenSteps) {
  struct recharge_case {
    int32_t ticks, speed, steps;
  };
  // The length is the wand's ticks less the player's recharge speed, held at 15 or more: 60 - 44
  // gives 16, 60 - 45 gives 15, 60 - 46 would give 14 and is raised to 15. The floor also lifts a
  // wand whose own ticks are only 10.
  const recharge_case cases[] = {{60, 0, 60}, {60, 44, 16}, {60, 45, 15}, {60, 46, 15}, {60, 200, 15}, {10, 0, 15}};
  for (const recharge_case &c : cases) {
    // The count is cleared by hand because the key is ignored while a recharge runs, and the mana
    // is put below full because a full wand refuses it. Without both, the later cases would check
    // the first case's length again.
    pcd->recharge_count = 0;
    player->stats.mana = 3;
    record(wand)->wand_recharge_ticks = c.ticks;
    player->stats.recharge_speed = c.speed;
    player_recharge();
    EXPECT_EQ(pcd->recharge_count, c.steps) << c.ticks << " - " << c.speed;
    EXPECT_EQ(pcd->recharge_max, c.steps) << c.ticks << " - " << c.speed;
  }
  // The bar was made once and is reused.
  EXPECT_EQ(rs.plain_particles.size(), 2u);
}

TEST_F(Ranged, RechargeRemovesTheShotBuffAndShotsGiveIt) {
  // This trigger bit makes a shot give buff 60. The mana is then lowered so that the recharge
  // really starts, because it is the start of a recharge, not its end, that takes the buff away.
  player->stats.trigger_flags = 0x800;
  player_shoot(player, false);
  EXPECT_NE(entry_of(60), nullptr);
  player->stats.mana = 5;
  player_recharge();
  EXPECT_EQ(entry_of(60), nullptr);
}

TEST_F(Ranged, DeliveriesSplitTheDamage) {
  struct split_case {
    uint32_t flags;
    int32_t min, max;
    std::vector<std::pair<int32_t, int32_t>> missiles;  // min, max per missile in order
    uint32_t weapon_bits;                               // on every missile
    int draws;
  };
  // Shares are whole numbers with the fraction dropped, and a share that falls to 0 becomes 1.
  // Triple on 1 to 3 halves to 0 and 1, and both come out as 1; the tenth of 5 to 9 is 0 at both
  // ends and also gives 1 to 1.
  const split_case cases[] = {
      {0x00, 100, 200, {{100, 200}}, 0, 0},
      // Triple: half for the centre, a quarter per side.
      {0x01, 100, 200, {{50, 100}, {25, 50}, {25, 50}}, 0, 2},
      {0x01, 1, 3, {{1, 1}, {1, 1}, {1, 1}}, 0, 2},
      // Spread: half for the centre, 40 % of that per spread missile, at least 1.
      {0x08, 100, 200, {{50, 100}, {20, 40}, {20, 40}, {20, 40}, {20, 40}}, 0x8, 4},
      {0x08, 30, 50, {{15, 25}, {6, 10}, {6, 10}, {6, 10}, {6, 10}}, 0x8, 4},
      {0x08, 3, 5, {{1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0x8, 4},
      // A spraying wand's full shot: a tenth.
      {0x20, 100, 200, {{10, 20}}, 0, 0},
      {0x20, 5, 9, {{1, 1}}, 0, 0},
      // Flags passed on to the missile.
      {0x04, 100, 200, {{100, 200}}, 0x3, 0},
      {0x10, 100, 200, {{100, 200}}, 0x10, 0},
      {0x02, 100, 200, {{100, 200}}, 0x20, 0},
  };
  for (const split_case &c : cases) {
    rs.missiles.clear();
    rs.delivery_flags = c.flags;
    player->stats.min_damage = c.min;
    player->stats.max_damage = c.max;
    player->stats.weapon_flags = 0;
    // Each shot costs a point of mana and a charge, so both are filled again for every case.
    // Otherwise the later rows would fire from an emptier wand, and more rows than ten would end
    // in a recharge instead of a shot.
    player->stats.mana = 10;
    item_set_charges(wand, 10);
    // The script is longer than any row needs and restarts the draw count, so the check below
    // shows how many numbers the delivery really took.
    script({0, 5000, 0, 2500, 5000, 10000});
    player_shoot(player, true);
    ASSERT_EQ(rs.missiles.size(), c.missiles.size()) << c.flags;
    for (size_t i = 0; i < c.missiles.size(); i++) {
      EXPECT_EQ(rs.missiles[i].min_damage, c.missiles[i].first) << c.flags << " missile " << i;
      EXPECT_EQ(rs.missiles[i].max_damage, c.missiles[i].second) << c.flags << " missile " << i;
      EXPECT_EQ(rs.missiles[i].weapon_flags, c.weapon_bits) << c.flags << " missile " << i;
      EXPECT_EQ(rs.missiles[i].missile_type, 5);
      EXPECT_EQ(rs.missiles[i].position.x, 251.0f);
    }
    EXPECT_EQ(services.draws, c.draws) << c.flags;
    // The split works on the missiles' own numbers. If it wrote back to the player, every further
    // shot would be weaker than the last.
    EXPECT_EQ(player->stats.min_damage, c.min) << "the player's own stats stay";
  }
}

TEST_F(Ranged, TripleAndSpreadAnglesComeFromTheirDraws) {
  rs.delivery_flags = 0x01;
  script({0, 5000});  // pi / 8 up, then pi / 16 down
  player_shoot(player, true);
  ASSERT_EQ(rs.missiles.size(), 3u);
  EXPECT_FLOAT_EQ(rs.missiles[0].direction.x, 1.0f);
  EXPECT_NEAR(rs.missiles[1].direction.x, std::cos(3.1415925f / 8.0f), 1e-6);
  EXPECT_NEAR(rs.missiles[1].direction.y, std::sin(3.1415925f / 8.0f), 1e-6);
  EXPECT_NEAR(rs.missiles[2].direction.x, std::cos(3.1415925f / 16.0f), 1e-6);
  EXPECT_NEAR(rs.missiles[2].direction.y, -std::sin(3.1415925f / 16.0f), 1e-6);

  rs.missiles.clear();
  rs.delivery_flags = 0x08;
  script({0, 5000, 9999, 15000});  // -63 degrees, 0, almost +63, 0 again (15000 % 10000)
  player_shoot(player, true);
  ASSERT_EQ(rs.missiles.size(), 5u);
  // The expected angles follow -1.0995574 + 2.1991148 * (draw % 10000) / 10000, in radians. Draw 0
  // gives the lower end and 5000 gives 0; 9999 stays one step of 2.1991148e-4 short of the upper
  // end, which is why that amount is subtracted below.
  EXPECT_NEAR(std::atan2(rs.missiles[1].direction.y, rs.missiles[1].direction.x), -1.0995574, 1e-5);
  EXPECT_NEAR(rs.missiles[2].direction.y, 0.0f, 1e-6);
  EXPECT_NEAR(std::atan2(rs.missiles[3].direction.y, rs.missiles[3].direction.x), 1.0995574 - 2.1991148e-4, 1e-5);
  EXPECT_NEAR(rs.missiles[4].direction.y, 0.0f, 1e-6);
  EXPECT_EQ(services.draws, 4);
}

// The draws of one shot: the free-shot buff, the element, the extra shot and its angle, the
// triple's two, the spread's four.
TEST_F(Ranged, DrawsOfOneShotInTheirOrder) {
  give(30, 0);
  player->stats.attribute_flags = attr_free_shots;
  player->stats.min_damage = 100;
  player->stats.max_damage = 200;
  player->stats.weapon_flags = 0x4;
  player->stats.ele_damage[3] = 100;
  player->stats.extra_attack_percent = 50;
  rs.delivery_flags = 0x09;
  // In order: 19 is below the 20 of rank 0, so the shot is free; 7 picks the element; 49 is below
  // the 50 percent, so there is an extra shot, and 5000 is its angle; two numbers turn the
  // triple's sides and four the spread. Moving a draw in the code changes what every later number
  // decides.
  script({19, 7, 49, 5000, 0, 5000, 5000, 5000, 5000, 5000});
  player_shoot(player, true);
  EXPECT_EQ(services.draws, 10);
  EXPECT_EQ(player->stats.mana, 10) << "19 < 20: a free shot";
  EXPECT_EQ(charges(), 10);
  EXPECT_EQ(player->stats.damage_type, 3);  // 7 % 5 + 1
  // The missiles come as centre, extra shot, two side missiles and four spread missiles, at
  // indices 0, 1, 2 to 3 and 4 to 7. The checks below rely on that order.
  ASSERT_EQ(rs.missiles.size(), 1u + 1u + 2u + 4u);
  // Element 3 doubles the damage; triple and spread halve it for the centre and the extra shot.
  EXPECT_EQ(rs.missiles[0].min_damage, 100);
  EXPECT_EQ(rs.missiles[0].damage_type, 3);
  EXPECT_EQ(rs.missiles[1].min_damage, 100);
  EXPECT_NEAR(rs.missiles[1].direction.y, 0.0f, 1e-6);  // 5000: no turn
  // Traced for the minimum: 100 doubled by the element is 200, the centre and the extra shot get
  // 100, a side missile 50. With triple and spread together, the spread takes its 40 % from the
  // side's 50, giving 20, and not from the centre's 100.
  EXPECT_EQ(rs.missiles[2].min_damage, 50);
  EXPECT_EQ(rs.missiles[4].min_damage, 20);  // 40 % of the halved 50
  EXPECT_NEAR(rs.missiles[7].direction.y, 0.0f, 1e-6);

  // No extra shot: its angle is not drawn.
  rs.missiles.clear();
  // 99 is not below 20, so this shot is paid for, and 50 is not below 50, so the extra shot fails.
  // Both limits are exclusive.
  script({99, 7, 50, 0, 0, 0, 0, 0, 0});
  player_shoot(player, true);
  EXPECT_EQ(services.draws, 1 + 1 + 1 + 2 + 4);
  EXPECT_EQ(player->stats.mana, 9) << "99: the shot costs";
  EXPECT_EQ(rs.missiles.size(), 1u + 2u + 4u);
  // A delivery without extra shots (0x40) draws nothing for it.
  rs.missiles.clear();
  // The extra attack percentage is still 50 and buff 30 is still on the player. Only the delivery
  // bit and the two cleared flag fields keep the draws at zero.
  rs.delivery_flags = 0x40;
  player->stats.weapon_flags = 0;
  player->stats.attribute_flags = 0;
  script({});
  player_shoot(player, true);
  EXPECT_EQ(services.draws, 0);
  EXPECT_EQ(rs.missiles.size(), 1u);
}

TEST_F(Ranged, FreeShotChanceByRankAndBadRanks) {
  struct free_case {
    int32_t rank, draw;
    bool free;
    bool reported;
  };
  // The draw is taken modulo 100 and must lie below the rank's chance: 20 at rank 0 and 95 at rank
  // 8, so 10094 counts as 94 and is free. Ranks 9 and -1 lie outside the table; they are reported
  // and the shot costs mana, but the number has already been drawn.
  const free_case cases[] = {{0, 19, true, false}, {0, 20, false, false}, {4, 59, true, false},
                             {8, 94, true, false}, {8, 95, false, false}, {8, 10094, true, false},
                             {9, 0, false, true},  {-1, 0, false, true}};
  player->stats.attribute_flags = attr_free_shots;
  buffdebuff_data *buff = give(30, 0);
  ASSERT_NE(buff, nullptr);
  for (const free_case &c : cases) {
    // The rank is written straight into the buff's entry, which lets the test reach ranks outside
    // the table.
    buff->stats.rank = c.rank;
    player->stats.attribute_flags = attr_free_shots;
    player->stats.mana = 10;
    item_set_charges(wand, 10);
    pcd->recharge_count = 0;
    script({c.draw});
    const std::string log = logged_asserts([&] { player_shoot(player, false); });
    EXPECT_EQ(player->stats.mana, c.free ? 10 : 9) << "rank " << c.rank << " draw " << c.draw;
    EXPECT_EQ(services.draws, 1) << "rank " << c.rank;
    EXPECT_EQ(log.find("free shot table") != std::string::npos, c.reported) << log;
  }
  // Without the buff nothing is drawn and every shot costs.
  unit_remove_buffdebuff(player, unit_find_buffdebuff_type(player, 30), true);
  // The bit is set again so that only the missing buff can explain why no number is drawn.
  player->stats.attribute_flags = attr_free_shots;
  player->stats.mana = 10;
  script({});
  player_shoot(player, false);
  EXPECT_EQ(services.draws, 0);
  EXPECT_EQ(player->stats.mana, 9);
}

TEST_F(Ranged, RandomElementChangesThePlayersDamageTypeEveryShot) {
  player->stats.weapon_flags = 0x4;
  player->stats.ele_damage[1] = 50;
  player->stats.ele_damage[4] = 0;
  // The element is draw % 5 + 1, so 0, 3 and 9 give 1, 4 and 5. That number also indexes the
  // player's elemental bonus: 50 percent for element 1 turns 100 to 200 into 150 to 300, while
  // element 4 with no bonus leaves the damage as it was.
  script({0, 3, 9});
  player_shoot(player, false);
  EXPECT_EQ(player->stats.damage_type, 1);
  EXPECT_EQ(rs.missiles.back().min_damage, 150);
  EXPECT_EQ(rs.missiles.back().max_damage, 300);
  player_shoot(player, false);
  EXPECT_EQ(player->stats.damage_type, 4);
  EXPECT_EQ(rs.missiles.back().min_damage, 100);
  player_shoot(player, false);
  EXPECT_EQ(player->stats.damage_type, 5);
  EXPECT_EQ(services.draws, 3);
}

TEST_F(Ranged, HeldSprayingWandSpraysFreeBetweenShots) {
  rs.delivery_flags = 0x20;
  pcd->action_mode = action_spray;
  pcd->button_state = button_held;
  pcd->shot_counter = 0;
  const int32_t rate = player_calculate_attack_rate(player);
  // At a rate of 1 every step would be a full shot and there would be no step left to spray in.
  ASSERT_GT(rate, 1);
  for (int32_t i = 0; i < 2 * rate; i++) player_update_spray(player);
  int32_t shots = 0, sprays = 0;
  for (const fired_missile &m : rs.missiles) {
    // Full shots and sprays of this wand both do a tenth of the damage, so only this weapon flag
    // tells them apart.
    if (m.weapon_flags & 0x100) {
      sprays++;
      EXPECT_EQ(m.min_damage, 10);
      EXPECT_EQ(m.max_damage, 20);
    } else {
      shots++;
    }
  }
  EXPECT_EQ(shots, 2);
  // Two rounds of the attack rate hold two full shots, and every other step sprays. At a rate of
  // 30, that is 2 shots and 58 sprays in 60 steps.
  EXPECT_EQ(sprays, 2 * rate - 2);
  EXPECT_EQ(player->stats.mana, 8) << "sprays cost nothing";
  EXPECT_EQ(rs.muzzle_flashes, 2);
  EXPECT_EQ(services.draws, sprays);  // one angle per spray
  EXPECT_TRUE(pcd->button_state & button_requested);

  // Mode 11 shoots without the flash; released, the button state clears.
  pcd->action_mode = action_spray_b;
  pcd->shot_counter = 1;
  player_update_spray(player);
  EXPECT_EQ(rs.muzzle_flashes, 2);
  // Only the request is left and the button is no longer held, so the step ends the spraying by
  // clearing the whole state.
  pcd->button_state = button_requested;
  player_update_spray(player);
  EXPECT_EQ(pcd->button_state, 0u);
  // Nothing at all while a recharge runs.
  const size_t fired = rs.missiles.size();
  pcd->button_state = button_held;
  pcd->recharge_count = 5;
  // The counter must stand still as well. If it ran on during the recharge, the time between shots
  // would pass unseen.
  pcd->shot_counter = 3;
  player_update_spray(player);
  EXPECT_EQ(rs.missiles.size(), fired);
  EXPECT_EQ(pcd->shot_counter, 3u);
}

TEST_F(Ranged, ShotSoundFlashRecoilAndShake) {
  player_shoot(player, true);
  EXPECT_EQ(rs.sounds, (std::vector<uint32_t>{44}));
  EXPECT_EQ(rs.muzzle_flashes, 1);
  // The shot flies towards positive x, so the recoil pushes the player the other way.
  EXPECT_FLOAT_EQ(player->movement.x, -0.05f);
  EXPECT_EQ(pcd->shot_counter, (uint32_t)player_calculate_attack_rate(player));
  player->movement.x = 0.0f;
  player->stats.attribute_flags = 0x00020000;  // no recoil
  // The second argument decides the muzzle flash, so the flash count stays at 1 although a shot is
  // fired. The movement was cleared before, because the first shot's recoil would otherwise still
  // be there.
  player_shoot(player, false);
  EXPECT_FLOAT_EQ(player->movement.x, 0.0f);
  EXPECT_EQ(rs.muzzle_flashes, 1);
}

TEST_F(Ranged, DamagedRecordsFireNothing) {
  // More charges on the wand than mana.
  item_set_charges(wand, 11);
  std::string log = logged_asserts([&] { player_shoot(player, true); });
  EXPECT_NE(log.find("charges <= player->stats.mana"), std::string::npos) << log;
  EXPECT_TRUE(rs.missiles.empty());
  EXPECT_EQ(player->stats.mana, 10);
  item_set_charges(wand, 10);
  // A wand without a missile type.
  rs.delivery_missile = -1;
  log = logged_asserts([&] { player_shoot(player, true); });
  EXPECT_NE(log.find("missile_type >= 0"), std::string::npos) << log;
  EXPECT_TRUE(rs.missiles.empty());
  // A spray from a wand that does not spray.
  rs.delivery_missile = 5;
  rs.delivery_flags = 0;
  log = logged_asserts([&] { player_spray(player); });
  EXPECT_NE(log.find("delivery & delivery_spray"), std::string::npos) << log;
  EXPECT_TRUE(rs.missiles.empty());
  // A hotbar selection past the hotbar.
  pcd->hotbar_selection = 7;
  // With the mana at 0 the recharge cannot be refused for being full, which leaves the bad
  // selection as the only reason that it does not start.
  player->stats.mana = 0;
  log = logged_asserts([&] { player_recharge(); });
  EXPECT_NE(log.find("hotbar_selection"), std::string::npos) << log;
  EXPECT_EQ(pcd->recharge_count, 0);
  log = logged_asserts([&] { player_shoot(player, true); });
  EXPECT_NE(log.find("wand != invalid_id"), std::string::npos) << log;
  EXPECT_TRUE(rs.missiles.empty());
  // A saved recharge without a length shows an empty bar.
  pcd->hotbar_selection = 0;
  pcd->recharge_bar_id = 7;
  pcd->recharge_bar_black_id = 8;
  // The bar's width is a share of this maximum, so a zero length needs its own answer: width 0 for
  // the bar and the full 1.5 for the back, as for a recharge that has just begun.
  pcd->recharge_max = 0;
  pcd->recharge_count = 4;
  player_update_recharge_bar(player);
  ASSERT_EQ(rs.particle_sizes.size(), 2u);
  EXPECT_EQ(rs.particle_sizes[0].second.first, 0.0f);
  EXPECT_EQ(rs.particle_sizes[1].second.first, 1.5f);
}

TEST_F(Ranged, PassiveFirestormCastsWhenItsStacksAreFull) {
  struct storm_case {
    uint8_t node8, node1;
    int32_t needed;
    const char *reported;  // then never cast
  };
  // Node 8 must be 1 or 2 and picks the row of stack counts; node 1 is the index into it, from 0
  // to 4. A higher node 8 or node 1 needs fewer stacks in these cases: 50 falls to 10 in the first
  // row, and 12 to 6 in the second from index 3 to 4. Anything outside is reported and casts
  // nothing.
  const storm_case cases[] = {{1, 4, 10, nullptr},
                              {2, 4, 6, nullptr},
                              {1, 0, 50, nullptr},
                              {2, 3, 12, nullptr},
                              {0, 4, 0, "tree[8] == 1"},
                              {3, 4, 0, "tree[8] == 1"},
                              {1, 5, 0, "index < table size"},
                              {2, 200, 0, "index < table size"}};
  const uint32_t tree_item = item_new(world_main, 600, 10, 10, 1, 0);
  record(tree_item)->can_upgrade = 1;
  for (const storm_case &c : cases) {
    rs.storms.clear();
    // Stacks left from the case before would bring the storm too early, so every case starts with
    // a new buff.
    const uint32_t old = unit_find_buffdebuff_type(player, 134);
    if (old != invalid_id) unit_remove_buffdebuff(player, old, true);
    record(tree_item)->ancient_tree[8] = c.node8;
    record(tree_item)->ancient_tree[1] = c.node1;
    // The buff carries the id of the item whose tree is read, and the same item is later named as
    // the caster of the storm.
    give(134, 0, tree_item);
    if (c.reported) {
      const std::string log = logged_asserts([&] { player_check_t_passive_firestorm(player); });
      EXPECT_NE(log.find(c.reported), std::string::npos) << log;
      EXPECT_TRUE(rs.storms.empty());
      continue;
    }
    // Giving the buff makes the first stack and every check adds one. For a need of 6, four checks
    // lead to 5 stacks without a storm, and the fifth check casts it and sets the stacks back to
    // 1.
    for (int32_t i = 0; i < c.needed - 2; i++) player_check_t_passive_firestorm(player);
    EXPECT_TRUE(rs.storms.empty()) << c.needed;
    EXPECT_EQ(unit_find_buffdebuff_stack_size(player, 134), c.needed - 1);
    player_check_t_passive_firestorm(player);
    ASSERT_EQ(rs.storms.size(), 1u) << c.needed;
    EXPECT_EQ(rs.storms[0], std::make_pair(tree_item, 100));
    EXPECT_FLOAT_EQ(rs.storm_location.y, player->position.y - player->height / 2.0f);
    EXPECT_EQ(unit_find_buffdebuff_stack_size(player, 134), 1);
  }
  // Refused by the common skill test: no storm, the stacks still go.
  rs.storms.clear();
  rs.skills_allowed = false;
  record(tree_item)->ancient_tree[8] = 2;
  record(tree_item)->ancient_tree[1] = 4;
  unit_remove_buffdebuff(player, unit_find_buffdebuff_type(player, 134), true);
  give(134, 0, tree_item);
  // This tree needs 6 stacks, so the fifth check is the one that would cast.
  for (int32_t i = 0; i < 5; i++) player_check_t_passive_firestorm(player);
  EXPECT_TRUE(rs.storms.empty());
  EXPECT_EQ(unit_find_buffdebuff_stack_size(player, 134), 1);
}

TEST_F(Ranged, BurningKeepsOneFireEmitter) {
  // The stored emitter id guards both calls: starting again while it is set adds no second
  // emitter, and ending without one removes nothing.
  player_start_on_fire(player);
  player_start_on_fire(player);
  ASSERT_EQ(rs.emitters.size(), 1u);
  EXPECT_EQ(rs.emitters[0], std::make_pair(9, -1));
  EXPECT_EQ(pcd->fire_emitter_id, 41u);
  player_end_on_fire(player);
  EXPECT_EQ(rs.removed_emitters, (std::vector<uint32_t>{41}));
  EXPECT_EQ(pcd->fire_emitter_id, invalid_id);
  player_end_on_fire(player);
  EXPECT_EQ(rs.removed_emitters.size(), 1u);
}

TEST_F(Ranged, AStaffMadeDirectlyFiresWithItsRowsDamageAndAttackRate) {
  // Staff rows of 10..20 damage, attack rate 30 and damage type 2 (the fixture's weapon row).
  row(485) = row(160);
  row(485).weapon_type = weapon_type_staff;
  const uint32_t staff = item_new(world_main, 485, 50, 0, 1, 0);
  ASSERT_NE(staff, invalid_id);
  record(staff)->level_required = 0;
  const unit *item = item_from_id(staff);
  EXPECT_EQ(record(staff)->item_quality, item_quality_unique);
  EXPECT_EQ(item->stats.damage_type, 2);
  EXPECT_EQ(item->stats.min_damage, 10);
  EXPECT_EQ(item->stats.max_damage, 20);
  EXPECT_EQ(item->stats.attack_rate, 30);
  EXPECT_EQ(record(staff)->wand_recharge_ticks, 60);
  // Held and fired: the shot takes the staff's attack rate and flies, with no assertion.
  pcd->inventory[0] = staff;
  item_set_charges(staff, 10);
  // With the modifier at 0 the shot counter below depends on the staff's attack rate alone.
  player->stats.rate_modifier = 0;
  player_add_item_stats(player, staff, true);
  const std::string log = logged_asserts([&] { player_shoot(player, false); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(pcd->shot_counter, 30u);  // 60 / (60 / 30)
  ASSERT_EQ(rs.missiles.size(), 1u);
  // The held staff's damage takes the place of the player's 100 to 200 and is not added to it.
  EXPECT_EQ(rs.missiles[0].min_damage, 10);
  EXPECT_EQ(rs.missiles[0].max_damage, 20);
}

TEST_F(Ranged, WandSelectionAndRemovingADebuff) {
  EXPECT_TRUE(player_has_wand_selected());
  pcd->hotbar_selection = 1;
  EXPECT_FALSE(player_has_wand_selected());
  give(60, 0);
  // Callers have to know that the buff is there: removing one that is missing is reported, as the
  // second call shows.
  player_remove_debuff(player, 60);
  EXPECT_EQ(entry_of(60), nullptr);
  const std::string log = logged_asserts([&] { player_remove_debuff(player, 60); });
  EXPECT_NE(log.find("index != invalid_id"), std::string::npos) << log;
}

}  // namespace

// A recharge that ends without a usable wand selected reports it and refills nothing.
TEST_F(Ranged, ARechargeEndingWithoutAWandIsReported) {
  pcd->recharge_count = 1;
  pcd->inventory[0] = invalid_id;
  player->stats.mana = 0;
  const std::string log = logged_asserts([&] { player_update_recharge(player); });
  EXPECT_NE(log.find("ASSERT( wand_id != invalid_id )"), std::string::npos) << log;
  EXPECT_EQ(player->stats.mana, 0);
  // The count still runs out, so the player is not left recharging for good when the wand is gone.
  EXPECT_EQ(pcd->recharge_count, 0);
}

// Falling asleep puts the held wand away and lies the player down, also in the middle of a punch:
// no held-item pose bit stays set and the sleeping animation runs.
TEST_F(Ranged, FallingAsleepPutsTheWandAwayAndLiesDownEvenMidPunch) {
  row(160).handed = 1;
  for (bool mid_punch : {false, true}) {
    SCOPED_TRACE(mid_punch ? "mid punch" : "standing");
    pcd->sleeping = false;
    // The pass before ended asleep. Both fields are put back first so that the standing mode is
    // set up anew and the wand is in the hand again.
    pcd->animation_mode = 0;
    player_set_animation_mode(player, anim_mode_stand);
    ASSERT_NE(player->flags & 0x00232000u, 0u);  // the wand in hand
    if (mid_punch) {
      pcd->animation_mode = anim_mode_attack;
      unit_set_animation(player, player_animation(anim_mode_attack, 0));
      ASSERT_EQ(player->anim_frame, 0);
    }
    start_sleep(player);
    // All the held-item bits of the mask must be clear, not just the one in use, since a punch and
    // a standing pose may set different ones.
    EXPECT_EQ(player->flags & 0x00232000u, 0u);
    EXPECT_EQ(pcd->animation_mode, 8);
    EXPECT_EQ(pcd->action_mode, 9);
    const anim_data *sleep = player_sleep_animation();
    // The player points at the shared sleep animation itself, so the addresses are compared and
    // not the contents.
    EXPECT_EQ(player->anim, sleep);
    EXPECT_EQ(sleep->num_frames, 2);
    EXPECT_EQ(sleep->frame[0], 62);
    EXPECT_EQ(sleep->frame[1], 63);
    EXPECT_EQ(sleep->rate, 60);
  }
}
