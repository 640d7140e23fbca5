#!/usr/bin/env bash
# Builds everything and runs every test once in the normal build. The build with AddressSanitizer
# and UndefinedBehaviorSanitizer runs the unit tests again, and of the runs of the built game those
# that feed it outside input (damaged saves, a bad pack, a broken environment): the other long
# runs play inputs the game made itself, on the same code the unit tests cover, and the lobby's
# real-time waits repeat what its manual-clock tests show (the labels: CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install_deps.sh
# Compiler results are shared by every clone of the tree on this machine: paths are taken relative
# to the clone, and the working folder is left out of the hash (it only names the debug info's
# folder), so a fresh clone builds from the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export MESA_SHADER_CACHE_DISABLE=true
JOBS=$(nproc)

configure() {  # configure <folder> <build type> [cmake option...]
  local dir=$1 kind=$2
  shift 2
  echo "== $kind build in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$kind" -DKVT_WERROR=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

configure build RelWithDebInfo
cmake --build build -j"$JOBS"
# Pictures of every screen of a day of play for the CI artefacts (build/screenshots), taken while
# the tests run.
shots="" builds="" determinism=""
trap 'for p in $shots $builds $determinism; do kill "$p" 2>/dev/null || true; done' EXIT
bash tools/screenshots.sh build > build/screenshots.log 2>&1 &
shots=$!
# The sanitizer build and the unoptimised game compile while the normal build's tests run: most of
# those tests wait on the game clock, the link between two copies or the lobby's timers.
( configure build-asan Sanitize && cmake --build build-asan -j"$JOBS" &&
  configure build-o0 Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 &&
  cmake --build build-o0 -j"$JOBS" --target kvt-game ) > build/other-builds.log 2>&1 &
builds=$!
echo "== all tests in build"
ctest --test-dir build --output-on-failure -j"$JOBS" --no-tests=error
echo "== the sanitizer build and the unoptimised game"
status=0
wait "$builds" || status=$?
builds=""
grep -v '^\[' build/other-builds.log || true
[ $status -eq 0 ] || exit $status

# One copy computes one game whatever the build: the same seed and script give the same
# KVT_CHECKSUM lines in the normal build drawing its pictures and, without drawing (the null
# device: drawing never changes the game), in the normal, an unoptimised (-O0) and the sanitizer
# build, and in the normal build on the C library's generic code paths (no AVX2, no FMA: another
# machine's glibc choices). It plays beside the sanitizer build's tests.
bash tools/determinism_check.sh build/KVT.zdp build/kvt-game "KVT_NULL_DEVICE=1@build/kvt-game" \
  "KVT_NULL_DEVICE=1@build-o0/kvt-game" "KVT_NULL_DEVICE=1@build-asan/kvt-game" \
  "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA KVT_NULL_DEVICE=1@build/kvt-game" > build/determinism.log 2>&1 &
determinism=$!
echo "== unit tests and the runs fed outside input in build-asan"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" --no-tests=error -L '^(unit|outside-input)$'

echo "== determinism"
status=0
wait "$determinism" || status=$?
determinism=""
cat build/determinism.log
[ $status -eq 0 ] || exit $status

echo "== screenshots"
status=0
wait "$shots" || status=$?
shots=""
cat build/screenshots.log
exit $status
