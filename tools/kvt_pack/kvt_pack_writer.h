// Writer side of the packed data file, shared by the kvt-pack tool and the tests: lays out a
// pack from named byte blocks (each stored LZW-compressed when that is smaller, else plain) and
// reads a pack's directory back for listing. The format and the name-byte offset are the
// loader's own (core/ec_fileio.h).
//
// Use: std::vector<kvt_pack_source> s = {{"xls\\strings.txt", bytes}};
//      std::vector<uint8_t> pack; std::string error; kvt_pack_build(s, &pack, &error);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct kvt_pack_source {
  std::string name;           // entry name, backslashes between folders
  std::vector<uint8_t> data;  // uncompressed bytes
};

struct kvt_pack_listing {
  std::string name;
  uint32_t stored_size;
  uint32_t uncompressed_size;
};

// Lays out the pack in the given entry order; false with a message on a name that is empty or
// longer than 255 bytes, more entries than the directory holds, or a pack over 2 GiB.
bool kvt_pack_build(const std::vector<kvt_pack_source> &sources, std::vector<uint8_t> *pack, std::string *error);
// Every file below dir (walked in byte order of the relative paths) as sources.
bool kvt_pack_collect_folder(const std::string &dir, std::vector<kvt_pack_source> *sources, std::string *error);
// Writes bytes to path through a temporary file and a rename (creating the parent folder).
bool kvt_pack_write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error);
// Reads the directory of pack bytes (bounds-checked); false with a message when it is damaged.
bool kvt_pack_list(const std::vector<uint8_t> &pack, std::vector<kvt_pack_listing> *entries, std::string *error);
