// Ancient items: cooldown lengths by class, rank and tree; activation (toggles, refusals, forms,
// the cooldown shared by every copy); resets and the restore after a load; ranks bought with gold,
// tree nodes and the respec. Item records out of range are reported and act as nothing. None of it
// draws from the random source: every test runs with an empty script and counts the draws.
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_use.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_save.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "units/g_buffdebuff.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// What the replaced services were called with, and the answers they give. SetUp assigns a new
// value before each test, so nothing carries over.
struct ancient_services {
  std::vector<int32_t> messages;
  std::vector<uint32_t> colours;
  std::vector<uint32_t> sounds;
  bool skill_result = true;  // what the dash, translocations, ice skull and whirlwinds answer
  bool can_ancient = true;   // the common skill test
  std::vector<std::vector<int32_t>> dashes;
  int32_t translocations = 0;
  std::vector<int32_t> firestorms;  // ranks
  std::vector<unit *> tree_panels;
};
ancient_services as;
}  // namespace

// The label is the mangled name behind __wrap_, the form to which the linker's wrap option sends
// calls. The trailing i, j, i stand for int, unsigned int and int, so a changed signature needs a
// new label. It sits on a separate declaration because the compiler does not take it on a
// definition.
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t colour, int32_t) {
  as.messages.push_back(id);
  as.colours.push_back(colour);
}
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  as.sounds.push_back(id);
  // Returns -1 and plays nothing; the tests look at the recorded sound ids.
  return -1;
}
extern "C++" bool wrapped_dash(int32_t, int32_t) asm("__wrap__Z11player_dashii");
bool wrapped_dash(int32_t unused, int32_t kind) {
  // Keeps both arguments, because the tests tell the dash items apart by them: class 581 must pass
  // {581, 1} and class 658 {0, 0}.
  as.dashes.push_back({unused, kind});
  return as.skill_result;
}
extern "C++" bool wrapped_translocate() asm("__wrap__Z18player_translocatev");
bool wrapped_translocate() {
  as.translocations++;
  return as.skill_result;
}
extern "C++" bool wrapped_t_translocate(uint32_t, const uint8_t *) asm("__wrap__Z20player_t_translocatejPKh");
bool wrapped_t_translocate(uint32_t, const uint8_t *) {
  // Shares the counter with the form without a target, so a test sees how many translocations ran
  // but not which form.
  as.translocations++;
  return as.skill_result;
}
extern "C++" bool wrapped_ice_skull(int32_t) asm("__wrap__Z20player_use_ice_skulli");
bool wrapped_ice_skull(int32_t) { return as.skill_result; }
extern "C++" bool wrapped_can_ancient(unit *) asm("__wrap__Z23player_can_ancient_itemP4unit");
bool wrapped_can_ancient(unit *) { return as.can_ancient; }
extern "C++" void wrapped_firestorm(unit *, int32_t, int32_t) asm("__wrap__Z17do_firestorm_opusP4unitii");
// Keeps the rank alone. An empty list shows that the firestorm did not run, even when its cooldown
// started.
void wrapped_firestorm(unit *, int32_t rank, int32_t) { as.firestorms.push_back(rank); }
extern "C++" void wrapped_tree_panel(unit *) asm("__wrap__Z19ui_ancient_activateP4unit");
void wrapped_tree_panel(unit *item) { as.tree_panels.push_back(item); }

namespace {

// The sounds expected from channel_play: one when a use is refused, the other when a rank or a
// tree node is bought.
constexpr int32_t sound_error = 2, sound_rank = 70;
constexpr uint32_t red = 0xFFFF0000u;

// Every ancient class the tests use.
constexpr int32_t ancient_classes[] = {250, 251, 254, 257, 267, 268, 269, 270, 271, 273, 371, 405,
                                       459, 460, 461, 580, 581, 600, 654, 655, 658, 661, 681, 682};

// Starts each test with a level 30 player who holds no items, gold or orbs. The tests then place
// the items they need in the slots, because copies there share cooldowns.
struct Ancients : ItemWorld {
  pcd_data *pcd = nullptr;

  void SetUp() override {
    ItemWorld::SetUp();
    as = ancient_services{};
    for (int32_t c : ancient_classes) {
      // Marks the classes as ancient in the items table with the full number of ranks. Tests that
      // use other classes set is_ancient for those rows themselves.
      row(c).is_ancient = 1;
      row(c).ancient_ranks = max_ancient_ranks;
    }
    pcd = player_get_pcd(player);
    // Empty slots must hold invalid_id, since using an ancient goes through the player's slots to
    // find copies of the same class.
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->altar) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    pcd->gold = 0;
    pcd->orbs = 0;
    player->level = 30;
    player->stats.enchanter_flags = 0;
    script({});
  }
  void TearDown() override {
    // Checked before the base class tears down its services. Together with the empty script, this
    // shows that no item here draws from the random source.
    EXPECT_EQ(services.draws, 0) << "ancients never draw";
    ItemWorld::TearDown();
  }

