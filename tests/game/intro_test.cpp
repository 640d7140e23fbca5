// The intro mode: paragraph cutting, line formatting, the reveal and its waits, voices, the fades,
// input, the lights and the story texts. The sound channels and the packed data file are wrapped
// (by mangled name): voices play until a test stops them, and the pack answers the test's texts.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "game/g_intro.h"
#include "game/g_story.h"
#include "game/game_defs.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_font.h"
#include "units/g_game_globals.h"

namespace {

struct channel_record {
  std::vector<uint32_t> played;  // channel_play sound ids
  std::map<int32_t, bool> playing;
  int32_t next_channel = 10;
  std::map<std::string, std::string> pack;  // entry -> bytes
  std::vector<std::string> asked;
};
channel_record *chan;

storystring test_story;

void set_story(const std::u16string &text) {
  test_story.length = (int32_t)text.size();
  for (size_t i = 0; i < text.size(); i++) test_story.text[i] = text[i];
}

std::u16string str(const safestring &s) { return std::u16string(s.text, s.text + s.length); }

struct Intro : ::testing::Test {
  channel_record rec;
  story_definition_data *rows = nullptr;
  void SetUp() override {
    chan = &rec;
    intro = intro_data{};
    intro_image_init();  // the handlers bound, graphics and channel ids unset
    for (int32_t c = 0; c < num_font_codes; c++) font_char_widths[c] = c >= 32 ? 8.0f : 0.0f;  // 16 px at scale 2
    screen_size = {1000, 600};
    num_views = 1;
    next_app_mode = -1;
    kvt_srand(77);
  }
  void TearDown() override {
    chan = nullptr;
    delete[] rows;
    story_definitions = nullptr;
    num_story_definitions = 0;
    num_views = 1;
    next_app_mode = -1;
  }
  // Starts paragraph 0 as the fade-in's end does, with n paragraphs "p0", "p1", ...
  static void paragraphs(int32_t n, const char16_t *text = u"abc") {
    intro.num_paragraphs = n;
    for (int32_t i = 0; i < n; i++) safestring_create(&intro.paragraphs[i], text);
  }
  static int32_t steps_until(int32_t state) {
    for (int32_t n = 1; n < 100000; n++) {
      intro_state_step();
      if (intro.state == state) return n;
    }
    return -1;
  }
};

}  // namespace

extern "C" {
int32_t __wrap__Z12channel_playjf(uint32_t sound, float) {
  if (!chan) return -1;
  chan->played.push_back(sound);
  const int32_t id = chan->next_channel++;
  chan->playing[id] = true;
  return id;
}
int32_t __wrap__Z12channel_loopjf(uint32_t, float) {
  if (!chan) return -1;
  const int32_t id = chan->next_channel++;
  chan->playing[id] = true;
  return id;
}
bool __wrap__Z18channel_is_playingi(int32_t id) { return chan && chan->playing[id]; }
void __wrap__Z12channel_stopi(int32_t id) {
  if (chan) chan->playing[id] = false;
}
void __wrap__Z18channel_set_volumeif(int32_t, float) {}
void *__wrap__Z14pack_file_loadPKcPj(const char *name, uint32_t *size) {
  if (!chan) return nullptr;
  chan->asked.push_back(name);
  auto it = chan->pack.find(name);
  if (it == chan->pack.end()) return nullptr;
  *size = (uint32_t)it->second.size();
  char *copy = new char[it->second.size() + 1];
  memcpy(copy, it->second.data(), it->second.size());
  return copy;
}
void __wrap__Z15pack_file_closePv(void *p) { delete[] static_cast<char *>(p); }
}

