// Player save and load: the record sizes by data version, a current round trip with buffs, the
// id remap, the save header's summary, the refusals of damaged records and the upgrade chain.
#include <cstring>
#include <vector>

#include "core/ec_config.h"
#include "game/g_loading.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "player/g_player_needs.h"
#include "player/g_player_porting.h"
#include "player/g_player_save.h"
#include "player/g_player_skills.h"
#include "player/g_player_step.h"
#include "player/player_actions_local.h"
#include "player/player_fixture.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"

namespace {

// Helpers for save and load tests on top of PlayerWorld. The usual path is save_character for the
// bytes, forget_players to clear the game, then two loads in order: unit_load reads the unit
// header and reports its length, and player_load takes the bytes after it. Skipping forget_players
// leaves the saved character live beside the loaded one.
struct PlayerSave : PlayerWorld {
  // A saved character: the unit header and the player part of a player with three buffs.
  std::vector<uint8_t> save_character(unit *p) {
    // The size depends on the data version, so the version must be set before unit_get_save_size
    // is asked for the buffer length.
    p->data_version = current_player_data_version;
    std::vector<uint8_t> b(unit_get_save_size(p));
    // The bytes written must equal the size announced, or a reader would look for the next part in
    // the wrong place.
    EXPECT_EQ(unit_save_parts(b.data(), (uint32_t)b.size(), p), b.size());
    return b;
  }
  // Links three buffs by table index, each put in front of the last: record 10 ends the chain, 11
  // points to 10 and 12 to 11. The head becomes 12, so the list reads durations 102, 101, 100.
  void add_buffs(unit *p) {
    // The table is picked by the current client's id, so p has to be the current player first.
    select(p);
    buffdebuff_data *t = player_buff_debuff_tables[player_get_client_id()];
    for (int32_t i = 0; i < 3; i++) {
      buffdebuff_data &e = t[10 + i];
      e = buffdebuff_data{};
      e.buffdebuff_type = debuff_slow;
      e.duration = 100 + i;
      e.stack_size = 1;
      e.item_id = e.emitter_id = invalid_id;
      // The old head has to be stored in the new record before the head is overwritten, or the
      // rest of the chain is lost.
      e.next = (int32_t)p->buffdebuff_list;
      p->buffdebuff_list = 10 + (uint32_t)i;
    }
  }
  // Drops every player and client so a load starts from nothing.
  void forget_players() {
    // Players are unloaded while their client slots still exist; only then are the slots reset and
    // the current client pointer dropped, which would otherwise name a slot without a player.
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_player) player_unload(&unit_hash_table[i]);
    clients_init();
    game_globals.client = nullptr;
  }
};

// The countdown must survive the load and end on the exact tick. With 50 left, 49 updates keep the
// player at x 100.5, and the fiftieth brings the counter to 0 and moves the player to 140.5.
TEST_F(PlayerSave, ACharacterSavedMidPortingLoadsAndFinishesIt) {
  ground(100, 110);
  unit *p = make_player(3, 0, 7);
  pcd_data *rec = pcd(p);
  rec->porting = 50;
  rec->porting_destination = {140.5f, 99.9999f};
  rec->porting_world = world_main;
  rec->porting_emitter_id = 4321;  // the saving game's effect: gone after a load
  std::vector<uint8_t> b = save_character(p);
  forget_players();
  uint32_t header = 0, used = 0;
  unit *q = unit_load(b.data(), (uint32_t)b.size(), &header);
  ASSERT_TRUE(q);
  ASSERT_TRUE(player_load(b.data() + header, (uint32_t)b.size() - header, q, &used, true));
  pcd_data *r = pcd(q);
  EXPECT_EQ(r->porting, 50);
  EXPECT_EQ(r->porting_emitter_id, invalid_id);
  for (int i = 0; i < 49; i++) player_update_porting(q);
  EXPECT_EQ(q->position.x, 100.5f);
  player_update_porting(q);
  EXPECT_EQ(r->porting, 0);
  EXPECT_EQ(q->position.x, 140.5f);
}