  // A held ancient of a class: rank, upgradeable or not, a stack count.
  uint32_t make(int32_t item_class, int32_t rank = 0, bool upgrade = true, int32_t count = 1) {
    // Creates the item and then overwrites the fields that matter, so the results do not hang on
    // what item_new chose. The rank is written directly, which lets tests pass ranks beyond the
    // tables.
    const uint32_t id = item_new(world_main, item_class, 10, 10, count, 0);
    EXPECT_NE(id, invalid_id);
    unit_of(id)->stats.rank = rank;
    record(id)->can_upgrade = upgrade ? 1 : 0;
    record(id)->cooldown_ticks = 0;
    record(id)->stack_count = count;
    record(id)->level_required = 0;
    for (uint8_t &b : record(id)->ancient_tree) b = 0;
    return id;
  }
  static int32_t ticks(uint32_t id) { return record(id)->cooldown_ticks; }
  int32_t buffs_of(int32_t type) {
    uint32_t capacity = 0;
    buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
    int32_t n = 0;
    // The player's buffs form a list linked by table index, and invalid_id ends it.
    for (uint32_t i = player->buffdebuff_list; i != invalid_id && n < 64; i = (uint32_t)table[i].next)
      if (table[i].buffdebuff_type == type) n++;
    return n;
  }
  bool use(uint32_t id) { return item_use_ancient(unit_of(id)); }
};

// ---- cooldown lengths ---------------------------------------------------------------------------

TEST_F(Ancients, CooldownLengthsByClassRankAndTree) {
  // One item state and the cooldown it must give, in ticks. Only tree bytes 0, 1 and 8 can be set,
  // since these are the ones the cases vary.
  struct cooldown_case {
    int32_t item_class, rank;
    uint8_t tree0, tree1, tree8;
    uint32_t enchanter;
    int32_t cooldown;
    const char *assertion;  // reported, or null
  };
  // The rows show what the length depends on: the class alone (257), the rank (581 drops from 60
  // to 0 between ranks 4 and 5), a tree byte (459 drops from 600 to 420), or an enchanter flag
  // (270 loses 60).
  const cooldown_case cases[] = {
      {655, 2, 0, 0, 0, 0, 480, nullptr},
      {270, 1, 0, 0, 0, 0, 480, nullptr},
      {270, 1, 0, 0, 0, 0x4, 420, nullptr},
      {250, 0, 0, 0, 0, 0, 300, nullptr},
      {257, 0, 0, 0, 0, 0, 18000, nullptr},
      {254, 5, 0, 0, 0, 0, 1800, nullptr},
      {267, 0, 2, 0, 0, 0, 300, nullptr},
      {268, 0, 0, 3, 0, 0, 240, nullptr},
      {268, 0, 0, 9, 1, 0, 60, nullptr},  // node 8 bought: the tree byte 1 is not read
      {269, 3, 0, 0, 0, 0, 300, nullptr},
      {271, 2, 0, 0, 0, 0, 360, nullptr},
      {371, 0, 0, 0, 0, 0, 480, nullptr},
      {459, 0, 0, 0, 0, 0, 600, nullptr},
      {459, 0, 1, 0, 0, 0, 420, nullptr},
      {580, 8, 0, 0, 0, 0, 2400, nullptr},
      {581, 4, 0, 0, 0, 0, 60, nullptr},
      {581, 5, 0, 0, 0, 0, 0, nullptr},
      {654, 3, 0, 0, 0, 0, 240, nullptr},
      {658, 0, 0, 0, 0, 0, 600, nullptr},
      {600, 4, 0, 0, 0, 0, 60, nullptr},
      // Five-entry tables at ranks the items table allows: the last entry, reported.
      {654, 5, 0, 0, 0, 0, 60, "rank < table size"},
      {658, 8, 0, 0, 0, 0, 60, "rank < table size"},
      // Ranks and tree bytes beyond their tables: reported, no cooldown.
      {267, 0, 5, 0, 0, 0, 0, "index < table size"},
      {268, 0, 0, 4, 0, 0, 0, "index < table size"},
      {655, 9, 0, 0, 0, 0, 0, "index < table size"},
      {655, -1, 0, 0, 0, 0, 0, "index < table size"},
      {270, 9, 0, 0, 0, 0, 0, "index < table size"},
      {580, -2, 0, 0, 0, 0, 0, "index < table size"},
      {654, 9, 0, 0, 0, 0, 0, "index < table size"},
      {269, 12, 0, 0, 0, 0, 0, "rank < max_ancient_ranks"},
      {271, -1, 0, 0, 0, 0, 0, "rank < max_ancient_ranks"},
  };
  for (const cooldown_case &c : cases) {
    const uint32_t id = make(c.item_class, c.rank);
    record(id)->ancient_tree[0] = c.tree0;
    record(id)->ancient_tree[1] = c.tree1;
    record(id)->ancient_tree[8] = c.tree8;
    player->stats.enchanter_flags = c.enchanter;
    // -7 is expected by no case, so a result that was never assigned would be noticed.
    int32_t cooldown = -7;
    // Runs the lambda and returns the text of the assertions reported meanwhile. Rows without an
    // expected assertion need this text to be empty, not merely free of one message.
    const std::string log = logged_asserts([&] { cooldown = ancient_get_cooldown_max(unit_of(id)); });
    EXPECT_EQ(cooldown, c.cooldown) << c.item_class << " rank " << c.rank;
    if (c.assertion)
      EXPECT_NE(log.find(c.assertion), std::string::npos) << c.item_class << " rank " << c.rank << ": " << log;
    else
      EXPECT_EQ(log, "") << c.item_class << " rank " << c.rank;
  }
}

