// The class skills' common ground and the movement skills: cooldowns spread over the containers
// and cut on the bar, the tree ancient list, the common skill test, the controller's skill
// targeting (owned by its client), the translocations with their landing search and tree nodes
// (the draws counted in order), the dash and its finish, the paladin landing and the whirlwind
// starts. Records out of range from a save are reported and act as nothing.
#include <cmath>
#include <string>
#include <vector>

#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "native/native_keys.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "world/g_dungeon.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// Checks cooldowns, the common skill test, controller targeting and the movement skills by calling
// the real player code in a small world and reading what changed. Positions, cooldowns, flags and
// buffs are read from the live records, while calls to sounds, messages, emitters, firestorms and
// other services end in wrapped functions that fill ss. The cursor and the controller's state
// travel the other way: a test sets them in ss and the skills ask for them. Order is tested as
// well, since some recorders note where the player stood, whether he slept or which draws had been
// made at the moment of the call. A test that renews ss must set ss.player again, as the emitter
// recorder reads the player through it.
struct emitter_call {
  int32_t type;
  vector2d offset;
  int32_t life;
  vector2d player_at;  // where the player stood
  bool sleeping;       // whether the player still slept
};
// A firestorm can go off before or after the jump. The player's column and the draws made so far,
// both taken at the call, tell the two apart.
struct storm_call {
  std::string draws_before;  // the draw kinds made before the firestorm
  float player_x;
  int32_t percent;
  uint32_t item_id;
};
// Holds the inputs the skills ask for (cursor, controller) next to the calls they make. The name
// also exists in the fixture of the fire skills with other members; the unnamed namespace keeps
// this one local.
struct skill_services {
  vector3d cursor{250.5f, 98.5f, 0.0f};  // the world point under the cursor
  bool controller = false;
  std::vector<int32_t> messages;
  std::vector<uint32_t> colours;
  std::vector<uint32_t> sounds;
  std::vector<emitter_call> emitters;
  std::vector<storm_call> tree_storms;
  std::vector<std::vector<int32_t>> storms;  // rank, percent
  std::vector<std::vector<int32_t>> paladin_blocks;
  std::vector<unit *> knocked;
  std::vector<int32_t> heals;
  std::vector<int32_t> zones;
  std::vector<uint32_t> achievements;
  std::vector<uint32_t> familiar_aoes;
  int32_t storage_closes = 0;
  unit *player = nullptr;
};
skill_services ss;
}  // namespace

extern "C++" void wrapped_view_to_world(uint32_t, ivector2d,
                                        vector3d *) asm("__wrap__Z17vro_view_to_worldj9ivector2dP8vector3d");
// The view and the screen point are ignored: aiming is done by writing the world point into
// ss.cursor.
void wrapped_view_to_world(uint32_t, ivector2d, vector3d *world) { *world = ss.cursor; }
extern "C++" bool wrapped_controller() asm("__wrap__Z20controller_is_activev");
bool wrapped_controller() { return ss.controller; }
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t colour, int32_t) {
  ss.messages.push_back(id);
  ss.colours.push_back(colour);
}
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  ss.sounds.push_back(id);
  return -1;
}
extern "C++" uint32_t wrapped_emitter(uint32_t, int32_t, vector2d,
                                      int32_t) asm("__wrap__Z14emitter_createji8vector2di");
uint32_t wrapped_emitter(uint32_t, int32_t type, vector2d offset, int32_t life) {
  // ss.player is null until a test sets it, and the recorder then stores a zero position and awake
  // instead of following the pointer.
  const pcd_data *pcd = ss.player ? player_get_pcd(ss.player) : nullptr;
  ss.emitters.push_back(
      {type, offset, life, ss.player ? ss.player->position : vector2d{}, pcd ? pcd->sleeping : false});
  return invalid_id;
}
extern "C++" void wrapped_t_storm(unit *, const vector2d *, uint32_t, const uint8_t *,
                                  int32_t) asm("__wrap__Z19do_t_firestorm_opusP4unitPK8vector2djPKhi");
void wrapped_t_storm(unit *player, const vector2d *, uint32_t item_id, const uint8_t *, int32_t percent) {
  // services.kinds is copied as it stands, so the text holds just the draws made before this
  // firestorm.
  ss.tree_storms.push_back({services.kinds, player->position.x, percent, item_id});
}
extern "C++" void wrapped_storm(unit *, int32_t, int32_t) asm("__wrap__Z17do_firestorm_opusP4unitii");
void wrapped_storm(unit *, int32_t rank, int32_t percent) { ss.storms.push_back({rank, percent}); }
extern "C++" bool wrapped_paladin(uint32_t, int32_t, int32_t) asm("__wrap__Z25dungeon_try_place_paladinjii");
bool wrapped_paladin(uint32_t, int32_t x, int32_t y) {
  ss.paladin_blocks.push_back({x, y});
  // Answers that the block was placed, so the landing goes on to its next column.
  return true;
}
extern "C++" void wrapped_knockback(unit *, unit *) asm("__wrap__Z23monster_start_knockbackP4unitS0_");
void wrapped_knockback(unit *m, unit *) { ss.knocked.push_back(m); }
extern "C++" void wrapped_heal(int32_t) asm("__wrap__Z18player_heal_amounti");
void wrapped_heal(int32_t amount) { ss.heals.push_back(amount); }
extern "C++" void wrapped_zone(unit *, int32_t) asm("__wrap__Z24quest_check_zone_reachedP4uniti");
void wrapped_zone(unit *, int32_t zone) { ss.zones.push_back(zone); }
extern "C++" void wrapped_achievement(unit *, uint32_t) asm("__wrap__Z27player_complete_achievementP4unitj");
void wrapped_achievement(unit *, uint32_t id) { ss.achievements.push_back(id); }
extern "C++" void wrapped_familiar_aoe(uint32_t, const uint8_t *,
                                       const uint8_t *) asm("__wrap__Z26monster_familiar_start_aoejPKhS0_");
