#!/bin/sh
# The transcendental-call check must name a game object that calls sinf, powf or exp, pass one
# that only uses sqrt and fmod, and leave port/ alone.
#   check_libm_calls_selftest.sh <repo root> <c++ compiler>
set -eu
ROOT=$1; CXX=$2
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src/game" "$WORK/port"
cat > "$WORK/src/game/sway.cpp" <<'CPP'
#include <cmath>
float sway(float a) { return sinf(a) * powf(a, 1.5f); }
double grow(double a) { return std::exp(a); }
CPP
cat > "$WORK/src/game/exact.cpp" <<'CPP'
#include <cmath>
double length(double x, double y) { return std::sqrt(x * x + y * y) + std::fmod(x, y); }
CPP
cat > "$WORK/port/mixer.cpp" <<'CPP'
#include <cmath>
float gain(float db) { return powf(10.0f, db / 20.0f); }
CPP
for f in src/game/sway src/game/exact port/mixer; do
  "$CXX" -c -O2 -fno-builtin -o "$WORK/$f.cpp.o" "$WORK/$f.cpp"
done
if sh "$ROOT/tools/check_libm_calls.sh" "$WORK" 2> "$WORK/err"; then
  echo "FAIL: the check passed an object that calls sinf"; exit 1
fi
for name in sinf powf exp; do
  grep "sway.cpp.o" "$WORK/err" | grep -qw "$name" || { echo "FAIL: $name not reported"; cat "$WORK/err"; exit 1; }
done
if grep -q -e exact.cpp.o -e mixer.cpp.o "$WORK/err"; then
  echo "FAIL: an allowed object was reported"; cat "$WORK/err"; exit 1
fi
rm "$WORK/src/game/sway.cpp.o"
sh "$ROOT/tools/check_libm_calls.sh" "$WORK" > /dev/null || { echo "FAIL: clean objects refused"; exit 1; }
echo "ok"
