// kvt-assets OUTDIR [SOURCE_DIR]: writes every sprite sheet, sound, music loop, news page and story
// text of the project's test pack below OUTDIR, one file per pack entry ('\' in an entry name is
// a folder level). The list of entries comes from data/assets and data/tables (assets_lists.h).
//
// Sounds are short synthetic tones, written in turn in each WAV form the game's mixer reads
// (16-bit and 32-bit integer, 32-bit float, mono and stereo, several rates, an extra chunk of odd
// size before the data), so the pack exercises every decoding path. Music entries are copies of the
// one Ogg Vorbis loop kept in data/assets/music.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets_draw.h"
#include "assets_lists.h"

#ifndef KVT_SOURCE_DIR
#define KVT_SOURCE_DIR "."
#endif

namespace {

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
  return (bool)out;
}

bool write_text(const std::string &path, const std::string &text) {
  return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void put16(std::vector<uint8_t> &o, uint32_t v) {
  o.push_back((uint8_t)v);
  o.push_back((uint8_t)(v >> 8));
}

void put32(std::vector<uint8_t> &o, uint32_t v) {
  for (int i = 0; i < 4; i++) o.push_back((uint8_t)(v >> (8 * i)));
}

void put_tag(std::vector<uint8_t> &o, const char *tag) {
  for (int i = 0; i < 4; i++) o.push_back((uint8_t)tag[i]);
}

// The WAV forms the mixer must read, used in turn.
struct wav_form {
  int bits;       // 16 or 32
  bool is_float;  // format tag 3
  int channels;
  int rate;
  bool extra_chunk;  // an odd-sized chunk (with its pad byte) between "fmt " and "data"
};

const wav_form wav_forms[] = {
    {16, false, 1, 22050, false}, {16, false, 2, 44100, false}, {32, true, 1, 48000, false},
    {32, false, 2, 22050, false}, {16, false, 1, 48000, true},
};

// A short tone: pitch from the sound row and alternative, a quick attack and decay; the intro
// voice lines (rows 93..108) are longer warbles.
std::vector<uint8_t> make_wav(int row, int alt) {
  const wav_form &f = wav_forms[(row + alt) % 5];
  bool voice = row >= 93 && row <= 108;
  double seconds = voice ? 1.2 : 0.12 + 0.03 * (row % 6);
  double freq = 196.0 * std::pow(2.0, ((row * 5 + alt * 2) % 30) / 12.0);
  int frames = (int)(seconds * f.rate);
  std::vector<uint8_t> data;
  for (int i = 0; i < frames; i++) {
    double t = (double)i / f.rate;
    double env = std::min(1.0, t / 0.01) * std::exp(-t * (voice ? 1.5 : 12.0));
    double fm = voice ? freq * (1 + 0.15 * std::sin(t * 2 * M_PI * 5)) : freq;
    double v = 0.4 * env * std::sin(2 * M_PI * fm * t) + (row % 3 == 0 ? 0.1 * env * std::sin(4 * M_PI * fm * t) : 0);
    for (int c = 0; c < f.channels; c++) {
      double s = c == 1 ? v * 0.8 : v;
      if (f.bits == 16) {
        put16(data, (uint16_t)(int16_t)std::lround(s * 32767));
      } else if (f.is_float) {
        float fl = (float)s;
        uint32_t u;
        memcpy(&u, &fl, 4);
        put32(data, u);
      } else {
        put32(data, (uint32_t)(int32_t)std::llround(s * 2147483647.0));
      }
    }
  }
  std::vector<uint8_t> o;
  put_tag(o, "RIFF");
  put32(o, 0);
  put_tag(o, "WAVE");
  put_tag(o, "fmt ");
  put32(o, f.is_float ? 18 : 16);  // a float format carries the (empty) extension size
  put16(o, f.is_float ? 3 : 1);
  put16(o, (uint32_t)f.channels);
  put32(o, (uint32_t)f.rate);
  put32(o, (uint32_t)(f.rate * f.channels * f.bits / 8));
  put16(o, (uint32_t)(f.channels * f.bits / 8));
  put16(o, (uint32_t)f.bits);
  if (f.is_float) put16(o, 0);
  if (f.extra_chunk) {
    put_tag(o, "LIST");
    put32(o, 5);
    for (char ch : std::string("kvt!\0\0", 6)) o.push_back((uint8_t)ch);  // 5 bytes and the pad byte
  }
  put_tag(o, "data");
  put32(o, (uint32_t)data.size());
  o.insert(o.end(), data.begin(), data.end());
  uint32_t riff = (uint32_t)(o.size() - 8);
  memcpy(o.data() + 4, &riff, 4);
  return o;
}

std::string crlf(const std::vector<std::string> &lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); i++) s += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  return s;
}

std::string news_page(int number) {
  std::vector<std::string> lines = {
      "News " + std::to_string(number) + ": the test pack",
      "",
      "This page is part of the project's own test pack. The newest page is 245; Next goes to older pages.",
      "Page " + std::to_string(number) + " of the five news pages (241 to 245).",
      "A long line follows so that the word wrap has something to do: the quick brown fox jumps over the lazy "
      "dog again and again, until the line is far wider than any window the game opens in its tests.",
  };
  if (number == 241) lines.push_back("This is the oldest page.");
  return crlf(lines);
}

