// Pack writer and directory reader: see kvt_pack_writer.h.
#include "kvt_pack_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ec_fileio.h"

namespace fs = std::filesystem;

namespace {

// Low byte first whatever the host's own byte order, so 0x0102 comes out as 02 01 00 00.
void put_u32(std::vector<uint8_t> *out, uint32_t value) {
  for (int i = 0; i < 4; i++) out->push_back((uint8_t)(value >> (8 * i)));
}

// Reads back what put_u32 wrote. Nothing is bounds-checked here: the caller must know that at + 3
// lies inside bytes.
uint32_t get_u32(const std::vector<uint8_t> &bytes, size_t at) {
  return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
         (uint32_t)bytes[at + 3] << 24;
}

// The stored form of one entry: LZW codes when they are smaller than the data, else the data.
std::vector<uint8_t> stored_form(const std::vector<uint8_t> &data) {
  if (data.size() < 4) return data;
  std::vector<uint16_t> codes(data.size());  // LZW is only kept when it is smaller than this
  uint32_t n = lzw_encode(data.data(), (uint32_t)data.size(), codes.data(), (uint32_t)codes.size());
  // A code takes two bytes, so 100 bytes of data are replaced by 49 codes (98 bytes) but not by
  // 50. A compressed block is therefore strictly shorter than its data, and equal sizes in a
  // directory record written here mean plain bytes.
  if (n == 0xFFFFFFFFu || (size_t)n * 2 >= data.size()) return data;
  std::vector<uint8_t> stored;
  stored.reserve((size_t)n * 2);
  for (uint32_t i = 0; i < n; i++) {
    stored.push_back((uint8_t)(codes[i] & 0xFF));
    stored.push_back((uint8_t)(codes[i] >> 8));
  }
  return stored;
}

}  // namespace

// Checks and encodes every entry before touching *pack, so a failed build leaves the caller's
// buffer as it was.
bool kvt_pack_build(const std::vector<kvt_pack_source> &sources, std::vector<uint8_t> *pack, std::string *error) {
  if (sources.size() > (size_t)max_pack_files) {
    *error =
        "too many entries: " + std::to_string(sources.size()) + " (at most " + std::to_string(max_pack_files) + ")";
    return false;
  }
  std::vector<std::vector<uint8_t>> stored;
  // Starts with the four bytes of the entry count. The sum is 64-bit so that large entries cannot
  // wrap it before the limit test.
  uint64_t total = 4;
  for (const kvt_pack_source &source : sources) {
    if (source.name.empty() || source.name.size() > (size_t)pack_max_name_length) {
      *error = "entry name must be 1 to 255 bytes: \"" + source.name + "\"";
      return false;
    }
    if (source.data.size() >= 0x7FFFFFFF) {
      *error = "entry too large: " + source.name;
      return false;
    }
    // Blocks are held back because the directory comes first in the pack and needs their stored
    // sizes.
    stored.push_back(stored_form(source.data));
    total += pack_directory_record_size + source.name.size() + stored.back().size();
  }
  if (total >= 0x7FFFFFFF) {
    *error = "pack would exceed 2 GiB";
    return false;
  }
  pack->clear();
  pack->reserve((size_t)total);
  put_u32(pack, (uint32_t)sources.size());
  for (size_t i = 0; i < sources.size(); i++) {
    put_u32(pack, (uint32_t)stored[i].size());
    put_u32(pack, (uint32_t)sources[i].data.size());
    put_u32(pack, 0);
    // The length byte and three zero bytes complete the 16 fixed bytes of a record; the name
    // follows, where kvt_pack_list looks for it.
    pack->push_back((uint8_t)sources[i].name.size());
    pack->insert(pack->end(), 3, 0);
    for (char c : sources[i].name) pack->push_back((uint8_t)((uint8_t)c + pack_name_byte_offset));
  }
  // No offsets are recorded, so blocks must follow in directory order: a block starts at the end
  // of the directory plus the stored sizes before it.
  for (const std::vector<uint8_t> &block : stored) pack->insert(pack->end(), block.begin(), block.end());
  return true;
}

bool kvt_pack_collect_folder(const std::string &dir, std::vector<kvt_pack_source> *sources, std::string *error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    *error = "not a folder: " + dir;
    return false;
  }
  std::vector<std::pair<std::string, fs::path>> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string relative = fs::relative(it->path(), dir, ec).generic_string();
    // Done before the sort so that the order is that of the final names: a\b sorts after aZ, while
    // a/b would sort before it.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    files.emplace_back(relative, it->path());
  }
  if (ec) {
    *error = "cannot walk " + dir + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  sources->clear();
  for (const auto &[name, path] : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *error = "cannot read " + path.string();
      return false;
    }
    sources->push_back({name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  return true;
}

bool kvt_pack_write_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *error) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  fs::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    if (!out) {
      *error = "cannot write " + temporary.string();
      return false;
    }
  }
  // The inner scope has closed the stream by now, so its buffer is written out before the
  // temporary file takes the target's name.
  fs::rename(temporary, target, ec);
  if (ec) {
    *error = "cannot rename to " + path + ": " + ec.message();
    return false;
  }
  return true;
}

// Entries read before a fault stay in *entries, which lets the list command print them ahead of
// the error message.
bool kvt_pack_list(const std::vector<uint8_t> &pack, std::vector<kvt_pack_listing> *entries, std::string *error) {
  entries->clear();
  if (pack.size() < 4) {
    *error = "pack shorter than its entry count";
    return false;
  }
  uint32_t count = get_u32(pack, 0);
  size_t position = 4;
  uint64_t data_total = 0;
  for (uint32_t i = 0; i < count; i++) {
    // The first test must come first: it proves that the length byte at position + 12 exists
    // before the second test reads it.
    if (position + pack_directory_record_size > pack.size() ||
        position + pack_directory_record_size + pack[position + 12] > pack.size()) {
      *error = "directory runs past the end of the pack at entry " + std::to_string(i);
      return false;
    }
    kvt_pack_listing entry;
    entry.stored_size = get_u32(pack, position);
    entry.uncompressed_size = get_u32(pack, position + 4);
    uint8_t length = pack[position + 12];
    for (int c = 0; c < length; c++)
      entry.name.push_back((char)(uint8_t)(pack[position + 16 + c] - pack_name_byte_offset));
    data_total += entry.stored_size;
    entries->push_back(entry);
    position += pack_directory_record_size + length;
  }
  // Only a shortfall is an error; extra bytes after the last block are accepted.
  if (position + data_total > pack.size()) {
    *error = "data blocks run past the end of the pack";
    return false;
  }
  return true;
}