// ---- activation ---------------------------------------------------------------------------------

TEST_F(Ancients, ToggleSwitchesOnAndOffAcrossEveryCopy) {
  // Rank 3 and a stack of 4 differ on purpose, so the buff's value shows which of the two was
  // used. banked has the same class as cloak, while other belongs to a different one and must stay
  // untouched.
  const uint32_t cloak = make(250, 3, false, 4), banked = make(250, 0), other = make(251);
  pcd->ancient_bar[0] = cloak;
  pcd->bank[200] = banked;
  pcd->inventory[7] = other;
  EXPECT_TRUE(use(cloak));
  // -1 marks an ancient as active. Above 0 it is cooling down, and 0 means ready.
  EXPECT_EQ(ticks(cloak), -1);
  EXPECT_EQ(ticks(banked), -1);
  EXPECT_EQ(ticks(other), 0);
  EXPECT_EQ(buffs_of(17), 1);
  EXPECT_EQ(unit_find_buffdebuff_rank(player, 17), 4) << "without can_upgrade the stack count";
  EXPECT_EQ(unit_find_buffdebuff_item_id(player, 17), cloak);
  // Active does not block: the second use switches it off.
  EXPECT_TRUE(use(cloak));
  // The cooldown starts when the toggle is switched off, not when it is switched on, and the
  // banked copy gets the same value.
  EXPECT_EQ(ticks(cloak), 300);
  EXPECT_EQ(ticks(banked), 300);
  EXPECT_EQ(buffs_of(17), 0);
  // Cooling down: nothing.
  record(cloak)->cooldown_ticks = 5;
  // A use during the cooldown is refused without a message, as the empty list at the end of the
  // test confirms.
  EXPECT_FALSE(use(cloak));
  EXPECT_EQ(ticks(cloak), 5);
  EXPECT_EQ(buffs_of(17), 0);
  // An upgradeable toggle gives its rank.
  const uint32_t cowl = make(251, 6, true, 2);
  EXPECT_TRUE(use(cowl));
  // Rank 6 with a stack of 2 gives 6, because this item can be upgraded.
  EXPECT_EQ(unit_find_buffdebuff_rank(player, 19), 6);
  EXPECT_TRUE(as.messages.empty());
}

TEST_F(Ancients, ToggleBuffTypesOfTheActivationTable) {
  // Pairs of class and buff type. Each is used twice: the first use adds the buff, the second
  // removes it and starts a cooldown of 60 ticks.
  const std::pair<int32_t, int32_t> toggles[] = {{251, 19}, {405, 193}, {661, 152}, {681, 167}, {682, 166}};
  for (const auto &t : toggles) {
    const uint32_t id = make(t.first);
    EXPECT_EQ(ancient_item_get_buff_type(unit_of(id)), t.second);
    EXPECT_TRUE(use(id)) << t.first;
    EXPECT_EQ(buffs_of(t.second), 1) << t.first;
    EXPECT_TRUE(use(id)) << t.first;
    EXPECT_EQ(buffs_of(t.second), 0) << t.first;
    EXPECT_EQ(ticks(id), 60) << t.first;
  }
  // Class 581 acts once and leaves no buff to reset, so its type is -1.
  EXPECT_EQ(ancient_item_get_buff_type(unit_of(make(581))), -1);
}

