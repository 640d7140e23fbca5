// Controller input of the game mode: the walk and crouch flags of the left stick, the right
// trigger's use and release, the reach of the right-stick placing offset, the skill cursor, the
// tilling aim, the interface pointer's margins, the cursor recentring, and the core's window under
// the pointer. The sticks are the stored steps of the client's controller; the view mapping, the
// cursor and the item and action services are wrapped and recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "game/g_game_controller.h"
#include "gfx/vro_view.h"
#include "player/g_player_skills.h"
#include "player/player_fixture.h"
#include "ui/g_ui_core.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"

// The wrapped services' calls in order; the button tests record into it too.
std::vector<std::string> controller_log_calls;

namespace {

// Answers given by the wrapped item and seed services. They ignore the item id they are passed, so
// a row picks a path by setting a flag and needs no real item definition.
bool instant_usable = false, instant_succeeds = false, seeds_take = false;
bool is_block = false, is_blueprint = false;
// World point (origin) shown at pixel (640, 360); 32 pixels a tile.
vector2d view_origin{0.0f, 0.0f};

}  // namespace

extern "C" {
// Stores the position in the cursor table and leaves the real mouse cursor alone. The tests read
// the same table back through cursor().
void __wrap__Z19cursor_set_positionii(int x, int y) { cursor_positions[cursor_current_client()] = ivector2d{x, y}; }
// A plain linear mapping that ignores the view number, so expected pixels can be worked out by
// hand: a point one tile right of view_origin lands at x 672, and one tile below it at y 392.
void __wrap__Z17vro_world_to_viewjPK8vector3dP8vector2d(uint32_t, const vector3d *w, vector2d *s) {
  s->x = 640.0f + (w->x - view_origin.x) * 32.0f;
  s->y = 360.0f + (w->y - view_origin.y) * 32.0f;
}
bool __wrap__Z20controller_is_activev() { return true; }
bool __wrap__Z20item_can_instant_usej(uint32_t) { return instant_usable; }
// The result decides what follows: after true the caller goes on to "finished placing" and empties
// the slot, after false it does neither.
bool __wrap__Z23player_use_instant_itemP4unitj(unit *, uint32_t) {
  controller_log_calls.push_back("use instant");
  return instant_succeeds;
}
void __wrap__Z28player_finished_item_placingP4unitb(unit *, bool) {
  controller_log_calls.push_back("finished placing");
}
bool __wrap__Z27player_operate_hotbar_seedsb(bool) {
  controller_log_calls.push_back("seeds");
  return seeds_take;
}
void __wrap__Z24player_start_left_buttonv() { controller_log_calls.push_back("start left"); }
void __wrap__Z22player_end_left_buttonv() { controller_log_calls.push_back("end left"); }
bool __wrap__Z13item_is_blockj(uint32_t) { return is_block; }
bool __wrap__Z17item_is_blueprintj(uint32_t) { return is_blueprint; }
}

namespace {

// Holds one player whose client reads controller_state[0]. A test writes stick steps or a trigger
// into pad, runs process_controller_axis once for each game step, and then checks the flags, the
// stick modes, the cursor or the call log.
struct Controller : PlayerWorld {
  unit *player = nullptr;
  client_data *c = nullptr;
  controller_state_data *pad = nullptr;

