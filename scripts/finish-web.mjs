#!/usr/bin/env node
// The last step of make web: turns the linked game (korvessa.js, .wasm, .data in OUT) into the page a
// phone installs. Writes the icons (make-icons.mjs), the manifest, index.html with its build's file list
// (names, lengths, SHA-256: the page refuses a truncated or foreign file), sw.js (the service worker,
// with the same list and the build's id), a gzip and a brotli copy beside each text or binary file for
// the server to send, and sizes.json (what a phone downloads, plain and compressed).
//
// usage: finish-web.mjs WEB_SOURCE_DIR OUT_DIR

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { ICONS, makeIcons } from './make-icons.mjs';

const [source, out] = process.argv.slice(2);
if (!source || !out) {
  console.error('usage: finish-web.mjs WEB_SOURCE_DIR OUT_DIR');
  process.exit(2);
}

const GAME = ['korvessa.js', 'korvessa.wasm', 'korvessa.data'];
for (const f of GAME) {
  if (!fs.existsSync(path.join(out, f))) {
    console.error(`finish-web: ${path.join(out, f)} is missing: the game was not linked`);
    process.exit(1);
  }
}

const read = (f) => fs.readFileSync(path.join(out, f));
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const entry = (name) => { const bytes = read(name); return { name, size: bytes.length, sha256: sha256(bytes) }; };
const inject = (text, value, file) => {
  const marker = '/*KORVESSA_BUILD*/null';
  if (!text.includes(marker)) throw new Error(`${file} has no ${marker} to fill in`);
  return text.replace(marker, JSON.stringify(value));
};

makeIcons(out);
fs.copyFileSync(path.join(source, 'manifest.webmanifest'), path.join(out, 'manifest.webmanifest'));

const page = fs.readFileSync(path.join(source, 'index.html'), 'utf8');
const worker = fs.readFileSync(path.join(source, 'service-worker.js'), 'utf8');
const game = GAME.map(entry);
const id = sha256(Buffer.concat([...game.map((f) => Buffer.from(f.sha256)), Buffer.from(page), Buffer.from(worker),
  read('manifest.webmanifest'), ...ICONS.map((i) => read(i.file))])).slice(0, 16);
fs.writeFileSync(path.join(out, 'index.html'), inject(page, { id, files: game }, 'index.html'));
const files = ['index.html', ...GAME, 'manifest.webmanifest', ...ICONS.map((i) => i.file)].map(entry);
fs.writeFileSync(path.join(out, 'sw.js'), inject(worker, { id, files }, 'service-worker.js'));

// Images are compressed already; everything else gets its two copies, remade only when older than it.
const compressed = ['index.html', ...GAME, 'manifest.webmanifest', 'sw.js'];
const sizes = { build: id, files: {} };
for (const name of compressed) {
  const full = path.join(out, name), bytes = read(name), mtime = fs.statSync(full).mtimeMs;
  const copy = (suffix, make) => {
    const target = full + suffix;
    if (!fs.existsSync(target) || fs.statSync(target).mtimeMs < mtime) fs.writeFileSync(target, make(bytes));
    return fs.statSync(target).size;
  };
  const gzip = copy('.gz', (b) => zlib.gzipSync(b, { level: 9 }));
  const br = copy('.br', (b) => zlib.brotliCompressSync(b, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } }));
  sizes.files[name] = { plain: bytes.length, gzip, br };
}
for (const icon of ICONS) sizes.files[icon.file] = { plain: read(icon.file).length };
const total = (k) => Object.values(sizes.files).reduce((s, f) => s + (f[k] ?? f.plain), 0);
sizes.total = { plain: total('plain'), gzip: total('gzip'), br: total('br') };
fs.writeFileSync(path.join(out, 'sizes.json'), JSON.stringify(sizes, null, 2) + '\n');

const mb = (n) => (n / 1e6).toFixed(2);
console.log(`finish-web: build ${id}; a first visit downloads ${mb(sizes.total.plain)} MB plain, ` +
  `${mb(sizes.total.gzip)} MB with gzip, ${mb(sizes.total.br)} MB with brotli`);