TEST_F(Ancients, EveryClassOfTheActivationTableHasItsBuffTypeAndAction) {
  // Class, buff type for resets (-1 none), and whether one use is a plain toggle of that type.
  struct activation_case {
    int32_t item_class, buff_type;
    bool plain_toggle;
  };
  // clang-format off
  const activation_case cases[] = {
      {250, 17, true},   {251, 19, true},   {252, -1, false},  {253, 21, true},   {254, -1, false},
      {255, 22, true},   {256, 23, true},   {257, 24, false},  {258, 10, true},   {260, 11, true},
      {261, 13, true},   {262, 12, true},   {263, 14, true},   {264, 15, true},   {265, 25, true},
      {266, 26, true},   {267, -1, false},  {268, 134, false}, {269, -1, false},  {270, 28, false},
      {271, 29, false},  {272, 30, true},   {273, -1, false},  {274, -1, false},  {275, 33, false},
      {276, 35, true},   {364, 36, true},   {365, 16, true},   {366, 31, true},   {367, 34, true},
      {368, 38, false},  {369, -1, false},  {370, 94, true},   {371, -1, false},  {405, 193, true},
      {434, 65, true},   {435, 67, true},   {436, 68, true},   {437, 69, true},   {452, -1, false},
      {459, -1, false},  {460, 80, false},  {461, 81, false},  {462, 82, true},   {463, 87, false},
      {478, 83, true},   {534, 102, false}, {546, 107, false}, {578, 104, true},  {579, 105, true},
      {580, 108, false}, {581, -1, false},  {653, 148, true},  {654, -1, false},  {655, -1, false},
      {656, 149, true},  {657, -1, false},  {658, -1, false},  {659, 150, false}, {660, 151, false},
      {661, 152, true},  {662, 153, false}, {675, 159, true},  {676, 161, false}, {677, 162, true},
      {678, 163, false}, {679, 164, true},  {680, 165, true},  {681, 167, true},  {682, 166, true},
  };
  // clang-format on
  for (const activation_case &c : cases) {
    // Many of these classes are not in ancient_classes, so their rows must be marked here before
    // the item counts as ancient.
    row(c.item_class).is_ancient = 1;
    const uint32_t id = make(c.item_class, 0, false, 3);
    EXPECT_EQ(ancient_item_get_buff_type(unit_of(id)), c.buff_type) << c.item_class;
    // Classes with an action of their own are checked for their buff type alone. One use of them
    // need not leave the item active.
    if (!c.plain_toggle) continue;
    EXPECT_TRUE(use(id)) << c.item_class;
    EXPECT_EQ(ticks(id), -1) << c.item_class;
    EXPECT_EQ(buffs_of(c.buff_type), 1) << c.item_class;
    EXPECT_EQ(unit_find_buffdebuff_rank(player, c.buff_type), 3) << c.item_class << ": the stack count";
    EXPECT_EQ(unit_find_buffdebuff_item_id(player, c.buff_type), id) << c.item_class;
    // The items are made anew in each round but the player is shared, so a leftover buff would
    // reach the next class's checks.
    unit_remove_all_buffdebuffs(player, true);
  }
  // The buffs an action adds by itself: type, value (rank 2 or stack count 3) and source.
  struct buff_case {
    int32_t item_class, buff_type, value;
    bool item_is_source;
  };
  // With rank 2 and a stack of 3 the expected value tells the source: 252 and 275 take the rank,
  // 676 and 678 the stack count, although all four items can be upgraded.
  const buff_case added[] = {{252, 20, 2, true}, {275, 33, 2, true}, {676, 161, 3, true}, {678, 163, 3, true}};
  for (const buff_case &c : added) {
    row(c.item_class).is_ancient = 1;
    const uint32_t id = make(c.item_class, 2, true, 3);
    EXPECT_TRUE(use(id)) << c.item_class;
    // Checks merely that a cooldown runs. Unlike the toggles, these items must not be left at -1.
    EXPECT_GT(ticks(id), 0) << c.item_class << ": the class's cooldown starts";
    EXPECT_EQ(buffs_of(c.buff_type), 1) << c.item_class;
    EXPECT_EQ(unit_find_buffdebuff_rank(player, c.buff_type), c.value) << c.item_class;
    EXPECT_EQ(unit_find_buffdebuff_item_id(player, c.buff_type), c.item_is_source ? id : invalid_id) << c.item_class;
    unit_remove_all_buffdebuffs(player, true);
  }
}

TEST_F(Ancients, HolyVialOffCoolsSixtyAndPairsExcludeEachOther) {
  const uint32_t vial = make(257);
  EXPECT_TRUE(use(vial));
  EXPECT_EQ(ticks(vial), -1);
  EXPECT_TRUE(use(vial));
  // ancient_get_cooldown_max gives 18000 for this class, but switching it off by hand costs just
  // 60.
  EXPECT_EQ(ticks(vial), 60);
  // The tower shield on the bar is switched off by the bracers of its kind, and the other way.
  struct pair_case {
    int32_t first, first_buff, second, second_buff;
  };
  // Each pair appears in both orders, because either item must be able to switch the other off.
  const pair_case pairs[] = {{461, 81, 460, 80}, {460, 80, 461, 81}, {660, 151, 659, 150}, {659, 150, 660, 151}};
  for (const pair_case &p : pairs) {
    row(p.first).is_ancient = row(p.second).is_ancient = 1;
    const uint32_t first = make(p.first), second = make(p.second);
    // Both items are put on the bar, where the use of one finds the other.
    pcd->ancient_bar[1] = first;
    pcd->ancient_bar[2] = second;
    EXPECT_TRUE(use(first)) << p.first;
    EXPECT_EQ(buffs_of(p.first_buff), 1) << p.first;
    EXPECT_TRUE(use(second)) << p.second;
    EXPECT_EQ(ticks(second), -1) << p.second;
    EXPECT_EQ(buffs_of(p.second_buff), 1) << p.second;
    // The item that was pushed out gets its cooldown of 600 as if it had been switched off, while
    // the second stays active at -1.
    EXPECT_EQ(ticks(first), 600) << p.first;
    EXPECT_EQ(buffs_of(p.first_buff), 0) << p.first;
    // The second item's buff is still running, and the next pair uses the same classes the other
    // way round.
    unit_remove_all_buffdebuffs(player, true);
  }
}

