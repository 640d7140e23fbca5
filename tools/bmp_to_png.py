#!/usr/bin/env python3
"""Turns the game's screenshots (24-bit uncompressed BMP) into PNG files, with zlib only.

    tools/bmp_to_png.py <picture.bmp> <picture.png>

Exit status 0 when the PNG was written, 1 with the reason on standard error when the
BMP is not one this converter reads (another depth, compressed, cut short).
"""
import struct
import sys
import zlib


class BadPicture(Exception):
    pass


def read_bmp(data):
    """Answers (width, height, rows): rows top first, each bytes of R, G, B."""
    if len(data) < 54 or data[:2] != b"BM":
        raise BadPicture("not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header_size, width, height, planes, depth, compression = struct.unpack_from("<IiiHHI", data, 14)
    if header_size < 40 or planes != 1 or depth != 24 or compression != 0:
        raise BadPicture("only 24-bit uncompressed BMP files are read (depth %d, compression %d)" % (depth, compression))
    top_down = height < 0
    height = abs(height)
    if width < 1 or height < 1 or width > 16384 or height > 16384:
        raise BadPicture("picture size %d x %d out of range" % (width, height))
    row_size = (width * 3 + 3) & ~3
    if offset < 54 or offset + row_size * height > len(data):
        raise BadPicture("the file is cut short")
    rows = []
    for y in range(height):
        at = offset + row_size * (y if top_down else height - 1 - y)
        bgr = data[at:at + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3] = bgr[2::3]
        rgb[1::3] = bgr[1::3]
        rgb[2::3] = bgr[0::3]
        rows.append(bytes(rgb))
    return width, height, rows


def png_bytes(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: bmp_to_png.py <picture.bmp> <picture.png>\n")
        return 2
    try:
        with open(argv[1], "rb") as f:
            width, height, rows = read_bmp(f.read())
        with open(argv[2], "wb") as f:
            f.write(png_bytes(width, height, rows))
    except (OSError, BadPicture) as error:
        sys.stderr.write("bmp_to_png: %s: %s\n" % (argv[1], error))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
