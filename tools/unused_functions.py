#!/usr/bin/env python3
"""Functions of the product that nothing calls, and those that only tests call.

Usage: python3 tools/unused_functions.py [--list] [root]

Lists every function defined in src/, native/, port/ and net/ (found with Universal Ctags) and
counts the other places its name stands in code, comments and strings left out: in the product
folders and tools/ (callers), and in tests/ and bench/. The lines of its own definitions and
declarations do not count. A name used once anywhere else (a call, a row of a handler table, a
callback passed by name, a macro's body) is in use. Prints the two counts; --list also prints
each function with its file and line, grouped as "never called" and "only tests".

A name defined more than once (a static helper of the same name in two files, overloads) counts
as one; a static function used in its own file only is in use when its file uses it.
"""

import os
import re
import subprocess
import sys
from collections import defaultdict

PRODUCT = ["src", "native", "port", "net"]
CALLERS = PRODUCT + ["tools"]
TESTS = ["tests", "bench"]
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".cc")

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def strip_comments_and_strings(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2 : k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                k = i - 1
                while k > 0 and (text[k - 1].isalnum() or text[k - 1] in "_."):
                    k -= 1
                if text[k].isdigit():  # a digit separator: 1'000
                    out.append(c)
                    i += 1
                    continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_files(root, folders):
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def tags(root):
    """(name, kind, file, line, scope, is_static) of every function definition and prototype."""
    cmd = ["ctags", "-R", "--languages=C++,C", "--langmap=C++:+.h", "--kinds-C++=fp", "--kinds-C=fp",
           "--fields=+nKZs", "--fields-C++=+{properties}", "--fields-C=+{properties}", "--extras=-q", "--sort=no", "-f", "-"] + PRODUCT
    out = subprocess.run(cmd, cwd=root, capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        parts = line.split("\t")
        name, path = parts[0], parts[1]
        fields = dict(p.split(":", 1) for p in parts[3:] if ":" in p)
        kind = parts[3] if len(parts) > 3 else ""
        if kind == "prototype" and "static_assert" in fields.get("typeref", ""):
            continue  # ctags reads static_assert(check()) as a prototype of check
        result.append((name, kind, path, int(fields.get("line", "0")),
                       fields.get("scope", ""), "static" in fields.get("properties", "")))
    return result


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = args[0] if args else "."

    defs = defaultdict(list)  # name -> [(file, line, static)]
    decl_lines = defaultdict(set)  # name -> {(file, line)}
    for name, kind, path, line, scope, static in tags(root):
        if name == "main" or name.startswith(("operator", "__anon", "~")):
            continue
        decl_lines[name].add((path, line))
        if kind == "function":
            defs[name].append((path, line, static))

    uses = {"callers": defaultdict(int), "tests": defaultdict(int)}
    uses_in_file = defaultdict(int)  # (name, file) -> count, for static functions
    for group, folders in (("callers", CALLERS), ("tests", TESTS)):
        for path in source_files(root, folders):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = strip_comments_and_strings(f.read())
            for lineno, line in enumerate(text.split("\n"), 1):
                for m in IDENT.finditer(line):
                    name = m.group(0)
                    if name not in defs:
                        continue
                    if (path, lineno) in decl_lines[name] and line.count(name) == 1:
                        continue
                    uses[group][name] += 1
                    uses_in_file[(name, path)] += 1

    never, only_tests = [], []
    for name in sorted(defs):
        sites = defs[name]
        if all(static for _, _, static in sites) and len(sites) == 1:
            path = sites[0][0]
            called = uses_in_file[(name, path)] > 0 or (
                path.endswith(".h") and uses["callers"][name] > 0)
        else:
            called = uses["callers"][name] > 0
        if called:
            continue
        (never if uses["tests"][name] == 0 else only_tests).append((name, sites))

    print(f"never called: {len(never)}")
    print(f"only tests: {len(only_tests)}")
    if listing:
        for title, group in (("never called", never), ("only tests", only_tests)):
            print(f"\n# {title}")
            for name, sites in group:
                where = ", ".join(f"{p}:{l}" for p, l, _ in sites)
                print(f"{name}\t{where}")


if __name__ == "__main__":
    main()
