// The exchange of saves between two copies, the copy-back at the end of a session and the restart
// into the session folder. Each copy of the exchange runs in a forked child with its own working
// folder (the link is one per process); the other end of a socket pair is either a second child or
// this process playing a scripted, possibly hostile, peer byte by byte. Every test has its own
// folder tree, and the time-outs are cut to a second or two so that a silent peer costs no minute.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net_digest.h"
#include "net_link.h"
#include "net_session.h"
#include "net_session_local.h"
#include "support/text_files.h"

namespace {

// A relative path, put behind a home or a session folder with a slash; make_folders creates it
// level by level.
const std::string saves = net_session_save_folder;

// Uses lstat, so a link counts as existing even when its target is gone. The checks that a link
// itself was removed rely on this.
bool exists(const std::string &path) {
  struct stat s;
  return lstat(path.c_str(), &s) == 0;
}

// The string is built from out up to its closing zero, so sha256_hex_size has to leave room for
// that zero besides the 64 digits that file_record copies.
std::string hex(const std::string &bytes) {
  char out[sha256_hex_size];
  sha256_hex(bytes.data(), int(bytes.size()), "", 0, out);
  return out;
}

// Writes v lowest byte first, the order used for the numbers in the records: 720 (0x2D0) becomes
// D0 02 00 00. The string must already reach to at + 4, since nothing is appended.
void put_u32(std::string &s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) s[at + i] = char(v >> (8 * i));
}

// Creates each level in turn. The part before a leading slash is empty, so "/tmp/a" gives the
// prefixes "/", "/tmp/" and "/tmp/a/". The result of mkdir is ignored because the upper levels
// usually exist already.
void make_folders(const std::string &path) {
  std::string prefix;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    prefix += part + "/";
    mkdir(prefix.c_str(), 0755);
  }
}

// What one copy's exchange ended with (written by the child, read by the test).
struct outcome {
  int result = -1;
  std::string error;
  unsigned seed = 0;
  std::string host_name, joiner_name;
};

