// Packed data file and application-data files: the LZW decoder's corner cases, the encoder as
// its inverse, directory lookup and cached buffers, damaged packs, and the whole-file operations.
#include <filesystem>
#include <random>

#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core_b_support.h"
#include "kvt_pack_writer.h"

namespace {

// Tests the LZW coder, the packed data file and the application-data files from the outside,
// through their public functions. The LZW tests turn lists of codes into little-endian 16-bit
// streams and compare the decoded text. The pack tests build a pack in memory, often damage it,
// write it to the scratch folder and open it. The open pack is global state: it must be closed
// before another one can be opened, and buffers loaded from it do not outlive it.
std::vector<uint8_t> code_bytes(const std::vector<uint16_t> &codes) {
  std::vector<uint8_t> bytes;
  for (uint16_t c : codes) {
    bytes.push_back((uint8_t)(c & 0xFF));
    bytes.push_back((uint8_t)(c >> 8));
  }
  return bytes;
}

// Decodes into a buffer of the given capacity followed by guard bytes that must stay untouched.
std::string decode(const std::vector<uint16_t> &codes, uint32_t capacity, uint32_t *length) {
  std::vector<uint8_t> bytes = code_bytes(codes);
  // 16 guard bytes of 0xEE follow the usable part; the decoder is told only the capacity.
  std::vector<uint8_t> out(capacity + 16, 0xEE);
  lzw_decode(bytes.data(), (uint32_t)codes.size(), out.data(), capacity, length);
  for (uint32_t i = capacity; i < capacity + 16; i++) EXPECT_EQ(out[i], 0xEE) << "wrote past the output";
  // The reported length may exceed the capacity when the stream did not fit, so the copy is
  // limited to what the buffer can hold.
  return std::string((const char *)out.data(), std::min(*length, capacity));
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and platform.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t &b : v) b = (uint8_t)rng();
  return v;
}

std::vector<uint8_t> repetitive_bytes(size_t n) {
  std::vector<uint8_t> v(n);
  const char *words[] = {"stone ", "dirt ", "copper ore ", "torch\r\n", "id\tstring\t"};
  size_t w = 0;
  for (size_t i = 0; i < n;) {
    for (const char *p = words[w++ % 5]; *p && i < n; p++) v[i++] = (uint8_t)*p;
  }
  return v;
}

std::vector<uint8_t> roundtrip(const std::vector<uint8_t> &data) {
  // The extra element gives empty input a real buffer too.
  std::vector<uint16_t> codes(data.size() + 1);
  uint32_t n = lzw_encode(data.data(), (uint32_t)data.size(), codes.data(), (uint32_t)codes.size());
  // The encoder returns this value when the codes do not fit.
  EXPECT_NE(n, 0xFFFFFFFFu);
  codes.resize(n);
  for (uint16_t c : codes) EXPECT_LT(c, lzw_max_table_size);
  std::vector<uint8_t> bytes = code_bytes(codes);
  // One byte more than expected: a decoder that produces too much then yields a longer vector and
  // fails the comparison, instead of being cut to the right size.
  std::vector<uint8_t> out(data.size() + 1);
  uint32_t length = 0;
  lzw_decode(bytes.data(), n, out.data(), (uint32_t)out.size(), &length);
  out.resize(std::min<size_t>(length, out.size()));
  return out;
}

}  // namespace

TEST(core_b_lzw, decoder_cases) {
  struct decode_case {
    const char *what;
    // 0 to 255 are bytes, 256 clears the table and 257 is the first entry. Each code after the
    // first defines the previous string plus the first byte of the current one. In {'a', 'b', 257,
    // 259}, 257 is "ab" and 258 becomes "ba"; 259 is used while being defined, so it is "ab" plus
    // its own first byte, "aba". Together that is "abababa".
    std::vector<uint16_t> codes;
    std::string expected;
  } cases[] = {
      {"single bytes", {'k', 'v', 't'}, "kvt"},
      {"a code used in the step it is defined", {'a', 257, 258}, "aaaaaa"},
      {"defined entries reused", {'a', 'b', 257, 259}, "abababa"},
      {"a trailing clear code writes nothing more", {'a', 'b', 256}, "ab"},
      {"clear then a fresh table", {'a', 'b', 256, 'c', 257}, "abccc"},
      {"no codes", {}, ""},
      {"a stream may not start with a table code", {300, 'a'}, ""},
      {"nor restart with one after a clear", {'a', 256, 256, 'b'}, "a"},
  };
  for (const decode_case &c : cases) {
    // Starts at a value no case expects, so the cases with empty output prove that the decoder
    // sets the length.
    uint32_t length = 99;
    EXPECT_EQ(decode(c.codes, 64, &length), c.expected) << c.what;
    EXPECT_EQ(length, c.expected.size()) << c.what;
  }
}

