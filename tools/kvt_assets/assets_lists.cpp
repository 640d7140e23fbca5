// Reading the list of asset entries (see assets_lists.h).
#include "assets_lists.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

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
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

std::string cell(const assets_tsv &t, const std::vector<std::string> &row, const char *name) {
  int c = t.column(name);
  if (c < 0 || (size_t)c >= row.size()) return "";
  return row[c];
}

bool truthy(const std::string &v) { return !v.empty() && v != "0" && lower(v) != "false" && lower(v) != "no"; }

bool read_sheet_table(const std::string &path, std::vector<assets_sheet> *out, std::string *error) {
  assets_tsv t;
  if (!assets_tsv_read(path, &t)) {
    *error = "cannot read " + path;
    return false;
  }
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

bool has_columns(const assets_tsv &t, std::initializer_list<const char *> names, const char *table,
                 std::string *error) {
  for (const char *n : names)
    if (t.column(n) < 0) {
      *error = std::string(table) + ".tsv: no column " + n;
      return false;
    }
  return true;
}

}  // namespace

int assets_tsv::column(const std::string &name) const {
  std::string want = lower(name);
  for (size_t i = 0; i < header.size(); i++)
    if (lower(header[i]) == want) return (int)i;
  return -1;
}

bool assets_tsv_read(const std::string &path, assets_tsv *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->header.clear();
  out->rows.clear();
  std::string line;
  bool have_header = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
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

std::string assets_entry_path(const std::string &root, const std::string &entry) {
  std::string p = entry;
  for (char &c : p)
    if (c == '\\') c = '/';
  return root + "/" + p;
}

bool assets_list_read(const std::string &source_dir, assets_list *out, std::string *error) {
  *out = assets_list{};
  std::string assets = source_dir + "/data/assets/";
  if (!read_sheet_table(assets + "sheets.tsv", &out->sheets, error)) return false;

  // Player layer sheets: every distinct entry once; the body base is drawn whole.
  assets_tsv player;
  if (!assets_tsv_read(assets + "player_sheets.tsv", &player) ||
      !has_columns(player, {"entry"}, "player_sheets", error)) {
    if (error->empty()) *error = "cannot read player_sheets.tsv";
    return false;
  }
  std::set<std::string> seen;
  for (const auto &r : player.rows) {
    std::string e = cell(player, r, "entry");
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
    bool paletted = !pal.empty() && pal[0] != '.';
    // A sheet is 128 wide and 128 or 256 high: 4 columns of 32-pixel frames.
    int height = atoi(cell(t, r, "height").c_str()) == 128 ? 128 : 256;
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
  std::set<std::string> sound_seen;
  for (size_t i = 0; i < t.rows.size(); i++) {
    const auto &r = t.rows[i];
    bool music = truthy(cell(t, r, "is_music")) && !truthy(cell(t, r, "is_combat"));
    int alts = atoi(cell(t, r, "num_alts").c_str());
    for (int a = 1; a <= alts && a <= 4; a++) {
      std::string stem = cell(t, r, ("filename" + std::to_string(a)).c_str());
      if (stem.empty()) continue;
      std::string entry = music ? "music\\" + stem + ".ogg" : "audio\\" + stem + ".wav";
      if (sound_seen.insert(lower(entry)).second) out->sounds.push_back({entry, music, (int)i});
    }
  }

  // Story texts, row 0 being the introduction.
  if (!read_table(source_dir, "story", &t, error) || !has_columns(t, {"text_filename"}, "story", error)) return false;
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
  for (const auto &r : fixed.rows) {
    std::string e = cell(fixed, r, "entry");
    if (lower(e).rfind("news\\", 0) == 0) out->news.push_back({e, atoi(e.c_str() + 10)});
  }

  for (size_t i = 0; i < out->sheets.size(); i++) out->sheets[i].seed = (int)i;
  return true;
}
