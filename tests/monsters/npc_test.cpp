// Town NPCs: the spawn limit and its one draw, facing across the wrap, the invasion, the record
// round trip and the upgrades of older records.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_draw.h"
#include "monsters/g_npcs_popup.h"
#include "monsters/g_npcs_save.h"
#include "monsters/g_npcs_step.h"
#include "monsters/monster_fixture.h"
#include "player/g_player_clock.h"
#include "support/assert_log.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

namespace {

// The fixture shared by the town NPC tests: the NPC image is set up and invaders_left is zeroed
// before a test, and the NPCs are freed before the base world goes down. The tests spawn through
// npc_spawn, change the unit or its custom data directly, then run a step, a save, a load or a
// draw and read the result back.
struct Npcs : MonsterWorld {
  void SetUp() override {
    MonsterWorld::SetUp();
    npcs_image_init();
    // A nonzero count makes npc_spawn hide the town vendors, so a count left by another test would
    // change what a plain spawn gives.
    invaders_left = 0;
  }
  void TearDown() override {
    npcs_free();
    MonsterWorld::TearDown();
  }
  // A refused spawn comes back as nullptr instead of going through unit_from_id, so a test can
  // assert on the pointer.
  static unit *spawn(int32_t npc_class, float x = 50.5f, float y = fixture_ground_y) {
    const vector2d p{x, y};
    const uint32_t id = npc_spawn(world_main, &p, npc_class);
    return id == invalid_id ? nullptr : unit_from_id(id);
  }
  // The view is over the unit's own custom_data bytes, not a copy: writes through it change the
  // NPC, and it makes sense for NPC units only.
  static npc_custom_data *ncd(unit *npc) { return reinterpret_cast<npc_custom_data *>(npc->custom_data); }
};

TEST_F(Npcs, the_65th_spawn_is_refused_silently_without_a_draw) {
  // Fills the list to max_npcs, one NPC per tile from x 10.5 to 73.5, so the next spawn is the
  // first over the limit.
  for (int32_t i = 0; i < max_npcs; i++) ASSERT_NE(spawn(15, 10.5f + (float)i), nullptr) << i;
  EXPECT_EQ(num_npcs, 64);
  uint32_t id = 0;
  // The log and the draw count are taken around the same call, so the refusal is shown to raise no
  // assert and to use up no random number.
  std::string log = logged_asserts([&] {
    EXPECT_EQ(draws_of([&] {
                const vector2d p{5.5f, fixture_ground_y};
                id = npc_spawn(world_main, &p, 15);
              }),
              0);
  });
  EXPECT_EQ(id, invalid_id);
  EXPECT_EQ(log, "");
}

TEST_F(Npcs, a_spawn_draws_its_facing_once) {
  // The predicate names the draw wanted: a remainder below 50 after % 100 faces right (1.0), 50 or
  // more faces left (-1.0).
  script({[](int d) { return d % 100 < 50; }});
  unit *right = nullptr;
  EXPECT_EQ(draws_of([&] { right = spawn(2); }), 1);
  EXPECT_EQ(right->forces.x, 1.0f);
  script({[](int d) { return d % 100 >= 50; }});
  EXPECT_EQ(spawn(2)->forces.x, -1.0f);
}

TEST_F(Npcs, facing_follows_the_player_across_the_wrap) {
  struct facing_case {
    float npc_x, player_x, facing;
  };
  // The world is 512 tiles round and the shorter way wins. From 500 to 10 is 490 tiles to the left
  // but 22 across the wrap, so the NPC looks right.
  const facing_case cases[] = {
      {500.0f, 10.0f, 1.0f},   // 500 - 512 < 10: the player is to the right
      {10.0f, 500.0f, -1.0f},  // 10 + 512 > 500
      {60.0f, 60.0f, -1.0f},   // exactly above: looks left
      {60.0f, 61.0f, 1.0f},   {200.0f, 100.0f, -1.0f},
  };
  unit *npc = spawn(2);
  for (const facing_case &c : cases) {
    npc->position.x = c.npc_x;
    const vector2d p{c.player_x, 100.0f};
    face_player(npc, &p);
    EXPECT_EQ(npc->forces.x, c.facing) << c.npc_x << " " << c.player_x;
  }
}

TEST_F(Npcs, the_wizard_and_the_beehive_always_look_right_and_the_scarecrow_never_turns) {
  make_player(2, 0, 1, 100.5f);
  unit *wizard = spawn(4, 200.5f), *hive = spawn(17, 210.5f), *crow = spawn(15, 220.5f);
  // The player at 100.5 is to the left of all three, so an NPC that followed the player would stay
  // at -1; the wizard and the beehive must be turned to 1 regardless.
  wizard->forces.x = hive->forces.x = crow->forces.x = -1.0f;
  process_npcs();
  EXPECT_EQ(wizard->forces.x, 1.0f);
  EXPECT_EQ(hive->forces.x, 1.0f);
  EXPECT_EQ(crow->forces.x, -1.0f);
}

TEST_F(Npcs, an_invasion_hides_the_town_vendors_but_not_the_seasonal_ones) {
  // Set before the spawns, because here the hidden flag comes from npc_spawn itself and not from
  // npcs_start_invasion.
  invaders_left = 3;
  unit *general = spawn(2), *halloween = spawn(10);
  EXPECT_TRUE(ncd(general)->npc_flags & npc_flag_hidden);
  EXPECT_FALSE(ncd(halloween)->npc_flags & npc_flag_hidden);
  // y grows downwards and the position is at the feet, so one tile less in y is a point on the
  // body.
  const vector2d inside{general->position.x, general->position.y - 1.0f};
  EXPECT_FALSE(npc_test_selected(general, &inside));
  npcs_end_invasion();
  // The same point now hits, so it was the hidden flag and not the geometry that refused it above.
  EXPECT_TRUE(npc_test_selected(general, &inside));
}

// A hidden NPC cannot be pointed at nor boxed, vendor or not (the mayor would open the town panel
// and a Shift + right click would pick up the unseen building); the invasion's end gives them back.
TEST_F(Npcs, npcs_hidden_by_an_invasion_are_not_selectable) {
  const struct {
    const char *what;
    int32_t npc_class;
  } hidden[] = {{"general vendor", 2}, {"mayor", 13}, {"hublen", 14}, {"gnome", 21}};
  std::vector<unit *> npcs;
  for (const auto &h : hidden) npcs.push_back(spawn(h.npc_class, 20.5f + 8.0f * (float)npcs.size()));
  // These NPCs are spawned visible and hidden afterwards, the other way to the flag than a spawn
  // during an invasion.
  logged_asserts([] { npcs_start_invasion(3); });
  for (size_t i = 0; i < npcs.size(); i++) {
    SCOPED_TRACE(hidden[i].what);
    unit *npc = npcs[i];
    ASSERT_TRUE(ncd(npc)->npc_flags & npc_flag_hidden);
    // The middle of the bounding box, with a box 0.2 tiles wide around it, is sure to touch the
    // NPC; a refusal can then come only from its being hidden.
    const vector2d centre{(npc->aabb.x0 + npc->aabb.x1) / 2.0f, (npc->aabb.y0 + npc->aabb.y1) / 2.0f};
    const box around{centre.x - 0.1f, centre.y - 0.1f, centre.x + 0.1f, centre.y + 0.1f};
    EXPECT_FALSE(npc_test_selected(npc, &centre));
    EXPECT_FALSE(npc_test_box_selected(npc, &around));
    npcs_end_invasion();
    EXPECT_TRUE(npc_test_selected(npc, &centre));
    EXPECT_TRUE(npc_test_box_selected(npc, &around));
    // The end of the invasion unhid the whole list, so it is started again for the next NPC's
    // hidden check.
    logged_asserts([] { npcs_start_invasion(3); });
  }
}

// The start of an invasion hides exactly the town's own NPCs, and first closes the current
// client's vendor, bank or refrigerator panel; a hidden vendor sells nothing.
TEST_F(Npcs, the_start_of_an_invasion_closes_the_trade_panels_and_hides_the_town_npcs) {
  unit *player = make_player();
  std::vector<unit *> npcs;
  // Classes 1 to 23 in order, so npcs[i] has class i + 1 and the vendor panel's npcs[1] is the
  // class 2 vendor.
  for (int32_t c = 1; c < 24; c++) npcs.push_back(spawn(c, 20.5f + 4.0f * (float)c));
  const struct {
    const char *panel;
    std::function<void()> open;
    bool (*shown)();
  } panels[] = {
      {"vendor", [&] { ui_vendor_activate(npcs[1]->id, 700, &pcd(player)->vendor_items[0], 0); }, ui_vendor_is_shown},
      {"bank", ui_banker_activate, ui_banker_is_active},
      {"refrigerator", ui_refrigerator_activate, ui_refrigerator_is_active},
  };
  for (const auto &p : panels) {
    SCOPED_TRACE(p.panel);
    logged_asserts(p.open);
    ASSERT_TRUE(p.shown());
    logged_asserts([] { npcs_start_invasion(3); });
    EXPECT_FALSE(p.shown());
    // Checked for both outcomes: the listed classes must be hidden and the others must stay
    // visible.
    for (unit *npc : npcs) {
      const int32_t c = npc->unit_class;
      const bool town =
          c == 2 || c == 3 || c == 4 || c == 5 || c == 7 || c == 12 || c == 13 || c == 14 || c == 18 || c == 21;
      EXPECT_EQ((ncd(npc)->npc_flags & npc_flag_hidden) != 0, town) << c;
    }
    // Clears the flag on the whole list, so the next panel is opened with its vendor visible and
    // its invasion has the hiding to do again.
    npcs_end_invasion();
    for (unit *npc : npcs) EXPECT_FALSE(ncd(npc)->npc_flags & npc_flag_hidden);
  }
}

TEST_F(Npcs, a_barn_cow_deletes_the_plain_cow_at_the_end_of_the_step) {
  unit *cow = spawn(6);
  spawn(16, 80.5f);
  // The spawn only marks the cow. Its pointer can be read here, but not after npcs_delete_flagged
  // has removed the unit.
  EXPECT_TRUE(cow->flags & unit_flag_delete);
  npcs_delete_flagged();
  EXPECT_EQ(num_npcs, 1);
  EXPECT_EQ(npc_list->unit_class, 16);
}

TEST_F(Npcs, the_record_round_trips_without_its_run_time_handles) {
  unit *vendor = spawn(18);
  ncd(vendor)->vendor_title_id = 77;
  ncd(vendor)->num_foods = 2;
  ncd(vendor)->sound_channel = 5;
  ncd(vendor)->particle_id = 9;
  ncd(vendor)->reserved_53[0] = 0xAB;
  // Filled with 0xEE so that a byte npc_save leaves alone would show: the 0 expected at 53 must
  // have been written, in place of both the filler and the 0xAB in the live NPC.
  std::vector<uint8_t> bytes(npc_record_size, 0xEE);
  ASSERT_EQ(npc_save(bytes.data(), vendor), (int32_t)npc_record_size);
  EXPECT_EQ(bytes[53], 0);
  // From byte 56 on the record is a plain copy of the custom data; the reserved byte checked above
  // lies before that.
  EXPECT_EQ(0, std::memcmp(bytes.data() + 56, vendor->custom_data + 56, npc_record_size - 56));
  // The 9 was made up and names no particle created here, so it is taken back before the NPC is
  // freed.
  ncd(vendor)->particle_id = invalid_id;

  unit *back = unit_new(unit_type_npc, 18, world_main);
  back->position = vendor->position;
  // The caller sets the version and position on the unit; the record bytes are then read in the
  // layout of that version.
  back->data_version = npc_data_version;
  ASSERT_TRUE(npc_load(bytes.data(), back));
  EXPECT_EQ(ncd(back)->vendor_title_id, 77);
  EXPECT_EQ(ncd(back)->num_foods, 2);
  EXPECT_EQ(ncd(back)->vendor_type, 2);
  EXPECT_EQ(ncd(back)->particle_id, invalid_id);
  EXPECT_EQ(ncd(back)->sound_channel, -1);
  // Loading also links the unit: it becomes the head of the list and is counted beside the vendor
  // it was saved from.
  EXPECT_EQ(npc_list, back);
  EXPECT_EQ(num_npcs, 2);
}

TEST_F(Npcs, a_version_0_vendor_drops_its_stale_item_ids_and_restocks) {
  unit *vendor = spawn(2);
  // A live unit that happens to carry an id the old record names.
  unit *bystander = spawn(15, 90.5f);
  // Usable and refresh_stock are left out of the record, so finding them at the end shows that the
  // upgrade added them.
  ncd(vendor)->npc_flags = npc_flag_animate;
  for (uint32_t &id : ncd(vendor)->old_vendor_items) id = 0;
  // Three kinds of old id: one that now belongs to an unrelated live unit, one that is merely a
  // number, and one already invalid.
  ncd(vendor)->old_vendor_items[0] = bystander->id;
  ncd(vendor)->old_vendor_items[3] = 4000;
  ncd(vendor)->old_vendor_items[5] = invalid_id;
  std::vector<uint8_t> bytes(npc_record_size);
  npc_save(bytes.data(), vendor);
  unit *old = unit_new(unit_type_npc, 2, world_main);
  old->position = vendor->position;
  old->data_version = 0;
  ASSERT_TRUE(npc_load(bytes.data(), old));
  // The source vendor is on the list too; at the current version it has no upgrade steps to go
  // through.
  vendor->data_version = npc_data_version;
  npc_finish_load();
  EXPECT_EQ(old->data_version, npc_data_version);
  // A stale id must be forgotten without deleting the unit it happens to name, or loading an old
  // world would remove unrelated units.
  EXPECT_FALSE(bystander->flags & unit_flag_delete);
  // Slots 0 and 3 are reset to 0, while the invalid_id in slot 5 is kept as it was.
  for (int32_t i = 0; i < max_old_vendor_items; i++)
    EXPECT_EQ(ncd(old)->old_vendor_items[i], i == 5 ? invalid_id : 0u) << i;
  EXPECT_TRUE(ncd(old)->npc_flags & npc_flag_usable);
  EXPECT_TRUE(ncd(old)->npc_flags & npc_flag_refresh_stock);
}

TEST_F(Npcs, upgrades_run_from_the_record_version_on) {
  unit *banker = spawn(3), *emblem = spawn(19, 70.5f), *badlands = spawn(20, 80.5f);
  banker->data_version = 2;
  emblem->data_version = 5;
  // The spawn may already have set these, so they are cleared to make the values found after
  // npc_finish_load the upgrade's own work.
  ncd(emblem)->npc_flags = 0;
  ncd(emblem)->is_vendor = 0;
  ncd(badlands)->vendor_type = 0;
  npc_finish_load();
  EXPECT_TRUE(ncd(banker)->npc_flags & npc_flag_spawn_vault);  // no vault on the list
  EXPECT_TRUE(ncd(emblem)->npc_flags & npc_flag_usable);
  EXPECT_TRUE(ncd(emblem)->npc_flags & npc_flag_refresh_stock);
  EXPECT_EQ(ncd(emblem)->vendor_type, 4);
  EXPECT_EQ(ncd(badlands)->vendor_type, 3);  // whatever its version
}

// Each upgrade step by the version it starts from: the flags an NPC of a class gains when its
// record is older than the step, and none when it is not.
TEST_F(Npcs, each_upgrade_step_gives_its_classes_their_flags) {
  struct step_case {
    int32_t version, npc_class;
    uint32_t gains;
  };
  // The class 4 and class 2 rows tell two steps apart: from version 2 both gain a restock, from
  // version 3 class 4 still does and class 2 no longer does.
  const step_case cases[] = {
      {0, 7, npc_flag_usable | npc_flag_refresh_stock},  // a stock vendor of the oldest records
      {0, 8, npc_flag_usable},                           // the collector: usable, no stock
      {1, 9, npc_flag_usable},                           // the chicken
      {1, 16, 0},                                        // the barn cow has no such step
      {2, 2, npc_flag_refresh_stock},
      {2, 4, npc_flag_refresh_stock},
      {2, 5, 0},
      {3, 4, npc_flag_refresh_stock},
      {3, 2, 0},
      {2, 9, 0},  // past the chicken's step
  };
  for (const step_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " class " << c.npc_class);
    // A fresh list for each case, so npc_finish_load meets just the one NPC under test.
    npcs_free();
    npcs_image_init();
    unit *npc = spawn(c.npc_class);
    ASSERT_NE(npc, nullptr);
    npc->data_version = c.version;
    ncd(npc)->npc_flags = 0;
    // With no item ids in the record, the clearing of old stock has nothing to look up and the
    // flags alone are tested.
    for (uint32_t &id : ncd(npc)->old_vendor_items) id = invalid_id;
    npc_finish_load();
    // Masked to the two flags in the table, so another flag set by an upgrade does not upset the
    // comparison.
    EXPECT_EQ(ncd(npc)->npc_flags & (npc_flag_usable | npc_flag_refresh_stock), c.gains);
    EXPECT_EQ(npc->data_version, 7);
  }
}