void wrapped_familiar_aoe(uint32_t id, const uint8_t *, const uint8_t *) { ss.familiar_aoes.push_back(id); }
extern "C++" void wrapped_close_storage() asm("__wrap__Z24player_close_storage_uisv");
void wrapped_close_storage() { ss.storage_closes++; }

namespace {

constexpr uint32_t red = 0xFFFF0000u;
// Each of these becomes an ancient with a tree in SetUp, except 600, which gets version 0 and
// serves as the plain one.
constexpr int32_t ancient_classes[] = {267, 268, 371, 463, 581, 654, 655, 656, 658, 662, 600};
constexpr int32_t wand_class = 157, sword_class = 420;

// Fixture for the movement and framework tests: a player of level 30 with empty containers, no
// cooldowns and each weapon usable, so that a refusal in a test comes from the condition that the
// test itself sets.
struct Skills : ItemWorld {
  pcd_data *pcd = nullptr;

  void SetUp() override {
    ItemWorld::SetUp();
    ss = skill_services{};
    ss.player = player;
    for (int32_t c : ancient_classes) {
      row(c).is_ancient = 1;
      row(c).ancient_ranks = max_ancient_ranks;
      row(c).ancient_version = c == 600 ? 0 : 1;
    }
    pcd = player_get_pcd(player);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->altar) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    for (uint32_t &s : pcd->monster_pet_ids) s = invalid_id;
    pcd->hotbar_selection = 0;
    pcd->sleeping = false;
    pcd->deepest_row = 0;
    player->level = 30;
    player->stats.intelligence = 7;
    // Both values are set because adding a buff recalculates the stats from the points. With one
    // of them alone, the numbers worked out from 7 would change in the middle of a test.
    pcd->intelligence_points = 7;  // what a recalculation after a buff keeps
    services.weapon_flags = 0x7f;  // every weapon usable
    player->stats.wizard_flags = 0;
    player->stats.rate_modifier = 0;
    // Targeting is a global and outlives the world, so a test that ended early could otherwise
    // leave it on for the next one.
    skill_targeting_active = false;
    script({});
  }

  // Creates an item that is ready for use: no cooldown, no level needed and an all-zero tree,
  // whatever item_new put there. Without upgrade the item counts as having no tree, even if its
  // class is a tree ancient.
  uint32_t make(int32_t item_class, int32_t rank = 0, bool upgrade = true) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, 1, 0);
    EXPECT_NE(id, invalid_id);
    unit_of(id)->stats.rank = rank;
    record(id)->can_upgrade = upgrade ? 1 : 0;
    record(id)->cooldown_ticks = 0;
    record(id)->level_required = 0;
    for (uint8_t &b : record(id)->ancient_tree) b = 0;
    return id;
  }
  static int32_t ticks(uint32_t id) { return record(id)->cooldown_ticks; }
  // Foreground tiles (solid) on the columns and rows given, inclusive.
  static void ground(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t world = world_main) {
    // Solid ground takes two writes, the collision bit and a foreground tile. Code that reads only
    // one of them would otherwise see the place as open.
    tiles(x0, y0, x1, y1, dbits_collide, world);
    for (int32_t y = y0; y <= y1; y++)
      for (int32_t x = x0; x <= x1; x++) dungeon_tile(world, x, y)->tile[tile_layer_fore] = 5;
  }
  void stand_at(float x, float y) {
    const vector2d at{x, y};
    dungeon_warp_unit(player, &at);
  }
  void aim(float x, float y) { ss.cursor = vector3d{x, y, 0.0f}; }
  // Gives 0 when the buff isn't there, so comparing with a duration also proves that the buff
  // exists.
  int32_t buff_duration(int32_t type) {
    uint32_t capacity = 0;
    buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
    const uint32_t index = unit_find_buffdebuff_type(player, type);
    return index == invalid_id ? 0 : table[index].duration;
  }
};

// ---- framework: cooldowns, the tree list, the common test ----------------------------------------

TEST_F(Skills, NewCooldownReachesBankAndAltarCopiesButNotFridgeOrEquipment) {
  struct place_case {
    const char *where;
    uint32_t *slot;
    int32_t expected;
  };
  const uint32_t other = make(655);
  pcd->inventory[7] = other;
  // The last column is what a new cooldown of 600 ticks should leave: copies in the inventory,
  // bar, bank and altar share it, while those in the fridge and the equipment stay at 0.
  const place_case cases[] = {{"inventory", &pcd->inventory[3], 600}, {"bar", &pcd->ancient_bar[1], 600},
                              {"bank", &pcd->bank[200], 600},         {"altar", &pcd->altar[5], 600},
                              {"fridge", &pcd->fridge[2], 0},         {"equipment", &pcd->equipment[1], 0}};
  std::vector<uint32_t> ids;
  for (const place_case &c : cases) {
    ids.push_back(make(654));
    *c.slot = ids.back();
  }
  // This is the item actually used. The copy in bar slot 1 and the other copies must follow it
  // through their class alone.
  pcd->ancient_bar[0] = make(654);
  aim(250.5f, 95.0f);
  EXPECT_TRUE(item_use_ancient(unit_of(pcd->ancient_bar[0])));
  EXPECT_EQ(ticks(pcd->ancient_bar[0]), 600);
  for (size_t i = 0; i < ids.size(); i++) EXPECT_EQ(ticks(ids[i]), cases[i].expected) << cases[i].where;
  EXPECT_EQ(ticks(other), 0) << "another class keeps its cooldown";

  // The unique and special items rest over the same four containers.
  player_set_all_item_class_cooldowns(654, 45);
  for (size_t i = 0; i < ids.size(); i++) EXPECT_EQ(ticks(ids[i]), cases[i].expected ? 45 : 0) << cases[i].where;
}