TEST(core_b_lzw, full_table) {
  // 3841 single-byte codes fill entries 257..4095; code 4095 is then (code 3839, byte of 3840).
  std::vector<uint16_t> codes;
  std::string expected;
  for (int i = 0; i < 3841; i++) {
    uint16_t byte = (uint16_t)('a' + i % 26);
    codes.push_back(byte);
    expected.push_back((char)byte);
  }
  // Entry 257 joins bytes 0 and 1, so entry n joins bytes n - 257 and n - 256; for 4095 these are
  // 3838 and 3839.
  std::string entry_4095 = {expected[3838], expected[3839]};
  codes.push_back(4095);
  expected += entry_4095;
  codes.push_back('z');  // table full: written, nothing added, no fault
  expected += "z";
  uint32_t length = 0;
  EXPECT_EQ(decode(codes, 8192, &length), expected);
  // A code past the full table repeats the previous string plus its first byte (with an
  // assertion); it stands for no entry, so decoding stops there.
  codes.push_back(4096);
  // Must leave no trace in the output: the expected text grows only by the "zz" of the code before
  // it.
  codes.push_back('q');
  expected += "zz";
  EXPECT_EQ(decode(codes, 8192, &length), expected);
  EXPECT_EQ(length, expected.size());
}

TEST(core_b_lzw, output_is_never_overrun) {
  uint32_t length = 0;
  // "aaaaaa" into 4 bytes: the stream is reported longer than the buffer.
  decode({'a', 257, 258}, 4, &length);
  EXPECT_GT(length, 4u);
  // Five bytes into four places, the smallest possible overrun. The guard check inside decode
  // covers the bytes behind the buffer.
  decode({'a', 'b', 'c', 'd', 'e'}, 4, &length);
  EXPECT_GT(length, 4u);
}

TEST(core_b_lzw, encoder_is_the_inverse) {
  struct encode_case {
    const char *what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x00}},
      {"one repeated byte (codes used as they are defined)", std::vector<uint8_t>(100000, 0x41)},
      {"random (table fills and clears)", random_bytes(200000, 7)},
      {"repetitive text", repetitive_bytes(300000)},
      {"every byte value",
       [] {
         // 7 is odd, so b * 7 modulo 256 takes each byte value once per round; r shifts the order
         // from round to round.
         std::vector<uint8_t> v;
         for (int r = 0; r < 40; r++)
           for (int b = 0; b < 256; b++) v.push_back((uint8_t)(b * 7 + r));
         return v;
       }()},
  };
  for (const encode_case &c : cases) EXPECT_EQ(roundtrip(c.data), c.data) << c.what;
  std::vector<uint8_t> text = repetitive_bytes(50000);
  std::vector<uint16_t> codes(text.size());
  // Compares a number of codes with a number of bytes. At two bytes per code, fewer than 12500
  // codes for 50000 bytes means less than half the original size.
  EXPECT_LT(lzw_encode(text.data(), (uint32_t)text.size(), codes.data(), (uint32_t)codes.size()), text.size() / 4);
  // Room for only 10 codes: the encoder has to report failure rather than return a shortened
  // stream.
  EXPECT_EQ(lzw_encode(text.data(), (uint32_t)text.size(), codes.data(), 10), 0xFFFFFFFFu);
}

