// kvt-pack: builds, lists and extracts the game's packed data file.
//
//   kvt-pack build DIR OUT.zdp     packs every file below DIR (sorted, reproducible)
//   kvt-pack list PACK             one line per entry: name, stored size, uncompressed size
//   kvt-pack extract PACK NAME     the entry's decoded bytes on standard output, read through
//                                  the game's own loader; non-zero status when it is missing or
//                                  does not decode
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_image.h"
#include "core/ec_fileio.h"
#include "core/kvt_image.h"
#include "kvt_pack_writer.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: kvt-pack build DIR OUT.zdp\n"
          "       kvt-pack list PACK\n"
          "       kvt-pack extract PACK NAME\n");
  return 2;
}

int build(const char *dir, const char *out) {
  std::vector<kvt_pack_source> sources;
  std::vector<uint8_t> pack;
  std::string error;
  if (!kvt_pack_collect_folder(dir, &sources, &error) || !kvt_pack_build(sources, &pack, &error) ||
      !kvt_pack_write_file(out, pack, &error)) {
    fprintf(stderr, "kvt-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int list(const char *path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "kvt-pack: cannot read %s\n", path);
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<kvt_pack_listing> entries;
  std::string error;
  bool ok = kvt_pack_list(bytes, &entries, &error);
  for (const kvt_pack_listing &entry : entries)
    printf("%s\t%u\t%u\n", entry.name.c_str(), entry.stored_size, entry.uncompressed_size);
  if (!ok) {
    fprintf(stderr, "kvt-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int extract(const char *path, const char *name) {
  if (!packfile_load_from(path)) {
    fprintf(stderr, "kvt-pack: cannot open pack %s\n", path);
    return 1;
  }
  uint32_t size = 0;
  void *data = pack_file_load(name, &size);
  if (!data) {
    fprintf(stderr, "kvt-pack: entry missing or damaged: %s\n", name);
    packfile_close();
    return 1;
  }
  bool ok = fwrite(data, 1, size, stdout) == size && fflush(stdout) == 0;
  pack_file_close(data);
  packfile_close();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  KVT_image_init();
  if (argc == 4 && strcmp(argv[1], "build") == 0) return build(argv[2], argv[3]);
  if (argc == 3 && strcmp(argv[1], "list") == 0) return list(argv[2]);
  if (argc == 4 && strcmp(argv[1], "extract") == 0) return extract(argv[2], argv[3]);
  return usage();
}