TEST_F(Ancients, RefusedSkillsShowTheirMessageAndStayReady) {
  struct refusal_case {
    int32_t item_class;
    int32_t message;  // -1 none
  };
  const refusal_case cases[] = {{581, 1836}, {658, 1836}, {654, 761}, {267, 761}, {273, -1}};
  // Makes the replaced skills answer false, so the items take their refusal path.
  as.skill_result = false;
  for (const refusal_case &c : cases) {
    as.messages.clear();
    as.colours.clear();
    as.sounds.clear();
    // The copy in the bank shows that a refused use starts no cooldown there either.
    const uint32_t id = make(c.item_class), copy = make(c.item_class);
    pcd->bank[0] = copy;
    record(copy)->cooldown_ticks = 0;
    EXPECT_FALSE(use(id)) << c.item_class;
    EXPECT_EQ(ticks(id), 0) << c.item_class;
    EXPECT_EQ(ticks(copy), 0) << c.item_class;
    if (c.message == -1) {
      // Class 273 is refused silently, so the checks of colour and sound are skipped for it.
      EXPECT_TRUE(as.messages.empty()) << c.item_class;
      continue;
    }
    EXPECT_EQ(as.messages, std::vector<int32_t>{c.message}) << c.item_class;
    EXPECT_EQ(as.colours, std::vector<uint32_t>{red});
    EXPECT_EQ(as.sounds, std::vector<uint32_t>{sound_error}) << c.item_class;
  }
  // Accepted, the dash kinds and the rank's cooldown; a whirlwinding player's second dash is dropped.
  as.skill_result = true;
  as.dashes.clear();
  const uint32_t dash = make(581, 2), second = make(658);
  EXPECT_TRUE(use(dash));
  EXPECT_EQ(ticks(dash), 300);
  // While this flag is set the dash is not even asked for, and the item stays ready. The list of
  // dashes below holds two entries, not three.
  player->flags |= 0x4000;
  EXPECT_FALSE(use(second));
  player->flags &= ~0x4000u;
  EXPECT_EQ(ticks(second), 0);
  EXPECT_TRUE(use(second));
  EXPECT_EQ(ticks(second), 600);
  EXPECT_EQ(as.dashes, (std::vector<std::vector<int32_t>>{{581, 1}, {0, 0}}));
  // The plate boots are never activated.
  const uint32_t boots = make(459);
  record(boots)->cooldown_ticks = -1;
  // Although the use is refused, it clears the active mark of -1 that was set by hand, so the
  // boots end at 0.
  EXPECT_FALSE(use(boots));
  EXPECT_EQ(ticks(boots), 0);
}

TEST_F(Ancients, FirestormCopiesShareTheCooldownOfItsRank) {
  // The copies have ranks 7 and 0 so that a shared cooldown can be traced to the used item's rank
  // 2, which gives 480. The slots lie in different parts of the player's storage.
  const uint32_t storm = make(655, 2), inv = make(655, 7), banked = make(655), altar = make(655), fridge = make(655);
  pcd->ancient_bar[3] = storm;
  pcd->inventory[20] = inv;
  pcd->bank[359] = banked;
  pcd->altar[7] = altar;
  pcd->fridge[0] = fridge;
  EXPECT_TRUE(use(storm));
  for (uint32_t id : {storm, inv, banked, altar}) EXPECT_EQ(ticks(id), 480);
  EXPECT_EQ(ticks(fridge), 0) << "the fridge is not walked";
  EXPECT_EQ(as.firestorms, std::vector<int32_t>{2});
  // A refused common test starts the cooldown all the same; a rank past the table acts not at all.
  as.can_ancient = false;
  const uint32_t tired = make(655, 4);
  // The use counts as done and costs 360 ticks at rank 4, but the firestorm itself does not run:
  // the list of ranks at the end still holds just the 2.
  EXPECT_TRUE(use(tired));
  EXPECT_EQ(ticks(tired), 360);
  as.can_ancient = true;
  const uint32_t bad = make(655, 9);
  bool used = true;
  const std::string log = logged_asserts([&] { used = use(bad); });
  EXPECT_FALSE(used);
  EXPECT_NE(log.find("rank < max_ancient_ranks"), std::string::npos) << log;
  EXPECT_EQ(as.firestorms, std::vector<int32_t>{2});
}

TEST_F(Ancients, LevelBelowTheRequirementRefusesUpgradeables) {
  const uint32_t id = make(655, 0, true);
  // One above the fixture's player level of 30, the smallest requirement that refuses.
  record(id)->level_required = 31;
  EXPECT_FALSE(use(id));
  EXPECT_EQ(as.messages, std::vector<int32_t>{3369});
  EXPECT_EQ(as.sounds, std::vector<uint32_t>{sound_error});
  EXPECT_EQ(ticks(id), 0);
  record(id)->can_upgrade = 0;
  // The requirement of 31 is still in the record, but it is not applied to an item that cannot be
  // upgraded.
  EXPECT_TRUE(use(id));
  // Compared unsigned: a negative requirement refuses every level.
  const uint32_t odd = make(655, 0, true);
  // Read as unsigned, -1 becomes 4294967295, which is above any level.
  record(odd)->level_required = -1;
  EXPECT_FALSE(use(odd));
}

