// The network menu driven through its handlers with a fake game table and a fake lobby on a
// loopback port that plays a script.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mod_net_menu.h"
#include "net_lobby.h"

namespace {

std::string read_fd_line(int fd) {
  std::string line;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return line;
    char c;
    if (recv(fd, &c, 1, 0) != 1 || c == '\n') return line;
    line += c;
  }
}

void write_fd(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// A lobby that plays a script on the first connection to a loopback port the system picks.
class fake_lobby {
 public:
  explicit fake_lobby(std::function<void(int fd)> script) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script] {
      pollfd p = {listener_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return;
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      accepted = true;
      script(fd);
      close(fd);
    });
  }
  ~fake_lobby() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::atomic<bool> accepted{false};

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

void greet(int fd) {
  read_fd_line(fd);
  write_fd(fd, "OK\t0123456789abcdef0123456789abcdef\n");
}

// The fake game: records what the menu asks of it.
struct fake_game {
  int mode = 2;
  int pending = -1;
  int bound = 0, single = 0, clicks = 0;
  std::vector<int> portraits;  // rows given a character
  std::vector<int> played_slots;
  std::vector<int> list_rows;  // each replacement of the List's buttons (-1: removed)
  int under_mouse = -1;        // the List button the front end finds under the mouse
  std::string above;           // the last frame's text above the lines
} fake;

constexpr int look_high = 9;

const mod_net_menu_services fake_services = {
    .app_mode = [] { return (int32_t)fake.mode; },
    .set_pending = [](int32_t m) { fake.pending = m; },
    .bind_mode = [] { fake.bound++; },
    .play_sound = [](int32_t) { fake.clicks++; },
    .single_player = [] { fake.single++; },
    .slot_summary =
        [](int slot, lobby_character *out) {
          *out = lobby_character{};
          if (slot != 3) return 0;
          strcpy(out->name, "Ann");
          out->level = 5;
          return 1;
        },
    .character_limits =
        [](lobby_character_limits *out) {
          *out = lobby_character_limits{};
          out->classes = 3;
          for (int i = 0; i < lobby_look_fields; i++) out->look_high[i] = look_high;
        },
    .play_slot = [](int slot) { fake.played_slots.push_back(slot); },
    .loading = [](int) {},
    .loading_free = [] {},
    .save_game = [] {},
    .message_line = [](const char *, uint32_t) {},
    .screenshot_next = [] {},
    .draw = [](const mod_net_menu_view &v) { fake.above = v.above; },
    .portrait =
        [](int row, const lobby_character *c) {
          if (c) fake.portraits.push_back(row);
        },
    .text_width = [](const char *text) { return 10.0f * (float)strlen(text); },
    .view_width = [] { return (int32_t)1280; },
    .view_height = [] { return (int32_t)720; },
    .list_buttons = [](int rows) { fake.list_rows.push_back(rows); },
    // The front end's button handling: the button under the mouse is hovered, a press clicks it.
    .ui_mouse_move =
        [](int, int) {
          if (fake.under_mouse >= 0) mod_net_menu_list_hover(fake.under_mouse);
        },
    .ui_left_button =
        [](bool down) {
          if (down && fake.under_mouse >= 0) mod_net_menu_list_button(fake.under_mouse);
        },
};

// Points the mouse at a List button (-1 none) and moves it there.
void mouse_on(int id) {
  fake.under_mouse = id;
  mod_net_menu_mouse_move(0, 0, 0);
}

std::string character_hex(int level, int look_field = -1, int look_value = 0) {
  lobby_character c = {};
  strcpy(c.name, "Host\x1b[2J");
  c.level = level;
  c.character_class = 1;
  c.style = 2;
  if (look_field >= 0) memcpy(c.look + 4 * look_field, &look_value, 4);
  char hex[lobby_character_digits + 1];
  lobby_character_write(c, hex);
  return hex;
}

std::string game_line(int id, const std::string &character) {
  return "GAME\t" + std::to_string(id) + "\tg" + std::to_string(id) + "\x07\t" + (id == 1 ? "1" : "0") + "\tH\x1b" +
         std::to_string(id) + "\t3\t" + (id == 1 ? "0123456789abcdef" : "-") + "\t" + character + "\n";
}

class NetMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    fake = fake_game{};
    mod_net_menu_use(&fake_services);
    mod_net_menu_reset();
    unsetenv("KVT_NET_FD");
    setenv("KVT_LOBBY", "127.0.0.1:1", 1);
    lobby_set_reply_time_out(5000);
  }
  void TearDown() override {
    mod_net_menu_reset();
    mod_net_menu_use(nullptr);
    unsetenv("KVT_LOBBY");
    unsetenv("KVT_NET_FD");
    lobby_set_reply_time_out(0);
  }
  // Play -> Join a game (or Host) -> slot 3 in the character selection.
  void choose_slot(int line) {
    ASSERT_EQ(KVT_mod_net_menu_play(100), 1);
    for (int i = 0; i < line; i++) mod_net_menu_key_down(9);
    mod_net_menu_key_down(13);
    fake.mode = 6;
    ASSERT_TRUE(KVT_mod_net_menu_character(102));
    fake.mode = 16;
  }
};

TEST_F(NetMenu, PlayInARestartedCopyGoesToTheOrdinaryCharacterSelection) {
  setenv("KVT_NET_FD", "5", 1);
  EXPECT_EQ(KVT_mod_net_menu_play(100), 0);
  EXPECT_EQ(fake.pending, -1);
  unsetenv("KVT_NET_FD");
  EXPECT_EQ(KVT_mod_net_menu_play(101), 0);
  EXPECT_EQ(KVT_mod_net_menu_play(100), 1);
  EXPECT_EQ(fake.pending, 16);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_play);
  // Single player runs the main menu's Play with the menu bypassed.
  mod_net_menu_key_down(13);
  EXPECT_EQ(fake.single, 1);
}

TEST_F(NetMenu, TheHostFormTypesWithinBoundsMasksThePasswordAndNeedsAName) {
  choose_slot(2);
  auto s = mod_net_menu_state();
  ASSERT_EQ(s.screen, net_menu_host_form);
  EXPECT_STREQ(s.game_name, "Ann's game");
  for (int i = 0; i < 10; i++) mod_net_menu_key_down(8);
  EXPECT_STREQ(mod_net_menu_state().game_name, "");
  mod_net_menu_character(' ');  // no leading space
  for (int i = 0; i < 33; i++) mod_net_menu_character('a' + i % 26);
  mod_net_menu_character(0x7f);
  EXPECT_STREQ(mod_net_menu_state().game_name, "abcdefghijklmnopqrstuvwxyzabcdef");
  mod_net_menu_key_down(9);
  for (const char *p = "s3cret"; *p; p++) mod_net_menu_character((unsigned char)*p);
  char masked[40];
  mod_net_menu_masked_password(masked, sizeof masked);
  EXPECT_STREQ(masked, "******");
  // An empty name: Start hosting moves to the name line and contacts no lobby.
  fake_lobby never([](int) {});
  setenv("KVT_LOBBY", never.address().c_str(), 1);
  mod_net_menu_key_down(0x40000052);
  for (int i = 0; i < 40; i++) mod_net_menu_key_down(8);
  mod_net_menu_key_down(9);
  mod_net_menu_key_down(9);
  mod_net_menu_key_down(13);
  s = mod_net_menu_state();
  EXPECT_EQ(s.screen, net_menu_host_form);
  EXPECT_EQ(s.cursor, 0);
  EXPECT_FALSE(s.connected);
  EXPECT_FALSE(never.accepted);
  // Unblock the fake's wait: one connection it takes and drops.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)std::stoi(never.address().substr(10)));
  connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  close(fd);
}

// A click on a line of the host form, at its drawn place (1280 x 720: line p from y 207 + 39.6 p,
// the lines centred on x 640): a field takes the cursor and the keys typed next; Enter moves on.
TEST_F(NetMenu, AClickOnAHostFormFieldPutsTheCursorThereForTheKeysTypedNext) {
  choose_slot(2);
  mod_net_menu_frame();
  auto click_line = [](int line) {
    mod_net_menu_mouse_move(640, 216 + (int)(39.6f * (float)line) + 10, 0);
    mod_net_menu_left_button(true, 0);
    mod_net_menu_left_button(false, 0);
  };
  click_line(1);  // "Password (optional):"
  EXPECT_EQ(mod_net_menu_state().cursor, 1);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_host_form);
  for (const char *p = "pw"; *p; p++) mod_net_menu_character((unsigned char)*p);
  char masked[40];
  mod_net_menu_masked_password(masked, sizeof masked);
  EXPECT_STREQ(masked, "**");
  click_line(0);  // "Game name:"
  EXPECT_EQ(mod_net_menu_state().cursor, 0);
  mod_net_menu_character('!');
  EXPECT_STREQ(mod_net_menu_state().game_name, "Ann's game!");
  mod_net_menu_key_down(13);  // Enter still moves to the next line
  EXPECT_EQ(mod_net_menu_state().cursor, 1);
  click_line(3);  // "Back" is still chosen by its click
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_play);
}