// The folder tree and the socket pair that the tests share. Each test gets a fresh root with one
// home per copy; start_copy runs a copy in a child that leaves its result in a file under root,
// and finish waits for the child and reads that file. The test process can hold the end called
// mine and speak the protocol by hand through the peer functions. A test that closes an end sets
// it to -1, or TearDown would close the same number a second time.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvt_session_XXXXXX";
    // mkdtemp fills in the X characters in place. If it fails, the assertion leaves SetUp with
    // root still empty, which TearDown checks before it removes anything.
    ASSERT_TRUE(mkdtemp(pattern));
    root = pattern;
    for (const char *home : {"host_home", "join_home"}) {
      make_folders(root + "/" + home + "/" + saves);
      // The content is checked later through the session folder's link, to show that the link
      // leads to this copy's own pack.
      write_text(root + "/" + home + "/KVT.zdp", "pack");
      mkdir((root + "/" + home + "/mods").c_str(), 0755);
    }
    // Writing to a link whose other end has closed then returns an error instead of killing the
    // process. Forked children inherit the setting.
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    for (int fd : {mine, theirs})
      if (fd >= 0) close(fd);
    std::string command = "rm -rf '" + root + "'";
    if (!root.empty()) {
      EXPECT_EQ(system(command.c_str()), 0);
    }
  }

  std::string home(bool host) const { return root + (host ? "/host_home" : "/join_home"); }
  std::string save(bool host, const std::string &name) const { return home(host) + "/" + saves + "/" + name; }
  // The session folders lie beside the two homes, not inside them. These paths must agree with
  // what net_session_root builds in the child, since the tests look here for what the exchange
  // wrote.
  std::string session(bool host) const { return root + (host ? "/net/session_host" : "/net/session_join"); }
  std::string session_save(bool host, const std::string &name) const {
    return session(host) + "/" + saves + "/" + name;
  }

  // Overwrites both descriptors without closing them, so a test that loops has to close the
  // earlier pair first.
  void pair() {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    mine = fds[0];
    theirs = fds[1];
  }

  // Starts one copy's exchange in a child over descriptor fd (closed in this process afterwards).
  pid_t start_copy(bool host, int fd, int slot, std::function<void()> setup = nullptr) {
    // Text still in the stdio buffers would be duplicated by the fork and could come out twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The child keeps only the end it talks over. If it also held the other end, the link would
      // stay open after the real peer had closed it, and the copy would wait for its time-out
      // instead of seeing the end.
      if (fd != mine && mine >= 0) close(mine);
      if (fd != theirs && theirs >= 0) close(theirs);
      // Cleared before setup runs, so that values from the environment of the test run have no
      // influence and a test's own values survive.
      unsetenv("KVT_PLAYER");
      unsetenv("KVT_SEED");
      if (setup) setup();
      // A failure here ends with status 3, which finish reports as a failed expectation. The paths
      // made from root are absolute and stay valid after the change of folder.
      if (chdir(home(host).c_str()) != 0) _exit(3);
      // The link and the short time-outs have to be in place before net_session_prepare, which
      // does the whole exchange over them.
      net_link_adopt(fd);
      net_session_set_time_outs(2, 1);
      char folder[1024], error[256] = {};
      net_session_root(host, folder, sizeof folder);
      unsigned seed = 0;
      int result = net_session_prepare(host, slot, folder, &seed, error, sizeof error);
      // One value a line, in the order finish reads them. The names are taken from the
      // environment, where the exchange leaves them for the game; "-" marks a variable that was
      // not set.
      std::ofstream out(root + (host ? "/host_result" : "/join_result"));
      out << result << "\n" << error << "\n" << seed << "\n";
      out << (getenv("KVT_NET_HOST_NAME") ? getenv("KVT_NET_HOST_NAME") : "-") << "\n";
      out << (getenv("KVT_NET_JOINER_NAME") ? getenv("KVT_NET_JOINER_NAME") : "-") << "\n";
      // Closed by hand because _exit runs no destructors, and the buffered result would be lost.
      // _exit also keeps the child from running the exit handlers it inherited from the test
      // program.
      out.close();
      close(fd);
      _exit(0);
    }
    return pid;
  }

  // Waits for this one child, so two copies can be finished in either order.
  outcome finish(bool host, pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // This check matters for the values below too: a child that died early leaves no result file,
    // or in a loop the one of the round before, and an empty line would read as result 0, just
    // like a refused exchange.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    outcome o;
    std::ifstream in(root + (host ? "/host_result" : "/join_result"));
    std::string line;
    std::getline(in, line);
    o.result = atoi(line.c_str());
    std::getline(in, o.error);
    std::getline(in, line);
    o.seed = unsigned(strtoul(line.c_str(), nullptr, 10));
    std::getline(in, o.host_name);
    std::getline(in, o.joiner_name);
    return o;
  }

  // The peer's side, played by this process on mine.
  void peer_send(const std::string &bytes) {
    size_t done = 0;
    // send may accept only part of the bytes, so the rest is offered again from done onwards.
    while (done < bytes.size()) {
      ssize_t n = send(mine, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      // Not a failure of the test: a copy that refuses a record may close the link before it has
      // read all that was sent.
      if (n <= 0) return;  // the copy has gone
      done += size_t(n);
    }
  }
  // Blocks until count bytes have come or the link ends, so a shorter result means that the copy
  // closed it. There is no time-out on this side.
  std::string peer_receive(size_t count) {
    std::string bytes;
    char piece[4096];
    while (bytes.size() < count) {
      // Asks for no more than is still missing, so the bytes of the next record stay in the socket
      // for the next call.
      ssize_t n = recv(mine, piece, std::min(sizeof piece, count - bytes.size()), 0);
      if (n <= 0) break;
      bytes.append(piece, size_t(n));
    }
    return bytes;
  }
  // A start record as a host sends it.
  static std::string start_record(unsigned seed, const std::string &name) {
    // 45 bytes: the kind at 0, the seed at 1, the name at 5 in 32 bytes, and the two numbers of
    // the size at 37 and 41. The string starts as zeros, so a shorter name is padded; one of 32
    // bytes has no closing zero.
    std::string r(45, '\0');
    r[0] = 'S';
    put_u32(r, 1, seed);
    memcpy(&r[5], name.data(), std::min<size_t>(name.size(), 32));
    put_u32(r, 37, 1280);
    put_u32(r, 41, 720);
    return r;
  }
  // A file record for name holding bytes; the data actually packed may differ (sent_bytes).
  static std::string file_record(const std::string &name, const std::string &bytes, const std::string *sent = nullptr) {
    // The size and the digest in the header describe bytes even when sent is given. That is how a
    // test makes a record whose data unpacks well but does not match its header.
    const std::string &packed_from = sent ? *sent : bytes;
    int packed_size = 0;
    char *packed = net_pack(packed_from.data(), unsigned(packed_from.size()), &packed_size);
    // The header is 137 bytes: the kind at 0, the name at 1 in 64 bytes, the unpacked size at 65,
    // the digest as 64 hex digits at 69 and the packed size at 133. The packed data follows
    // directly.
    std::string r(137, '\0');
    r[0] = 'F';
    memcpy(&r[1], name.data(), std::min<size_t>(name.size(), 64));
    put_u32(r, 65, uint32_t(bytes.size()));
    memcpy(&r[69], hex(bytes).data(), 64);
    put_u32(r, 133, uint32_t(packed_size));
    r.append(packed, size_t(packed_size));
    // The packed buffer belongs to the caller and is released with free once it has been copied
    // into the record.
    free(packed);
    return r;
  }
  // Reads one record the copy sends: "E", or the file's name (with its bytes in *bytes).
  std::string peer_read_record(std::string *bytes = nullptr) {
    std::string kind = peer_receive(1);
    // Gives back "E" at the end mark and an empty string when the link has closed.
    if (kind != "F") return kind;
    std::string header = peer_receive(136);
    // "?" is neither a file name nor the end mark, so a header cut short fails the comparison in
    // the test.
    if (header.size() != 136) return "?";
    uint32_t size = 0, packed_size = 0;
    // The kind byte has been read already, so the offsets are one less than in file_record: 64 and
    // 132 instead of 65 and 133. Going from the highest byte down rebuilds the low-byte-first
    // numbers.
    for (int i = 3; i >= 0; i--) {
      size = size << 8 | uint8_t(header[64 + i]);
      packed_size = packed_size << 8 | uint8_t(header[132 + i]);
    }
    std::string packed = peer_receive(packed_size);
    std::string out(size, '\0');
    // When the data does not unpack, *bytes keeps what it held before, so a test that reuses the
    // string sees the previous file's content.
    if (bytes && net_unpack(packed.data(), int(packed.size()), out.data(), size)) *bytes = out;
    // The string ends at the first zero of the name field's padding, which drops the rest of the
    // header.
    return std::string(header.c_str());
  }

  std::string root;
  // The two ends of the socket pair as this process holds them; -1 means not open here.
  int mine = -1, theirs = -1;
};

