// Builds the game image and writes its writable range to the file named by argv[1].
#include <cstdio>

#include "core/kvt_image.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  KVT_image_init();
  FILE *f = fopen(argv[1], "wb");
  if (!f) return 1;
  size_t n = kvt_image_size();
  bool ok = fwrite(kvt_image_begin, 1, n, f) == n;
  return (fclose(f) == 0 && ok) ? 0 : 1;
}