TEST_F(Ancients, BadItemsAndRecordsActAsNothing) {
  // Class 700 is not marked as ancient, so it stands for an ordinary item in this test.
  const uint32_t plain = item_new(world_main, 700, 10, 10, 1, 0);
  std::string log = logged_asserts([&] { EXPECT_FALSE(item_use_ancient(unit_of(plain))); });
  EXPECT_NE(log.find("is_ancient"), std::string::npos) << log;
  log = logged_asserts([&] { EXPECT_EQ(item_get_ancient_tree__g_items(invalid_id), nullptr); });
  EXPECT_NE(log.find("invalid_id"), std::string::npos) << log;
  EXPECT_FALSE(item_is_ancient(invalid_id));
  EXPECT_FALSE(item_is_ancient(plain));
  EXPECT_EQ(item_get_cooldown(plain), 0);
  // The seal at a rank past its heal table: reported, no heal, the cooldown starts.
  const uint32_t seal = make(254, 9);
  // Low hit points, so that even a small heal would change the value checked below.
  player->stats.hit_points = 10;
  log = logged_asserts([&] { EXPECT_TRUE(use(seal)); });
  EXPECT_NE(log.find("rank < max_ancient_ranks"), std::string::npos) << log;
  EXPECT_EQ(ticks(seal), 1800);
  EXPECT_EQ(player->stats.hit_points, 10);
  // Trees: only an upgradeable ancient has one.
  const uint32_t tree = make(267, 0, true), fixed = make(267, 0, false);
  // The result points into the item's own record and is no copy, so writing through it changes the
  // item.
  EXPECT_EQ(item_get_ancient_tree__g_items(tree), record(tree)->ancient_tree);
  EXPECT_EQ(item_get_ancient_tree__g_items(fixed), nullptr);
  EXPECT_EQ(item_get_ancient_tree__g_items(plain), nullptr);
  // Right clicks on the bar.
  EXPECT_EQ(item_ancient_can_activate_from_inventory(make(250)), 0u);
  // The answers seen here are 0 for the toggle, 3 for items that act once and are ready, and 2
  // while an item cools down.
  EXPECT_EQ(item_ancient_can_activate_from_inventory(make(655)), 3u);
  EXPECT_EQ(item_ancient_can_activate_from_inventory(make(581)), 3u);
  record(tree)->cooldown_ticks = 9;
  EXPECT_EQ(item_ancient_can_activate_from_inventory(tree), 2u);
  EXPECT_EQ(item_get_cooldown(tree), 9);
  EXPECT_TRUE(item_ancient_needs_target(make(654)));
  EXPECT_FALSE(item_ancient_needs_target(tree));
  // Cooldowns below -1 from a record count as ready.
  const uint32_t cloak = make(250);
  for (int32_t odd : {-5, INT32_MIN}) {
    record(cloak)->cooldown_ticks = odd;
    EXPECT_TRUE(use(cloak)) << odd;
    EXPECT_EQ(ticks(cloak), -1);
    // Switches the cloak off again, so the next value starts without a running buff. The cooldown
    // this leaves behind is overwritten at the top of the loop.
    EXPECT_TRUE(use(cloak));
  }
}

TEST_F(Ancients, TreeByteOutOfRangeFromAFileStartsNoCooldown) {
  const uint32_t id = make(267);
  uint8_t buffer[512] = {};
  // 364 is the size of the saved record. item_custom_data lies at its start, so the field's offset
  // can be used directly as an index into the buffer.
  ASSERT_EQ(item_save(buffer, unit_of(id)), 364);
  buffer[offsetof(item_custom_data, ancient_tree)] = 200;  // node 0 of the saved tree
  int32_t size = 0;
  ASSERT_TRUE(item_load(buffer, unit_of(id), &size));
  // Loading keeps the byte as it was saved, so the range check has to happen where the byte is
  // used as an index.
  EXPECT_EQ(record(id)->ancient_tree[0], 200);
  bool used = true;
  const std::string log = logged_asserts([&] { used = use(id); });
  EXPECT_NE(log.find("index < table size"), std::string::npos) << log;
  EXPECT_FALSE(used);
  EXPECT_EQ(ticks(id), 0);
  // The skill runs before the cooldown is looked up. The translocation has therefore happened
  // once, although the use reports false and the item stays ready.
  EXPECT_EQ(as.translocations, 1);
}

// ---- resets, pick-up and loading ----------------------------------------------------------------

TEST_F(Ancients, ResetPickUpAndLoadKeepOneBuff) {
  const uint32_t cloak = make(250);
  pcd->ancient_bar[0] = cloak;
  EXPECT_TRUE(use(cloak));
  // A copy picked up while the buff runs is marked active; one of another class is not.
  const uint32_t taken = make(250), cowl = make(251);
  // The buff of class 250 is running, so the new copy has to be marked active too. Otherwise it
  // could be used as if it were ready.
  item_if_pick_up_ancient_set_cooldown(taken);
  item_if_pick_up_ancient_set_cooldown(cowl);
  EXPECT_EQ(ticks(taken), -1);
  EXPECT_EQ(ticks(cowl), 0);
  // Saved active: the record keeps -1 and the buff loader brings the buff back without its item;
  // after the load exactly one buff runs, linked to the item, which is active again.
  uint8_t buffer[512] = {};
  ASSERT_EQ(item_save(buffer, unit_of(cloak)), 364);
  int32_t size = 0;
  ASSERT_TRUE(item_load(buffer, unit_of(cloak), &size));
  EXPECT_EQ(ticks(cloak), -1);
  // These two calls put the player in the state after a load: the buff is back, but it is linked
  // to no item, while the record still says active.
  unit_remove_all_buffdebuffs(player, true);
  unit_buffdebuff_add(player, 17, 0, invalid_id);
  EXPECT_EQ(buffs_of(17), 1);
  // Must tie the running buff to the active item again. Using the item here would switch it off,
  // and adding a second buff would give two.
  player_activate_buffdebuff_labels();
  EXPECT_EQ(ticks(cloak), -1);
  EXPECT_EQ(buffs_of(17), 1);
  EXPECT_EQ(unit_find_buffdebuff_item_id(player, 17), cloak);
  // A reset without all of an active ancient: buff gone, cooldown started on that item alone.
  do_ancient_reset(unit_of(cloak), false);
  EXPECT_EQ(buffs_of(17), 0);
  EXPECT_EQ(ticks(cloak), 300);
  // With false as the second argument the other copies are not touched, so this one keeps its
  // mark.
  EXPECT_EQ(ticks(taken), -1);
  record(cloak)->cooldown_ticks = 0;
  do_ancient_reset(unit_of(cloak), false);
  EXPECT_EQ(ticks(cloak), 0) << "a ready item is left alone";
}

