// The built test pack holds every asset entry the game loads by name, read through the game's own
// loader, with the size, grid and form the game expects of each sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "assets_draw.h"
#include "assets_lists.h"
#include "assets_test_util.h"
#include "snd_mixer.h"

namespace {

class PackAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    list_ok_ = assets_list_read(KVT_SOURCE_DIR, &list_, &error);
    error_ = error;
  }
  void SetUp() override {
    ASSERT_TRUE(list_ok_) << error_;
    restore_game_image();
    vro_rz6_init();
    ASSERT_TRUE(packfile_load_from(KVT_PACK_PATH)) << KVT_PACK_PATH;
  }
  void TearDown() override {
    vro_rz6_free();
    if (pack_file) packfile_close();
  }
  const assets_sheet *sheet(const std::string &entry) {
    for (const assets_sheet &s : list_.sheets)
      if (s.entry == entry) return &s;
    return nullptr;
  }
  static assets_list list_;
  static bool list_ok_;
  static std::string error_;
};
assets_list PackAssets::list_;
bool PackAssets::list_ok_;
std::string PackAssets::error_;

uint32_t le32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
uint16_t le16(const uint8_t *p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}

// The sizes and grids the game states for its sheets (independent of data/assets, so a change
// there that breaks an expectation of the game shows here).
struct stated_sheet {
  const char *entry;
  int width, height;  // 0: not stated
  int cols, rows;     // the grid the game cuts the sheet into
};
const stated_sheet stated[] = {
    {"ui_gfx\\item_icons.rz6", 0, 0, 32, 32},
    {"units\\objects_base.rz6", 512, 512, 1, 1},
    {"units\\objects_spring.rz6", 512, 512, 1, 1},
    {"units\\objects_summer.rz6", 512, 512, 1, 1},
    {"units\\objects_autumn.rz6", 512, 512, 1, 1},
    {"units\\objects_winter.rz6", 512, 512, 1, 1},
    {"units\\npcs\\npcs.rz6", 512, 256, 16, 8},
    {"units\\vfx.rz6", 0, 0, 8, 8},
    {"ui_gfx\\buffdebuff.rz6", 0, 0, 8, 16},
    {"env_gfx\\env_final.rz6", 0, 0, 24, 24},
    {"env_gfx\\env_overlay.rz6", 128, 128, 1, 1},
    {"ui_gfx\\ui.rz6", 1024, 1024, 1, 1},
    {"ui_gfx\\arial_font.rz6", 1024, 512, 32, 16},
    {"ui_gfx\\survival_tree.rz6", 0, 0, 16, 8},
    {"ui_gfx\\ancient_tree.rz6", 0, 0, 16, 8},
    {"ui_gfx\\community.rz6", 0, 0, 2, 2},
    {"env_gfx\\skybox_colors.rz6", 32, 64, 1, 1},
    {"env_gfx\\moon.rz6", 256, 128, 4, 2},
    {"env_gfx\\badlands_moon.rz6", 256, 128, 4, 2},
    {"env_gfx\\clouds.rz6", 256, 256, 4, 4},
    {"ui_gfx\\logo_head.rz6", 0, 0, 1, 1},
    {"ui_gfx\\logo_words.rz6", 0, 0, 1, 1},
    {"ui_gfx\\church_loading.rz6", 0, 0, 1, 1},
    {"ui_gfx\\intro_light.rz6", 0, 0, 1, 1},
    {"ui_gfx\\title.rz6", 0, 0, 1, 1},
    {"ui_gfx\\title_background.rz6", 0, 0, 1, 1},
    {"ui_gfx\\xbox_controller.rz6", 0, 0, 1, 1},
    {"env_gfx\\sun.rz6", 0, 0, 1, 1},
    {"env_gfx\\badlands_sun.rz6", 0, 0, 1, 1},
    {"env_gfx\\parallax_1.rz6", 0, 0, 1, 1},
    {"env_gfx\\parallax_5.rz6", 0, 0, 1, 1},
    {"env_gfx\\badlands_1.rz6", 0, 0, 1, 1},
    {"env_gfx\\badlands_4.rz6", 0, 0, 1, 1},
    {"player\\player_base.rz6", 256, 0, 8, 16},
};

