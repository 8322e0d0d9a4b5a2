#!/usr/bin/env node
// The home-screen icons of the web app, drawn here from a few shapes (a two-masted ship under sail on a
// night sea): icon-192.png and icon-512.png with rounded corners, and icon-maskable-512.png, whose
// picture keeps inside the middle 80 % circle that a phone's mask may cut to.
//
// usage: make-icons.mjs OUT_DIR

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const NIGHT = [16, 36, 58], DEEP = [24, 60, 92], SEA = [31, 122, 140], FOAM = [120, 196, 206];
const HULL = [181, 84, 47], MAST = [232, 217, 181], SAIL = [244, 239, 228], FLAG = [242, 177, 52];

// The picture in a unit square (y down): the colour at (x, y), or null where it shows the background.
function art(x, y) {
  const wave = 0.70 + 0.018 * Math.sin(x * Math.PI * 6);
  if (y > wave + 0.06 + 0.012 * Math.sin(x * Math.PI * 8 + 1)) return SEA;
  if (y > wave) return y < wave + 0.018 ? FOAM : SEA;
  // The hull: wider at the deck than at the water line.
  if (y > 0.60 && y < 0.72) {
    const t = (y - 0.60) / 0.12, half = 0.25 - 0.08 * t;
    if (Math.abs(x - 0.5) < half) return HULL;
  }
  const inTriangle = (ax, ay, bx, by, cx, cy) => {
    const s = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    const t = (cx - bx) * (y - by) - (cy - by) * (x - bx);
    const u = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
    return (s >= 0 && t >= 0 && u >= 0) || (s <= 0 && t <= 0 && u <= 0);
  };
  if (inTriangle(0.535, 0.2, 0.535, 0.57, 0.77, 0.57)) return SAIL;
  if (inTriangle(0.465, 0.3, 0.465, 0.57, 0.27, 0.57)) return SAIL;
  if (Math.abs(x - 0.5) < 0.014 && y > 0.16 && y < 0.61) return MAST;
  if (inTriangle(0.514, 0.16, 0.514, 0.22, 0.6, 0.19)) return FLAG;
  return null;
}

function background(y) {
  return NIGHT.map((c, i) => c + (DEEP[i] - c) * y);
}

// size x size RGBA, 4 x 4 samples a pixel. `maskable`: full-bleed background and the picture shrunk into
// the safe circle; otherwise a rounded square, clear outside it.
function draw(size, maskable) {
  const pixels = Buffer.alloc(size * size * 4);
  const n = 4, shrink = maskable ? 0.72 : 0.9, corner = 0.2;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy) {
        for (let sx = 0; sx < n; ++sx) {
          const x = (px + (sx + 0.5) / n) / size, y = (py + (sy + 0.5) / n) / size;
          if (!maskable) {
            const dx = Math.max(Math.abs(x - 0.5) - (0.5 - corner), 0), dy = Math.max(Math.abs(y - 0.5) - (0.5 - corner), 0);
            if (dx * dx + dy * dy > corner * corner) continue;
          }
          const c = art(0.5 + (x - 0.5) / shrink, 0.5 + (y - 0.5) / shrink) || background(y);
          r += c[0]; g += c[1]; b += c[2]; a += 255;
        }
      }
      const k = n * n, i = (py * size + px) * 4, cover = a / k;
      // Colours are averaged over the covered samples only, so edges fade in opacity, not towards black.
      const covered = a / 255 || 1;
      pixels[i] = Math.round(r / covered); pixels[i + 1] = Math.round(g / covered); pixels[i + 2] = Math.round(b / covered);
      pixels[i + 3] = Math.round(cover);
    }
  }
  return pixels;
}

const CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function png(size, rgba) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

export const ICONS = [
  { file: 'icon-192.png', size: 192, maskable: false },
  { file: 'icon-512.png', size: 512, maskable: false },
  { file: 'icon-maskable-512.png', size: 512, maskable: true },
];

export function makeIcons(out) {
  for (const icon of ICONS) fs.writeFileSync(path.join(out, icon.file), png(icon.size, draw(icon.size, icon.maskable)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  if (process.argv.length !== 3) {
    console.error('usage: make-icons.mjs OUT_DIR');
    process.exit(2);
  }
  makeIcons(process.argv[2]);
}
