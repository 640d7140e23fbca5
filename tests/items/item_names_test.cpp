// Item names and tooltips: the display name, the popup of an item in a container and in the world,
// the stat and detail lines, the buffer's limit and records whose ids are out of range. Every
// string row reads "{id}", so a line shows which texts it was built from; icons read "<code>".
#include <string>
#include <utility>
#include <vector>

#include "core/ec_controller.h"
#include "core/ec_game_hooks.h"
#include "core/ec_strings.h"
#include "environment/g_environment.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_names.h"
#include "items/g_items_tooltip.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_popup.h"

namespace {

using line = std::pair<std::string, uint32_t>;
using lines = std::vector<line>;

// Colours are 0xAARRGGBB, all fully opaque here.
constexpr uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u, red = 0xFFFF0000u, grey = 0xFF808080u;
constexpr uint32_t dark_grey = 0xFF404040u;
// Has to stay above the largest string id that the cases expect to read. The count itself serves
// as the first id past the table.
constexpr int32_t num_test_strings = 4400;
// This row and the one after it hold texts with # codes instead of their "{id}" form.
constexpr int32_t desc_codes = 700;  // "x#ny#yz"
constexpr int32_t plain_class = 31, potion_class = 616, crystal_class = 229, wand_class = 157;

// Reads by the stored length and writes characters of 128 and above as numbers, so an icon
// character 128 shows as "<128>" in the expected texts.
std::string text_of(const safestring &s) {
  std::string out;
  for (int32_t i = 0; i < s.length; i++) {
    const wchar16 ch = s.text[i];
    if (ch < 128)
      out += (char)ch;
    else
      out += "<" + std::to_string((int)ch) + ">";
  }
  return out;
}

// Pairs the text and colour of the lines counted by num_popup_lines; what lies beyond that count
// in the shared buffer is left over from earlier lists.
lines built() {
  lines out;
  for (int32_t i = 0; i < num_popup_lines; i++)
    out.emplace_back(text_of(popup_lines[i].text), popup_lines[i].popup_line_colour);
  return out;
}

// The lines after the first `from` (the name and the lines before the part a case looks at).
lines built_from(int32_t from) {
  // A start past the end is cut to the size, giving an empty list that fails a comparison instead
  // of an iterator out of range.
  lines all = built();
  return lines(all.begin() + (from < (int32_t)all.size() ? from : (int32_t)all.size()), all.end());
}

// Swaps the string table for one whose rows name themselves, and offers builders for a bare item
// and its lines. The popup lines live in globals shared by all cases, so helpers and cases reset
// the count before they build a part on its own.
struct ItemNames : ItemWorld {
  std::vector<string_definition_data> strings;
  string_definition_data *saved_strings = nullptr;
  int32_t saved_count = 0;

  void SetUp() override {
    // The base goes first because row() below needs the item table that it fills.
    ItemWorld::SetUp();
    strings.assign(num_test_strings, string_definition_data{});
    for (int32_t i = 0; i < num_test_strings; i++)
      safestring_create_from_char(&strings[i].string, ("{" + std::to_string(i) + "}").c_str());
    safestring_create_from_char(&strings[desc_codes].string, "x#ny#yz");
    safestring_create_from_char(&strings[desc_codes + 1].string, "a#qb#wc#");
    // The previous table is kept and put back in TearDown, since the strings vector dies with the
    // test object while the global pointer lives on.
    saved_strings = string_definitions;
    saved_count = num_string_definitions;
    string_definitions = strings.data();
    num_string_definitions = num_test_strings;
    // Class 616 has no special columns in the shared table, so it becomes a potion here.
    row(potion_class).potion_type = 1;
    row(wand_class).weapon_type = weapon_type_wand;
    num_popup_lines = 0;
  }
  void TearDown() override {
    string_definitions = saved_strings;
    num_string_definitions = saved_count;
    num_popup_lines = 0;
    ItemWorld::TearDown();
  }

