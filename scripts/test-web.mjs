#!/usr/bin/env node
// make test-web: the web build played in headless Chromium, driven over the DevTools protocol (through a
// pipe, so nothing but Node and Chromium is needed).
//
//   0. The server: compressed copies sent with their Content-Encoding, nothing outside the page's own
//      files (encoded slashes included).
//   1. The bot plays the two tutorials in the page (?autoplay&levels=2); both must be won, and the page
//      stops once the next level has loaded and its save has reached the browser's storage.
//   2. The browser is closed and started again on the same profile: the page must resume at that level.
//      The bot plays it while the page prints its frames per second; its sound must reach the page's
//      audio output, and a screenshot is taken that must not be blank.
//   3. Without the bot, in a browser that starts sound only after a gesture, as phones do: a touch on the
//      start menu must reach the game (at the right spot), start it, and start the sound; then, put
//      behind another tab, the page must store its save at once. Two fingers at once: the stick held while
//      another finger taps; the game sees both, each where it is.
//   4. A phone at a pixel ratio of 3 (390 x 844): the drawing buffer is capped at twice the points and the
//      frames per second are printed with the render scale the dynamic resolution chose.
//   5. The app: Chromium's installability check finds no error; a new build put on the server is fetched
//      in the background and started next, alone in the cache; then the server is stopped and the page,
//      served by its service worker alone, still starts and the bot wins a tutorial.
//   6. Storage: with no IndexedDB, with IndexedDB refusing to open and with every store failing, the game
//      plays and the notice "Progress cannot be saved in this browser" is on screen, reported once; a
//      stored save that cannot be read is never written over.
//   7. Failures a person can read: a build without its .data, one with a truncated .wasm, a browser
//      without WebAssembly or WebGL 2, and malformed address options each put their message on the
//      screen; held sideways, the page asks to be turned upright.
//   8. A replay recorded on the desktop (build/korvessa --autoplay --record under xvfb-run: three levels, with
//      skills, a card and the shop) is given to the
//      page through its file input (?replay): the page must print the very lines the desktop game printed,
//      and say that the replay has ended. ?replay=PATH is refused: the page never reads a path. Skipped,
//      saying so, when there is no desktop build (--desktop, default build/korvessa). Then the other way:
//      the bot's game recorded in the page (?record), taken from the page as its "Save the replay" button
//      would save it, must print the same lines played by the desktop's korvessa-autoplay --replay.
//      --only-replay runs only this one.
//   9. Settings switched in the page's settings panel are there after a reload (--only-settings runs
//      only this).
// Every console error fails the run it happens in unless that run names it as expected.
//
// usage: test-web.mjs --url http://127.0.0.1:PORT/ --dir BUILT_PAGE --out DIR [--chromium PATH] [--keep-profile]

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import http from 'node:http';
import os from 'node:os';

const WIDTH = 540, HEIGHT = 960;
// Expected console errors, each with why.
const TOUCH_NOT_CANCELABLE = { pattern: /Ignored attempt to cancel a touch\w* event with cancelable=false/,
  why: 'SDL cancels every touch it reads; the browser does not let it cancel the touches that the debugging ' +
       'protocol sends as not cancelable, and says so' };
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');

function parseArgs() {
  const o = { url: '', dir: '', out: 'build-web/test-web', chromium: process.env.CHROMIUM || 'chromium', seconds: 20,
    desktop: path.join(root, 'build', 'korvessa'), onlyReplay: false, onlySettings: false };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === '--url') o.url = a[++i];
    else if (a[i] === '--out') o.out = a[++i];
    else if (a[i] === '--dir') o.dir = a[++i];
    else if (a[i] === '--chromium') o.chromium = a[++i];
    else if (a[i] === '--play-seconds') o.seconds = Number(a[++i]);
    else if (a[i] === '--desktop') o.desktop = a[++i];
    else if (a[i] === '--only-replay') o.onlyReplay = true;
    else if (a[i] === '--only-settings') o.onlySettings = true;
    else throw new Error(`unknown option ${a[i]}`);
  }
  if (!o.url || !o.dir) throw new Error('--url and --dir (the built page) are required');
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Browsers still running when the test ends (a failure mid-run) go with it.
const running = new Set();
process.on('exit', () => { for (const p of running) p.kill('SIGKILL'); });
const log = (...x) => console.log('test-web:', ...x);

// One browser process, spoken to through --remote-debugging-pipe (fd 3 in, fd 4 out, NUL-separated JSON).
class Browser {
  constructor(chromium, profile, logFile, extra = [], size = [WIDTH, HEIGHT]) {
    const args = [...extra,
      '--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', `--window-size=${size[0]},${size[1]}`,
      '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
      '--disable-renderer-backgrounding', '--disable-background-timer-throttling', 'about:blank',
    ];
    this.proc = spawn(chromium, args, { stdio: ['ignore', 'ignore', fs.openSync(logFile, 'a'), 'pipe', 'pipe'] });
    running.add(this.proc);
    this.exited = new Promise((r) => this.proc.on('exit', () => { running.delete(this.proc); r(); }));
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = '';
    this.proc.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject, method } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(`${method}: ${message.error.message}`));
          else resolve(message.result);
        } else if (message.method) {
          for (const l of this.listeners) l(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), sleep(5000)]);
    } catch { /* already gone */ }
    await Promise.race([this.exited, sleep(10000)]);
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
  }
}