TEST_F(Intro, ParagraphsAreCutAtCarriageReturns) {
  struct row {
    std::u16string text;
    std::vector<std::u16string> paragraphs;
  };
  const row rows_[] = {
      {u"One.\r\nTwo.\r\n", {u"One.", u"Two."}},
      {u"One.\r\nTwo.", {u"One.", u"Two."}},
      {u"", {}},
      {u"\r\n\r\nEnd", {u"", u"", u"End"}},
      {u"Solo", {u"Solo"}},
  };
  for (const row &r : rows_) {
    set_story(r.text);
    EXPECT_EQ(intro_cut_paragraphs(&test_story), (int32_t)r.paragraphs.size());
    std::vector<std::u16string> got;
    for (int32_t i = 0; i < intro.num_paragraphs; i++) got.push_back(str(intro.paragraphs[i]));
    EXPECT_EQ(got, r.paragraphs);
  }
  // The 32nd carriage return is reported and ends the cutting: the table of 32 is never passed.
  std::u16string many;
  for (int32_t i = 0; i < 40; i++) many += u"p\r\n";
  set_story(many);
  std::string log = logged_asserts([] { intro_cut_paragraphs(&test_story); });
  EXPECT_NE(log.find("num_intro_lines < max_intro_lines"), std::string::npos);
  EXPECT_EQ(intro.num_paragraphs, max_intro_lines - 1);
}