  // An identified item of the class named "Thing": quality 0, no string ids, no stats.
  static unit *thing(int32_t item_class = plain_class) {
    // Whatever item_new chose for name, stats and ids is overwritten below, so a case shows only
    // what it sets itself.
    unit *u = unit_of(item_new(world_main, item_class, 10, 0, 1, 0));
    safestring_create_from_char(&u->name, "Thing");
    u->stats = unit_stats{};
    item_custom_data *icd = item_get_custom_data(u);
    icd->identified = 1;
    icd->item_quality = 0;
    icd->prefix_string_id = icd->suffix_string_id = icd->rare_string_id = -1;
    icd->unique_string_id = icd->delivery_string_id = icd->unidentified_string_id = -1;
    icd->affix_description_id = -1;
    for (int32_t &e : icd->enchant_id) e = -1;
    // Empty sockets need invalid_id, as 0 is the id of a real unit.
    for (uint32_t &c : icd->crystal_ids) c = invalid_id;
    icd->num_crystal_slots = 0;
    icd->slot_shape = 0;
    return u;
  }
  static std::string name_of(unit *u) {
    safestring s;
    fill_name_string(u, &s);
    return text_of(s);
  }
  // The stat lines of an item alone.
  static lines stats_of(unit *u) {
    // Without the reset the stat lines would be appended to those of an earlier build.
    num_popup_lines = 0;
    popup_item_stats(u, white, 10);
    return built();
  }
};

// Checks which id wins when several are set, in the order unidentified, unique, rare, then suffix
// and prefix, and last delivery. Most rows carry lower-ranked ids as well, to show that these are
// passed over: the rare rows ignore suffix 9 and delivery 10.
TEST_F(ItemNames, DisplayNameFollowsTheStringIdsOfTheRecord) {
  struct name_case {
    const char *what;
    int32_t unidentified, unique, rare, prefix, suffix, delivery;
    const char *name;
  };
  // The blank after the prefix is written even when there is no prefix, which is why the rare and
  // suffix forms can start with one. {930} is the text that joins the name to the suffix.
  const name_case cases[] = {
      {"unidentified first", 5, 6, 7, 8, 9, 10, "{5}"},
      {"unique alone", -1, 6, 7, 8, 9, 10, "{6}"},
      {"rare with prefix", -1, -1, 7, 8, 9, 10, "{8} {7}"},
      {"rare without prefix starts with a blank", -1, -1, 7, -1, 9, 10, " {7}"},
      {"suffix", -1, -1, -1, 8, 9, 10, "{8} Thing{930}{9}"},
      {"suffix without prefix", -1, -1, -1, -1, 9, 10, " Thing{930}{9}"},
      {"prefix", -1, -1, -1, 8, -1, 10, "{8} Thing"},
      {"delivery", -1, -1, -1, -1, -1, 10, "{10} Thing"},
      {"the unit's name alone", -1, -1, -1, -1, -1, -1, "Thing"},
  };
  for (const name_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *u = thing();
    item_custom_data *icd = item_get_custom_data(u);
    icd->unidentified_string_id = c.unidentified;
    icd->unique_string_id = c.unique;
    icd->rare_string_id = c.rare;
    icd->prefix_string_id = c.prefix;
    icd->suffix_string_id = c.suffix;
    icd->delivery_string_id = c.delivery;
    // Clears the draw count after the item is made, so the zero expected below covers building the
    // name alone.
    script({});
    EXPECT_EQ(name_of(u), c.name);
    // The name comes back in the shared scratch_string, so a caller has to use it before something
    // else writes there.
    const safestring *scratch = item_get_name(u->id);
    ASSERT_EQ(scratch, &scratch_string);
    EXPECT_EQ(text_of(*scratch), c.name);
    EXPECT_EQ(services.draws, 0);
  }
}

TEST_F(ItemNames, WorkedExamplesOfTheDetailLines) {
  struct detail_case {
    const char *what;
    void (*build)(ItemNames &);
    lines expected;
  };
  // Cooldowns count 60 steps to the second: 30 steps give 0.5, and 59 give 0.98, rounded to 1.0.
  // Whole seconds and minutes are cut, so 3599 steps (59.98 s) read 59s, and 216000 / 3600 gives
  // 60m. Prices are worked out per piece and raised to at least 1: 5 % of 10 is 0.5, taken as 1,
  // and three pieces make 3. {1118} follows the price for three pieces but not for one.
  const detail_case cases[] = {
      {"cooldown 30 steps", [](ItemNames &) { popup_add_cooldown(30); }, {{"{646}0.5{647}", grey}}},
      {"cooldown 59 steps", [](ItemNames &) { popup_add_cooldown(59); }, {{"{646}1.0{647}", grey}}},
      {"cooldown 120 steps", [](ItemNames &) { popup_add_cooldown(120); }, {{"{646}2s", grey}}},
      {"cooldown 3599 steps", [](ItemNames &) { popup_add_cooldown(3599); }, {{"{646}59s", grey}}},
      {"cooldown 216000 steps", [](ItemNames &) { popup_add_cooldown(216000); }, {{"{646}60m", grey}}},
      {"price 10 at 5 % for 3",
       [](ItemNames &) { popup_add_price(plain_class, 10, false, 3, 5); },
       {{"", 0}, {"{1109}3<128>{1118}", white}}},
      {"price 1000 at 5 % for 1",
       [](ItemNames &) { popup_add_price(plain_class, 1000, false, 1, 5); },
       {{"", 0}, {"{1109}50<128>", white}}},
      {"unsellable", [](ItemNames &) { popup_add_price(plain_class, 10, true, 3, 5); }, {{"", 0}, {"{1111}", red}}},
      {"no price, may be trashed",
       [](ItemNames &t) {
         // The column only picks the text shown when there is no price: {1110} in yellow if it is
         // set, {2757} in red if not.
         t.row(plain_class).can_trash = 1;
         popup_add_price(plain_class, 0, false, 1, 5);
       },
       {{"", 0}, {"{1110}", yellow}}},
      {"no price, kept",
       [](ItemNames &t) {
         t.row(plain_class).can_trash = 0;
         // A share of 0 % counts as no price, while 5 % of the same 10 was still raised to 1.
         popup_add_price(plain_class, 10, false, 1, 0);
       },
       {{"", 0}, {"{2757}", red}}},
      {"description codes",
       [](ItemNames &t) {
         // #n starts a new line and #y turns the line yellow. The y and z around the second code
         // stay one line, and the colour covers all of it, including the y before the code.
         t.row(plain_class).desc_string = desc_codes;
         popup_add_item_description(plain_class, false, grey);
       },
       {{"x", grey}, {"yz", yellow}}},
      {"other codes dropped, a last # kept, blank after",
       [](ItemNames &t) {
         // In "a#qb#wc#" the unknown #q vanishes, #w turns the line white in place of the grey
         // passed in, and the # with nothing after it stays as text.
         t.row(plain_class).desc_string = desc_codes + 1;
         popup_add_item_description(plain_class, true, grey);
       },
       {{"abc#", white}, {"", 0}}},
      {"quality lines",
       [](ItemNames &) {
         // Quality 16 lies past the last named one and still adds a line, empty and grey.
         for (int32_t q : {1, 7, 9, 10, 15, 16}) popup_add_item_quality(q);
       },
       {{"{349}", grey},
        {"{354}", grey},
        {"{4154}", grey},
        {"{4164}", 0xFF024ACAu},
        {"{4180}", 0xFFE87A17u},
        {"", grey}}},
      {"crystal shards", [](ItemNames &) { popup_add_crystal_shards(7); }, {{"", 0}, {"{641}7<129>", yellow}}},
  };
  for (const detail_case &c : cases) {
    SCOPED_TRACE(c.what);
    num_popup_lines = 0;
    for (popup_line_data &l : popup_lines) l.popup_line_colour = 0;  // a blank keeps the slot's colour
    script({});
    // The case gets the fixture itself, so it can change table rows before it builds its lines.
    c.build(*this);
    EXPECT_EQ(built(), c.expected);
    EXPECT_EQ(services.draws, 0);
  }
}

// A controller in use: a gamepad present and the current player driving with it.
struct with_controller {
  // The members copy the current globals before the constructor body changes them, so the
  // destructor can restore them even when a failed assertion leaves the scope early.
  SDL_GameController *pad = main_gamepad;
  bool connected = controller_is_connected;
  bool (*uses)() = game_hooks.current_player_uses_controller;
  int32_t glyphs = controller_glyph_set;
  explicit with_controller(int32_t glyph_set) {
    static int fake_pad;
    main_gamepad = reinterpret_cast<SDL_GameController *>(&fake_pad);  // only tested for null
    controller_is_connected = true;
    game_hooks.current_player_uses_controller = [] { return true; };
    controller_glyph_set = glyph_set;
  }
  ~with_controller() {
    main_gamepad = pad;
    controller_is_connected = connected;
    game_hooks.current_player_uses_controller = uses;
    controller_glyph_set = glyphs;
  }
};

// The item has armour 3, yet no stat line appears: the list is name, red line and hint. The hint
// text depends on the short form and its button icon on the glyph set.
TEST_F(ItemNames, WithTheControllerAnUnidentifiedItemEndsWithTheHintLine) {
  unit *u = thing();
  item_custom_data *icd = item_get_custom_data(u);
  icd->identified = 0;
  u->stats.armor = 3;
  struct hint_case {
    int32_t glyph_set;
    bool short_form;
    const char *hint;
  };
  const hint_case cases[] = {{1, false, "{3753}<137>"}, {2, false, "{3753}<133>"}, {2, true, "{3776}<133>"}};
  for (const hint_case &c : cases) {
    SCOPED_TRACE(c.hint);
    // Lives for one pass of the loop, so each case starts from the globals as they were before the
    // test.
    with_controller pad(c.glyph_set);
    // Returns true here, while the same kind of item without a controller returns false.
    // item_popup also starts its own list, since lines left from the previous pass do not show up.
    EXPECT_TRUE(item_popup(u, c.short_form));
    EXPECT_EQ(built(), (lines{{"Thing", white}, {"{568}", red}, {c.hint, yellow}}));
    num_popup_lines = 0;
    popup_add_crystal_shards(7);
    // Skips the blank line that the shard text puts in front of itself.
    EXPECT_EQ(built_from(1),
              (lines{{c.glyph_set == 1 ? "{3735}<158>+<138>{3736}7<129>" : "{3735}<158>+<134>{3736}7<129>", yellow}}));
  }
}

TEST_F(ItemNames, HealthPotionAmountFollowsTheSurvivalPerks) {
  struct potion_case {
    uint32_t perks;
    const char *amount_line;
  };
  // The base amount is 9800. Bit 0x40 adds a tenth, giving 10780, and bit 0x80 a quarter, giving
  // 12250. With both set only the larger applies; they do not add up.
  const potion_case cases[] = {
      {0x80, "{2117}12250{2118}"}, {0xC0, "{2117}12250{2118}"}, {0x40, "{2117}10780{2118}"}, {0, "{2117}9800{2118}"}};
  for (const potion_case &c : cases) {
    SCOPED_TRACE(c.perks);
    // The potion perks are read from page 3, so the other pages stay 0.
    services.survival_flags[3] = c.perks;
    unit *u = thing(potion_class);
    script({});
    item_popup(u, false);
    const lines all = built();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[2], line(c.amount_line, white));
    EXPECT_EQ(all[4], line("{134}", yellow));  // the use hint of the keyboard
    EXPECT_EQ(services.draws, 0);
  }
}

