/* Reference table of musl's trigonometry, bit for bit.
 *
 * Built and run once by hand against musl itself (not the extracted copy the game links):
 *   x86_64-linux-musl-gcc -static -O2 -fno-builtin -o /tmp/musl_ref tests/core_a/musl_ref.c
 *   /tmp/musl_ref > tests/core_a/musl_trig_golden.txt
 * (Debian 12, musl-dev 1.2.3-1.) The output is committed; CI only reads it.
 *
 * Each line: function name, the argument bit patterns, the result bit pattern, all in hex.
 * Doubles are 16 hex digits, floats 8. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Prints argument and result bit patterns for double and float trigonometry, one call per line.
   Arguments come from fixed tables of special values, from random values scaled to several
   magnitudes, and from random bit patterns. The random ones are all drawn from one generator with
   a fixed start, so the output depends on the exact order of the loops and draws: adding, removing
   or moving a draw changes every random argument after it. */
static uint64_t bits_d(double x) {
  uint64_t u;
  memcpy(&u, &x, 8);
  return u;
}
/* Copies the bits instead of converting the number, which keeps the sign of zero and lets a table
   name exact subnormals and NaNs. */
static double from_bits_d(uint64_t u) {
  double x;
  memcpy(&x, &u, 8);
  return x;
}
static uint32_t bits_f(float x) {
  uint32_t u;
  memcpy(&u, &x, 4);
  return u;
}
static float from_bits_f(uint32_t u) {
  float x;
  memcpy(&x, &u, 4);
  return x;
}

/* Must not start at 0: the shifts and xors in next() would then return 0 for ever. */
static uint64_t lcg = 88172645463325252ull;
static uint64_t next(void) {
  lcg ^= lcg << 13;
  lcg ^= lcg >> 7;
  lcg ^= lcg << 17;
  return lcg;
}

/* Can stand before the array because the macro is expanded only where it is used, in main. */
#define NSPECIAL (sizeof special / sizeof special[0])
static const uint64_t special[] = {
    0x0000000000000000ull, 0x8000000000000000ull,                        /* +-0 */
    0x0000000000000001ull, 0x8000000000000001ull, 0x000fffffffffffffull, /* subnormals */
    0x0010000000000000ull,                                               /* smallest normal */
    0x7ff0000000000000ull, 0xfff0000000000000ull,                        /* +-inf */
    0x7ff8000000000000ull, 0xfff8000000000000ull, 0x7ff0000000000001ull, /* NaNs */
    0x7fefffffffffffffull, 0xffefffffffffffffull,                        /* +-max */
    0x3ff0000000000000ull, 0xbff0000000000000ull,                        /* +-1 */
    0x3e40000000000000ull, 0x3fe921fb54442d18ull, 0x3ff921fb54442d18ull, /* 2^-27, pi/4, pi/2 */
    0x400921fb54442d18ull, 0x401921fb54442d18ull, 0x4012d97c7f3321d2ull, /* pi, 2pi, 3pi/2 */
    0x412e848000000000ull, 0x44b52d02c7e14af6ull, 0x7e37e43c8800759cull, /* 1e6, 1e23, 1e300 */
    0x4341c37937e08000ull, 0x41dfffffffc00000ull,                        /* 1e16, 2^31-1 */
};
/* Scale factors for values in -1..1, from tiny arguments to huge ones that need a long argument
   reduction. */
static const double ranges[] = {1e-300, 1e-8, 1.0, 3.2, 100.0, 1e4, 1e6, 1e22, 1e300};

static void one_d(const char *name, double (*f)(double), double x) {
  printf("%s %016llx %016llx\n", name, (unsigned long long)bits_d(x), (unsigned long long)bits_d(f(x)));
}