TEST_F(Npcs, town_save_takes_world_0_npcs_above_row_320) {
  unit *town = spawn(2);
  EXPECT_TRUE(npc_should_town_save(town));
  town->position.y = 400.0f;
  // The refusal is twofold: the function returns false and also logs its range assert, whose text
  // is checked next.
  std::string log = logged_asserts([&] { EXPECT_FALSE(npc_should_town_save(town)); });
  EXPECT_NE(log.find("y < zone_height"), std::string::npos);
  town->position.y = fixture_ground_y;
}

TEST_F(Npcs, building_types_by_class) {
  // Indexed by class, with -1 for an NPC that is no building. 0 is a real type (class 2), so test
  // for a building with != -1, never with truth.
  const int32_t expected[num_npc_types] = {-1, -1, 0, 1,  2,  3,  -1, 4,  5,  6,  -1, -1,
                                           -1, 8,  9, 10, 11, 12, -1, 13, -1, 15, -1, -1};
  for (int32_t c = 0; c < num_npc_types; c++) {
    unit *npc = spawn(c, 10.5f + (float)c * 3.0f);
    ASSERT_NE(npc, nullptr) << c;
    EXPECT_EQ(npc_get_building_type(npc), expected[c]) << c;
    EXPECT_EQ(npc_is_building_pickup(npc), expected[c] != -1) << c;
  }
}