TEST_F(ItemNames, StatListOrderSignsAndEnchantmentMarks) {
  struct stat_case {
    const char *what;
    void (*set)(unit *, item_custom_data *);
    lines expected;
  };
  // Attack power is listed whenever it is not zero, so -5 shows, while vitality has to be
  // positive. Enchantment marks go in front of the stat's own text. In the bit 31 case three flag
  // bits give four lines, and {619} appears there without 0x80 being set.
  const stat_case cases[] = {
      {"attack power -5 is listed",
       [](unit *u, item_custom_data *) { u->stats.attack_power = -5; },
       {{"{286}{246}-5", white}}},
      {"vitality -5 is not", [](unit *u, item_custom_data *) { u->stats.vitality = -5; }, {}},
      {"kind 36 marks the 0x80 flag",
       [](unit *u, item_custom_data *icd) {
         // {619} is the text of this flag, and kind 36 puts {4294} before it. The kind sits in
         // slot 2 here, so the slots after the first are searched too.
         u->stats.attribute_flags = 0x80;
         icd->enchant_id[2] = 36;
       },
       {{"{4294}{619}", white}}},
      {"the 0x80 flag without kind 36",
       [](unit *u, item_custom_data *) { u->stats.attribute_flags = 0x80; },
       {{"{619}", white}}},
      {"a kind of the attack group marks attack power",
       [](unit *u, item_custom_data *icd) {
         // Kind 9 brings a different mark, {4293}, and it lands on the attack power line.
         u->stats.attack_power = 4;
         icd->enchant_id[0] = 9;
       },
       {{"{4293}{286}{246}4", white}}},
      {"enchant ids out of range mark nothing",
       [](unit *u, item_custom_data *icd) {
         u->stats.attack_power = 4;
         u->stats.attribute_flags = 0x80;
         // Values above, below and far beyond the known kinds: both stats keep their lines without
         // a mark.
         icd->enchant_id[0] = 40;
         icd->enchant_id[1] = -7;
         icd->enchant_id[2] = 0x7FFFFFFF;
       },
       {{"{286}{246}4", white}, {"{619}", white}}},
      {"bit 31 gives two lines, in word order",
       [](unit *u, item_custom_data *) { u->stats.attribute_flags = 0x80000000u | 0x20u | 0x100000u; },
       {{"{319}", white}, {"{613}", white}, {"{619}", white}, {"{604}", white}}},
      {"value, percent, scaled and resistance forms",
       [](unit *u, item_custom_data *) {
         // Each field has its own form. Resistance 3 takes its element name from {345}, steal is
         // kept in tenths (15 reads 1.5), and recharge speed is in steps of a 60th of a second (30
         // reads 0.50s).
         u->stats.hit_points = 30;
         u->stats.resistances[3] = 4;
         u->stats.resistances[0] = 9;  // never listed
         u->stats.ele_damage[2] = 6;
         u->stats.armor_scaled = 5;  // level 10: max(1, 0) shown
         u->stats.hit_points_crit_steal = 15;
         u->stats.recharge_speed = 30;
         u->stats.gold_find = 12;
       },
       {{"{288}{246}30", white},
        {"{295} {345}{246}4", white},
        {"{1314}{246}6%", white},
        {"{287}{949}1{950}5)", white},
        {"{305}1.5{320}", white},
        {"{2221}{246}0.50s", white},
        {"{310}{246}12%", white}}},
      {"weapon flags exactly one kind; the ancient-affix lines are violet",
       [](unit *u, item_custom_data *) {
         // A single bit finds its text. Two bits together, such as 0x30000 in the next test, match
         // no kind and give no line.
         u->stats.weapon_flags = 0x40000;
         u->stats.bard_flags = 0x6;
       },
       {{"{1652}", white}, {"{4136}", 0xFFC30BECu}, {"{4247}", 0xFFC30BECu}}},
      {"the affix description comes last",
       [](unit *u, item_custom_data *icd) {
         // Luck is listed first although the description is stored in the item record and not in
         // the stats.
         u->stats.luck_rating = 2;
         icd->affix_description_id = 77;
       },
       {{"{1312}{246}2", white}, {"{77}", white}}},
  };
  for (const stat_case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new item per case keeps the stats of one case out of the next.
    unit *u = thing();
    c.set(u, item_get_custom_data(u));
    script({});
    EXPECT_EQ(stats_of(u), c.expected);
    EXPECT_EQ(services.draws, 0);
  }
}