// ---- ranks and trees ----------------------------------------------------------------------------

TEST_F(Ancients, RankingCostsGoldByTheRankTable) {
  // ranks is the number of ranks the items table allows, so the highest rank is ranks - 1. The
  // gold decides whether the next step can be paid.
  struct ranking_case {
    int32_t rank, ranks, gold;
    int32_t rank_after, gold_after;
  };
  // The step from rank 2 costs 50000, so 60000 leaves 10000. From rank 0 it costs 500: 499 buys
  // nothing, and exactly 500 is enough. Rank 4 of 5 and rank 8 of 9 are already the top, whatever
  // the gold.
  const ranking_case cases[] = {
      {2, 9, 60000, 3, 10000},   {0, 9, 499, 0, 499},       {0, 9, 500, 1, 0},          {7, 9, 500000, 8, 0},
      {8, 9, 999999, 8, 999999}, {4, 5, 999999, 4, 999999}, {8, 12, 999999, 8, 999999},  // a row with more ranks than
                                                                                         // the cost table: rank 8 stays
                                                                                         // the top
  };
  for (const ranking_case &c : cases) {
    row(600).ancient_ranks = c.ranks;
    const uint32_t id = make(600, c.rank);
    pcd->gold = c.gold;
    as.sounds.clear();
    // Set to 5 beforehand, so it shows that a purchase sets current_ancient_id to -1 and a refused
    // one leaves it alone.
    current_ancient_id = current_ancient_rank = 5;
    ancient_item_attempt_ranking(unit_of(id));
    EXPECT_EQ(unit_of(id)->stats.rank, c.rank_after) << c.rank << "/" << c.ranks;
    EXPECT_EQ(pcd->gold, c.gold_after) << c.rank << "/" << c.ranks;
    const bool ranked = c.rank_after != c.rank;
    EXPECT_EQ(as.sounds, ranked ? std::vector<uint32_t>{sound_rank} : std::vector<uint32_t>{});
    EXPECT_EQ(current_ancient_id, ranked ? -1 : 5);
  }
  int32_t gold = -1, orbs = -1;
  // The cost is that of the next step from the item's present rank, and the orbs come back as 0.
  ancient_item_get_rank_cost(unit_of(make(600, 2)), &gold, &orbs);
  EXPECT_EQ(gold, 50000);
  EXPECT_EQ(orbs, 0);
  // A rank out of range from a record: reported, nothing bought, nothing written.
  row(600).ancient_ranks = 9;
  const uint32_t bad = make(600, -3);
  pcd->gold = 999999;
  gold = orbs = -1;
  const std::string log = logged_asserts([&] {
    ancient_item_attempt_ranking(unit_of(bad));
    ancient_item_get_rank_cost(unit_of(make(600, 9)), &gold, &orbs);
  });
  EXPECT_NE(log.find("rank < max_ancient_ranks"), std::string::npos) << log;
  EXPECT_NE(log.find("index < table size"), std::string::npos) << log;
  EXPECT_EQ(unit_of(bad)->stats.rank, -3);
  EXPECT_EQ(pcd->gold, 999999);
  // The outputs are left alone when the rank lies outside the cost table, so callers must give
  // them a value first.
  EXPECT_EQ(gold, -1);
  // Without can_upgrade nothing is bought; a tree ancient opens its panel.
  const uint32_t fixed = make(600, 0, false);
  ancient_item_attempt_ranking(unit_of(fixed));
  EXPECT_EQ(unit_of(fixed)->stats.rank, 0);
  // A version other than 0 makes the class one with a tree. Ranking then opens the panel and takes
  // no gold.
  row(267).ancient_version = 1;
  const uint32_t tree = make(267);
  ancient_item_attempt_ranking(unit_of(tree));
  EXPECT_EQ(as.tree_panels, std::vector<unit *>{unit_of(tree)});
  EXPECT_EQ(pcd->gold, 999999);
}