TEST_F(Npcs, a_vendor_popup_has_its_title_and_a_trade_line_coloured_by_reach) {
  unit *vendor = spawn(2);
  struct popup_case {
    bool can_use;
    uint32_t colour;
  };
  for (const popup_case &c : {popup_case{true, 0xFFFFFFFFu}, popup_case{false, 0xFFFF0000u}}) {
    num_popup_lines = 0;
    npc_set_popup(vendor, c.can_use);
    ASSERT_GE(num_popup_lines, 2);
    EXPECT_EQ(popup_lines[0].popup_line_colour, 0xFFFFFFFFu);
    EXPECT_EQ(popup_lines[1].popup_line_colour, c.colour);
  }
  num_popup_lines = 0;
  ncd(vendor)->npc_flags |= npc_flag_hidden;
  npc_set_popup(vendor, true);
  EXPECT_EQ(num_popup_lines, 0);
}

// Each class's title string heads its popup (a string table where row n reads "T<n>").
TEST_F(Npcs, each_class_has_its_title) {
  // Indexed by class; the loop starts at 2, past the two -1 entries. Both cows, 6 and 16, share
  // title 1105.
  const int32_t titles[num_npc_types] = {-1,   -1,   1094, 1096, 1099, 1101, 1105, 1103, 1622, 1782, 1825, 1950,
                                         1993, 2131, 2514, 2515, 1105, 2888, 3089, 3275, 3276, 3354, 3375, 3684};
  // 4000 rows reach past the highest title, 3684. Class 2 must then read "T1094", so a wrong row
  // number shows in the text.
  std::vector<string_definition_data> table(4000);
  for (size_t i = 0; i < table.size(); i++)
    safestring_create_from_char(&table[i].string, ("T" + std::to_string(i)).c_str());
  string_definition_data *saved = string_definitions;
  const int32_t saved_count = num_string_definitions;
  string_definitions = table.data();
  num_string_definitions = (int32_t)table.size();
  for (int32_t c = 2; c < num_npc_types; c++) {
    SCOPED_TRACE(c);
    unit *npc = spawn(c, 10.5f + 3.0f * (float)c);
    ASSERT_NE(npc, nullptr);
    // A hidden NPC gets no popup lines at all, so the flag is cleared before the title is read.
    ncd(npc)->npc_flags = (ncd(npc)->npc_flags | npc_flag_usable) & ~npc_flag_hidden;
    num_popup_lines = 0;
    logged_asserts([&] { npc_set_popup(npc, true); });
    ASSERT_GE(num_popup_lines, 1);
    char text[1024];
    safestring_to_char(&popup_lines[0].text, text);
    EXPECT_EQ(std::string(text), "T" + std::to_string(titles[c]));
  }
  // The table is local to this test; the global pointer must go back before it is destroyed.
  string_definitions = saved;
  num_string_definitions = saved_count;
}

