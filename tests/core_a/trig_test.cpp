// Trigonometry against musl itself, and the number conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "core/ec_trig.h"

namespace {

// Checks the trigonometric functions against a table of reference results, and the truncating
// conversion and the square root against fixed cases. Floating-point values travel as raw bit
// patterns in both directions: the table's hexadecimal integers become arguments, and the results
// become integers again for the comparison. This way the sign of a zero and the bits of a NaN
// count too, which == on the values would not show.
uint64_t bits(double x) {
  uint64_t u;
  memcpy(&u, &x, 8);
  return u;
}
uint32_t bits(float x) {
  uint32_t u;
  memcpy(&u, &x, 4);
  return u;
}
double as_double(uint64_t u) {
  double x;
  memcpy(&x, &u, 8);
  return x;
}
float as_float(uint32_t u) {
  float x;
  memcpy(&x, &u, 4);
  return x;
}

// The golden table was written by tests/core_a/musl_ref.c linked statically against musl.
TEST(Trig, MatchesMuslBitForBit) {
  std::ifstream in(KVT_SOURCE_DIR "/tests/core_a/musl_trig_golden.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int checked = 0, mismatches = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string fn;
    // The hex setting stays on the stream, so it also covers the reads of a, b and want below.
    s >> fn >> std::hex;
    uint64_t a = 0, b = 0, want = 0, got = 0;
    if (fn == "atan2" || fn == "atan2f")
      s >> a >> b >> want;
    else
      s >> a >> want;
    // A short or malformed line stops the test here instead of being compared with leftover zeros.
    ASSERT_FALSE(s.fail()) << line;
    if (fn == "sin")
      got = bits(kvt_sin(as_double(a)));
    else if (fn == "cos")
      got = bits(kvt_cos(as_double(a)));
    else if (fn == "tan")
      got = bits(kvt_tan(as_double(a)));
    else if (fn == "atan")
      got = bits(kvt_atan(as_double(a)));
    else if (fn == "atan2")
      got = bits(kvt_atan2(as_double(a), as_double(b)));
    else if (fn == "sinf")
      got = bits(kvt_sinf(as_float((uint32_t)a)));
    else if (fn == "cosf")
      got = bits(kvt_cosf(as_float((uint32_t)a)));
    else if (fn == "atan2f")
      got = bits(kvt_atan2f(as_float((uint32_t)a), as_float((uint32_t)b)));
    else
      FAIL() << "unknown function in " << line;
    // Every mismatch is counted, but only the first ten are reported, so a broken function does
    // not flood the log.
    if (got != want && ++mismatches <= 10) ADD_FAILURE() << line << " got " << std::hex << got;
    checked++;
  }
  EXPECT_EQ(mismatches, 0);
  // An empty or shortened table would otherwise pass with no mismatches.
  EXPECT_GT(checked, 2500);
}

TEST(Trig, TruncationTowardZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct {
    double x;
    // INT32_MIN is also a regular result: -2147483648.9 truncates to -2147483648, which still
    // fits.
    int32_t want;
  } cases[] = {{2.9, 2},
               {-2.9, -2},
               {-0.0, 0},
               {0.999999, 0},
               {2147483647.9, 2147483647},
               {-2147483648.9, INT32_MIN},
               {2147483648.0, INT32_MIN},  // out of range: the x86 indefinite value
               {-2147483649.0, INT32_MIN},
               {1e300, INT32_MIN},
               {inf, INT32_MIN},
               {-inf, INT32_MIN},
               {nan, INT32_MIN}};
  for (auto &c : cases) EXPECT_EQ(kvt_ftol(c.x), c.want) << c.x;
}

TEST(Trig, SquareRootIsCorrectlyRounded) {
  EXPECT_EQ(bits(kvt_sqrt(2.0)), 0x3ff6a09e667f3bcdull);
  EXPECT_EQ(kvt_sqrt(0.25), 0.5);
  EXPECT_TRUE(std::isnan(kvt_sqrt(-1.0)));
  // -0.0 == 0.0 is true, so only the bits show that the sign survives.
  EXPECT_EQ(bits(kvt_sqrt(-0.0)), bits(-0.0));
}

}  // namespace
