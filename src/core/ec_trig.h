// Bit-identical trigonometry and number conversions. Game logic never calls the C library's
// sin/cos/atan: their results depend on the CPU (FMA variants chosen at run time). These wrap
// musl's routines, extracted at build time, which give the same bits on every x86-64 machine.
//
// Use: float s = (float)kvt_sin(angle);  int32_t n = kvt_ftol(value);
#pragma once
#include <cstdint>

extern "C" {
double musl_sin(double);
double musl_cos(double);
double musl_tan(double);
double musl_atan(double);
double musl_atan2(double, double);
float musl_sinf(float);
float musl_cosf(float);
float musl_atan2f(float, float);
}

// musl's sine, cosine, tangent, arctangent and two-argument arctangent, bit for bit.
inline double kvt_sin(double x) { return musl_sin(x); }
inline double kvt_cos(double x) { return musl_cos(x); }
inline double kvt_tan(double x) { return musl_tan(x); }
inline double kvt_atan(double x) { return musl_atan(x); }
inline double kvt_atan2(double y, double x) { return musl_atan2(y, x); }
inline float kvt_sinf(float x) { return musl_sinf(x); }
inline float kvt_cosf(float x) { return musl_cosf(x); }
inline float kvt_atan2f(float y, float x) { return musl_atan2f(y, x); }

// Correctly rounded square root; NaN below 0 (one sqrtsd, identical everywhere).
double kvt_sqrt(double x);
// double -> int32 truncated toward zero. NaN and values outside the int32 range give
// INT32_MIN (0x80000000), the x86 "integer indefinite" result, instead of undefined behaviour.
int32_t kvt_ftol(double x);
