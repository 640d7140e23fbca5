// Quest tests' quest table, class table and the records of the wrapped calls.
#include "game/quest_fixture.h"

#include <cstdio>
#include <cstring>

#include "game/g_quests.h"
#include "game/game_defs.h"
#include "port/mod_start_flow.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/unit_defs.h"

// Gives quest tests a small, known quest table and class table, and replaces the game calls that
// quest rules make with versions that record them. SetUp builds the tables, points the game's
// globals at them and publishes the fixture's record through quest_record; the wrapped calls write
// there, and record nothing while it is null. The text log is shared by several wrappers, so a
// test can check the order of effects across them, such as an unlock before a refresh.
quest_calls *quest_record;

namespace {

quest_definition_data fixture_quests[num_quests];
character_class_definition_data fixture_classes[num_start_classes];

// The fixture's chains. Survival: 0 -> 1 -> 2 -> 3 -> 4 -> 17 (the ancient-items quest) -> 5 ->
// 6 -> 7 -> 8 -> 9 -> 10 -> 11 -> 12; the class starts 21, 22 and 24 lead to 1. Dungeon: 25 ->
// 26 -> 27 -> 28 -> 29 -> 30 -> 34; 31, 32 and 33 lead to 26. Rows not named end their chain.
// clang-format off
const int32_t fixture_next[][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 17}, {17, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11},
    {11, 12}, {21, 1}, {22, 1}, {24, 1}, {25, 26}, {26, 27}, {27, 28}, {28, 29}, {29, 30}, {30, 34},
    {31, 26}, {32, 26}, {33, 26}};
// Objective counts other than the default of 2.
const int32_t fixture_objectives[][2] = {
    {3, 1}, {27, 1}, {5, 3}, {30, 3}, {6, 3}, {8, 3}, {9, 3}, {10, 1}, {13, 1}, {17, 1}, {29, 1}, {39, 1}, {46, 3}};
// clang-format on

void build_quests() {
  // Rebuilds every row from scratch, so edits a test makes through rows() do not reach the next
  // test.
  for (int32_t q = 0; q < num_quests; q++) {
    quest_definition_data &r = fixture_quests[q];
    r = {};
    snprintf(r.quest, sizeof r.quest, "quest_%02d", q);
    // Makes a title id name its quest: quest 12 has title 6012.
    r.title = 6000 + q;
    r.num_objectives = 2;
    r.obj_text_1 = r.obj_text_2 = r.obj_text_3 = -1;
    r.obj_text_1c = r.obj_text_2c = r.obj_text_3c = -1;
    r.complete_text = -1;
    r.reward = -1;
    r.reward_stack_size = 0;
    // Must be set explicitly: the zero left by clearing the row is a real quest, so each unlisted
    // row would lead to quest 0 instead of ending its chain.
    r.next_quest = -1;
    r.hidden = q >= 47 && q <= 53;
  }
  // Runs after the defaults, which would otherwise overwrite the links; {4, 17} makes quest 17
  // follow quest 4.
  for (const auto &n : fixture_next) fixture_quests[n[0]].next_quest = n[1];
  for (const auto &o : fixture_objectives) fixture_quests[o[0]].num_objectives = o[1];
  fixture_quests[3].reward = fixture_quests[27].reward = 175;
  fixture_quests[8].reward = 114;
  fixture_quests[5].reward = 176;
  // The only nonzero stack size in the table; the other rewards keep 0.
  fixture_quests[5].reward_stack_size = 3;
  fixture_quests[10].reward = 333;
  fixture_quests[12].reward = 300;
  fixture_quests[12].experience = 50;
  fixture_quests[12].survival_exp = 20;
  fixture_quests[12].obj_text_1 = 5000;
  fixture_quests[12].obj_text_1c = 5001;
  // Only the first objective also gets its "c" text; obj_text_2c stays -1, so quest 12 covers both
  // forms.
  fixture_quests[12].obj_text_2 = 5002;
  fixture_quests[11].obj_1_multi = 1;
  quest_definitions = fixture_quests;
  num_quest_definitions = num_quests;
}

}  // namespace

quest_definition_data *QuestWorld::rows() { return fixture_quests; }

// The base runs first because the class rows are copied from the table that is current after it;
// only then is the global pointed at the copies.
void QuestWorld::SetUp() {
  PlayerWorld::SetUp();
  build_quests();
  for (int32_t c = 0; c < num_start_classes; c++) {
    fixture_classes[c] = character_class_definitions[c];
    // Gives each class its own item class in one unbroken range, the same range the
    // item_is_ancient wrapper tests.
    fixture_classes[c].ancient_1 = fixture_ancient_base + c;
    fixture_classes[c].ancient_5 = 750 + c;
  }
  character_class_definitions = fixture_classes;
  rec = quest_calls{};
  quest_record = &rec;
  std::memset(quest_start_chain_length, 0, sizeof quest_start_chain_length);
  KVT_mod_start_flow_forget();
}