TEST_F(Intro, ParagraphsWrapAtTheTextWidth) {
  // 16 px a character at scale 2; the text width of a 1000-px view is 936 px (58 characters).
  EXPECT_EQ(intro_text_width(), 936.0f);
  num_views = 2;  // two local players: half the screen
  EXPECT_EQ(intro_text_width(), 436.0f);
  num_views = 1;
  struct row {
    float width;
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const row rows_[] = {
      {80.0f, u"aaa bbb ccc", {u"aaa", u"bbb", u"ccc"}},  // 5 characters a line at most
      {96.0f, u"aa bb cc dd", {u"aa bb", u"cc dd"}},
      {80.0f, u"abcdefghijkl", {u"abcde", u"fghij", u"kl"}},  // a word wider than the width: cut at a character
      {80.0f, u"ab abcdefgh", {u"ab", u"abcde", u"fgh"}},
      {8.0f, u"abc", {u"a", u"b", u"c"}},  // narrower than one character: one a line, never stuck
  };
  for (const row &r : rows_) {
    paragraphs(1, r.text.c_str());
    intro.current_paragraph = 0;
    intro_format_paragraph(r.width);
    std::vector<std::u16string> got;
    for (int32_t i = 0; i < intro.num_lines; i++) got.push_back(str(intro.lines[i]));
    EXPECT_EQ(got, r.lines) << std::string(r.text.begin(), r.text.end());
  }
  // A fifth line is reported and the rest dropped.
  paragraphs(1, u"aaaa bbbb cccc dddd eeee ffff");
  intro.current_paragraph = 0;
  std::string log = logged_asserts([] { intro_format_paragraph(80.0f); });
  EXPECT_NE(log.find("num_current_lines < max_current_lines"), std::string::npos);
  EXPECT_EQ(intro.num_lines, max_current_lines);
  EXPECT_EQ(str(intro.lines[3]), u"dddd");
}

TEST_F(Intro, FadeInRevealAndWaitWithoutVoice) {
  paragraphs(1, u"abc");
  intro.state = intro_state_fade_in;
  EXPECT_EQ(steps_until(intro_state_revealing), 50);  // +2 a step
  ASSERT_EQ(rec.played, std::vector<uint32_t>{93});
  rec.playing[intro.voice_channel] = false;  // this paragraph's voice ended at once
  // Three characters at one every third step, then 30 steps of waiting.
  EXPECT_EQ(steps_until(intro_state_waiting), 9);
  EXPECT_EQ(intro.voice_channel, -1);
  EXPECT_EQ(intro.wait, 30);
  EXPECT_EQ(steps_until(intro_state_fade_out), 30);
}

TEST_F(Intro, WaitWithVoiceLastsUntilTheVoiceEndsThen29Steps) {
  paragraphs(2, u"ab");
  intro.state = intro_state_fade_in;
  intro.fade = 98;
  steps_until(intro_state_revealing);
  const int32_t voice = intro.voice_channel;
  EXPECT_EQ(steps_until(intro_state_waiting), 6);
  EXPECT_EQ(intro.wait, 3600);
  for (int32_t i = 0; i < 100; i++) intro_state_step();
  EXPECT_EQ(intro.state, intro_state_waiting);
  rec.playing[voice] = false;
  intro_state_step();  // the voice is found stopped: 29 more steps
  EXPECT_EQ(intro.wait, 29);
  EXPECT_EQ(steps_until(intro_state_revealing), 29);
  EXPECT_EQ(intro.current_paragraph, 1);
  EXPECT_EQ(rec.played, (std::vector<uint32_t>{93, 94}));
}

TEST_F(Intro, VoicesStopAtTheTableOf16) {
  paragraphs(20, u"a");
  intro.state = intro_state_fade_in;
  intro.fade = 100;
  for (int32_t p = 0; p < 20; p++) {
    intro_state_step();  // into paragraph p
    ASSERT_EQ(intro.state, intro_state_revealing);
    ASSERT_EQ(intro.current_paragraph, p);
    EXPECT_EQ(intro.voice_channel == -1, p >= num_intro_voices) << p;
    if (intro.voice_channel != -1) {
      rec.playing[intro.voice_channel] = false;
      intro_state_step();  // the reveal finds the voice ended
    }
    appmode_intro_keydown(SDLK_SPACE);  // show all
    appmode_intro_keydown(SDLK_SPACE);  // end the wait
  }
  ASSERT_EQ(rec.played.size(), 16u);
  EXPECT_EQ(rec.played.front(), 93u);
  EXPECT_EQ(rec.played.back(), 108u);
}

TEST_F(Intro, EscapeFadesOutOver21StepsThenLoads) {
  for (int32_t state : {intro_state_fade_in, intro_state_revealing, intro_state_waiting}) {
    SCOPED_TRACE(state);
    paragraphs(1);
    intro.state = state;
    intro.fade = 40;
    next_app_mode = -1;
    appmode_intro_keydown(SDLK_ESCAPE);
    int32_t steps = 0;
    while (next_app_mode == -1 && steps < 1000) {
      intro_state_step();
      steps++;
    }
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(next_app_mode, appmode_loading);
  }
  // The left button does the same; Space during the fade-out ends it at the next step.
  intro.state = intro_state_revealing;
  next_app_mode = -1;
  appmode_intro_lbutton(true, 0);
  EXPECT_EQ(intro.state, intro_state_fade_out);
  EXPECT_EQ(intro.fade, 100);
  appmode_intro_keydown(SDLK_SPACE);
  intro_state_step();
  EXPECT_EQ(next_app_mode, appmode_loading);
}

TEST_F(Intro, SpaceHurriesEachState) {
  paragraphs(2, u"abcdef");
  intro.state = intro_state_fade_in;
  intro.fade = 10;
  appmode_intro_keydown(SDLK_SPACE);
  EXPECT_EQ(intro.fade, 100);
  intro_state_step();
  EXPECT_EQ(intro.state, intro_state_revealing);
  appmode_intro_keydown(SDLK_SPACE);  // the whole paragraph at once, then a long wait
  EXPECT_EQ(intro.state, intro_state_waiting);
  EXPECT_EQ(intro.current_line, max_current_lines);
  EXPECT_EQ(intro.wait, 3600);
  appmode_intro_keydown(SDLK_SPACE);
  intro_state_step();
  EXPECT_EQ(intro.state, intro_state_revealing);
  EXPECT_EQ(intro.current_paragraph, 1);
}

TEST_F(Intro, LightsArePlacedInAndAroundTheViewAndLive) {
  KVT_native_rand_step_start();
  intro_place_light(5, 1000.0f, 600.0f);
  EXPECT_EQ(KVT_native_rand_calls(), 6);
  const intro_light_data &l = intro.lights[5];
  const float d = l.x1 - l.x0;
  EXPECT_GE(d, 8.0f);
  EXPECT_LT(d, 64.0f);
  EXPECT_NEAR(l.y1 - l.y0, d, 1e-3f);
  EXPECT_GE(l.x0, -d);
  EXPECT_LE(l.x0, 1000.0f + d);
  const float speed2 = l.vx * l.vx + l.vy * l.vy;
  EXPECT_LE(speed2, 0.2f * 0.2f + 1e-6f);
  EXPECT_EQ(l.state, intro_light_appearing);
  // Appearing (25 steps of +4), lit for 120..479 steps, fading 50 steps, then off.
  const float x0 = l.x0;
  int32_t n = 0;
  while (intro.lights[5].state == intro_light_appearing) intro_lights_step(), n++;
  EXPECT_EQ(n, 25);
  EXPECT_FLOAT_EQ(intro.lights[5].x0, x0 + 25 * l.vx);
  EXPECT_GE(intro.lights[5].counter, 120);
  EXPECT_LT(intro.lights[5].counter, 480);
  while (intro.lights[5].state == intro_light_lit) intro_lights_step();
  n = 0;
  while (intro.lights[5].state == intro_light_fading) intro_lights_step(), n++;
  EXPECT_EQ(n, 50);
  EXPECT_EQ(intro.lights[5].state, intro_light_off);
  EXPECT_GE(intro.lights[5].counter, 60);
  EXPECT_LT(intro.lights[5].counter, 180);
}

TEST_F(Intro, StoryTextsLoadUpTo4095Bytes) {
  rows = new story_definition_data[3]();
  std::strcpy(rows[0].text_filename, "intro");
  std::strcpy(rows[1].text_filename, "page_01");
  std::strcpy(rows[2].text_filename, "missing");
  story_definitions = rows;
  num_story_definitions = 3;
  rec.pack["story\\intro"] = "x";  // never asked for under this name
  rec.pack["story\\intro.txt"] = std::string(4095, 'a') + "";
  rec.pack["story\\page_01.txt"] = std::string(4096, 'b');
  rows[1].text.length = 99;
  std::string log = logged_asserts([] { story_load_all(); });
  EXPECT_EQ(rec.asked, (std::vector<std::string>{"story\\intro.txt", "story\\page_01.txt", "story\\missing.txt"}));
  EXPECT_EQ(storystring_get_from_id(0)->length, 4095);
  EXPECT_EQ(storystring_get_from_id(0)->text[4094], u'a');
  EXPECT_EQ(storystring_get_from_id(1)->length, 0);  // exactly 4096 bytes: refused, left empty
  EXPECT_EQ(storystring_get_from_id(2)->length, 0);
  EXPECT_NE(log.find("data_size < max_story_string_size"), std::string::npos);
  EXPECT_NE(log.find("story_data"), std::string::npos);
  log = logged_asserts([] { EXPECT_EQ(storystring_get_from_id(14), nullptr); });
  EXPECT_NE(log.find("story_id < num_story_types"), std::string::npos);
  EXPECT_EQ(story_page_to_flags(3), 8u);
  log = logged_asserts([] { EXPECT_EQ(story_page_to_flags(14), 0u); });
  EXPECT_NE(log.find("page < num_story_types"), std::string::npos);
}

TEST_F(Intro, EnteringCutsTheIntroductionAndStartsTheMusic) {
  rows = new story_definition_data[1]();
  story_definitions = rows;
  num_story_definitions = 1;
  const char16_t *text = u"First.\r\nSecond.";
  rows[0].text.length = 15;
  for (int32_t i = 0; i < 15; i++) rows[0].text.text[i] = text[i];
  ASSERT_EQ(app_mode_table[appmode_intro].enter, appmode_intro_init);
  appmode_intro_init();
  EXPECT_EQ(intro.num_paragraphs, 2);
  EXPECT_EQ(intro.state, intro_state_fade_in);
  EXPECT_NE(intro.music_channel, -1);
  EXPECT_EQ(intro.voice_channel, -1);
  int32_t lit = 0;
  for (const intro_light_data &l : intro.lights) lit += l.state != intro_light_off;
  EXPECT_GT(lit, 0);
  appmode_intro_exit();
  EXPECT_EQ(intro.music_channel, -1);
  EXPECT_FALSE(rec.playing[10]);
  EXPECT_EQ(intro.light_model, invalid_id);
}