TEST_F(PackAssets, EverySheetOpensWithItsSizeAndForm) {
  int failures = 0;
  for (const assets_sheet &s : list_.sheets) {
    uint32_t id = vro_rz6_new_sprites(s.entry.c_str());
    if (id == invalid_id) {
      ADD_FAILURE() << "missing or unreadable: " << s.entry;
      if (++failures > 10) return;
      continue;
    }
    int w = 0, h = 0;
    vro_rz6_get_sprite_size(id, 0, &w, &h);
    EXPECT_EQ(w, s.width) << s.entry;
    EXPECT_EQ(h, s.height) << s.entry;
    EXPECT_EQ(sprite_data[id].sprite_type, s.bits == 8 ? sprite_type_8bit : sprite_type_32bit) << s.entry;
    EXPECT_EQ(w % s.cols, 0) << s.entry;
    EXPECT_EQ(h % s.rows, 0) << s.entry;
    vro_rz6_free_sprites(id);
  }
}

TEST_F(PackAssets, SheetsKeepTheSizesAndGridsTheGameStates) {
  for (const stated_sheet &st : stated) {
    SCOPED_TRACE(st.entry);
    const assets_sheet *s = sheet(st.entry);
    ASSERT_NE(s, nullptr);
    if (st.width) {
      EXPECT_EQ(s->width, st.width);
    }
    if (st.height) {
      EXPECT_EQ(s->height, st.height);
    }
    EXPECT_EQ(s->width % st.cols, 0);
    EXPECT_EQ(s->height % st.rows, 0);
    if (st.cols > 1) {
      EXPECT_EQ(s->cols, st.cols);
    }
    if (st.rows > 1) {
      EXPECT_EQ(s->rows, st.rows);
    }
  }
}

TEST_F(PackAssets, LayerAndMonsterSheetsDecodeThroughTheFixedSizeDecoders) {
  std::vector<uint32_t> player(256 * 512 + 1, 0), monster(128 * 256 + 1, 0);
  unsigned before = assert_total();
  int players = 0, monsters = 0;
  for (const assets_sheet &s : list_.sheets) {
    bool is_player = s.style.rfind("player", 0) == 0, is_monster = s.style.rfind("monster", 0) == 0;
    if (!is_player && !is_monster) continue;
    uint32_t id = vro_rz6_new_sprites(s.entry.c_str());
    if (id == invalid_id) continue;  // reported by the test above
    if (is_player) {
      vro_rz6_decompress_player_graphics(id, player.data());
      players++;
    } else {
      vro_rz6_decompress_monster_graphics(id, monster.data());
      uint32_t palette[256];
      for (int i = 0; i < 256; i++) palette[i] = 0xFF000000u | (uint32_t)i;
      EXPECT_NE(vro_rz6_decompress_monster_graphics_with_palette(id, palette), nullptr) << s.entry;
      monsters++;
    }
    vro_rz6_free_sprites(id);
  }
  EXPECT_EQ(assert_total(), before);
  EXPECT_GT(players, 500);
  EXPECT_GT(monsters, 70);
  EXPECT_NE(player[16 * 256 + 16], 0u);  // the body of cell 0 was painted
}

