#!/bin/sh
# Fails when docs/stand-ins.md and the stand-in files disagree.
#
#   tools/check_standins.sh <source root>
#
# A stand-in is a function or a game-image variable defined at file level in a file named
# *_standins.cpp (under src/, port/, net/ or native/). docs/stand-ins.md has one table row per
# stand-in file: the names it defines in backticks in the first column, the file in the last. A
# name defined twice in a file (overloads) is listed twice; a parameter list after a name, as in
# `name(uint32_t)`, only tells the overloads apart for the reader. The check fails when:
# - a stand-in file defines a name that its row does not list (or it has no row),
# - a row lists a name that its file does not define (defined elsewhere, or nowhere),
# - a row names a file that does not exist, or two rows name the same file,
# - a stand-in name is also defined in a file that is not a stand-in file (a dead copy or a
#   shadowing overload next to the real function).
# Helpers of a stand-in file (static, or in an unnamed namespace) are not stand-ins.
set -eu
ROOT=${1:?usage: check_standins.sh <source root>}
DOC="$ROOT/docs/stand-ins.md"
[ -f "$DOC" ] || { echo "check_standins: no docs/stand-ins.md in $ROOT" >&2; exit 2; }

TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT

# "file name" for each name the C++ files define at file level (helpers and declarations left
# out); the files are given relative to the source root.
defined_names() {  # files...
  [ $# -gt 0 ] || return 0
  (cd "$ROOT" && awk '
    function flush() { if (pending != "") { if (kind == "def") print FILENAME " " pending; pending = "" } }
    FNR == 1 { anon = 0; collecting = 0; pending = "" }
    /^[ \t]*#/ || /^[ \t]*\/\// { next }
    /^namespace[ \t]*\{/ { anon = 1; next }
    anon && /^\}[ \t]*\/\/[ \t]*namespace/ { anon = 0; next }
    anon { next }
    collecting {
      if ($0 ~ /\{/) { kind = "def"; collecting = 0; flush() }
      else if ($0 ~ /;[ \t]*$/) { kind = ""; collecting = 0; pending = "" }
      next
    }
    /^KVT_STATE[ \t]/ {
      line = $0; sub(/[ \t]*(\[[^]]*\])?[ \t]*(=.*)?;.*$/, "", line)
      n = split(line, w, /[ \t*&]+/); print FILENAME " " w[n]; next
    }
    /^[A-Za-z_]/ && /\(/ {
      if ($0 ~ /^(static|extern|template|using|typedef|struct|class|enum|constexpr|namespace)[ \t]/) next
      head = $0; sub(/\(.*$/, "", head)
      n = split(head, w, /[ \t*&]+/); pending = w[n]
      if (pending !~ /^[A-Za-z_][A-Za-z0-9_]*$/) { pending = ""; next }
      if ($0 ~ /\{/) { kind = "def"; flush() }
      else if ($0 ~ /;[ \t]*$/) { pending = "" }
      else collecting = 1
      next
    }
  ' "$@")
}

# Every stand-in file's definitions: "file name" lines.
FILES=$(cd "$ROOT" && find src port net native -name '*_standins.cpp' 2>/dev/null | sort)
# shellcheck disable=SC2086 # the paths hold no blanks
defined_names $FILES > "$TMP/defined"

# The table's rows: "file name" lines, and the files of the rows.
awk -F'|' '
  /^\|/ && $0 ~ /_standins\.cpp/ {
    file = $(NF - 1); gsub(/[ \t`]/, "", file)
    print file > "'"$TMP/rows"'"
    names = $2
    while (match(names, /`[^`]*`/)) {
      name = substr(names, RSTART + 1, RLENGTH - 2); names = substr(names, RSTART + RLENGTH)
      sub(/\(.*$/, "", name); gsub(/[ \t]/, "", name)
      print file " " name
    }
  }
' "$DOC" > "$TMP/listed"
[ -f "$TMP/rows" ] || : > "$TMP/rows"

FAIL=0
report() { [ "$FAIL" = 1 ] || echo "check_standins: docs/stand-ins.md and the stand-in files disagree:" >&2; FAIL=1; echo "  $1" >&2; }

for file in $(sort "$TMP/rows" | uniq -d); do report "$file has more than one row"; done
for file in $(sort -u "$TMP/rows"); do
  [ -f "$ROOT/$file" ] || report "$file is named by a row but does not exist"
done
for f in $FILES; do
  grep -qx "$f" "$TMP/rows" || report "$f has no row"
done

# Counted "file name" pairs on each side; a pair whose counts differ is a missing or extra entry.
sort "$TMP/defined" | uniq -c | awk '{ print $2 " " $3 " " $1 }' > "$TMP/defined_counts"
sort "$TMP/listed" | uniq -c | awk '{ print $2 " " $3 " " $1 }' > "$TMP/listed_counts"
awk '
  FNR == NR { d[$1 " " $2] = $3; next }
  { l[$1 " " $2] = $3 }
  END {
    for (k in d) if (d[k] != l[k]) print "defined " d[k] "x, listed " (l[k] + 0) "x: " k
    for (k in l) if (!(k in d)) print "listed " l[k] "x, not defined there: " k
  }
' "$TMP/defined_counts" "$TMP/listed_counts" | sort > "$TMP/diff"
while IFS= read -r line; do report "$line"; done < "$TMP/diff"

# A stand-in name also defined at file level outside the stand-in files.
OTHERS=$(cd "$ROOT" && find src port net native \( -name '*.cpp' -o -name '*.c' \) ! -name '*_standins.cpp' 2>/dev/null | sort)
# shellcheck disable=SC2086
defined_names $OTHERS > "$TMP/elsewhere"
awk 'FNR == NR { s[$2] = $1; next } ($2 in s) { print $2 " (stand-in in " s[$2] ") is also defined in " $1 }' \
  "$TMP/defined" "$TMP/elsewhere" | sort -u > "$TMP/twice"
while IFS= read -r line; do report "$line"; done < "$TMP/twice"

if [ "$FAIL" = 1 ]; then
  echo "A stand-in file's names and its row in docs/stand-ins.md must match one for one; the work" >&2
  echo "that builds a stand-in's owner removes the stand-in and its name together." >&2
  exit 1
fi
echo "check_standins: ok ($(wc -l < "$TMP/defined") stand-ins in $(echo "$FILES" | wc -w) files)"
