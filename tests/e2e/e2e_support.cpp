#include "e2e_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

std::vector<std::string> e2e_game_env(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "MESA_SHADER_CACHE_DISABLE=true"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

SDL_Event e2e_key_event(bool down, SDL_Keycode sym, SDL_Scancode scan) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = 1;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event e2e_motion_event(int x, int y) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = 1;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event e2e_button_event(bool down, int x, int y, uint8_t button) {
  SDL_Event e;
  memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = 1;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

void e2e_hold_key(std::vector<e2e_timed_event> &events, uint32_t from, uint32_t to, SDL_Keycode sym,
                  SDL_Scancode scan) {
  events.push_back({from, e2e_key_event(true, sym, scan)});
  events.push_back({to, e2e_key_event(false, sym, scan)});
}

void e2e_hold_button(std::vector<e2e_timed_event> &events, uint32_t from, uint32_t to, int x, int y, uint8_t button) {
  events.push_back({from - 5, e2e_motion_event(x, y)});
  events.push_back({from, e2e_button_event(true, x, y, button)});
  events.push_back({to, e2e_button_event(false, x, y, button)});
}

void e2e_write_recording(const std::string &path, uint32_t seed, const std::vector<e2e_timed_event> &events) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    const char bytes[4] = {(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF), (char)(v >> 24)};
    out.write(bytes, 4);
  };
  out.write("KVTREC1\n", 8);
  u32(seed);
  for (const e2e_timed_event &e : events) {
    u32(e.tick);
    out.write(reinterpret_cast<const char *>(&e.event), sizeof e.event);
  }
}

std::string e2e_mode_at(const std::string &err, const std::string &rest) {
  const std::string key = "native: test keys - " + rest.substr(0, 12) + " (app mode ";
  const size_t at = err.find(key);
  if (at == std::string::npos) return "none";
  return err.substr(at + key.size(), err.find(')', at) - at - key.size());
}

std::vector<e2e_player_line> e2e_player_lines(const std::string &err) {
  std::vector<e2e_player_line> lines;
  std::istringstream in(err);
  std::string line;
  while (std::getline(in, line)) {
    e2e_player_line p;
    if (sscanf(
            line.c_str(),
            "native: player frame %u: at %f,%f world %d, hit points %d, gold %d, items %d, blocks %d, solid near %d, "
            "monsters near %d, pointer at %f,%f, game state %d",
            &p.step, &p.x, &p.y, &p.world, &p.hit_points, &p.gold, &p.items, &p.blocks, &p.solid_near, &p.monsters_near,
            &p.pointer_x, &p.pointer_y, &p.game_state) == 13)
      lines.push_back(p);
  }
  return lines;
}

e2e_player_line e2e_at_step(const std::vector<e2e_player_line> &lines, uint32_t step) {
  for (const e2e_player_line &p : lines)
    if (p.step == step) return p;
  return e2e_player_line{};
}