// The answer depends on the stats holding something, not on the number of lines added: one line
// with empty stats gives false, and the same single line with weapon flags set gives true.
TEST_F(ItemNames, StatListAnswersWhetherAStatWasListed) {
  unit *u = thing();
  item_custom_data *icd = item_get_custom_data(u);
  icd->affix_description_id = 77;
  num_popup_lines = 0;
  EXPECT_FALSE(popup_item_stats(u, white, 10));  // the affix line alone is no stat
  u->stats.weapon_flags = 0x30000;               // no line, but content
  num_popup_lines = 0;
  EXPECT_TRUE(popup_item_stats(u, white, 10));
  EXPECT_EQ(built(), (lines{{"{77}", white}}));
}

// Attack power and armour are set to show that they stay hidden. The quality is not hidden: the
// name line still takes the colour of a unique.
TEST_F(ItemNames, UnidentifiedItemShowsOnlyItsNameAndTheRedLine) {
  unit *u = thing();
  item_custom_data *icd = item_get_custom_data(u);
  icd->identified = 0;
  icd->unidentified_string_id = 1419;
  icd->item_quality = item_quality_unique;
  u->stats.attack_power = 12;
  u->stats.armor = 3;
  script({});
  EXPECT_FALSE(item_popup(u, false));
  EXPECT_EQ(built(), (lines{{"{1419}", get_quality_color(plain_class, icd)}, {"{568}", red}}));
  EXPECT_EQ(popup_hint_added, 1);
  EXPECT_EQ(services.draws, 0);
  // The container popup commits it centred (an unidentified item counts as described).
  item_fill_popup(u->id, false, false, true);
  // Two lines, not four: the container popup starts its list again instead of adding to the one
  // built above.
  EXPECT_EQ(popup_buffers[0].num_lines, 2);
  EXPECT_EQ(popup_buffers[0].popup_centred, 1);
  EXPECT_EQ(popup_buffers[0].popup_follow_cursor, 1);
}

