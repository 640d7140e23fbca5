#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only the missing ones); xvfb gives
# tools/screenshots.sh the real X server its large windows need.
set -euo pipefail
PKGS=(g++ cmake ninja-build ccache pkg-config
      libsdl2-dev zlib1g-dev libstb-dev musl-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 binutils
      clang-format xvfb)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