void QuestWorld::TearDown() {
  // Cleared before the base teardown, so calls made during it are not recorded.
  quest_record = nullptr;
  quest_definitions = nullptr;
  num_quest_definitions = 0;
  game_style = 0;
  PlayerWorld::TearDown();
}

unit *QuestWorld::player(int32_t char_class, int32_t style) {
  game_style = style;
  return make_player(char_class, style);
}

// Scans the whole unit table and counts live items wherever they are, carried or not. Slots that
// are not live are skipped, as their old type and class mean nothing.
int32_t QuestWorld::items_of_class(int32_t item_class) {
  int32_t n = 0;
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_item &&
        unit_hash_table[i].unit_class == item_class)
      n++;
  return n;
}

namespace {
void log(const std::string &s) {
  if (quest_record) quest_record->log.push_back(s);
}
}  // namespace

extern "C" {
// The linker's wrap option matches these functions by mangled name, so a changed parameter list in
// the game needs a new name here.
void __wrap__Z17ui_unlock_recipesP4unitib(unit *, int32_t group, bool quiet) {
  if (!quest_record) return;
  (quiet ? quest_record->quiet : quest_record->unlocks).push_back(group);
  log((quiet ? "quiet " : "unlock ") + std::to_string(group));
}
int32_t __wrap__Z12channel_playjf(uint32_t sound, float) {
  if (quest_record) quest_record->sounds.push_back((int32_t)sound);
  log("sound " + std::to_string(sound));
  return -1;
}
void __wrap__Z17ui_message_add_idiji(int32_t id, uint32_t, int32_t) {
  if (quest_record) quest_record->messages.push_back(id);
  log("message " + std::to_string(id));
}
// A bare item unit of the class in the player's world: enough for the rules, which only read its
// class and look for it in the unit table.
uint32_t __wrap__Z8item_newjiiiii(uint32_t world, int32_t item_class, int32_t, int32_t, int32_t, int32_t) {
  // Recorded before the unit is made, so the request shows even when the unit table has no room
  // and invalid_id is returned.
  if (quest_record) quest_record->items_made.push_back(item_class);
  unit *u = unit_new(unit_type_item, item_class, world);
  return u ? u->id : invalid_id;
}
bool __wrap__Z25player_add_inventory_itemjbb(uint32_t, bool, bool) {
  // Succeeds unless the test sets inventory_full, which is how a test reaches the path for a
  // reward that cannot be carried.
  return !(quest_record && quest_record->inventory_full);
}
bool __wrap__Z21item_place_in_dungeonjPK8vector2db(uint32_t id, const vector2d *, bool) {
  if (quest_record) quest_record->dropped.push_back(id);
  return true;
}
int32_t __wrap__Z31player_get_inventory_item_countP4uniti(unit *, int32_t item_class) {
  if (!quest_record) return 0;
  // Uses find because indexing the map would add an entry for each class asked about; an absent
  // class counts as 0.
  auto it = quest_record->carried.find(item_class);
  return it == quest_record->carried.end() ? 0 : it->second;
}
unit *__wrap__Z32dungeon_spawn_corruption_monsterv() {
  if (quest_record) quest_record->corruption_monsters++;
  log("corruption monster");
  // No monster is created, so callers see a null result and tests check the counter instead.
  return nullptr;
}
bool __wrap__Z15item_is_ancientj(uint32_t id) {
  unit *u = unit_from_id(id);
  return u && u->unit_class >= fixture_ancient_base && u->unit_class < fixture_ancient_base + num_start_classes;
}
void __wrap__Z22player_gain_experienceP4unitl(unit *, long amount) {
  // Adds up rather than overwrites, so a reward paid twice shows: quest 12 would give 100 instead
  // of 50.
  if (quest_record) quest_record->experience += amount;
}
void __wrap__Z24player_gain_survival_expi(int32_t amount) {
  if (quest_record) quest_record->survival_exp += amount;
}
void __wrap__Z21quest_button_activatev() { log("button"); }
void __wrap__Z16ui_quest_refreshv() { log("refresh"); }
void __wrap__Z20ui_quest_update_listb(bool) { log("update list"); }
void __wrap__Z24survival_button_activatej(uint32_t) { log("survival button"); }
void __wrap__Z28player_check_ancient_unlocksv() { log("ancient unlocks"); }
}
