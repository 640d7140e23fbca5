// Four everyday paths of a player played through the game's own code, with only the tables of the
// fixture's own: a stack lost at death and picked up again (player_die, the death menu's restart,
// item_pick_up), a crop turned to compost from the hotbar (object_interact on a composter, the
// hotbar's click callback), a night in a bed (object_interact on the bed, the player's step, the
// sleep key) and a planted crop that grows over a new day (the day clock's steps).
#include <algorithm>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game_input.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "items/item_defs.h"
#include "player/g_player_death.h"
#include "player/g_player_gold.h"
#include "player/g_player_needs.h"
#include "player/g_player_quests.h"
#include "player/g_player_step.h"
#include "player/player_fixture.h"
#include "sound/sound_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

namespace {

constexpr int32_t seed_class = 600;   // stacks up to 99
constexpr int32_t other_class = 601;  // stacks up to 99
constexpr int32_t crop_item = 602;    // a crop, stacks up to 99
constexpr int32_t bed_class = 33;     // objects of the game's own classes
constexpr int32_t composter_class = 128;
constexpr int32_t young_crop = 40;  // grows once a day into ripe_crop
constexpr int32_t ripe_crop = 41;
constexpr int32_t composter_recipe = 174;
constexpr int32_t gatekeeper_quest = 8;
constexpr float ground_y = 99.9999f;

struct PlayerRoad : PlayerWorld {
  std::vector<item_definition_data> items;
  std::vector<object_definition_data> objects;
  config_data saved_config{};

  void SetUp() override {
    PlayerWorld::SetUp();
    ground(surface_row_top, surface_row_top + 10);
    items.assign(1100, item_definition_data{});
    for (item_definition_data &r : items) {
      r.display_string = r.desc_string = -1;
      r.block_class = r.object_class = r.operate_class = -1;
      r.icon = 1;
    }
    for (int32_t c : {seed_class, other_class, crop_item}) items[c].stack_count = 99;
    items[crop_item].is_crop = 1;
    item_definitions = items.data();
    num_item_definitions = (int32_t)items.size();
    items_reset_lists();

    objects.assign(num_object_types, object_definition_data{});
    for (object_definition_data &r : objects) {
      r.world_width = r.world_height = 1.0f;
      r.interact_item = r.replace = r.pickup_item = r.season_item = r.new_world_item = -1;
    }
    objects[bed_class].can_operate = 1;
    objects[composter_class].can_operate = 1;
    objects[young_crop].growth_rate = 1;
    objects[young_crop].replace = ripe_crop;
    object_definitions = objects.data();
    num_object_definitions = (int32_t)objects.size();
    objects_image_init();
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    num_active_objects = num_inactive_objects = num_objects = 0;

    ui_core_init();
    saved_config = config;
    config.rain = false;
  }
  void TearDown() override {
    if (game_globals.client && ui_inventory_open()) ui_toggle_inventory();  // the composter opened it
    config = saved_config;
    for (int32_t &t : current_cursor_type) t = 0;
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    object_definitions = nullptr;
    num_object_definitions = 0;
    items_reset_lists();
    item_definitions = nullptr;
    num_item_definitions = 0;
    PlayerWorld::TearDown();
  }

  static unit *place(int32_t object_class, float x) {
    const vector2d at{x, ground_y};
    const uint32_t id = object_create(world_main, &at, object_class, 0);
    return id == invalid_id ? nullptr : unit_from_id(id);
  }
  static item_custom_data *icd(uint32_t item_id) { return item_get_custom_data(unit_from_id(item_id)); }
  // One step of a playing client: the player's step on the next tick.
  static void step() {
    game_tick_count++;
    process_player();
  }
};

// The assertion lines of what the fixture lacks (graphics device, player graphics, sound, string
// table, view size, app mode) taken out of a log; whatever stays is a fault on the path.
std::string without_environment(std::string log) {
  const char *expected[] = {"ASSERT( glGenBuffers )", "ASSERT( sound_id < (dword)num_sound_definitions )",
                            "ASSERT( id < (uint32_t)num_string_definitions )", "ASSERT( width > 0 )",
                            "ASSERT( game_is_active_or_ui() )", "ASSERT( player_gfx[ index ].texture_data )",
                            // no interface started: the buff labels find no label window
                            "ASSERT( found )", "ASSERT( win != invalid_id )"};
  for (const char *line : expected) {
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line)) {
      const size_t end = log.find('\n', at);
      log.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
  }
  return log;
}