// The watcher blinks when its draw % 5000 is 9 or less, only while it shows its body.
TEST_F(Npcs, the_watcher_blinks_below_its_threshold) {
  // 5009 % 5000 is 9 and blinks like 9 itself, while 4999 is well over the threshold.
  for (const auto &c : {std::pair<int, bool>{9, true}, {10, false}, {5009, true}, {4999, false}}) {
    SCOPED_TRACE(c.first);
    // A new watcher for each case, since a blink begun in the last one would still show in anim.
    npcs_free();
    npcs_image_init();
    unit *watcher = spawn(1);
    ASSERT_NE(watcher, nullptr);
    // The % 10000 part keeps 9 and 5009 apart; % 5000 alone would accept either draw for both
    // cases.
    script({[d = c.first](int r) { return r % 10000 == d % 10000 && r % 5000 == d % 5000; }});
    process_npcs();
    EXPECT_EQ(watcher->anim != watcher->default_anim, c.second);
  }
}

}  // namespace

// ---- Drawing ------------------------------------------------------------------------------------

struct NpcDraw : Npcs {
  void SetUp() override {
    Npcs::SetUp();
    // Draws append to one shared vertex list, so the counts below hold only if it starts empty.
    num_npc_verts = 0;
  }
  // Lights the tile the NPC's position falls in, fractions dropped. The level goes into the low
  // byte, so it must stay within 0 to 255.
  static void light(const unit *npc, uint32_t level) {
    dungeon_tile(world_main, (int32_t)npc->position.x, (int32_t)npc->position.y)->light = 0xFFFFFF00u | level;
  }
};