// A page in the browser: its console lines, parsed where they are the game's JSON events.
class Page {
  // view: { width, height, ratio } of an emulated phone; init: a script run before the page's own.
  static async open(browser, consoleFile, view = {}, init = '') {
    const page = new Page();
    page.browser = browser;
    page.lines = [];
    page.events = [];
    page.errors = [];
    page.consoleErrors = [];
    page.view = { width: WIDTH, height: HEIGHT, ratio: 1, ...view };
    page.consoleFile = consoleFile;
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    page.sessionId = sessionId;
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        page.line(m.params.type === 'error' ? `[console error] ${text}` : text);
        if (m.params.type === 'error' || m.params.type === 'assert') page.consoleErrors.push(text);
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        const text = `uncaught: ${(d.exception && d.exception.description) || d.text}`;
        page.line(text);
        page.errors.push(d.text);
        page.consoleErrors.push(text);
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        const text = `${m.params.entry.text} (${m.params.entry.url || m.params.entry.source})`;
        page.line(`[browser error] ${text}`);
        page.consoleErrors.push(text);
      }
    });
    if (init) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: init });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Log.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
      { width: page.view.width, height: page.view.height, deviceScaleFactor: page.view.ratio, mobile: true,
        screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // Console errors other than the expected ones (a list of patterns, each with why it is expected) fail.
  checkConsole(what, expected = []) {
    const unexpected = this.consoleErrors.filter((e) => !expected.some((x) => x.pattern.test(e)));
    if (unexpected.length) throw new Error(`${what}: console errors: ${unexpected.slice(0, 5).join(' | ')} (console in ${this.consoleFile})`);
  }

  // The text of an element of the page when it is shown, and whether it lies wholly on the screen.
  async shown(id) {
    return this.evaluate(`(() => {
      const e = document.getElementById(${JSON.stringify(id)});
      if (!e || e.hidden || getComputedStyle(e).display === 'none') return null;
      const r = e.getBoundingClientRect();
      return { text: e.innerText, onScreen: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight &&
               r.width > 0 && r.height > 0 };
    })()`);
  }

  async waitShown(id, seconds, test = () => true) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const s = await this.shown(id);
      if (s && test(s.text)) return s;
      if (Date.now() > deadline) throw new Error(`#${id} not shown within ${seconds} s (it reads ${JSON.stringify(s)}; console in ${this.consoleFile})`);
      await sleep(250);
    }
  }

  line(text) {
    this.lines.push(text);
    fs.appendFileSync(this.consoleFile, text + '\n');
    if (text.startsWith('{"event"')) {
      try { this.events.push(JSON.parse(text)); } catch { /* a partial line is only logged */ }
    }
  }

  async go(url) { await this.send('Page.navigate', { url }); }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    return r.result ? r.result.value : undefined;
  }

  // Waits until `test(events)` gives a value (returned), failing after `seconds` or on a crash.
  async waitFor(what, seconds, test) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
      const v = test(this.events);
      if (v) return v;
      const stopped = this.lines.find((l) => /Aborted|RuntimeError|uncaught:|Korvessa stopped/.test(l));
      if (stopped) throw new Error(`the page stopped while waiting for ${what}: ${stopped}`);
      if (Date.now() > deadline) throw new Error(`no ${what} within ${seconds} s (console in ${this.consoleFile})`);
      await sleep(250);
    }
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    const bytes = Buffer.from(data, 'base64');
    fs.writeFileSync(file, bytes);
    return bytes;
  }

  async touch(type, x, y) {
    await this.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  }

  // Several fingers: `points` are the fingers down after the event, [{x, y, id}].
  async fingers(type, points) {
    await this.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }
}

// The PNG's pixels as RGBA rows (8-bit, not interlaced: what Chromium writes).
function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString('ascii', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('screenshot: not an 8-bit, non-interlaced PNG');
      colorType = body[9];
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colorType];
  if (!channels) throw new Error(`screenshot: PNG colour type ${colorType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (row[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 4; ++k) out[(y * width + x) * 4 + k] = k < channels ? row[x * channels + k] : 255;
    }
    prev = row;
  }
  return { width, height, pixels: out };
}

// A drawn frame of the game, not an empty or one-colour page: many colours, none covering most of it,
// and something drawn in each third of the screen from top to bottom.
function checkNotBlank(bytes, wantWidth = WIDTH, wantHeight = HEIGHT) {
  const { width, height, pixels } = decodePng(bytes);
  const counts = new Map();
  const bandColours = [new Set(), new Set(), new Set()];
  for (let y = 0; y < height; y += 2) {
    for (let x = 0; x < width; x += 2) {
      const i = (y * width + x) * 4;
      const key = (pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      bandColours[Math.min(2, Math.floor((3 * y) / height))].add(key);
    }
  }
  const samples = [...counts.values()].reduce((s, n) => s + n, 0);
  const commonest = Math.max(...counts.values()) / samples;
  const fact = `${width}x${height}, ${counts.size} colours, the commonest on ${(100 * commonest).toFixed(0)}%`;
  if (width !== wantWidth || height !== wantHeight) throw new Error(`screenshot is ${width}x${height}, not ${wantWidth}x${wantHeight}`);
  if (counts.size < 64 || commonest > 0.8 || bandColours.some((b) => b.size < 8)) throw new Error(`screenshot looks blank: ${fact}`);
  return fact;
}

function summarizeFps(events, scene) {
  const fps = events.filter((e) => e.event === 'fps' && e.scene === scene && e.timeScale > 0);
  if (fps.length === 0) return null;
  const mean = (k) => fps.reduce((s, e) => s + e[k], 0) / fps.length;
  const last = fps[fps.length - 1];
  return { samples: fps.length, fps: mean('fps'), frameMs: mean('frameMs'), workMs: mean('workMs'),
           drawCalls: last.drawCalls, triangles: last.triangles, width: last.width, height: last.height,
           pixelRatio: last.pixelRatio, renderScale: last.renderScale, msaa: last.msaa,
           scales: [...new Set(fps.map((e) => e.renderScale))] };
}

function describeFps(f, scene) {
  return `${f.width}x${f.height} (pixel ratio ${f.pixelRatio}, render scale ${f.renderScale}, seen ${f.scales.join(' ')}; ` +
    `${f.msaa}x MSAA) on ${scene}: ${f.fps.toFixed(1)} fps, ${f.frameMs.toFixed(1)} ms a frame of which ` +
    `${f.workMs.toFixed(1)} ms in the game's code, ${f.drawCalls} draw calls, ${f.triangles} triangles`;
}

// A page server of our own on a free port (serve-web.py), for runs that stop it or serve another folder.
// `requests`: the server logs every request to logFile.
async function serve(dir, logFile, requests = false) {
  const proc = spawn('python3', [path.join(root, 'scripts/serve-web.py'), '--dir', dir, '--host', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', fs.openSync(logFile, 'a')], env: { ...process.env, KORVESSA_SERVE_QUIET: requests ? '0' : '1' } });
  running.add(proc);
  const url = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (c) => {
      out += c;
      const m = /^serving (\S+)/m.exec(out);
      if (m) resolve(m[1]);
    });
    proc.on('exit', () => reject(new Error(`the page server for ${dir} stopped (${logFile})`)));
  });
  return {
    url,
    stop: async () => {
      const gone = new Promise((r) => proc.on('exit', r));
      proc.kill('SIGTERM');
      await gone;
      running.delete(proc);
    },
  };
}

// A raw request: status, headers and the body as sent (not decoded).
function request(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

// A copy of the built page's own files (no build folders), to break one of them.
function copyPage(from, to) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.mkdirSync(to, { recursive: true });
  for (const name of fs.readdirSync(from)) {
    const full = path.join(from, name);
    if (fs.statSync(full).isFile()) fs.copyFileSync(full, path.join(to, name));
  }
}

