// The interface frame's scale and vertex buffer, the font's widths and glyphs, the message lines
// and the popup's placement and builders.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "core/ec_cursor.h"
#include "core/ec_strings.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "units/g_game_globals.h"

namespace {

// Returned by value, so a test can keep it in a named variable and pass its address to the drawing
// calls.
safestring text(const char *s) {
  safestring out;
  safestring_create_from_char(&out, s);
  return out;
}

class UiText : public ::testing::Test {
 protected:
  // The scale, glyph boxes and vertex, message and popup buffers are globals, so each is rebuilt
  // or emptied here. The tests read those buffers directly and count from index 0.
  void SetUp() override {
    game_globals.client = nullptr;
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    ui_set_scale_from_resolution(1920, 1080);
    ui_font_build_glyph_uvs();
    ui_build_uv_boxes();
    ui_font_reset();
    num_ui_verts = 0;
    ui_messages_reset();
    pending_notice_id = -1;
    ui_clear_popup();
  }
  // The scale test ends with two views set, and that must not reach later tests.
  void TearDown() override { num_views = 1; }
};

TEST_F(UiText, ScaleAndMetricsFollowTheViewSize) {
  struct {
    int views, w, h;
    float scale, m[4];
  } cases[] = {{1, 1920, 1080, 1.0f, {1, 2, 2, 1}},
               {1, 1280, 720, 2.0f / 3.0f, {1, 2, 4.0f / 3.0f, 2.0f / 3.0f}},
               {1, 3840, 2160, 2.0f, {2, 4, 4, 2}},
               {1, 2560, 1080, 1.0f, {1, 2, 2, 1}},
               {2, 960, 1080, 0.75f, {1, 2, 2.5f, 1.25f}}};
  for (const auto &c : cases) {
    // Set before the call, because the scale depends on the number of views as well as on the
    // size.
    num_views = c.views;
    ui_set_scale_from_resolution(c.w, c.h);
    EXPECT_FLOAT_EQ(ui_scale, c.scale) << c.w;
    EXPECT_FLOAT_EQ(ui_scale_x3, c.scale * 3.0f) << c.w;
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(ui_scale_metrics[i], c.m[i]) << c.w << " metric " << i;
  }
}

TEST_F(UiText, The513thVertexIsDroppedAndTheFirst512Stay) {
  const box uv{0.0f, 0.0f, 1.0f, 1.0f};
  // 85 quads of six vertices make 510, and the two single vertices after them fill the buffer to
  // exactly 512.
  for (int i = 0; i < 85; i++) ui_add_polys((float)i, 0.0f, (float)i + 1.0f, 1.0f, &uv, 0xFFFFFFFFu);
  ui_add_vert(7.0f, 7.0f, 0.0f, 0.0f, 1u);
  ui_add_vert(8.0f, 8.0f, 0.0f, 0.0f, 2u);
  EXPECT_EQ(num_ui_verts, 512);
  std::string log = logged_asserts([] { ui_add_vert(9.0f, 9.0f, 0.0f, 0.0f, 3u); });
  EXPECT_NE(log.find("num_ui_verts < max_ui_verts"), std::string::npos);
  EXPECT_EQ(num_ui_verts, 512);
  // The last slot still holds the second single vertex, so the rejected one overwrote nothing.
  EXPECT_EQ(ui_verts[511].colour, 2u);
  // A quad's corners in the order (x0,y0) (x0,y1) (x1,y1) (x0,y0) (x1,y1) (x1,y0).
  EXPECT_EQ(ui_verts[1].x, 0.0f);
  EXPECT_EQ(ui_verts[1].y, 1.0f);
  EXPECT_EQ(ui_verts[5].x, 1.0f);
  EXPECT_EQ(ui_verts[5].y, 0.0f);
  EXPECT_EQ(ui_verts[5].w, 1.0f);
  num_ui_verts = 0;
}

TEST_F(UiText, StringWidthsAndTheGlyphBoxes) {
  const safestring ab = text("AB"), empty = text("");
  // The empty string shows what is taken off the summed glyph widths: one scale unit when drawing,
  // two when measuring, so -2 and -4 at scale 2. For "AB" at scale 1 the glyphs sum to 26.4,
  // giving 25.4 and 24.4. Callers can therefore get a negative width for an empty text.
  EXPECT_FLOAT_EQ(ui_font_draw_string(0.0f, 0.0f, &ab, 0xFFFFFFFFu, 1.0f, true), 25.4f);
  EXPECT_FLOAT_EQ(ui_font_pixel_strlen(&ab, 1.0f), 24.4f);
  // Six vertices for each of the two letters; measuring adds none.
  EXPECT_EQ(num_font_vertices, 12);
  EXPECT_FLOAT_EQ(ui_font_draw_string(0.0f, 0.0f, &empty, 0xFFFFFFFFu, 2.0f, false), -2.0f);
  EXPECT_FLOAT_EQ(ui_font_pixel_strlen(&empty, 2.0f), -4.0f);
  // 'A' is glyph 32: column 0 of the second row; its quad is 18 x scale on a side.
  EXPECT_FLOAT_EQ(font_plain_glyph_uvs[32].y0, 32.0f / 512.0f);
  EXPECT_FLOAT_EQ(font_plain_glyph_uvs[32].x1, 30.0f / 1024.0f);
  EXPECT_FLOAT_EQ(font_outline_glyph_uvs[32].y0, 192.0f / 512.0f);
  // Glyphs are laid out 32 to a row and rows are 32 pixels high, so glyph 96 starts row 3 at y 96,
  // and 96 + 18 = 114.
  EXPECT_FLOAT_EQ(font_plain_glyph_uvs[96].y1, 114.0f / 512.0f);  // code 128: an 18-pixel icon cell
  // 130 = 4 * 32 + 2, so column 2 of row 4: x 64, y 128.
  EXPECT_FLOAT_EQ(font_plain_glyph_uvs[130].x0, 64.0f / 1024.0f);
  EXPECT_FLOAT_EQ(font_plain_glyph_uvs[130].y0, 128.0f / 512.0f);
  // Glyph 146 is in row 4 as well, 128 pixels down, counted from 256 in the small font's part of
  // the sheet.
  EXPECT_FLOAT_EQ(small_font_glyph_uvs[146].y0, (256.0f + 128.0f) / 512.0f);
  // Vertex 2 is the far corner of the quad for 'A'. It is still there because drawing the empty
  // string added no vertices.
  EXPECT_FLOAT_EQ(font_vertices[2].x, 18.0f);
  EXPECT_FLOAT_EQ(font_vertices[2].y, 18.0f);
  EXPECT_FLOAT_EQ(font_char_widths[133], 20.0f);  // icons keep their stored width
  // Small font letters have their width of 11 scaled by 0.4, giving 4.4, unlike the icon above.
  EXPECT_FLOAT_EQ(small_font_char_widths['A'], 11.0f * 0.4f);
}

TEST_F(UiText, IconsDrawWhiteUnlessGreyedAndUnknownCodesDrawNothing) {
  const struct {
    uint32_t given, drawn;
  } cases[] = {{0xFFFF0000u, 0xFFFFFFFFu}, {0xFF808080u, 0xFF808080u}, {0xFF404040u, 0xFF404040u}};
  for (const auto &c : cases) {
    ui_font_reset();
    EXPECT_FLOAT_EQ(draw_char(0.0f, 0.0f, 133, c.given, 1.0f, true, false), 20.0f);
    EXPECT_EQ(font_vertices[0].colour, c.drawn);
  }
  // Emptied here so that the zero count below covers the two unknown codes and the space together.
  ui_font_reset();
  EXPECT_EQ(draw_char(0.0f, 0.0f, 163, 0xFFFFFFFFu, 1.0f, true, false), 0.0f);
  EXPECT_EQ(draw_char(0.0f, 0.0f, 10, 0xFFFFFFFFu, 1.0f, true, false), 0.0f);
  // A space moves the pen on by 5.4 but adds no quad, unlike the unknown codes, which do neither.
  EXPECT_FLOAT_EQ(draw_char(0.0f, 0.0f, 32, 0xFFFFFFFFu, 1.0f, true, false), 9.0f * 0.6f);
  EXPECT_EQ(num_font_vertices, 0);
  // A scale of zero is logged and yields width 0 instead of a quad without size.
  const std::string log = logged_asserts([] { EXPECT_EQ(draw_char(0.0f, 0.0f, 'A', 1u, 0.0f, true, false), 0.0f); });
  EXPECT_NE(log.find("scale > 0.0f"), std::string::npos);
}

TEST_F(UiText, KeysMapToTheirSmallFontPictures) {
  const struct {
    // Letters come back in upper case and digits as themselves. Function keys run without a gap
    // from 141, so F12 is 141 + 11 = 152. An unknown key gives -1, which callers must tell apart
    // from a character code.
    int32_t key, code;
  } cases[] = {{SDLK_UNKNOWN, -1}, {SDLK_BACKSPACE, 129}, {SDLK_KP_ENTER, 133}, {SDLK_SPACE, 136}, {SDLK_7, '7'},
               {SDLK_q, 'Q'},      {SDLK_F1, 141},        {SDLK_F12, 152},      {SDLK_UP, 139},    {SDLK_HOME, 128}};
  for (const auto &c : cases) EXPECT_EQ(key_to_smallfont_char(c.key), c.code) << c.key;
}

TEST_F(UiText, ASecondAddOfAShownIdRestartsItsTimerButATimedAddMakesANewLine) {
  ui_message_add_id(500, 0xFFFFFFFFu, 0);
  // A line added without a time starts at 240, so 100 steps leave 140.
  for (int i = 0; i < 100; i++) ui_process_messages();
  EXPECT_EQ(messages[0].message_buffer[0].timer, 140);
  ui_message_add_id(500, 0xFFFF0000u, 3);
  ASSERT_EQ(messages[0].num_messages, 1);
  // The repeat restores the full 240 but ignores its own colour and size: the line stays white and
  // at size 2, which is what size argument 0 gives.
  EXPECT_EQ(messages[0].message_buffer[0].timer, 240);
  EXPECT_EQ(messages[0].message_buffer[0].message_colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(messages[0].message_buffer[0].message_size, 2.0f);
  ui_message_add_timed_id(500, 0xFFFFFFFFu, 50, 3);
  // The timed add doesn't look for a line with the same id, so 500 is now listed twice.
  EXPECT_EQ(messages[0].num_messages, 2);
  EXPECT_FLOAT_EQ(messages[0].message_buffer[1].message_size, 3.0f);
}

TEST_F(UiText, OnlyFiveLinesCountDownAndTheNinthIsDropped) {
  // The first line gets two steps and the others ten, so it runs out in the second call while a
  // sixth line is waiting.
  for (int i = 0; i < 6; i++) ui_message_add_timed_id(600 + i, 0xFFFFFFFFu, i == 0 ? 2 : 10, 0);
  ui_process_messages();
  // After one step the first line is at 1 and the next four at 9; the sixth is outside the counted
  // five and keeps 10.
  EXPECT_EQ(messages[0].message_buffer[5].timer, 10);
  // The first line expires; the sixth moves up to fifth place and counts in the same walk.
  ui_process_messages();
  ASSERT_EQ(messages[0].num_messages, 5);
  EXPECT_EQ(messages[0].message_buffer[0].message_string_id, 601);
  EXPECT_EQ(messages[0].message_buffer[0].timer, 8);
  EXPECT_EQ(messages[0].message_buffer[4].message_string_id, 605);
  EXPECT_EQ(messages[0].message_buffer[4].timer, 9);

  // Five lines remain, so three more fill the list to its limit of eight.
  for (int i = 0; i < 3; i++) ui_message_add_timed_id(700 + i, 0xFFFFFFFFu, 10, 0);
  EXPECT_EQ(messages[0].num_messages, 8);
  // Id 601 is already shown, but the check for a full list comes before the search for a repeat,
  // so its timer isn't restarted.
  const std::string log = logged_asserts([] { ui_message_add_id(601, 0xFFFFFFFFu, 0); });
  EXPECT_NE(log.find("messages[ client_id ].num_messages < num_message_lines"), std::string::npos);
  EXPECT_EQ(messages[0].num_messages, 8);
  EXPECT_EQ(messages[0].message_buffer[0].timer, 8);  // no refresh either
}

TEST_F(UiText, ALineWithoutTimeLeftIsRemovedAndTheOthersKeepCounting) {
  ui_message_add_timed_id(800, 0xFFFFFFFFu, 10, 0);
  ui_message_add_timed_id(801, 0xFFFFFFFFu, 10, 0);
  // Forces a state that the timed countdown doesn't leave behind, to reach the assertion in the
  // walk.
  messages[0].message_buffer[0].timer = 0;
  const std::string log = logged_asserts([] { ui_process_messages(); });
  EXPECT_NE(log.find("messages[ client_id ].message_buffer[i].timer > 0"), std::string::npos);
  ASSERT_EQ(messages[0].num_messages, 1);
  EXPECT_EQ(messages[0].message_buffer[0].message_string_id, 801);
  // Removing the first line moves 801 into its slot, and it must still be counted in that same
  // pass, from 10 to 9.
  EXPECT_EQ(messages[0].message_buffer[0].timer, 9);
  ui_process_messages();
  EXPECT_EQ(messages[0].message_buffer[0].timer, 8);
}

TEST_F(UiText, PendingNoticesAndPlacedNotices) {
  pending_notice_id = 900;
  ui_process_messages();
  // Taking the notice resets the id to -1, so it is shown once and not again on each step.
  EXPECT_EQ(pending_notice_id, -1);
  ASSERT_EQ(messages[0].num_messages, 1);
  EXPECT_EQ(messages[0].message_buffer[0].message_colour, 0xFFFFFF00u);
  // 239 and not 240: the notice becomes a line before the countdown, and so loses a step in the
  // same call.
  EXPECT_EQ(messages[0].message_buffer[0].timer, 239);
  const vector2d at{8.0f, 1032.0f};
  // Two different ids at the same place: the second replaces the first by cutting its timer to 1,
  // rather than by removing it at once.
  ui_message_add_id_at_location(&at, 901, 0xFFFFFF00u, 2);
  ui_message_add_id_at_location(&at, 902, 0xFFFFFF00u, 2);
  EXPECT_EQ(messages[0].message_buffer[1].timer, 1);  // the earlier placed notice goes next step
  EXPECT_EQ(messages[0].message_buffer[2].timer, 60);
  EXPECT_EQ(messages[0].message_buffer[2].message_type, 3);
  EXPECT_FLOAT_EQ(messages[0].message_buffer[2].message_y, 1032.0f);
  ui_message_add_crops_ready();
  // Crops ready has message type 2, apart from the placed notices' type 3, and is appended after
  // them.
  EXPECT_EQ(messages[0].message_buffer[3].message_type, 2);
  EXPECT_EQ(messages[0].message_buffer[3].message_colour, 0xFF51F293u);
}

TEST_F(UiText, MessageLinesAreCentredAndSize3DrawsOneAndAHalfTimesLarger) {
  const safestring ab = text("AB");
  ui_message_add_str(&ab, 0xFFFFFFFFu, 0);
  ui_message_add_str(&ab, 0xFFFFFFFFu, 3);
  ui_messages_draw();
  // Two lines of two glyphs with six vertices each, so the second line starts at vertex 12.
  ASSERT_EQ(num_font_vertices, 24);
  // Line 0 at scale 2: width 2 x 24.4, at y 200; line 1 at scale 3 at y 200 + 32.
  EXPECT_FLOAT_EQ(font_vertices[0].x, (1920.0f - 48.8f) * 0.5f);
  EXPECT_FLOAT_EQ(font_vertices[0].y, 200.0f);
  // A glyph quad is 18 pixels times the scale: 36 at scale 2, and 54 for the second line at scale
  // 3. The step between lines stays 32 here, although the glyphs are taller.
  EXPECT_FLOAT_EQ(font_vertices[2].y - font_vertices[0].y, 36.0f);
  EXPECT_FLOAT_EQ(font_vertices[12].x, (1920.0f - 73.2f) * 0.5f);
  EXPECT_FLOAT_EQ(font_vertices[12].y, 232.0f);
  EXPECT_FLOAT_EQ(font_vertices[14].y - font_vertices[12].y, 54.0f);
  // Outlined glyphs.
  EXPECT_FLOAT_EQ(font_vertices[0].v, font_outline_glyph_uvs[32].y0);
}

// The frame's top-left vertex is the popup's corner.
vector2d popup_corner() { return vector2d{ui_verts[0].x, ui_verts[0].y}; }

TEST_F(UiText, PopupPlacementBesideTheCursorAgainstTheEdgesAndAtTheLowerRight) {
  const safestring line = text("AB");
  popup_add_line(&line, 0xFFFFFFFFu);
  // M = 24.4, W = M + 32, Hp = 3 x 19 at 1920 x 1080 (t 1, f 2).
  const float w = 24.4f + 32.0f, h = 57.0f;
  const struct {
    bool follow;
    int32_t cx, cy;
    float x, y;
  } cases[] = {
      {true, 100, 100, 108.5f, 100.5f},                                                // below: x + 4 + 4
      {true, 1900, 100, std::floor(1920.0f - w - 1.0f + 4.0f + 0.5f) + 0.5f, 100.5f},  // against the right edge
      {true, 100, 1060, 104.5f, std::floor(1060.0f - h - 4.0f + 0.5f) + 0.5f},         // above the pointer
      {false, 0, 0, std::floor(1920.0f - w - 16.0f + 0.5f) + 0.5f,
       std::floor(1080.0f - h - 16.0f - 147.0f + 0.5f) + 0.5f},
  };
  for (const auto &c : cases) {
    cursor_positions[0] = ivector2d{c.cx, c.cy};
    // The line was added once, before the loop, and serves all the cases, so neither setting nor
    // drawing the popup may use up the lines.
    ui_set_popup(c.follow, false);
    ui_popup_draw();
    EXPECT_FLOAT_EQ(popup_corner().x, c.x) << c.cx << "," << c.cy;
    EXPECT_FLOAT_EQ(popup_corner().y, c.y) << c.cx << "," << c.cy;
  }
  // A short view: above the pointer but never higher than y = 4.
  screen_size = ivector2d{1920, 60};
  // Below the pointer there are 30 pixels for a popup of 57, and above it 30 - 57 - 4 is negative.
  // The top is held at 4, plus the half pixel.
  cursor_positions[0] = ivector2d{100, 30};
  ui_set_popup(true, false);
  ui_popup_draw();
  EXPECT_FLOAT_EQ(popup_corner().y, 4.5f);
}

TEST_F(UiText, CentredLinesAndSeparators) {
  const safestring abc = text("abc"), a = text("a"), bar = text("_");
  popup_add_line(&abc, 0xFFFFFFFFu);
  // A line holding just "_" is drawn as a rule in the line's colour, not as a character.
  popup_add_line(&bar, 0xFFFF0000u);
  popup_add_line(&a, 0xFFFFFFFFu);
  cursor_positions[0] = ivector2d{100, 100};
  ui_set_popup(true, true);
  ui_popup_draw();
  const float wide = ui_font_pixel_strlen(&abc, 1.0f), narrow = ui_font_pixel_strlen(&a, 1.0f);
  const float x = 108.5f, y = 100.5f;
  // Popup text goes to a font buffer of its own, and the separator adds no glyphs to it.
  ASSERT_EQ(num_font_popup_vertices, 24);  // top layer: three glyphs of "abc", one of "a"
  EXPECT_FLOAT_EQ(font_popup_vertices[0].x, x + 16.0f);
  EXPECT_FLOAT_EQ(font_popup_vertices[0].y, y + 19.0f);
  // Vertex 18 is the first after the three glyphs of "abc". The short line is moved in by half of
  // the difference in width, while the widest line starts at the border.
  EXPECT_FLOAT_EQ(font_popup_vertices[18].x, x + 16.0f + (wide - narrow) * 0.5f);
  // Rows are 19 apart, at y + 19, y + 38 and y + 57, so the separator takes a full row.
  EXPECT_FLOAT_EQ(font_popup_vertices[18].y, y + 57.0f);
  // The separator after the nine frame quads: from (x1, line top + 3f) to (x2, + 4f), red.
  const ui_vertex &s = ui_verts[54];
  EXPECT_FLOAT_EQ(s.x, x + 16.0f);
  EXPECT_FLOAT_EQ(s.y, y + 38.0f + 6.0f);
  // The rule is as long as the widest line. Its height is 2 pixels, from 3 * 2 to 4 * 2 below the
  // row's top, with f being 2 at this size.
  EXPECT_FLOAT_EQ(ui_verts[56].x, x + 16.0f + wide);
  EXPECT_FLOAT_EQ(ui_verts[56].y, y + 38.0f + 8.0f);
  EXPECT_EQ(s.colour, 0xFFFF0000u);
  EXPECT_EQ(num_ui_verts, 0);  // left empty for the next panel
}

TEST_F(UiText, KeyHintBuildersStopAtSixtyFourLines) {
  num_popup_lines = 0;
  for (int i = 0; i < 63; i++) popup_add_key_hint(1, -1, false, 2, -1, 0xFFFFFFFFu);
  // Takes a slot of its own with its own colour, here the last free one at index 63, so it counts
  // against the limit just as the plain add does.
  popup_concat_key_hint(1, -1, false, 2, -1, 0xFF00FF00u);
  EXPECT_EQ(num_popup_lines, 64);
  EXPECT_EQ(popup_lines[63].popup_line_colour, 0xFF00FF00u);
  const std::string log = logged_asserts([] {
    popup_add_key_hint(1, -1, false, 2, -1, 0xFFFFFFFFu);
    popup_concat_key_hint(1, -1, false, 2, -1, 0xFFFFFFFFu);
  });
  EXPECT_NE(log.find("num_popup_lines < max_popup_lines"), std::string::npos);
  EXPECT_EQ(num_popup_lines, 64);
  ui_set_popup(false, false);
  // Setting the popup carries all 64 lines over to the view's buffer, so a full list isn't cut
  // short.
  EXPECT_EQ(popup_buffers[0].num_lines, 64);
  ui_clear_popup();
  EXPECT_EQ(num_popup_lines, 0);
  EXPECT_FALSE(popup_buffers[0].popup_active);
}

TEST_F(UiText, TheCursorIsItsTypesPieceAtTheCursorAndNothingOutsideTheDrawing) {
  // A marker vertex: if the cursor were drawn, slot 0 would be overwritten and x would no longer
  // be -1.
  ui_verts[0] = ui_vertex{-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0u};
  cursor_positions[0] = ivector2d{300, 200};
  cursor_in_window = false;
  ui_cursor_draw();
  EXPECT_EQ(ui_verts[0].x, -1.0f);
  cursor_in_window = true;
  current_cursor_type[0] = 2;  // piece 186: 18 x 15
  // A smaller view shows that the piece's size is scaled while its position isn't. The factor is
  // 4/3, so 18 x 15 becomes 24 x 20, with the corner still at (300, 200).
  ui_set_scale_from_resolution(1280, 720);
  ui_cursor_draw();
  EXPECT_FLOAT_EQ(ui_verts[0].x, 300.0f);
  EXPECT_FLOAT_EQ(ui_verts[0].y, 200.0f);
  EXPECT_FLOAT_EQ(ui_verts[2].x, 300.0f + 18.0f * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(ui_verts[2].y, 200.0f + 15.0f * 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(ui_verts[0].u, 250.0f / 1024.0f);
  // Outside the range of cursor types: the draw must log this instead of looking up a piece for
  // it.
  current_cursor_type[0] = 5;
  const std::string log = logged_asserts([] { ui_cursor_draw(); });
  EXPECT_NE(log.find("current_cursor_type[ client_id ] < num_cursor_types"), std::string::npos);
  // SetUp doesn't reset the cursor type, so the invalid value is removed here before another test
  // draws.
  current_cursor_type[0] = 0;
}

}  // namespace