TEST_F(NpcDraw, dark_tiles_and_hidden_vendors_draw_nothing_a_lit_npc_one_quad) {
  unit *npc = spawn(2);
  light(npc, 0);
  npc_draw(npc);
  EXPECT_EQ(num_npc_verts, 0);
  light(npc, 200);
  ncd(npc)->npc_flags |= npc_flag_hidden;
  npc_draw(npc);
  EXPECT_EQ(num_npc_verts, 0);
  ncd(npc)->npc_flags &= ~npc_flag_hidden;
  npc_draw(npc);
  // One quad is two triangles, six vertices. Vertices 0 and 1 span its height and 0 and 2 its
  // width, both 4 tiles.
  ASSERT_EQ(num_npc_verts, 6);
  EXPECT_FLOAT_EQ(npc_vertices[0].z, -0.1f);  // depth 0 draws at -0.1
  EXPECT_FLOAT_EQ(npc_vertices[1].y - npc_vertices[0].y, 4.0f);
  EXPECT_FLOAT_EQ(npc_vertices[2].x - npc_vertices[0].x, 4.0f);
  EXPECT_EQ(npc_vertices[0].colour, dungeon_get_light_color(world_main, 50, 99, 200));
  EXPECT_FLOAT_EQ(npc_vertices[0].blendweight, 1.0f);
}