// Fixture for tests that open a pack. It holds the five source entries that the tests refer to by
// name and, for the first two, by position.
class core_b_pack : public scratch_folder_test {
 protected:
  void TearDown() override {
    // A test that stops early at an ASSERT leaves the pack open, and the next test's load would
    // then be refused. Closing comes before the base class removes the folder.
    if (pack_file) packfile_close();
    scratch_folder_test::TearDown();
  }
  // The order matters: the damage tests calculate record offsets from the first names and expect
  // the block of "a" at the very end of the file. The contents cover compressible, random, empty
  // and tiny entries.
  std::vector<kvt_pack_source> sources = {
      {"xls\\strings.txt", repetitive_bytes(20000)},
      {"units\\Random.bin", random_bytes(5000, 3)},
      {"empty.txt", {}},
      {"ui_gfx\\ui.rz6", std::vector<uint8_t>(70000, 9)},
      {"a", {1, 2, 3}},
  };
  std::vector<uint8_t> build(const std::vector<kvt_pack_source> &s) {
    std::vector<uint8_t> pack;
    std::string error;
    EXPECT_TRUE(kvt_pack_build(s, &pack, &error)) << error;
    return pack;
  }
  // Replaces KVT.zdp in the working folder and opens it. An earlier pack must be closed first,
  // since a second open is refused. A false result does not mean that nothing is open: a pack with
  // one bad block stays usable for the others.
  bool load(const std::vector<uint8_t> &bytes) {
    write_whole_file("KVT.zdp", bytes);
    return packfile_load();
  }
};

TEST_F(core_b_pack, entries_read_back_in_any_letter_case) {
  std::vector<uint8_t> pack = build(sources);
  std::vector<kvt_pack_listing> listing;
  std::string error;
  ASSERT_TRUE(kvt_pack_list(pack, &listing, &error));
  // Different sizes mark an entry as LZW, equal sizes mark it as stored plain. The damage tests
  // use this to turn a plain entry into an LZW one by changing its size alone.
  EXPECT_LT(listing[0].stored_size, listing[0].uncompressed_size);  // LZW
  EXPECT_EQ(listing[1].stored_size, listing[1].uncompressed_size);  // plain
  ASSERT_TRUE(load(pack));
  for (const kvt_pack_source &s : sources) {
    for (std::string name : {s.name, [&] {
                               std::string upper = s.name;
                               for (char &ch : upper) ch = (char)toupper(ch);
                               return upper;
                             }()}) {
      // A value no entry has, so "empty.txt" shows that the size is written even when it is 0.
      uint32_t size = 12345;
      const uint8_t *data = (const uint8_t *)pack_file_load(name.c_str(), &size);
      ASSERT_NE(data, nullptr) << name;
      ASSERT_EQ(size, s.data.size()) << name;
      EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), data)) << name;
      // Frees the cached copy, so the upper-case name has to find and read the entry anew.
      pack_file_close((void *)data);
    }
  }
  EXPECT_EQ(pack_file_get_index("no\\such.txt"), -1);
  EXPECT_EQ(pack_file_load("no\\such.txt", nullptr), nullptr);
  EXPECT_EQ(pack_file_load(nullptr, nullptr), nullptr);
}

