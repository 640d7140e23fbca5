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

# The sanitizer build's tests: its unit tests and the runs fed outside input.
sanitizer_tests() {
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS" --no-tests=error -L '^(unit|outside-input)$'
}
# One copy computes one game whatever the build: the same seed and script give the same
# KVT_CHECKSUM lines in the normal build drawing its pictures and, without drawing (the null
# device: drawing never changes the game), in the normal, an unoptimised (-O0) and the sanitizer
# build, and in the normal build on the C library's generic code paths (no AVX2, no FMA: another
# machine's glibc choices).
determinism() {
  bash tools/determinism_check.sh build/KVT.zdp build/kvt-game "KVT_NULL_DEVICE=1@build/kvt-game" \
    "KVT_NULL_DEVICE=1@build-o0/kvt-game" "KVT_NULL_DEVICE=1@build-asan/kvt-game" \
    "GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA KVT_NULL_DEVICE=1@build/kvt-game"
}
# The sanitizer build and the unoptimised game, then their tests and the determinism check side by
# side; each part's output in its own file under build/, its exit status beside it (.status).
others() {
  local built=0
  { configure build-asan Sanitize && cmake --build build-asan -j"$JOBS" &&
      configure build-o0 Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 &&
      cmake --build build-o0 -j"$JOBS" --target kvt-game; } > build/other-builds.log 2>&1 || built=$?
  echo $built > build/other-builds.status
  [ $built -eq 0 ] || return $built
  determinism > build/determinism.log 2>&1 &
  local check=$!
  local status=0
  sanitizer_tests > build/sanitizer-tests.log 2>&1 || status=$?
  echo $status > build/sanitizer-tests.status
  status=0
  wait $check || status=$?
  echo $status > build/determinism.status
}
# report <part> <title>: its output, then its status (1 when it never ran).
report() {
  echo "== $2"
  # (the builds' progress lines left out)
  [ ! -f "build/$1.log" ] || grep -v '^\[' "build/$1.log" || true
  return "$(cat "build/$1.status" 2>/dev/null || echo 1)"
}

# Everything after the normal build runs at once: most of the normal build's tests wait on the game
# clock, the link between two copies or the lobby's timers, not on the processor, so the other two
# builds, their tests, the determinism check and the pictures (build/screenshots, for the CI
# artefacts) take their place beside them.
rm -f build/other-builds.status build/sanitizer-tests.status build/determinism.status
shots="" rest=""
trap 'for p in $shots $rest; do kill "$p" 2>/dev/null || true; done' EXIT
bash tools/screenshots.sh build > build/screenshots.log 2>&1 &
shots=$!
others &
rest=$!
echo "== all tests in build"
status=0
ctest --test-dir build --output-on-failure -j"$JOBS" --no-tests=error || status=$?
wait "$rest" || true
rest=""
report other-builds "the sanitizer build and the unoptimised game" || status=1
if [ -f build/sanitizer-tests.status ]; then
  report sanitizer-tests "unit tests and the runs fed outside input in build-asan" || status=1
  report determinism "determinism" || status=1
fi
echo "== screenshots"
wait "$shots" || status=1
shots=""
cat build/screenshots.log
exit $status
