// Number conversions that must not depend on the compiler's view of undefined behaviour.
#include "core/ec_trig.h"

double kvt_sqrt(double x) { return __builtin_sqrt(x); }

int32_t kvt_ftol(double x) {
  // Written as in-range tests so NaN (all comparisons false) falls through to the indefinite value.
  if (x > -2147483649.0 && x < 2147483648.0) return (int32_t)x;
  return INT32_MIN;
}