TEST_F(Ancients, RankingAnActiveWispEndsItAtTheNewRanksCooldown) {
  // Both start at rank 1. The copy is not ranked itself, yet it must receive the cooldown of the
  // new rank 2.
  const uint32_t wisp = make(271, 1), copy = make(271, 1);
  pcd->ancient_bar[0] = wisp;
  pcd->inventory[9] = copy;
  EXPECT_TRUE(use(wisp));
  EXPECT_EQ(ticks(wisp), -1);
  EXPECT_EQ(buffs_of(29), 1);
  // Exactly the price of the step from rank 1, so the gold ends at 0.
  pcd->gold = 5000;
  ancient_item_attempt_ranking(unit_of(wisp));
  EXPECT_EQ(unit_of(wisp)->stats.rank, 2);
  EXPECT_EQ(pcd->gold, 0);
  EXPECT_EQ(buffs_of(29), 0);
  // 360 is the length listed for class 271 at rank 2 in the cooldown cases. Ranking up ends the
  // effect first, so no buff of the old rank keeps running.
  EXPECT_EQ(ticks(wisp), 360);
  EXPECT_EQ(ticks(copy), 360);
}

TEST_F(Ancients, TreeNodesCostOneGoldAndNeedAnOrb) {
  row(267).ancient_version = 1;
  const uint32_t id = make(267);
  pcd->gold = 1;
  item_ancient_purchase_tree_node(unit_of(id), 3);
  EXPECT_EQ(record(id)->ancient_tree[3], 0) << "no orb";
  EXPECT_EQ(pcd->gold, 1);
  pcd->orbs = 1;
  item_ancient_purchase_tree_node(unit_of(id), 3);
  EXPECT_EQ(record(id)->ancient_tree[3], 1);
  EXPECT_EQ(pcd->gold, 0);
  // The orb is a condition and not a price: it must be there, but it is not used up.
  EXPECT_EQ(pcd->orbs, 1);
  EXPECT_EQ(as.sounds, std::vector<uint32_t>{sound_rank});
  // Nodes outside the tree, a gold-ranked ancient: reported, nothing bought.
  pcd->gold = 10;
  // The tree has 16 nodes, 0 to 15. The values are one below, one above and the largest byte.
  for (int32_t node : {-1, 16, 255}) {
    const std::string log = logged_asserts([&] { item_ancient_purchase_tree_node(unit_of(id), node); });
    EXPECT_NE(log.find("node < max_ancient_tree_nodes"), std::string::npos) << node;
  }
  const uint32_t plain = make(600);
  const std::string log = logged_asserts([&] { item_ancient_purchase_tree_node(unit_of(plain), 0); });
  EXPECT_NE(log.find("ancient_version != 0"), std::string::npos) << log;
  record(id)->can_upgrade = 0;
  // An item that cannot be upgraded is passed over in silence, even with gold and an orb at hand.
  item_ancient_purchase_tree_node(unit_of(id), 3);
  EXPECT_EQ(pcd->gold, 10);
  EXPECT_EQ(record(id)->ancient_tree[3], 1);
  EXPECT_EQ(item_ancient_get_tree_rank_cost(unit_of(id), 15), 1);
}

TEST_F(Ancients, RespecRefundsRanksAndTreeAndRestartsTheCooldown) {
  struct respec_case {
    int32_t rank;
    int32_t tree_sum;
    bool refund;
    int32_t gold;
  };
  // Rank 3 returns what its three steps cost, 500 + 5000 + 50000 = 55500, and one gold for each of
  // the 7 tree points: 55507. The last row has the same item but no refund, so it is reset for
  // nothing.
  const respec_case cases[] = {{3, 7, true, 55507}, {0, 0, true, 0}, {8, 16, true, 1405516}, {3, 7, false, 0}};
  for (const respec_case &c : cases) {
    const uint32_t id = make(655, c.rank), copy = make(655);
    pcd->bank[5] = copy;
    // Spreads the points over the 16 nodes: 7 points fill nodes 0 to 6 with one each, and 16
    // points fill every node once.
    for (int32_t i = 0; i < c.tree_sum; i++) record(id)->ancient_tree[i % 16]++;
    pcd->gold = 0;
    item_attempt_ancient_respec(id, c.refund);
    EXPECT_EQ(pcd->gold, c.gold) << c.rank;
    EXPECT_EQ(unit_of(id)->stats.rank, 0);
    for (uint8_t b : record(id)->ancient_tree) EXPECT_EQ(b, 0);
    EXPECT_EQ(ticks(id), 600) << "the cooldown of rank 0";
    // The copy in the bank gets the restarted cooldown too, although nothing was refunded for it.
    EXPECT_EQ(ticks(copy), 600);
  }
  // Not upgradeable, not ancient, no item: left alone.
  const uint32_t fixed = make(655, 3, false);
  pcd->gold = 0;
  item_attempt_ancient_respec(fixed, true);
  EXPECT_EQ(unit_of(fixed)->stats.rank, 3);
  item_attempt_ancient_respec(invalid_id, true);
  item_attempt_ancient_respec(item_new(world_main, 700, 10, 10, 1, 0), true);
  EXPECT_EQ(pcd->gold, 0);
  // A rank past the table refunds only the tree.
  const uint32_t bad = make(655, 11);
  record(bad)->ancient_tree[2] = 4;
  const std::string log = logged_asserts([&] { item_attempt_ancient_respec(bad, true); });
  EXPECT_NE(log.find("rank < max_ancient_ranks"), std::string::npos) << log;
  // No cost can be summed for rank 11, so just the 4 tree points come back. The rank is set to 0
  // all the same.
  EXPECT_EQ(pcd->gold, 4);
  EXPECT_EQ(unit_of(bad)->stats.rank, 0);
}

}  // namespace
