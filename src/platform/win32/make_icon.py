#!/usr/bin/env python3
"""Writes tazel.ico: a yellow T with a text cursor on a blue tile, at 16, 32 and 48 pixels.

Run it again only to change the icon; the .ico it writes is checked in and compiled by windres.
"""
import struct
import sys

BLUE = (0x1C, 0x3F, 0xB0, 0xFF)      # RGBA
EDGE = (0x0E, 0x20, 0x60, 0xFF)
YELLOW = (0xFF, 0xE0, 0x30, 0xFF)
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y, size):
    """The colour at the centre of pixel (x, y) of the size x size image, on a 48-unit grid."""
    u, v = (x + 0.5) * 48 / size, (y + 0.5) * 48 / size
    corner = 6
    # Rounded tile: cut the four corners on a circle of radius `corner`.
    cx = min(max(u, corner), 48 - corner)
    cy = min(max(v, corner), 48 - corner)
    if (u - cx) ** 2 + (v - cy) ** 2 > corner ** 2:
        return CLEAR
    if u < 2 or v < 2 or u >= 46 or v >= 46:
        return EDGE
    if 8 <= v < 15 and 8 <= u < 34:      # the bar of the T
        return YELLOW
    if 15 <= v < 40 and 17.5 <= u < 24.5:  # the stem of the T
        return YELLOW
    if 34 <= v < 40 and 29 <= u < 40:    # an underline cursor
        return WHITE
    return BLUE


def image(size):
    """One icon image: a 32-bit bottom-up DIB of double height, then its 1-bit AND mask."""
    rows = [[pixel(x, y, size) for x in range(size)] for y in range(size)]
    colour = b"".join(
        bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def icon(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "tazel.ico"
    with open(target, "wb") as file:
        file.write(icon([16, 32, 48]))