// A cooldown of -1 marks the ancient as running, not as resting. The second use must therefore get
// through; it takes buff 149 away and only then starts a real cooldown of 60.
TEST_F(Skills, ToggledAncientSwitchesOffOnTheNextUse) {
  const uint32_t id = make(656);
  pcd->ancient_bar[0] = id;
  EXPECT_TRUE(item_use_ancient(unit_of(id)));
  EXPECT_EQ(ticks(id), -1);
  EXPECT_NE(unit_find_buffdebuff_type(player, 149), invalid_id);
  EXPECT_TRUE(item_use_ancient(unit_of(id))) << "an item at -1 is not refused";
  EXPECT_EQ(unit_find_buffdebuff_type(player, 149), invalid_id);
  EXPECT_EQ(ticks(id), 60);
}

TEST_F(Skills, ExecutionCutsTheTreeWhirlwindsCooldownToNoLessThanZero) {
  struct cut_case {
    int32_t item_class, before, after;
  };
  // The cut is 60 ticks and stops at zero: 30 becomes 0 and not -30, 61 becomes 1, 480 becomes
  // 420. The 300 of class 662 stays, as that class isn't cut.
  const cut_case cases[] = {{463, 30, 0}, {463, 61, 1}, {463, 480, 420}, {463, 0, 0}, {662, 300, 300}};
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < 5; i++) {
    ids.push_back(make(cases[i].item_class));
    record(ids.back())->cooldown_ticks = cases[i].before;
    pcd->ancient_bar[i] = ids.back();
  }
  const uint32_t in_inventory = make(463);
  record(in_inventory)->cooldown_ticks = 30;
  pcd->inventory[2] = in_inventory;
  // Stands after the five real items, in the last slot of the bar. Together with the non-empty log
  // it shows that a dead id is reported without undoing the cuts already made.
  pcd->ancient_bar[5] = 999999;  // a bar slot naming no item: reported, the walk goes on
  const std::string log = logged_asserts([&] { player_reduce_ancient_cooldown(player); });
  for (int32_t i = 0; i < 5; i++) EXPECT_EQ(ticks(ids[i]), cases[i].after) << i;
  EXPECT_EQ(ticks(in_inventory), 30) << "only the bar is cut";
  EXPECT_FALSE(log.empty());

  record(ids[0])->cooldown_ticks = 250;
  const uint32_t thunder = make(371);
  record(thunder)->cooldown_ticks = 300;
  pcd->ancient_bar[1] = thunder;
  // This call resets the thunderstorm completely, from 300 to 0, and leaves the whirlwind's 250
  // alone; the cut above works on the whirlwind.
  player_clear_ancient_cooldown(player);
  EXPECT_EQ(ticks(thunder), 0);
  EXPECT_EQ(ticks(ids[0]), 250);
}

TEST_F(Skills, TreeAncientListTakesUpgradableTreeAncientsInBarOrder) {
  // Filled with 1 beforehand, so that entries the function writes can be told from what was there.
  uint32_t list[6] = {1, 1, 1, 1, 1, 1};
  pcd->ancient_bar[0] = make(600);            // plain: no tree version
  pcd->ancient_bar[2] = make(654, 0, false);  // not upgradable
  // With no fitting item the function reports it and returns 0, so a caller has to look at the
  // count before reading the list.
  std::string log = logged_asserts([&] { EXPECT_EQ(player_fill_class_ancient_bar_id_list(list), 0); });
  EXPECT_NE(log.find("num_ancients > 0"), std::string::npos) << log;

  pcd->ancient_bar[1] = make(463);
  pcd->ancient_bar[4] = make(267);
  pcd->ancient_bar[5] = make(wand_class);  // not an ancient
  // Slots 1 and 4 end up at 0 and 1: the list is packed, so an index in it isn't a slot number.
  // The plain, the not upgradable and the ordinary item are left out.
  EXPECT_EQ(player_fill_class_ancient_bar_id_list(list), 2);
  EXPECT_EQ(list[0], pcd->ancient_bar[1]);
  EXPECT_EQ(list[1], pcd->ancient_bar[4]);
}

// A sleeper is woken first, which also closes the storage windows, and only then does the skill
// act; the emitter's record shows that order. A dead player is refused before any of this, so he
// stays asleep and nothing is closed or shown.
TEST_F(Skills, CommonTestWakesTheSleeperBeforeTheSkillAndRefusesTheDead) {
  pcd->sleeping = true;
  aim(250.5f, 95.0f);
  EXPECT_TRUE(player_translocate());
  EXPECT_FALSE(pcd->sleeping);
  EXPECT_EQ(ss.storage_closes, 1);
  ASSERT_FALSE(ss.emitters.empty());
  EXPECT_FALSE(ss.emitters[0].sleeping) << "awake when the skill acts";

  ss = skill_services{};
  // Needed again after the new skill_services, or the emitter recorder would have no player to
  // read.
  ss.player = player;
  player->stats.hit_points = 0;
  pcd->sleeping = true;
  EXPECT_FALSE(player_can_ancient_item(player));
  EXPECT_FALSE(player_translocate());
  EXPECT_FALSE(player_dash(0, 0));
  EXPECT_TRUE(pcd->sleeping);
  EXPECT_TRUE(ss.emitters.empty());
  EXPECT_EQ(ss.storage_closes, 0);
}