TEST_F(PackAssets, EverySoundIsAWavOrOggTheMixerReads) {
  std::set<std::string> forms;
  for (const assets_sound &s : list_.sounds) {
    uint32_t size = 0;
    const uint8_t *d = (const uint8_t *)pack_file_load(s.entry.c_str(), &size);
    if (!d) {
      ADD_FAILURE() << "missing: " << s.entry;
      continue;
    }
    if (s.music) {
      EXPECT_TRUE(size >= 4 && memcmp(d, "OggS", 4) == 0) << s.entry;
    } else {
      ASSERT_GE(size, 44u) << s.entry;
      EXPECT_EQ(memcmp(d, "RIFF", 4), 0) << s.entry;
      EXPECT_EQ(memcmp(d + 8, "WAVE", 4), 0) << s.entry;
      // Walk the chunks as the mixer does and note the form.
      uint32_t pos = 12;
      int tag = 0, channels = 0, bits = 0;
      bool extra = false, data = false;
      while (pos + 8 <= size) {
        uint32_t len = le32(d + pos + 4);
        if (memcmp(d + pos, "fmt ", 4) == 0) {
          tag = le16(d + pos + 8);
          channels = le16(d + pos + 10);
          bits = le16(d + pos + 22);
        } else if (memcmp(d + pos, "data", 4) == 0) {
          data = len > 0 && pos + 8 + len <= size;
          break;
        } else {
          extra = true;
        }
        pos += 8 + len + (len & 1);
      }
      EXPECT_TRUE(data) << s.entry;
      EXPECT_TRUE(bits == 16 || bits == 32) << s.entry;
      forms.insert(std::to_string(bits) + (tag == 3 ? "f" : "i") + "x" + std::to_string(channels) +
                   (extra ? "+chunk" : ""));
    }
    pack_file_close((void *)d);
  }
  // Each form the mixer must decode is in the pack at least once.
  for (const char *f : {"16ix1", "16ix2", "32fx1", "32ix2", "16ix1+chunk"}) EXPECT_EQ(forms.count(f), 1u) << f;
}

TEST_F(PackAssets, TheMixerDecodesEverySoundAndMusicEntry) {
  FMOD_SYSTEM *system = nullptr;
  ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
  int wavs = 0, oggs = 0;
  for (const assets_sound &s : list_.sounds) {
    uint32_t size = 0;
    void *data = pack_file_load(s.entry.c_str(), &size);
    if (!data) continue;  // reported by the test above
    snd_create_info info{};
    info.cbsize = sizeof info;
    info.length = size;
    FMOD_SOUND *sound = nullptr;
    EXPECT_EQ(FMOD__System__createSound(system, data, snd_mode_default, &info, &sound), FMOD_OK) << s.entry;
    pack_file_close(data);
    if (!sound) continue;
    EXPECT_EQ(sound->is_vorbis, s.music) << s.entry;
    float peak = 0;
    if (sound->is_vorbis) {
      // Mix the start of the loop through a voice, as the audio thread would.
      FMOD_CHANNEL *voice = nullptr;
      EXPECT_EQ(FMOD__System__playSound(system, sound, nullptr, false, &voice), FMOD_OK) << s.entry;
      std::vector<float> out(2 * snd_mixer_buffer_frames);
      for (int block = 0; block < 8 && voice; block++) {
        audio_callback(nullptr, (uint8_t *)out.data(), (int)(out.size() * sizeof(float)));
        for (float v : out) peak = std::max(peak, std::fabs(v));
      }
      if (voice) FMOD__ChannelControl__stop(voice);
      oggs++;
    } else {
      EXPECT_GT(sound->frames, 0u) << s.entry;
      EXPECT_TRUE(sound->rate == 22050 || sound->rate == 44100 || sound->rate == 48000) << s.entry;
      for (uint32_t i = 0; i < sound->frames * (uint32_t)sound->channels; i++)
        peak = std::max(peak, std::fabs(sound->samples[i]));
      wavs++;
    }
    EXPECT_GT(peak, 0.05f) << s.entry;  // audible, in every sample form
    EXPECT_LE(peak, 1.0f) << s.entry;
    FMOD__Sound__release(sound);
  }
  EXPECT_GT(wavs, 100);
  EXPECT_GT(oggs, 5);
}

TEST_F(PackAssets, NewsAndStoryTextsArePresentAndWellFormed) {
  ASSERT_EQ(list_.news.size(), 5u);
  for (int n = 241; n <= 245; n++) {
    std::string entry = "news\\news_" + std::to_string(n) + ".txt";
    uint32_t size = 0;
    const char *d = (const char *)pack_file_load(entry.c_str(), &size);
    ASSERT_NE(d, nullptr) << entry;
    std::string text(d, size);
    EXPECT_NE(text.find("\r\n"), std::string::npos) << entry;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\r') {
        EXPECT_EQ(text[i + 1], '\n') << entry;  // a CR is always followed by its LF
      }
      EXPECT_LT((unsigned char)text[i], 0x80u) << entry;
    }
    pack_file_close((void *)d);
  }
  ASSERT_GE(list_.stories.size(), 1u);
  ASSERT_LE(list_.stories.size(), 14u);
  for (const assets_text &t : list_.stories) {
    uint32_t size = 0;
    const char *d = (const char *)pack_file_load(t.entry.c_str(), &size);
    ASSERT_NE(d, nullptr) << t.entry;
    EXPECT_LT(size, 4096u) << t.entry;
    if (t.row == 0) {
      std::string text(d, size);
      size_t paragraphs = 1;
      for (char c : text) paragraphs += c == '\r';
      EXPECT_GE(paragraphs, 2u);
      EXPECT_LE(paragraphs, 16u);  // every paragraph has a voice line
    }
    pack_file_close((void *)d);
  }
}