async function main() {
  const o = parseArgs();
  fs.rmSync(o.out, { recursive: true, force: true });
  fs.mkdirSync(o.out, { recursive: true });
  const profile = path.join(o.out, 'profile');
  const chromeLog = path.join(o.out, 'chromium.log');
  const serverLog = path.join(o.out, 'servers.log');
  const base = o.url.endsWith('/') ? o.url : o.url + '/';
  const started = Date.now();
  const build = JSON.parse(fs.readFileSync(path.join(o.dir, 'sizes.json'), 'utf8'));
  if (o.onlySettings) {
    await runSettings(o, base);
    log(`passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
    return;
  }
  if (o.onlyReplay) {
    await runReplay(o, base);
    log(`passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
    return;
  }

  // 0. The server, asked directly.
  log('run 0: the page server');
  for (const name of ['index.html', 'korvessa.js', 'korvessa.wasm', 'korvessa.data']) {
    const plain = fs.readFileSync(path.join(o.dir, name));
    for (const [accept, coding, decode] of [['br, gzip', 'br', zlib.brotliDecompressSync], ['gzip', 'gzip', zlib.gunzipSync],
      ['', undefined, (b) => b]]) {
      const r = await request(base + name, accept ? { 'Accept-Encoding': accept } : {});
      if (r.status !== 200 || r.headers['content-encoding'] !== coding || !decode(r.body).equals(plain)) {
        throw new Error(`${name} with Accept-Encoding "${accept}": ${r.status}, ${r.headers['content-encoding']}, ${r.body.length} bytes`);
      }
    }
  }
  const refused = ['/deps%2Fsrc', '/deps%2fsdl2%2finclude%2fSDL2%2fSDL.h', '/cmake%2Fbuild.ninja', '/%2E%2E%2Fsizes.json',
    '/..%2F..%2Fetc%2Fpasswd', '/sizes.json', '/korvessa.wasm.br', '/.%2e/README.md', '/%5C..%5Cx.js', '/%00.js', '/%ff.js'];
  for (const p of refused) {
    const r = await request(base.replace(/\/$/, '') + p);
    if (r.status !== 404) throw new Error(`${p} was served (${r.status}), not refused`);
  }
  for (const p of ['/', '/?autoplay&levels=2', '/korvessa%2Ewasm', '/manifest.webmanifest', '/icon-512.png']) {
    const r = await request(base.replace(/\/$/, '') + p);
    if (r.status !== 200) throw new Error(`${p}: ${r.status}`);
  }
  const mb = (n) => (n / 1e6).toFixed(2);
  log(`  ${refused.length} paths outside the page refused; a first visit downloads ${mb(build.total.plain)} MB plain, ` +
      `${mb(build.total.gzip)} MB gzip, ${mb(build.total.br)} MB brotli`);

  // 1. The tutorials, and a save left in the browser's storage.
  log('run 1: the bot plays the tutorials');
  let browser = new Browser(o.chromium, profile, chromeLog);
  let page = await Page.open(browser, path.join(o.out, 'console-1.txt'));
  await page.go(`${base}?autoplay&levels=2&seed=1`);
  const summary = await page.waitFor('summary after the tutorials', 300, (ev) => ev.find((e) => e.event === 'summary'));
  const ends = page.events.filter((e) => e.event === 'level_end');
  for (const e of ends) log(`  ${e.scene}: ${e.outcome} in ${e.gameSeconds} game seconds, ${e.enemiesSunk} sunk`);
  const tutorials = ends.filter((e) => /Tutorial/.test(e.scene));
  if (ends.length !== 2 || tutorials.length !== 2 || tutorials.some((e) => e.outcome !== 'success')) {
    throw new Error(`the bot must win both tutorials, got ${JSON.stringify(ends)}`);
  }
  const loaded = page.events.filter((e) => e.event === 'scene_loaded').map((e) => e.scene);
  const resumeAt = loaded[loaded.length - 1];
  if (!resumeAt || /Tutorial|Transition/.test(resumeAt)) throw new Error(`no level loaded after the tutorials: ${loaded}`);
  for (const deadline = Date.now() + 30000; !(await page.evaluate('Module.korvessaStored()'));) {
    if (Date.now() > deadline) throw new Error('the save never reached the browser storage');
    await sleep(200);
  }
  log(`  ${summary.levels} levels, ${summary.frames} frames in ${summary.wallSeconds.toFixed(1)} s; next: ${resumeAt}`);
  const ended = await page.waitShown('ended', 10, (t) => /The game has ended/.test(t));
  if (!ended.onScreen) throw new Error(`the end of the game is said off the screen: ${ended.text}`);
  await page.screenshot(path.join(o.out, 'ended.png'));
  log(`  the page says: ${ended.text.replace(/\n/g, ' ')}`);
  page.checkConsole('run 1');
  await browser.close();

  // 2. A new browser on the same profile: the game resumes there; frames per second and a screenshot.
  log('run 2: a new browser on the same profile');
  browser = new Browser(o.chromium, profile, chromeLog);
  page = await Page.open(browser, path.join(o.out, 'console-2.txt'), {},
    `window.vibrations = []; navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };`);
  await page.go(`${base}?autoplay&seed=2`);
  const first = await page.waitFor('a level loaded', 60,
    (ev) => ev.find((e) => e.event === 'scene_loaded' && !/Transition/.test(e.scene)));
  if (first.scene !== resumeAt) throw new Error(`the reloaded page started at ${first.scene}, not ${resumeAt}`);
  log(`  resumed at ${first.scene}`);
  // A tap lets the page start its sound (the bot's input is its own; the game ignores the finger); the
  // game's sounds are then listened for at the page's audio output while the bot fights.
  await page.touch('touchStart', 8, 8);
  await page.touch('touchEnd', 8, 8);
  const listening = await page.evaluate(`new Promise((resolve) => {
    const sdl = Module.SDL2, node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node) return resolve('no sound device');
    const analyser = sdl.audioContext.createAnalyser();
    analyser.fftSize = 2048;
    node.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    window.soundPeak = 0;
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      for (const v of samples) window.soundPeak = Math.max(window.soundPeak, Math.abs(v));
    }, 40);
    resolve('listening');
  })`);
  if (listening !== 'listening') throw new Error(`the page has ${listening}`);
  let playFrom = page.events.length;
  await page.waitFor(`${o.seconds} s of play`, o.seconds + 30, (ev) =>
    ev.slice(playFrom).filter((e) => e.event === 'fps' && e.scene === resumeAt && e.timeScale > 0).length >=
      Math.max(2, Math.floor(o.seconds / 5)));
  const shotFile = path.join(o.out, 'screenshot.png');
  const fact = checkNotBlank(await page.screenshot(shotFile));
  log(`  screenshot ${shotFile}: ${fact}`);
  const fps = summarizeFps(page.events.slice(playFrom), resumeAt);
  log(`  ${describeFps(fps, resumeAt)}`);
  const playedState = await page.evaluate('Module.SDL2.audioContext.state');
  const peak = await page.evaluate('window.soundPeak');
  if (playedState !== 'running' || !(peak > 0.01)) {
    throw new Error(`no sound from the game while it played (${playedState}, peak ${peak})`);
  }
  log(`  the game's sound reached the page's output (peak ${peak.toFixed(2)})`);
  const vibrations = await page.evaluate('window.vibrations');
  if (!vibrations.length) throw new Error('the cannon balls landed without a vibration');
  log(`  the phone vibrated ${vibrations.length} times (${[...new Set(vibrations)].join(', ')} ms)`);
  if (fps.msaa !== 0) throw new Error(`${fps.msaa}x anti-aliasing on a software renderer`);
  page.checkConsole('run 2');
  await browser.close();

  // 3. A finger: the level waits on its start menu until the first touch.
  log('run 3: a touch starts the level; two fingers at once');
  browser = new Browser(o.chromium, profile, chromeLog, ['--autoplay-policy=user-gesture-required']);
  page = await Page.open(browser, path.join(o.out, 'console-3.txt'), {},
    `window.persistAsked = 0; if (navigator.storage) navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(true); };`);
  await browser.send('Browser.grantPermissions', { origin: new URL(base).origin, permissions: ['wakeLockScreen'] });
  await page.go(`${base}?trace-input&seed=3`);
  await page.waitFor('the start menu (game time stopped)', 60,
    (ev) => ev.find((e) => e.event === 'fps' && e.scene === resumeAt && e.timeScale === 0));
  const soundState = () => page.evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"');
  let before = await soundState();
  if (before === 'running') {
    // This browser let the page start its sound by itself; stop it, as a phone would have kept it.
    await page.evaluate('Module.SDL2.audioContext.suspend()');
    before = `${before}, suspended by the test`;
  } else if (before !== 'suspended') {
    throw new Error(`no sound device in the page (${before})`);
  }
  const tx = 200, ty = 700;
  await page.touch('touchStart', tx, ty);
  await sleep(300);
  await page.touch('touchMove', tx + 40, ty - 120);
  await sleep(300);
  await page.touch('touchEnd', tx + 40, ty - 120);
  const down = await page.waitFor('the touch in the game', 20, (ev) => ev.find((e) => e.event === 'pointer' && e.phase === 'down'));
  const up = await page.waitFor('the release in the game', 20, (ev) => ev.find((e) => e.event === 'pointer' && e.phase === 'up'));
  // The game's pointer is in framebuffer pixels from the bottom-left corner.
  const near = (e, x, y) => {
    const r = e.width / WIDTH;
    return Math.abs(e.x / r - x) <= 2 && Math.abs((e.height - e.y) / r - y) <= 2;
  };
  if (!near(down, tx, ty) || !near(up, tx + 40, ty - 120)) {
    throw new Error(`the touch reached the game at the wrong place: ${JSON.stringify(down)} ${JSON.stringify(up)}`);
  }
  const fromTouch = page.events.indexOf(up);
  await page.waitFor('game time running after the touch', 20,
    (ev) => ev.slice(fromTouch).find((e) => e.event === 'fps' && e.timeScale > 0));
  for (const deadline = Date.now() + 10000; (await soundState()) !== 'running';) {
    if (Date.now() > deadline) throw new Error(`the sound did not start on the touch: ${await soundState()}`);
    await sleep(200);
  }
  log(`  pressed at (${down.x}, ${down.y}), released at (${up.x}, ${up.y}); the level started, and the sound (${before} before)`);
  for (const deadline = Date.now() + 10000; !(await page.evaluate('!!korvessaAwake.lock'));) {
    if (Date.now() > deadline) throw new Error('the screen is not kept awake while the level runs');
    await sleep(200);
  }
  log('  the screen is kept awake while the level runs');
  const comforts = await page.evaluate('({ fullscreen: !!document.fullscreenElement, persist: window.persistAsked })');
  if (!comforts.fullscreen || comforts.persist !== 1) throw new Error(`the first touch: ${JSON.stringify(comforts)}`);
  log('  the first touch took the whole screen and asked once for storage the browser keeps');

  // Steering with one finger while another taps the skill button's corner: the game sees two touches,
  // each at its place, and the stick's finger still held when the tap ends.
  const fromTwo = page.events.length;
  const stick = { x: 150, y: 640, id: 1 }, tap = { x: 480, y: 880, id: 2 };
  await page.fingers('touchStart', [stick]);
  await sleep(200);
  await page.fingers('touchMove', [{ ...stick, y: 560 }]);
  await sleep(200);
  await page.fingers('touchStart', [{ ...stick, y: 560 }, tap]);
  await sleep(200);
  // A touchEnd lists the fingers that lift.
  await page.fingers('touchEnd', [tap]);
  await sleep(300);
  await page.fingers('touchEnd', [{ ...stick, y: 560 }]);
  const touches = await page.waitFor('both fingers in the game', 20, (ev) => {
    const t = ev.slice(fromTwo).filter((e) => e.event === 'touch');
    return t.filter((e) => e.phase === 'up').length >= 2 ? t : null;
  });
  const [stickDown, tapDown, tapUp, stickUp] = touches;
  // In framebuffer pixels, whatever render scale the page had then.
  const at = (e, p) => {
    const r = e.width / WIDTH;
    return Math.abs(e.x / r - p.x) <= 2 && Math.abs((e.height - e.y) / r - p.y) <= 2;
  };
  if (!(stickDown.phase === 'down' && at(stickDown, stick) && tapDown.phase === 'down' && at(tapDown, tap) &&
        tapDown.held === 2 && tapUp.phase === 'up' && tapUp.id === tapDown.id && at(tapUp, tap) && tapUp.held === 1 &&
        stickUp.phase === 'up' && stickUp.id === stickDown.id && stickDown.id !== tapDown.id)) {
    throw new Error(`two fingers did not reach the game as two: ${JSON.stringify(touches)}`);
  }
  log(`  two fingers: the stick held at (${stickDown.x}, ${stickDown.y}) while a tap came and went at (${tapDown.x}, ${tapDown.y})`);

  // Another tab in front hides the page, which a phone may then end without another frame: the game
  // must save and store at once.
  const storesBefore = await page.evaluate('korvessaStorage.stores');
  const other = await browser.send('Target.createTarget', { url: 'about:blank' });
  await browser.send('Target.activateTarget', { targetId: other.targetId });
  for (const deadline = Date.now() + 10000; ;) {
    const [visibility, stores] = [await page.evaluate('document.visibilityState'), await page.evaluate('korvessaStorage.stores')];
    if (visibility === 'hidden' && stores > storesBefore) break;
    if (Date.now() > deadline) throw new Error(`hiding the page stored no save (${visibility}, ${storesBefore} -> ${stores} stores)`);
    await sleep(200);
  }
  if (await page.evaluate('!!korvessaAwake.lock')) throw new Error('a hidden page keeps the screen awake');
  log('  hidden behind another tab, the page stored its save and let the screen sleep');
  page.checkConsole('run 3', [TOUCH_NOT_CANCELABLE]);
  await browser.close();

  // 4. A phone at three pixels to the point: the buffer is capped at two, and the scale follows the frames.
  log('run 4: a phone at a pixel ratio of 3 (390 x 844)');
  const phone = { width: 390, height: 844, ratio: 3 };
  browser = new Browser(o.chromium, profile, chromeLog, [], [phone.width, phone.height]);
  page = await Page.open(browser, path.join(o.out, 'console-4.txt'), phone);
  await page.go(`${base}?autoplay&seed=4`);
  const phoneLevel = (await page.waitFor('a level loaded', 60,
    (ev) => ev.find((e) => e.event === 'scene_loaded' && !/Transition/.test(e.scene)))).scene;
  playFrom = page.events.length;
  await page.waitFor('20 s of play', 60, (ev) =>
    ev.slice(playFrom).filter((e) => e.event === 'fps' && e.scene === phoneLevel && e.timeScale > 0).length >= 4);
  const phoneFps = summarizeFps(page.events.slice(playFrom), phoneLevel);
  log(`  ${describeFps(phoneFps, phoneLevel)}`);
  for (const e of page.events.slice(playFrom).filter((x) => x.event === 'fps')) {
    if (e.pixelRatio > 2.001 || e.width > 2 * phone.width + 1 || e.height > 2 * phone.height + 1 || !(e.renderScale > 0)) {
      throw new Error(`the drawing buffer is not capped at twice the points: ${JSON.stringify(e)}`);
    }
  }
  const phoneShot = checkNotBlank(await page.screenshot(path.join(o.out, 'phone.png')), phone.width * 3, phone.height * 3);
  log(`  screenshot phone.png: ${phoneShot}`);
  fs.writeFileSync(path.join(o.out, 'fps.json'), JSON.stringify({ ratio1: fps, ratio3: phoneFps }, null, 2) + '\n');
  page.checkConsole('run 4');
  await browser.close();

  // 4b. Anti-aliasing asked for on the software renderer: the renderer draws it (its multisampled buffer
  // resolved into the page's), and it is the first thing the dynamic resolution gives up.
  log('run 4b: 4x anti-aliasing asked for (?msaa=4)');
  browser = new Browser(o.chromium, profile, chromeLog);
  page = await Page.open(browser, path.join(o.out, 'console-4b.txt'));
  await page.go(`${base}?autoplay&msaa=4&seed=8`);
  const aaLevel = (await page.waitFor('a level loaded', 60,
    (ev) => ev.find((e) => e.event === 'scene_loaded' && !/Transition/.test(e.scene)))).scene;
  const aaShot = checkNotBlank(await page.screenshot(path.join(o.out, 'msaa.png')));
  playFrom = page.events.length;
  await page.waitFor('10 s of play', 40, (ev) =>
    ev.slice(playFrom).filter((e) => e.event === 'fps' && e.scene === aaLevel && e.timeScale > 0).length >= 2);
  const aaFps = page.events.slice(playFrom).filter((e) => e.event === 'fps' && e.timeScale > 0);
  const aaSeen = [...new Set(aaFps.map((e) => e.msaa))];
  // Drawn with the samples: seen in a frames-per-second line, or given up as the first step down.
  const firstStep = page.lines.find((l) => /^korvessa: render scale /.test(l));
  const drawnWithSamples = aaSeen.includes(4) || firstStep === 'korvessa: render scale 1, 0 samples';
  if (!drawnWithSamples || aaSeen.some((n) => n !== 4 && n !== 0) ||
      aaFps.some((e) => e.msaa > 0 && e.renderScale < 1)) {
    throw new Error(`anti-aliasing not drawn, or not the first thing given up: ${firstStep}; ${JSON.stringify(aaFps)}`);
  }
  log(`  screenshot msaa.png: ${aaShot}; samples seen ${aaSeen.join(' then ')}, scales ` +
      `${[...new Set(aaFps.map((e) => e.renderScale))].join(' ')}, ${aaFps[aaFps.length - 1].fps} fps at the end`);
  page.checkConsole('run 4b');
  await browser.close();

  // 5. Installed, updated, then offline: a server of its own on a copy of the page, stopped at the end.
  log('run 5: installability, an update, and the page offline after the first visit');
  const served = path.join(o.out, 'update-page');
  copyPage(o.dir, served);
  const ownLog = path.join(o.out, 'server-5.log');
  const own = await serve(served, ownLog, true);
  browser = new Browser(o.chromium, path.join(o.out, 'profile-offline'), chromeLog);
  page = await Page.open(browser, path.join(o.out, 'console-5.txt'));
  await page.go(own.url);
  const cached = await page.evaluate(`(async () => {
    for (const deadline = Date.now() + 60000; Date.now() < deadline; await new Promise((r) => setTimeout(r, 250))) {
      if (!navigator.serviceWorker.controller) continue;
      const names = await caches.keys();
      if (names.includes('korvessa-' + korvessaBuild.id)) return names;
    }
    return null;
  })()`);
  if (!cached || cached.length !== 1) throw new Error(`the service worker holds ${JSON.stringify(cached)}, not this build alone`);
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  const manifest = await page.send('Page.getAppManifest');
  if (installabilityErrors.length || manifest.errors.length) {
    throw new Error(`not installable: ${JSON.stringify(installabilityErrors)} ${JSON.stringify(manifest.errors)}`);
  }
  // The page's checked files went into the offline copy: nothing was downloaded twice.
  const fetched = fs.readFileSync(ownLog, 'utf8').split('\n').filter((l) => /"GET \/korvessa\.(js|wasm|data) /.test(l)).length;
  if (fetched !== 3) throw new Error(`the first visit asked the server ${fetched} times for the game's three files (${ownLog})`);
  log(`  installable (no errors); the service worker holds ${cached[0]}, each of the game's files downloaded once`);

  // A new build on the server: fetched in the background, used from the next start, never mixed.
  const oldBuild = await page.evaluate('korvessaBuild.id');
  const source = path.join(o.out, 'update-source');
  fs.rmSync(source, { recursive: true, force: true });
  fs.cpSync(path.join(root, 'engine/platform/web'), source, { recursive: true });
  fs.appendFileSync(path.join(source, 'index.html'), '<!-- the next build -->\n');
  await new Promise((resolve, reject) => {
    const p = spawn('node', [path.join(root, 'scripts/finish-web.mjs'), source, served], { stdio: ['ignore', 'ignore', 'inherit'] });
    p.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`finish-web.mjs: exit ${code}`))));
  });
  const newBuild = JSON.parse(fs.readFileSync(path.join(served, 'sizes.json'), 'utf8')).build;
  // Each start runs one build whole (the page refuses a file whose hash is not in its own list); the new
  // one takes over at a start once it is wholly fetched, which may be the first start after it appeared.
  const seen = [];
  let after = null;
  for (let start = 0; start < 6 && !after; ++start) {
    await page.go(own.url);
    for (const deadline = Date.now() + 20000; Date.now() < deadline && !after; await sleep(250)) {
      try {
        const now = await page.evaluate(`(async () => {
          if (typeof korvessaBuild === 'undefined' || !window.Module || !Module.calledRun) return null;
          return { id: korvessaBuild.id, caches: await caches.keys() };
        })()`);
        if (now && !seen.includes(now.id)) seen.push(now.id);
        if (now && now.id === newBuild) after = now;
        else if (now) await page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r && r.update())');
      } catch (e) {
        if (!/navigated|closed|context/i.test(e.message)) throw e;  // the page reloading itself into the new build
      }
    }
  }
  if (!after || JSON.stringify(after.caches) !== JSON.stringify([`korvessa-${newBuild}`]) || seen[0] !== oldBuild) {
    throw new Error(`after the update: ${JSON.stringify(after)}, builds started ${seen}, wanted ${oldBuild} then ${newBuild} alone`);
  }
  log(`  a new build (${newBuild}) installed in the background while ${oldBuild} ran, and was started next, alone in the cache`);
  await own.stop();
  await page.go(`${own.url}?autoplay&levels=1&seed=5`);
  const offline = await page.waitFor('the bot\'s tutorial offline', 180, (ev) => ev.find((e) => e.event === 'summary'));
  const offlineEnd = page.events.find((e) => e.event === 'level_end');
  if (!offlineEnd || !/Tutorial/.test(offlineEnd.scene) || offlineEnd.outcome !== 'success') {
    throw new Error(`offline, the bot did not win the tutorial: ${JSON.stringify(offlineEnd)}`);
  }
  log(`  with the server stopped: ${offlineEnd.scene} ${offlineEnd.outcome} in ${offlineEnd.gameSeconds} game seconds (${offline.frames} frames)`);
  page.checkConsole('run 5');
  await browser.close();

  // 6. Storage that keeps nothing: the game plays, and says so on the screen.
  const storageCases = [
    { what: 'no IndexedDB', file: 'no-storage.png',
      init: `Object.defineProperty(window, 'indexedDB', { get: () => undefined, configurable: true });` },
    { what: 'IndexedDB refusing to open (storage blocked)', file: 'blocked-storage.png',
      init: `IDBFactory.prototype.open = function () { throw new DOMException('The operation is insecure.', 'SecurityError'); };` },
  ];
  storageCases.push({ what: 'every store failing (a full disk)', file: 'failing-store.png', afterLevel: true,
    init: `const open = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (names, mode, options) {
        if (mode === 'readwrite') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return open.call(this, names, mode, options);
      };` });
  for (const [i, c] of storageCases.entries()) {
    log(`run 6${'abc'[i]}: ${c.what}`);
    browser = new Browser(o.chromium, path.join(o.out, `profile-storage-${i}`), chromeLog);
    page = await Page.open(browser, path.join(o.out, `console-6${'abc'[i]}.txt`), {}, c.init);
    await page.go(`${base}?autoplay&levels=${c.afterLevel ? 2 : 1}&seed=6`);
    // Where only the stores fail, the notice comes with the first save (the end of a level) and its retry.
    await page.waitFor('the bot playing', 60, (ev) => ev.find((e) => e.event === 'fps' && e.timeScale > 0 &&
      (!c.afterLevel || ev.some((x) => x.event === 'level_end'))));
    const notice = await page.waitShown('notice', 10, (t) => t === 'Progress cannot be saved in this browser');
    if (!notice.onScreen) throw new Error(`${c.what}: the notice is not on the screen`);
    await page.screenshot(path.join(o.out, c.file));
    const end = await page.waitFor('the bot\'s tutorial', 180, (ev) => ev.find((e) => e.event === 'level_end'));
    if (end.outcome !== 'success') throw new Error(`${c.what}: the bot did not win the tutorial: ${JSON.stringify(end)}`);
    const reports = page.lines.filter((l) => /progress cannot be saved/.test(l)).length;
    if (reports !== 1) throw new Error(`${c.what}: reported ${reports} times, not once`);
    log(`  ${end.scene} ${end.outcome}; the notice is on the screen, reported once (${await page.evaluate('korvessaStorage.lost')})`);
    page.checkConsole(`run 6 (${c.what})`);
    await browser.close();
  }

  // 6d. A save that could not be read is never written over: the progress is still there next time.
  log('run 6d: a stored save that cannot be read is left as it is');
  const storedSave = async (b) => {
    const p = await Page.open(b, path.join(o.out, 'console-6d.txt'));
    await p.go(`${base}manifest.webmanifest`);
    return p.evaluate(`new Promise((resolve) => {
      const open = indexedDB.open('/persistent');
      open.onerror = () => resolve('no storage');
      open.onsuccess = () => {
        const get = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/persistent/Korvessa/data.qnl');
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : 'no save');
        get.onerror = () => resolve('unreadable');
      };
    })`);
  };
  browser = new Browser(o.chromium, profile, chromeLog);
  const saveBefore = await storedSave(browser);
  if (!/^[A-Za-z0-9+/=]{20,}$/.test(saveBefore)) throw new Error(`no save stored by the earlier runs: ${saveBefore}`);
  page = await Page.open(browser, path.join(o.out, 'console-6d.txt'), {}, `const t = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, options) {
      if (mode !== 'readwrite') throw new DOMException('The stored folder cannot be read.', 'UnknownError');
      return t.call(this, names, mode, options);
    };`);
  await page.go(`${base}?autoplay&levels=1&seed=9`);
  const unreadEnd = await page.waitFor('a level played on a fresh record', 180, (ev) => ev.find((e) => e.event === 'summary'));
  await page.waitShown('notice', 5, (t) => t === 'Progress cannot be saved in this browser');
  const played = page.events.find((e) => e.event === 'level_end');
  await page.send('Page.navigate', { url: 'about:blank' });
  const saveAfter = await storedSave(browser);
  if (saveAfter !== saveBefore) throw new Error(`the stored save was written over after a failed read: ${saveBefore} -> ${saveAfter}`);
  log(`  ${played.scene} played from a fresh record (${played.outcome}, ${unreadEnd.levels} level); the stored save is as it was`);
  await browser.close();

  // 7. What a person sees when the page cannot start.
  log('run 7: failures on the screen');
  const broken = [
    { what: 'no korvessa.data on the server', dir: 'broken-data', file: 'no-data.png',
      breakIt: (d) => ['', '.br', '.gz'].forEach((x) => fs.rmSync(path.join(d, 'korvessa.data' + x))),
      says: /(?=.*korvessa\.data)(?=.*404)/s,
      expected: [{ pattern: /Failed to load resource.*404/, why: 'the missing korvessa.data' }] },
    { what: 'a truncated korvessa.wasm', dir: 'broken-wasm', file: 'truncated-wasm.png',
      breakIt: (d) => {
        ['.br', '.gz'].forEach((x) => fs.rmSync(path.join(d, 'korvessa.wasm' + x)));
        const f = path.join(d, 'korvessa.wasm');
        fs.truncateSync(f, Math.floor(fs.statSync(f).size / 2));
      },
      says: /(?=.*incomplete)(?=.*korvessa\.wasm)/s, expected: [] },
  ];
  browser = new Browser(o.chromium, path.join(o.out, 'profile-broken'), chromeLog);
  for (const c of broken) {
    const dir = path.join(o.out, c.dir);
    copyPage(o.dir, dir);
    c.breakIt(dir);
    const server = await serve(dir, serverLog);
    page = await Page.open(browser, path.join(o.out, `console-7-${c.dir}.txt`));
    await page.go(server.url);
    const status = await page.waitShown('status', 60, (t) => c.says.test(t));
    if (!status.onScreen) throw new Error(`${c.what}: the message runs off the screen`);
    await page.screenshot(path.join(o.out, c.file));
    log(`  ${c.what}: ${status.text.replace(/\n/g, ' ')}`);
    page.checkConsole(`run 7 (${c.what})`, c.expected);
    await server.stop();
  }
  // Browsers that cannot run the game: the page says which part is missing and what to try.
  const browsers = [
    { what: 'no WebAssembly', file: 'no-wasm.png', says: /WebAssembly/, init: 'delete window.WebAssembly;' },
    { what: 'no WebGL 2', file: 'no-webgl2.png', says: /WebGL 2/,
      init: `const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };` },
  ];
  for (const c of browsers) {
    page = await Page.open(browser, path.join(o.out, 'console-7-browsers.txt'), {}, c.init);
    await page.go(base);
    const status = await page.waitShown('status', 30, (t) => /cannot (run|draw) Korvessa/.test(t));
    if (!c.says.test(status.text) || !/another browser|Try a recent/.test(status.text) || !status.onScreen) {
      throw new Error(`${c.what}: ${JSON.stringify(status)}`);
    }
    await page.screenshot(path.join(o.out, c.file));
    log(`  ${c.what}: ${status.text.replace(/\n/g, ' ')}`);
    page.checkConsole(`run 7 (${c.what})`);
  }

  // Malformed address options: refused, named as they were written, on the screen whatever their length.
  const long = 'x'.repeat(400);
  const options = [
    ['seed=-1', /seed=/], ['levels=2abc', /levels=/], ['max-seconds=nan', /max-seconds=/], ['msaa=64', /msaa=/],
    ['quit-after=', /quit-after=/], ['autoplay=yes', /autoplay/], [`levels=${long}`, /levels=/],
  ];
  for (const [i, [option, names]] of options.entries()) {
    page = await Page.open(browser, path.join(o.out, 'console-7-options.txt'), { width: 390, height: 844, ratio: 3 });
    await page.go(`${base}?${option}`);
    const status = await page.waitShown('status', 60, (t) => /cannot start/.test(t));
    if (!names.test(status.text) || /--/.test(status.text) || !status.onScreen) {
      throw new Error(`?${option}: the message ${JSON.stringify(status)} must name the option as written, on the screen`);
    }
    if (i === 0 || option.length > 100) await page.screenshot(path.join(o.out, i === 0 ? 'refused-option.png' : 'refused-long-option.png'));
    log(`  ?${option.slice(0, 40)}${option.length > 40 ? '...' : ''}: ${status.text.replace(/\n/g, ' ').slice(0, 160)}`);
    page.checkConsole(`run 7 (?${option.slice(0, 40)})`);
  }
  // Held sideways, a phone shows the hint to turn it upright.
  page = await Page.open(browser, path.join(o.out, 'console-7-sideways.txt'), { width: 844, height: 390, ratio: 3 });
  await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true,
    screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await page.go(`${base}`);
  const rotate = await page.waitShown('rotate', 30);
  if (!/upright/.test(rotate.text) || !rotate.onScreen) throw new Error(`sideways: ${JSON.stringify(rotate)}`);
  await page.screenshot(path.join(o.out, 'sideways.png'));
  log(`  sideways: ${rotate.text}`);
  await browser.close();

  await runReplay(o, base);
  await runSettings(o, base);
  log(`passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

// 9. The player's settings, switched in the page's settings panel, are there after a reload.
async function runSettings(o, base) {
  log('run 9: settings switched in the page survive a reload');
  const browser = new Browser(o.chromium, path.join(o.out, 'profile-settings'), path.join(o.out, 'chromium.log'));
  const startMenu = async (p) => p.waitFor('the start menu', 60, (ev) => ev.find((e) => e.event === 'fps' && e.timeScale === 0 &&
    !/Transition/.test(e.scene)));
  const settings = (p) => p.evaluate(`(() => {
    try { return JSON.parse(FS.readFile('/persistent/Korvessa/settings.json', { encoding: 'utf8' })); } catch (e) { return String(e); }
  })()`);
  const tap = async (p, x, y) => {
    await p.touch('touchStart', x, y);
    await sleep(120);
    await p.touch('touchEnd', x, y);
    await sleep(500);
  };
  let page = await Page.open(browser, path.join(o.out, 'console-9.txt'));
  await page.go(`${base}?seed=10`);
  await startMenu(page);
  const before = await settings(page);
  // The start menu's gear (top left), then Music and Vibration in the panel, then Done: the interface's
  // own places at 540 x 960.
  await tap(page, 44, 40);
  await tap(page, 270, 450);
  await tap(page, 270, 570);
  await page.screenshot(path.join(o.out, 'settings.png'));
  await tap(page, 270, 740);
  for (const deadline = Date.now() + 10000; !(await page.evaluate('Module.korvessaStored()'));) {
    if (Date.now() > deadline) throw new Error('the settings never reached the browser storage');
    await sleep(200);
  }
  const switched = await settings(page);
  if (!(switched.music === false && switched.vibration === false && switched.sound === before.sound)) {
    throw new Error(`the panel switched ${JSON.stringify(before)} to ${JSON.stringify(switched)}, not music and vibration off`);
  }
  page.checkConsole('run 9', [TOUCH_NOT_CANCELABLE]);
  page = await Page.open(browser, path.join(o.out, 'console-9-reload.txt'));
  await page.go(`${base}?seed=11`);
  await startMenu(page);
  const reloaded = await settings(page);
  if (JSON.stringify(reloaded) !== JSON.stringify(switched)) {
    throw new Error(`after a reload the settings are ${JSON.stringify(reloaded)}, not ${JSON.stringify(switched)}`);
  }
  await tap(page, 44, 40);
  await page.screenshot(path.join(o.out, 'settings-reloaded.png'));
  log(`  ${JSON.stringify(before)} -> ${JSON.stringify(switched)} in the panel, the same after a reload`);
  page.checkConsole('run 9 (reloaded)', [TOUCH_NOT_CANCELABLE]);
  await browser.close();
}

// 8. A desktop replay played in the page.
async function runReplay(o, base) {
  log('run 8: a replay recorded on the desktop, given to the page');
  if (!fs.existsSync(o.desktop)) {
    log(`  skipped: no desktop build at ${o.desktop} (make build first)`);
    return;
  }
  const dir = path.join(o.out, 'replay');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'desktop.kvr');
  // The bot plays the tutorials and the first level (skills, a card, the shop) in a window of its own; the
  // recording prints the lines its replay must.
  const recorded = await new Promise((resolve, reject) => {
    const p = spawn('xvfb-run', ['-a', '-s', `-screen 0 ${WIDTH}x${HEIGHT}x24`, o.desktop, '--mute', '--autoplay', '--levels', '3',
      '--seed', '11', '--data-dir', path.join(dir, 'data'), '--record', file],
    { stdio: ['ignore', 'pipe', fs.openSync(path.join(dir, 'desktop-stderr.txt'), 'w')] });
    let out = '';
    p.stdout.on('data', (c) => { out += c.toString('utf8'); });
    p.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`the desktop recording exited ${code} (see ${dir})`))));
  });
  const want = recorded.split('\n').filter((l) => l.startsWith('{"event"'));
  if (!want.some((l) => /"event":"summary"/.test(l))) throw new Error(`the desktop recording printed no summary: ${recorded}`);
  const browser = new Browser(o.chromium, path.join(o.out, 'profile-replay'), path.join(o.out, 'chromium.log'));
  let page = await Page.open(browser, path.join(o.out, 'console-8.txt'));
  await page.go(`${base}?replay`);
  const picker = await page.waitShown('korvessa-replay-file', 60);
  if (!picker.onScreen) throw new Error('the replay file input is off the screen');
  // A finger on it reaches it (words over the game let touches through to the game).
  const reachable = await page.evaluate(`(() => {
    const e = document.getElementById('korvessa-replay-file'), r = e.getBoundingClientRect();
    return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === e;
  })()`);
  if (!reachable) throw new Error('the replay file input cannot be touched');
  await page.screenshot(path.join(o.out, 'replay-picker.png'));
  const { result } = await page.send('Runtime.evaluate', { expression: 'document.getElementById("korvessa-replay-file")' });
  await page.send('DOM.enable');
  await page.send('DOM.setFileInputFiles', { files: [path.resolve(file)], objectId: result.objectId });
  await page.waitFor('the replay\'s summary', 300, (ev) => {
    // A replay the page refuses (a web build of other assets than the desktop's) says why at once.
    const refusal = page.lines.find((l) => l.startsWith('korvessa: /replay/given.kvr: '));
    if (refusal) throw new Error(`the page refused the desktop's replay: ${refusal}`);
    return ev.find((e) => e.event === 'summary');
  });
  const got = page.lines.filter((l) => /^\{"event":"(level_end|summary)"/.test(l));
  const wantLines = want.filter((l) => /^\{"event":"(level_end|summary)"/.test(l));
  if (JSON.stringify(got) !== JSON.stringify(wantLines)) {
    throw new Error(`the page's replay printed other lines than the desktop game:\n  desktop: ${wantLines.join('\n           ')}\n  page:    ${got.join('\n           ')}`);
  }
  const ended = await page.waitShown('ended', 10, (t) => /replay has played to its end/.test(t));
  const sum = (k) => got.map((l) => JSON.parse(l)).filter((e) => e.event === 'level_end').reduce((n, e) => n + (e[k] || 0), 0);
  log(`  ${got.length} lines (${sum('cards')} cards, ${sum('purchases')} purchases, ${sum('skillsUsed')} skill uses), identical to ` +
      `the desktop's; the page says: ${ended.text.replace(/\n/g, ' ')}`);
  page.checkConsole('run 8');
  // A path in the address is never read.
  page = await Page.open(browser, path.join(o.out, 'console-8-path.txt'));
  await page.go(`${base}?replay=/etc/passwd`);
  const refused = await page.waitShown('status', 60, (t) => /cannot start/.test(t));
  if (!/replay takes no value/.test(refused.text)) throw new Error(`?replay=PATH: ${refused.text}`);
  log(`  ?replay=/etc/passwd: ${refused.text.replace(/\n/g, ' ').slice(0, 140)}`);
  page.checkConsole('run 8 (?replay=PATH)');

  // The other way round: recorded in the page, played on the desktop.
  page = await Page.open(browser, path.join(o.out, 'console-8-record.txt'));
  await page.go(`${base}?record&autoplay&levels=1&seed=7`);
  await page.waitShown('korvessa-save-replay', 60);
  await sleep(2500);
  await page.screenshot(path.join(o.out, 'record-button.png'));
  await page.waitFor('the recorded game\'s summary', 300, (ev) => ev.find((e) => e.event === 'summary'));
  await page.waitShown('ended', 30);
  const base64 = await page.evaluate(`(() => {
    const b = Module.korvessaRecording();
    let s = '';
    for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));
    return btoa(s);
  })()`);
  const fromPage = path.join(dir, 'page.kvr');
  fs.writeFileSync(fromPage, Buffer.from(base64, 'base64'));
  const pageLines = page.lines.filter((l) => /^\{"event":"(level_end|summary)"/.test(l));
  const autoplay = path.join(path.dirname(o.desktop), 'korvessa-autoplay');
  const desktopLines = await new Promise((resolve, reject) => {
    const p = spawn(autoplay, ['--replay', fromPage], { stdio: ['ignore', 'pipe', fs.openSync(path.join(dir, 'page-replay-stderr.txt'), 'w')] });
    let out = '';
    p.stdout.on('data', (c) => { out += c.toString('utf8'); });
    p.on('exit', (code) => (code === 0 ? resolve(out.split('\n').filter((l) => /^\{"event":"(level_end|summary)"/.test(l)))
      : reject(new Error(`korvessa-autoplay --replay of the page's recording exited ${code} (see ${dir})`))));
  });
  if (JSON.stringify(pageLines) !== JSON.stringify(desktopLines)) {
    throw new Error(`the desktop's replay of the page's game printed other lines:\n  page:    ${pageLines.join('\n           ')}\n  desktop: ${desktopLines.join('\n           ')}`);
  }
  log(`  recorded in the page (${fs.statSync(fromPage).size} bytes), replayed on the desktop: ${desktopLines.length} lines, identical`);
  page.checkConsole('run 8 (?record)');
  await browser.close();
}

main().catch((e) => {
  console.error(`test-web: FAILED: ${e.message}`);
  process.exit(1);
});