// ---- framework: skill targeting -----------------------------------------------------------------

TEST_F(Skills, MouseAimsAtThePointerControllerNeedsTargetingFirst) {
  const uint32_t id = make(654);
  pcd->ancient_bar[0] = id;
  // A controller button may hold a hotbar slot or a bar slot; numbers from num_hotbar_slots
  // upwards mean the bar, so this is its first slot.
  pcd->controller_hotbar[0] = num_hotbar_slots + 0;
  aim(240.3f, 95.0f);
  player_use_hotbar_ancient(0);  // the key of the bar: no targeting phase
  // The cursor's 240.3 becomes 240.5: a landing is centred on its column.
  EXPECT_FLOAT_EQ(player->position.x, 240.5f);
  EXPECT_EQ(ticks(id), 600);

  stand_at(250.5f, 99.99f);
  record(id)->cooldown_ticks = 0;
  ss.controller = true;
  // State 3 is the release and 1 the press. A release counts only after a press has started the
  // targeting, so a stray one must neither jump nor cost the cooldown.
  player_use_hotbar_button(KVT_PAD_BUTTON_X, 3);  // released without targeting
  EXPECT_FLOAT_EQ(player->position.x, 250.5f);
  EXPECT_EQ(ticks(id), 0);
  EXPECT_FALSE(skill_targeting_active);

  player_use_hotbar_button(KVT_PAD_BUTTON_X, 1);
  EXPECT_TRUE(skill_targeting_active);
  EXPECT_EQ(pcd->action_mode, action_skill_targeting);
  EXPECT_FLOAT_EQ(player->position.x, 250.5f) << "a press does nothing else";
  skill_target_cursor = vector2d{0.4f, -0.8f};  // stepped by the stick: fractions stay
  EXPECT_FLOAT_EQ(skill_target_cursor.x, 0.4f);
  player_use_hotbar_button(KVT_PAD_BUTTON_X, 3);
  EXPECT_FLOAT_EQ(player->position.x, 240.5f);
  EXPECT_EQ(ticks(id), 600);
  EXPECT_FALSE(skill_targeting_active);
  // The cursor offset goes back to zero with the release, or the next targeting would start where
  // this one ended.
  EXPECT_EQ(skill_target_cursor.x, 0.0f);
  EXPECT_EQ(skill_target_cursor.y, 0.0f);
  EXPECT_NE(pcd->action_mode, action_skill_targeting);
}

// The targeting state is one global for all clients, so each use has to ask whether the current
// client started it. Without that, the second player would be put into the targeting mode, and his
// release would end the first player's aiming.
TEST_F(Skills, TargetingBelongsToTheClientThatStartedIt) {
  unit *second = CombatWorld::player(260.5f, floor_row - 0.01f);
  client[1].player_id = second->id;
  pcd_data *second_pcd = player_get_pcd(second);
  for (uint32_t &slot : second_pcd->inventory) slot = invalid_id;
  second_pcd->action_mode = 0;
  player_start_skill_targeting();
  player_set_action_mode(player);
  EXPECT_EQ(pcd->action_mode, action_skill_targeting);

  // Changing the current client is all that makes the second player the one who asks; the
  // targeting itself runs on unchanged.
  game_globals.client = &client[1];
  EXPECT_FALSE(player_skill_targeting_is_current());
  player_set_action_mode(second);
  EXPECT_NE(second_pcd->action_mode, action_skill_targeting);
  player_end_skill_targeting();  // the other client's release leaves it running
  EXPECT_TRUE(skill_targeting_active);

  game_globals.client = &client[0];
  player_end_skill_targeting();
  EXPECT_FALSE(skill_targeting_active);
  EXPECT_NE(pcd->action_mode, action_skill_targeting);
}

// ---- movement: the landing search ---------------------------------------------------------------

TEST_F(Skills, CursorRowIsKeptInsideTheWorld) {
  struct row_case {
    float cursor_y, landed_y;
  };
  // Above the top: row 0, whose box pokes out of the world, so the place one row down is taken.
  // Below the bottom: row 1951.9999, one row above the base point's row 1952.
  const row_case cases[] = {{-40.0f, 1.9999f}, {5000.0f, 1951.9999f}};
  for (const row_case &c : cases) {
    stand_at(250.5f, 99.99f);
    // Only the row is out of the world here. The column stays valid, and 250.7 lands at 250.5 in
    // both cases.
    aim(250.7f, c.cursor_y);
    EXPECT_TRUE(player_translocate());
    EXPECT_FLOAT_EQ(player->position.y, c.landed_y) << c.cursor_y;
    EXPECT_FLOAT_EQ(player->position.x, 250.5f);
  }
}

