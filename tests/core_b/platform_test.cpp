// Platform functions: the wide formatter, path mapping and its refusals, files and folders,
// message boxes and the window-info stand-in.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "core_b_support.h"
#include "native_platform.h"

namespace {

// A row gives the room in units, terminator included, the text that must be left in the buffer,
// and the answer: the number of letters, or -1 when the text was cut.
struct format_case {
  const char *what;
  size_t count;
  std::u16string expected;
  int answer;
};

// Formats into a buffer filled with a marker value, so that a write past count shows as a changed
// unit at buffer[count]. That check needs count to be at most 255. The result is read up to the
// first zero unit, so it also relies on the formatter ending the text when it cuts.
std::u16string formatted(size_t count, int *answer, const wchar16 *format, ...) {
  wchar16 buffer[256];
  for (wchar16 &unit : buffer) unit = 0x7777;
  va_list args;
  va_start(args, format);
  *answer = KVT_vswprintf(buffer, count, format, args);
  va_end(args);
  EXPECT_EQ(buffer[count], 0x7777) << "wrote past count";
  return std::u16string(buffer);
}

}  // namespace

TEST(core_b_formatter, conversions) {
  int answer = 0;
  const char *null_narrow = nullptr;
  const wchar16 *null_wide = nullptr;
  EXPECT_EQ(formatted(100, &answer, u"%s|%S|%i|%d|%u|%x", u"wide", "narrow", -5, 42, 3000000000u, 255),
            u"wide|narrow|-5|42|3000000000|ff");
  // The answer counts letters without the terminator: 4 + 6 + 2 + 2 + 10 + 2 for the values and 5
  // bars make 31.
  EXPECT_EQ(answer, 31);
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; the tie goes to the even digit,
  // 2.2.
  EXPECT_EQ(formatted(100, &answer, u"%f %0.1f %0.2f", 1.5, 2.25, 30.188679), u"1.500000 2.2 30.19");
  EXPECT_EQ(formatted(100, &answer, u"[%5i][%-4i][%03d][%%][%c]", 7, 8, 9, (int)u'Z'), u"[    7][8   ][009][%][Z]");
  // Both values need more than 32 bits, so a conversion that took half of the argument would print
  // another number.
  EXPECT_EQ(formatted(100, &answer, u"%I64d %I64u", (long long)-5000000000LL, 18000000000ULL),
            u"-5000000000 18000000000");
  // Null text of either width prints as nothing, and the letters around it still count.
  EXPECT_EQ(formatted(100, &answer, u"a%Sb%sc", null_narrow, null_wide), u"abc");
  EXPECT_EQ(answer, 3);
  // %ls and %hs are the same conversions with a length prefix.
  EXPECT_EQ(formatted(100, &answer, u"%ls %hs", u"w", "n"), u"w n");
}