// Runs two real copies against each other. In the session folders the host's files are numbered 1
// and the joiner's character 2, whatever slots they came from: with slots 2 and 3, the host's
// kvtc_2.sav becomes kvtc_1.sav and the joiner's kvtc_3.sav becomes kvtc_2.sav. The keep lists
// hold the way back.
TEST_F(Session, BothCopiesEndWithTheSameFilesAndTheirOwnKeepLists) {
  struct example {
    bool host_config_and_account;
    int host_slot, join_slot;
  };
  for (example e : {example{true, 2, 3}, example{false, 1, 1}}) {
    SCOPED_TRACE(e.host_config_and_account);
    char number[16];
    snprintf(number, sizeof number, "kvtc_%d.sav", e.host_slot);
    std::string host_character = number;
    snprintf(number, sizeof number, "kvtw_%d.sav", e.host_slot);
    std::string host_world = number;
    snprintf(number, sizeof number, "kvtc_%d.sav", e.join_slot);
    std::string join_character = number;
    write_text(save(true, host_character), "host character");
    // 200012 bytes, more than one read of the socket is likely to bring; the different ending
    // shows up a file that was cut short.
    write_text(save(true, host_world), std::string(200000, 'w') + "end of world");
    write_text(save(false, join_character), "joiner character");
    // The homes are kept between the rounds, so the first round's configuration and account must
    // go before the round that does without them.
    unlink(save(true, "kvt_config.txt").c_str());
    unlink(save(true, "account.sav").c_str());
    if (e.host_config_and_account) {
      write_text(save(true, "kvt_config.txt"), "version 4\r\ngamma 5\r\n");
      write_text(save(true, "account.sav"), "account");
    }
    pair();
    // Only the host is given a seed, so the 4242 found in the joiner can only have come over the
    // link.
    pid_t host = start_copy(true, theirs, e.host_slot, [] {
      setenv("KVT_SEED", "4242", 1);
      setenv("KVT_PLAYER", "Ann", 1);
    });
    pid_t join = start_copy(false, mine, e.join_slot, [] { setenv("KVT_PLAYER", "Bob", 1); });
    // Done after both forks, as each child needs its end. While this process held them open,
    // neither copy could notice that the other had gone.
    close(mine);
    close(theirs);
    mine = theirs = -1;
    outcome h = finish(true, host), j = finish(false, join);
    ASSERT_EQ(h.result, 1) << h.error;
    ASSERT_EQ(j.result, 1) << j.error;
    EXPECT_EQ(h.seed, 4242u);
    EXPECT_EQ(j.seed, 4242u);
    EXPECT_EQ(h.host_name, "Ann");
    EXPECT_EQ(j.host_name, "Ann");
    EXPECT_EQ(h.joiner_name, "Bob");
    EXPECT_EQ(j.joiner_name, "Bob");

    std::vector<std::string> names = {"kvtc_1.sav", "kvtw_1.sav", "kvtc_2.sav"};
    // The account and the configuration are the host's and are sent only if it has them.
    if (e.host_config_and_account) names.insert(names.end(), {"kvt_config.txt", "account.sav"});
    for (const std::string &name : names) {
      char a[sha256_hex_size] = {}, b[sha256_hex_size] = {};
      EXPECT_TRUE(sha256_file_hex(session_save(true, name).c_str(), a)) << name;
      EXPECT_TRUE(sha256_file_hex(session_save(false, name).c_str(), b)) << name;
      EXPECT_STREQ(a, b) << name;
    }
    EXPECT_EQ(read_text(session_save(false, "kvtc_1.sav")), "host character");
    EXPECT_EQ(read_text(session_save(true, "kvtc_2.sav")), "joiner character");
    // The second round uses the same session folders, so a false here also shows that the first
    // round's configuration did not stay behind.
    EXPECT_EQ(exists(session_save(false, "kvt_config.txt")), e.host_config_and_account);
    if (e.host_config_and_account) {
      // The host's settings as both copies play with them: held to the options menu's ranges.
      EXPECT_EQ(read_text(session_save(false, "kvt_config.txt")), "version 4\r\ngamma 1.20\r\n");
      // The values are held in the session only; the host's own file still says 5.
      EXPECT_EQ(read_text(save(true, "kvt_config.txt")), "version 4\r\ngamma 5\r\n");
    }
    EXPECT_EQ(exists(session_save(false, "account.sav")), e.host_config_and_account);
    // Each line is the name in the session folder, a tab and the full path at home. The host takes
    // home its character and the world, the joiner its character alone.
    EXPECT_EQ(read_text(session(true) + "/keep.txt"),
              "kvtc_1.sav\t" + save(true, host_character) + "\nkvtw_1.sav\t" + save(true, host_world) + "\n");
    EXPECT_EQ(read_text(session(false) + "/keep.txt"), "kvtc_2.sav\t" + save(false, join_character) + "\n");
    char link[1024] = {};
    // readlink succeeds only on a symbolic link, so this shows that the pack is linked and not
    // copied; the next check shows that the link leads to a readable file.
    EXPECT_GT(readlink((session(false) + "/KVT.zdp").c_str(), link, sizeof link - 1), 0);
    EXPECT_EQ(read_text(session(false) + "/KVT.zdp"), "pack");
  }
}

