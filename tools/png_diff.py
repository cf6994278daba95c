#!/usr/bin/env python3
"""Per-pixel comparison of two PNG pictures (8-bit RGB or RGBA, as the game's screenshots are).

    tools/png_diff.py before.png after.png [--tolerance N] [--diff out.png]

Prints how many pixels differ by more than N (0 by default) in any channel, the largest
difference and the box holding the differing pixels; exits 0 when none differ, 1 when some do,
2 when a file cannot be read or the sizes differ. --diff writes the differing pixels in white on
black. Standard library only.
"""
import argparse
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if not header:
        raise ValueError(f"{path}: no header chunk")
    width, height, depth, color, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(color)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit non-interlaced RGB or RGBA is read (depth {depth}, colour type {color})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError(f"{path}: row {y} has an unknown filter {kind}")
        rows.append(line)
        prev = line
    return width, height, channels, rows


def write_mask(path, width, height, mask):
    raw = b"".join(b"\x00" + bytes(255 if mask[y * width + x] else 0 for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description="Per-pixel comparison of two PNG pictures.")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--tolerance", type=int, default=0, help="largest channel difference that counts as equal")
    parser.add_argument("--diff", help="write the differing pixels to this PNG")
    args = parser.parse_args()
    try:
        w1, h1, c1, a = read_png(args.before)
        w2, h2, c2, b = read_png(args.after)
    except (OSError, ValueError, zlib.error) as e:
        print(f"png_diff: {e}", file=sys.stderr)
        return 2
    if (w1, h1) != (w2, h2):
        print(f"png_diff: sizes differ: {w1}x{h1} and {w2}x{h2}", file=sys.stderr)
        return 2
    channels = min(c1, c2, 3) if c1 != c2 else c1
    mask = [False] * (w1 * h1)
    count, largest, box = 0, 0, None
    for y in range(h1):
        ra, rb = a[y], b[y]
        for x in range(w1):
            d = max(abs(ra[x * c1 + k] - rb[x * c2 + k]) for k in range(channels))
            largest = max(largest, d)
            if d > args.tolerance:
                count += 1
                mask[y * w1 + x] = True
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    print(f"{args.after}: {count} of {w1 * h1} pixels differ by more than {args.tolerance}, largest difference {largest}"
          + (f", inside x {box[0]}..{box[2]}, y {box[1]}..{box[3]} (from the top)" if box else ""))
    if args.diff:
        write_mask(args.diff, w1, h1, mask)
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
