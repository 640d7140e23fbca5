// The list of asset entries of the test pack: every sprite sheet, sound, music loop, news page and
// story text the game loads by name, with the size and grid of each sheet.
//
// Fixed names come from data/assets (sheets.tsv, player_sheets.tsv, required_entries.txt); names
// that the data tables give (sounds, monster and pet sheets, story texts) are read from the tables'
// text sources in data/tables. The generator draws from this list and the pack test checks it, so
// both agree on what the pack must hold.
//
// Use: assets_list list; std::string err;
//      if (!assets_list_read(source_dir, &list, &err)) { ...err... }
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one cell of a sheet shows, as the data tables say: a kind word ("dirt", "pick", "crack",
// "torch", ...) and a colour (0xRRGGBB, or 0 when the tables give none).
struct assets_cell {
  std::string kind;
  uint32_t color = 0;
  // The picture's own box from the cell's top-left corner, where the table gives one smaller than
  // the cell (0: the whole cell).
  int width = 0;
  int height = 0;
};

// One sprite sheet: pack entry (backslashes), 8 or 32 bits, size in pixels, grid of cells and the
// drawing style of the generator.
struct assets_sheet {
  std::string entry;
  int bits = 32;
  int width = 0;
  int height = 0;
  int cols = 1;
  int rows = 1;
  std::string style;
  int seed = 0;  // position in the list, so neighbouring sheets differ
  // By cell index, for the sheets whose cells the tables describe (blocks, item icons, props,
  // objects); empty otherwise. Cells past the end or with an empty kind are drawn plain.
  std::vector<assets_cell> cells{};
};

// One sound alternative: "audio\<stem>.wav" or "music\<stem>.ogg"; `row` is the sound row.
struct assets_sound {
  std::string entry;
  bool music = false;
  int row = 0;
};

// One text entry (news page or story text); `row` is the story row or the news number.
struct assets_text {
  std::string entry;
  int row = 0;
};

struct assets_list {
  std::vector<assets_sheet> sheets;
  std::vector<assets_sound> sounds;
  std::vector<assets_text> news;
  std::vector<assets_text> stories;
};

// A text table: the header's column names and the data rows ('#' lines and blank lines skipped).
struct assets_tsv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // Index of a column by name, or -1.
  int column(const std::string &name) const;
};

// Reads a tab-separated file; false when it cannot be opened.
bool assets_tsv_read(const std::string &path, assets_tsv *out);
// Reads the whole list from the source tree (data/assets and data/tables below source_dir).
// False with a message when a source is missing or malformed.
bool assets_list_read(const std::string &source_dir, assets_list *out, std::string *error);
// The file path below a pack root for an entry: backslashes become '/'.
std::string assets_entry_path(const std::string &root, const std::string &entry);