TEST_F(Session, AHostWithoutConfigurationAndAccountSendsTwoRecordsAndTheEndMark) {
  write_text(save(true, "kvtc_1.sav"), "c");
  write_text(save(true, "kvtw_1.sav"), "w");
  pair();
  pid_t host = start_copy(true, theirs, 1, [] { setenv("KVT_PLAYER", "Ann", 1); });
  // The child now holds the only copy of this end, so the reads below end when it exits instead of
  // blocking.
  close(theirs);
  theirs = -1;
  std::string start = peer_receive(45);
  ASSERT_EQ(start.size(), 45u);
  EXPECT_EQ(start[0], 'S');
  EXPECT_EQ(std::string(start.c_str() + 5), "Ann");
  // The joiner's answer is its name alone, filled up to 32 bytes and without a kind byte: 3
  // letters and 29 zeros.
  peer_send(std::string("Bob").append(29, '\0'));
  std::string bytes;
  EXPECT_EQ(peer_read_record(&bytes), "kvtc_1.sav");
  EXPECT_EQ(bytes, "c");
  EXPECT_EQ(peer_read_record(&bytes), "kvtw_1.sav");
  EXPECT_EQ(bytes, "w");
  EXPECT_EQ(peer_read_record(), "E");
  // The joiner's turn comes after the host's end mark. Its character goes under the session's
  // name, kvtc_2.sav.
  peer_send(file_record("kvtc_2.sav", "joiner") + "E");
  outcome h = finish(true, host);
  EXPECT_EQ(h.result, 1) << h.error;
  EXPECT_EQ(h.joiner_name, "Bob");
}

// Only the host knows the cause, and it names the file as it is called at home, with slot 3. The
// joiner merely sees the link close.
TEST_F(Session, AMissingWorldFileEndsBothSides) {
  write_text(save(true, "kvtc_3.sav"), "c");
  write_text(save(false, "kvtc_1.sav"), "j");
  pair();
  pid_t host = start_copy(true, theirs, 3);
  pid_t join = start_copy(false, mine, 1);
  close(mine);
  close(theirs);
  mine = theirs = -1;
  outcome h = finish(true, host), j = finish(false, join);
  EXPECT_EQ(h.result, 0);
  EXPECT_EQ(h.error, "cannot read this copy's save file: kvtw_3.sav");
  EXPECT_EQ(j.result, 0);
  EXPECT_EQ(j.error, "the other player has left");
}

// A scripted host: the start record, then the records given; the joiner's outcome.
TEST_F(Session, TheJoinerTakesOnlyWhatAHostSendsAndOnlyIntact) {
  const std::string c = file_record("kvtc_1.sav", "character"), w = file_record("kvtw_1.sav", "world");
  // As long as "world", so the size agrees and only the digest can tell the difference.
  const std::string changed = "wOrld";
  std::string big = file_record("kvtw_1.sav", "world");
  // Offset 65 is the unpacked size: 0x6000001 is 100663297, one byte more than 96 MiB. The claim
  // alone must be refused, as the record carries just five bytes of data.
  put_u32(big, 65, 0x6000001);
  std::string damaged = w;
  // The header stays correct, so here unpacking itself fails. This gives another message than data
  // that unpacks but does not match its digest.
  damaged[damaged.size() - 1] ^= 0x55;  // the Adler-32
  struct example {
    const char *what;
    std::string records;
    const char *error;
  };
  const char *unexpected = "the other copy sent something unexpected";
  // Each entry is sent after a valid start record. Those that need it begin with good records, so
  // that the joiner gets as far as the rule in question: the fifth record, for example, follows
  // the four that a host may send.
  const example examples[] = {
      {"a slash", file_record("a/b.sav", "x"), unexpected},
      {"a leading dot", file_record(".hidden", "x"), unexpected},
      {"an upper-case letter", file_record("Kvtc_1.sav", "x"), unexpected},
      {"a name the host does not send", c + file_record("kvtc_2.sav", "x"), unexpected},
      {"the world twice", c + w + w, unexpected},
      {"the configuration twice", c + w + file_record("kvt_config.txt", "a") + file_record("kvt_config.txt", "a"),
       unexpected},
      {"the account twice", c + w + file_record("account.sav", "a") + file_record("account.sav", "a"), unexpected},
      {"a fifth record", c + w + file_record("kvt_config.txt", "a") + file_record("account.sav", "a") + c, unexpected},
      {"the end before the world", c + "E", unexpected},
      {"another record kind", "Z", unexpected},
      {"a file above 96 MiB", big, unexpected},
      {"data changed in transit", c + file_record("kvtw_1.sav", "world", &changed),
       "a file arrived damaged or could not be stored: kvtw_1.sav"},
      {"a damaged stream", c + damaged, "a file arrived damaged: kvtw_1.sav"},
      {"a closed link", c, "the other player has left"},
  };
  // The joiner needs a readable character of its own, or the exchange could fail for that reason
  // instead.
  write_text(save(false, "kvtc_1.sav"), "joiner");
  for (const example &e : examples) {
    SCOPED_TRACE(e.what);
    pair();
    pid_t join = start_copy(false, theirs, 1);
    close(theirs);
    theirs = -1;
    peer_send(start_record(7, "Ann"));
    EXPECT_EQ(peer_receive(32).size(), 32u);
    peer_send(e.records);
    // Ends this side's sending but leaves the link readable. The joiner sees the end at once
    // instead of waiting for a time-out, which is what the closed link example tests.
    shutdown(mine, SHUT_WR);
    outcome j = finish(false, join);
    EXPECT_EQ(j.result, 0);
    EXPECT_EQ(j.error, e.error);
    close(mine);
    mine = -1;
  }
}

