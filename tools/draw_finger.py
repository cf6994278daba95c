#!/usr/bin/env python3
"""Draws the first level's hint finger, assets/UI/Finger.png: a pointing hand, white with a dark
outline on a transparent background, fingertip at the top centre (the hint's pivot).

The hand is a union of rounded shapes measured as signed distances, so the edge is antialiased at
any size. Only the standard library is used (the PNG is written with zlib).

  tools/draw_finger.py            write the picture
  tools/draw_finger.py --check    exit 1 when the committed picture differs from what this draws
"""

import math
import pathlib
import struct
import sys
import zlib

WIDTH, HEIGHT = 180, 240
OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "UI" / "Finger.png"

FILL = (255, 255, 255)
OUTLINE = (30, 30, 40)
OUTLINE_WIDTH = 7.0


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def hand(px, py):
    """Signed distance in pixels to the hand (negative inside); y grows downwards."""
    shapes = [
        capsule(px, py, 90, 24, 90, 130, 19),             # the pointing index finger
        rounded_box(px, py, 102, 170, 50, 48, 26),         # palm and the curled fingers' backs
        capsule(px, py, 118, 124, 118, 150, 16),           # curled middle finger
        capsule(px, py, 140, 132, 140, 156, 14),           # curled ring finger
        capsule(px, py, 52, 150, 72, 120, 15),             # thumb, folded across
        rounded_box(px, py, 104, 222, 34, 14, 6),          # cuff
    ]
    return min(shapes)


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def pixel(x, y):
    # Four samples a pixel keep the curves smooth.
    r = g = b = a = 0.0
    for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
        d = hand(x + sx, y + sy)
        inner = coverage(d + OUTLINE_WIDTH)  # the white inside the outline
        outer = coverage(d)
        # A soft crease where the curled fingers meet the palm reads as a hand, not a blob.
        qx, qy = x + sx, y + sy
        crease = coverage(capsule(qx, qy, 129, 132, 129, 154, 2.0))  # between the curled fingers
        crease = max(crease, coverage(capsule(qx, qy, 108, 158, 150, 158, 2.0)))  # their tips on the palm
        if qx > 58:  # the thumb's edge where it lies on the palm
            crease = max(crease, coverage(abs(capsule(qx, qy, 52, 150, 72, 120, 15)) - 2.0))
        crease *= 0.85
        shade = 1.0 - 0.12 * max(0.0, min(1.0, (x + sx - 60) / 100))
        fr = FILL[0] * shade
        col = [fr + (OUTLINE[0] - fr) * crease, fr + (OUTLINE[1] - fr) * crease, fr + (OUTLINE[2] - fr) * crease]
        for i in range(3):
            col[i] = OUTLINE[i] + (col[i] - OUTLINE[i]) * (inner / outer if outer > 0 else 0)
        r += col[0] * outer
        g += col[1] * outer
        b += col[2] * outer
        a += outer
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / 4))


def png_bytes():
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def main():
    data = png_bytes()
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_bytes() != data:
            print(f"{OUT} differs from what tools/draw_finger.py draws; run it and commit the picture")
            return 1
        print(f"{OUT} is up to date")
        return 0
    OUT.write_bytes(data)
    print(f"wrote {OUT} ({WIDTH}x{HEIGHT})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
