// Unit tables for the lobby's request parser, UTF-8 and name rules, SHA-256 and the line reader.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "lobby.h"
#include "protocol.h"
#include "sha256.h"

using namespace kvt_lobby;

namespace {

// Well-formed parts from which the tables build their requests. The parser takes a build id or
// salt of 16 lowercase hex digits and a verifier or proof of 64, so a refused case differs from an
// accepted one by a digit too few or by capitals.
const std::string build = "0123456789abcdef";
const std::string h64 = std::string(64, 'a');
const std::string h16 = std::string(16, 'b');

// Repeats a whole string, which the std::string(n, c) constructor cannot do for a character of
// several bytes: 32 copies of the two-byte \xc3\xa9 make 64 bytes but only 32 characters, just
// inside the limit for names.
std::string repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// One request line, without its line end, and the exact refusal it must get.
struct parse_case {
  std::string line;
  const char *error;  // nullptr: accepted
};

}  // namespace

TEST(LobbyProtocol, ParseTable) {
  // Limits are tried from both sides. In the length group "HOST\tgame\t-\t-\t" is 14 bytes, so
  // 1024 - 14 more make exactly 1024: the line passes the length check and fails on its character
  // field. At 1025 bytes the length is refused before the request word or the number of fields is
  // looked at, hence "line too long" and not "unknown request".
  const parse_case cases[] = {
      // HELLO
      {"HELLO\t1\t" + build + "\tAnna", nullptr},
      {"HELLO\t+1\t" + build + "\tAnna", nullptr},
      {"HELLO\t-1\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t+\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t++1\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t 1\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t4294967296\t" + build + "\tAnna", "malformed protocol number"},
      {"HELLO\t1\t0123456789ABCDEF\tAnna", "malformed build id"},
      {"HELLO\t1\t0123456789abcde\tAnna", "malformed build id"},
      {"HELLO\t1\t" + build + "\t", "player name not acceptable"},
      {"HELLO\t1\t" + build + "\t" + std::string(33, 'x'), "player name not acceptable"},
      {"HELLO\t1\t" + build + "\t" + std::string(32, 'x'), nullptr},
      {"HELLO\t1\t" + build + "\t" + repeat("\xc3\xa9", 32), nullptr},  // 64 bytes, 32 chars
      {"HELLO\t1\t" + build + "\t" + repeat("\xc3\xa9", 33), "player name not acceptable"},
      {"HELLO\t1\t" + build + "\t Anna", "player name not acceptable"},
      {"HELLO\t1\t" + build + "\tAnna ", "player name not acceptable"},
      {"HELLO\t1\t" + build + "\tAnna\xe3\x80\x80", "player name not acceptable"},  // U+3000
      {"HELLO\t1\t" + build + "\tA\xc2\x85z", "player name not acceptable"},        // U+0085
      {"HELLO\t1\t" + build + "\tA\x7fz", "player name not acceptable"},
      {"HELLO\t1\t" + build + "\tA\x01z", "player name not acceptable"},
      {"HELLO\t1\t" + build + "\tA b", nullptr},
      {"HELLO\t1\t" + build + "\tAnna\tx", "unknown request"},
      {"HELLO\t1\t" + build, "unknown request"},
      {"hello\t1\t" + build + "\tAnna", "unknown request"},
      // HOST
      {"HOST\tgame\t-\t-", nullptr},
      {"HOST\tgame\t-\t-\t-", nullptr},
      {"HOST\tgame\t-\t-\t", nullptr},
      {"HOST\tgame\t" + h16 + "\t" + h64, nullptr},
      {"HOST\tgame\t" + h16 + "\t" + h64 + "\t" + std::string(408, 'c'), nullptr},
      {"HOST\tgame\t" + h16 + "\t" + h64 + "\t" + std::string(480, 'c'), nullptr},
      {"HOST\tgame\t-\t-\t" + std::string(481, 'c'), "malformed character"},
      {"HOST\tgame\t-\t-\t" + std::string(482, 'c'), "malformed character"},
      {"HOST\tgame\t-\t-\t" + std::string(407, 'c'), "malformed character"},
      {"HOST\tgame\t-\t-\tC" + std::string(407, 'c'), "malformed character"},
      {"HOST\tgame\t-\t" + h64, "salt and verifier go together"},
      {"HOST\tgame\t" + h16 + "\t-", "salt and verifier go together"},
      {"HOST\tgame\t" + std::string(15, 'b') + "\t" + h64, "malformed field"},
      {"HOST\tgame\t" + h16 + "\t" + std::string(64, 'A'), "malformed field"},
      {"HOST\tgame\t\t-", "malformed field"},
      {"HOST\t\t-\t-", "game name not acceptable"},
      {"HOST\t game\t-\t-", "game name not acceptable"},
      {"HOST\tgame\t-", "unknown request"},
      {"HOST\tgame\t-\t-\t-\t-", "unknown request"},
      // one-word requests
      {"LIST", nullptr},
      {"PING", nullptr},
      {"READY", nullptr},
      {"PING\t", "unknown request"},
      {"LIST\tx", "unknown request"},
      {"ping", "unknown request"},
      {"", "unknown request"},
      {"NOPE", "unknown request"},
      // JOIN
      {"JOIN\t7\t-", nullptr},
      {"JOIN\t+7\t" + h64, nullptr},
      {"JOIN\t4294967295\t-", nullptr},
      {"JOIN\t4294967296\t-", "malformed game id"},
      {"JOIN\tx\t-", "malformed game id"},
      {"JOIN\t-1\t-", "malformed game id"},
      {"JOIN\t7\t" + std::string(63, 'a'), "malformed field"},
      {"JOIN\t7\t", "malformed field"},
      {"JOIN\t7", "unknown request"},
      // length
      {"HOST\tgame\t-\t-\t" + std::string(1024 - 14, 'a'), "malformed character"},
      {std::string(1025, 'a'), "line too long"},
      {"JOIN\t7\t-" + std::string(1025, '\t'), "line too long"},
  };
  for (const auto &c : cases) {
    parse_result r = parse(c.line);
    if (c.error) {
      EXPECT_FALSE(r.ok) << c.line;
      // The text is compared as well as the failure, because the server sends these words to the
      // client after "ERROR\t"; rewording one changes what clients see.
      EXPECT_EQ(r.error, c.error) << c.line;
    } else {
      EXPECT_TRUE(r.ok) << c.line << " -> " << r.error;
    }
  }
}

