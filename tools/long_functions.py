#!/usr/bin/env python3
"""Lists the functions longer than a limit (default 100 lines) in the given folders.

Usage: python3 tools/long_functions.py [--limit N] [folder ...]   (default folders: src native port net lobby)

A definition starts at column 0 with a name followed by '(' and its body runs from the first '{'
to the matching '}' (braces in strings, characters and // comments are not counted). A function
whose comment right above it starts a line with "Long on purpose:" says why it stays long; the
last line gives the count of those without such a reason, and the exit status is 1 when any.
"""
import os
import re
import sys

HEAD = re.compile(r'^(?!(?:namespace|struct|enum|class|union|typedef|using|static_assert|extern "C"|if|for|while|switch|return)\b)'
                  r'[A-Za-z_][\w:<>,\s\*&]*?\b([A-Za-z_][\w:~]*)\s*\(')
STRIP = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*')


def functions(path):
    lines = open(path, encoding='utf-8', errors='replace').read().split('\n')
    i = 0
    while i < len(lines):
        m = HEAD.match(lines[i])
        if not m or lines[i].rstrip().endswith(';'):
            i += 1
            continue
        # The header may run over a few lines; a ';' before the '{' makes it a declaration.
        j = i
        while j < len(lines) and j < i + 8 and '{' not in STRIP.sub('', lines[j]) and not lines[j].rstrip().endswith(';'):
            j += 1
        if j >= len(lines) or '{' not in STRIP.sub('', lines[j]):
            i += 1
            continue
        depth, k = 0, j
        for k in range(j, len(lines)):
            s = STRIP.sub('', lines[k])
            depth += s.count('{') - s.count('}')
            if depth <= 0:
                break
        above = []
        a = i - 1
        while a >= 0 and lines[a].lstrip().startswith('//'):
            above.append(lines[a])
            a -= 1
        reason = any(l.lstrip().startswith('// Long on purpose:') for l in above)
        yield m.group(1), i + 1, k - i + 1, reason
        i = k + 1


def main(argv):
    limit = 100
    if len(argv) >= 2 and argv[0] == '--limit':
        limit, argv = int(argv[1]), argv[2:]
    folders = argv or ['src', 'native', 'port', 'net', 'lobby']
    found = []
    for folder in folders:
        for dirpath, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.join(dirpath, name)
                    for fn, line, length, reason in functions(path):
                        if length > limit:
                            found.append((length, path, line, fn, reason))
    for length, path, line, fn, reason in sorted(found, reverse=True):
        print(f'{length:5d} {path}:{line} {fn}{"  (reason given)" if reason else ""}')
    without = sum(1 for f in found if not f[4])
    print(f'{len(found)} functions over {limit} lines, {without} without a reason')
    return 1 if without else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
