// The built pack's texts where the game's rules give them a meaning: the attribute labels, the
// closet's page titles, the refusals under an ancient rank and an owned survival skill, the
// level-up popup's own caption and buttons (in pixels of their boxes), every achievement worded
// from what completes it (and the rows those rules count on), and the class page's texts laid
// out inside the window at 1920 x 1080.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/ec_strings.h"
#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/item_defs.h"
#include "menus/g_character_create.h"
#include "monsters/monster_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/ui_defs.h"
#include "units/g_game_globals.h"

namespace {

using pack_texts_test = built_pack_test;

std::string text_of(int32_t id) {
  if (id < 0 || id >= num_string_definitions) return "<no string " + std::to_string(id) + ">";
  const safestring &s = string_definitions[id].string;
  std::string t;
  for (int32_t k = 0; k < s.length; k++) t += (char)s.text[k];
  return t;
}

std::string lower(std::string s) {
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

float width_of(const std::string &text, float scale) {
  safestring s;
  safestring_create_from_char(&s, text.c_str());
  return ui_font_pixel_strlen(&s, scale);
}

std::string item_name(int32_t c) { return text_of(item_definitions[c].display_string); }
std::string monster_name(int32_t c) { return text_of(monster_definitions[c].display_string); }

// The words a text names, literally, for the rule that reads it.
TEST_F(pack_texts_test, texts_with_a_meaning_read_as_their_rule) {
  const struct {
    int32_t id;
    const char *text;
    const char *meaning;
  } cases[] = {
      {286, "Attack Power", "attribute 0 of the level-up popup and the stats page"},
      {290, "Vitality", "attribute 1 of the level-up popup and the stats page"},
      {299, "More melee damage", "hover of the attack power plus button"},
      {300, "More life", "hover of the vitality plus button"},
      {294, "Critical Hits", "the stats page's critical-hit rating and the crit food buff"},
      {1306, "Haste", "the stats page's attack speed bonus"},
      {1401, "Life steal on critical hits", "the stats page's critical life steal"},
      {2129, "Resistances", "the stats page's heading over the resistances"},
      {4183, "Backs", "title of the closet's backs page"},
      {4185, "Outfits", "title of the closet's outfits page"},
      {2224, "You need more gold and more orbs for the next rank.", "an ancient rank short of gold and orbs"},
      {1194, "You have learned this skill.", "under a survival skill the player owns"},
  };
  for (const auto &c : cases) EXPECT_EQ(text_of(c.id), c.text) << "string " << c.id << ": " << c.meaning;
  // The three refusals under an ancient rank name three different shortfalls.
  EXPECT_NE(text_of(650), text_of(2223));
  EXPECT_NE(text_of(2223), text_of(2224));
  EXPECT_NE(text_of(650), text_of(2224));
}

// The level-up popup has its own caption and button words (the popups' 276..278 are "Accept",
// "Cancel" and the level-5 drop message): each fits the box it is drawn in at the popup's text
// scale (1 at 1920 x 1080, g = 3): the buttons 64g wide, the caption with its points 136g.
TEST_F(pack_texts_test, the_level_up_popup_words_are_its_own_and_fit_its_boxes) {
  ui_font_build_glyph_uvs();
  const std::string caption = text_of(string_id_levelup_points_left), accept = text_of(string_id_levelup_accept),
                    cancel = text_of(string_id_levelup_cancel);
  EXPECT_EQ(accept, "Accept");
  EXPECT_EQ(cancel, "Cancel");
  EXPECT_EQ(lower(caption).find("accept"), std::string::npos) << caption;
  EXPECT_NE(lower(caption).find("point"), std::string::npos) << caption;
  const float g = 3.0f;
  EXPECT_LE(width_of(accept, 1.0f), 64 * g - 8) << accept;
  EXPECT_LE(width_of(cancel, 1.0f), 64 * g - 8) << cancel;
  EXPECT_LE(width_of(caption + "99", 1.0f), 136 * g - 16) << caption;
}

// Each achievement's name and description name the deed that completes it; the rows those deeds
// count on are of their kind; every text fits its row of the achievements panel (130 of its 164
// units, 3 pixels a unit at 1920 x 1080, font scale 1).
TEST_F(pack_texts_test, achievements_are_worded_from_what_completes_them) {
  ASSERT_EQ(num_achievement_definitions, 20);
  ui_font_build_glyph_uvs();
  const struct {
    int32_t id;
    std::vector<std::string> name_words, desc_words;
  } cases[] = {
      {0, {"corruption"}, {"defeat", monster_name(4), "corruption"}},
      {1, {"unique"}, {"pick up", "unique"}},
      {2, {"crystal"}, {"crystal", "head", "chest", "gloves", "feet"}},
      {3, {"mane"}, {"human", "tenth hair style"}},
      {4, {"face"}, {"third face"}},
      {5, {"descent"}, {"remake the dungeon", "difficulty"}},
      {6, {"hat"}, {"wear a hat"}},
      {7, {"merchant"}, {"sell 100 items"}},
      {8, {"companion"}, {item_name(584), "pet"}},
      {9, {"crawler"}, {"defeat 200", "crawlers"}},
      {10, {"deep"}, {"fifth cave zone"}},
      {11, {"plant"}, {"plant 20", item_name(53)}},
      {12, {"secret"}, {"secret portal"}},
      {13, {"pickaxe"}, {"every kind of pickaxe"}},
      {14, {"pilgrim"}, {"10 shrines"}},
      {15, {"enchant"}, {"enchant 10 items"}},
      {16, {"cook"}, {"50 foods"}},
      {17, {"guardian"}, {"defeat", monster_name(50), "fifth zone"}},
      {18, {"builder"}, {"craft", item_name(663)}},
      {19, {"neighbour"}, {"shared town"}},
  };
  for (const auto &c : cases) {
    const achievement_definition_data &row = achievement_definitions[c.id];
    const std::string name = text_of(row.name_string), desc = text_of(row.desc_string);
    for (const std::string &w : c.name_words)
      EXPECT_NE(lower(name).find(lower(w)), std::string::npos)
          << "achievement " << c.id << " name \"" << name << "\" lacks \"" << w << "\"";
    for (const std::string &w : c.desc_words)
      EXPECT_NE(lower(desc).find(lower(w)), std::string::npos)
          << "achievement " << c.id << " \"" << desc << "\" lacks \"" << w << "\"";
    EXPECT_LE(width_of(name, 1.0f), 130 * 3.0f) << name;
    EXPECT_LE(width_of(desc, 1.0f), 130 * 3.0f) << desc;
  }
  // The 200 kills count the four classes that crawl along walls.
  for (int32_t c : {14, 17, 54, 60}) EXPECT_TRUE(monster_definitions[c].waller) << "crawler " << c;
  // 20 plantings of class 53: it must be a seed that grows an object.
  EXPECT_TRUE(item_class_is_seed(53));
  const int32_t plant = item_definitions[53].object_class;
  EXPECT_GE(plant, 0);
  EXPECT_LT(plant, num_object_definitions);
  EXPECT_EQ(item_definitions[53].feed, 0) << "a seed is planted, not eaten";
  // Every pickaxe kind digs.
  for (int32_t c : {42, 43, 44, 356, 628, 629, 634}) EXPECT_TRUE(item_definitions[c].is_pick) << "pickaxe " << c;
  // The companion is worn in the pet slot; the builder's item is a blueprint.
  EXPECT_EQ(item_definitions[584].slot, equipment_slot_pet);
  EXPECT_TRUE(item_definitions[663].is_blueprint);
}

// A newcomer's race and class page at 1920 x 1080: every glyph of the race's and the class's
// name, description and weapon line lies inside the left half of the window, the page's text side,
// for each race and class.
TEST_F(pack_texts_test, the_class_page_texts_stay_inside_the_window_at_1920_by_1080) {
  ui_font_build_glyph_uvs();
  ui_set_scale_from_resolution(1920, 1080);
  const int32_t players = game_globals.menu_player_count;
  game_globals.menu_player_count = 1;
  for (int32_t race = 0; race < 2; race++)
    for (int32_t c = 0; c < 8; c++) {
      cc_looks[0].race = race;
      player_classes[0] = c;
      ui_font_reset();
      cc_draw_race_class_strings(1920.0f, 1080.0f);
      ASSERT_GT(num_font_vertices, 0);
      float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
      for (int32_t v = 0; v < num_font_vertices; v++) {
        left = std::min(left, font_vertices[v].x);
        right = std::max(right, font_vertices[v].x);
        top = std::min(top, font_vertices[v].y);
        bottom = std::max(bottom, font_vertices[v].y);
      }
      EXPECT_GE(left, 0.0f) << "race " << race << " class " << c;
      EXPECT_LE(right, 960.0f) << "race " << race << " class " << c;
      EXPECT_GE(top, 0.0f) << "race " << race << " class " << c;
      EXPECT_LE(bottom, 1080.0f) << "race " << race << " class " << c;
    }
  ui_font_reset();
  game_globals.menu_player_count = players;
}

}  // namespace
