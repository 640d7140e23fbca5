#!/usr/bin/env python3
"""Finds the string ids the game code names by number and keeps data/required_ids.txt whole.

Run from anywhere (python3 data/gen/scan_string_ids.py [--write]). It reads src/**/*.{h,cpp}
and collects, as string ids:
  - the literal values handed to a parameter that holds a string id: every function whose
    declaration names an int parameter like string_id, title_string_id, message_id, text_id ...,
    and safestring_create_from_id / safestring_concat_from_id (both arms of a ?:, not the
    operands of a comparison, a mask, a subscript or a nested call);
  - the values of named constants and constant arrays whose name says they hold texts
    (..._string, ..._title, ..._caption, ..._names, ..._text_ids ...);
  - the ranges of the offset rules below (a base plus a kind, a colour, a grade, a draw).
A base plus an offset that the rules below do not cover is an error: add its rule.

Without --write it lists the ids that required_ids.txt lacks and exits 1 when there are any;
with --write it appends them (why: the file and the function or constant naming them).
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
REQUIRED = os.path.join(ROOT, "data", "required_ids.txt")

# base id: (number of ids, what picks one)
OFFSET_RULES = {
    98: (4, "invader's night shout, a draw of 4"),
    342: (7, "damage type 0..5 of a weapon, 348 for the sixth"),
    344: (4, "resistance kinds 2..5"),
    916: (4, "resistance affix of kinds 2..5"),
    1177: (9, "menu tip 0..8"),
    1330: (4, "elemental damage affix of kinds 2..5"),
    3490: (16, "mushroom colour 0..15"),
    3506: (16, "mushroom type 0..15"),
    3745: (3, "building layer 0..2"),
    1155: (4, "named wanderer's first name, a draw of 4"),
    1159: (4, "named wanderer's title, a draw of 4"),
    1702: (4, "season 0..3"),
    4094: (4, "set bonus kinds 11..14"),
    951: (10, "built item's prefix, a draw of 10"),
    961: (5, "rare weapon name 0..4 (4083 the sixth)"),
    971: (10, "ultra item's prefix of trigger 0..4 (every second row)"),
    3236: (4, "community page's four links"),
    4164: (3, "item grades 10..12"),
    4178: (3, "item grades 13..15"),
    # A name and the description in the row after it.
    3310: (4, "race 0..1 name and description"),
    39: (6, "game style 0..2 name and description"),
    1753: (2, "game style 3 name and description"),
    1759: (2, "game style 4 name and description"),
}
# Fields of table rows that hold a string id although their names do not say so.
ROW_TEXT_FIELDS = {"map_row": {"heading", "reached", "done"}}
ROW_FIELD = re.compile(r"(^|_)(text|title|description|desc|heading|caption|label|string|name)(_id|_string)?$")
# Rows whose string field is the first of a run: (first field, count field).
ROW_RANKS = {"ancient_tree_node": ("desc", "max_rank")}
GENERIC_WHY = "string id named by the game code"
# Values the patterns catch that are not string ids.
NOT_STRINGS = set()

PARAM = re.compile(
    r"(string|text|caption|title|message|msg|label|tip)[a-z_]*_?id$|_text$|"
    r"^(string_id|id_string|sid|msg|message|string|text_id|label|heading|caption)$")
# Assignments of a literal to a field or variable that holds a string id.
ASSIGN = re.compile(r"\b((?!max_|num_)(?![a-z_0-9]*(?:size|cell|count|kind|type|index|offset))[a-z_]*(?:string_id|description_id|_text))\s*=\s*([^;,=][^;,]*)[;,]")
CONST = re.compile(
    r"(?:constexpr|const)\s+(?:u?int32_t|int|uint32_t)\s+"
    r"((?!num_|max_)(?![a-z_0-9]*(?:layer|texture|height|width|timer|side|rows|window|column|pad_|margin|_min|_max|vertices|size|cell|count|kind|type|index|offset|steps|time))"
    r"[a-z_0-9]*(?:string|caption|title|message|msg|text|label|tip|prefix|names|name_ids|text_ids)[a-z_0-9]*)"
    r"\s*(\[[^\]]*\])*\s*=\s*(\{[^;}]*\}|[^;,{}]+)\s*[;,]")
DECL = re.compile(r"\b([a-z_][a-z0-9_]*)\s*\(([^()]*)\)\s*(const)?\s*[{;]")
LITERAL = re.compile(r"(?<![\w.])(\d+)u?(?![\w.])")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: " " * len(m.group(0)), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    return re.sub(r"'(\\.|[^'\\])*'", "''", text)


def split_args(s):
    args, depth, cur = [], 0, ""
    for ch in s:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            args.append(cur)
            cur = ""
        else:
            cur += ch
    args.append(cur)
    return args


def call_args(text, pos):
    depth = 0
    for i in range(pos, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[pos + 1:i]
    return None


def values_only(arg):
    """The parts of an expression that can be the value: no calls, subscripts, tests or masks."""
    prev = None
    while prev != arg:
        prev = arg
        arg = re.sub(r"\b[a-z_][a-z0-9_]*\s*\([^()]*\)", "_", arg)
        arg = re.sub(r"\[[^\[\]]*\]", "", arg)
    arg = re.sub(r"[\w.>-]+\s*(==|!=|<=|>=|<|>)\s*[\w.]+", "_", arg)
    arg = re.sub(r"(&|\||\^|<<|>>|%|-)\s*\w+", "_", arg)
    return arg


def row_tables(texts, found):
    """String ids in the rows of constant tables of a struct with string-id fields."""
    fields, names_of = {}, {}
    for text in texts.values():
        for m in re.finditer(r"\bstruct\s+([a-z_][a-z0-9_]*)\s*\{([^{}]*)\};", text):
            names, ok = [], True
            for decl in m.group(2).split(";"):
                decl = decl.strip()
                if not decl:
                    continue
                dm = re.match(r"(?:const\s+)?[a-z_][a-z0-9_:]*\s+(.*)$", decl, re.S)
                if not dm or "(" in decl:
                    ok = False
                    break
                names += [n.split("[")[0].strip() for n in dm.group(1).split(",")]
            if not ok:
                continue
            picks = {i for i, n in enumerate(names)
                     if ROW_FIELD.search(n) or n in ROW_TEXT_FIELDS.get(m.group(1), ())}
            if picks:
                fields[m.group(1)] = picks
                names_of[m.group(1)] = names
    for path in sorted(texts):
        text = texts[path]
        for name, picks in fields.items():
            for m in re.finditer(r"\b%s\s+([a-z_][a-z0-9_]*)\s*(\[[^\]]*\])+\s*=\s*\{" % name, text):
                body = call_args(text.replace("{", "(").replace("}", ")"), m.end() - 1)
                if body is None:
                    continue
                for row in split_args(body):
                    row = row.strip()
                    if not row.startswith("("):
                        continue
                    cells = split_args(row[1:row.rfind(")")])
                    ranked = ROW_RANKS.get(name)
                    if ranked:
                        first, count = (names_of[name].index(f) for f in ranked)
                        base, n = (LITERAL.search(values_only(cells[k])) for k in (first, count))
                        if base and n:
                            for v in range(int(base.group(1)), int(base.group(1)) + int(n.group(1))):
                                found.setdefault(v, "%s %s ranks" % (path, m.group(1)))
                    for i in picks:
                        if i < len(cells):
                            for lm in LITERAL.finditer(values_only(cells[i])):
                                found.setdefault(int(lm.group(1)), "%s %s" % (path, m.group(1)))


def scan():
    texts = {}
    for folder, _, names in os.walk(os.path.join(ROOT, "src")):
        for name in names:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    texts[os.path.relpath(path, ROOT)] = strip_comments(f.read())
    sinks = {"safestring_create_from_id": {1}, "safestring_concat_from_id": {1}}
    for text in texts.values():
        for m in DECL.finditer(text):
            if m.group(1) in ("if", "while", "for", "switch", "return", "sizeof"):
                continue
            for i, p in enumerate(split_args(m.group(2))):
                mm = re.match(r"(const\s+)?(u?int32_t|int|uint32_t)\s+([a-z_0-9]+)(\s*=.*)?$", p.strip())
                if mm and PARAM.search(mm.group(3)):
                    sinks.setdefault(m.group(1), set()).add(i)
    found, errors = {}, []
    for path in sorted(texts):
        text = texts[path]
        for name, positions in sinks.items():
            for m in re.finditer(r"\b%s\s*\(" % name, text):
                args = call_args(text, m.end() - 1)
                if args is None:
                    continue
                args = split_args(args)
                for i in positions:
                    if i >= len(args):
                        continue
                    arg = values_only(args[i])
                    for lm in LITERAL.finditer(arg):
                        v = int(lm.group(1))
                        offset = re.match(r"\s*\+", arg[lm.end():]) or re.search(r"\+\s*$", arg[:lm.start()])
                        if offset and v < 10:
                            continue  # the row after a named one (a race's or style's description): see the rules
                        if offset and v not in OFFSET_RULES:
                            errors.append("%s:%d: %d + an offset has no rule" %
                                          (path, text.count("\n", 0, m.start()) + 1, v))
                        found.setdefault(v, "%s %s" % (path, name))
        for m in ASSIGN.finditer(text):
            arg = values_only(m.group(2))
            for lm in LITERAL.finditer(arg):
                v = int(lm.group(1))
                if re.match(r"\s*\+", arg[lm.end():]):
                    if v not in OFFSET_RULES:
                        errors.append("%s: %s = %d + an offset has no rule" % (path, m.group(1), v))
                    continue
                found.setdefault(v, "%s %s" % (path, m.group(1)))
        for m in CONST.finditer(text):
            for lm in LITERAL.finditer(values_only(m.group(3))):
                found.setdefault(int(lm.group(1)), "%s %s" % (path, m.group(1)))
    row_tables(texts, found)
    for base, (count, why) in OFFSET_RULES.items():
        for v in range(base, base + count):
            found.setdefault(v, why)
    for v in NOT_STRINGS:
        found.pop(v, None)
    return found, errors


def required_strings():
    ids = set()
    with open(REQUIRED, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if len(cells) >= 2 and cells[0] == "strings":
                ids.add(int(cells[1]))
    return ids


def main():
    found, errors = scan()
    for e in errors:
        print(e, file=sys.stderr)
    missing = sorted(set(found) - required_strings())
    if "--write" in sys.argv[1:]:
        # Rows listed by hand before the scan say only that the code names them: give them the
        # place the scan found them at.
        with open(REQUIRED, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            cells = line.split("\t")
            if len(cells) == 3 and cells[0] == "strings" and cells[2] == GENERIC_WHY and int(cells[1]) in found:
                lines[i] = "strings\t%s\t%s" % (cells[1], found[int(cells[1])])
        with open(REQUIRED, "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(lines))
            for v in missing:
                f.write("strings\t%d\t%s\n" % (v, found[v]))
    elif missing:
        for v in missing:
            print("strings\t%d\t%s" % (v, found[v]))
    return 1 if errors or (missing and "--write" not in sys.argv[1:]) else 0


if __name__ == "__main__":
    sys.exit(main())
