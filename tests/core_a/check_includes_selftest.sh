#!/bin/sh
# The include check must keep the engine below the game and hold every pair of folders to its
# figure, reading include lines the way the compiler finds the headers.
#   check_includes_selftest.sh <repo root>
set -eu
ROOT=$1
CHECK="$ROOT/tools/check_includes.sh"
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/src/core" "$WORK/src/world" "$WORK/src/app" "$WORK/native" "$WORK/tools" "$WORK/docs"
echo '// world header' > "$WORK/src/world/w.h"
echo '// platform header' > "$WORK/native/n.h"
echo '// core header' > "$WORK/src/core/c.h"
cat > "$WORK/src/core/c.cpp" <<'CPP'
#include "c.h"
#include "n.h"
#include <SDL.h>
#include "missing/header.h"
CPP
cat > "$WORK/src/world/w.cpp" <<'CPP'
#include "w.h"
#include "core/c.h"
  #  include "native/n.h"
// #include "src/app/a.h" is a comment, not an include
CPP
echo '#include "world/w.h"' > "$WORK/src/app/a.cpp"
cat > "$WORK/tools/include_figures.txt" <<'TXT'
# from to lines
core native 1
world core 1
world native 1
app world 2
TXT

fail() { echo "FAIL: $*"; cat "$WORK/err" 2>/dev/null; exit 1; }
expect_fail() {  # message-pattern description
  if sh "$CHECK" "$WORK" > "$WORK/out" 2> "$WORK/err"; then fail "passed: $2"; fi
  grep -q "$1" "$WORK/err" || fail "no \"$1\" for: $2"
}

# Counts: a header spelt without its folder is found beside the file or in the include folders;
# system headers, missing files and comments do not count. app -> world has 1 line, under its 2.
sh "$CHECK" "$WORK" > "$WORK/out" 2> "$WORK/err" || fail "the clean tree was refused"
grep -q "app -> world: 1 (figure 2)" "$WORK/out" || fail "a figure that can be lowered was not named"
printf 'app world 1\ncore native 1\nworld core 1\nworld native 1\n' > "$WORK/want"
sh "$CHECK" --print "$WORK" | cmp -s - "$WORK/want" || fail "counts differ from the include lines"

# A pair that gains a line fails, naming the pair and its figure.
echo '#include "core/c.h"' >> "$WORK/src/world/w.h"
expect_fail "world -> core has 2 include lines, above its figure 1" "a rise over the figure"
# --write records the new figures and draws the graph; then the check passes again.
sh "$CHECK" --write "$WORK" > /dev/null || fail "--write refused a layered tree"
grep -q "^world core 2$" "$WORK/tools/include_figures.txt" || fail "--write did not record the rise"
grep -q '"world" -> "core" \[label=2\]' "$WORK/docs/include-graph.md" || fail "the graph lacks an edge"
sh "$CHECK" "$WORK" > /dev/null 2> "$WORK/err" || fail "the recorded figures were refused"

# The engine including the game fails whatever the figures say, and names the line.
echo '#include "world/w.h"' >> "$WORK/src/core/c.cpp"
echo 'core world 5' >> "$WORK/tools/include_figures.txt"
expect_fail "core (engine) includes world (game)" "the engine including the game"
grep -q 'src/core/c.cpp: "world/w.h"' "$WORK/err" || fail "the offending line was not named"
if sh "$CHECK" --write "$WORK" > /dev/null 2>&1; then fail "--write recorded a broken layering"; fi
sed -i '$d' "$WORK/src/core/c.cpp"

# Nothing includes the root.
echo '// root header' > "$WORK/src/app/a.h"
echo '#include "app/a.h"' >> "$WORK/src/world/w.cpp"
expect_fail "world (game) includes app (root)" "the game including the root"
sed -i '$d' "$WORK/src/world/w.cpp"

# The game layer's order: units stands below world, so units including world runs against it; the
# check names the pair and its lines, --write records them and shows them in the graph, and the
# check prints the layer's figures (player including world is one way only, along the order).
mkdir -p "$WORK/src/units" "$WORK/src/player"
echo '#include "world/w.h"' > "$WORK/src/player/p.cpp"
echo '// units header' > "$WORK/src/units/u.h"
echo '#include "world/w.h"' > "$WORK/src/units/u.cpp"
echo '#include "world/w.h"' > "$WORK/src/units/u2.cpp"
echo '#include "units/u.h"' >> "$WORK/src/world/w.cpp"
expect_fail "units -> world runs against the game layer's order (vfx < units < items < world" "a line against the order"
grep -q 'src/units/u.cpp: "world/w.h"' "$WORK/err" || fail "the line against the order was not named"
grep -q "world -> units has 1 include lines, above its figure 0" "$WORK/err" || fail "a new line along the order passed"
sh "$CHECK" --write "$WORK" > /dev/null || fail "--write refused lines against the order"
grep -q "^units world 2$" "$WORK/tools/include_figures.txt" || fail "--write did not record the pair against the order"
grep -q "^| units | world | 2 |$" "$WORK/docs/include-graph.md" || fail "the graph lacks the pair against the order"
grep -q "vfx < units < items < world < player" "$WORK/docs/include-graph.md" || fail "the graph lacks the order"
sh "$CHECK" "$WORK" > "$WORK/out" 2> "$WORK/err" || fail "the recorded lines against the order were refused"
grep -q "1 of 45 pairs of game folders include each other both ways; 2 include lines run against the order" \
  "$WORK/out" || fail "the game layer's figures are wrong: $(cat "$WORK/out")"
# The search finds that world below units leaves one line against the order instead of two.
sh "$CHECK" --order "$WORK" > "$WORK/out" || fail "--order failed"
grep -q "^best order: vfx < world < items < units < player" "$WORK/out" || fail "--order: $(cat "$WORK/out")"
grep -q "^lines against it: 1$" "$WORK/out" || fail "--order counted: $(cat "$WORK/out")"
rm -r "$WORK/src/units" "$WORK/src/player"
sed -i '$d' "$WORK/src/world/w.cpp"

# A folder outside every layer must be placed first.
mkdir -p "$WORK/src/screens"
echo '// new' > "$WORK/src/screens/s.cpp"
expect_fail "the folder screens belongs to no layer" "an unknown folder"
echo "selftest ok"