TEST_F(PackAssets, PackDirectoryLeavesRoomInItsTable) {
  int used = 0;
  for (const file_hash_entry &e : file_hash_list) used += e.name[0] != 0;
  size_t mine = list_.sheets.size() + list_.sounds.size() + list_.news.size() + list_.stories.size();
  EXPECT_GE((size_t)used, mine);
  EXPECT_LT(used, max_pack_files);
}

// The generator uses no clock and no unseeded randomness: two independent reads of the sources
// and drawings of every sheet give the same bytes, and those are the bytes the built pack holds.
TEST_F(PackAssets, GeneratedArtIsTheSameEveryRunAndIsWhatThePackHolds) {
  assets_list again;
  std::string error;
  ASSERT_TRUE(assets_list_read(KVT_SOURCE_DIR, &again, &error)) << error;
  ASSERT_EQ(again.sheets.size(), list_.sheets.size());
  int compared = 0;
  for (size_t i = 0; i < list_.sheets.size(); i++) {
    const assets_sheet &s = list_.sheets[i];
    std::vector<uint8_t> first = assets_draw_sheet(s), second = assets_draw_sheet(again.sheets[i]);
    ASSERT_FALSE(first.empty()) << s.entry;
    EXPECT_EQ(first, second) << s.entry;
    uint32_t size = 0;
    const uint8_t *packed = (const uint8_t *)pack_file_load(s.entry.c_str(), &size);
    ASSERT_NE(packed, nullptr) << s.entry;
    EXPECT_TRUE(size == first.size() && memcmp(packed, first.data(), size) == 0) << s.entry;
    pack_file_close((void *)packed);
    compared++;
  }
  EXPECT_GT(compared, 700);
}