TEST_F(ItemNames, RareWeaponPopupFromNameToStats) {
  unit *u = thing(wand_class);
  item_custom_data *icd = item_get_custom_data(u);
  icd->item_quality = item_quality_rare;
  icd->rare_string_id = 7;
  icd->delivery_string_id = -1;
  icd->wand_charges = 100;
  icd->wand_recharge_ticks = 30;
  u->stats.min_damage = 3;
  u->stats.max_damage = 7;
  u->stats.damage_type = 2;
  u->stats.intelligence = 4;
  // The player has to be able to wield wands, or a red line stands where the damage block would
  // start.
  services.weapon_flags = weapon_type_wand;
  player_get_pcd(player)->max_mana = 40;
  // 15 steps at 60 to the second are the 0.25s in the expected list.
  player->stats.recharge_speed = 20;  // 30 - 20 = 10 steps, taken as 15
  const uint32_t colour = get_quality_color(wand_class, icd);
  for (popup_line_data &l : popup_lines) l.popup_line_colour = 0;
  script({});
  EXPECT_TRUE(item_popup(u, false));
  EXPECT_EQ(built(), (lines{{" {7}", colour},
                            {"{359{361}", grey},  // without a delivery the quality text loses its last character
                            {"", 0},
                            {"{297}{246}(3-7)", colour},
                            {"{296}{246}{344}", colour},
                            {"{366}40/40", colour},  // more charges stored than the player's mana
                            {"{367}0.25s", colour},
                            {"", 0},
                            {"{291}{246}4", colour}}));
  // Below the maximum of 40 the stored charges are shown as they are.
  icd->wand_charges = 12;
  item_popup(u, false);
  EXPECT_EQ(built()[5], line("{366}12/40", colour));
  // The value lacks the wand bit, so {3630} takes index 2, right after the name and quality lines.
  services.weapon_flags = 4;  // a class that cannot wield wands
  item_popup(u, false);
  EXPECT_EQ(built()[2], line("{3630}", red));
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemNames, SetBonusLinesLightByThePlayersOwnSet) {
  unit *u = thing();
  // Both set fields are filled on the item but only aspire_set on the player. The two lit lines
  // therefore show that aspire_set was chosen over regen_set.
  u->stats.regen_set = 1;
  u->stats.aspire_set = 1;  // the first set field in order wins
  player->stats.aspire_set = 4;
  num_popup_lines = 0;
  popup_add_set_bonus(u);
  // The first line is skipped. A count of 4 lights the first two bonuses and leaves the third
  // dark.
  EXPECT_EQ(built_from(1), (lines{{"{876}", yellow}, {"{877}", yellow}, {"{878}", dark_grey}}));
}