TEST_F(core_b_pack, loads_share_one_cached_buffer_until_closed) {
  ASSERT_TRUE(load(build(sources)));
  // Taken with the pack already open, so the allocation held by the open pack is included.
  int before = memory_num_allocations();
  void *first = pack_file_load("xls\\strings.txt", nullptr);
  void *second = pack_file_load("XLS\\Strings.TXT", nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(memory_num_allocations(), before + 1);
  // One close frees the buffer although it was loaded twice: loads are not counted, and first is
  // invalid from here on too.
  pack_file_close(second);
  EXPECT_EQ(memory_num_allocations(), before);
  int other = 0;
  pack_file_close(&other);  // not a cached copy: left alone
  void *third = pack_file_load("xls\\strings.txt", nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(memory_num_allocations(), before + 1);
  packfile_close();  // frees the cached copy with the file
  // One below the starting count: the cached copy is gone, and so is the allocation that belonged
  // to the open pack.
  EXPECT_EQ(memory_num_allocations(), before - 1);
  EXPECT_EQ(pack_file, nullptr);
  EXPECT_EQ(pack_file_load("xls\\strings.txt", nullptr), nullptr);
}

TEST_F(core_b_pack, missing_and_empty_packs) {
  EXPECT_FALSE(packfile_load());
  EXPECT_EQ(pack_file, nullptr);
  // Four zero bytes are an entry count of 0, which is a valid pack without entries.
  ASSERT_TRUE(load({0, 0, 0, 0}));
  EXPECT_EQ(pack_file_get_index("a"), -1);
  packfile_close();
  ASSERT_TRUE(load(build(sources)));
  EXPECT_FALSE(packfile_load());  // a second open is refused; the first stays usable
  EXPECT_NE(pack_file_get_index("a"), -1);
  packfile_close();

  // The pack is opened from the install folder that start-up found.
  write_whole_file("install/KVT.zdp", build(sources));
  strcpy(install_path, "install\\");
  bool opened = packfile_load();
  // Reset before the ASSERT, which returns on failure and would leave the global path set for
  // later tests.
  install_path[0] = 0;
  ASSERT_TRUE(opened);
  EXPECT_NE(pack_file_get_index("units\\random.bin"), -1);
}

TEST_F(core_b_pack, damaged_packs_never_read_outside_the_file) {
  std::vector<uint8_t> good = build(sources);
  // The directory starts with a 4-byte count. Each record then takes 16 bytes plus its name, with
  // the stored size at offset 0, the uncompressed size at 4 and the name length at 12. The five
  // names add up to 54 characters, so the blocks begin at 4 + 80 + 54 = 138.
  size_t directory_end = 4;
  for (const kvt_pack_source &s : sources) directory_end += 16 + s.name.size();
  struct damage_case {
    const char *what;
    std::vector<uint8_t> bytes;
    // The expected result of the load call, not whether the pack ends up open: "last block cut
    // short" returns false and still has four readable entries.
    bool opens;
    std::vector<const char *> readable;      // entries that must still read back exactly
    std::vector<const char *> refused = {};  // entries that must load as null, also on a retry
  };
  // Applies one change to a fresh copy, so the damage of one case does not carry over into the
  // next.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  auto set_u32 = [](std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
  };
  // The first record follows the count directly. Its name has 15 characters, so the second record
  // starts at 4 + 16 + 15 = 35.
  size_t strings_record = 4, random_record = strings_record + 16 + sources[0].name.size();
  damage_case cases[] = {
      {"shorter than the count", {1, 0}, false, {}},
      {"count far past the directory", with([&](auto &b) { set_u32(b, 0, 0xFFFFFFFFu); }), false, {}},
      {"cut inside the directory", std::vector<uint8_t>(good.begin(), good.begin() + 30), false, {}},
      {"name running past the end",
       with([&](auto &b) {
         // Cuts the file at the end of the directory. The first name starts at offset 20, and with
         // a length of 255 it would run to 275, far past the 138 bytes left.
         b.resize(directory_end);
         b[4 + 12] = 255;
       }),
       false,
       {}},
      {"last block cut short",
       std::vector<uint8_t>(good.begin(), good.end() - 1),
       false,
       {"xls\\strings.txt", "units\\Random.bin", "empty.txt", "ui_gfx\\ui.rz6"}},
      {"first block claims the whole file",
       with([&](auto &b) { set_u32(b, strings_record, 0x7FFFFFFFu); }),
       false,
       {},
       {"xls\\strings.txt", "a"}},
      {"LZW entry claiming more than it decodes to",
       with([&](auto &b) { set_u32(b, strings_record + 4, 20001); }),
       true,
       {"units\\Random.bin", "a"},
       {"xls\\strings.txt"}},
      {"LZW entry claiming less than it decodes to",
       with([&](auto &b) { set_u32(b, strings_record + 4, 19999); }),
       true,
       {"units\\Random.bin"},
       {"xls\\strings.txt"}},
      {"LZW entry claiming 2 GiB",
       with([&](auto &b) { set_u32(b, strings_record + 4, 0x7FFFFFF0u); }),
       true,
       {"a"},
       {"xls\\strings.txt"}},
      {"LZW codes scrambled",
       with([&](auto &b) {
         // Blocks follow in the order of the records, so the scrambled bytes start with the codes
         // of the first entry. What they decode to is left open; only the next entry must stay
         // intact.
         std::mt19937 rng(5);
         for (size_t i = directory_end; i < directory_end + 2000; i++) b[i] = (uint8_t)rng();
       }),
       true,
       {"units\\Random.bin"}},
      {"plain entry turned LZW",
       with([&](auto &b) { set_u32(b, random_record + 4, 4000); }),
       true,
       {"xls\\strings.txt"}},
  };
  for (const damage_case &c : cases) {
    EXPECT_EQ(load(c.bytes), c.opens) << c.what;
    for (const char *name : c.readable) {
      const kvt_pack_source *s = nullptr;
      for (const kvt_pack_source &candidate : sources)
        if (candidate.name == name) s = &candidate;
      uint32_t size = 0;
      const uint8_t *data = (const uint8_t *)pack_file_load(name, &size);
      ASSERT_NE(data, nullptr) << c.what << ": " << name;
      EXPECT_EQ(size, s->data.size());
      EXPECT_TRUE(std::equal(s->data.begin(), s->data.end(), data)) << c.what << ": " << name;
    }
    // The second attempt shows that a failed load leaves no buffer in the cache that a retry would
    // then hand out.
    for (int attempt = 0; attempt < 2; attempt++)
      for (const char *name : c.refused) EXPECT_EQ(pack_file_load(name, nullptr), nullptr) << c.what << ": " << name;
    // Tests the global instead of c.opens, because a pack whose load returned false may still be
    // open and then needs the close below.
    if (!pack_file) continue;
    // Whatever a damaged entry decodes to, a buffer handed out always has its recorded size.
    for (const char *name : {"xls\\strings.txt", "units\\Random.bin"}) {
      uint32_t size = 0;
      const uint8_t *data = (const uint8_t *)pack_file_load(name, &size);
      int index = pack_file_get_index(name);
      if (data) {
        // Reading the list at index relies on the lookup succeeding for any name that gave a
        // buffer.
        EXPECT_EQ(size, file_hash_list[index].uncompressed_size) << c.what;
      }
    }
    packfile_close();
  }
}

TEST_F(core_b_pack, a_full_directory_keeps_what_it_entered) {
  // 1025 records: the directory holds 1024 and the load reports the rest.
  std::vector<kvt_pack_source> many;
  // The value is cut to a byte, so the last entry, number 1023, holds 255.
  for (int i = 0; i < 1024; i++) many.push_back({"f" + std::to_string(i), {(uint8_t)i}});
  std::vector<uint8_t> pack = build(many);
  // Add a 1025th record by hand: count, one more directory record, one more block.
  std::vector<uint8_t> bytes;
  uint32_t count = 1025;
  bytes.insert(bytes.end(), (uint8_t *)&count, (uint8_t *)&count + 4);
  // Each of the 1024 blocks is a single byte, so the blocks are the last 1024 bytes and everything
  // before them is count and directory.
  size_t directory_end = pack.size() - 1024;
  bytes.insert(bytes.end(), pack.begin() + 4, pack.begin() + (long)directory_end);
  // Stored size 1, uncompressed size 1, a zero field, name length 1 and then the name. Name bytes
  // are stored with pack_name_byte_offset added, which a hand-made record has to do itself.
  uint8_t record[17] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, (uint8_t)('x' + pack_name_byte_offset)};
  bytes.insert(bytes.end(), record, record + 17);
  bytes.insert(bytes.end(), pack.begin() + (long)directory_end, pack.end());
  // The block of the added record goes last, matching its place in the directory.
  bytes.push_back(0x55);
  EXPECT_FALSE(load(bytes));
  uint32_t size = 0;
  // The last record that still fits, asked for in the other letter case. It stays readable
  // although the load returned false.
  const uint8_t *data = (const uint8_t *)pack_file_load("F1023", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(data[0], (uint8_t)1023);
  EXPECT_EQ(pack_file_get_index("x"), -1);
}

class core_b_appdata : public scratch_folder_test {};

TEST_F(core_b_appdata, whole_file_operations) {
  const std::string folder = "native_appdata/Mirrowdel Games/Cinderdeep/";
  EXPECT_FALSE(appdata_file_exist(u"slot1.sav"));
  std::vector<uint8_t> data = random_bytes(3000, 11);
  // The name uses a backslash and a subfolder that does not exist yet; the save turns one into a
  // path separator and creates the other.
  ASSERT_TRUE(appdata_file_save(u"saves\\slot1.sav", data.data(), (uint32_t)data.size()));
  EXPECT_EQ(read_whole_file(folder + "saves/slot1.sav"), data);
  // The global keeps the path of the last call in its backslash form, while the file on disk is
  // found with forward slashes.
  EXPECT_EQ(narrow(appdata_path.text), "native_appdata\\Mirrowdel Games\\Cinderdeep\\saves\\slot1.sav");
  EXPECT_TRUE(appdata_file_exist(u"saves\\slot1.sav"));

  std::vector<uint8_t> buffer(4000, 0);
  uint32_t size = 0;
  ASSERT_TRUE(appdata_file_load_into_mem(u"saves\\slot1.sav", buffer.data(), 4000, &size));
  EXPECT_EQ(size, 3000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));

  // Larger than the buffer: not read, false, no assertion.
  std::vector<uint8_t> small(100, 0xAB);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(appdata_file_load_into_mem(u"saves\\slot1.sav", small.data(), 100, &size));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(small, std::vector<uint8_t>(100, 0xAB));

  EXPECT_TRUE(appdata_file_load_partial_into_mem(u"saves\\slot1.sav", small.data(), 100, 100));
  EXPECT_TRUE(std::equal(small.begin(), small.end(), data.begin()));
  // Two separate limits: here 3500 bytes are asked of a 3000-byte file, and in the next check 101
  // bytes of a 100-byte buffer.
  EXPECT_FALSE(appdata_file_load_partial_into_mem(u"saves\\slot1.sav", buffer.data(), 4000, 3500));
  EXPECT_FALSE(appdata_file_load_partial_into_mem(u"saves\\slot1.sav", small.data(), 100, 101));

  uint32_t loaded_size = 0;
  void *loaded = appdata_file_load(u"saves\\slot1.sav", &loaded_size);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded_size, 3000u);
  // The loaded buffer belongs to the caller and is released with kuv_free.
  kuv_free(loaded);

  // The target folder "backup" does not exist before this call, so the rename has to create it.
  EXPECT_TRUE(appdata_file_rename(u"saves\\slot1.sav", u"backup\\slot1.bak"));
  EXPECT_FALSE(appdata_file_exist(u"saves\\slot1.sav"));
  EXPECT_EQ(read_whole_file(folder + "backup/slot1.bak"), data);
  EXPECT_FALSE(appdata_file_save(u"x.sav", data.data(), 0));
  EXPECT_FALSE(appdata_file_save(nullptr, data.data(), 10));

  // Each line sits in a fixed row of 1024 bytes. Only the text up to the terminator is written,
  // and line ends are saved as given, not added.
  const char lines[2][1024] = {"first\r\n", "second\r\n"};
  EXPECT_TRUE(appdata_file_text_save(u"lines.txt", lines, 2));
  std::vector<uint8_t> text = read_whole_file(folder + "lines.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), "first\r\nsecond\r\n");
}