TEST_F(Skills, ControllerTriesThirteenLandingPlacesKeyboardNine) {
  // Solid everywhere around (300, 50) except two tiles above it.
  ground(296, 44, 304, 56);
  // Opens rows 45 to 48 of a single column in the solid block. A player 1.5 high with his feet at
  // 48.9999 takes up rows 47 and 48, so he fits there but not at the base point two rows lower.
  for (int32_t y = 45; y <= 48; y++) *dungeon_tile(world_main, 300, y) = dungeon_location{};
  const uint32_t id = make(654);
  pcd->ancient_bar[0] = id;
  aim(300.2f, 49.5f);  // base point (300.5, 50.9999)
  // The keyboard's nine places don't include the one two rows up, so the jump fails. A failed use
  // must show its message and sound, keep the player in place and leave the cooldown at 0, so that
  // he can try again at once.
  EXPECT_FALSE(item_use_ancient(unit_of(id)));
  EXPECT_EQ(ss.messages, std::vector<int32_t>{761});
  EXPECT_EQ(ss.colours, std::vector<uint32_t>{red});
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2});
  EXPECT_EQ(ticks(id), 0);
  EXPECT_FLOAT_EQ(player->position.x, 250.5f);

  ss.controller = true;
  EXPECT_TRUE(item_use_ancient(unit_of(id)));
  EXPECT_FLOAT_EQ(player->position.x, 300.5f);
  EXPECT_FLOAT_EQ(player->position.y, 48.9999f) << "the candidate two rows up";
  EXPECT_EQ(ticks(id), 600);
}

// ---- movement: the translocations ---------------------------------------------------------------

TEST_F(Skills, PlainTranslocationEffectsAndTheWizardsFirestorm) {
  // The plain jump sets off a firestorm only with this wizard flag and a firestorm ancient on the
  // bar. Its rank is that item's 4, and its percent is half the intelligence cut down: 7 / 2 = 3.
  player->stats.wizard_flags = 0x800000;
  const uint32_t storm = make(655, 4);
  pcd->ancient_bar[0] = make(654);
  pcd->ancient_bar[3] = storm;
  // The feet land at the bottom of the cursor's row: 95.2 lies in row 95, so y becomes 95.9999 and
  // x becomes 230.5.
  aim(230.9f, 95.2f);
  EXPECT_TRUE(player_translocate());
  EXPECT_FLOAT_EQ(player->position.x, 230.5f);
  EXPECT_FLOAT_EQ(player->position.y, 95.9999f);
  ASSERT_EQ(ss.emitters.size(), 2u);
  EXPECT_EQ(ss.emitters[0].type, 40);
  EXPECT_FLOAT_EQ(ss.emitters[0].offset.x, 250.5f) << "the centre before the jump";
  EXPECT_FLOAT_EQ(ss.emitters[0].offset.y, 99.99f - 0.75f);
  EXPECT_EQ(ss.emitters[0].life, 10);
  EXPECT_EQ(ss.emitters[1].type, 23);
  // The second emitter's offset is only half a body height up, counted from the player, while the
  // first one has a point in the world. It is made after the jump, as the player's recorded column
  // shows.
  EXPECT_FLOAT_EQ(ss.emitters[1].offset.y, -0.75f);
  EXPECT_FLOAT_EQ(ss.emitters[1].player_at.x, 230.5f);
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{15});
  EXPECT_EQ(ss.storms, (std::vector<std::vector<int32_t>>{{4, 3}}));
  EXPECT_TRUE(ss.tree_storms.empty());
  EXPECT_EQ(services.draws, 0);
}

TEST_F(Skills, DeepestRowRisesOncePastTheLastZoneAndNeverInTheSecretWorld) {
  struct deep_case {
    uint32_t world;
    int32_t deepest_before;
    float cursor_y;
    int32_t deepest_after;
  };
  // The stored depth is the landing row plus one: 1929 gives 1930 and 60 gives 61. Once it stands
  // at 1930, a landing in row 1939 no longer raises it, and the secret world leaves it as it was.
  const deep_case cases[] = {{world_main, 1919, 1929.5f, 1930},
                             {world_main, 1930, 1939.5f, 1930},
                             {world_main, 50, 60.5f, 61},
                             {world_secret, 10, 60.5f, 10}};
  for (const deep_case &c : cases) {
    const vector2d start{250.5f, 20.0f};
    dungeon_unit_transfer_worlds(player, &start, c.world);
    pcd->deepest_row = c.deepest_before;
    aim(250.5f, c.cursor_y);
    EXPECT_TRUE(player_translocate());
    EXPECT_EQ(pcd->deepest_row, c.deepest_after) << c.world << " " << c.deepest_before;
  }
}

// The first jump crosses into a new zone and reports it once. The second lands ten rows deeper in
// the same zone, so the report must follow a change of zone and not each landing.
TEST_F(Skills, ZoneReachedByAJumpIsReported) {
  stand_at(250.5f, 1590.0f);
  aim(250.5f, 1600.0f);
  EXPECT_TRUE(player_translocate());
  EXPECT_EQ(ss.zones, std::vector<int32_t>{5});
  EXPECT_EQ(ss.achievements, std::vector<uint32_t>{10});
  aim(250.5f, 1610.0f);
  EXPECT_TRUE(player_translocate());
  EXPECT_EQ(ss.zones.size(), 1u) << "the same zone";
}

