#!/usr/bin/env python3
"""Draws the skill icons (assets/sprites/skill_*.png) from simple shapes: white-filled symbols with a
dark outline, so they read on the coloured button and over the water. Run it again after a change."""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 128
OUTLINE = 7.0  # pixels of dark rim around every symbol


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polygon(points):
    def sdf(x, y):
        d = min(seg_dist(x, y, *points[i], *points[(i + 1) % len(points)]) for i in range(len(points)))
        inside = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def capsule(ax, ay, bx, by, r):
    return lambda x, y: seg_dist(x, y, ax, ay, bx, by) - r


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)



def dash():
    # Two forward chevrons and speed lines.
    def chevron(x0):
        return polygon([(x0, 30), (x0 + 34, 64), (x0, 98), (x0 + 16, 98), (x0 + 50, 64), (x0 + 16, 30)])
    return union(chevron(44), chevron(70), capsule(18, 38, 32, 38, 4), capsule(10, 64, 32, 64, 4),
                 capsule(18, 90, 32, 90, 4))


def mine():
    parts = [circle(64, 66, 30)]
    for k in range(8):
        a = k * math.pi / 4
        parts.append(capsule(64 + math.cos(a) * 28, 66 + math.sin(a) * 28,
                             64 + math.cos(a) * 44, 66 + math.sin(a) * 44, 5))
    return union(*parts)


def missile():
    # A rocket flying up and to the right.
    body = [(-12, -34), (12, -34), (12, 22), (0, 44), (-12, 22)]
    fin_l = [(-12, -34), (-26, -44), (-26, -18), (-12, -6)]
    fin_r = [(12, -34), (26, -44), (26, -18), (12, -6)]
    a = math.radians(-45)

    def place(points):
        return [(64 + x * math.cos(a) - y * math.sin(a), 64 - (x * math.sin(a) + y * math.cos(a)))
                for x, y in points]
    flame = capsule(64 - 26, 64 + 26, 64 - 40, 64 + 40, 6)
    return union(polygon(place(body)), polygon(place(fin_l)), polygon(place(fin_r)), flame)


def empty():
    # A plus in the middle of the button: a free slot that a pickup will fill (a ring of dots read as a
    # loading spinner).
    return union(capsule(64, 42, 64, 86, 7), capsule(42, 64, 86, 64, 7))


ICONS = {
    "skill_dash": (dash(), (0.62, 0.93, 1.0)),
    "skill_mine": (mine(), (1.0, 0.62, 0.45)),
    "skill_missile": (missile(), (1.0, 0.88, 0.42)),
    "skill_empty": (empty(), (0.72, 0.84, 0.95)),
}


def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def render(sdf, fill):
    rows = []
    for j in range(SIZE):
        row = bytearray([0])
        for i in range(SIZE):
            # Two by two samples per pixel for smooth edges.
            fa = oa = 0.0
            for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
                d = sdf(i + sx, j + sy)
                fa += coverage(d * 2) / 4
                oa += coverage((d - OUTLINE) * 2) / 4
            a = max(fa, oa)
            if a <= 0:
                row += bytes(4)
                continue
            dark = (0.06, 0.13, 0.22)
            k = fa / a if a > 0 else 0
            rgb = [dark[c] * (1 - k) + fill[c] * k for c in range(3)]
            row += bytes([round(v * 255) for v in rgb] + [round(a * 255)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(path, pixels):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
                     chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "sprites"
    out.mkdir(parents=True, exist_ok=True)
    for name, (sdf, fill) in ICONS.items():
        png(out / f"{name}.png", render(sdf, fill))
        print(out / f"{name}.png")


if __name__ == "__main__":
    main()