// A seed under which the fourth draw of the death's drop (hotbar slot 3) drops the slot; 0 when
// none of the first thousand does.
uint32_t seed_dropping_slot_3() {
  for (uint32_t seed = 1; seed < 1000; seed++) {
    kvt_srand(seed);
    int32_t draws[4];
    for (int32_t &d : draws) d = kvt_rand();
    if (draws[3] % 100 <= 49) return seed;
  }
  return 0;
}

TEST_F(PlayerRoad, StackLostAtDeathGoesBackToItsHotbarSlotBeforeStacking) {
  start_assert_log();
  struct {
    const char *name;
    bool slot_3_taken;  // another item lies in slot 3 when the stack is picked up
  } const cases[] = {{"slot 3 empty", false}, {"slot 3 taken", true}};
  for (const auto &c : cases) {
    unit *u = make_player(0, 0, 5, 200.5f, ground_y);
    pcd_data *p = pcd(u);
    const uint32_t lost = item_new(world_main, seed_class, 1, 0, 5, 0);
    const uint32_t bag = item_new(world_main, seed_class, 1, 0, 10, 0);
    p->inventory[3] = lost;
    p->inventory[10] = bag;

    const uint32_t seed = seed_dropping_slot_3();
    ASSERT_NE(seed, 0u);
    kvt_srand(seed);
    u->stats.hit_points = 0;
    player_die(u);
    ASSERT_EQ(p->inventory[3], invalid_id) << c.name;
    ASSERT_TRUE(icd(lost)->in_world) << c.name;
    EXPECT_EQ(icd(lost)->original_slot, 3) << c.name;
    ASSERT_NE(calls.menu_choice, nullptr);
    calls.menu_choice(game_globals.client, 0);  // restart at the surface
    ASSERT_GT(u->stats.hit_points, 0);

    const uint32_t taker = c.slot_3_taken ? item_new(world_main, other_class, 1, 0, 1, 0) : invalid_id;
    p->inventory[3] = taker;
    item_pick_up(unit_from_id(lost));
    for (int32_t s = 0; s < 3; s++) EXPECT_EQ(p->inventory[s], invalid_id) << c.name << " slot " << s;
    if (c.slot_3_taken) {
      // Slot 3 is not free: the stack merges into the bag's stack of its class.
      EXPECT_EQ(p->inventory[3], taker);
      EXPECT_EQ(item_get_stack_count(bag), 15);
      EXPECT_NE(unit_from_id(lost)->flags & unit_flag_delete, 0u);  // merged and deleted
    } else {
      EXPECT_EQ(p->inventory[3], lost);
      EXPECT_EQ(item_get_stack_count(lost), 5);
      EXPECT_EQ(item_get_stack_count(bag), 10);
      EXPECT_FALSE(icd(lost)->in_world);
      EXPECT_EQ(icd(lost)->item_flags & item_flag_player_dropped, 0u);
    }
    clients_init();
    items_reset_lists();
  }
  EXPECT_EQ(without_environment(take_assert_log()), "");
}

TEST_F(PlayerRoad, ComposterCursorCompostsAHotbarCropInsteadOfTakingIt) {
  start_assert_log();
  unit *u = make_player(0, 0, 1, 100.5f, ground_y);
  pcd_data *p = pcd(u);
  p->recipe_states[composter_recipe] = 0x40;  // the composter's recipe is known
  const uint32_t crop = item_new(world_main, crop_item, 4, 0, 3, 0);
  const uint32_t seeds = item_new(world_main, seed_class, 1, 0, 2, 0);
  p->inventory[2] = crop;
  p->inventory[4] = seeds;
  ASSERT_EQ(unit_from_id(crop)->level, 4);
  unit *composter = place(composter_class, 101.5f);
  ASSERT_NE(composter, nullptr);

  EXPECT_TRUE(object_interact(composter));
  ASSERT_EQ(ui_get_cursor_type(), 2);
  hotbar_left_clicked(hotbar_button_id_start + 2, false);
  EXPECT_EQ(p->inventory[2], invalid_id);
  EXPECT_EQ(p->mouse_item_id, invalid_id);
  EXPECT_EQ(player_get_compost(u), 4 * 3);  // the crop's level times its count
  EXPECT_NE(unit_from_id(crop)->flags & unit_flag_delete, 0u);

  // Seeds do not compost for a player without the survival choice: they stay in their slot, and
  // the cursor stays a composter for the next click.
  hotbar_left_clicked(hotbar_button_id_start + 4, false);
  EXPECT_EQ(p->inventory[4], seeds);
  EXPECT_EQ(p->mouse_item_id, invalid_id);
  EXPECT_EQ(player_get_compost(u), 12);
  EXPECT_EQ(ui_get_cursor_type(), 2);
  EXPECT_EQ(without_environment(take_assert_log()), "");
}