std::string story_text(int row) {
  if (row == 0)
    return crlf({
        "Deep below the town the old furnaces still burn.",
        "Nobody remembers who lit them, only that the ground grows warmer every year.",
        "You came to Cinderdeep with a pick, a lantern and a debt to pay.",
        "The mayor says the mines are safe. The miners do not say anything at all.",
        "Dig well, and watch the dark.",
    });
  // The story log's pages, found on the story stands of the deep: a miner's journal, one page a
  // stand, each a heading and a few short paragraphs.
  static const std::vector<std::vector<std::string>> pages = {
      {"The first page",
       "They hired forty of us in the spring. The pay was good, the work was warm, and the mayor shook every hand.",
       "Nobody asked why the old shafts had been closed."},
      {"The warm stone",
       "Below the third ladder the rock is warm to the touch. At night you can hear it tick as it cools.",
       "Old Brann says the stone is breathing. We laughed at him."},
      {"The lights",
       "Today the lamps went out in the lower tunnel, all at once. In the dark we saw red lights drifting "
       "between the pillars, slow as embers on the wind.",
       "When the lamps came back, the lights were gone."},
      {"The first furnace",
       "We broke through into a hall of black brick. In the middle stood a furnace taller than the church, "
       "and it was burning. Nobody had lit it. Nobody could have."},
      {"The mayor's answer",
       "I told the mayor about the furnace. He said the old miners built it and that it would burn out on "
       "its own.",
       "He did not look surprised."},
      {"The missing", "Brann did not come up today. We found his pick by the furnace hall and his boots by the water.",
       "The mayor says he went home to the coast."},
      {"The voices",
       "The furnaces talk when the fire is low: a sound like many people speaking at once, too far away "
       "to understand. Two of the men will not go down any more."},
      {"The carvings",
       "Behind the second furnace the walls are carved with pictures: a town on the surface, a fire "
       "beneath it, and people walking down into the fire, one after another."},
      {"The bargain",
       "I found the old town records under the chapel. Every hundred years the town paid the deep, and "
       "the deep kept the winters mild and the harvests full.",
       "The last payment was a hundred years ago."},
      {"The cinders",
       "The things in the tunnels are made of ash and hunger. Light keeps them back for a while. Walls "
       "keep them back a little longer.",
       "Nothing keeps them back for good."},
      {"The keeper",
       "Something lives below the furnaces. It does not come up. It does not need to. It sends the cinders "
       "instead, and waits."},
      {"The choice", "The mayor came down today with a lantern and a list of names. Mine was on it.",
       "I am writing this by the light of the furnace. If you are reading it, the list has a new name on it."},
      {"The last page",
       "The fires can be put out. The carvings show how: one by one, from the deepest to the first, by "
       "someone who walks down willingly and comes back up.",
       "Dig well, and watch the dark. And do not trust the mayor."},
  };
  if (row >= 1 && row <= (int)pages.size()) return crlf(pages[(size_t)row - 1]);
  return crlf({"A torn page", "The ink has run; only a few words can still be read: \"the deep\" and \"fire\"."});
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: kvt-assets OUTDIR [SOURCE_DIR]\n");
    return 2;
  }
  std::string out = argv[1], source = argc == 3 ? argv[2] : KVT_SOURCE_DIR;
  assets_list list;
  std::string error;
  if (!assets_list_read(source, &list, &error)) {
    fprintf(stderr, "kvt-assets: %s\n", error.c_str());
    return 1;
  }
  // Start from empty folders, so entries that the lists no longer name do not stay in the pack.
  for (const char *folder : {"audio", "music", "news", "story", "player", "units", "ui_gfx", "env_gfx"}) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(out) / folder, ec);
  }
  int failures = 0;
  for (const assets_sheet &s : list.sheets) {
    std::vector<uint8_t> file = assets_draw_sheet(s);
    if (file.empty() || !write_file(assets_entry_path(out, s.entry), file)) {
      fprintf(stderr, "kvt-assets: cannot make %s\n", s.entry.c_str());
      failures++;
    }
  }
  std::vector<uint8_t> music;
  {
    std::ifstream in(source + "/data/assets/music/loop.ogg", std::ios::binary);
    music.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (music.empty()) {
    fprintf(stderr, "kvt-assets: data/assets/music/loop.ogg is missing\n");
    failures++;
  }
  int alt_of_row[4096] = {};
  for (const assets_sound &s : list.sounds) {
    int alt = s.row >= 0 && s.row < 4096 ? alt_of_row[s.row]++ : 0;
    bool ok = s.music ? write_file(assets_entry_path(out, s.entry), music)
                      : write_file(assets_entry_path(out, s.entry), make_wav(s.row, alt));
    if (!ok) {
      fprintf(stderr, "kvt-assets: cannot write %s\n", s.entry.c_str());
      failures++;
    }
  }
  for (const assets_text &t : list.news)
    if (!write_text(assets_entry_path(out, t.entry), news_page(t.row))) failures++;
  for (const assets_text &t : list.stories)
    if (!write_text(assets_entry_path(out, t.entry), story_text(t.row))) failures++;
  printf("kvt-assets: %zu sheets, %zu sounds, %zu news pages, %zu story texts\n", list.sheets.size(),
         list.sounds.size(), list.news.size(), list.stories.size());
  return failures ? 1 : 0;
}
