// Builds the game image and writes it to the file named by argv[1]: first the address the
// executable was loaded at (8 bytes), then the image's writable range.
#include <cstdint>
#include <cstdio>

#include "app/app_image.h"
#include "core/kvt_image.h"

extern "C" char __executable_start[];

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  KVT_image_init();
  FILE *f = fopen(argv[1], "wb");
  if (!f) return 1;
  uint64_t base = (uint64_t)(uintptr_t)__executable_start;
  size_t n = kvt_image_size();
  bool ok = fwrite(&base, 8, 1, f) == 1 && fwrite(kvt_image_begin, 1, n, f) == n;
  return (fclose(f) == 0 && ok) ? 0 : 1;
}