TEST_F(NpcDraw, a_selected_npc_gets_four_outline_quads_behind_its_body) {
  unit *npc = spawn(2);
  light(npc, 255);
  ncd(npc)->draw_depth = 0.3f;
  npc->client_flags[0] |= client_flag_selected;
  npc_draw(npc);
  // Four outline quads of 6 vertices come first, 0 to 23, then the body from 24 to 29.
  ASSERT_EQ(num_npc_verts, 30);
  const uint32_t outline = ui_selected_in_range(false) ? 0xFFFFFF00u : 0xFFFF0000u;
  for (int i = 0; i < 24; i++) {
    EXPECT_EQ(npc_vertices[i].colour, outline) << i;
    EXPECT_FLOAT_EQ(npc_vertices[i].blendweight, 0.0f) << i;
    // The outline lies 0.05 below the body's depth of 0.3.
    EXPECT_FLOAT_EQ(npc_vertices[i].z, 0.25f) << i;
  }
  // Near x 50 neighbouring floats are about 4e-6 apart, so the small difference needs a tolerance.
  EXPECT_NEAR(npc_vertices[24].x - npc_vertices[0].x, 1.0f / 12.0f, 1e-5f);  // the first is moved left
  EXPECT_FLOAT_EQ(npc_vertices[24].z, 0.3f);
}