TEST_F(NetMenu, NoLobbyShowsTheMessageAndContinueLeadsBackToPlay) {
  choose_slot(2);
  mod_net_menu_key_down(9);
  mod_net_menu_key_down(9);
  mod_net_menu_key_down(13);  // Start hosting against a closed port
  auto s = mod_net_menu_state();
  EXPECT_EQ(s.screen, net_menu_message);
  EXPECT_NE(std::string(s.message).find("cannot reach the game server"), std::string::npos) << s.message;
  EXPECT_FALSE(s.hosting_while_playing);
  EXPECT_TRUE(fake.played_slots.empty());
  mod_net_menu_key_down(13);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_play);
}

TEST_F(NetMenu, AMissingCharacterFileSaysSo) {
  ASSERT_EQ(KVT_mod_net_menu_play(100), 1);
  mod_net_menu_key_down(0x40000051);
  mod_net_menu_key_down(0x40000051);
  mod_net_menu_key_down(13);
  fake.mode = 6;
  ASSERT_TRUE(KVT_mod_net_menu_character(100));
  EXPECT_STREQ(mod_net_menu_state().message, "Make a character in Single player first, then host or join with it.");
  EXPECT_EQ(mod_net_menu_state().want, 0);
}

TEST_F(NetMenu, TheListChecksEachCharacterAndTheWheelScrollsSevenGames) {
  fake_lobby seven([](int fd) {
    greet(fd);
    read_fd_line(fd);
    std::string reply;
    reply += game_line(1, character_hex(5));                             // valid
    reply += game_line(2, character_hex(5).substr(0, 406));              // 406 digits
    reply += game_line(3, character_hex(0));                             // level 0
    reply += game_line(4, character_hex(5, 3, look_high + 1));           // a look field out of range
    reply += game_line(5, character_hex(5, lobby_look_fields - 1, -1));  // the last field below its range
    reply += game_line(6, "-");
    reply += game_line(7, character_hex(1001));
    reply += "OTHER\t0\nEND\n";
    write_fd(fd, reply);
    read_fd_line(fd);  // the connection stays until the menu closes it
  });
  setenv("KVT_LOBBY", seven.address().c_str(), 1);
  choose_slot(3);
  auto s = mod_net_menu_state();
  ASSERT_EQ(s.screen, net_menu_list) << s.message;
  ASSERT_EQ(s.game_count, 7);
  mod_net_menu_frame();
  EXPECT_EQ(fake.portraits, std::vector<int>{0});  // only the valid character becomes a portrait
  mod_net_menu_wheel(-1);
  EXPECT_EQ(mod_net_menu_state().list_top, 0);
  mod_net_menu_wheel(1);
  EXPECT_EQ(mod_net_menu_state().list_top, 2);
  mod_net_menu_wheel(1);
  EXPECT_EQ(mod_net_menu_state().list_top, 2);
  mod_net_menu_wheel(-1);
  mod_net_menu_wheel(-1);
  mod_net_menu_wheel(-1);
  EXPECT_EQ(mod_net_menu_state().list_top, 0);
  // Keys keep the cursor visible; a locked game asks for its password, shown masked.
  for (int i = 0; i < 6; i++) mod_net_menu_key_down(0x40000051);
  EXPECT_EQ(mod_net_menu_state().list_top, 2);
  for (int i = 0; i < 6; i++) mod_net_menu_key_down(0x40000052);
  EXPECT_EQ(mod_net_menu_state().list_top, 0);
  mod_net_menu_key_down(13);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_password);
  mod_net_menu_key_down(27);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_list);
  mod_net_menu_key_down(27);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_play);
  EXPECT_FALSE(mod_net_menu_state().connected);
}

TEST_F(NetMenu, FiveGamesDoNotScrollAndALobbyClosingDuringAListLeadsBack) {
  fake_lobby five([](int fd) {
    greet(fd);
    read_fd_line(fd);
    std::string reply;
    for (int id = 2; id <= 6; id++) reply += game_line(id, "-");
    write_fd(fd, reply + "OTHER\t0\nEND\n");
    read_fd_line(fd);  // Refresh: the lobby closes
  });
  setenv("KVT_LOBBY", five.address().c_str(), 1);
  choose_slot(3);
  ASSERT_EQ(mod_net_menu_state().game_count, 5);
  mod_net_menu_wheel(1);
  EXPECT_EQ(mod_net_menu_state().list_top, 0);
  for (int i = 0; i < 5; i++) mod_net_menu_key_down(0x40000051);
  mod_net_menu_key_down(13);  // Refresh: the lobby is gone, the reconnect finds nobody
  auto s = mod_net_menu_state();
  EXPECT_EQ(s.screen, net_menu_message);
  EXPECT_NE(s.message[0], 0);
  EXPECT_FALSE(s.connected);
  mod_net_menu_key_down(13);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_play);
}