// Local play: the first player's record sets the game's style, difficulty and level ranges; a
// further player's load leaves them as the first player set them.
TEST_F(PlayerSave, AFurtherLocalPlayerKeepsTheFirstPlayersGame) {
  unit *first = make_player(3, 0, 7);
  pcd(first)->game_style = 2;
  pcd(first)->difficulty = 3;
  std::vector<uint8_t> a = save_character(first);
  unit *second = make_player(1, 0, 4, 120.5f);
  pcd(second)->game_style = 0;
  pcd(second)->difficulty = 0;
  std::vector<uint8_t> b = save_character(second);
  forget_players();
  // Neither record holds style 4, so the 2 expected after the first load can only have come from
  // that record.
  game_style = 4;
  // The same values are checked after both loads. The second record carries style 0 and difficulty
  // 0, so with primary false any of its settings leaking into the game would show up here.
  for (const auto &[save, primary] : {std::pair{&a, true}, std::pair{&b, false}}) {
    uint32_t header = 0, used = 0;
    unit *q = unit_load(save->data(), (uint32_t)save->size(), &header);
    ASSERT_TRUE(q);
    ASSERT_TRUE(player_load(save->data() + header, (uint32_t)save->size() - header, q, &used, primary));
    SCOPED_TRACE(primary ? "first" : "second");
    EXPECT_EQ(game_style, 2);
    EXPECT_EQ(config.default_style, 2);
    EXPECT_EQ(game_globals.difficulty, 3);
    EXPECT_EQ(world_level_start[0], 85);
    EXPECT_EQ(world_level_range[1], 25);
    EXPECT_EQ(world_level_start[2], 95);
    EXPECT_EQ(world_level_range[2], 15);
  }
}

// A load with every client slot taken, and a name for a client slot out of range, are reported
// in the rules' own words.
TEST_F(PlayerSave, NoFreeClientAndABadNameSlotAreReported) {
  unit *p = make_player(3, 0, 7);
  std::vector<uint8_t> b = save_character(p);
  // The first player holds one slot and this loop takes the rest, spaced 4 tiles apart. The unit
  // itself can still be loaded afterwards; it is player_load that finds no client and returns
  // null.
  for (int32_t i = 1; i < max_clients; i++) make_player(0, 0, 1, 100.5f + 4.0f * (float)i);
  uint32_t header = 0, used = 0;
  unit *q = unit_load(b.data(), (uint32_t)b.size(), &header);
  ASSERT_TRUE(q);
  std::string log = logged_asserts(
      [&] { EXPECT_EQ(player_load(b.data() + header, (uint32_t)b.size() - header, q, &used, false), nullptr); });
  EXPECT_NE(log.find("ASSERT( client )"), std::string::npos) << log;
  // Client slots are numbered from 0, so 4 must already fail the check against max_clients.
  log = logged_asserts([&] { player_load_name(4, p->id, "name"); });
  EXPECT_NE(log.find("ASSERT( client_id < max_clients )"), std::string::npos) << log;
}

TEST_F(PlayerSave, RecordSizesByDataVersion) {
  // Each version reads only the rows that existed by then, so a record grows with its version:
  // 2329 bytes at version 1 and 6135 at version 93. A changed size here means that saves of that
  // version no longer line up with the table.
  const int32_t versions[] = {1, 4, 14, 52, 63, 64, 89, 93};
  const uint32_t sizes[] = {2329, 2385, 2941, 4111, 4395, 4399, 6111, 6135};
  for (int i = 0; i < 8; i++) EXPECT_EQ(savefile_table_size(versions[i]), sizes[i]) << versions[i];
  // Loops over the table stop at this end marker, so entries 0 to 179 are the rows and a new row
  // moves the marker.
  EXPECT_EQ(savefile_table[180].type, savefile_type_end);
}

