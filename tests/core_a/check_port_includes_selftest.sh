#!/bin/sh
# The port include check must name a game header that port/ includes and pass the allowed ones.
#   check_port_includes_selftest.sh <repo root>
set -eu
ROOT=$1
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/port" "$WORK/native"
echo '// platform header' > "$WORK/native/native_input.h"
echo '// port header' > "$WORK/port/snd_mixer.h"
cat > "$WORK/port/snd_mixer.cpp" <<'CPP'
#include "snd_mixer.h"
#include <SDL.h>
#include "core/ec_memory.h"
#include "native/native_input.h"
#include "native_input.h"
#include "port/snd_mixer.h"
CPP
sh "$ROOT/tools/check_port_includes.sh" "$WORK" || { echo "FAIL: allowed includes rejected"; exit 1; }
cat > "$WORK/port/vro_gl_backend.cpp" <<'CPP'
#include "port/snd_mixer.h"
#include "core/gdi_main.h"
  #  include "ui/g_ui.h"
CPP
if sh "$ROOT/tools/check_port_includes.sh" "$WORK" 2> "$WORK/err"; then
  echo "FAIL: the check passed port/ including game headers"; exit 1
fi
for header in core/gdi_main.h ui/g_ui.h; do
  grep -q "port/vro_gl_backend.cpp: \"$header\"" "$WORK/err" || { echo "FAIL: $header not reported"; cat "$WORK/err"; exit 1; }
done
if grep -q -e snd_mixer -e ec_memory "$WORK/err"; then
  echo "FAIL: an allowed include reported"; cat "$WORK/err"; exit 1
fi
echo "selftest ok"