TEST_F(ItemNames, SeedSeasonsAreListedInOrderAndColouredByTheCurrentSeason) {
  unit *u = thing(55);
  // 0xB is binary 1011. Season n adds text 1715 + n, so {1715}, {1716} and {1718} appear and
  // {1717} for season 2 does not.
  row(55).season_flags = 0xB;  // seasons 0, 1 and 3
  // Season 2 is not among the item's seasons, so the line is red; season 3 below is, and turns it
  // white.
  current_season = 2;
  num_popup_lines = 0;
  popup_add_seed_season(u);
  EXPECT_EQ(built()[0], line("{1714}{1715}{1719}{1716}{1718}{1720}", red));
  current_season = 3;
  num_popup_lines = 0;
  popup_add_seed_season(u);
  EXPECT_EQ(built()[0].second, white);
}

// Ranks count from 0 in the data and from 1 on screen, so rank 1 of 5 reads 2. The description is
// desc_string plus the displayed number: 800 + 2 gives {802}. The shown rank has one colour when
// it equals the item's rank, a darker one above it and grey below it, and only the equal one gets
// {2144}.
TEST_F(ItemNames, AncientRankLinesColourTheRankShownAgainstTheItemsRank) {
  constexpr int32_t ancient_class = 600;
  row(ancient_class).ancient_ranks = 5;
  row(ancient_class).desc_string = 800;
  unit *u = thing(ancient_class);
  item_get_custom_data(u)->can_upgrade = 1;
  u->stats.rank = 1;
  struct rank_case {
    int32_t shown;
    const char *rank_line, *description;
    uint32_t colour;
  };
  const rank_case cases[] = {{1, "{645}2{1108}5{2144}", "{802}", 0xFF00FFFFu},
                             {2, "{645}3{1108}5", "{803}", 0xFF00A0A0u},
                             {0, "{645}1{1108}5", "{801}", grey}};
  for (const rank_case &c : cases) {
    SCOPED_TRACE(c.shown);
    // The rank to show comes from this global, not from the item, so a player can look through
    // ranks that the item does not have.
    current_ancient_rank = c.shown;
    num_popup_lines = 0;
    for (popup_line_data &l : popup_lines) l.popup_line_colour = 0;
    item_popup_ancient_ranks(u, u->stats.rank);
    EXPECT_EQ(built(), (lines{{"_", white},
                              {"", 0xFF000000u},
                              {c.rank_line, c.colour},
                              {c.description, c.colour},
                              {"", 0xFF000000u},
                              {"{2142}", yellow},
                              {"", 0},
                              {"_", white}}));
  }
  // Put back to -1 because the global outlives the test.
  current_ancient_rank = -1;
}

TEST_F(ItemNames, CraftedResultLinesOfAWeaponAnArmourAndARing) {
  // 100 x 3 / 50 gives 6 and 200 x 3 / 50 gives 12. The 2.00 comes from the table's attack rate of
  // 30 steps, at 60 steps to the second.
  row(420).min_damage = 100;
  row(420).max_damage = 200;  // x 3 / 50 for a weapon
  num_popup_lines = 0;
  item_class_set_crafted_popup(420);
  EXPECT_EQ(built(), (lines{{"{297}{246}6-12", white}, {"{298}{246}2.00{322}", white}}));
  num_popup_lines = 0;
  item_class_set_crafted_popup(116);  // item level 6, slot 2: a share of 0.414
  EXPECT_EQ(built(), (lines{{"{287}{246}25", white}, {"{288}{246}149", white}}));
  // The # codes stay in the text here: this path copies the string as it is, unlike
  // popup_add_item_description, which splits and colours it.
  row(205).desc_string = desc_codes;  // a ring: its description as one line, after a blank
  num_popup_lines = 0;
  for (popup_line_data &l : popup_lines) l.popup_line_colour = 0;
  item_class_set_crafted_popup(205);
  EXPECT_EQ(built(), (lines{{"", 0}, {"x#ny#yz", yellow}}));
}

