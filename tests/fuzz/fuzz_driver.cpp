// Stand-alone driver of a fuzz target, linked in place of libFuzzer where there is none (GCC): it
// runs every file of the given corpus folders through LLVMFuzzerTestOneInput, then a fixed number
// of inputs made from them by a seeded pseudo-random source (bit flips, byte sets, inserts, erases,
// truncations, splices of two files). The same arguments run the same inputs on every machine; the
// amount is bounded by the count, never by time.
//
// Use: <target> [--count N] [--seed S] [--max-size BYTES] [--verbose] folder...
//      [--keep FILE] folder...
//      (a file argument is run as one input; with --count 0 only the corpus runs; --keep writes
//      each made input to FILE before it runs, so the one a crash stopped at is there to see)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

struct prng {
  uint64_t state;
  uint64_t next() {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return n ? (size_t)(next() % n) : 0; }
};

std::vector<uint8_t> read_all(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

const uint8_t interesting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20, 0x40, '\t', '\n', '\r', '0', '9'};

void mutate_once(std::vector<uint8_t> &b, const std::vector<std::vector<uint8_t>> &corpus, prng &r, size_t max_size) {
  switch (r.below(9)) {
    case 0:  // a bit flip
      if (!b.empty()) b[r.below(b.size())] ^= (uint8_t)(1u << r.below(8));
      break;
    case 1:  // a byte set to a value that often stands at a boundary
      if (!b.empty()) b[r.below(b.size())] = interesting[r.below(sizeof interesting)];
      break;
    case 2:  // a random byte
      if (!b.empty()) b[r.below(b.size())] = (uint8_t)r.next();
      break;
    case 3: {  // a little-endian word of a boundary value
      if (b.size() < 4) break;
      static const uint32_t words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 255, 256, 4096};
      uint32_t w = words[r.below(sizeof words / sizeof words[0])];
      size_t at = r.below(b.size() - 3);
      for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(w >> (8 * i));
      break;
    }
    case 4: {  // random bytes inserted
      size_t n = 1 + r.below(16), at = r.below(b.size() + 1);
      std::vector<uint8_t> add(n);
      for (uint8_t &c : add) c = (uint8_t)r.next();
      b.insert(b.begin() + (std::ptrdiff_t)at, add.begin(), add.end());
      break;
    }
    case 5: {  // a range erased
      if (b.empty()) break;
      size_t at = r.below(b.size()), n = 1 + r.below(std::min<size_t>(b.size() - at, 64));
      b.erase(b.begin() + (std::ptrdiff_t)at, b.begin() + (std::ptrdiff_t)(at + n));
      break;
    }
    case 6:  // cut short
      b.resize(r.below(b.size() + 1));
      break;
    case 7: {  // spliced: the front of this one and the back of another
      const std::vector<uint8_t> &other = corpus[r.below(corpus.size())];
      size_t keep = r.below(b.size() + 1), from = r.below(other.size() + 1);
      b.resize(keep);
      b.insert(b.end(), other.begin() + (std::ptrdiff_t)from, other.end());
      break;
    }
    default: {  // a range repeated
      if (b.empty()) break;
      size_t at = r.below(b.size()), n = 1 + r.below(std::min<size_t>(b.size() - at, 32));
      std::vector<uint8_t> copy(b.begin() + (std::ptrdiff_t)at, b.begin() + (std::ptrdiff_t)(at + n));
      b.insert(b.begin() + (std::ptrdiff_t)r.below(b.size() + 1), copy.begin(), copy.end());
      break;
    }
  }
  if (b.size() > max_size) b.resize(max_size);
}

}  // namespace

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  uint64_t count = 1000, seed = 1;
  size_t max_size = 1u << 16;
  bool verbose = false;
  const char *keep = nullptr;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--count" && i + 1 < argc)
      count = strtoull(argv[++i], nullptr, 10);
    else if (a == "--seed" && i + 1 < argc)
      seed = strtoull(argv[++i], nullptr, 10);
    else if (a == "--max-size" && i + 1 < argc)
      max_size = (size_t)strtoull(argv[++i], nullptr, 10);
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else if (a == "--verbose")
      verbose = true;
    else if (std::filesystem::is_directory(a)) {
      std::vector<std::filesystem::path> in;
      for (const auto &e : std::filesystem::directory_iterator(a))
        if (e.is_regular_file()) in.push_back(e.path());
      std::sort(in.begin(), in.end());  // the order of the folder's listing is not the same everywhere
      files.insert(files.end(), in.begin(), in.end());
    } else if (std::filesystem::is_regular_file(a)) {
      files.push_back(a);
    } else {
      fprintf(stderr, "fuzz driver: no such corpus %s\n", a.c_str());
      return 2;
    }
  }
  std::vector<std::vector<uint8_t>> corpus;
  for (const auto &f : files) {
    corpus.push_back(read_all(f));
    if (verbose) fprintf(stderr, "fuzz driver: %s\n", f.string().c_str());
    LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
  }
  if (corpus.empty()) corpus.emplace_back();
  prng r{seed};
  for (uint64_t n = 0; n < count; n++) {
    std::vector<uint8_t> b = corpus[r.below(corpus.size())];
    for (size_t k = 1 + r.below(4); k > 0; k--) mutate_once(b, corpus, r, max_size);
    if (keep)
      std::ofstream(keep, std::ios::binary | std::ios::trunc).write((const char *)b.data(), (std::streamsize)b.size());
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  fprintf(stderr, "fuzz driver: %zu corpus files and %llu made inputs ran\n", files.size(), (unsigned long long)count);
  return 0;
}