// The draws have to come in the order of nodes 4, 5 and 9. A draw added, dropped or moved would
// shift the numbers of the ones after it, so the test compares the kinds of draw as a text as well
// as the results.
TEST_F(Skills, TreeTranslocationDrawsInTheOrderOfItsNodes) {
  const uint32_t item = make(267);
  const uint32_t fire = make(268);
  const uint32_t thunder = make(371);
  record(thunder)->cooldown_ticks = 400;
  pcd->ancient_bar[0] = item;
  pcd->ancient_bar[1] = thunder;
  pcd->ancient_bar[2] = fire;
  const uint32_t familiar_item = make(656);
  record(familiar_item)->ancient_tree[5] = 1;
  // The familiar's effect needs two things at once: buff 94, which leads to the item whose tree
  // has node 5 set, and a pet in slot 0.
  unit_buffdebuff_add(player, 94, 0, familiar_item);
  pcd->monster_pet_ids[0] = 4321;
  // Stands one column beside the landing place and 20 from the start, so it can be pushed only if
  // node 6 works from where the player arrives.
  unit *near = monster(231.5f, 96.5f);
  uint8_t *tree = record(item)->ancient_tree;
  // Buffs 128 and 129 running before the jump (their adds recalculate the stats, so the
  // intelligence is set after them).
  unit_buffdebuff_add(player, 128, 0, item);
  unit_buffdebuff_add(player, 129, 0, item);
  player->stats.intelligence = 7;
  tree[4] = 3;  // chance 6
  tree[5] = 2;  // chance 0..2
  tree[6] = 1;
  tree[7] = 2;
  tree[8] = 3;
  tree[9] = 1;  // chance 5
  // Each draw is the highest that still wins: 5 is below the chance of 6, 2 is the top of 0 to 2,
  // and 4 is below 5. The second script uses 6, 3 and 5, the first values that miss.
  script({5, 2, 4});
  aim(230.9f, 95.2f);
  EXPECT_TRUE(player_t_translocate(item, tree));
  EXPECT_EQ(services.kinds, "ara");
  ASSERT_EQ(ss.tree_storms.size(), 2u);
  EXPECT_EQ(ss.tree_storms[0].draws_before, "") << "node 7 fires before the jump";
  EXPECT_FLOAT_EQ(ss.tree_storms[0].player_x, 250.5f);
  // The percent is five per rank: rank 2 at node 7 gives 10 and rank 3 at node 8 gives 15.
  EXPECT_EQ(ss.tree_storms[0].percent, 10);
  EXPECT_EQ(ss.tree_storms[0].item_id, fire);
  EXPECT_EQ(ss.tree_storms[1].draws_before, "ar") << "node 8 after nodes 4 and 5";
  EXPECT_FLOAT_EQ(ss.tree_storms[1].player_x, 230.5f);
  EXPECT_EQ(ss.tree_storms[1].percent, 15);
  EXPECT_EQ(ticks(thunder), 0) << "node 4";
  // The product comes to 3 x 7 x 2 = 42 and rests on the intelligence of 7 that was set again
  // after the buffs were added.
  EXPECT_EQ(ss.heals, std::vector<int32_t>{(2 + 1) * 7 * 2}) << "node 5";
  // Buff 128 starts at 180 ticks and may reach 360. Buff 129 starts at 300, which is also its
  // limit, so the same node changes only the first.
  EXPECT_EQ(buff_duration(128), 360) << "lengthened by node 9 to its cap";
  EXPECT_EQ(buff_duration(129), 300) << "at its cap already";
  EXPECT_EQ(ss.familiar_aoes, std::vector<uint32_t>{4321});
  EXPECT_EQ(ss.knocked, std::vector<unit *>{near}) << "node 6";
  EXPECT_NE(unit_find_buffdebuff_type(near, 135), invalid_id);

  // The chances just missed: the draws still made, nothing granted.
  stand_at(250.5f, 99.99f);
  record(thunder)->cooldown_ticks = 400;
  ss.heals.clear();
  // With nodes 6, 7 and 8 off, only the three nodes that draw are left, so the result depends on
  // the missed chances alone.
  tree[6] = tree[7] = tree[8] = 0;
  script({6, 3, 5});
  const int32_t d128 = buff_duration(128);
  EXPECT_TRUE(player_t_translocate(item, tree));
  EXPECT_EQ(services.kinds, "ara");
  EXPECT_EQ(ticks(thunder), 400);
  EXPECT_TRUE(ss.heals.empty());
  EXPECT_EQ(buff_duration(128), d128);
}

// A node at 0 must not draw at all: a draw thrown away would still move the random sequence on for
// everything after it.
TEST_F(Skills, TreeTranslocationWithoutNodesDrawsNothing) {
  const uint32_t item = make(267);
  pcd->ancient_bar[0] = item;
  aim(230.9f, 95.2f);
  EXPECT_TRUE(player_t_translocate(item, record(item)->ancient_tree));
  EXPECT_EQ(services.draws, 0);
  EXPECT_TRUE(ss.tree_storms.empty());
  EXPECT_EQ(unit_find_buffdebuff_type(player, 128), invalid_id);

  // Nodes 1 and 2 grant their buffs from the item after the jump, without a draw.
  record(item)->ancient_tree[1] = 1;
  EXPECT_TRUE(player_t_translocate(item, record(item)->ancient_tree));
  EXPECT_EQ(buff_duration(128), 180);
  // The buff remembers the item it came from, so its tree can be looked up later.
  EXPECT_EQ(unit_find_buffdebuff_item_id(player, 128), item);
  EXPECT_EQ(unit_find_buffdebuff_type(player, 129), invalid_id);
  record(item)->ancient_tree[2] = 1;
  EXPECT_TRUE(player_t_translocate(item, record(item)->ancient_tree));
  EXPECT_EQ(buff_duration(129), 300);
  EXPECT_EQ(services.draws, 0);
  record(item)->ancient_tree[1] = record(item)->ancient_tree[2] = 0;
  // A familiar in pet slot 0 without its buff 94 (a stale pet id from a save): reported, no effect.
  pcd->monster_pet_ids[0] = 777;
  // A pet without its buff costs only the familiar's effect. The jump itself still succeeds, so
  // the use counts.
  std::string log = logged_asserts([&] { EXPECT_TRUE(player_t_translocate(item, record(item)->ancient_tree)); });
  EXPECT_NE(log.find("familiar_tree"), std::string::npos) << log;
  EXPECT_TRUE(ss.familiar_aoes.empty());
  pcd->monster_pet_ids[0] = invalid_id;

  // Node 7 without a fire tree ancient on the bar: nothing fires; one without a tree is reported.
  record(item)->ancient_tree[7] = 1;
  // Not upgradable, so the item is found on the bar but has no tree to cast with.
  const uint32_t fire = make(268, 0, false);
  pcd->ancient_bar[4] = fire;
  stand_at(250.5f, 99.99f);
  log = logged_asserts([&] { EXPECT_TRUE(player_t_translocate(item, record(item)->ancient_tree)); });
  EXPECT_NE(log.find("firetree"), std::string::npos) << log;
  EXPECT_TRUE(ss.tree_storms.empty());
}

