// SHA-256 texts (published and sha256sum-computed digests) and the zlib packing of session files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net_digest.h"

namespace {

std::string hex_of(const std::string &first, const std::string &second = "") {
  char out[sha256_hex_size];
  sha256_hex(first.data(), int(first.size()), second.data(), int(second.size()), out);
  return out;
}

const char abc_digest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // FIPS 180-4

TEST(Digest, FipsExamplesWhereverTheBytesAreSplit) {
  EXPECT_EQ(hex_of("abc"), abc_digest);
  EXPECT_EQ(hex_of("ab", "c"), abc_digest);
  EXPECT_EQ(hex_of("", "abc"), abc_digest);
  EXPECT_EQ(hex_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The two-block example of FIPS 180-4 (56 bytes: the length moves to a second block).
  EXPECT_EQ(hex_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A negative length adds nothing.
  char out[sha256_hex_size];
  sha256_hex("abc", 3, "junk", -4, out);
  EXPECT_STREQ(out, abc_digest);
}

TEST(Digest, PaddingAroundTheBlockBoundary) {
  // 'a' repeated n times; digests from sha256sum. Every split into first and second range gives
  // the same text.
  const struct {
    int length;
    const char *digest;
  } cases[] = {
      {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
  };
  for (const auto &c : cases) {
    std::string bytes(size_t(c.length), 'a');
    for (int split = 0; split <= c.length; split++)
      EXPECT_EQ(hex_of(bytes.substr(0, size_t(split)), bytes.substr(size_t(split))), c.digest)
          << c.length << " bytes split at " << split;
  }
}

class DigestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvt_digest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    unlink((folder + "/file").c_str());
    rmdir((folder + "/folder").c_str());
    rmdir(folder.c_str());
  }
  std::string folder;
};

TEST_F(DigestFile, WholeContentOrOutUntouched) {
  // 200,000 bytes: read in several 64 KiB pieces; the digest is sha256sum's.
  std::string bytes(200000, 0);
  for (int i = 0; i < 200000; i++) bytes[size_t(i)] = char(i * 7 + i / 251);
  std::string path = folder + "/file";
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  char out[sha256_hex_size];
  ASSERT_EQ(sha256_file_hex(path.c_str(), out), 1);
  EXPECT_STREQ(out, "e870fec3223bac8f6147b08b31e6e6e4bb9abd783820bcd212b7737af6a02174");

  f = fopen(path.c_str(), "wb");
  fclose(f);
  ASSERT_EQ(sha256_file_hex(path.c_str(), out), 1);
  EXPECT_STREQ(out, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  // A missing file, and a folder (it opens, but reading it fails): 0, out as it was.
  ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0700), 0);
  for (const char *name : {"/missing", "/folder"}) {
    memset(out, 'x', sizeof out);
    EXPECT_EQ(sha256_file_hex((folder + name).c_str(), out), 0) << name;
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'x')) << name;
  }
}

struct packed_stream {
  char *bytes = nullptr;
  int size = -1;
  explicit packed_stream(const std::string &data) { bytes = net_pack(data.data(), unsigned(data.size()), &size); }
  ~packed_stream() { free(bytes); }
  std::string text() const { return std::string(bytes, size_t(size)); }
};

// 1 when the stream unpacks into exactly size bytes equal to expected's first size bytes.
int unpack_to(const std::string &stream, unsigned size, const std::string &expected = "") {
  std::vector<char> out(size + 1, 0);
  int result = net_unpack(stream.data(), int(stream.size()), out.data(), size);
  if (result && expected.compare(0, size, out.data(), size) != 0) ADD_FAILURE() << "unpacked bytes differ";
  return result;
}

std::string random_bytes(size_t size, uint64_t seed) {
  std::mt19937_64 source(seed);
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; i += 8) {
    uint64_t word = source();
    memcpy(&bytes[i], &word, std::min<size_t>(8, size - i));
  }
  return bytes;
}

TEST(Pack, RoundTripsOnlyToTheExactSize) {
  std::string text;
  for (int i = 0; i < 2000; i++) text += "row " + std::to_string(i % 37) + " of the world file\n";
  const struct {
    const char *name;
    std::string data;
  } cases[] = {
      {"nothing", ""},
      {"one byte", "x"},
      {"repeating text", text},
      {"random bytes", random_bytes(100000, 1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    packed_stream packed(c.data);
    ASSERT_NE(packed.bytes, nullptr);
    ASSERT_GE(packed.size, 6);
    // A zlib stream with a 32 KiB window (0x78) made at a fast level (FLEVEL 1: 0x5E).
    EXPECT_EQ(uint8_t(packed.bytes[0]), 0x78);
    EXPECT_EQ(uint8_t(packed.bytes[1]), 0x5E);
    unsigned size = unsigned(c.data.size());
    EXPECT_EQ(unpack_to(packed.text(), size, c.data), 1);
    EXPECT_EQ(unpack_to(packed.text(), size + 1), 0);
    if (size > 0) {
      EXPECT_EQ(unpack_to(packed.text(), size - 1), 0);
    }
  }
  packed_stream packed(text);
  EXPECT_LT(packed.size, int(text.size()) / 10);
}

TEST(Pack, DamagedStreamsAreRefused) {
  std::string data = random_bytes(5000, 2) + std::string(5000, 'z');
  packed_stream packed(data);
  ASSERT_NE(packed.bytes, nullptr);
  std::string stream = packed.text();
  unsigned size = unsigned(data.size());
  ASSERT_EQ(unpack_to(stream, size, data), 1);

  std::string adler = stream;
  adler[adler.size() - 1] ^= 1;
  EXPECT_EQ(unpack_to(adler, size), 0) << "damaged Adler-32";
  std::string inside = stream;
  inside[inside.size() / 2] ^= 0x40;
  EXPECT_EQ(unpack_to(inside, size), 0) << "damaged data";
  EXPECT_EQ(unpack_to(stream.substr(0, stream.size() - 1), size), 0) << "cut short";
  EXPECT_EQ(unpack_to(random_bytes(stream.size(), 3), size), 0) << "not a stream";
  EXPECT_EQ(unpack_to("", 0), 0) << "no stream at all";
  std::vector<char> out(size);
  EXPECT_EQ(net_unpack(stream.data(), -1, out.data(), size), 0);
}

TEST(Pack, NinetySixMibOfRandomBytesFitTheReceiversLimit) {
  // The largest save file a copy accepts, incompressible: its stream must stay within the packed
  // size the receiver accepts (102,237,184 bytes), and it must be made in one call.
  const size_t size = 100663296;
  std::string data = random_bytes(size, 4);
  int packed_size = -1;
  char *packed = net_pack(data.data(), unsigned(size), &packed_size);
  ASSERT_NE(packed, nullptr);
  EXPECT_LE(packed_size, 102237184);
  std::string out(size, 0);
  EXPECT_EQ(net_unpack(packed, packed_size, out.data(), unsigned(size)), 1);
  EXPECT_TRUE(out == data);
  free(packed);
}

}  // namespace
