// Runs of the built kvt-game through the options menu. In the first the test mode opens it and a
// replayed input recording clicks through the graphics and gameplay pages (Save), the controller
// picture, the key map (scrolling to its last rows, a refused save and the mended escape key) and
// Back to the main menu; the settings file it leaves holds the saved values. In the second the
// test keys open it from the main menu and leave it again.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "startup/startup_support.h"

namespace {

// Builds an input recording ("KVTREC1\n", seed, 60-byte records of tick and SDL event).
struct recording {
  std::string bytes = std::string("KVTREC1\n") + std::string("\x01\0\0\0", 4);
  uint32_t tick = 0;

  void add(const SDL_Event &event) {
    static_assert(sizeof(SDL_Event) == 56);
    bytes.append((const char *)&tick, 4);
    bytes.append((const char *)&event, sizeof event);
  }
  void move(int x, int y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    add(e);
  }
  void button(Uint8 which, bool down) {
    SDL_Event e{};
    e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    add(e);
  }
  // Moves to (x, y) and clicks there, two steps apart.
  void click(int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    move(x, y);
    tick += 2;
    button(which, true);
    tick += 2;
    button(which, false);
    tick += 6;
  }
  void wheel_towards_user() {
    SDL_Event e{};
    e.wheel.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    add(e);
  }
  void key(SDL_Keycode sym) {
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    add(e);
    tick += 6;
  }
};

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string saved_value(const std::string &text, const std::string &key) {
  size_t at = text.find("\r\n" + key + " ");
  if (at == std::string::npos) return "<missing>";
  at += key.size() + 3;
  return text.substr(at, text.find("\r\n", at) - at);
}

// The last "app mode" a progress line names.
int last_app_mode(const std::string &err) {
  std::istringstream in(err);
  int mode = -1;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("native: frame ", 0) == 0) mode = atoi(line.substr(line.find("app mode ") + 9).c_str());
  return mode;
}

TEST(OptionsRun, ClicksThroughThePagesSavesAndReturnsToTheMainMenu) {
  // The offscreen display gives a 1024 x 768 drawing: interface scale u = 1024 / 1920 (the smaller
  // of 1024 / 1920 and 768 / 1080), text scale s = 2; sizes round as floor(v + 0.5). Clicks go to
  // the middle of each button.
  const float w = 1024, h = 768, u = 1024.0f / 1920.0f, s = 2, pitch = 16 * s + 32 * u;
  auto rnd = [](float v) { return (int)std::floor(v + 0.5f); };
  auto top_button = [&](int i) { return rnd((h - 5 * 16 * s - 4 * 32 * u) / 2 + i * pitch) + 16; };
  const int graphics_row_1 = rnd((h - 8 * 16 * s - 7 * 32 * u) / 2) + 16;
  const int save_y = rnd(h - 16 * s - 64) + 16, back_y = rnd(h - 16 * s - 96) + 16;
  const float band = 7 * 16 * s + 6 * 32 * u;
  const int keymap_row_7 = rnd((h - band) / 2 + 6 * pitch) + 16;  // the seventh row shown
  const int keymap_column_1 = rnd(w / 2 - 32 * s) + rnd(128 * s) / 2;
  // The gameplay page's rows use the small text scale (1) below an interface scale of 1.
  const int gameplay_row_1 = (int)(h - rnd(9 * 16 * 1) - rnd(8 * 32 * u)) * 40 / 100 + 8;

  recording r;
  r.tick = 130;                  // the options menu is open from the test mode's switch on
  r.click(512, top_button(0));   // top page: graphics
  r.click(768, graphics_row_1);  // window mode: windowed -> borderless
  r.click(512, save_y);          // Save
  r.click(512, top_button(2));   // top page: gameplay
  r.click(640, gameplay_row_1);  // screen shake off
  r.click(512, save_y);          // Save
  r.click(512, top_button(4));   // top page: the controller picture
  r.tick += 10;
  r.click(112, back_y);         // Back to the top page
  r.click(512, top_button(3));  // top page: key map
  for (int i = 0; i < 40; i++) r.wheel_towards_user();
  r.tick += 4;
  r.click(keymap_column_1, keymap_row_7, SDL_BUTTON_RIGHT);  // escape's key removed (row 40, shown last)
  r.click(512, save_y);                                      // Save is refused
  r.click(keymap_column_1, keymap_row_7);                    // escape waits for a key ...
  r.key(SDLK_F8);                                            // ... and takes F8
  r.click(512, save_y);                                      // Save
  r.click(112, back_y);                                      // Back on the top page: the main menu

  std::string folder = startup_make_run_folder(true);
  std::string file = folder + "/options.rec";
  std::ofstream(file, std::ios::binary) << r.bytes;
  startup_run_result run =
      startup_run_game(folder, {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
                        "KVT_TEST_MODE=4", "KVT_REPLAY=" + file, "KVT_FRAMES=" + std::to_string(r.tick + 40)},
                       240);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("app mode 4"), std::string::npos) << run.err;
  EXPECT_EQ(last_app_mode(run.err), 2) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired"), std::string::npos) << run.err;
  std::string config = read_file(folder + "/native_appdata/Mirrowdel Games/Cinderdeep/kvt_config.txt");
  EXPECT_EQ(saved_value(config, "borderless"), "1");
  EXPECT_EQ(saved_value(config, "fullscreen"), "0");
  EXPECT_EQ(saved_value(config, "screen_shake"), "0");
  EXPECT_EQ(saved_value(config, "key_escape"), std::to_string(SDLK_F8));
  startup_remove_folder(folder);
}

// The app modes the test keys ran in, in order, repeats folded ("2 4 2").
std::string key_modes(const std::string &err) {
  std::istringstream in(err);
  std::string out, last;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.rfind("(app mode ");
    if (line.rfind("native: test keys - ", 0) != 0 || at == std::string::npos) continue;
    std::string mode = line.substr(at + 10, line.size() - at - 11);
    if (mode != last) out += (out.empty() ? "" : " ") + mode;
    last = mode;
  }
  return out;
}

TEST(OptionsRun, TheMainMenuOpensOptionsAndBackLeadsBackTwice) {
  // Main menu: down twice to Options and click it with A. Options (1024 x 768 drawing): the mouse
  // clicks Sound, then Back to the top page; then B moves the focus to Back and B clicks it.
  const std::string keys = "A12 a12 A12 a12 A0 a0 20 M512,335 L R 20 M112,656 L R 20 A1 a1 A1 a1 20 M512,335 L R 20";
  std::string folder = startup_make_run_folder(true);
  startup_run_result run =
      startup_run_game(folder, {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
                        "KVT_FRAMES=400", "KVT_TEST_KEYS=" + keys},
                       240);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(key_modes(run.err), "2 4 2") << run.err;
  // After the mouse's Back the options menu is still open (it only left the sound page).
  EXPECT_NE(run.err.find("native: test keys - a1 A1 a1 20  (app mode 4)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 0 different asserts fired"), std::string::npos) << run.err;
  EXPECT_EQ(last_app_mode(run.err), 2) << "the last click fell on the main menu, which stays\n" << run.err;
  startup_remove_folder(folder);
}

}  // namespace
