#!/bin/sh
# Counts the include lines between the program's folders and keeps the layers apart.
#
#   tools/check_includes.sh <source root>          check
#   tools/check_includes.sh --write <source root>  record today's figures and redraw the graph
#   tools/check_includes.sh --print <source root>  print today's counts: from, to, lines
#   tools/check_includes.sh --order <source root>  search the game layer's best order (python3)
#
# Every `#include "..."` of a .cpp or .h in src/*/, native/, port/ and net/ that names a file of
# those folders counts once for its pair of folders (a file in src/<f>/ belongs to <f>, src/main.cpp
# to app). The folders form three layers:
#   engine  core gfx sound native port net   knows nothing of game rules
#   game    vfx units items world player ui environment monsters game menus (GAME_ORDER below)
#   root    app                              wires everything together; nothing includes it
# The game layer's folders stand in an order, lowest first: an include line from a folder to one
# above it runs against the order. The order is fixed in GAME_ORDER; --order searches the one with
# the fewest lines against it over today's counts (tools/include_order.py), for the day the code
# has moved enough to change it.
# The check fails when the engine includes the game or the root, when the game includes the root,
# when a folder belongs to no layer, and when a pair's count rises above its figure in
# tools/include_figures.txt (a pair missing there has the figure 0), a game pair against the order
# included. Lowering a figure is how the code gets better: the check says when one can be lowered,
# and --write records the counts. Raising one needs a reason in the commit. The check prints the
# game layer's figures: the pairs of its folders that include each other both ways and the lines
# against the order. --write also draws the graph of the folders and the order in
# docs/include-graph.md.
set -eu
WRITE=0
PRINT=0
ORDER=0
case "${1:-}" in
  --write) WRITE=1; shift ;;
  --print) PRINT=1; shift ;;
  --order) ORDER=1; shift ;;
esac
ROOT=${1:?usage: check_includes.sh [--write | --print | --order] <source root>}
# The game layer from its lowest folder to its highest: the order with the fewest include lines
# against it when it was fixed (found by --order).
GAME_ORDER="vfx units items world player ui environment monsters game menus"
FIGURES="$ROOT/tools/include_figures.txt"
GRAPH="$ROOT/docs/include-graph.md"
[ -d "$ROOT/src" ] || { echo "check_includes: no src/ folder in $ROOT" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
(cd "$ROOT" && find src native port net -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort) > "$WORK/files"
touch "$WORK/figures"
[ -f "$FIGURES" ] && grep -v '^[ \t]*#' "$FIGURES" | awk 'NF == 3' > "$WORK/figures"

# One line "from to file header" per include line that crosses folders.
(cd "$ROOT" && while read -r file; do
  sed -n 's/^[ \t]*#[ \t]*include[ \t]*"\([^"]*\)".*/\1/p' "$file" | sed "s|^|$file |"
done < "$WORK/files") | awk -v files="$WORK/files" '
  function folder(path,   p, n) {
    n = split(path, p, "/")
    if (p[1] == "src") return n > 2 ? p[2] : "app"
    return p[1]
  }
  function dir(path) { sub(/\/[^\/]*$/, "", path); return path }
  BEGIN { while ((getline f < files) > 0) known[f] = 1 }
  {
    file = $1; header = $2
    # The compiler looks beside the including file first, then in the include folders.
    n = split(dir(file) "/" header " src/" header " " header " native/" header " port/" header " net/" header, cand, " ")
    for (i = 1; i <= n; i++) if (cand[i] in known) {
      from = folder(file); to = folder(cand[i])
      if (from != to) print from, to, file, header
      break
    }
  }' > "$WORK/lines"
awk '{ print $1, $2 }' "$WORK/lines" | LC_ALL=C sort | uniq -c | awk '{ print $2, $3, $1 }' > "$WORK/counts"
if [ "$PRINT" = 1 ]; then
  cat "$WORK/counts"
  exit 0
fi
if [ "$ORDER" = 1 ]; then
  # shellcheck disable=SC2086
  python3 "$(dirname "$0")/include_order.py" "$WORK/counts" $GAME_ORDER
  exit $?
fi

layer() {  # folder
  case " $GAME_ORDER " in
    *" $1 "*) echo game; return ;;
  esac
  case "$1" in
    core | gfx | sound | native | port | net) echo engine ;;
    app) echo root ;;
    *) echo none ;;
  esac
}

# The game pairs against the order, "from to lines", from the lowest folder up.
awk -v order="$GAME_ORDER" '
  BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) rank[o[i]] = i }
  ($1 in rank) && ($2 in rank) && rank[$1] < rank[$2] { print rank[$1], rank[$2], $0 }' "$WORK/counts" |
  LC_ALL=C sort -n -k1,1 -k2,2 | cut -d' ' -f3- > "$WORK/against"
# The game layer's figures: the pairs of its folders that include each other both ways, of all its
# pairs, and the lines against the order.
game_figures() {
  awk -v order="$GAME_ORDER" -v against="$WORK/against" '
    BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) game[o[i]] = 1 }
    ($1 in game) && ($2 in game) { lines[$1 " " $2] = $3 }
    END {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
        if (lines[o[i] " " o[j]] > 0 && lines[o[j] " " o[i]] > 0) both++
      while ((getline l < against) > 0) { split(l, p, " "); up += p[3] }
      printf "%d of %d pairs of game folders include each other both ways; %d include lines run against the order\n",
        both, n * (n - 1) / 2, up
    }' "$WORK/counts"
}