// ---- movement: the dash --------------------------------------------------------------------------

TEST_F(Skills, DashDirectionAndDistance) {
  struct dash_case {
    const char *name;
    float cursor_x, direction_x, distance;
    int32_t emitter_life;
  };
  // The player stands at (10, 99.9999), the landing row's height; only x differs.
  const dash_case cases[] = {{"near one tile: the raw vector", 10.99995f, 0.99995f, 1.0f, 1},
                             {"on the spot", 10.0f, 0.0f, 0.0f, 1},
                             {"three and a half to the left", 6.5f, -1.0f, 3.5f, 3}};
  for (const dash_case &c : cases) {
    ss.emitters.clear();
    // The dash sets these bits and doesn't clear them by itself here, so without this line the
    // check further down would pass on the bits of the row before.
    player->flags &= ~0x9008000u;
    stand_at(10.0f, 99.9999f);
    aim(c.cursor_x, 98.5f);
    EXPECT_TRUE(player_dash(0, 1)) << c.name;
    EXPECT_EQ(pcd->dash_kind, 1);
    EXPECT_NEAR(pcd->dash_direction.x, c.direction_x, 1e-6f) << c.name;
    EXPECT_NEAR(pcd->dash_direction.y, 0.0f, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(pcd->dash_distance, c.distance) << c.name;
    EXPECT_EQ(player->flags & 0x9008000u, 0x9008000u);
    ASSERT_EQ(ss.emitters.size(), 1u);
    EXPECT_EQ(ss.emitters[0].type, 30);
    EXPECT_EQ(ss.emitters[0].life, c.emitter_life) << c.name;
    EXPECT_EQ(ss.sounds.back(), 77u);
    EXPECT_FLOAT_EQ(player->position.x, 10.0f) << "the dash only starts";
  }
  // Fills the world from the top down to the row above the floor, so no place is left to land and
  // the dash must refuse to start.
  ground(0, 0, 511, 99);
  EXPECT_FALSE(player_dash(0, 0)) << "no landing place";
}

// Reaches a monster 2 columns away but not one 3 away. The third is near enough too and is spared
// for its flag 0x100000 alone. The finish also clears the fall counter and the vertical facing
// that the dash leaves behind.
TEST_F(Skills, PlainDashFinishDazesEnemiesAround) {
  stand_at(100.5f, 99.99f);
  unit *inside = monster(102.5f, 99.5f), *outside = monster(103.5f, 99.5f);
  unit *immune = monster(99.5f, 98.5f);
  immune->flags |= 0x100000;
  pcd->dash_kind = 7;  // a kind from a save that is not the paladin's: the plain finish
  pcd->terminal_fall_ticks = 12;
  player->facing.y = 0.3f;
  player_finish_dash();
  EXPECT_NE(unit_find_buffdebuff_type(inside, 86), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(outside, 86), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(immune, 86), invalid_id);
  EXPECT_EQ(pcd->terminal_fall_ticks, 0);
  EXPECT_EQ(player->facing.y, 0.0f);
  EXPECT_TRUE(ss.paladin_blocks.empty());
}

TEST_F(Skills, PaladinLandingFindsTheTopOfTheGroundInEachColumn) {
  // Feet in row 99 over the floor (rows 100..101) in columns 97..103, except where changed.
  stand_at(100.5f, 99.99f);
  // Gives the floor a foreground tile in each column, as the landing looks for ground there. The
  // changes below then shape single columns.
  for (int32_t y = 100; y <= 101; y++)
    for (int32_t x = 90; x <= 110; x++) dungeon_tile(world_main, x, y)->tile[tile_layer_fore] = 5;
  ground(97, 97, 97, 99);  // solid at the feet and the two rows above: left
  ground(98, 98, 98, 99);  // solid at the feet and one above: its top at row 98
  ground(99, 99, 99, 99);  // one tile at the feet: its top
  dungeon_tile(world_main, 102, 100)->tile[tile_layer_fore] = 0;
  dungeon_tile(world_main, 102, 101)->tile[tile_layer_fore] = 0;
  // With rows 100 and 101 opened just above, the first ground under the feet is row 102, the third
  // row down and the last one searched. Column 103 has the same gap but nothing in row 102, so it
  // gets no block.
  ground(102, 102, 102, 102);  // nothing under the feet: the first ground below
  dungeon_tile(world_main, 103, 100)->tile[tile_layer_fore] = 0;
  dungeon_tile(world_main, 103, 101)->tile[tile_layer_fore] = 0;  // no ground within three rows
  pcd->dash_kind = 1;
  player_finish_dash();
  // One block per column from left to right. Columns 97 and 103 are absent, the first because it
  // is solid too high up, the second because its ground lies too deep.
  EXPECT_EQ(ss.paladin_blocks,
            (std::vector<std::vector<int32_t>>{{98, 98}, {99, 99}, {100, 100}, {101, 100}, {102, 102}}));
}

TEST_F(Skills, PaladinLandingWrapsColumnsAndStaysInsideTheWorld) {
  // Written directly, because the row matters and not a valid standing place. Three columns to the
  // left of column 1 is -2, which has to become 510.
  player->position = vector2d{1.5f, 0.5f};  // feet in row 0, columns 510..4
  for (int32_t x : {510, 511, 0, 1, 2, 3, 4}) ground(x, 0, x, 1);
  paladin_finish_dash(player);
  // Ground at the feet; the rows above lie outside the world and count as open.
  EXPECT_EQ(ss.paladin_blocks.size(), 7u);
  for (const auto &b : ss.paladin_blocks) EXPECT_EQ(b[1], 0);
  EXPECT_EQ(ss.paladin_blocks.front()[0], 510);

  ss.paladin_blocks.clear();
  // Row 1951 is the lowest of the world. The search downwards must stop at the edge and find
  // nothing, not read tiles past it.
  player->position = vector2d{1.5f, 1951.5f};  // the last row: nothing below lies in the world
  paladin_finish_dash(player);
  EXPECT_TRUE(ss.paladin_blocks.empty());
}

// ---- movement: the whirlwinds --------------------------------------------------------------------

TEST_F(Skills, WhirlwindNeedsAMeleeWeapon) {
  // A wand is a usable weapon but no melee weapon, so the refusal is due to its kind and not to an
  // empty hand.
  pcd->inventory[0] = make(wand_class);
  EXPECT_FALSE(player_start_whirlwind(2));
  EXPECT_EQ(ss.messages, std::vector<int32_t>{3850});
  EXPECT_EQ(ss.colours, std::vector<uint32_t>{red});
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2});
  const uint32_t tree_item = make(463);
  EXPECT_FALSE(player_start_t_whirlwind(tree_item, record(tree_item)->ancient_tree));
  EXPECT_EQ(ss.messages.size(), 1u) << "the tree whirlwind refuses silently";
  EXPECT_EQ(ss.sounds.size(), 1u);
  EXPECT_EQ(player->flags & unit_flag_whirlwind, 0u);

  // An index outside the hotbar counts as nothing selected. That refusal is silent, so the message
  // count stays at 1.
  pcd->hotbar_selection = 44;  // a selection from a save outside the hotbar: nothing selected
  EXPECT_FALSE(player_start_whirlwind(2));
  EXPECT_EQ(ss.messages.size(), 1u);
  pcd->hotbar_selection = 0;
  pcd->inventory[0] = make(sword_class);
  // The sword clears the weapon's condition, which leaves the dash as the only reason to refuse.
  player->flags |= unit_flag_dashing;
  EXPECT_FALSE(player_start_whirlwind(2)) << "not while dashing";
}