TEST_F(ItemNames, WorldPopupOfAPileAndOfAnItem) {
  unit *gold = thing(item_type_gold);
  item_get_custom_data(gold)->gold = 250;
  // The second argument decides whether the popup is centred; in neither call does it follow the
  // cursor when set from the world.
  item_set_world_popup(gold, true);
  EXPECT_EQ(built(), (lines{{"250<128>", white}, {"{113}", white}}));
  EXPECT_EQ(popup_buffers[0].popup_centred, 1);
  EXPECT_EQ(popup_buffers[0].popup_follow_cursor, 0);
  unit *u = thing();
  // Adds the red {115} line below the pick-up hint.
  row(plain_class).auto_pickup = 1;
  item_set_world_popup(u, false);
  EXPECT_EQ(built(), (lines{{"Thing", white}, {"{112}", white}, {"{115}", red}}));
  EXPECT_EQ(popup_buffers[0].popup_centred, 0);
}

TEST_F(ItemNames, CursorTestsUseTheBoxBordersIncluded) {
  unit *u = thing();
  u->aabb = box{10.0f, 20.0f, 11.0f, 21.0f};
  // The first box shares just the corner point (11, 21) with the item and still counts. The second
  // starts 0.01 to the right of it and ends above it.
  const box touching{11.0f, 21.0f, 12.0f, 22.0f}, apart{11.01f, 18.0f, 12.0f, 19.0f};
  EXPECT_TRUE(item_test_box_selected(u, &touching));
  EXPECT_FALSE(item_test_box_selected(u, &apart));
  const vector2d corner{11.0f, 21.0f};
  // The point test requires an item lying in a world. Without the flag it reports that and answers
  // false, though the corner is on the border.
  const std::string log = logged_asserts([&] { EXPECT_FALSE(item_test_selected(u, &corner)); });
  EXPECT_NE(log.find("in_world"), std::string::npos);  // not lying in a world
  item_get_custom_data(u)->in_world = 1;
  EXPECT_TRUE(item_test_selected(u, &corner));
  const vector2d outside{11.5f, 20.5f};
  EXPECT_FALSE(item_test_selected(u, &outside));
}

// An item with four sockets of crystals carrying many stats needs more than 64 lines.
TEST_F(ItemNames, TooltipStopsAtTheBuffersLastLineWithOneReport) {
  unit *u = thing();
  item_custom_data *icd = item_get_custom_data(u);
  icd->num_crystal_slots = 4;
  icd->slot_shape = 1;
  for (int32_t i = 0; i < 4; i++) {
    unit *crystal = thing(crystal_class);
    // Each crystal carries eight values and eleven flag bits, 19 in all, so four crystals bring 76
    // against a buffer of 64 lines.
    crystal->stats.attack_power = crystal->stats.vitality = crystal->stats.armor = crystal->stats.speed = 2;
    crystal->stats.hit_points = crystal->stats.mana = crystal->stats.luck_rating = crystal->stats.gold_find = 3;
    crystal->stats.trigger_flags = 0x1F;
    crystal->stats.bard_flags = crystal->stats.cleric_flags = 0x7;
    icd->crystal_ids[i] = crystal->id;
  }
  script({});
  const std::string log = logged_asserts([&] { item_fill_popup(u->id, false, false, true); });
  EXPECT_EQ(num_popup_lines, max_popup_lines);
  EXPECT_EQ(popup_buffers[0].num_lines, max_popup_lines);
  size_t reports = 0;
  // Counts each report in the log. Many lines are dropped, but only the first one that does not
  // fit may report.
  for (size_t at = log.find("ASSERT("); at != std::string::npos; at = log.find("ASSERT(", at + 1)) reports++;
  EXPECT_EQ(reports, 1u) << log;
  EXPECT_NE(log.find("num_popup_lines < max_popup_lines"), std::string::npos);
  EXPECT_EQ(services.draws, 0);
}