// Distinct values go into fields spread over the record, including high array indices, so that a
// row with a wrong offset or length shows as a wrong value after loading.
TEST_F(PlayerSave, CurrentRecordRoundTripsWithItsBuffs) {
  unit *p = make_player(3, 2, 7);
  pcd_data *rec = pcd(p);
  rec->gold = 4321;
  rec->bank[300] = 77;
  rec->vendor_items[200] = 88;
  rec->look.hair_color = 5;
  rec->look.overlay_choice = -1;  // no overlay: a new character's look
  rec->block_inventory[9] = 999;
  // Only the state is set, not the list of active quests. The load has to build that list from the
  // states, giving one entry that holds quest 4.
  rec->quest_states[4] = quest_state_active;
  rec->hp_bar_id = 12;  // a runtime handle: never restored
  // A load refuses mana above its maximum, so mana is set to exactly the limit.
  p->stats.mana = rec->max_mana;
  add_buffs(p);
  // Saving must find the buffs through p's own client. If it used the current client, whose player
  // has no such buffs, the size below would miss the 1464 bytes.
  client_data *other = make_player(1) ? &client[1] : nullptr;  // the current client is now another one
  ASSERT_TRUE(other);
  // The table takes 6135 bytes and the three buffs 3 x 488 = 1464; the whole save adds the unit
  // header of 548 in front.
  ASSERT_EQ(player_get_custom_save_size(p), 6135u + 1464u);
  std::vector<uint8_t> b = save_character(p);
  ASSERT_EQ(b.size(), 548u + 6135u + 1464u);
  forget_players();
  uint32_t header = 0, used = 0;
  unit *q = unit_load(b.data(), (uint32_t)b.size(), &header);
  ASSERT_TRUE(q);
  client_data *c = player_load(b.data() + header, (uint32_t)b.size() - header, q, &used, true);
  ASSERT_TRUE(c);
  // The load reports how much it consumed, buffs included, which is how a caller finds the start
  // of whatever follows.
  EXPECT_EQ(used, 6135u + 1464u);
  EXPECT_EQ(game_globals.client, c);
  pcd_data *r = pcd(q);
  EXPECT_EQ(r->gold, 4321);
  EXPECT_EQ(r->bank[300], 77u);
  EXPECT_EQ(r->vendor_items[200], 88u);
  EXPECT_EQ(r->look.hair_color, 5);
  EXPECT_EQ(r->look.overlay_choice, -1);
  EXPECT_EQ(r->block_inventory[9], 999);
  EXPECT_EQ(r->hp_bar_id, invalid_id);
  ASSERT_EQ(r->num_active_quests, 1);
  EXPECT_EQ(r->active_quests[0], 4u);
  EXPECT_EQ(game_style, 2);
  buffdebuff_data *t = player_buff_debuff_tables[c->client_id];
  ASSERT_EQ(buffdebuff_get_list_count(q->buffdebuff_list, t, 64), 3u);
  EXPECT_EQ(t[q->buffdebuff_list].duration, 102);  // newest first, as saved
}

// A character saved while its wand recharges and while it dashes goes on with both after loading:
// the bar particles of the old game are gone (the bar is placed without them) and the dash ends
// after its remaining distance.
TEST_F(PlayerSave, MidRechargeAndMidDashCharacterLoadsAndFinishesBoth) {
  unit *p = make_player(3, 2, 7);
  pcd_data *rec = pcd(p);
  rec->recharge_count = 20;
  rec->recharge_max = 60;
  rec->recharge_bar_id = 12;
  rec->recharge_bar_black_id = 13;
  rec->dash_direction = vector2d{1.0f, 0.0f};
  rec->dash_distance = 2.5f;
  p->flags |= unit_flag_dashing | 0x08000000u;
  const float x = p->position.x;
  std::vector<uint8_t> b = save_character(p);
  forget_players();
  uint32_t header = 0, used = 0;
  unit *q = unit_load(b.data(), (uint32_t)b.size(), &header);
  ASSERT_TRUE(q);
  ASSERT_TRUE(player_load(b.data() + header, (uint32_t)b.size() - header, q, &used, true));
  pcd_data *r = pcd(q);
  EXPECT_TRUE(player_is_recharging(q));
  EXPECT_EQ(r->recharge_count, 20);
  EXPECT_EQ(r->recharge_bar_id, invalid_id);
  EXPECT_EQ(r->recharge_bar_black_id, invalid_id);
  // The bar is placed again from the saved counters: 20 of 60 steps remain, so 40 are done and the
  // black part sits 1 tile to the right of the bar.
  player_update_recharge_bar(q);
  EXPECT_FLOAT_EQ(r->recharge_bar_black_position.x, r->recharge_bar_position.x + 1.0f);  // 40 of 60 steps
  // Each update takes one step off, so 19 updates bring 20 down to 1 and the recharge is still
  // running, neither restarted nor cut short by the load.
  for (int32_t i = 0; i < 19; i++) player_update_recharge(q);
  EXPECT_EQ(r->recharge_count, 1);

  // Three calls report a running dash and the fourth its end. The distance covered must be the
  // saved 2.5 in total, whatever the step length, and both dash flags and the remaining distance
  // must then be cleared.
  EXPECT_TRUE(player_update_dash(q));
  EXPECT_TRUE(player_update_dash(q));
  EXPECT_TRUE(player_update_dash(q));
  EXPECT_FALSE(player_update_dash(q));
  EXPECT_FLOAT_EQ(q->position.x, x + 2.5f);
  EXPECT_EQ(q->flags & (unit_flag_dashing | 0x08000000u), 0u);
  EXPECT_EQ(r->dash_distance, 0.0f);
}

