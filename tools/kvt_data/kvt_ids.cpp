// kvt-ids: names the table rows the game code refers to by number.
//
//   kvt-ids <data dir> <out.h>
//
// Reads the same sources as kvt-data and writes a header of named ids, one constant per row:
//   sound_<sound>              tables/sounds.tsv    (uint32_t, the sound id of channel_play)
//   item_class_<item_type>     tables/items.tsv     (int32_t)
//   monster_class_<code_name>  tables/monsters.tsv  (int32_t)
//   object_class_<object_type> tables/objects.tsv   (int32_t)
//   string_id_<string_token>   strings/strings.tsv, only the ids that required_ids.txt lists as
//                              named by the game code (int32_t)
// A row's id is its place in the table counted from 0, as kvt-data writes the records and the
// game indexes them; a string's id is its id cell. Every token must be a lower-case identifier
// and unique in its table, so that each number has one name and each name one number; a fault
// stops the build with the file and line. The header is rewritten only when its text changes, so
// that an edit to a table's other columns does not rebuild the game.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tsv_lines.h"

namespace {

[[noreturn]] void fail(const std::string &where, const std::string &what) {
  std::fprintf(stderr, "kvt-ids: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

std::vector<std::string> split_tabs(const std::string &line) { return tsv_split_tabs(line); }
std::vector<std::string> read_lines(const std::string &path) { return tsv_read_lines(path, "kvt-ids"); }

bool is_name(const std::string &token) {
  if (token.empty() || (token[0] >= '0' && token[0] <= '9')) return false;
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

size_t column_of(const std::vector<std::string> &header, const std::string &name, const std::string &where) {
  for (size_t c = 0; c < header.size(); c++)
    if (header[c] == name) return c;
  fail(where, "no column '" + name + "'");
}

struct named_id {
  std::string token;
  long long id;
};

// Checks one token of a source: a name, not seen before in the same list.
void take(std::vector<named_id> &out, std::set<std::string> &seen, const std::string &token, long long id,
          const std::string &at) {
  if (!is_name(token)) fail(at, "'" + token + "' is not a name (lower-case letters, digits, '_')");
  if (!seen.insert(token).second) fail(at, "'" + token + "' names two rows");
  out.push_back({token, id});
}

// The rows of a table by their token column; the id is the row's place.
std::vector<named_id> table_rows(const std::string &path, const std::string &column) {
  std::vector<std::string> lines = read_lines(path);
  if (lines.empty()) fail(path, "no header row");
  size_t col = column_of(split_tabs(lines[0]), column, path + ":1");
  std::vector<named_id> rows;
  std::set<std::string> seen;
  for (size_t l = 1; l < lines.size(); l++) {
    std::vector<std::string> cells = split_tabs(lines[l]);
    std::string at = path + ":" + std::to_string(l + 1);
    if (col >= cells.size()) fail(at, "the row has no '" + column + "' cell");
    take(rows, seen, cells[col], (long long)l - 1, at);
  }
  return rows;
}

long long parse_id(const std::string &cell, const std::string &where) {
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(cell.c_str(), &end, 10);
  if (errno || *end || end == cell.c_str() || v < 0 || v > INT32_MAX) fail(where, "not an id: '" + cell + "'");
  return v;
}

// The string rows whose ids required_ids.txt lists for the strings table, in id order.
std::vector<named_id> named_strings(const std::string &strings_path, const std::string &required_path) {
  std::set<long long> wanted;
  std::vector<std::string> required = read_lines(required_path);
  for (size_t l = 0; l < required.size(); l++) {
    if (required[l].empty() || required[l][0] == '#') continue;
    std::vector<std::string> cells = split_tabs(required[l]);
    if (cells.size() < 2) fail(required_path + ":" + std::to_string(l + 1), "a line has table, id and why");
    if (cells[0] == "strings") wanted.insert(parse_id(cells[1], required_path + ":" + std::to_string(l + 1)));
  }
  std::vector<std::string> lines = read_lines(strings_path);
  if (lines.empty()) fail(strings_path, "no header row");
  std::vector<std::string> header = split_tabs(lines[0]);
  size_t id_col = column_of(header, "id", strings_path + ":1");
  size_t token_col = column_of(header, "string_token", strings_path + ":1");
  std::vector<named_id> rows;
  std::set<std::string> seen;
  std::set<long long> found;
  for (size_t l = 1; l < lines.size(); l++) {
    std::vector<std::string> cells = split_tabs(lines[l]);
    std::string at = strings_path + ":" + std::to_string(l + 1);
    if (id_col >= cells.size() || token_col >= cells.size()) fail(at, "a string row has id and string_token");
    long long id = parse_id(cells[id_col], at);
    if (!wanted.count(id)) continue;
    if (!found.insert(id).second) fail(at, "id given twice");
    take(rows, seen, cells[token_col], id, at);
  }
  for (long long id : wanted)
    if (!found.count(id)) fail(required_path, "string " + std::to_string(id) + " has no row in " + strings_path);
  return rows;
}

void write_block(std::ostringstream &out, const char *comment, const char *type, const char *prefix,
                 const std::vector<named_id> &rows) {
  out << "\n// " << comment << "\n";
  for (const named_id &r : rows)
    out << "inline constexpr " << type << " " << prefix << r.token << " = " << r.id << ";\n";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvt-ids <data dir> <out.h>\n");
    return 2;
  }
  std::filesystem::path data = argv[1], target = argv[2];
  std::filesystem::path tables = data / "tables";
  std::ostringstream out;
  out << "// Generated by kvt-ids from data/tables, data/strings and data/required_ids.txt: the names of\n"
         "// the rows the game code refers to by number. Do not edit; change the tables.\n"
         "#pragma once\n"
         "#include <cstdint>\n";
  write_block(out, "Sound ids: the rows of xls\\sounds.zdt.", "uint32_t", "sound_",
              table_rows((tables / "sounds.tsv").string(), "sound"));
  write_block(out, "Item classes: the rows of xls\\items.zdt.", "int32_t", "item_class_",
              table_rows((tables / "items.tsv").string(), "item_type"));
  write_block(out, "Monster classes: the rows of xls\\monsters.zdt.", "int32_t", "monster_class_",
              table_rows((tables / "monsters.tsv").string(), "code_name"));
  write_block(out, "Object classes: the rows of xls\\objects.zdt.", "int32_t", "object_class_",
              table_rows((tables / "objects.tsv").string(), "object_type"));
  write_block(out, "String ids the game code names: rows of xls\\strings.txt.", "int32_t", "string_id_",
              named_strings((data / "strings" / "strings.tsv").string(), (data / "required_ids.txt").string()));

  std::string text = out.str();
  {
    std::ifstream old(target, std::ios::binary);
    if (old) {
      std::string was((std::istreambuf_iterator<char>(old)), {});
      if (was == text) return 0;
    }
  }
  if (!target.parent_path().empty()) std::filesystem::create_directories(target.parent_path());
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(text.data(), (std::streamsize)text.size());
    if (!file) fail(temporary.string(), "cannot write");
  }
  std::filesystem::rename(temporary, target);
  return 0;
}