FAIL=0
for f in $(cd "$ROOT" && { ls -d src/*/ 2>/dev/null; ls -d native port net 2>/dev/null; } | sed 's|^src/||; s|/$||'); do
  if [ "$(layer "$f")" = none ]; then
    echo "check_includes: the folder $f belongs to no layer: add it to layer() in tools/check_includes.sh" >&2
    FAIL=1
  fi
done

while read -r from to count; do
  lf=$(layer "$from")
  lt=$(layer "$to")
  case "$lf:$lt" in
    engine:game | engine:root | game:root)
      echo "check_includes: $from ($lf) includes $to ($lt) $count times; the $lf may not:" >&2
      awk -v a="$from" -v b="$to" '$1 == a && $2 == b { print "  " $3 ": \"" $4 "\"" }' "$WORK/lines" | head -20 >&2
      FAIL=1
      continue ;;
  esac
  figure=$(awk -v a="$from" -v b="$to" '$1 == a && $2 == b { print $3 }' "$WORK/figures")
  if [ "$count" -gt "${figure:-0}" ] && [ "$WRITE" = 0 ]; then
    if grep -q "^$from $to " "$WORK/against"; then
      echo "check_includes: $from -> $to runs against the game layer's order ($(echo "$GAME_ORDER" | sed 's/ / < /g'))" \
        "with $count include lines, above its figure ${figure:-0} in tools/include_figures.txt:" >&2
      awk -v a="$from" -v b="$to" '$1 == a && $2 == b { print "  " $3 ": \"" $4 "\"" }' "$WORK/lines" | head -20 >&2
    else
      echo "check_includes: $from -> $to has $count include lines, above its figure ${figure:-0}" \
        "in tools/include_figures.txt" >&2
    fi
    FAIL=1
  fi
done < "$WORK/counts"

if [ "$WRITE" = 1 ]; then
  [ "$FAIL" = 0 ] || { echo "check_includes: not written: the layers are broken" >&2; exit 1; }
  {
    echo "# Include lines per pair of folders: from, to, the most there may be (tools/check_includes.sh)."
    echo "# Lower a figure when the code lets you; raising one needs a reason in the commit."
    cat "$WORK/counts"
  } > "$FIGURES"
  {
    echo "# Where things go: the include graph of the folders"
    echo
    echo "Drawn by \`tools/check_includes.sh --write .\` from the include lines of src/, native/, port/ and"
    echo "net/; the same script, run by the tests, fails when the engine includes the game, when anything"
    echo "includes the composition root, or when a pair below gains include lines."
    echo
    echo "- **Root** (src/app, src/main.cpp): the start-up wiring, the image-init sequence, the automation"
    echo "  and test hooks and the add-ons that drive menus and game state. It may include anything."
    echo "- **Game** ($(echo "$GAME_ORDER" | sed 's/ /, /g')): the rules."
    echo "  Its folders call each other where the rules do, in an order (below)."
    echo "- **Engine** (core, gfx, sound, native, port, net): files, window, drawing, sound, input routing,"
    echo "  the link. It knows nothing of game rules: what it needs from the game comes in as values, handler"
    echo "  tables or hooks that the game or the root installs."
    echo
    echo "A new file goes in the lowest layer whose headers are enough for it."
    echo
    echo "## The game layer's order"
    echo
    echo "From the lowest folder to the highest (\`GAME_ORDER\` in the script; \`--order\` searches the order"
    echo "with the fewest lines against it over today's counts):"
    echo
    echo "    $(echo "$GAME_ORDER" | sed 's/ / < /g')"
    echo
    echo "A folder's include of a header of a folder above it runs against the order. Today:"
    echo
    echo "- $(game_figures | sed 's/; /;\n- /')."
    echo
    echo "The pairs against the order, each held to its figure like every pair:"
    echo
    echo "| from | to | lines |"
    echo "|---|---|---:|"
    while read -r from to count; do
      echo "| $from | $to | $count |"
    done < "$WORK/against"
    echo
    echo "## Include lines per pair (from → to)"
    echo
    echo "| from | layer | to | layer | lines |"
    echo "|---|---|---|---|---:|"
    while read -r from to count; do
      echo "| $from | $(layer "$from") | $to | $(layer "$to") | $count |"
    done < "$WORK/counts"
    echo
    echo "## Graphviz"
    echo
    echo '```dot'
    echo "digraph folders {"
    echo "  rankdir=BT; node [shape=box];"
    for l in root game engine; do
      printf '  subgraph cluster_%s { label="%s";' "$l" "$l"
      for f in app core gfx sound native port net $GAME_ORDER; do
        [ "$(layer "$f")" = "$l" ] && printf ' "%s";' "$f"
      done
      echo " }"
    done
    awk '{ printf "  \"%s\" -> \"%s\" [label=%s];\n", $1, $2, $3 }' "$WORK/counts"
    echo "}"
    echo '```'
  } > "$GRAPH"
  echo "check_includes: wrote $(wc -l < "$WORK/counts") pairs to tools/include_figures.txt and the graph to docs/include-graph.md"
  exit 0
fi

[ "$FAIL" = 0 ] || exit 1
awk 'NR == FNR { now[$1 " " $2] = $3; next } { if (now[$1 " " $2] + 0 < $3) print "  " $1 " -> " $2 ": " now[$1 " " $2] + 0 " (figure " $3 ")" }' \
  "$WORK/counts" "$WORK/figures" > "$WORK/lower"
if [ -s "$WORK/lower" ]; then
  echo "check_includes: these pairs have fewer include lines than their figures; run --write to lower them:"
  cat "$WORK/lower"
fi
echo "check_includes: game layer $(echo "$GAME_ORDER" | sed 's/ / < /g'): $(game_figures)"
echo "check_includes: ok ($(wc -l < "$WORK/files") files, $(awk '{ s += $3 } END { print s + 0 }' "$WORK/counts") include lines across folders)"