TEST_F(core_b_appdata, names_cannot_leave_the_folder) {
  uint8_t byte = 1;
  // The data folder lies three levels below the working folder, so three steps up would put the
  // file right into it. The checks below look there and one level further down.
  EXPECT_FALSE(appdata_file_save(u"..\\..\\..\\escaped.sav", &byte, 1));
  EXPECT_FALSE(appdata_file_rename(u"a.sav", u"..\\..\\..\\..\\b.sav"));
  EXPECT_FALSE(std::filesystem::exists("escaped.sav"));
  EXPECT_FALSE(std::filesystem::exists("native_appdata/escaped.sav"));
}

TEST_F(core_b_pack, random_damage_is_survived) {
  // Bounded: 300 packs with a few bytes changed or cut; every entry is loaded from each. Run
  // under the sanitizer build this shows no read or write outside the file or the buffers.
  std::vector<uint8_t> good = build(sources);
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; round++) {
    std::vector<uint8_t> bytes = good;
    int changes = 1 + (int)(rng() % 4);
    for (int i = 0; i < changes; i++) {
      // Mostly the directory, where one byte changes the meaning of everything after it.
      size_t at = rng() % 3 ? rng() % 120 : rng() % bytes.size();
      bytes[at] = (uint8_t)rng();
    }
    // About one round in five also cuts the file at a random length, which may be 0.
    if (rng() % 5 == 0) bytes.resize(rng() % bytes.size());
    // The result is ignored because random damage may leave a pack that opens or one that does
    // not; both are acceptable.
    load(bytes);
    if (!pack_file) continue;
    for (const kvt_pack_source &s : sources) {
      // The second load meets either the cached buffer of the first or the state after its
      // failure. Buffers are not closed here; closing the pack frees them.
      for (int attempt = 0; attempt < 2; attempt++) {
        uint32_t size = 0;
        void *data = pack_file_load(s.name.c_str(), &size);
        int index = pack_file_get_index(s.name.c_str());
        if (data) {
          ASSERT_GE(index, 0);
          // Damage may change the recorded size itself, so the size is compared with the directory
          // as loaded and not with the source.
          EXPECT_EQ(size, file_hash_list[index].uncompressed_size);
        }
      }
    }
    packfile_close();
  }
}
