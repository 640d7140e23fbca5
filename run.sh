#!/usr/bin/env bash
# Builds what it runs (kvt-game, the test pack and kvt-lobby; ./test.sh builds the tests), then
# runs kvt-game in build/run/ (which holds KVT.zdp). Extra arguments go to the game (e.g. ./run.sh -s
# for the text console). JOBS sets the number of parallel compiles (all cores by default).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install_deps.sh
# Compiler results are shared by every clone of the tree on this machine: paths are taken relative
# to the clone, and the working folder is left out of the hash (it only names the debug info's
# folder), so a fresh clone builds from the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target kvt-game kvt_test_pack kvt-lobby
mkdir -p build/run
cp build/KVT.zdp build/run/KVT.zdp
cd build/run
exec ../kvt-game "$@"