// The text has six letters and needs seven units. With room for six, five letters and the
// terminator are stored and the answer turns to -1; with room for one, just the terminator is
// left.
TEST(core_b_formatter, cut_at_count) {
  const format_case cases[] = {
      {"fits exactly with terminator", 7, u"abcdef", 6},
      {"one short", 6, u"abcde", -1},
      {"count 4 keeps three letters", 4, u"abc", -1},
      {"count 1 keeps only the terminator", 1, u"", -1},
  };
  for (const format_case &c : cases) {
    int answer = 0;
    EXPECT_EQ(formatted(c.count, &answer, u"%s", u"abcdef"), c.expected) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

TEST(core_b_wide_text, length_copy_compare) {
  wchar16 buffer[16];
  EXPECT_EQ(KVT_wcslen(u"h\u00e9llo"), 5u);
  EXPECT_EQ(KVT_wcscpy(buffer, u"ab\u20ac"), buffer);
  EXPECT_EQ(std::u16string(buffer), u"ab\u20ac");
  EXPECT_EQ(KVT_wcscmp(u"abc", u"abc"), 0);
  EXPECT_EQ(KVT_wcscmp(u"abd", u"abc"), 1);
  EXPECT_LT(KVT_wcscmp(u"ab", u"abc"), 0);
  EXPECT_GT(KVT_wcscmp(u"\u20ac", u"a"), 0);  // units compare unsigned, 16 bits wide
  EXPECT_EQ(KVT_stricmp("KVT.zdp", "kvt.ZDP"), 0);
  EXPECT_EQ(KVT_atoi64("-9000000000"), -9000000000LL);
}

// Backslashes become slashes one for one, so a doubled one stays doubled, and a letter outside
// ASCII becomes an underscore. A path is refused when a whole component is two dots, when it
// starts at the root or when it names a drive. A refusal must also leave out as an empty string,
// which the second check compares.
TEST(core_b_paths, mapping_and_refusals) {
  struct path_case {
    const char16_t *path;
    bool accepted;
    const char *mapped;
  } cases[] = {
      {u"saves\\\u00e9.sav", true, "saves/_.sav"},
      {u"a\\b\\c.txt", true, "a/b/c.txt"},
      {u".\\\\KVT.zdp", true, ".//KVT.zdp"},
      {u"x..y\\..z", true, "x..y/..z"},  // dots inside a name are fine
      {u"..\\secret", false, ""},
      {u"a\\..\\..\\b", false, ""},
      {u"a/..", false, ""},
      {u"\\etc\\passwd", false, ""},
      {u"/etc/passwd", false, ""},
      {u"C:\\Windows", false, ""},
  };
  for (const path_case &c : cases) {
    char out[native_max_path];
    EXPECT_EQ(KVT_native_map_path(c.path, out), c.accepted) << c.mapped;
    EXPECT_STREQ(out, c.mapped);
  }
  // At most 1023 units are taken.
  std::u16string long_path(2000, u'x');
  // 2000 units are cut and still accepted; the length is not a ground for refusal.
  char out[native_max_path];
  ASSERT_TRUE(KVT_native_map_path(long_path.c_str(), out));
  EXPECT_EQ(strlen(out), 1023u);
}

class core_b_files : public scratch_folder_test {};

// The steps build on each other: the file written first is read back, copied, moved and deleted,
// so an early failure shows up again further down.
TEST_F(core_b_files, create_write_read_move_copy_delete) {
  // Neither a nor a/b exists yet; creating the file has to make the folders on its way.
  KVT_HANDLE h = KVT_CreateFileW(u"a\\b\\c.txt", KVT_GENERIC_WRITE, KVT_CREATE_ALWAYS);
  ASSERT_NE(h, KVT_INVALID_HANDLE_VALUE);
  EXPECT_TRUE(std::filesystem::is_directory("a/b"));
  uint32_t done = 0;
  EXPECT_TRUE(KVT_WriteFile(h, "hello", 5, &done));
  EXPECT_EQ(done, 5u);
  KVT_CloseHandle(h);

  h = KVT_CreateFileW(u"a\\b\\c.txt", KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  ASSERT_NE(h, KVT_INVALID_HANDLE_VALUE);
  // Starts at 7 so that the zero checked below proves the call wrote the high half.
  uint32_t high = 7;
  EXPECT_EQ(KVT_GetFileSize(h, &high), 5u);
  EXPECT_EQ(high, 0u);
  // The file holds five bytes and no terminator; the zeroed buffer supplies it for the text
  // comparison. Asking for 16 bytes and getting 5 counts as success.
  char buffer[16] = {};
  EXPECT_TRUE(KVT_ReadFile(h, buffer, sizeof(buffer), &done));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buffer, "hello");
  KVT_CloseHandle(h);
  EXPECT_TRUE(KVT_CloseHandle(nullptr));
  EXPECT_TRUE(KVT_CloseHandle(KVT_INVALID_HANDLE_VALUE));

  EXPECT_TRUE(KVT_CopyFileW(u"a\\b\\c.txt", u"d\\copy.txt", false));
  EXPECT_EQ(read_whole_file("d/copy.txt").size(), 5u);
  // The move makes the missing folders e and e/f, as the copy before it made d.
  EXPECT_TRUE(KVT_MoveFileW(u"d\\copy.txt", u"e\\f\\moved.txt"));
  EXPECT_FALSE(std::filesystem::exists("d/copy.txt"));
  EXPECT_TRUE(KVT_DeleteFileW(u"e\\f\\moved.txt"));
  EXPECT_FALSE(KVT_DeleteFileW(u"e\\f\\moved.txt"));
  EXPECT_EQ(KVT_CreateFileW(u"missing.txt", KVT_GENERIC_READ, KVT_OPEN_EXISTING), KVT_INVALID_HANDLE_VALUE);

  // OPEN_ALWAYS creates a missing file; CREATE_DIRECTORY answers the last creation only.
  h = KVT_CreateFileW(u"new.bin", KVT_GENERIC_READ | KVT_GENERIC_WRITE, KVT_OPEN_ALWAYS);
  EXPECT_NE(h, KVT_INVALID_HANDLE_VALUE);
  KVT_CloseHandle(h);
  EXPECT_TRUE(KVT_CreateDirectoryW(u"g\\h\\i"));
  EXPECT_FALSE(KVT_CreateDirectoryW(u"g\\h\\i"));
  EXPECT_TRUE(std::filesystem::is_directory("g/h/i"));
}

TEST_F(core_b_files, names_that_leave_the_folder_are_refused) {
  // The test works one folder down, so a name that got out would land in the scratch folder, where
  // the last two checks look for it.
  std::filesystem::create_directory("inner");
  ASSERT_EQ(chdir("inner"), 0);
  EXPECT_EQ(KVT_CreateFileW(u"..\\escaped.txt", KVT_GENERIC_WRITE, KVT_CREATE_ALWAYS), KVT_INVALID_HANDLE_VALUE);
  EXPECT_FALSE(KVT_CreateDirectoryW(u"..\\made"));
  EXPECT_FALSE(KVT_MoveFileW(u"x", u"..\\x"));
  EXPECT_EQ(__wrap_SDL_RWFromFile("..\\KVT.zdp", "rb"), nullptr);
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists("made"));
}

TEST(core_b_messages, message_box_and_stand_ins) {
  testing::internal::CaptureStderr();
  // Units outside ASCII are printed as question marks, and the answer is 1 without anyone pressing
  // a button.
  EXPECT_EQ(KVT_MessageBoxW(nullptr, u"Text \u00fc here", u"Caption \u00fc", 0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "native: MessageBox [Caption ?] Text ? here\n");

  // With no size query set, the window counts as 1920 by 1080. A query set below replaces both the
  // window and the client size.
  KVT_WINDOWINFO info{};
  EXPECT_TRUE(KVT_GetWindowInfo(KVT_GetActiveWindow(), &info));
  EXPECT_EQ(info.rcWindow.right, 1920);
  EXPECT_EQ(info.rcClient.bottom, 1080);
  KVT_native_set_window_size_query([](int *w, int *h) {
    *w = 1280;
    *h = 720;
    return true;
  });
  EXPECT_TRUE(KVT_GetWindowInfo(nullptr, &info));
  EXPECT_EQ(info.rcClient.right, 1280);
  EXPECT_EQ(info.rcWindow.bottom, 720);
  // The query is kept outside this test, so it is taken off again; the 1920 by 1080 checks above
  // hold just while none is set.
  KVT_native_set_window_size_query(nullptr);

  EXPECT_EQ(KVT_GetTickCount(), 0u);
  KVT_Sleep(0xFFFFFFFFu);  // returns at once (a real wait would outlast the test's time limit)
  EXPECT_EQ(KVT_RegOpenKeyExW(nullptr, u"Software", 0, 0, nullptr), 2);
  wchar16 cwd[4];
  // The answer counts letters without the terminator, so the single dot gives 1. It needs two
  // units of room, which is why a size of 1 answers 0 below.
  EXPECT_EQ(KVT_GetCurrentDirectoryW(4, cwd), 1u);
  EXPECT_EQ(std::u16string(cwd), u".");
  EXPECT_EQ(KVT_GetCurrentDirectoryW(1, cwd), 0u);
  EXPECT_NE(KVT_GetDC(nullptr), nullptr);
  EXPECT_EQ(narrow(KVT_wgetenv(u"APPDATA")), "native_appdata");
}