int main(void) {
  double (*fns[])(double) = {sin, cos, tan, atan};
  const char *names[] = {"sin", "cos", "tan", "atan"};
  for (int k = 0; k < 4; k++) {
    for (unsigned i = 0; i < NSPECIAL; i++) one_d(names[k], fns[k], from_bits_d(special[i]));
    for (unsigned r = 0; r < sizeof ranges / sizeof ranges[0]; r++)
      for (int i = 0; i < 40; i++) {
        /* The shift keeps the top 53 bits, as many as a double holds exactly, and the divisor is
           2^53, so u lies in 0..1 with 1 excluded. */
        double u = (double)(next() >> 11) / 9007199254740992.0; /* 0..1 */
        /* For example u = 0.75 with range 3.2 gives (1.5 - 1) * 3.2 = 1.6. */
        one_d(names[k], fns[k], (u * 2.0 - 1.0) * ranges[r]);
      }
    for (int i = 0; i < 60; i++) { /* any finite bit pattern */
      uint64_t b = next();
      /* An exponent field of all ones means infinity or NaN. Flipping bit 62 turns 0x7ff into
         0x3ff, which is finite. */
      if (((b >> 52) & 0x7ff) == 0x7ff) b ^= 1ull << 62;
      one_d(names[k], fns[k], from_bits_d(b));
    }
  }
  /* Different strides keep the table small while still mixing the special values: 13 values of y
     with 9 of x, 117 lines. */
  for (unsigned i = 0; i < NSPECIAL; i += 2)
    for (unsigned j = 0; j < NSPECIAL; j += 3) {
      double y = from_bits_d(special[i]), x = from_bits_d(special[j]);
      printf("atan2 %016llx %016llx %016llx\n", (unsigned long long)bits_d(y), (unsigned long long)bits_d(x),
             (unsigned long long)bits_d(atan2(y, x)));
    }
  for (int i = 0; i < 300; i++) {
    /* u is drawn before v, so the first draw becomes y and the second x. */
    double u = (double)(next() >> 11) / 9007199254740992.0, v = (double)(next() >> 11) / 9007199254740992.0;
    double s = ranges[i % 9];
    /* The range of y changes on each pass and that of x on every ninth, so 81 passes cover all
       pairs of ranges. At i = 11, y is scaled by 1.0 and x by 1e-8. */
    double y = (u * 2.0 - 1.0) * s, x = (v * 2.0 - 1.0) * ranges[(i / 9) % 9];
    printf("atan2 %016llx %016llx %016llx\n", (unsigned long long)bits_d(y), (unsigned long long)bits_d(x),
           (unsigned long long)bits_d(atan2(y, x)));
  }
  static const uint32_t fspecial[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x007fffffu, 0x7f800000u,
                                      0xff800000u, 0x7fc00000u, 0x7f7fffffu, 0x3f800000u, 0x3f490fdbu,
                                      0x40490fdbu, 0x49742400u, 0x7e967699u};
  for (unsigned i = 0; i < sizeof fspecial / 4; i++) {
    float x = from_bits_f(fspecial[i]);
    printf("sinf %08x %08x\n", fspecial[i], bits_f(sinf(x)));
    printf("cosf %08x %08x\n", fspecial[i], bits_f(cosf(x)));
    for (unsigned j = 0; j < sizeof fspecial / 4; j += 2) {
      float y = from_bits_f(fspecial[j]);
      printf("atan2f %08x %08x %08x\n", fspecial[j], fspecial[i], bits_f(atan2f(y, x)));
    }
  }
  for (int i = 0; i < 200; i++) {
    /* Indices 6 to 8 fall back to 1e4, as 1e300 has no finite float value. At index 0 the factor
       1e-300 rounds to 0 as a float, so x is a signed zero there. */
    float x = (float)((double)(next() >> 11) / 9007199254740992.0 * 2.0 - 1.0) * (float)ranges[i % 9 < 6 ? i % 9 : 5];
    float y = (float)((double)(next() >> 11) / 9007199254740992.0 * 2.0 - 1.0) * 100.0f;
    printf("sinf %08x %08x\n", bits_f(x), bits_f(sinf(x)));
    printf("cosf %08x %08x\n", bits_f(x), bits_f(cosf(x)));
    printf("atan2f %08x %08x %08x\n", bits_f(y), bits_f(x), bits_f(atan2f(y, x)));
  }
  return 0;
}