TEST_F(Skills, WhirlwindStartAndItsRate) {
  struct rate_case {
    bool tree;
    uint8_t node6;
    int32_t rate_modifier, rate;
  };
  // 60 / (min(r, 0.95) x 12 + 12): the tree floors, the plain kind rounds; below 3 gives 2.
  const rate_case cases[] = {{false, 0, 0, 5}, {true, 0, 0, 5},    {false, 0, 20, 4},   {true, 0, 20, 4},
                             {true, 5, 0, 4},  {false, 0, 50, 3},  {true, 0, 50, 3},    {false, 0, 95, 3},
                             {true, 0, 95, 2}, {false, 0, 400, 3}, {false, 0, -50, 10}, {false, 0, -100, 2}};
  pcd->inventory[0] = make(sword_class);
  const uint32_t tree_item = make(463);
  for (const rate_case &c : cases) {
    player->flags &= ~unit_flag_whirlwind;
    ss.emitters.clear();
    // Angle and ticks get values from an earlier spin, so the zeros checked below can only come
    // from the start itself.
    pcd->whirlwind_angle = 3.0f;
    pcd->whirlwind_ticks = 9;
    player->stats.rate_modifier = c.rate_modifier;
    record(tree_item)->ancient_tree[6] = c.node6;
    const bool started =
        c.tree ? player_start_t_whirlwind(tree_item, record(tree_item)->ancient_tree) : player_start_whirlwind(3);
    EXPECT_TRUE(started);
    EXPECT_EQ(pcd->whirlwind_rate, c.rate) << c.tree << " " << (int)c.node6 << " " << c.rate_modifier;
    EXPECT_EQ(pcd->action_mode, 14);
    EXPECT_EQ(pcd->whirlwind_angle, 0.0f);
    EXPECT_EQ(pcd->whirlwind_ticks, 0);
    EXPECT_NE(player->flags & unit_flag_whirlwind, 0u);
    ASSERT_EQ(ss.emitters.size(), 1u);
    EXPECT_EQ(ss.emitters[0].type, 31);
    EXPECT_EQ(ss.emitters[0].life, 180);
  }
  EXPECT_NE(unit_find_buffdebuff_type(player, 87), invalid_id);
  EXPECT_NE(unit_find_buffdebuff_type(player, 153), invalid_id);
  // The rank equals the 3 handed to the plain start, so that buff carries the skill's rank.
  EXPECT_EQ(unit_find_buffdebuff_rank(player, 153), 3);
}

}  // namespace
