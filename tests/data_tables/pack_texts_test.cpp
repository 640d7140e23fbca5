// The built pack's texts where the game's rules give them a meaning: the attribute labels, the
// closet's page titles, the refusals under an ancient rank and an owned survival skill, and the
// level-up popup's own caption and buttons (in pixels of their boxes).
#include <cctype>
#include <string>

#include "core/ec_strings.h"
#include "data_tables_support.h"
#include "generated/kvt_ids.h"
#include "ui/g_ui_font.h"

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

}  // namespace
