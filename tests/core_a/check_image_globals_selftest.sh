#!/bin/sh
# The image check must name every kind of writable symbol outside the image and pass clean code.
#   check_image_globals_selftest.sh <repo root> <c++ compiler>
set -eu
ROOT=$1; CXX=$2
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src/game" "$WORK/native" "$WORK/port"
cat > "$WORK/src/game/leaky.cpp" <<'CPP'
#define KVT_STATE __attribute__((section(".bss.kvt_image")))
KVT_STATE int in_image;
int plain_global;
static int file_static = 3;
int *pointer_global = &file_static;
struct counter { counter(); int n; };
int next_id() { static int last_id; return ++last_id; }
int guarded() { static counter c; return c.n; }
thread_local int per_thread;
CPP
cat > "$WORK/native/platform.cpp" <<'CPP'
int platform_state = 1;
CPP
# port/ is allowed only the state named in the check: the mixer's voices, not a game module's.
cat > "$WORK/port/snd_mixer.cpp" <<'CPP'
namespace { int voices[4]; }
int *mixer_voices() { return voices; }
CPP
cat > "$WORK/port/mod_game_rules.cpp" <<'CPP'
int rules_counter;
CPP
"$CXX" -c -O2 -o "$WORK/src/game/leaky.cpp.o" "$WORK/src/game/leaky.cpp"
"$CXX" -c -O2 -o "$WORK/native/platform.cpp.o" "$WORK/native/platform.cpp"
"$CXX" -c -O2 -o "$WORK/port/snd_mixer.cpp.o" "$WORK/port/snd_mixer.cpp"
"$CXX" -c -O2 -o "$WORK/port/mod_game_rules.cpp.o" "$WORK/port/mod_game_rules.cpp"
if sh "$ROOT/tools/check_image_globals.sh" "$WORK" 2> "$WORK/err"; then
  echo "FAIL: the check passed an object with writable globals"; exit 1
fi
for sym in plain_global file_static pointer_global last_id _ZGVZ7guardedvE1c per_thread rules_counter; do
  grep -q "$sym" "$WORK/err" || { echo "FAIL: $sym not reported"; cat "$WORK/err"; exit 1; }
done
if grep -q -e in_image -e platform_state -e voices "$WORK/err"; then
  echo "FAIL: image or platform-layer symbol reported"; cat "$WORK/err"; exit 1
fi
rm "$WORK/src/game/leaky.cpp.o" "$WORK/port/mod_game_rules.cpp.o"
sh "$ROOT/tools/check_image_globals.sh" "$WORK" || { echo "FAIL: clean objects rejected"; exit 1; }
echo "selftest ok"
