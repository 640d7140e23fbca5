#!/usr/bin/env python3
"""The screenshot converter (tools/bmp_to_png.py): a bottom-up and a top-down 24-bit BMP with
padded rows become the same PNG pixels; a BMP it does not read fails with status 1 and writes no
PNG.

    bmp_to_png_selftest.py <tools/bmp_to_png.py>
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

converter = sys.argv[1]
failures = []

# 3 x 2 pixels, top row first, as R, G, B.
top = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]
bottom = [(1, 2, 3), (250, 128, 7), (0, 0, 0)]


def bmp(rows_top_first, top_down=False, depth=24, cut=0):
    width = len(rows_top_first[0])
    row_size = (width * 3 + 3) & ~3  # 9 bytes of pixels, 3 of padding
    stored = rows_top_first if top_down else list(reversed(rows_top_first))
    pixels = b"".join(bytes(c for r, g, b in row for c in (b, g, r)).ljust(row_size, b"\xee") for row in stored)
    height = -len(rows_top_first) if top_down else len(rows_top_first)
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, 0, len(pixels), 0, 0, 0, 0)
    data = header + info + pixels
    return data[: len(data) - cut]


def png_pixels(data):
    """(width, height, rows of R, G, B bytes) of an 8-bit RGB PNG without filters."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    at, idat, ihdr = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8 : at + 8 + length]
        crc = struct.unpack_from(">I", data, at + 8 + length)[0]
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, "bad CRC of " + kind.decode()
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = ihdr[:4]
    assert (depth, colour) == (8, 2), "not 8-bit RGB"
    raw = zlib.decompress(idat)
    stride = 1 + width * 3
    assert len(raw) == stride * height, "wrong amount of pixel data"
    rows = []
    for y in range(height):
        assert raw[y * stride] == 0, "a filtered row"
        rows.append(raw[y * stride + 1 : (y + 1) * stride])
    return width, height, rows


expected = [bytes(c for p in top for c in p), bytes(c for p in bottom for c in p)]
with tempfile.TemporaryDirectory() as folder:
    cases = [
        ("bottom-up", bmp([top, bottom]), 0),
        ("top-down", bmp([top, bottom], top_down=True), 0),
        ("32-bit", bmp([top, bottom], depth=32), 1),
        ("cut short", bmp([top, bottom], cut=5), 1),
        ("not a BMP", b"PK\x03\x04" + bytes(60), 1),
        ("empty", b"", 1),
    ]
    for name, data, status in cases:
        source = os.path.join(folder, "in.bmp")
        target = os.path.join(folder, name.replace(" ", "-") + ".png")
        with open(source, "wb") as f:
            f.write(data)
        run = subprocess.run([sys.executable, converter, source, target], capture_output=True, text=True)
        if run.returncode != status:
            failures.append("%s: status %d, expected %d (%s)" % (name, run.returncode, status, run.stderr.strip()))
            continue
        if status != 0:
            if os.path.exists(target):
                failures.append("%s: a PNG was written" % name)
            if "bmp_to_png: " not in run.stderr:
                failures.append("%s: no reason given" % name)
            continue
        with open(target, "rb") as f:
            width, height, rows = png_pixels(f.read())
        if (width, height, rows) != (3, 2, expected):
            failures.append("%s: %d x %d %r" % (name, width, height, rows))

for failure in failures:
    print("FAIL", failure)
print("bmp_to_png: %d cases failed" % len(failures))
sys.exit(1 if failures else 0)
