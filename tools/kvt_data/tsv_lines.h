// The table sources as the data tools read them: lines of tab-separated cells.
//
// Use: std::vector<std::string> lines = tsv_read_lines(path, "kvt-data");   (exits on a missing file)
//      std::vector<std::string> cells = tsv_split_tabs(lines[l]);
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The cells of one line, split at every tab (an empty line is one empty cell).
inline std::vector<std::string> tsv_split_tabs(const std::string &line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

// The lines of a source with CR dropped and trailing empty lines dropped; a source that cannot be
// opened ends the tool ("<tool>: <path>: cannot open", exit status 1).
inline std::vector<std::string> tsv_read_lines(const std::string &path, const char *tool) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: %s: cannot open\n", tool, path.c_str());
    std::exit(1);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}