TEST_F(NpcDraw, the_33rd_quad_of_a_frame_is_dropped_and_the_reset_empties_the_list) {
  unit *npc = spawn(2);
  light(npc, 255);
  // 33 draws would make 198 vertices; the list stops at 192, which is 32 whole quads.
  for (int i = 0; i < 33; i++) npc_draw(npc);
  EXPECT_EQ(num_npc_verts, 192);
  npcs_reset_vertices();
  EXPECT_EQ(num_npc_verts, 0);
}

TEST_F(NpcDraw, a_npc_looking_left_is_mirrored) {
  unit *npc = spawn(2);
  light(npc, 255);
  // The frame's rectangle is given distinct left and right edges, 0.25 and 0.3125, so that a swap
  // of u can be seen.
  npc_rects[unit_anim_sprite_frame(npc)] = texture_rect{0.25f, 0.5f, 0.3125f, 0.625f};
  npc->forces.x = 1.0f;
  npc_draw(npc);
  npc->forces.x = -1.0f;
  npc_draw(npc);
  EXPECT_FLOAT_EQ(npc_vertices[0].u, 0.25f);
  // The second draw starts at vertex 6. Mirroring swaps the edges: its first vertex takes the
  // right one and its last the left one.
  EXPECT_FLOAT_EQ(npc_vertices[6].u, 0.3125f);
  EXPECT_FLOAT_EQ(npc_vertices[6 + 5].u, 0.25f);
  // npc_rects outlives the test, so the entry is emptied again.
  npc_rects[unit_anim_sprite_frame(npc)] = texture_rect{};
}

TEST_F(Npcs, the_daily_stock_refresh_clears_the_players_flag) {
  ASSERT_NE(make_player(2, 0, 1, 100.5f), nullptr);
  spawn(2);
  // The flag is a request that one step uses up; if it stayed set, the following step would find
  // it again.
  player_set_vendor_refresh(true);
  process_npcs();
  EXPECT_FALSE(player_get_vendor_refresh());
}
