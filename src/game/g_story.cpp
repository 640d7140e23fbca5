// Story texts: loading the story rows' text files.
#include "game/g_story.h"

#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "game/game_defs.h"

namespace {

// Reads one row's file into its storystring, each byte widened to one code unit.
void story_load_row(story_definition_data &row) {
  // Set first, so every early exit leaves the row empty.
  row.text.length = 0;
  char name[160];
  // One byte longer than the field, so a name filling all 64 characters still ends in zero.
  char file[sizeof row.text_filename + 1] = {};
  for (size_t i = 0; i < sizeof row.text_filename && row.text_filename[i]; i++) file[i] = row.text_filename[i];
  snprintf(name, sizeof name, "story\\%s.txt", file);
  uint32_t size = 0;
  void *data = pack_file_load(name, &size);
  if (!KVT_ASSERT_TEXT(data, "story_data")) return;
  // At most 4095 bytes fit; a file of 4096 is refused. No terminator is written, so readers must
  // use length.
  if (KVT_ASSERT_TEXT(size < (uint32_t)max_story_string_size, "data_size < max_story_string_size")) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (uint32_t i = 0; i < size; i++) row.text.text[i] = (char16_t)bytes[i];
    row.text.length = (int32_t)size;
  }
  pack_file_close(data);
}

}  // namespace

void story_load_all() {
  if (!KVT_ASSERT_TEXT(story_definitions && num_story_definitions > 0, "num_story_definitions > 0")) return;
  for (int32_t i = 0; i < num_story_definitions; i++) {
    // A table with more than 14 rows gets its first 14 texts, then the surplus is reported.
    if (!KVT_ASSERT_TEXT(i < num_story_types, "index < num_story_types")) return;
    story_load_row(story_definitions[i]);
  }
}

const storystring *storystring_get_from_id(uint32_t story_id) {
  if (!KVT_ASSERT_TEXT(story_id < (uint32_t)num_story_types, "story_id < num_story_types")) return nullptr;
  // An id below 14 that the table lacks gives null without a report.
  if (!story_definitions || story_id >= (uint32_t)num_story_definitions) return nullptr;
  return &story_definitions[story_id].text;
}

uint32_t story_page_to_flags(int32_t page) {
  if (!KVT_ASSERT_TEXT(page >= 0, "page >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(page < num_story_types, "page < num_story_types")) return 0;
  // Page 0 gives 1 and page 13 gives 8192; the checks above keep the shift within 32 bits.
  return 1u << page;
}
