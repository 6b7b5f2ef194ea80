#!/usr/bin/env python3
"""Writes the windows' icons, gui/icons/corvex.png (the program: a check mark on a blue tile)
and gui/icons/record.png (the record window: a page of text lines), 64 x 64 RGBA PNG files drawn
here with no library beyond the standard one."""

import os
import struct
import zlib

SIZE = 64


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def blank():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / float(dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2


def program_icon():
    pixels = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            if not inside_rounded(cx, cy, 2, 2, 62, 62, 10):
                continue
            pixels[y][x] = (31, 84, 158, 255)
            if near_segment(cx, cy, (15, 33), (27, 46), 8) or near_segment(cx, cy, (27, 46), (50, 18), 8):
                pixels[y][x] = (255, 255, 255, 255)
    return pixels


def record_icon():
    pixels = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            if not inside_rounded(cx, cy, 10, 3, 54, 61, 3):
                continue
            border = cx < 12.5 or cx > 51.5 or cy < 5.5 or cy > 58.5
            pixels[y][x] = (70, 70, 70, 255) if border else (252, 252, 246, 255)
            line = (cy - 13) % 8
            if not border and 0 <= line < 3 and 13 <= cy < 53 and 17 <= cx < (47 if int((cy - 13) // 8) % 2 else 42):
                pixels[y][x] = (31, 84, 158, 255) if cx < 25 else (90, 90, 90, 255)
    return pixels


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, pixels in (("corvex.png", program_icon()), ("record.png", record_icon())):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(pixels))


if __name__ == "__main__":
    main()