TEST_F(ItemNames, RecordsOutOfRangeAreReportedAndShowNothing) {
  struct bad_case {
    const char *what;
    void (*set)(ItemNames &, unit *, item_custom_data *);
    void (*build)(unit *);
    lines expected;
  };
  // Each case spoils one record, builds one part of the popup and lists the lines that must still
  // come out. The other lines of that part have to survive the bad value.
  const bad_case cases[] = {
      {"name ids past the string table",
       [](ItemNames &, unit *, item_custom_data *icd) {
         // Past the 4400 rows the rare text is empty, and the negative prefix counts as none. What
         // remains is the blank written between them.
         icd->rare_string_id = 50000;
         icd->prefix_string_id = -9;
       },
       [](unit *u) {
         safestring s;
         fill_name_string(u, &s);
         popup_add_text(&s, white);
       },
       {{" ", white}}},
      {"affix description past the table",
       [](ItemNames &, unit *u, item_custom_data *icd) {
         // The mana line shows that the list itself still works when the description id, the first
         // one past the last row, is refused.
         u->stats.mana = 1;
         icd->affix_description_id = num_test_strings;
       },
       [](unit *u) { popup_item_stats(u, white, 10); },
       {{"{289}{246}1", white}}},
      {"damage type past the table",
       [](ItemNames &, unit *u, item_custom_data *) {
         u->stats.min_damage = u->stats.max_damage = 1;
         // Close to the top of the 32-bit range: adding 16 or more would overflow, so the bound
         // has to be tested before a text offset is added. The damage type line stays, with an
         // empty name.
         u->stats.damage_type = 0x7FFFFFF0;
       },
       [](unit *u) { item_popup(u, false); },
       {{"Thing", white}, {"", 0}, {"{297}{246}(1-1)", white}, {"{296}{246}", white}}},
      {"more sockets than an item has",
       [](ItemNames &, unit *, item_custom_data *icd) {
         // Nine sockets do not give nine entries. The three empty ones that are read give {640},
         // and id 16000 adds no crystal text, only blanks.
         icd->num_crystal_slots = 9;
         icd->crystal_ids[0] = 16000;  // no item there
       },
       [](unit *u) { popup_add_crystal_description(u, item_get_custom_data(u), 10, false); },
       {{"", 0}, {"", 0}, {"{640}", grey}, {"", 0}, {"{640}", grey}, {"", 0}, {"{640}", grey}}},
      {"negative sockets",
       [](ItemNames &, unit *, item_custom_data *icd) { icd->num_crystal_slots = -3; },
       [](unit *u) { popup_add_crystal_description(u, item_get_custom_data(u), 10, false); },
       {}},
      {"weapon delivery of a quality out of range",
       [](ItemNames &, unit *, item_custom_data *icd) { icd->item_quality = 40; },
       [](unit *u) { popup_add_weapon_delivery(item_get_custom_data(u), weapon_type_wand); },
       {}},
      {"ancient rank out of range",
       [](ItemNames &t, unit *u, item_custom_data *icd) {
         // With three ranks the valid values are 0..2. Rank 7 shows nothing at all, not even the
         // frame lines.
         t.row(plain_class).ancient_ranks = 3;
         icd->can_upgrade = 1;
         u->stats.rank = 7;
         current_ancient_rank = 7;
       },
       [](unit *u) { item_popup_ancient_ranks(u, u->stats.rank); },
       {}},
      {"shown rank out of range",
       [](ItemNames &t, unit *u, item_custom_data *icd) {
         t.row(plain_class).ancient_ranks = 3;
         icd->can_upgrade = 1;
         u->stats.rank = 1;
         // Here the item's own rank is valid and only the rank to show is not, which also gives an
         // empty list.
         current_ancient_rank = -2;
       },
       [](unit *u) { item_popup_ancient_ranks(u, u->stats.rank); },
       {}},
      {"quality out of range names white",
       [](ItemNames &, unit *, item_custom_data *icd) { icd->item_quality = -4; },
       [](unit *u) {
         safestring s;
         fill_name_string(u, &s);
         // The colour lookup answers white for quality -4, and the name is built as usual.
         popup_add_text(&s, get_quality_color(plain_class, item_get_custom_data(u)));
       },
       {{"Thing", white}}},
      {"negative cooldown",
       [](ItemNames &, unit *, item_custom_data *) {},
       [](unit *) { popup_add_cooldown(-30); },
       {{"{646}-0.5{647}", grey}}},
  };
  for (const bad_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *u = thing();
    c.set(*this, u, item_get_custom_data(u));
    // Reset after the item is spoiled and before the build, so only the lines of this case are
    // compared.
    num_popup_lines = 0;
    for (popup_line_data &l : popup_lines) l.popup_line_colour = 0;
    // Captures the reports made during the build. The returned log is not looked at; only the
    // lines decide the case.
    logged_asserts([&] { c.build(u); });
    EXPECT_EQ(built(), c.expected);
  }
  // Two cases leave 7 and -2 in this global, which other tests would then read.
  current_ancient_rank = -1;
}

TEST_F(ItemNames, ContainerPopupOfABadIdCommitsNothing) {
  // Cleared first, so that a commit for the missing item would be visible as a change.
  popup_buffers[0].popup_active = 0;
  const std::string log = logged_asserts([] { item_fill_popup(16000, false, false, true); });
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(popup_buffers[0].popup_active, 0);
  // For an id without a unit the result is a null pointer, not an empty string, so callers have to
  // test it.
  EXPECT_EQ(item_get_name(invalid_id), nullptr);
}

}  // namespace
