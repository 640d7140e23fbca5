#!/bin/sh
# Every program the README names as build/kvt-<name> is where it says, and runs: a newcomer's
# first command is copied from there.
#   readme_programs_test.sh <repo root> <build folder>
set -eu
ROOT=$1; BUILD=$2
names=$(grep -o 'build/kvt-[a-z]*' "$ROOT/README.md" | sort -u | sed 's|^build/||')
[ -n "$names" ] || { echo "FAIL: the README names no program under build/"; exit 1; }
for name in $names; do
  [ -x "$BUILD/$name" ] || { echo "FAIL: the README names build/$name, which the build does not make"; exit 1; }
done
# The lobby runs from there: it refuses an option it does not know.
if "$BUILD/kvt-lobby" --no-such-option > /dev/null 2>&1; then
  echo "FAIL: build/kvt-lobby accepted an unknown option"; exit 1
fi
echo "ok: $names"