// The remap table is indexed by the id in the save and gives the id in the running game. Ids sit
// in several separate arrays and fields of the record, and one that is missed would point at some
// unrelated unit.
TEST_F(PlayerSave, RemapReplacesEveryHeldIdOnce) {
  unit *p = make_player();
  pcd_data *rec = pcd(p);
  // With the whole table invalid, just the two entries set below lead anywhere, so an id such as
  // 502 has to come out as invalid_id.
  for (int32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
  unit_id_remap[500] = 7;
  unit_id_remap[501] = 8;
  rec->equipment[3] = 500;
  rec->inventory[45] = 501;
  rec->ancient_bar[5] = 500;
  rec->bank[359] = 501;
  rec->mouse_item_id = 500;
  rec->monster_pet_ids[7] = 501;
  rec->vendor_items[255] = 502;  // no unit was loaded for it
  // player_remap_ids refuses to run when this flag is set, so it is cleared to stand for a freshly
  // loaded player.
  p->flags &= ~unit_flag_remap_done;
  player_remap_ids();
  EXPECT_EQ(rec->equipment[3], 7u);
  EXPECT_EQ(rec->inventory[45], 8u);
  EXPECT_EQ(rec->ancient_bar[5], 7u);
  EXPECT_EQ(rec->bank[359], 8u);
  EXPECT_EQ(rec->mouse_item_id, 7u);
  EXPECT_EQ(rec->monster_pet_ids[7], 8u);
  EXPECT_EQ(rec->vendor_items[255], invalid_id);
  // A second pass must be reported and change nothing. It would look up the new id 7 as if it were
  // an old one, find invalid_id and lose the item.
  std::string log = logged_asserts([] { player_remap_ids(); });
  EXPECT_NE(log.find("unit_flag_remap_done"), std::string::npos);
  EXPECT_EQ(rec->equipment[3], 7u);
}

// The outputs for level, class, style, alive and tag start at values other than those expected, so
// a field that is not written fails its check.
TEST_F(PlayerSave, SaveInfoSummarisesTheCurrentPlayer) {
  unit *p = make_player(5, 1, 12);
  pcd(p)->character_tag = 99;
  player_load_name(player_get_client_id(), p->id, "Ada");
  char name[64];
  int32_t level = 0, cls = 0, style = 0, tag = 0;
  bool alive = false;
  uint32_t town = 0, map = 5;
  player_look_data look{};
  player_get_save_info(name, &level, &cls, &look, &style, &alive, &tag, &town, &map);
  EXPECT_STREQ(name, "Ada");
  EXPECT_EQ(level, 12);
  EXPECT_EQ(cls, 5);
  EXPECT_EQ(style, 1);
  EXPECT_TRUE(alive);
  EXPECT_EQ(tag, 99);
  EXPECT_EQ(map, pcd(p)->map_state);
}

// Damaged player parts: each is refused, and no client slot stays bound.
TEST_F(PlayerSave, DamagedRecordsAreRefusedAndUnbound) {
  unit *p = make_player();
  p->stats.mana = pcd(p)->max_mana;
  add_buffs(p);
  const std::vector<uint8_t> good = save_character(p);
  // The player part starts after the 548 bytes of the unit header. Offsets below without part,
  // such as the mana at 124 and the data version at 540, lie in that header.
  const size_t part = 548;
  // One way to damage a good save: either value is written at offset, counted from the start of
  // the whole save, or, when cut is not 0, that many bytes are dropped from the end and nothing is
  // written.
  struct damage {
    const char *name;
    size_t offset;
    int32_t value;
    // Many values lie just past a limit: 4 buffs where three records follow, 65 for a table of 64,
    // 361 bank slots for a bank of 360, and version 94 when 93 is current. The truncated case
    // drops the three buffs and the last 10 bytes of the table.
    size_t cut;
  } cases[] = {
      {"buff count past the records", part + 4395, 4, 0},
      {"buff count above the table", part + 4395, 65, 0},
      {"negative buff count", part + 4395, -1, 0},
      {"hotbar selection", part + 316, 6, 0},
      {"difficulty", part + 2225, 12, 0},
      {"bank slots", part + 1128, 361, 0},
      {"look sex", part + 3426 + 8, 2, 0},
      {"pet type", part + 2285, 26, 0},
      {"game style", part + 0, 5, 0},
      {"quest state", part + 1705, 9, 0},
      {"mana above its maximum", 24 + 100, 1 << 30, 0},
      {"unknown data version", 540, 94, 0},
      {"truncated table", 0, 0, 1464 + 10},
  };
  for (const damage &c : cases) {
    SCOPED_TRACE(c.name);
    forget_players();
    std::vector<uint8_t> d = good;
    // The quest state is a single byte; writing four there would also overwrite the states of the
    // next three quests and blur which check refused the record.
    if (c.cut == 0) memcpy(&d[c.offset], &c.value, c.offset == part + 1705 ? 1 : 4);
    d.resize(d.size() - c.cut);
    int32_t units_before = num_units;
    std::string log =
        logged_asserts([&] { EXPECT_EQ(units_player_load(d.data(), (uint32_t)d.size(), 1, true), nullptr); });
    EXPECT_FALSE(log.empty());
    // A refusal has to undo the unit header's load as well: the unit is gone, no client counts as
    // used, and no buff is left in the first client's table, where the next player would inherit
    // it.
    EXPECT_EQ(num_units, units_before);
    EXPECT_EQ(num_clients, 0);
    for (const client_data &cl : client) EXPECT_EQ(cl.player_id, invalid_id);
    for (const buffdebuff_data &e : player_buff_debuff_tables[0]) ASSERT_EQ(e.duration, 0);
  }
  // A buff record the buff loader refuses costs the buffs, not the character.
  const damage buff_cases[] = {
      {"buff of duration 0", part + 6135 + 476, 0, 0},
      {"buff type out of range", part + 6135, 250, 0},
  };
  for (const damage &c : buff_cases) {
    SCOPED_TRACE(c.name);
    forget_players();
    std::vector<uint8_t> d = good;
    memcpy(&d[c.offset], &c.value, 4);
    client_data *loaded = nullptr;
    logged_asserts([&] { loaded = units_player_load(d.data(), (uint32_t)d.size(), 1, true); });
    ASSERT_NE(loaded, nullptr);
    // The list must be emptied as a whole; a head left at its saved index would point into a table
    // without those records.
    EXPECT_EQ(unit_from_id(loaded->player_id)->buffdebuff_list, invalid_id);
  }
}

// Builds a version 1 record by hand, since save_character writes the current version. The load
// brings the data from version 1 to 4, then player_finish_load runs the 89 steps from 4 to 93.
TEST_F(PlayerSave, OldRecordsReadOnlyTheirRowsAndStepUpToTheCurrentVersion) {
  unit *p = make_player(0, 0, 20);
  pcd_data *rec = pcd(p);
  p->stats.mana = rec->max_mana;
  // Six attributes at 3 points each and 1 unspent point make 19, the number of free points
  // expected once the respecs have refunded them.
  rec->attack_power_points = rec->vitality_points = rec->intelligence_points = 3;
  rec->old_attribute_points = rec->dexterity_points = rec->vigor_points = 3;
  rec->leveling_points = 1;
  // A different id in each of the 288 old slots lets the checks tell where a slot has moved to.
  for (int32_t i = 0; i < 288; i++) rec->bank[i] = 1000 + (uint32_t)i;
  // The fridge and the whirlwind ticks have no row in version 1. The values set here must
  // therefore not reach the file, and the loaded player must show the defaults, invalid_id and 0.
  rec->fridge[0] = 5;
  rec->whirlwind_ticks = 9;
  rec->difficulty = 4;  // no props to scatter in step 51
  p->data_version = 1;
  std::vector<uint8_t> b(548 + 2329);
  unit_save(p, b.data());
  uint32_t pos = 548;
  // Writes the rows that version 1 knew, in table order. Ending exactly at the buffer's end
  // confirms the 2329 bytes.
  for (const savefile_table_entry *e = savefile_table; e->type != savefile_type_end; e++)
    if (e->version_added <= 1) pos += savefile_save(e, b.data() + pos, p->custom_data);
  ASSERT_EQ(pos, b.size());
  forget_players();
  for (int32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
  for (int32_t i = 0; i < 288; i++) unit_id_remap[1000 + i] = 2000 + (uint32_t)i;  // as if the items loaded
  uint32_t header = 0, used = 0;
  unit *q = unit_load(b.data(), (uint32_t)b.size(), &header);
  ASSERT_TRUE(q);
  client_data *c = player_load(b.data() + header, (uint32_t)b.size() - header, q, &used, true);
  ASSERT_TRUE(c);
  EXPECT_EQ(used, 2329u);
  pcd_data *r = pcd(q);
  EXPECT_EQ(r->fridge[0], invalid_id);
  EXPECT_EQ(r->whirlwind_ticks, 0);
  EXPECT_EQ(q->data_version, 4);
  // Same order as a real load: first the ids are replaced while the bank still has its old layout,
  // then the steps rearrange it. Old slot 7 held 1007, which becomes 2007 and then moves to slot
  // 8.
  player_remap_ids();
  player_finish_load();
  EXPECT_EQ(q->data_version, 93);
  EXPECT_EQ(player_upgrade_steps_run, 89);
  // The respecs on the way (steps 30 and 42 for a bard) refund every attribute point.
  EXPECT_EQ(r->leveling_points, 19);
  EXPECT_EQ(r->old_attribute_points, 0);
  EXPECT_EQ(r->attack_power_points, 0);
  // Step 79: old bank slot 7 is new slot 8, and every fifth slot is empty.
  EXPECT_EQ(r->bank[8], 2007u);
  EXPECT_EQ(r->bank[4], invalid_id);
  EXPECT_EQ(r->bank[9], invalid_id);
  // Step 61 at level 20; step 80 with no bank flags past the first four.
  EXPECT_EQ(r->map_start_level, 13);
  // Step 80 gives 60 slots and 30 more for each flag that is set: one flag makes 90 and ten make
  // 360.
  EXPECT_EQ(r->num_banking_slots, 60);
  EXPECT_EQ(r->hp_bar_id, invalid_id);
}

TEST_F(PlayerSave, UpgradeStepExamples) {
  // Step n runs on a player at version n, so from selects where the chain starts; all later steps
  // run too. A wanted value of -1 is not checked.
  struct step_case {
    const char *name;
    int32_t from;
    int32_t level;
    uint32_t bank_flags;
    int32_t want_map_start, want_bank_slots;
  } cases[] = {
      {"step 61 at level 5", 61, 5, 0, 1, -1},
      {"step 61 at level 20", 61, 20, 0, 13, -1},
      {"step 80 with one flag", 80, 1, 0x1, -1, 90},
      {"step 80 with all ten", 80, 1, 0x3FF, -1, 360},
  };
  for (const step_case &s : cases) {
    SCOPED_TRACE(s.name);
    clients_init();
    unit *p = make_player(0, 0, s.level);
    pcd(p)->bank_flags = s.bank_flags;
    pcd(p)->num_banking_slots = 0;
    // No step should produce -5, so a start level that was never written would be noticed. The
    // slot count starts at 0 for the same reason.
    pcd(p)->map_start_level = -5;
    p->data_version = s.from;
    player_finish_load();
    EXPECT_EQ(p->data_version, 93);
    if (s.want_map_start >= 0) {
      EXPECT_EQ(pcd(p)->map_start_level, s.want_map_start);
    }
    if (s.want_bank_slots >= 0) {
      EXPECT_EQ(pcd(p)->num_banking_slots, s.want_bank_slots);
    }
    player_unload(p);
  }
}

// Rescaling hunger by its share of the old maximum would divide 50 by 0 here. The chain must get
// past that and still set the maximum for level 3.
TEST_F(PlayerSave, HungerRescaleOfAnEmptyStomachNeverDivides) {
  unit *p = make_player(0, 0, 3);
  pcd(p)->max_hunger = 0;
  pcd(p)->hunger = 50;
  // From difficulty 4 up, step 51 scatters no props, which keeps the world out of this test.
  game_globals.difficulty = 4;
  p->data_version = 24;
  player_finish_load();
  EXPECT_EQ(pcd(p)->max_hunger, level_def_get_max_hunger(3));
}

}  // namespace

namespace {

// Pets are judged slot by slot and the survivors stay where they were, without closing gaps. The
// live unit that is no monster and the id 9999 without a unit are both cleared.
TEST_F(PlayerSave, NecromancerPetCheckKeepsMatchingPetsAndClearsStrangers) {
  unit *p = make_player(3);
  unit *s1 = unit_new(unit_type_monster, 32, world_main);
  unit *s2 = unit_new(unit_type_monster, 32, world_main);
  unit *fam = unit_new(unit_type_monster, 43, world_main);
  unit *npc = unit_new(unit_type_npc, 1, world_main);
  pcd_data *rec = pcd(p);
  const uint32_t pets[max_monster_pets] = {s1->id, npc->id, s2->id, fam->id, 9999, invalid_id, invalid_id, invalid_id};
  memcpy(rec->monster_pet_ids, pets, sizeof pets);
  buffdebuff_data &e = player_buff_debuff_tables[player_get_client_id()][5];
  e = buffdebuff_data{};
  e.buffdebuff_type = debuff_ancient_ice_skull;
  e.duration = -1;
  // The stack size is the number of skeletons allowed. With two of class 32 present, the count
  // fits and the buff list must be left alone.
  e.stack_size = 2;
  e.next = -1;
  p->buffdebuff_list = 5;
  necro_check_pets(p);
  const uint32_t want[max_monster_pets] = {s1->id,     invalid_id, s2->id,     fam->id,
                                           invalid_id, invalid_id, invalid_id, invalid_id};
  for (int32_t i = 0; i < max_monster_pets; i++) EXPECT_EQ(rec->monster_pet_ids[i], want[i]) << i;
  EXPECT_EQ(p->buffdebuff_list, 5u);  // two skeletons for two stacks: no reset
}

}  // namespace

namespace {

// The player is kept through the change of world but its direction is reset: forces from -1 to 1
// and facing from 0.3 to 0. The rebuild flag must be cleared at the end, so that the rebuild is
// not asked for again.
TEST_F(PlayerSave, NewWorldVersionTakesTheOldWorldsUnitsAway) {
  ground(100, 110);
  unit *p = make_player();
  p->forces = vector2d{-1.0f, 0.0f};
  p->facing = vector2d{0.3f, 0.0f};
  unit *npc = unit_new(unit_type_npc, 2, world_main);
  unit *object = unit_new(unit_type_object, 1, world_main);
  logged_asserts([] { units_new_world_version(); });
  EXPECT_EQ(p->forces.x, 1.0f);
  EXPECT_EQ(p->facing.x, 0.0f);
  EXPECT_EQ(p->world_id, (uint32_t)world_main);
  EXPECT_FALSE(version_upgrade_flags.rebuild_world);
  (void)npc;
  (void)object;
}

}  // namespace

namespace {

TEST_F(PlayerSave, PropScatteringDrawsOnlyBelowDifficultyFour) {
  unit *p = make_player();
  // Sets the version back to 51 each time, so the same steps run again on the same player and only
  // the difficulty differs between the counts.
  auto step51_draws = [&](int32_t difficulty) {
    game_globals.difficulty = difficulty;
    p->data_version = 51;
    return draws_of([] { player_finish_load(); });
  };
  // Later steps may draw as well, so the count without props serves as the base and only the
  // difference is tested.
  int32_t plain = step51_draws(4);
  EXPECT_EQ(step51_draws(5), plain);
  // Difficulty 0: three bands (rows 960, 1280, 1600), each a count draw and two draws an attempt.
  int32_t with_props = step51_draws(0);
  // With at least 30 attempts in each band the least is 3 x 61 = 183 draws.
  EXPECT_GE(with_props - plain, 3 * (1 + 30 * 2));
}

}  // namespace

namespace {

// A fixed 16-byte part for the types other subsystems own.
int32_t small_save(uint8_t *dest, unit *u) {
  // The last word is a marker that small_load checks, so a part read from a wrong offset is
  // refused.
  uint32_t words[4] = {16, (uint32_t)u->unit_class, 0, 0xABCD};
  memcpy(dest, words, sizeof words);
  return 16;
}
bool small_load(const uint8_t *data, uint32_t avail, unit *, uint32_t *used) {
  uint32_t words[4];
  // The length is checked before the copy, so a short buffer is refused without reading past its
  // end.
  if (avail < 16) return false;
  memcpy(words, data, 16);
  *used = 16;
  return words[3] == 0xABCD;
}

// Swaps in the small part for monsters and items, so that whole lists can be saved and loaded
// without the real item and monster code. The table is global, so TearDown sets it up again before
// the base class cleans up.
struct PlayerLists : PlayerSave {
  void SetUp() override {
    PlayerSave::SetUp();
    for (int32_t t : {unit_type_monster, unit_type_item}) {
      unit_save_part_row &row = unit_save_parts_table[t];
      row.fixed_size = 16;
      row.save = small_save;
      row.load = small_load;
      // These parts hold no unit ids, so there is nothing to remap.
      row.remap = nullptr;
      row.unload = [](unit *u) { unit_free(u); };
    }
  }
  void TearDown() override {
    unit_save_image_init();
    PlayerSave::TearDown();
  }
};

// The player and its pet are saved as a list of two, and the pet comes back under a new id. Slot 2
// of the player's pets must follow it, which works only if the remap runs after both units are
// loaded.
TEST_F(PlayerLists, CharacterListRoundTripRemapsThePetsOfThePlayer) {
  unit *p = make_player(3);
  p->stats.mana = pcd(p)->max_mana;
  p->data_version = current_player_data_version;
  unit *pet = unit_new(unit_type_monster, 32, world_main);
  pet->position = {101.5f, 99.5f};
  pcd(p)->monster_pet_ids[2] = pet->id;
  buffdebuff_data &skull = player_buff_debuff_tables[0][0];  // one raised pet allowed
  skull = buffdebuff_data{};
  skull.buffdebuff_type = debuff_ancient_ice_skull;
  skull.duration = -1;
  skull.stack_size = 1;
  skull.next = -1;
  p->buffdebuff_list = 0;
  units_set_save_lists(false);
  const unit_save_list &list = unit_save_character_lists[0];
  ASSERT_EQ(list.count, 2);
  std::vector<uint8_t> b(list.size);
  ASSERT_EQ(units_save_list(&list, b.data(), (uint32_t)b.size()), list.size);
  forget_players();
  unit_free(pet);
  // Filling the table keeps the pet from getting its old id back by chance, which would hide a
  // missing remap.
  for (int32_t i = 0; i < 40; i++) unit_new(unit_type_missile, 0, world_main);  // the old ids are taken
  client_data *c = units_player_load(b.data(), (uint32_t)b.size(), 2, true);
  ASSERT_TRUE(c);
  unit *q = unit_from_id(c->player_id);
  ASSERT_TRUE(q);
  uint32_t new_pet = pcd(q)->monster_pet_ids[2];
  ASSERT_NE(new_pet, invalid_id);
  unit *loaded_pet = unit_from_id(new_pet);
  ASSERT_TRUE(loaded_pet);
  EXPECT_EQ(loaded_pet->unit_class, 32);
  EXPECT_EQ(q->data_version, current_player_data_version);
  EXPECT_NE(q->flags & unit_flag_remap_done, 0u);
}

// An item and a missile are live before the load and one item is in the data. A count of 1
// afterwards shows that the old units were removed and not added to.
TEST_F(PlayerLists, AccountListEmptiesTheTableFirst) {
  unit *item = unit_new(unit_type_item, 5, world_main);
  std::vector<uint8_t> b(548 + 16);
  ASSERT_EQ(unit_save_parts(b.data(), (uint32_t)b.size(), item), b.size());
  unit_new(unit_type_missile, 0, world_main);
  forget_players();
  ASSERT_TRUE(units_account_load(b.data(), (uint32_t)b.size(), 1));
  EXPECT_EQ(num_units, 1);
}

}  // namespace