// Acceptance alone does not show that each value landed in its own field, so this test reads the
// fields back. It also pins down how absent, empty and largest values are told apart.
TEST(LobbyProtocol, ParsedFields) {
  parse_result h = parse("HELLO\t+1\t" + build + "\tAnna");
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.req.kind, request_kind::hello);
  EXPECT_EQ(h.req.protocol, 1u);
  EXPECT_EQ(h.req.build_id, build);
  EXPECT_EQ(h.req.name, "Anna");

  parse_result g = parse("HOST\tMy game\t" + h16 + "\t" + h64 + "\t" + std::string(408, 'c'));
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.req.kind, request_kind::host);
  EXPECT_EQ(g.req.name, "My game");
  EXPECT_EQ(g.req.salt, h16);
  EXPECT_EQ(g.req.verifier, h64);
  EXPECT_EQ(g.req.character, std::string(408, 'c'));

  // A "-" leaves the optional field unset, which differs from the empty string below.
  parse_result plain = parse("HOST\tg\t-\t-\t-");
  ASSERT_TRUE(plain.ok);
  EXPECT_FALSE(plain.req.salt || plain.req.verifier || plain.req.character);
  // An empty last field is a character that was given but is empty: the value is set and has
  // length 0. Code that only tests whether a character is present will see one here.
  parse_result empty_char = parse("HOST\tg\t-\t-\t");
  ASSERT_TRUE(empty_char.ok);
  EXPECT_EQ(empty_char.req.character, std::string());

  // 4294967295 is the largest id that fits 32 bits; reading it back guards against a signed or
  // narrower conversion on the way.
  parse_result j = parse("JOIN\t4294967295\t-");
  ASSERT_TRUE(j.ok);
  EXPECT_EQ(j.req.game_id, 4294967295u);
  EXPECT_FALSE(j.req.proof);
}

TEST(LobbyProtocol, Utf8Table) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xc3", false},              // cut
      {"\x80", false},              // lone continuation
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xff", false},
      {"ok\xe2\x82", false},
  };
  // Each sequence is judged alone. The refused ones include cut sequences, overlong forms, a
  // surrogate and a value just past U+10FFFF, whose last valid neighbour is in the table too.
  for (const auto &[bytes, valid] : cases) EXPECT_EQ(utf8_valid(bytes), valid) << bytes;
}