TEST_F(PlayerRoad, BedSleepRestoresEnergyAndHealsUntilTheSleepKeyWakes) {
  start_assert_log();
  unit *u = make_player(0, 0, 1, 100.5f, ground_y);
  pcd_data *p = pcd(u);
  const int32_t max_hp = p->max_hit_points;
  p->energy = 1000;
  u->stats.hit_points = max_hp / 2;
  unit *bed = place(bed_class, 102.5f);
  ASSERT_NE(bed, nullptr);

  EXPECT_TRUE(object_interact(bed));
  EXPECT_TRUE(player_is_asleep());
  EXPECT_EQ(p->sleep_rate, 8);
  EXPECT_FLOAT_EQ(p->sleep_offset.x, 2.0f);
  EXPECT_FLOAT_EQ(p->sleep_offset.y, -1.0f);
  EXPECT_FLOAT_EQ(p->sleep_angle, bed->forces.x);

  // 8 energy a step, and 2 % of the hit points every 30 steps.
  game_tick_count = 0;
  for (int32_t i = 0; i < 60; i++) step();
  EXPECT_EQ(p->energy, 1000 + 8 * 60);
  EXPECT_EQ(u->stats.hit_points, max_hp / 2 + 2 * (max_hp * 2 / 100));
  EXPECT_TRUE(player_is_asleep());

  // At full energy a bed sleeper is told so and sleeps on.
  const int32_t to_full = (p->max_energy - p->energy + 7) / 8;
  for (int32_t i = 0; i < to_full + 10; i++) step();
  EXPECT_EQ(p->energy, p->max_energy);
  EXPECT_EQ(u->stats.hit_points, max_hp);
  EXPECT_TRUE(player_is_asleep());
  EXPECT_NE(std::find(calls.messages.begin(), calls.messages.end(), 107), calls.messages.end());

  game_globals.client->sleep_latch = false;
  player_hit_sleep_button();
  EXPECT_FALSE(player_is_asleep());
  EXPECT_FALSE(p->sleeping);
  EXPECT_EQ(without_environment(take_assert_log()), "");
}

TEST_F(PlayerRoad, PlantedCropGrowsOverANewDayAndRipensAtNoon) {
  start_assert_log();
  unit *u = make_player(0, 0, 1, 100.5f, ground_y);
  player_set_quest_state(u, gatekeeper_quest, quest_state_finished);  // no night spawns
  unit *crop = place(young_crop, 105.5f);
  ASSERT_NE(crop, nullptr);
  ocd *d = object_ocd(crop);
  d->object_flags |= planted;  // as the item code plants it
  ASSERT_TRUE(d->object_flags & growing);

  // The last step of day 1, 23:00 to midnight.
  current_day = 1;
  current_hour = 23;
  current_time = 32399;
  next_hour_time = 32400;
  current_season_day = 0;
  new_day_pending = false;
  environment_update_time();
  EXPECT_EQ(current_day, 2);
  EXPECT_EQ(d->object_flags & growing, 0u);
  EXPECT_NE(d->object_flags & grown, 0u);

  // Noon: the grown crop is replaced by its next stage, still planted, at the same place.
  const vector2d at = crop->position;
  for (int32_t i = 0; i < 12 * 1800; i++) environment_update_time();
  EXPECT_EQ(current_hour, 12);
  EXPECT_NE(crop->flags & unit_flag_delete, 0u);
  unit *ripe = nullptr;
  for (unit *o = object_active_list; o; o = o->type_next)
    if (o->unit_class == ripe_crop) ripe = o;
  ASSERT_NE(ripe, nullptr);
  EXPECT_FLOAT_EQ(ripe->position.x, at.x);
  EXPECT_FLOAT_EQ(ripe->position.y, at.y);
  EXPECT_NE(object_ocd(ripe)->object_flags & planted, 0u);
  EXPECT_EQ(without_environment(take_assert_log()), "");
}

}  // namespace
