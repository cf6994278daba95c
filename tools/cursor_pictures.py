#!/usr/bin/env python3
"""Draws the pictures of the cursor overlay (Cinema.Cursor) as PNG files.

    tools/cursor_pictures.py [ASSET_ROOT]     (default: the assets/ folder beside tools/)

writes Cursor/NormalHand.png (a hand pointing up), Cursor/TapedHand.png (the same hand pressing:
the finger bent onto the glass, its tip in the same place), Cursor/TapRing.png (the tap ring) and CenterCircle.png (the hot-spot
dot, white: the cursor tints it red). Shapes are signed distance fields, so edges are smooth at any
size. The hot spot is the finger tip: CursorSetting.cursor's "center" points at it. Standard
library only; the output is the same on every run.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 128
FILL = (255, 238, 220)
PRESSED_FILL = (240, 218, 200)
LINE = (45, 40, 40)
OUTLINE = 3.5


def capsule(px, py, ax, ay, bx, by, r):
    """Distance from (px, py) to a capsule from a to b of radius r (negative inside)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def rounded_box(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def hand(pressed):
    """Parts of the hand in picture pixels, y down: the finger, the folded fingers, thumb, palm."""
    # A pressing finger bends onto the glass: the hand comes closer to the tip, which stays put on
    # the hot spot.
    o = 20 if pressed else 0
    finger = lambda x, y: capsule(x, y, 50, 19, 50, 66 - o, 9.5)
    folded = [lambda x, y, k=k: capsule(x, y + o, 62 + 12 * k, 60 + 2 * k, 66 + 12 * k, 74, 8) for k in range(3)]
    thumb = lambda x, y: capsule(x, y + o, 36, 96, 22, 70, 9)
    palm = lambda x, y: rounded_box(x, y + o, 34, 62, 100, 122, 18)
    return finger, folded, thumb, palm


def cover(d):
    """Coverage of a pixel whose centre is d pixels outside a shape's edge."""
    return max(0.0, min(1.0, 0.5 - d))


def hand_pixel(x, y, pressed):
    finger, folded, thumb, palm = hand(pressed)
    parts = [finger(x, y), thumb(x, y), palm(x, y)] + [f(x, y) for f in folded]
    d = min(parts)
    alpha = cover(d)
    if alpha == 0:
        return (0, 0, 0, 0)
    # Ink: the silhouette's outline and the folded fingers' edges drawn over the palm.
    ink = 1 - cover(d + OUTLINE)
    for f in folded:
        ink = max(ink, cover(abs(f(x, y)) - 1.2))
    fill = PRESSED_FILL if pressed else FILL
    rgb = tuple(round(fill[i] * (1 - ink) + LINE[i] * ink) for i in range(3))
    return rgb + (round(255 * alpha),)


def ring_pixel(x, y):
    r = math.hypot(x - SIZE / 2 + 0.5, y - SIZE / 2 + 0.5)
    d = abs(r - 54) - 5  # a band 10 px wide
    a = cover(d)
    return (255, 255, 255, round(255 * a * 0.9))


def dot_pixel(x, y, size):
    r = math.hypot(x - size / 2 + 0.5, y - size / 2 + 0.5)
    return (255, 255, 255, round(255 * cover(r - size / 2 + 2)))


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets"
    (root / "Cursor").mkdir(parents=True, exist_ok=True)
    files = {
        root / "Cursor" / "NormalHand.png": png(SIZE, SIZE, lambda x, y: hand_pixel(x + 0.5, y + 0.5, False)),
        root / "Cursor" / "TapedHand.png": png(SIZE, SIZE, lambda x, y: hand_pixel(x + 0.5, y + 0.5, True)),
        root / "Cursor" / "TapRing.png": png(SIZE, SIZE, ring_pixel),
        root / "CenterCircle.png": png(64, 64, lambda x, y: dot_pixel(x, y, 64)),
    }
    for path, data in files.items():
        path.write_bytes(data)
        print(f"cursor_pictures: wrote {path}")


if __name__ == "__main__":
    main()
