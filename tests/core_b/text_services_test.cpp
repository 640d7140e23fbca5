// Text services later game code builds its labels with: the shared scratch text and buffer,
// appending numbers, reading one unit, the wide formatted print (64-bit numbers included), and
// the desktop-open call that opens nothing.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "core_b_support.h"
#include "native_platform.h"
#include "support/assert_log.h"

namespace {

// Takes the length field as the end, so units beyond it do not enter a comparison.
std::u16string text_of(const safestring &s) { return std::u16string(s.text, (size_t)s.length); }

// The end pointer is one past the image, so an object whose last byte is the image's last byte
// still counts as inside.
bool in_image(const void *p, size_t size) {
  const char *c = (const char *)p;
  return c >= kvt_image_begin && c + size <= kvt_image_end;
}

}  // namespace

TEST(core_b_text_services, scratch_text_lives_in_the_game_image) {
  EXPECT_TRUE(in_image(&scratch_string, sizeof(scratch_string)));
  EXPECT_TRUE(in_image(scratch_wide_text, sizeof(scratch_wide_text)));
  EXPECT_EQ(sizeof(scratch_wide_text) / sizeof(scratch_wide_text[0]), (size_t)max_string_size);
  // The way callers use them: format into the buffer, build in the string.
  format_wide_string(scratch_wide_text, max_string_size, u"%i/%i", 3, 12);
  // Creating replaces whatever an earlier user left in the shared string; appending alone would
  // keep it.
  safestring_create(&scratch_string, u"Day ");
  safestring_concat_str(&scratch_string, scratch_wide_text);
  EXPECT_EQ(text_of(scratch_string), u"Day 3/12");
}

TEST(core_b_text_services, concat_int_appends_decimal_and_cuts) {
  // The smallest value is listed because its magnitude, 2147483648, does not fit the type, so
  // plain negation cannot produce its digits.
  struct {
    int32_t value;
    std::u16string expected;
  } cases[] = {{0, u"n=0"}, {-45, u"n=-45"}, {INT_MAX, u"n=2147483647"}, {INT_MIN, u"n=-2147483648"}};
  for (auto &c : cases) {
    safestring s;
    safestring_create(&s, u"n=");
    safestring_concat_int(&s, c.value);
    EXPECT_EQ(text_of(s), c.expected) << c.value;
  }
  // 1021 units leave room for two, so 12345 is cut to its first digits, 12. The part from 1019 on
  // shows the last two letters and those digits.
  safestring full;
  safestring_create(&full, std::u16string(1021, u'a').c_str());
  safestring_concat_int(&full, 12345);
  EXPECT_EQ(full.length, 1023);
  EXPECT_EQ(text_of(full).substr(1019), u"aa12");
  EXPECT_EQ(full.text[1023], 0);
}

TEST(core_b_text_services, get_char_reads_inside_the_length_only) {
  safestring s;
  safestring_create(&s, u"abc");
  s.text[5] = u'z';  // beyond the length: never answered
  // A null report means the call must log nothing. The refused indexes answer 0, and the negative
  // ones are reported under the same check as 1024.
  struct {
    int32_t index;
    wchar16 unit;
    const char *report;
  } cases[] = {{0, u'a', nullptr},
               {2, u'c', nullptr},
               {3, 0, "ASSERT( index < s->length )"},
               {5, 0, "ASSERT( index < s->length )"},
               {1024, 0, "ASSERT( index < max_string_size )"},
               {-1, 0, "ASSERT( index < max_string_size )"},
               {INT_MIN, 0, "ASSERT( index < max_string_size )"}};
  for (auto &c : cases) {
    // The log starts afresh for each row, so a report found in it belongs to this index.
    start_assert_log();
    EXPECT_EQ(safestring_get_char(&s, c.index), c.unit) << c.index;
    std::string log = take_assert_log();
    if (c.report)
      EXPECT_NE(log.find(c.report), std::string::npos) << c.index << ": " << log;
    else
      EXPECT_TRUE(log.empty()) << c.index << ": " << log;
  }
  start_assert_log();
  EXPECT_EQ(safestring_get_char(nullptr, 0), 0);
  EXPECT_NE(take_assert_log().find("ASSERT( src )"), std::string::npos);
}

TEST(core_b_text_services, format_wide_string_conversions_and_cut) {
  wchar16 buffer[64];
  // The %i after %lld shows that the 64-bit argument was taken whole; otherwise the 9 would be
  // read from the wrong place.
  EXPECT_EQ(format_wide_string(buffer, 64, u"%i|%02i|%%|%lld|%i", -3, 7, 5000000000LL, 9), 20);
  EXPECT_EQ(std::u16string(buffer), u"-3|07|%|5000000000|9");
  EXPECT_EQ(format_wide_string(buffer, 64, u"%lld", (long long)INT64_MIN), 20);
  EXPECT_EQ(std::u16string(buffer), u"-9223372036854775808");
  EXPECT_EQ(format_wide_string(buffer, 64, u"%s %S", u"wide", "narrow"), 11);
  EXPECT_EQ(std::u16string(buffer), u"wide narrow");

  // The marker shows how far the call writes. With room for five units, 1234 and the terminator
  // fill offsets 0 to 4, and offset 5 must keep its value.
  for (wchar16 &unit : buffer) unit = 0x7777;
  EXPECT_EQ(format_wide_string(buffer, 5, u"%i", 1234567), -1);
  EXPECT_EQ(std::u16string(buffer), u"1234");
  EXPECT_EQ(buffer[5], 0x7777);

  start_assert_log();
  EXPECT_EQ(format_wide_string(nullptr, 8, u"%i", 1), -1);
  EXPECT_NE(take_assert_log().find("ASSERT( dest )"), std::string::npos);
}

class core_b_shell : public scratch_folder_test {};

TEST_F(core_b_shell, shell_execute_opens_and_runs_nothing) {
  // Both touch commands would create a file named ran in the working folder if anything were run,
  // which the last check looks for. The answer is 0 with and without a verb.
  const wchar16 *verbs[] = {nullptr, u"open"};
  for (const wchar16 *verb : verbs) {
    EXPECT_EQ(KVT_ShellExecuteW(nullptr, verb, u"/bin/sh", u"-c \"touch ran\"", nullptr, 1), 0);
    EXPECT_EQ(KVT_ShellExecuteW(nullptr, verb, u"touch ran", nullptr, u".", 1), 0);
    EXPECT_EQ(KVT_ShellExecuteW(nullptr, verb, u"https://example.invalid/community", nullptr, nullptr, 1), 0);
  }
  EXPECT_FALSE(std::filesystem::exists("ran"));
}
