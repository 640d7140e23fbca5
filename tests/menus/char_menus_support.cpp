/*
 * Runs each menu test in its own temporary working directory, with save buffers allocated before
 * the body and freed after it. Test characters are built as a header in memory, turned into bytes
 * that a test may cut or corrupt, then written to a slot file for the game's loader to read. The
 * slot files use a relative path, so the directory change has to come before any write.
 */
#include "char_menus_support.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_save_load.h"
#include "player/player_defs.h"
#include "support/game_image.h"

// The linker's wrap option sends calls to the name after the prefix here; C linkage keeps this
// spelling from being mangled again.
extern "C" int32_t __wrap__Z27plrgfx_get_num_head_choicesPK16player_look_data(const player_look_data *) {
  return test_heads;
}
extern "C" int32_t __wrap__Z26plrgfx_get_num_skin_colorsPK16player_look_data(const player_look_data *) {
  return test_skins;
}
extern "C" int32_t __wrap__Z26plrgfx_get_num_hair_colorsPK16player_look_data(const player_look_data *) {
  return test_hair_colours;
}
extern "C" int32_t __wrap__Z27plrgfx_get_num_hair_choicesPK16player_look_data(const player_look_data *) {
  return test_hair_styles;
}
extern "C" int32_t __wrap__Z30plrgfx_get_num_overlay_choicesPK16player_look_data(const player_look_data *) {
  return test_overlays;
}
// Composing and uploading the preview needs the drawing device: nothing here.
extern "C" void __wrap__Z21player_update_texturePK16player_look_datab(const player_look_data *, bool) {}

void char_menus_test::SetUp() {
  restore_game_image();
  char cwd[4096];
  previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/char_menus_XXXXXX";
  folder = mkdtemp(pattern);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  save_memory_allocate();
  // The screens switch modes inside their callbacks; the modes they reach stay empty here.
  for (int32_t mode :
       {appmode_main_menu, appmode_char_select, appmode_char_create, appmode_intro, appmode_loading, appmode_handover})
    app_mode_table[mode] = app_mode_data{};
  current_app_mode = appmode_char_select;
  next_app_mode = -1;
}

void char_menus_test::TearDown() {
  save_memory_free();
  (void)!chdir(previous.c_str());
  // With an error code passed, a failed removal doesn't throw out of the teardown.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

save_header make_header(const char *name, int32_t level, int32_t char_class, int32_t style, bool alive) {
  save_header h{};
  h.version = 4;
  h.magic = save_file_magic;
  h.data_version = 9;
  strncpy(h.name, name, sizeof h.name - 1);  // the last byte stays the terminating zero
  h.level = level;
  h.character_class = char_class;
  h.look.race = 1;
  h.look.skin_color = 2;
  h.game_style = style;
  h.alive = alive ? 1 : 0;
  h.account_town_id = -1;
  h.save_number = 100;
  return h;
}

// The bytes after the header are non-zero filler; an extra of 0 gives a file that ends exactly
// with the header.
std::vector<uint8_t> header_bytes(const save_header &header, size_t extra) {
  std::vector<uint8_t> bytes(sizeof header + extra, 0xAB);
  memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// Replaces any earlier file of the slot, and empty bytes leave a file of length zero. The stream
// closes on return, so a load that follows sees the whole content.
void write_slot_file(int32_t slot, const std::vector<uint8_t> &bytes) {
  const std::string dir = "native_appdata/Mirrowdel Games/Cinderdeep";
  std::filesystem::create_directories(dir);
  std::ofstream out(dir + "/kvtc_" + std::to_string(slot + 1) + ".sav", std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}