TEST_F(Session, TheHostTakesOnlyTheJoinersCharacterOnce) {
  write_text(save(true, "kvtc_1.sav"), "c");
  write_text(save(true, "kvtw_1.sav"), "w");
  // One such record is what the host expects. Sent twice, the first is in order and the second
  // must be refused.
  const std::string mine_record = file_record("kvtc_2.sav", "j");
  for (const std::string &records : {file_record("kvtw_1.sav", "w"), file_record("account.sav", "a"),
                                     file_record("kvt_config.txt", "a"), mine_record + mine_record, std::string("E")}) {
    // Characters 1 to 12 are the start of the file name. The lone "E" has length 1, where substr
    // at 1 is still allowed and gives an empty label.
    SCOPED_TRACE(records.substr(1, 12));
    pair();
    pid_t host = start_copy(true, theirs, 1);
    close(theirs);
    theirs = -1;
    peer_receive(45);
    // An answer of zeros only: a joiner that gives no name still gets the host's files.
    peer_send(std::string(32, '\0'));
    while (peer_read_record() != "E") {
    }
    peer_send(records);
    shutdown(mine, SHUT_WR);
    outcome h = finish(true, host);
    EXPECT_EQ(h.result, 0);
    EXPECT_EQ(h.error, "the other copy sent something unexpected");
    close(mine);
    mine = -1;
  }
}

TEST_F(Session, ThePeersNameSeedAndSizeComeFromTheStartRecord) {
  write_text(save(false, "kvtc_1.sav"), "joiner");
  pair();
  pid_t join = start_copy(false, theirs, 1, [] { setenv("KVT_PLAYER", "   ", 1); });
  close(theirs);
  theirs = -1;
  // Exactly 32 bytes, so the joiner has to stop at the length of the field; reading on to a zero
  // would take in the size that follows.
  const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // no zero byte in the field
  peer_send(start_record(123456789, name32));
  std::string reply = peer_receive(32);
  // KVT_PLAYER of blanks only is no name: the copy falls back to "Player".
  EXPECT_EQ(std::string(reply.c_str()), "Player");
  peer_send(file_record("kvtc_1.sav", "c") + file_record("kvtw_1.sav", "w") + "E");
  // Sent only after the host's end mark, and renamed from the joiner's slot 1 at home to the
  // session's number 2.
  EXPECT_EQ(peer_read_record(), "kvtc_2.sav");
  EXPECT_EQ(peer_read_record(), "E");
  outcome j = finish(false, join);
  EXPECT_EQ(j.result, 1) << j.error;
  EXPECT_EQ(j.seed, 123456789u);
  EXPECT_EQ(j.host_name, name32);
  EXPECT_EQ(j.joiner_name, "Player");
}