TEST(LobbyProtocol, Sha256Vectors) {
  // The FIPS 180-4 example messages and the long one-million-'a' message.
  EXPECT_EQ(hex_digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex_digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes leave no room in the first 64-byte block for the padding bit and the 8-byte length,
  // so the padding has to spill into a second block.
  EXPECT_EQ(hex_digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 112 bytes are one full block and 48 bytes more; here the padding still fits behind the rest,
  // as 48 + 1 + 8 is 57.
  EXPECT_EQ(hex_digest("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqr"
                       "smnopqrstnopqrstu"),
            "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
  // 1000000 is 15625 blocks of 64 bytes with nothing left over, so the padding forms a block of
  // its own.
  EXPECT_EQ(hex_digest(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // Incremental feeding in uneven pieces gives the same digest as one call.
  std::string msg(1000, 'x');
  // Keeps the low byte of i * 7, a pattern that repeats only after 256 bytes. Neighbouring 64-byte
  // blocks therefore differ, and a block lost, doubled or swapped would change the digest.
  for (size_t i = 0; i < msg.size(); i++) msg[i] = char(i * 7);
  sha256_context s;
  sha256_start(&s);
  // The pieces are 1, 3, 7, 15, 31, 63, 127 and 255 bytes, which reaches offset 502; the next step
  // would be 511, and std::min cuts it to the 498 that remain. The 63-byte piece starts at 57 and
  // so crosses a block boundary.
  for (size_t at = 0, step = 1; at < msg.size(); at += step, step = step * 2 + 1)
    sha256_add(&s, msg.data() + at, std::min(step, msg.size() - at));
  char hex[sha256_hex_size];
  sha256_finish(&s, hex);
  // The array is compared as a C string, so sha256_finish must end the digits with a null inside
  // sha256_hex_size.
  EXPECT_EQ(hex, hex_digest(msg));
}

TEST(LobbyProtocol, NonceAndConstantTimeCompare) {
  std::string a = nonce(), b = nonce();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_TRUE(is_hex(a, 32));
  EXPECT_NE(a, b);
  EXPECT_TRUE(equal_constant_time(h64, h64));
  // A difference in the last character is missed by a comparison that stops too soon, one in the
  // first by a comparison that keeps only its latest result.
  std::string other = h64;
  other[63] = 'b';
  EXPECT_FALSE(equal_constant_time(h64, other));
  other = h64;
  other[0] = 'b';
  EXPECT_FALSE(equal_constant_time(h64, other));
  // 63 letters that match the start of h64: only the length tells the two apart.
  EXPECT_FALSE(equal_constant_time(h64, h64.substr(1)));
}

// The reader over a socket pair: line ends, CR, limits, UTF-8 and cut-off lines.
TEST(LobbyProtocol, ReadLineTable) {
  struct rcase {
    std::string bytes;
    std::vector<std::string> lines;  // expected lines, then the closing outcome
    std::string outcome;             // "" for a clean end, else the error text
  };
  // The limit counts the bytes before the LF: 1024 letters pass and 1025 do not, and 1023 letters
  // with a CR also come to 1024. Lines completed before a bad end are still delivered, as
  // "PING\nHALF" shows.
  const rcase cases[] = {
      {"PING\nLIST\r\n", {"PING", "LIST"}, ""},
      {"A\r\r\n", {"A\r"}, ""},  // only one CR is removed
      {std::string(1024, 'a') + "\n", {std::string(1024, 'a')}, ""},
      {std::string(1025, 'a') + "\n", {}, "line too long or cut off"},
      {std::string(1023, 'a') + "\r\n", {std::string(1023, 'a')}, ""},
      {"PING\nHALF", {"PING"}, "line too long or cut off"},
      {"\xff\xfe\n", {}, "not UTF-8"},
      {"\n\n", {"", ""}, ""},
  };
  for (const auto &c : cases) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // Nothing reads yet, so the whole input must fit into the socket's buffer; the longest case is
    // 1026 bytes.
    ASSERT_EQ(write(sv[1], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    // Closing the writing end before the first read lets the reader find the end of input at once
    // instead of waiting out its time limit.
    close(sv[1]);
    line_reader r(std::make_shared<stream>(sv[0]));
    std::vector<std::string> got;
    // No case expects "?", so a reader that never reports an end or an error within the ten reads
    // fails the comparison.
    std::string outcome = "?";
    for (int i = 0; i < 10; i++) {
      read_result res = read_line(r, 1000);
      if (res.status == read_status::line) {
        got.push_back(res.text);
        continue;
      }
      outcome = res.status == read_status::end ? "" : res.error;
      break;
    }
    // Only the first 20 bytes are shown, to keep the cases of a thousand letters readable.
    EXPECT_EQ(got, c.lines) << c.bytes.substr(0, 20);
    EXPECT_EQ(outcome, c.outcome) << c.bytes.substr(0, 20);
  }
}

TEST(LobbyProtocol, ReadLineTimesOutForWholeLine) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  line_reader r(std::make_shared<stream>(sv[0]));
  // Bytes keep arriving every 50 ms until the read gives up, but the line never completes. A
  // bound restarted by each byte would never end the read while they come: the trickle would
  // run to its own generous end (30 s) first.
  std::atomic<bool> read_over{false};
  std::atomic<int> sent{0};
  // A plain bool is enough: the thread writes it and the test reads it only after join().
  bool trickle_ran_out = true;
  std::thread trickle([&] {
    for (int i = 0; i < 600; i++) {
      if (read_over) {
        trickle_ran_out = false;
        return;
      }
      if (write(sv[1], "x", 1) == 1) sent++;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // 200 ms spans about four of the bytes, which come 50 ms apart, so the limit runs out while the
  // line is still growing.
  read_result res = read_line(r, 200);
  // Must come before join(), which would otherwise wait for all 600 rounds.
  read_over = true;
  trickle.join();
  EXPECT_EQ(res.status, read_status::error);
  EXPECT_TRUE(res.timed_out);
  EXPECT_FALSE(trickle_ran_out) << "the read outlasted a steady trickle of bytes";
  // The partial bytes stay buffered and complete the line later.
  write(sv[1], "\n", 1);
  res = read_line(r, 1000);
  EXPECT_EQ(res.status, read_status::line);
  // The thread has ended, so the count is final. It includes bytes written after the read gave up;
  // a reader that dropped its partial line would return fewer.
  EXPECT_EQ(res.text, std::string((size_t)sent.load(), 'x'));
  close(sv[1]);
}
