#!/usr/bin/env python3
"""Finds the order of the game layer's folders with the fewest include lines against it.

    tools/include_order.py <counts> <folder> [<folder> ...]

<counts> holds the lines of `tools/check_includes.sh --print`: from, to, include lines. The folders
are the game layer in its order today, lowest first. An include line is against an order when its
file's folder stands lower than the included header's. The search is exact: the fewest lines of
every set of folders put lowest are found once, set by set (2^n sets of n folders), so ten or a
dozen folders take a moment. Of two orders with as few lines, the one that keeps more of today's
order wins, so the answer only moves when the code moves.

Prints three lines: the best order, its lines against it, and today's order's.
"""
import sys


def read_counts(path):
    counts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2].isdigit():
                counts[(parts[0], parts[1])] = int(parts[2])
    return counts


def against(order, counts):
    return sum(counts.get((order[i], order[j]), 0) for i in range(len(order)) for j in range(i + 1, len(order)))


def best_order(folders, counts):
    n = len(folders)
    # up[f][k]: lines from folder k to folder f (k below f makes them lines against the order).
    up = [[counts.get((folders[k], folders[f]), 0) for k in range(n)] for f in range(n)]
    full = (1 << n) - 1
    best = [None] * (1 << n)  # per set put lowest: (lines, placements off today's order, last)
    best[0] = (0, 0, -1)
    for below in range(1 << n):
        if best[below] is None:
            continue
        lines, moved, _ = best[below]
        placed = bin(below).count("1")
        for f in range(n):
            if below >> f & 1:
                continue
            cost = sum(up[f][k] for k in range(n) if below >> k & 1)
            key = (lines + cost, moved + (f != placed), f)
            if best[below | 1 << f] is None or key[:2] < best[below | 1 << f][:2]:
                best[below | 1 << f] = key
    order, left = [], full
    while left:
        f = best[left][2]
        order.append(folders[f])
        left &= ~(1 << f)
    order.reverse()
    return order, best[full][0]


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: include_order.py <counts> <folder> [<folder> ...]\n")
        return 2
    counts = read_counts(argv[1])
    folders = argv[2:]
    order, lines = best_order(folders, counts)
    print("best order: " + " < ".join(order))
    print("lines against it: %d" % lines)
    print("lines against today's order (%s): %d" % (" < ".join(folders), against(folders, counts)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
