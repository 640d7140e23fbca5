// Reading the list of asset entries (see assets_lists.h).
#include "assets_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

// Splits at each tab and keeps empty fields, so a value's position still matches its header:
// "a\t\tb" gives "a", "" and "b", and a trailing tab adds one last empty field.
std::vector<std::string> split_tabs(const std::string &line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

std::string lower(std::string s) {
  // tolower takes an int in the range of unsigned char; without the inner cast a byte above 127
  // could arrive negative, which is undefined behaviour.
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// Gives "" both for a column the table lacks and for a row that ends before it, so optional
// columns need no check. Columns that must exist are tested beforehand with has_columns, since
// nothing here reports a missing one.
std::string cell(const assets_tsv &t, const std::vector<std::string> &row, const char *name) {
  int c = t.column(name);
  if (c < 0 || (size_t)c >= row.size()) return "";
  return row[c];
}

// Anything but an empty cell, "0", "false" or "no" (in either case) counts as set, so "1", "yes"
// and "x" are all true.
bool truthy(const std::string &v) { return !v.empty() && v != "0" && lower(v) != "false" && lower(v) != "no"; }

bool read_sheet_table(const std::string &path, std::vector<assets_sheet> *out, std::string *error) {
  assets_tsv t;
  if (!assets_tsv_read(path, &t)) {
    *error = "cannot read " + path;
    return false;
  }
  // Checked before the first row is read, because cell() would otherwise turn a missing column
  // into empty text and the numbers into 0 without an error.
  const char *cols[] = {"entry", "bits", "width", "height", "cols", "rows", "style"};
  for (const char *c : cols)
    if (t.column(c) < 0) {
      *error = path + ": no column " + c;
      return false;
    }
  for (const auto &r : t.rows) {
    assets_sheet s;
    s.entry = cell(t, r, "entry");
    s.bits = atoi(cell(t, r, "bits").c_str());
    s.width = atoi(cell(t, r, "width").c_str());
    s.height = atoi(cell(t, r, "height").c_str());
    s.cols = atoi(cell(t, r, "cols").c_str());
    s.rows = atoi(cell(t, r, "rows").c_str());
    s.style = cell(t, r, "style");
    out->push_back(s);
  }
  return true;
}

// The table's text source; the data-table sources may name the file with or without ".tsv".
bool read_table(const std::string &source_dir, const char *name, assets_tsv *t, std::string *error) {
  std::string path = source_dir + "/data/tables/" + name + ".tsv";
  if (!assets_tsv_read(path, t)) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

// Stops at the first missing name and puts it in *error; `table` is used for the message alone.
bool has_columns(const assets_tsv &t, std::initializer_list<const char *> names, const char *table,
                 std::string *error) {
  for (const char *n : names)
    if (t.column(n) < 0) {
      *error = std::string(table) + ".tsv: no column " + n;
      return false;
    }
  return true;
}

// Text that is empty or does not start with a number reads as 0, so callers for whom 0 is a real
// value must test the cell for emptiness first, as item_kind does with object_class.
int num(const assets_tsv &t, const std::vector<std::string> &row, const char *name) {
  return atoi(cell(t, row, name).c_str());
}

// Packs three columns as 0xRRGGBB with the top byte 0. Values are clamped to 0..255 first so that
// one channel cannot run into the next: 300, -5, 16 becomes 0xFF0010.
uint32_t rgb_of(const assets_tsv &t, const std::vector<std::string> &row, const char *r, const char *g, const char *b) {
  auto byte = [&](const char *n) { return (uint32_t)(std::min(255, std::max(0, num(t, row, n)))); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The first word of a name: "stone_003" -> "stone".
std::string stem(const std::string &name) { return lower(name.substr(0, name.find('_'))); }

// The material word of a block texture name "bt_<number>_<material>".
std::string texture_material(const std::string &name) {
  // Takes what follows the last underscore, so "bt_012_Granite" gives "granite"; a name without an
  // underscore is used whole.
  size_t last = name.rfind('_');
  return last == std::string::npos ? lower(name) : lower(name.substr(last + 1));
}

// The pointer leads into list->sheets and goes stale as soon as a sheet is added, so look sheets
// up after the list is complete. nullptr means the list has no such sheet, which the describe
// functions treat as nothing to do.
assets_sheet *find_sheet(assets_list *list, const char *entry) {
  for (assets_sheet &s : list->sheets)
    if (lower(s.entry) == lower(entry)) return &s;
  return nullptr;
}

// Ignores a null sheet and an index outside the grid. The cell vector grows just far enough to
// hold the index, so it can be shorter than cols * rows, and a second write to the same index
// replaces the whole cell.
void set_cell(assets_sheet *s, int index, const std::string &kind, uint32_t color) {
  if (!s || index < 0 || index >= s->cols * s->rows) return;
  if ((int)s->cells.size() <= index) s->cells.resize((size_t)index + 1);
  s->cells[(size_t)index] = assets_cell{kind, color};
}

// Block cells: each texture's alternates lie one after another along the rows, 40-pixel cells of
// which the game steps 23 a row (its texture coordinates wrap when the next cell would touch the
// sheet's right edge). A texture shows the ground of the tile whose front face it is (dirt,
// grass, stone, brick, ore, flesh) in that tile's map colour, a stone tile in the kind of stone
// its texture is named after (granite, marble, basalt, ...); a texture that fronts no tile keeps
// the material its own name gives.
bool describe_blocks(const std::string &source_dir, assets_list *list, std::string *error) {
  assets_sheet *sheet = find_sheet(list, "env_gfx\\env_final.rz6");
  if (!sheet) return true;
  assets_tsv tex, tiles;
  if (!read_table(source_dir, "block_textures", &tex, error) ||
      !has_columns(tex, {"block_texture", "alternates"}, "block_textures", error) ||
      !read_table(source_dir, "tiles", &tiles, error) ||
      !has_columns(tiles, {"rlg_tile", "texture_front", "map_red", "map_green", "map_blue"}, "tiles", error))
    return false;
  // One slot per texture row, holding the kind and colour of the tile it fronts; an empty kind
  // marks a texture not yet claimed by a tile.
  std::vector<std::pair<std::string, uint32_t>> front(tex.rows.size());
  for (size_t i = 1; i < tiles.rows.size(); i++) {  // row 0 is the empty tile
    const auto &r = tiles.rows[i];
    int t = num(tiles, r, "texture_front");
    std::string kind = stem(cell(tiles, r, "rlg_tile"));
    // The first tile in table order claims a texture; later tiles with the same front leave its
    // kind and colour alone.
    if (t >= 0 && (size_t)t < front.size() && front[(size_t)t].first.empty())
      front[(size_t)t] = {kind == "timed" ? "crystal" : kind, rgb_of(tiles, r, "map_red", "map_green", "map_blue")};
  }
  const int per_row = 23, cols = sheet->cols;
  int at = 0;
  for (size_t t = 0; t < tex.rows.size(); t++) {
    // The limit keeps a wild count in the table from running the loop below for long; a negative
    // count becomes 0 and takes no cells.
    int alternates = std::min(std::max(num(tex, tex.rows[t], "alternates"), 0), 64);
    std::string own = texture_material(cell(tex, tex.rows[t], "block_texture"));
    // A texture that fronts no tile takes the word from its own name, and its colour stays 0.
    std::string kind = front[t].first.empty() ? own : front[t].first;
    if (kind == "stone" &&
        (own == "granite" || own == "marble" || own == "basalt" || own == "obsidian" || own == "moss" || own == "ash"))
      kind = own;  // the kinds of stone keep their own look
    // `at` runs on across textures: with 3 and 2 alternates the first takes cells 0 to 2, the
    // second 3 and 4. It counts 23 to a row while the cell index uses the sheet's own column
    // count, so at = 25 lands in row 1, column 2, index cols + 2.
    for (int a = 0; a < alternates; a++, at++)
      set_cell(sheet, (at / per_row) * cols + at % per_row, kind, front[t].second);
  }
  return true;
}

// Item icon cells by the item's family: the row's flags and slot first, then its name's first word.
std::string item_kind(const assets_tsv &t, const std::vector<std::string> &r) {
  // Indexed by slot number, so the order must match the items table. Entry 0 only holds the place,
  // as slot 0 is answered before the lookup.
  static const char *slot_kinds[] = {"weapon", "helm", "chest", "gloves",  "boots", "ring",
                                     "amulet", "hat",  "pet",   "trinket", "back",  "outfit"};
  std::string word = stem(cell(t, r, "item_type"));
  // The order of the tests decides the picture: the first match wins. Tools come before the slot
  // test, since a pick in slot 0 would otherwise be drawn as a sword.
  if (num(t, r, "is_pick")) return "pick";
  if (num(t, r, "is_axe")) return "axe";
  if (num(t, r, "is_hoe")) return "hoe";
  if (num(t, r, "is_metal_bar")) return "bar";
  if (num(t, r, "is_ore")) return "ore";
  if (num(t, r, "is_mushroom") || word == "mushroom") return "mushroom";
  if (num(t, r, "potion_type") > 0 || word == "potion") return "potion";
  if (num(t, r, "is_blueprint") || num(t, r, "is_scroll")) return "scroll";
  if (word == "block" || num(t, r, "block_class") > 0) return "block";
  if (word == "wand") return "wand";
  int slot = num(t, r, "slot");
  // Weapons are split by weapon_type alone: 15 gives "sword", 16 gives "mace".
  if (slot == 0) return num(t, r, "weapon_type") >= 16 ? "mace" : "sword";
  // Negative slots and those from 12 up have no picture of their own here and go on to the name
  // words below.
  if (slot > 0 && slot < 12) return slot_kinds[slot];
  // Pairs of name word and kind, read two at a time by the loop below; an entry added without its
  // partner would shift the pairs after it.
  static const char *words[] = {"currency", "coin", "crystal",  "gem",  "food",    "food", "meat",    "meat",
                                "egg",      "egg",  "seed",     "seed", "coffee",  "mug",  "brew",    "mug",
                                "readable", "book", "runeword", "rune", "ancient", "orb",  "special", "orb"};
  for (size_t i = 0; i + 1 < sizeof words / sizeof *words; i += 2)
    if (word == words[i]) return words[i + 1];
  // The emptiness test is needed because num() reads an empty cell as 0, and 0 is a valid object
  // class.
  if (!cell(t, r, "object_class").empty() && num(t, r, "object_class") >= 0)  // places an object
    return "furniture";
  return "bag";
}

bool describe_items(const std::string &source_dir, assets_list *list, std::string *error) {
  assets_sheet *sheet = find_sheet(list, "ui_gfx\\item_icons.rz6");
  if (!sheet) return true;
  assets_tsv items, tiles;
  if (!read_table(source_dir, "items", &items, error) || !has_columns(items, {"item_type", "icon"}, "items", error) ||
      !read_table(source_dir, "tiles", &tiles, error))
    return false;
  for (const auto &r : items.rows) {
    std::string kind = item_kind(items, r);
    uint32_t color = 0;
    // block_class is used directly as a row number of the tiles table, so the order of that table
    // matters. Class 0 is left out, being the empty tile; items that are not blocks keep colour 0.
    int block = num(items, r, "block_class");
    if (kind == "block" && block > 0 && (size_t)block < tiles.rows.size())
      color = rgb_of(tiles, tiles.rows[(size_t)block], "map_red", "map_green", "map_blue");
    // Items may share an icon; the last row that names it decides what the cell shows.
    set_cell(sheet, num(items, r, "icon"), kind, color);
  }
  return true;
}

// Prop cells (8 x 8 on the overlay sheet) and object cells (32 x 32) by their tables' rectangles.
bool describe_rects(const std::string &source_dir, assets_list *list, const char *entry, const char *table,
                    const char *name_column, bool colored, std::string *error) {
  assets_sheet *sheet = find_sheet(list, entry);
  if (!sheet) return true;
  assets_tsv t;
  if (!read_table(source_dir, table, &t, error) ||
      !has_columns(t, {name_column, "pixel_x", "pixel_y", "pixel_width", "pixel_height"}, table, error))
    return false;
  // The cell size comes from the sheet's own entry, so the rectangles in the table must agree with
  // the columns and rows listed there.
  int cw = sheet->width / sheet->cols, ch = sheet->height / sheet->rows;
  for (const auto &r : t.rows) {
    int x = num(t, r, "pixel_x"), y = num(t, r, "pixel_y");
    // Takes a rectangle only if it starts inside the sheet and exactly on a cell corner; others
    // are passed over without an error.
    if (x < 0 || y < 0 || x >= sheet->width || y >= sheet->height || x % cw || y % ch) continue;
    std::string name = lower(cell(t, r, name_column));
    if (name == "none") continue;
    uint32_t color = colored ? rgb_of(t, r, "map_red", "map_green", "map_blue") : 0;
    // With 8-pixel cells and 64 columns, for example, pixel (24, 16) is column 3 of row 2: 2 * 64
    // + 3 = 131.
    const int index = (y / ch) * sheet->cols + x / cw;
    set_cell(sheet, index, name, color);
    const int w = num(t, r, "pixel_width"), h = num(t, r, "pixel_height");
    // The size is kept only when it fits in one cell. The index test covers a cell that set_cell
    // refused, where the vector was not grown and writing would go out of bounds.
    if (index < (int)sheet->cells.size() && w > 0 && h > 0 && w <= cw && h <= ch)
      sheet->cells[(size_t)index].width = w, sheet->cells[(size_t)index].height = h;
  }
  return true;
}

}  // namespace

// Compares without regard to case and returns the first match, or -1. It searches the header anew
// on each call, and cell() calls it for each value read.
int assets_tsv::column(const std::string &name) const {
  std::string want = lower(name);
  for (size_t i = 0; i < header.size(); i++)
    if (lower(header[i]) == want) return (int)i;
  return -1;
}

// Leaves *out untouched when the file cannot be opened, and otherwise replaces what it held. A
// header with no rows is a success; a file with no header line is a failure.
bool assets_tsv_read(const std::string &path, assets_tsv *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->header.clear();
  out->rows.clear();
  std::string line;
  bool have_header = false;
  while (std::getline(in, line)) {
    // The file is opened in binary, so the carriage return of a CRLF ending is still there and
    // would otherwise stick to the last column's name and values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines and comments do not count as rows. This matters because row positions serve as
    // numbers elsewhere, such as for tiles, sounds and stories.
    if (line.empty() || line[0] == '#') continue;
    if (!have_header) {
      out->header = split_tabs(line);
      have_header = true;
    } else {
      out->rows.push_back(split_tabs(line));
    }
  }
  return have_header;
}

// Entry names use backslashes, which are not separators outside Windows: "ui_gfx\item_icons.rz6"
// under "out" becomes "out/ui_gfx/item_icons.rz6". Letter case is kept.
std::string assets_entry_path(const std::string &root, const std::string &entry) {
  std::string p = entry;
  for (char &c : p)
    if (c == '\\') c = '/';
  return root + "/" + p;
}

// Gathers the sheets first, then sounds, stories and news, and last numbers the sheets and
// describes their cells. On failure it returns at once with *out partly filled, so use the list
// only after true.
bool assets_list_read(const std::string &source_dir, assets_list *out, std::string *error) {
  *out = assets_list{};
  std::string assets = source_dir + "/data/assets/";
  if (!read_sheet_table(assets + "sheets.tsv", &out->sheets, error)) return false;

  // Player layer sheets: every distinct entry once; the body base is drawn whole.
  assets_tsv player;
  if (!assets_tsv_read(assets + "player_sheets.tsv", &player) ||
      !has_columns(player, {"entry"}, "player_sheets", error)) {
    // assets_tsv_read sets no message while has_columns does, so an empty *error tells that the
    // file could not be read. This relies on the caller passing in an empty string.
    if (error->empty()) *error = "cannot read player_sheets.tsv";
    return false;
  }
  // Lower-case keys of the sheets added from here on; monster, palette and pet keys leave off
  // ".rz6".
  std::set<std::string> seen;
  for (const auto &r : player.rows) {
    std::string e = cell(player, r, "entry");
    // The insert comes last so that empty and "-" entries never enter the set. It fails for a name
    // already there, which skips repeats that differ only in case.
    if (e.empty() || e == "-" || !seen.insert(lower(e)).second) continue;
    assets_sheet s{e, 8, 256, 512, 8, 16, lower(e) == "player\\player_base.rz6" ? "player_base" : "player_layer"};
    out->sheets.push_back(s);
  }

  // Monster sheets and their palette images.
  assets_tsv t;
  if (!read_table(source_dir, "monster_sprites", &t, error) ||
      !has_columns(t, {"filename", "palette_file"}, "monster_sprites", error))
    return false;
  for (const auto &r : t.rows) {
    std::string file = cell(t, r, "filename"), pal = cell(t, r, "palette_file");
    // A palette name that is empty or begins with a dot means the monster has no separate palette
    // image.
    bool paletted = !pal.empty() && pal[0] != '.';
    // A sheet is 128 wide and 128 or 256 high: 4 columns of 32-pixel frames.
    int height = atoi(cell(t, r, "height").c_str()) == 128 ? 128 : 256;
    // Several rows may use one file; the first decides its height and style. The row count follows
    // from 32-pixel frames: 128 high gives 4 rows, 256 gives 8.
    if (!file.empty() && seen.insert(lower("units\\monsters\\" + file)).second)
      out->sheets.push_back({"units\\monsters\\" + file + ".rz6", 8, 128, height, 4, height / 32,
                             paletted ? "monster_paletted" : "monster"});
    if (paletted && seen.insert(lower("units\\monsters\\" + pal)).second)
      out->sheets.push_back({"units\\monsters\\" + pal + ".rz6", 32, 32, 8, 1, 8, "palette"});
  }

  // Pet sheets: every ambient row's sheet has the size of the first.
  if (!read_table(source_dir, "ambient", &t, error) || !has_columns(t, {"sprite_filename"}, "ambient", error))
    return false;
  for (const auto &r : t.rows) {
    std::string name = cell(t, r, "sprite_filename");
    if (!name.empty() && seen.insert(lower("units\\pets\\" + name)).second)
      out->sheets.push_back({"units\\pets\\" + name + ".rz6", 32, 256, 128, 8, 4, "figures"});
  }

  // Sounds: a row is music when is_music is set and is_combat is not.
  if (!read_table(source_dir, "sounds", &t, error) ||
      !has_columns(t, {"is_music", "is_combat", "num_alts", "filename1"}, "sounds", error))
    return false;
  // Kept apart from the sheets' set. Its keys include the folder, so one name can appear both as
  // music and as a sound effect.
  std::set<std::string> sound_seen;
  for (size_t i = 0; i < t.rows.size(); i++) {
    const auto &r = t.rows[i];
    bool music = truthy(cell(t, r, "is_music")) && !truthy(cell(t, r, "is_combat"));
    int alts = atoi(cell(t, r, "num_alts").c_str());
    // Looks at filename1 to filename4 at most, whatever num_alts says. Only filename1 is a
    // required column; the others read as empty when absent and are skipped.
    for (int a = 1; a <= alts && a <= 4; a++) {
      std::string stem = cell(t, r, ("filename" + std::to_string(a)).c_str());
      if (stem.empty()) continue;
      std::string entry = music ? "music\\" + stem + ".ogg" : "audio\\" + stem + ".wav";
      // A file named by several rows is listed once, with the number of the first row that uses
      // it.
      if (sound_seen.insert(lower(entry)).second) out->sounds.push_back({entry, music, (int)i});
    }
  }

  // Story texts, row 0 being the introduction.
  if (!read_table(source_dir, "story", &t, error) || !has_columns(t, {"text_filename"}, "story", error)) return false;
  // The number stored is the table row, so rows without a text still count and the later stories
  // keep their places. Repeated names are not merged here.
  for (size_t i = 0; i < t.rows.size(); i++) {
    std::string name = cell(t, t.rows[i], "text_filename");
    if (!name.empty()) out->stories.push_back({"story\\" + name + ".txt", (int)i});
  }

  // Fixed text entries.
  assets_tsv fixed;
  if (!assets_tsv_read(assets + "required_entries.txt", &fixed) ||
      !has_columns(fixed, {"entry"}, "required_entries", error)) {
    if (error->empty()) *error = "cannot read required_entries.txt";
    return false;
  }
  // Picks out the entries under "news\", matched in either case; other rows add nothing to the
  // list.
  for (const auto &r : fixed.rows) {
    std::string e = cell(fixed, r, "entry");
    if (lower(e).rfind("news\\", 0) == 0) out->news.push_back({e, atoi(e.c_str() + 10)});
  }

  // The seed is the sheet's place in the finished list, so adding or moving a sheet changes the
  // seeds of those after it.
  for (size_t i = 0; i < out->sheets.size(); i++) out->sheets[i].seed = (int)i;
  // Runs once the sheet list has stopped growing, because these functions hold pointers into it.
  // The chain stops at the first failure, whose message is then the one in *error.
  return describe_blocks(source_dir, out, error) && describe_items(source_dir, out, error) &&
         describe_rects(source_dir, out, "env_gfx\\env_overlay.rz6", "props", "prop_type", true, error) &&
         describe_rects(source_dir, out, "units\\objects_base.rz6", "objects", "object_type", false, error);
}
