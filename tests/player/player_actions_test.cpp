// Player actions: the dig cycle by survival bits, the punch into rock, melee reach and timing,
// the attack rate, the attack animation and the weapon geometry.
#include <SDL.h>

#include <cmath>

#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_game_hooks.h"
#include "core/ec_random.h"
#include "game/g_game_controller.h"
#include "gfx/vro_view.h"
#include "player/g_player_actions.h"
#include "player/g_player_skills.h"
#include "player/g_player_step.h"
#include "player/player_actions_fixture.h"
#include "ui/g_ui_inventory.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"

namespace {

struct PlayerActions : ActionWorld {
  void SetUp() override {
    ActionWorld::SetUp();
    stand(100.5f, 100);
  }
  // Steps of the action update; the step numbers (from 1) on which count() grew.
  template <typename Count>
  std::vector<int> steps_where(int steps, Count count) {
    std::vector<int> at;
    for (int i = 1; i <= steps; i++) {
      int before = count();
      player_update_action(player, 0);
      if (count() != before) at.push_back(i);
    }
    return at;
  }
};

// Back-swing P steps, down-swing ceil(P / 2) steps at two timer units a step, the blow, and at
// once the next back-swing while the button is held: P 6 (bit 0x2000, before 0x1000), 9, 12.
TEST_F(PlayerActions, DigCycleBySurvivalBits) {
  struct dig_case {
    uint32_t tree;
    int32_t period;
    std::vector<int> blows;
  };
  const dig_case cases[] = {
      {0x2000, 6, {10, 19, 28}},
      {0x3000, 6, {10, 19, 28}},
      {0x1000, 9, {15, 29}},
      {0, 12, {19, 37}},
  };
  for (const dig_case &c : cases) {
    SCOPED_TRACE(c.period);
    pcd->survival_tree[0] = c.tree;
    pcd->action_mode = action_dig;
    pcd->tool_timer = 0;
    pcd->button_state = button_held | button_requested;
    fixture_world.dig_selected_calls = 0;
    EXPECT_EQ(player_dig_period(player), c.period);
    int steps = c.blows.back();
    std::vector<int> blows = steps_where(steps, [] { return fixture_world.dig_selected_calls; });
    EXPECT_EQ(blows, c.blows);
    EXPECT_EQ(pcd->tool_timer, c.period);  // the next back-swing started with the blow
    EXPECT_FALSE(pcd->chop_phase);
  }
}

TEST_F(PlayerActions, DigSwingAngleRisesAndFalls) {
  pcd->action_mode = action_dig;
  pcd->button_state = button_held | button_requested;
  player_update_action(player, 0);  // starts: timer 12, back-swing
  player_update_action(player, 0);  // timer 11: s = 1 - 11/12
  EXPECT_NEAR(pcd->swing_angle, -1.5707963f * (1.0f / 12.0f), 1e-6f);
  for (int i = 0; i < 11; i++) player_update_action(player, 0);  // back-swing done: down-swing at 12
  EXPECT_TRUE(pcd->chop_phase);
  player_update_action(player, 0);  // timer 10: s = 10/12
  EXPECT_NEAR(pcd->swing_angle, -1.5707963f * (10.0f / 12.0f), 1e-6f);
}

TEST_F(PlayerActions, DigBlowWithTheButtonUpSpendsEnergyOnly) {
  int32_t energy = pcd->energy;
  pcd->button_state = 0;
  player_dig_damage(player);
  EXPECT_EQ(fixture_world.dig_selected_calls, 0);
  EXPECT_EQ(pcd->energy, energy - 10);
  pcd->survival_tree[0] = 0x02000000;
  player_dig_damage(player);
  EXPECT_EQ(pcd->energy, energy - 15);
}

// The punch point is 0.88 in front at half height: tile (101, 98) facing right, (99, 98) left.
TEST_F(PlayerActions, PunchIntoRockDigsFrontThenAboveThenBelow) {
  using tiles_t = std::vector<std::pair<int32_t, int32_t>>;
  struct punch_case {
    float facing;
    tiles_t diggable;
    tiles_t tried;
  };
  const punch_case cases[] = {
      {1.0f, {{101, 98}}, {{101, 98}}},
      {1.0f, {{101, 97}, {101, 99}}, {{101, 98}, {101, 97}}},
      {1.0f, {{101, 99}}, {{101, 98}, {101, 97}, {101, 99}}},
      {1.0f, {}, {{101, 98}, {101, 97}, {101, 99}}},
      {-1.0f, {{99, 97}}, {{99, 98}, {99, 97}}},
  };
  for (const punch_case &c : cases) {
    SCOPED_TRACE(c.tried.size());
    fixture_world.dig_calls.clear();
    fixture_world.diggable = c.diggable;
    player->forces.x = c.facing;
    pcd->animation_mode = anim_mode_attack;
    player_punch_damage(player);
    EXPECT_EQ(fixture_world.dig_calls, c.tried);
  }
}

TEST_F(PlayerActions, PunchHitsAMonsterInsteadOfDigging) {
  player->stats.min_damage = player->stats.max_damage = 10;
  unit *m = monster(101.5f, 100.0f, 100);
  pcd->animation_mode = anim_mode_attack;
  player_punch_damage(player);
  EXPECT_TRUE(fixture_world.dig_calls.empty());
  EXPECT_LT(m->stats.hit_points, 100);
}

TEST_F(PlayerActions, AttackRate) {
  struct rate_case {
    int32_t attack_rate, modifier, steps;
  };
  const rate_case cases[] = {{30, 0, 30}, {30, 50, 20}, {30, 100, 15}, {1, 100, 1}, {3, 0, 3}};
  for (const rate_case &c : cases) {
    player->stats.attack_rate = c.attack_rate;
    player->stats.rate_modifier = c.modifier;
    EXPECT_EQ(player_calculate_attack_rate(player), c.steps);
  }
  player->stats.attack_rate = 0;
  EXPECT_EQ(player_calculate_attack_rate(player), 60);
}

// Reach 1.0 sweeps boxes of half size 1 around 0.5, 1.5 and 2.5 in front: up to 3.5; the reach
// bits scale both the steps and the boxes.
TEST_F(PlayerActions, MeleeReach) {
  struct reach_case {
    uint32_t attribute2;
    float monster_offset;
    bool hit;
  };
  const reach_case cases[] = {
      {0, 3.3f, true},        {0, 4.3f, false},       {0x20000, 4.3f, true},
      {0x20000, 4.9f, false}, {0x220000, 4.9f, true}, {0x220000, 5.6f, false},
  };
  player->stats.min_damage = player->stats.max_damage = 10;
  for (const reach_case &c : cases) {
    SCOPED_TRACE(c.monster_offset);
    player->stats.attribute2_flags = c.attribute2;
    unit *m = monster(100.5f + c.monster_offset, 100.0f, 100);
    do_melee_carnage(player, 100, 1.0f, false, vector2d{1.0f, 0.0f});
    EXPECT_EQ(m->stats.hit_points < 100, c.hit);
    dungeon_remove_unit(m);
    unit_free(m);
  }
}

TEST_F(PlayerActions, WallBlocksTheSwing) {
  player->stats.min_damage = player->stats.max_damage = 10;
  unit *m = monster(102.5f, 100.0f, 100);
  tiles(101, 90, 101, 99, dbits_collide);
  do_melee_carnage(player, 100, 1.0f, false, vector2d{1.0f, 0.0f});
  EXPECT_EQ(m->stats.hit_points, 100);
}

// Frames 65..68 at 3 steps each: the hit lands on the first step of frame 68, step 10; a held
// button starts the next swing when frame 68 ends (step 12), so the next hit is at step 22.
TEST_F(PlayerActions, MeleeSwingTiming) {
  player->stats.min_damage = player->stats.max_damage = 1;
  player->stats.attack_rate = 3;
  fixture_world.cursor_world = vector2d{110.0f, player->position.y - player->height / 2.0f};
  unit *m = monster(102.0f, 100.0f, 100000);
  pcd->action_mode = action_melee;
  pcd->button_state = button_held | button_requested;
  auto hp = [&] { return m->stats.hit_points; };
  EXPECT_EQ(steps_where(24, hp), (std::vector<int>{10, 22}));
  pcd->button_state = button_requested;  // released: one more swing
  pcd->melee_swinging = 0;
  EXPECT_EQ(steps_where(30, hp), (std::vector<int>{10}));
  EXPECT_EQ(pcd->melee_frame, 64);
}

// Dual swings: the first hit on frame 75, the second on 78, both only while the button is held.
TEST_F(PlayerActions, DualSwingEndsAfterTheFirstHitWhenReleased) {
  player->stats.min_damage = player->stats.max_damage = 1;
  player->stats.attack_rate = 2;
  fixture_world.cursor_world = vector2d{110.0f, player->position.y - player->height / 2.0f};
  unit *m = monster(102.0f, 100.0f, 100000);
  pcd->action_mode = action_dual;
  pcd->button_state = button_held | button_requested;
  auto hp = [&] { return m->stats.hit_points; };
  EXPECT_EQ(steps_where(14, hp), (std::vector<int>{5, 11}));
  pcd->button_state = button_requested;
  pcd->melee_swinging = 0;
  EXPECT_EQ(steps_where(20, hp), (std::vector<int>{5}));
  EXPECT_EQ(pcd->melee_frame, 72);
}

TEST_F(PlayerActions, AttackAnimationIsNotCutShort) {
  pcd->action_mode = action_punch;
  player_punch(player);
  EXPECT_EQ(pcd->animation_mode, anim_mode_attack);
  EXPECT_EQ(player->anim, player_animation(anim_mode_attack, 0));
  player_set_animation_mode(player, anim_mode_walk);
  EXPECT_EQ(pcd->animation_mode, anim_mode_attack);
  for (int i = 0; i < 19; i++) unit_animate(player);  // last frame, delay 1
  player_set_animation_mode(player, anim_mode_walk);
  EXPECT_EQ(pcd->animation_mode, anim_mode_walk);
  player_punch(player);
  player_set_animation_mode(player, anim_mode_death);
  EXPECT_EQ(pcd->animation_mode, anim_mode_death);
}

// Hand (11, 20) and pivot (10, 20) of handedness 1, flash offset (26, 21), aim along the facing.
TEST_F(PlayerActions, WandPositions) {
  player->flags |= 0x00200000;
  pcd->held_handedness = 1;
  fixture_world.cursor_world = vector2d{120.0f, player->position.y - player->height / 2.0f};
  player_update_wand_positions(player);
  EXPECT_NEAR(pcd->wand_tip_position.x, 101.9375f, 1e-4f);
  EXPECT_NEAR(pcd->wand_tip_position.y, 99.9999f - 1.4375f + 0.125f, 1e-4f);
  EXPECT_FLOAT_EQ(pcd->wand_angle, 0.0f);
  player->forces.x = -1.0f;
  fixture_world.cursor_world = vector2d{80.0f, player->position.y - player->height / 2.0f};
  player_update_wand_positions(player);
  EXPECT_NEAR(pcd->wand_tip_position.x, 101.0625f - 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(pcd->wand_angle, 3.1415925f);
  player->flags |= player_flag_angle_locked;
  pcd->whirlwind_angle = 1.25f;
  player_update_wand_positions(player);
  EXPECT_FLOAT_EQ(pcd->wand_angle, 1.25f);
}

// A controller player aims by the controller's aim mode (the right-stick mode) and its stick word
// (the left-stick mode): a virtual pad with the right stick at (0.5, -0.5) and the left stick at
// (-1, 0) once its dead zone is taken off.
TEST_F(PlayerActions, ControllerAimModes) {
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  controller_set_gamepad();
  ASSERT_NE(main_gamepad, nullptr);
  controller_is_connected = true;
  bool (*uses_controller)() = game_hooks.current_player_uses_controller;
  game_hooks.current_player_uses_controller = [] { return true; };
  client[0].controller_id = 0;
  SDL_Joystick *joystick = SDL_GameControllerGetJoystick(main_gamepad);
  auto sticks = [&](bool right, bool left) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, right ? 20384 : 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, right ? -20384 : 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, left ? -32768 : 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_GameControllerUpdate();
  };
  player->flags |= 0x00200000;
  pcd->held_handedness = 1;
  right_stick_vector = vector2d{3.0f, 4.0f};  // the placing offset
  const vector2d facing{1.0f, 0.0f}, right{0.5f, -0.5f}, left{-1.0f, 0.0f}, rest{0.0f, 0.0f};
  // clang-format off
  struct aim_case {
    const char *name;
    int32_t aim_mode, stick_word;
    bool right, left, targeting, inventory;
    vector2d want;
  } cases[] = {
    {"1 placing: the stored offset, normalised", 1, 0, true,  true,  false, false, {0.6f, 0.8f}},
    {"3 free aim: the right stick",              3, 0, true,  true,  false, false, right},
    {"3 free aim: a resting right stick",        3, 1, false, true,  false, false, rest},
    {"2 digging: the right stick",               2, 1, true,  true,  false, false, right},
    {"2 digging: then the left stick",           2, 1, false, true,  false, false, left},
    {"5 tilling: a resting left stick",          5, 2, false, false, false, false, rest},
    {"4 skill aim: no stick word, the facing",   4, 0, false, true,  false, false, facing},
    {"4 while skill targeting: the facing",      4, 1, true,  true,  true,  false, facing},
    {"2 while skill targeting: the facing",      2, 1, true,  true,  true,  false, facing},
    {"0 rest: the left stick",                   0, 1, true,  true,  false, false, left},
    {"0 rest: no stick word, the facing",        0, 0, true,  true,  false, false, facing},
    {"0 rest: the inventory open, the facing",   0, 1, true,  true,  false, true,  facing},
  };
  // clang-format on
  for (const aim_case &c : cases) {
    SCOPED_TRACE(c.name);
    sticks(c.right, c.left);
    controller_state[0].left_stick_mode = c.stick_word;
    controller_state[0].right_stick_mode = c.aim_mode;
    skill_targeting_active = c.targeting;
    inventory_panel[0].visible = c.inventory;
    player_update_wand_positions(player);
    EXPECT_FLOAT_EQ(pcd->aim_direction.x, c.want.x);
    EXPECT_FLOAT_EQ(pcd->aim_direction.y, c.want.y);
  }
  skill_targeting_active = false;
  inventory_panel[0].visible = false;
  controller_state[0] = controller_state_data{};
  client[0].controller_id = -1;
  right_stick_vector = vector2d{0.0f, 0.0f};
  game_hooks.current_player_uses_controller = uses_controller;
  controller_close();
  SDL_JoystickDetachVirtual(index);
  SDL_Quit();
}

// The chop: a first back-swing of 8 steps, the down-swing of 8 (two units a step from 16), the
// blow, then half a back-swing (16 down to 8) before the next chop starts with its 8 steps.
TEST_F(PlayerActions, ChopCycleStrikesTheMonsterInFront) {
  player->stats.min_damage = player->stats.max_damage = 1;
  unit *m = monster(101.5f, 100.0f, 100000);
  pcd->action_mode = action_chop;
  pcd->tool_timer = 0;
  pcd->button_state = button_held | button_requested;
  auto hp = [&] { return m->stats.hit_points; };
  EXPECT_EQ(steps_where(41, hp), (std::vector<int>{17, 41}));
  // Released after the swing started: with nothing selected the blow still strikes.
  pcd->button_state = 0;
  EXPECT_EQ(steps_where(40, hp), (std::vector<int>{}));
  pcd->tool_timer = 0;
  pcd->chop_phase = false;
  pcd->button_state = button_requested;
  EXPECT_EQ(steps_where(30, hp), (std::vector<int>{17}));
}

// Tilling: the swing starts only on a tillable tile; its blow tills, or else strikes a monster
// within 1 of the tool tip.
TEST_F(PlayerActions, TillSwingAndItsBlow) {
  player->stats.min_damage = player->stats.max_damage = 1;
  pcd->action_mode = action_till;
  pcd->button_state = button_requested;
  player_update_action(player, 0);
  EXPECT_EQ(pcd->tool_timer, 0);  // nothing tillable: no swing
  EXPECT_EQ(pcd->button_state, 0u);
  fixture_world.tillable = true;
  pcd->survival_tree[2] = 0x80000;  // period 6
  unit *m = monster(104.0f, 100.0f, 100000);
  pcd->wand_tip_position = vector2d{102.5f, 99.0f};
  pcd->button_state = button_requested;
  auto calls = [] { return fixture_world.till_calls; };
  EXPECT_EQ(steps_where(12, calls), (std::vector<int>{9}));  // 6 back (the first in the starting step), 3 down
  EXPECT_EQ(m->stats.hit_points, 100000);                    // out of reach of the tip
  pcd->wand_tip_position = vector2d{103.5f, 99.0f};
  pcd->button_state = button_requested;
  player_till_damage(player);
  EXPECT_LT(m->stats.hit_points, 100000);
}

TEST_F(PlayerActions, ExtraAttacksAndWeaponEffects) {
  player->stats.min_damage = player->stats.max_damage = 1;
  player->stats.extra_attack_percent = 100;
  fixture_world.cursor_world = vector2d{110.0f, player->position.y - player->height / 2.0f};
  unit *m = monster(102.0f, 100.0f, 100000);
  player_try_multi_melee(player);
  EXPECT_EQ(m->stats.hit_points, 100000 - 2);  // the hit and the extra hit
  player->stats.weapon_flags = 0x80000;        // knock-back: debuff 91 on every hit
  player->stats.extra_attack_percent = 0;
  player_try_multi_melee(player);
  EXPECT_NE(unit_find_buffdebuff_type(m, 91), invalid_id);
  unit *immune = monster(102.0f, 100.0f, 100000);
  immune->flags |= 0x00100000;
  do_melee_delivery_actions(player, 0x80000, immune);
  EXPECT_EQ(unit_find_buffdebuff_type(immune, 91), invalid_id);
}

// The whirlwind turns half a radian a step with the facing and hits every whirlwind_rate steps;
// without its buff it ends and a held button becomes a request.
TEST_F(PlayerActions, WhirlwindTurnsAndEndsWithoutItsBuff) {
  pcd->action_mode = action_whirlwind;
  player->flags |= player_flag_angle_locked;
  pcd->button_state = button_held;
  player_update_action(player, 0);
  EXPECT_FALSE(player->flags & player_flag_angle_locked);
  EXPECT_EQ(pcd->button_state, button_held | button_requested);
  EXPECT_EQ(pcd->action_mode, action_punch);  // the held item's mode again: nothing held
  unit *m = monster(100.5f, 99.0f, 100000);
  ASSERT_NE(unit_buffdebuff_add(player, 87, 0, invalid_id), invalid_id);
  player->stats.min_damage = player->stats.max_damage = 100;  // after the buff's stats recount
  player->flags |= player_flag_angle_locked;
  pcd->action_mode = action_whirlwind;
  pcd->whirlwind_rate = 3;
  pcd->whirlwind_angle = 6.2f;
  std::vector<int> hits = steps_where(7, [&] { return m->stats.hit_points; });
  EXPECT_EQ(hits, (std::vector<int>{3, 6}));
  EXPECT_NEAR(pcd->whirlwind_angle, std::fmod(6.2f + 7 * 0.5f, 6.283185f), 1e-4f);
  EXPECT_EQ(m->stats.hit_points, 100000 - 2 * 50);  // rank 0: 50 % of the damage range
}

TEST_F(PlayerActions, FacingFollowsTheCursorAgainstTheMiddle) {
  screen_size = ivector2d{800, 600};
  cursor_positions[0] = ivector2d{100, 300};
  player_update_facing(player);
  EXPECT_FLOAT_EQ(player->forces.x, -1.0f);
  cursor_positions[0] = ivector2d{400, 300};
  player_update_facing(player);
  EXPECT_FLOAT_EQ(player->forces.x, -1.0f);  // exactly on the middle keeps the facing
  cursor_positions[0] = ivector2d{401, 300};
  player_update_facing(player);
  EXPECT_FLOAT_EQ(player->forces.x, 1.0f);
}

// Placing with an inactive item on the cursor clears the client's selections and stops the action.
TEST_F(PlayerActions, PlacingStopsWithAnInactiveCursorItem) {
  pcd->action_mode = action_place;
  pcd->mouse_item_id = 42;
  pcd->mouse_item_active = false;
  pcd->button_state = button_held | button_requested;
  player_update_action(player, 0);
  EXPECT_EQ(pcd->button_state, 0u);
}

}  // namespace