TEST_F(Session, APeerThatFallsSilentOrTricklesIsCutOff) {
  write_text(save(false, "kvtc_1.sav"), "joiner");
  // Bytes that do not pack: the data record is as long as the file.
  std::string noise(3000, '\0');
  uint32_t x = 1;
  // A simple generator whose unsigned arithmetic wraps by definition. The top byte is taken
  // because the low bits of such a generator repeat after a few steps.
  for (char &b : noise) b = char((x = x * 1103515245u + 12345u) >> 24);
  const std::string c = file_record("kvtc_1.sav", noise);
  struct example {
    const char *what;
    std::string before, trickled;
    const char *error;
  };
  // What is sent at once brings the joiner to the stage to be tested, and the rest is trickled.
  // Offset 137 is where the header ends and the data begins, so the last two examples stall in
  // different reads and end with different messages.
  const example examples[] = {
      {"silent before the start", "", "", "the host did not start the game"},
      {"a start record one byte at a time", "", start_record(1, "Ann"), "the host did not start the game"},
      {"silent after the start", start_record(1, "Ann"), "", "the other player has left"},
      {"a header one byte at a time", start_record(1, "Ann"), c.substr(0, 137),
       "the other copy sent something unexpected"},
      {"data one byte at a time", start_record(1, "Ann") + c.substr(0, 137), c.substr(137),
       "the other player's files did not arrive: kvtc_1.sav"},
  };
  for (const example &e : examples) {
    SCOPED_TRACE(e.what);
    pair();
    pid_t join = start_copy(false, theirs, 1);
    close(theirs);
    theirs = -1;
    peer_send(e.before);
    // Each byte comes well inside the one- or two-second time-out; the whole record would take
    // longer than the time-out allows, so the copy gives up whatever the peer does.
    std::thread trickle([&] {
      // At 300 ms a byte, the 45 bytes of a start record take 13.5 seconds and the 137 of a header
      // about 41. A time-out that began anew with each byte would wait for all of them. The loop
      // ends early once the copy has closed its end.
      for (char byte : e.trickled) {
        if (send(mine, &byte, 1, MSG_NOSIGNAL) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    });
    // Reads and drops whatever the copy sends, such as its name, until the link ends. The threads
    // start after the fork and are joined before the next round, so no fork happens while they
    // run.
    std::thread drain([fd = mine] {
      char piece[256];
      while (recv(fd, piece, sizeof piece, 0) > 0) {
      }
    });
    outcome j = finish(false, join);
    // Makes both threads' calls return, so it has to come before the joins. The descriptor is
    // closed only after them, or its number could be given to something else while a thread still
    // used it.
    shutdown(mine, SHUT_RDWR);
    trickle.join();
    drain.join();
    EXPECT_EQ(j.result, 0);
    EXPECT_EQ(j.error, e.error);
    close(mine);
    mine = -1;
  }
}

TEST_F(Session, ClearingTheOldSessionFolderNeverFollowsALink) {
  // An earlier session folder with links to this copy's pack and mods, and a file.
  write_text(root + "/keepme", "outside");
  make_folders(root + "/outside_folder");
  write_text(root + "/outside_folder/inner", "inner");
  make_folders(session(false));
  ASSERT_EQ(symlink((home(false) + "/KVT.zdp").c_str(), (session(false) + "/KVT.zdp").c_str()), 0);
  // The dangerous case for a recursive removal: following this link would delete the file inner,
  // which lies outside the session folder.
  ASSERT_EQ(symlink((root + "/outside_folder").c_str(), (session(false) + "/mods").c_str()), 0);
  write_text(session(false) + "/old.txt", "old");
  net_session_clear_folder(session(false).c_str());
  EXPECT_FALSE(exists(session(false)));
  EXPECT_EQ(read_text(home(false) + "/KVT.zdp"), "pack");
  EXPECT_EQ(read_text(root + "/outside_folder/inner"), "inner");

  // A session folder that is itself a link is removed as a link.
  ASSERT_EQ(symlink((root + "/outside_folder").c_str(), session(false).c_str()), 0);
  net_session_clear_folder(session(false).c_str());
  // exists looks at the link itself, so this fails if the link was left in place.
  EXPECT_FALSE(exists(session(false)));
  EXPECT_EQ(read_text(root + "/outside_folder/inner"), "inner");

  // Any other folder is left alone.
  net_session_clear_folder((root + "/outside_folder").c_str());
  EXPECT_TRUE(exists(root + "/outside_folder/inner"));

  // A received file is written in place of a link, not through it.
  ASSERT_EQ(symlink((root + "/keepme").c_str(), (root + "/received").c_str()), 0);
  // Opening the path plainly for writing would follow the link and overwrite keepme.
  EXPECT_TRUE(net_session_write_file((root + "/received").c_str(), "new", 3));
  EXPECT_EQ(read_text(root + "/keepme"), "outside");
  EXPECT_EQ(read_text(root + "/received"), "new");
}

TEST(SessionName, IsCleanedAndKvtPlayerComesFirst) {
  // The variable would win over the names set below, so it must be absent while these are checked.
  unsetenv("KVT_PLAYER");
  struct example {
    const char *text, *name;
  };
  // Blanks at the ends go, as do control characters and bytes outside ASCII, and 40 digits are cut
  // to 32, the length of the name field in the records. The second text is written as two literals
  // because C is a hex digit: in one literal, "\x7fC" would be read as a single escape.
  for (example e : {example{"  Ann Lee  ", "Ann Lee"},
                    example{"A\tB\x7f"
                            "C\xc3\xa9",
                            "ABC"},
                    example{"0123456789012345678901234567890123456789", "01234567890123456789012345678901"},
                    example{"   ", "Player"}, example{"", "Player"}}) {
    net_session_set_player_name(e.text);
    EXPECT_STREQ(net_session_player_name(), e.name) << e.text;
  }
  net_session_set_player_name("Ann");
  setenv("KVT_PLAYER", "Zed", 1);
  EXPECT_STREQ(net_session_player_name(), "Zed");
  // An empty variable counts as none, so the stored name shows again.
  setenv("KVT_PLAYER", "", 1);
  EXPECT_STREQ(net_session_player_name(), "Ann");
  // The variable and the stored name belong to the whole process and pass into forked copies. Left
  // set, they would change later tests that expect "Player".
  unsetenv("KVT_PLAYER");
  net_session_set_player_name("");
}

TEST(SessionConfig, ValuesBeyondTheOptionsMenuAreHeldToItsRanges) {
  // Has values too high, too low and not a number at all, next to lines that must pass unchanged.
  // window_height appears twice and is judged each time: 1080 stays and 5 becomes 720. The last
  // line has no line end and must not gain one.
  const std::string in =
      "version 4\r\nwindow_width 100000\r\nwindow_height 1080\r\ngamma 9\r\nGAMMA 1.00\r\nquality_lighting 3\r\n"
      "music_volume -2\r\ncamera_dist nan\r\nmap_mode 2\r\nkey_jump 32\r\nwindow_height 5";
  const std::string held =
      "version 4\r\nwindow_width 8192\r\nwindow_height 1080\r\ngamma 1.20\r\nGAMMA 1.00\r\nquality_lighting 2\r\n"
      "music_volume 0.00\r\ncamera_dist 20.00\r\nmap_mode 2\r\nkey_jump 32\r\nwindow_height 720";
  uint32_t size = 0;
  // The result is a new buffer that the caller frees. Its length comes back in size, as it may
  // differ from the input's: "gamma 9" grows to "gamma 1.20".
  char *out = net_session_hold_config(in.data(), uint32_t(in.size()), &size);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out, size), held);
  free(out);
  // Held once, held for good: the joiner holding the host's held file changes nothing.
  out = net_session_hold_config(held.data(), uint32_t(held.size()), &size);
  EXPECT_EQ(std::string(out, size), held);
  free(out);
}