TEST_F(NetMenu, TheListsFrameAndPanelButtonsChooseTheirRowsGameAndAHoveredButtonSetsTheCursor) {
  static std::string request;
  request.clear();
  fake_lobby seven([](int fd) {
    greet(fd);
    read_fd_line(fd);
    std::string reply;
    for (int id = 1; id <= 7; id++) reply += game_line(id, "-");  // game 1 is locked
    write_fd(fd, reply + "OTHER\t0\nEND\n");
    request = read_fd_line(fd);  // then the lobby closes
  });
  setenv("KVT_LOBBY", seven.address().c_str(), 1);
  choose_slot(3);
  ASSERT_EQ(mod_net_menu_state().game_count, 7);
  mod_net_menu_frame();
  EXPECT_EQ(fake.list_rows, std::vector<int>{5});
  // The mouse over a button sets the cursor to its game, to Refresh or to Back, with one click;
  // a button of no row leaves it.
  struct {
    int button, cursor;
  } hovers[] = {{204, 4}, {103, 3}, {998, 7}, {999, 8}, {100, 0}, {105, 0}, {205, 0}, {997, 0}};
  for (const auto &h : hovers) {
    SCOPED_TRACE(h.button);
    int clicks = fake.clicks;
    int before = mod_net_menu_state().cursor;
    mouse_on(h.button);
    EXPECT_EQ(mod_net_menu_state().cursor, h.cursor);
    EXPECT_EQ(fake.clicks - clicks, h.cursor == before ? 0 : 1);
  }
  // A frame button chooses its row's game: the locked first game asks for its password.
  mouse_on(100);
  mod_net_menu_left_button(true, 0);
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_password);
  mod_net_menu_frame();
  EXPECT_NE(fake.above.find("Password for g1"), std::string::npos) << fake.above;
  mod_net_menu_key_down(27);
  ASSERT_EQ(mod_net_menu_state().screen, net_menu_list);
  // Scrolled by two, the rows' buttons are made again; the panel of row 1 is game 4, open, joined
  // at once (the lobby then closes: the Message screen).
  mod_net_menu_wheel(1);
  ASSERT_EQ(mod_net_menu_state().list_top, 2);
  mod_net_menu_frame();
  EXPECT_EQ(fake.list_rows.back(), 5);
  mouse_on(201);
  EXPECT_EQ(mod_net_menu_state().cursor, 3);
  mod_net_menu_left_button(true, 0);
  EXPECT_EQ(request.rfind("JOIN\t4\t", 0), 0u) << request;
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_message);
  EXPECT_EQ(fake.list_rows.back(), -1) << "the list's buttons go with it";
}

TEST_F(NetMenu, BackAndRefreshOnTheListAreButtonsToo) {
  fake_lobby two([](int fd) {
    greet(fd);
    for (int listing = 0; listing < 2; listing++) {
      read_fd_line(fd);
      write_fd(fd, game_line(2, "-") + game_line(3, "-") + "OTHER\t0\nEND\n");
    }
    read_fd_line(fd);
  });
  setenv("KVT_LOBBY", two.address().c_str(), 1);
  choose_slot(3);
  mod_net_menu_frame();
  EXPECT_EQ(fake.list_rows, std::vector<int>{2});
  mouse_on(998);
  mod_net_menu_left_button(true, 0);
  auto s = mod_net_menu_state();
  EXPECT_EQ(s.screen, net_menu_list);
  EXPECT_EQ(s.cursor, 0) << "a new listing";
  mod_net_menu_frame();
  EXPECT_EQ(fake.list_rows.back(), 2);
  mouse_on(999);
  mod_net_menu_left_button(false, 0);  // a release alone chooses nothing
  EXPECT_EQ(mod_net_menu_state().screen, net_menu_list);
  mod_net_menu_left_button(true, 0);
  s = mod_net_menu_state();
  EXPECT_EQ(s.screen, net_menu_play);
  EXPECT_FALSE(s.connected);
  EXPECT_EQ(fake.list_rows.back(), -1);
}

}  // namespace
