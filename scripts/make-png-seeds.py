#!/usr/bin/env python3
"""Writes the PNG fuzz target's seeds (fuzz/seeds/png_loader/): small images in every colour type, bit
depth and filter the format has, interlaced and not, with palettes, transparency and split data chunks,
so that the fuzzer starts from each of the reader's paths rather than from the game's own RGBA sprites."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds", "png_loader")
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def sample(x, y, c, depth):
    top = (1 << depth) - 1
    return (x * 7 + y * 13 + c * 29) % (top + 1)


def row_bytes(xs, y, colour, depth):
    channels = CHANNELS[colour]
    if depth == 16:
        return b"".join(struct.pack(">H", sample(x, y, c, 16)) for x in xs for c in range(channels))
    bits, out, n = 0, bytearray(), 0
    for x in xs:
        for c in range(channels):
            bits = (bits << depth) | sample(x, y, c, depth)
            n += depth
            if n == 8:
                out.append(bits)
                bits, n = 0, 0
    if n:
        out.append(bits << (8 - n))
    return bytes(out)


def filtered(raw, bpp, kind, prev):
    out = bytearray([kind])
    for i, b in enumerate(raw):
        a = raw[i - bpp] if i >= bpp else 0
        up = prev[i] if prev else 0
        ul = prev[i - bpp] if prev and i >= bpp else 0
        if kind == 0: p = 0
        elif kind == 1: p = a
        elif kind == 2: p = up
        elif kind == 3: p = (a + up) // 2
        else:
            e = a + up - ul
            pa, pb, pc = abs(e - a), abs(e - up), abs(e - ul)
            p = a if pa <= pb and pa <= pc else (up if pb <= pc else ul)
        out.append((b - p) & 0xFF)
    return bytes(out)


def image(w, h, colour, depth, interlace=0, extra=b"", split=1):
    bpp = max(1, CHANNELS[colour] * depth // 8)
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = bytearray()
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        prev = None
        for row, y in enumerate(range(y0, h, dy)):
            if not xs:
                break
            raw = row_bytes(xs, y, colour, depth)
            data += filtered(raw, bpp, (row + y) % 5, prev)
            prev = raw
    packed = zlib.compress(bytes(data), 9)
    step = max(1, len(packed) // split + 1)
    idat = b"".join(chunk(b"IDAT", packed[i:i + step]) for i in range(0, len(packed), step))
    head = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + idat + chunk(b"IEND", b"")


def palette(n):
    return chunk(b"PLTE", bytes((i * 37 + k * 91) % 256 for i in range(n) for k in range(3)))


SEEDS = {
    "gray1.png": image(13, 5, 0, 1),
    "gray2-interlaced.png": image(9, 9, 0, 2, 1),
    "gray4.png": image(7, 3, 0, 4),
    "gray8-trns.png": image(8, 8, 0, 8, extra=chunk(b"tRNS", b"\x00\x07")),
    "gray16-interlaced.png": image(5, 11, 0, 16, 1),
    "rgb8-gamma.png": image(6, 6, 2, 8, extra=chunk(b"gAMA", struct.pack(">I", 45455))),
    "rgb16-trns.png": image(4, 4, 2, 16, extra=chunk(b"tRNS", b"\x00\x01\x00\x02\x00\x03")),
    "palette1.png": image(17, 3, 3, 1, extra=palette(2)),
    "palette2-interlaced.png": image(10, 10, 3, 2, 1, extra=palette(4)),
    "palette4-trns.png": image(8, 5, 3, 4, extra=palette(16) + chunk(b"tRNS", bytes(range(0, 160, 10)))),
    "palette8.png": image(16, 16, 3, 8, extra=palette(256)),
    "gray-alpha8.png": image(5, 5, 4, 8),
    "gray-alpha16-interlaced.png": image(8, 3, 4, 16, 1),
    "rgba8-split-data.png": image(12, 12, 6, 8, split=5),
    "rgba16.png": image(3, 7, 6, 16),
    "rgba8-interlaced-1x1.png": image(1, 1, 6, 8, 1),
    "rgba8-tall.png": image(2, 64, 6, 8),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