// Sets up the end of a joiner's session without an exchange: progress in the session folder, an
// older save at home and a keep list named by KVT_NET_KEEP. These tests call the copy-back in the
// test process itself.
class SessionKeep : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    make_folders(session(false) + "/" + saves);
    write_text(session_save(false, "kvtc_2.sav"), "progress");
    write_text(save(false, "kvtc_1.sav"), "before");
    // Three kinds of line: a save to be copied back from number 2 to slot 1, a world that the
    // session folder does not hold, and a line without a tab, which must not disturb the others.
    write_text(session(false) + "/keep.txt", "kvtc_2.sav\t" + save(false, "kvtc_1.sav") + "\nkvtw_1.sav\t" +
                                                 save(false, "kvtw_9.sav") + "\nno tab here\n");
    setenv("KVT_NET_KEEP", (session(false) + "/keep.txt").c_str(), 1);
  }
  void TearDown() override {
    // Not every test uses the variable up, and one left over would point a later test to a folder
    // that has been removed.
    unsetenv("KVT_NET_KEEP");
    Session::TearDown();
  }
};

TEST_F(SessionKeep, CopiesBackOnceWithTheOldSaveKept) {
  net_session_keep(1);
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "progress");
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav.before_net")), "before");
  EXPECT_FALSE(exists(save(false, "kvtw_9.sav"))) << "a save the session never wrote is skipped";
  EXPECT_FALSE(exists(save(false, "kvtw_9.sav.before_net")));
  // No file under the temporary name may be left beside the save.
  EXPECT_FALSE(exists(save(false, "kvtc_1.sav.net_new")));
  // The removed variable is what makes the copy-back happen only once. A second run would store
  // "later" and replace the backup "before" with "progress".
  EXPECT_EQ(getenv("KVT_NET_KEEP"), nullptr);
  // A second keep (the exit handler after the end) does nothing.
  write_text(session_save(false, "kvtc_2.sav"), "later");
  net_session_keep(1);
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "progress");
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav.before_net")), "before");
}

// With 0 the session's saves are not copied, but the variable is still used up, so a later call
// cannot copy them after all.
TEST_F(SessionKeep, OutOfStepKeepsNothing) {
  net_session_keep(0);
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "before");
  EXPECT_FALSE(exists(save(false, "kvtc_1.sav.before_net")));
  EXPECT_EQ(getenv("KVT_NET_KEEP"), nullptr);
}

// The old save may be replaced only once its backup exists. When the backup fails, the progress is
// not copied and the backup's temporary file is gone too.
TEST_F(SessionKeep, ASaveWhoseBackupCannotBeWrittenIsLeftAsItWas) {
  make_folders(save(false, "kvtc_1.sav.before_net"));  // a folder where the backup would go
  net_session_keep(1);
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "before");
  EXPECT_FALSE(exists(save(false, "kvtc_1.sav.before_net.net_new")));
}

// World files are megabytes: they are copied a block at a time, and every byte arrives.
TEST_F(SessionKeep, FilesOfManyBlocksAreKeptByteForByteAndAnEmptyOneIsSkipped) {
  std::string progress, before;
  for (int i = 0; i < 300000; i++) {
    // The letters repeat every 23 and 19 bytes, which fits no block size that is a power of two,
    // so a block left out, repeated or swapped changes the content.
    progress += char('a' + i % 23);
    before += char('A' + i % 19);
  }
  progress.resize(progress.size() - 7);  // not a whole number of blocks
  write_text(session_save(false, "kvtc_2.sav"), progress);
  write_text(save(false, "kvtc_1.sav"), before);
  write_text(session_save(false, "kvtw_1.sav"), "");
  write_text(save(false, "kvtw_9.sav"), "home world");
  net_session_keep(1);
  // Compared inside EXPECT_TRUE, so a failure does not print two strings of 300000 letters.
  EXPECT_TRUE(read_text(save(false, "kvtc_1.sav")) == progress);
  EXPECT_TRUE(read_text(save(false, "kvtc_1.sav.before_net")) == before);
  EXPECT_EQ(read_text(save(false, "kvtw_9.sav")), "home world") << "an empty session save is skipped";
  EXPECT_FALSE(exists(save(false, "kvtw_9.sav.before_net")));
}

TEST_F(SessionKeep, AContinuationThatCannotGoHomeEndsWithStatusOne) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Set in the child only, so the environment of the test process stays as it was. The folder
    // does not exist, which makes the return home fail after the saves have been kept.
    setenv("KVT_NET_HOME", (root + "/no such home").c_str(), 1);
    setenv("KVT_NET_FD", "99", 1);
    char *argv[] = {nullptr};
    net_session_continue(1, argv);
    // Reached only if net_session_continue returns; status 7 tells that apart from the expected 1.
    _exit(7);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The progress was kept before the way home failed.
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "progress");
}