  void SetUp() override {
    PlayerWorld::SetUp();
    controller_log_calls.clear();
    instant_usable = instant_succeeds = seeds_take = false;
    is_block = is_blueprint = false;
    player = make_player();
    ASSERT_NE(player, nullptr);
    select(player);
    c = game_globals.client;
    ASSERT_NE(c, nullptr);
    c->controller_id = 0;
    pad = &controller_state[0];
    *pad = controller_state_data{};
    // This size puts the middle of a single view at (640, 360), the same pixel the wrapped view
    // mapping uses for its origin. The two have to change together.
    screen_size = ivector2d{1280, 720};
    num_views = 1;
    // The aim state lives in globals that keep their value from step to step, so it is zeroed here
    // to stop one test's aim from becoming the next one's start.
    skill_targeting_active = false;
    skill_target_cursor = vector2d{0.0f, 0.0f};
    right_stick_vector = last_dig_vector = vector2d{0.0f, 0.0f};
    last_till_direction = 0.0f;
    // Centres the view on the middle of the player's body, half its height above its position,
    // since y grows downwards.
    view_origin = vector2d{player->position.x, player->position.y - player->height * 0.5f};
  }
  void left(int32_t x, int32_t y) {
    pad->left_x = x;
    pad->left_y = y;
  }
  void right(int32_t x, int32_t y) {
    pad->right_x = x;
    pad->right_y = y;
  }
  ivector2d cursor() const { return cursor_positions[c->client_id]; }
  uint16_t walk_flags() const { return c->key_flags & (key_flag_left | key_flag_right | key_flag_crouch); }
};

// Each row is one step of the stored left stick after the rows before it.
TEST_F(Controller, TheLeftStickWalksCrouchesAndALightPushKeepsTheWalk) {
  struct row {
    const char *what;
    int32_t x, y;
    int32_t mode;
    uint16_t flags;
  };
  // The order of the rows is part of the test, as the flags carry over. The light push to -4 still
  // shows the right flag set by the first row, and the walk turns left when the stick reaches -16.
  // A full push straight up clears the walk left by the row before it.
  const row rows[] = {
      {"full push right walks right", 16, 0, left_mode_pushed_far, key_flag_right},
      {"a light push keeps the walk", 4, 0, left_mode_aiming, key_flag_right},
      {"a light push the other way keeps it too", -4, 0, left_mode_aiming, key_flag_right},
      {"full push left turns the walk", -16, 0, left_mode_pushed_far, key_flag_left},
      {"at rest the walk stops", 0, 0, left_mode_rest, 0},
      {"straight down at full push crouches", 0, 16, left_mode_pushed_far, key_flag_crouch},
      {"down and sideways walks without crouching", 16, 16, left_mode_pushed_far, key_flag_right},
      {"up at full push neither walks nor crouches", 0, -16, left_mode_pushed_far, 0},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    left(r.x, r.y);
    process_controller_axis();
    EXPECT_EQ(pad->left_stick_mode, r.mode);
    EXPECT_EQ(walk_flags(), r.flags);
  }
}

TEST_F(Controller, AnInterfaceModeNeitherWalksNorAims) {
  // The left flag is set by hand while both sticks are pushed right. If the interface modes let
  // the stick through, the flag would turn or vanish.
  c->key_flags = key_flag_left;
  for (int32_t mode : {left_mode_interface_steps, left_mode_interface_pointer}) {
    pad->left_stick_mode = mode;
    left(16, 0);
    right(16, 0);
    process_controller_axis();
    EXPECT_EQ(pad->left_stick_mode, mode);
    EXPECT_EQ(walk_flags(), key_flag_left);
    EXPECT_EQ(pad->right_stick_mode, right_mode_rest);
  }
}

TEST_F(Controller, TheRightTriggerUsesAnInstantItemOncePerPullAndEndsTheLeftButtonOnRelease) {
  pcd_data *p = pcd(player);
  // Slot 2 is selected, so inventory[2] is the item the trigger acts on and the slot that is
  // checked for being emptied.
  p->hotbar_selection = 2;
  struct row {
    const char *what;
    bool usable, succeeds, seeds;
    std::vector<std::string> calls;
    bool slot_emptied;
  };
  const row rows[] = {
      {"an instant item that works empties its slot", true, true, false, {"use instant", "finished placing"}, true},
      {"an instant item that fails keeps it", true, false, false, {"use instant"}, false},
      {"other items plant seeds", false, false, true, {"seeds"}, false},
      {"and without seeds start the left button", false, false, false, {"seeds", "start left"}, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    // The slot is refilled for each row because the first row empties it.
    p->inventory[2] = 77;
    instant_usable = r.usable;
    instant_succeeds = r.succeeds;
    seeds_take = r.seeds;
    controller_log_calls.clear();
    pad->right_trigger = 1;
    process_controller_axis();
    process_controller_axis();  // held: nothing more
    EXPECT_EQ(controller_log_calls, r.calls);
    EXPECT_EQ(p->inventory[2], r.slot_emptied ? invalid_id : 77u);
    EXPECT_TRUE(c->key_flags & 0x200);
    // These two flags are set while the trigger is down, so that the release has something to
    // clear along with 0x200. The second step after the release checks that "end left" is logged
    // once and not on each idle step.
    c->key_flags |= key_flag_repeat_planting | key_flag_rapid_harvest;
    controller_log_calls.clear();
    pad->right_trigger = 0;
    process_controller_axis();
    process_controller_axis();
    EXPECT_EQ(controller_log_calls, std::vector<std::string>{"end left"});
    EXPECT_EQ(c->key_flags & (0x200 | key_flag_repeat_planting | key_flag_rapid_harvest), 0);
  }
}

TEST_F(Controller, ThePlacingOffsetStaysWithinTheItemsReach) {
  pcd_data *p = pcd(player);
  // The right stick moves the placing offset in this action mode, as the check for
  // right_mode_placing confirms. The item in slot 0 then sets the reach through the wrapped block
  // and blueprint answers.
  p->action_mode = 7;
  p->hotbar_selection = 0;
  p->inventory[0] = 5;
  struct row {
    const char *what;
    bool block, blueprint;
    float reach;
  };
  const row rows[] = {
      {"a block", true, false, 5.5f}, {"a blueprint", false, true, 22.0f}, {"anything else", false, false, 15.0f}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    is_block = r.block;
    is_blueprint = r.blueprint;
    right_stick_vector = vector2d{0.0f, 0.0f};
    // A diagonal push makes the test sensitive to how the limit is applied: clamping x and y
    // separately to 5.5 would allow a length of about 7.8.
    right(16, 16);
    // 400 steps are enough to run into the largest reach, 22. The two checks after the loop work
    // as a pair: one forbids going past the limit, the other proves that it was reached.
    for (int i = 0; i < 400; i++) process_controller_axis();
    const float len =
        std::sqrt(right_stick_vector.x * right_stick_vector.x + right_stick_vector.y * right_stick_vector.y);
    EXPECT_LE(len, r.reach + 1e-4f);
    EXPECT_NEAR(len, r.reach, 1e-3f);
    EXPECT_EQ(pad->right_stick_mode, right_mode_placing);
    // Let go while placing: the offset stays.
    right(0, 0);
    process_controller_axis();
    EXPECT_NEAR(std::sqrt(right_stick_vector.x * right_stick_vector.x + right_stick_vector.y * right_stick_vector.y),
                r.reach, 1e-3f);
  }
}

TEST_F(Controller, TheSkillCursorStaysWithinLengthTwentyAndNineTenthsOfTheHeight) {
  // While targeting is active the right stick moves the skill cursor, and the mode must stay
  // right_mode_skill_targeting after the stick is let go. The length limit in tiles and the pixel
  // limit are separate: the stored vector reaches 20 although the cursor on screen stops earlier.
  skill_targeting_active = true;
  right(0, 16);
  for (int i = 0; i < 200; i++) process_controller_axis();
  const float len =
      std::sqrt(skill_target_cursor.x * skill_target_cursor.x + skill_target_cursor.y * skill_target_cursor.y);
  EXPECT_NEAR(len, 20.0f, 1e-3f);
  EXPECT_EQ(pad->right_stick_mode, right_mode_skill_targeting);
  // 20 tiles below the middle is pixel 1000; the cursor stops at 9 x 720 / 10.
  EXPECT_EQ(cursor().y, 648);
  EXPECT_EQ(cursor().x, 640);
  right(0, 0);
  process_controller_axis();
  EXPECT_EQ(pad->right_stick_mode, right_mode_skill_targeting);
}

TEST_F(Controller, TillingAimsAColumnAndKeepsItWhenTheStickRests) {
  pcd(player)->action_mode = 5;
  const float x = player->position.x, y = player->position.y;
  struct row {
    const char *what;
    int32_t step;
    float column;
  };
  // A step of 5 is 0.30 of a push, 6 is 0.36.
  const row rows[] = {{"a push of 0.30 aims at the own column", 5, 0.0f},
                      {"0.36 to the right aims one right", 6, 1.0f},
                      {"0.36 to the left aims one left", -6, -1.0f}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    left(r.step, 0);
    process_controller_axis();
    EXPECT_EQ(last_till_direction, r.column);
    // Adding 0.5 before floor rounds to the nearest pixel. The view is centred on the player's x,
    // so column 1 gives 672, column 0 gives 640 and column -1 gives 608.
    const int32_t want_x = (int32_t)std::floor(640.0f + (x + r.column - view_origin.x) * 32.0f + 0.5f);
    EXPECT_EQ(cursor().x, want_x);
    left(0, 0);
    process_controller_axis();
    EXPECT_EQ(last_till_direction, r.column);
    EXPECT_EQ(cursor().x, want_x);
    // The aim point lies half a tile below the player's position, whichever column is chosen.
    EXPECT_EQ(cursor().y, (int32_t)std::floor(360.0f + (y + 0.5f - view_origin.y) * 32.0f + 0.5f));
  }
}

TEST_F(Controller, ThePointerKeepsItsMarginFromTheRightAndBottomEdges) {
  struct row {
    const char *what;
    int32_t views;
    int32_t max_x;
  };
  // The limit follows the width of one view: 1251 for a single view, and 611 when two views split
  // the 1280 pixels.
  const row rows[] = {{"one view", 1, 1280 - 29}, {"two views", 2, 640 - 29}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    num_views = r.views;
    pad->left_stick_mode = left_mode_interface_pointer;
    // Starting 30 pixels short of the right limit leaves room for the first step of 10, so the
    // speed is measured before the clamp takes effect.
    cursor_positions[c->client_id] = ivector2d{r.max_x - 30, 600};
    left(16, 16);
    int32_t last_x = cursor().x;
    process_controller_axis();
    EXPECT_EQ(cursor().x - last_x, 10);  // a full push moves 10 pixels a step
    for (int i = 0; i < 40; i++) process_controller_axis();
    EXPECT_EQ(cursor().x, r.max_x);
    EXPECT_EQ(cursor().y, 720 - 29);
    left(-16, -16);
    // At 10 pixels a step, 300 steps cover 3000 pixels, more than the way back from either limit.
    // The left and top edges have no margin, so the pointer ends at exactly 0.
    for (int i = 0; i < 300; i++) process_controller_axis();
    EXPECT_EQ(cursor().x, 0);
    EXPECT_EQ(cursor().y, 0);
  }
}

TEST_F(Controller, CentringPutsTheCursorMidViewOnlyInPlay) {
  struct row {
    int32_t mode;
    int32_t views;
    ivector2d want;
  };
  const row rows[] = {{left_mode_rest, 1, {640, 360}},
                      {left_mode_aiming, 2, {320, 360}},
                      {left_mode_pushed_far, 1, {640, 360}},
                      {left_mode_interface_steps, 1, {5, 6}},
                      {left_mode_interface_pointer, 1, {5, 6}}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.mode);
    pad->left_stick_mode = r.mode;
    num_views = r.views;
    cursor_positions[c->client_id] = ivector2d{5, 6};
    // The offset starts away from zero so that its reset shows. It is cleared in the interface
    // modes too, where the cursor itself stays at (5, 6).
    right_stick_vector = vector2d{3.0f, 4.0f};
    game_controller_center_cursor();
    EXPECT_EQ(cursor().x, r.want.x);
    EXPECT_EQ(cursor().y, r.want.y);
    EXPECT_EQ(right_stick_vector.x, 0.0f);
    EXPECT_EQ(right_stick_vector.y, 0.0f);
  }
}

TEST_F(Controller, ThePlantingAndRapidHarvestFlagsAreSetAndGoWithTheTrigger) {
  // The setters act on the current client, which is c here. The trigger was not pulled, so the
  // next axis step drops both flags again.
  game_set_planting_keyflag();
  EXPECT_EQ(c->key_flags & key_flag_repeat_planting, key_flag_repeat_planting);
  game_set_rapid_harvest_keyflag();
  EXPECT_EQ(c->key_flags & key_flag_rapid_harvest, key_flag_rapid_harvest);
  process_controller_axis();  // trigger not held
  EXPECT_EQ(c->key_flags & (key_flag_repeat_planting | key_flag_rapid_harvest), 0);
}

TEST_F(Controller, TheWindowUnderThePointerIsNamedByItsId) {
  ui_core_data &core = ui_core[ui_core_get_client_id()];
  core.ui_windows[3].used = 1;
  core.ui_windows[3].window_id = 115;
  struct row {
    int32_t slot;
    bool used;
    int32_t want;
  };
  // Slot -1 and slot max_windows are out of range and must give -1. So must slot 3 when it is not
  // in use, even though its window_id still reads 115.
  const row rows[] = {{3, true, 115}, {-1, true, -1}, {3, false, -1}, {max_windows, true, -1}};
  for (const row &r : rows) {
    core.ui_windows[3].used = r.used;
    core.mouse_over_window = r.slot;
    EXPECT_EQ(ui_core_mouse_window_id(), r.want);
  }
}

TEST_F(Controller, ASleepMarkRisesGrowingFromHalfToTwo) {
  const int32_t before = num_effect_particles;
  effect_sleep_mark(world_main, vector2d{10.0f, 20.0f}, 0.5f, 200);
  // The new particle is expected at the old count's index, so the count is asserted before that
  // entry is read.
  ASSERT_EQ(num_effect_particles, before + 1);
  const effect_particle_data &e = effect_particles[before];
  EXPECT_EQ(e.flags, effect_flag_resize);
  EXPECT_EQ(e.world_id, (uint32_t)world_main);
  EXPECT_EQ(e.position.x, 10.0f);
  EXPECT_EQ(e.position.y, 20.0f);
  // The 0.5 passed in becomes the sideways drift, and y is -1 because up is negative. The 200
  // passed in fills both the total life and the life left.
  EXPECT_EQ(e.direction.x, 0.5f);
  EXPECT_EQ(e.direction.y, -1.0f);
  EXPECT_EQ(e.speed, 0.01f);
  EXPECT_EQ(e.life_total, 200);
  EXPECT_EQ(e.life_left, 200);
  EXPECT_EQ(e.size_start, 0.5f);
  EXPECT_EQ(e.size_end, 2.0f);
  EXPECT_NE(e.particle_id, invalid_id);
}

}  // namespace