// The digits of the 5 x 8 font the generator once wrote cell numbers with (columns, bit 0 the
// top row).
const uint8_t digit_glyphs[10][5] = {{0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
                                     {0x72, 0x49, 0x49, 0x49, 0x46}, {0x21, 0x41, 0x49, 0x4D, 0x33},
                                     {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39},
                                     {0x3C, 0x4A, 0x49, 0x49, 0x31}, {0x41, 0x21, 0x11, 0x09, 0x07},
                                     {0x36, 0x49, 0x49, 0x49, 0x36}, {0x46, 0x49, 0x49, 0x29, 0x1E}};

// Whether a 5 x 8 digit glyph of one colour, on no pixel of that colour, sits anywhere in a box.
bool box_shows_a_digit(const uint32_t *px, int stride, int x0, int y0, int w, int h) {
  for (int code = '0'; code <= '9'; code++) {
    const uint8_t *g = digit_glyphs[code - '0'];
    for (int y = y0; y + 8 <= y0 + h; y++)
      for (int x = x0; x + 5 <= x0 + w; x++) {
        uint32_t ink = 0;
        bool first = true, match = true;
        for (int c = 0; c < 5 && match; c++)
          for (int r = 0; r < 8 && match; r++)
            if (g[c] >> r & 1) {
              uint32_t v = px[(y + r) * stride + x + c];
              if (first) ink = v, first = false;
              match = v == ink;
            }
        for (int c = 0; c < 5 && match; c++)
          for (int r = 0; r < 8 && match; r++)
            if (!(g[c] >> r & 1)) match = px[(y + r) * stride + x + c] != ink;
        if (match) return true;
      }
  }
  return false;
}

TEST(BoxShowsADigit, FindsAWrittenNumberAndNotPlainTextures) {
  std::vector<uint32_t> px(32 * 32);
  for (size_t i = 0; i < px.size(); i++) px[i] = 0xFF000000u | (uint32_t)(i * 2654435761u >> 8);
  EXPECT_FALSE(box_shows_a_digit(px.data(), 32, 0, 0, 32, 32));  // noise
  std::vector<uint32_t> flat(32 * 32, 0xFF806040u);
  EXPECT_FALSE(box_shows_a_digit(flat.data(), 32, 0, 0, 32, 32));  // one colour
  const uint8_t *seven = digit_glyphs[7];
  for (int c = 0; c < 5; c++)
    for (int r = 0; r < 8; r++)
      if (seven[c] >> r & 1) px[(20 + r) * 32 + 9 + c] = 0xFFFFFFFFu;
  EXPECT_TRUE(box_shows_a_digit(px.data(), 32, 0, 0, 32, 32));
}

// Every block face the game cuts from the ground sheet is drawn (opaque over its whole 32 x 32
// face) and carries no number.
TEST_F(PackAssets, GroundFacesAreOpaqueAndCarryNoNumbers) {
  const assets_sheet *s = sheet("env_gfx\\env_final.rz6");
  ASSERT_NE(s, nullptr);
  uint32_t id = vro_rz6_new_sprites(s->entry.c_str());
  ASSERT_NE(id, invalid_id);
  const uint32_t *px = vro_rz6_decompress(id, 0, true);
  ASSERT_NE(px, nullptr);
  int faces = 0;
  for (size_t i = 0; i < s->cells.size(); i++) {
    if (s->cells[i].kind.empty()) continue;
    int x0 = (int)(i % 24) * 40 + 4, y0 = (int)(i / 24) * 40 + 4;
    bool opaque = true;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) opaque = opaque && (px[(y0 + y) * 960 + x0 + x] >> 24) == 255;
    EXPECT_TRUE(opaque) << "cell " << i;
    EXPECT_FALSE(box_shows_a_digit(px, 960, x0, y0, 32, 32)) << "cell " << i << " (" << s->cells[i].kind << ")";
    faces++;
  }
  vro_rz6_free_sprites(id);
  EXPECT_GT(faces, 400);  // the alternates of every block texture
}

// The block cells follow the game's layout: the alternates of each texture in turn, 23 to a row.
TEST_F(PackAssets, GroundCellsFollowTheTexturesInTheGamesOrder) {
  const assets_sheet *s = sheet("env_gfx\\env_final.rz6");
  ASSERT_NE(s, nullptr);
  // Texture 0 has no alternates; texture 1's three come first, drawn as dirt_001 (whose front it
  // is), then texture 2's five as grass_002, 3's two as stone_003, 4's four as brick_004 ...;
  // stone_007 fronts bt_007_basalt and shows that kind of stone; cell 23 ends the first row unused.
  const struct {
    int cell;
    const char *kind;
  } cases[] = {{0, "dirt"},   {2, "dirt"},    {3, "grass"}, {7, "grass"}, {8, "stone"},
               {10, "brick"}, {22, "basalt"}, {23, ""},     {24, "brick"}};
  for (const auto &c : cases) {
    ASSERT_LT((size_t)c.cell, s->cells.size());
    EXPECT_EQ(s->cells[(size_t)c.cell].kind, c.kind) << "cell " << c.cell;
  }
}