TEST_F(SessionKeep, ContinueOutsideARestartedSessionDoesNothing) {
  unsetenv("KVT_NET_HOME");
  unsetenv("KVT_NET_FD");
  // Without the home and the link in the environment the call returns at once and leaves the keep
  // list for later; the null argv shows that it is not needed in this case.
  net_session_continue(1, nullptr);
  EXPECT_EQ(read_text(save(false, "kvtc_1.sav")), "before");
  EXPECT_NE(getenv("KVT_NET_KEEP"), nullptr);
}

// The helper program re-executes itself into the session folder and back home; it writes what each
// stage found to the report file, and says "linked" over the link from the session folder.
TEST_F(Session, RestartHandsEverythingOverAndContinueComesHome) {
  make_folders(session(true) + "/" + saves);
  write_text(session_save(true, "kvtc_1.sav"), "progress");
  write_text(save(true, "kvtc_1.sav"), "before");
  write_text(session(true) + "/keep.txt", "kvtc_1.sav\t" + save(true, "kvtc_1.sav") + "\n");
  pair();
  std::string report = root + "/report.txt";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(mine);
    if (chdir(home(true).c_str()) != 0) _exit(3);
    // Cleared so that what the report shows at the later stages was set by the restart and not by
    // the surroundings of the test run.
    for (const char *name : {"KVT_NET_HOME", "KVT_NET_FD", "KVT_WINDOW_TITLE", "KVT_HELPER_STAGE"}) unsetenv(name);
    // Set on purpose, so the report can show that the restart does not pass it on to the session.
    setenv("KVT_REPLAY", "x", 1);
    // A descriptor from socketpair stays open across exec, so the helper needs to be told only its
    // number.
    std::string link = std::to_string(theirs);
    setenv("KVT_HELPER_LINK", link.c_str(), 1);
    setenv("KVT_HELPER_SESSION", session(true).c_str(), 1);
    execl(KVT_SESSION_HELPER, KVT_SESSION_HELPER, report.c_str(), (char *)nullptr);
    // Reached only when the helper could not be started.
    _exit(5);
  }
  close(theirs);
  theirs = -1;
  // Waits until the helper has spoken from the session folder. The text arriving shows that the
  // link survived the restart.
  std::string said = peer_receive(6);
  EXPECT_EQ(said, "linked");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // An empty result means the end of the link, and also that nothing was sent beyond the six
  // bytes.
  EXPECT_EQ(peer_receive(1), "") << "the link is closed when the session has ended";

  std::map<std::string, std::string> found;
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    // Split at the first equals sign, so a value may contain more of them. A line missing from the
    // report gives an empty string below and fails its comparison.
    size_t eq = line.find('=');
    if (eq != std::string::npos) found[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // The working folder is reported with links resolved, so the expected paths are resolved too;
  // the temporary folder may itself be reached through a link on some systems.
  char real_session[PATH_MAX], real_home[PATH_MAX];
  ASSERT_TRUE(realpath(session(true).c_str(), real_session));
  ASSERT_TRUE(realpath(home(true).c_str(), real_home));
  // The number before the dot is the stage: 2 runs in the session folder, 3 is back home.
  EXPECT_EQ(found["2.cwd"], real_session);
  EXPECT_EQ(found["2.KVT_NET_FD"], "20");
  EXPECT_EQ(found["2.KVT_NET_ROLE"], "host");
  // Above 2147483647, so the seed has to be written and read as an unsigned number.
  EXPECT_EQ(found["2.KVT_NET_SEED"], "4000000000");
  EXPECT_EQ(found["2.KVT_SCRIPT"], "coop");
  EXPECT_EQ(found["2.KVT_SLOT"], "1");
  EXPECT_EQ(found["2.KVT_SLOT2"], "2");
  EXPECT_EQ(found["2.KVT_NET_KEEP"], session(true) + "/keep.txt");
  EXPECT_EQ(found["2.KVT_NET_HOME"], real_home);
  EXPECT_EQ(found["2.KVT_WINDOW_TITLE"], "Cinderdeep - player 1 (keyboard and mouse)");
  EXPECT_EQ(found["2.SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"], "1");
  EXPECT_EQ(found["2.KVT_REPLAY"], "(unset)");
  EXPECT_EQ(found["2.KVT_OLD_CONNECTIONS"], "3 5 9 ");
  EXPECT_EQ(found["2.old sockets after the drop"], "closed closed closed");
  EXPECT_EQ(found["2.KVT_OLD_CONNECTIONS after the drop"], "(unset)");
  EXPECT_EQ(found["3.cwd"], real_home);
  // Back home the session's variables must be gone, or the program would take itself for a running
  // session.
  EXPECT_EQ(found["3.KVT_NET_FD"], "(unset)");
  EXPECT_EQ(found["3.KVT_NET_HOME"], "(unset)");
  EXPECT_EQ(found["3.KVT_NET_KEEP"], "(unset)");
  EXPECT_EQ(found["3.KVT_SCRIPT"], "(unset)");
  EXPECT_EQ(read_text(save(true, "kvtc_1.sav")), "progress");
  EXPECT_EQ(read_text(save(true, "kvtc_1.sav.before_net")), "before");
}

}  // namespace
