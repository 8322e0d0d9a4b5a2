#!/usr/bin/env node
// make test-web: the web build played in headless Chromium, driven over the DevTools protocol (through a
// pipe, so nothing but Node and Chromium is needed).
//
//   1. The bot plays the two tutorials in the page (?autoplay&levels=2); both must be won, and the page
//      stops once the next level has loaded and its save has reached the browser's storage.
//   2. The browser is closed and started again on the same profile: the page must resume at that level.
//      The bot plays it while the page prints its frames per second; its sound must reach the page's
//      audio output, and a screenshot is taken that must not be blank.
//   3. Without the bot, in a browser that starts sound only after a gesture, as phones do: a touch on the
//      start menu must reach the game (at the right spot), start it, and start the sound; then, put
//      behind another tab, the page must store its save at once.
//
// usage: test-web.mjs --url http://127.0.0.1:PORT/ --out DIR [--chromium PATH] [--keep-profile]

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const WIDTH = 540, HEIGHT = 960;

function parseArgs() {
  const o = { url: '', out: 'build-web/test-web', chromium: process.env.CHROMIUM || 'chromium', seconds: 20 };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === '--url') o.url = a[++i];
    else if (a[i] === '--out') o.out = a[++i];
    else if (a[i] === '--chromium') o.chromium = a[++i];
    else if (a[i] === '--play-seconds') o.seconds = Number(a[++i]);
    else throw new Error(`unknown option ${a[i]}`);
  }
  if (!o.url) throw new Error('--url is required');
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Browsers still running when the test ends (a failure mid-run) go with it.
const running = new Set();
process.on('exit', () => { for (const p of running) p.kill('SIGKILL'); });
const log = (...x) => console.log('test-web:', ...x);

// One browser process, spoken to through --remote-debugging-pipe (fd 3 in, fd 4 out, NUL-separated JSON).
class Browser {
  constructor(chromium, profile, logFile, extra = []) {
    const args = [...extra,
      '--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--enable-unsafe-swiftshader', '--use-angle=swiftshader', `--window-size=${WIDTH},${HEIGHT}`,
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
  static async open(browser, consoleFile) {
    const page = new Page();
    page.browser = browser;
    page.lines = [];
    page.events = [];
    page.errors = [];
    page.consoleFile = consoleFile;
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    page.sessionId = sessionId;
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        page.line(m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        page.line(`uncaught: ${(d.exception && d.exception.description) || d.text}`);
        page.errors.push(d.text);
      }
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
      { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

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
function checkNotBlank(bytes) {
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
  if (width !== WIDTH || height !== HEIGHT) throw new Error(`screenshot is ${width}x${height}, not ${WIDTH}x${HEIGHT}`);
  if (counts.size < 64 || commonest > 0.8 || bandColours.some((b) => b.size < 8)) throw new Error(`screenshot looks blank: ${fact}`);
  return fact;
}

function summarizeFps(events, scene) {
  const fps = events.filter((e) => e.event === 'fps' && e.scene === scene && e.timeScale > 0);
  if (fps.length === 0) return null;
  const mean = (k) => fps.reduce((s, e) => s + e[k], 0) / fps.length;
  return { samples: fps.length, fps: mean('fps'), frameMs: mean('frameMs'), workMs: mean('workMs'),
           drawCalls: fps[fps.length - 1].drawCalls, triangles: fps[fps.length - 1].triangles,
           width: fps[0].width, height: fps[0].height };
}

async function main() {
  const o = parseArgs();
  fs.rmSync(o.out, { recursive: true, force: true });
  fs.mkdirSync(o.out, { recursive: true });
  const profile = path.join(o.out, 'profile');
  const chromeLog = path.join(o.out, 'chromium.log');
  const base = o.url.endsWith('/') ? o.url : o.url + '/';
  const started = Date.now();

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
  await browser.close();

  // 2. A new browser on the same profile: the game resumes there; frames per second and a screenshot.
  log('run 2: a new browser on the same profile');
  browser = new Browser(o.chromium, profile, chromeLog);
  page = await Page.open(browser, path.join(o.out, 'console-2.txt'));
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
  const playFrom = page.events.length;
  await page.waitFor(`${o.seconds} s of play`, o.seconds + 30, (ev) =>
    ev.slice(playFrom).filter((e) => e.event === 'fps' && e.scene === resumeAt && e.timeScale > 0).length >=
      Math.max(2, Math.floor(o.seconds / 5)));
  const shotFile = path.join(o.out, 'screenshot.png');
  const fact = checkNotBlank(await page.screenshot(shotFile));
  log(`  screenshot ${shotFile}: ${fact}`);
  const fps = summarizeFps(page.events.slice(playFrom), resumeAt);
  log(`  ${fps.width}x${fps.height} on ${resumeAt}: ${fps.fps.toFixed(1)} fps, ${fps.frameMs.toFixed(1)} ms a frame of which ` +
      `${fps.workMs.toFixed(1)} ms in the game's code, ${fps.drawCalls} draw calls, ${fps.triangles} triangles`);
  fs.writeFileSync(path.join(o.out, 'fps.json'), JSON.stringify(fps, null, 2) + '\n');
  const playedState = await page.evaluate('Module.SDL2.audioContext.state');
  const peak = await page.evaluate('window.soundPeak');
  if (playedState !== 'running' || !(peak > 0.01)) {
    throw new Error(`no sound from the game while it played (${playedState}, peak ${peak})`);
  }
  log(`  the game's sound reached the page's output (peak ${peak.toFixed(2)})`);
  await browser.close();

  // 3. A finger: the level waits on its start menu until the first touch.
  log('run 3: a touch starts the level');
  browser = new Browser(o.chromium, profile, chromeLog, ['--autoplay-policy=user-gesture-required']);
  page = await Page.open(browser, path.join(o.out, 'console-3.txt'));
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
  const near = (e, x, y) => Math.abs(e.x - x) <= 2 && Math.abs(e.y - (HEIGHT - y)) <= 2;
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
  log('  hidden behind another tab, the page stored its save');
  await browser.close();

  log(`passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

main().catch((e) => {
  console.error(`test-web: FAILED: ${e.message}`);
  process.exit(1);
});