// Icons, objects and props are drawn by what their rows say; a few rows of each table, with the
// cell their rectangle or icon number names.
TEST_F(PackAssets, CellsTakeTheirKindFromTheirTableRows) {
  const struct {
    const char *entry;
    int cell;
    const char *kind;
    uint32_t color;
  } cases[] = {
      {"ui_gfx\\item_icons.rz6", 0, "coin", 0},                   // currency_0
      {"ui_gfx\\item_icons.rz6", 1, "block", 0x795129},           // block_1: in dirt_001's map colour
      {"ui_gfx\\item_icons.rz6", 41, "axe", 0},                   // axe_41 (is_axe)
      {"ui_gfx\\item_icons.rz6", 96, "ore", 0},                   // ore_96 (is_ore)
      {"ui_gfx\\item_icons.rz6", 103, "bar", 0},                  // ore_103 (is_metal_bar)
      {"ui_gfx\\item_icons.rz6", 117, "boots", 0},                // armour_117 (slot 4, feet)
      {"ui_gfx\\item_icons.rz6", 175, "potion", 0},               // potion_175
      {"ui_gfx\\item_icons.rz6", 205, "ring", 0},                 // ring_205 (slot 5)
      {"ui_gfx\\item_icons.rz6", 356, "pick", 0},                 // pick_356 (is_pick)
      {"ui_gfx\\item_icons.rz6", 420, "hoe", 0},                  // melee_420 (is_hoe)
      {"ui_gfx\\item_icons.rz6", 425, "sword", 0},                // melee_425 (weapon type 4)
      {"ui_gfx\\item_icons.rz6", 466, "mace", 0},                 // melee_466 (weapon type 16)
      {"ui_gfx\\item_icons.rz6", 514, "food", 0},                 // food_514
      {"units\\objects_base.rz6", 0, "torch", 0},                 // at 0, 0
      {"units\\objects_base.rz6", 11, "oak_tree", 0},             // at 352, 0
      {"units\\objects_base.rz6", 74, "chest", 0},                // at 320, 128
      {"env_gfx\\env_overlay.rz6", 1, "grass_tuft_1", 0x255B35},  // at 8, 0
      {"env_gfx\\env_overlay.rz6", 32, "crack_2", 0xA060A0},      // at 0, 16
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " cell " + std::to_string(c.cell));
    const assets_sheet *s = sheet(c.entry);
    ASSERT_NE(s, nullptr);
    ASSERT_LT((size_t)c.cell, s->cells.size());
    EXPECT_EQ(s->cells[(size_t)c.cell].kind, c.kind);
    if (c.color) {
      EXPECT_EQ(s->cells[(size_t)c.cell].color, c.color);
    }
  }
}

// A whole-sheet picture is drawn from what it shows, never from its file's name: drawn under
// another name it comes out the same (the generator once wrote each picture's name across it).
TEST_F(PackAssets, PicturesDoNotDependOnTheirFileNames) {
  int pictures = 0;
  for (const assets_sheet &s : list_.sheets) {
    if (s.cols != 1 || s.rows != 1) continue;
    assets_sheet renamed = s;
    renamed.entry = "ui_gfx\\another_name.rz6";
    EXPECT_EQ(assets_draw_sheet(s), assets_draw_sheet(renamed)) << s.entry;
    pictures++;
  }
  EXPECT_GE(pictures, 10);
}

// The title picture fits the quad the main menu draws it in (512 x 256, 2:1), and the name across
// its sky keeps the letters' own shape there: a word of ten letters as wide as about seven times
// its height from ascender to descender, centred, not stretched or squeezed.
TEST_F(PackAssets, TitlePictureFitsTheMenusQuadAndCarriesTheNameUnstretched) {
  uint32_t id = vro_rz6_new_sprites("ui_gfx\\title.rz6");
  ASSERT_NE(id, invalid_id);
  int w = 0, h = 0;
  vro_rz6_get_sprite_size(id, 0, &w, &h);
  EXPECT_EQ(w, 2 * h);
  const uint32_t *px = vro_rz6_decompress(id, 0, true);
  ASSERT_NE(px, nullptr);
  // The letters: the bright pixels of the upper part (the sky and the town are dark).
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h * 2 / 5; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v = px[(size_t)y * w + x];
      int lum = (30 * (int)(v >> 16 & 255) + 59 * (int)(v >> 8 & 255) + 11 * (int)(v & 255)) / 100;
      if (v >> 24 != 255 || lum < 140) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  vro_rz6_free_sprites(id);
  ASSERT_GT(x1, x0);
  ASSERT_GT(y1, y0);
  const double on_screen = (double)(x1 - x0 + 1) / (y1 - y0 + 1) * ((double)h / w) * (512.0 / 256.0);
  EXPECT_GT(on_screen, 5.0);
  EXPECT_LT(on_screen, 8.0);
  EXPECT_GT(x1 - x0, w / 2);  // a title, not a caption
  EXPECT_NEAR((x0 + x1) / 2.0, w / 2.0, w * 0.03);
}

}  // namespace
