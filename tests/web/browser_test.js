'use strict';
// The browser front end used as a player uses it: the page in a real headless Chromium, real DOM
// key events, downloads and replays, each result held against the headless program's.
//
//   node browser_test.js CASE
//
// Environment: PAGE_DIR (the built page), HEADLESS (the headless program), WORK (a scratch
// folder), NODE_PATH (where playwright-core is installed); CHROMIUM names the browser when it is
// not the chromium on PATH.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');

// Without the browser build or its driver there is nothing to test: ctest counts that as
// skipped. make test builds both first and sets DUSKLIN_REQUIRE_ALL_TESTS, so there it fails.
const skipped = process.env.DUSKLIN_REQUIRE_ALL_TESTS ? 1 : 77;
let chromium;
try {
  ({chromium} = require('playwright-core'));
} catch (error) {
  console.log('cannot run: playwright-core is not installed (make web-test-driver)');
  process.exit(skipped);
}

const pageDir = process.env.PAGE_DIR;
const headless = process.env.HEADLESS;
const work = process.env.WORK;
const barHeight = 24;  // the line below the game, from page.css; a watched run has a row more

// ---- the page's server and the browser ----

const contentTypes = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm'};

function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
    const file = path.join(pageDir, path.normalize(name));
    if (!file.startsWith(pageDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (set CHROMIUM to the browser)');
}

// A browser without WebGL, as some are, when told; the page then draws the software picture.
async function launch({webGl = true} = {}) {
  const args = [...(webGl ? [] : ['--disable-3d-apis']), '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({executablePath: findChromium(), args});
}

// ---- pictures ----

// The pixels of a PNG file as RGB rows, top row first; 8-bit RGB or RGBA without interlacing.
function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos), type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'PNG bit depth');
      assert.equal(body[12], 0, 'PNG interlace');
      channels = {2: 3, 6: 4}[body[9]];
      assert.ok(channels, 'PNG colour type ' + body[9]);
    }
    if (type === 'IDAT') data.push(body);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1);
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      if (filter === 2) predicted = up;
      if (filter === 3) predicted = (left + up) >> 1;
      if (filter === 4) {
        const p = left + up - upLeft, pl = Math.abs(p - left), pu = Math.abs(p - up), pul = Math.abs(p - upLeft);
        predicted = pl <= pu && pl <= pul ? left : pu <= pul ? up : upLeft;
      }
      pixels[y * stride + i] = (row[i] + predicted) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) pixels.copy(rgb, 3 * i, channels * i, channels * i + 3);
  return {width, height, rgb};
}

// The pixels of a 24-bit bitmap file as RGB rows, top row first.
function decodeBmp(bytes) {
  const width = bytes.readInt32LE(18), height = bytes.readInt32LE(22), rowSize = (3 * width + 3) & ~3;
  assert.equal(bytes.readUInt16LE(28), 24, 'bitmap bits per pixel');
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const from = 54 + (height - 1 - y) * rowSize + 3 * x, to = 3 * (y * width + x);
      rgb[to] = bytes[from + 2];
      rgb[to + 1] = bytes[from + 1];
      rgb[to + 2] = bytes[from];
    }
  return {width, height, rgb};
}

// What the canvas shows, whichever way it is drawn: copied as a picture into a canvas of its own.
async function canvasPicture(page) {
  const [width, height, base64] = await page.evaluate(() => {
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 4) text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return [canvas.width, canvas.height, btoa(text)];
  });
  return {width, height, rgb: Buffer.from(base64, 'base64')};
}

function expectSamePicture(actual, expected, what) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height], what + ': size');
  if (actual.rgb.equals(expected.rgb)) return;
  // Both pictures stay in the scratch folder, as PPM files any viewer opens.
  for (const [picture, side] of [[actual, 'browser'], [expected, 'expected']])
    fs.writeFileSync(scratch(`${side}.ppm`),
                     Buffer.concat([Buffer.from(`P6 ${picture.width} ${picture.height} 255\n`), picture.rgb]));
  let differing = 0, first = -1;
  for (let i = 0; i < actual.rgb.length; i += 3)
    if (actual.rgb.compare(expected.rgb, i, i + 3, i, i + 3) !== 0) {
      differing++;
      if (first < 0) first = i / 3;
    }
  assert.fail(`${what}: ${differing} pixels differ, the first at x ${first % actual.width}, ` +
              `y ${Math.floor(first / actual.width)} from the top`);
}

// ---- the headless program ----

function runHeadless(args) {
  const result = childProcess.spawnSync(headless, args, {cwd: work, encoding: 'utf8'});
  assert.equal(result.status, 0, `dusklin-headless ${args.join(' ')}: ${result.stderr}`);
}

let outputs = 0;
let serverBase = '';  // the page server's address
function scratch(name) { return path.join(work, `${outputs++}-${name}`); }

function headlessPicture(args, width, height) {
  const file = scratch('headless.png');
  runHeadless([...args, '--size', `${width}x${height}`, '--screenshot', file]);
  return decodePng(fs.readFileSync(file));
}

function headlessLog(seed, keys) {
  const file = scratch('headless.log');
  runHeadless(['--seed', String(seed), '--keys', keys.join(' '), '--write-log', file]);
  return fs.readFileSync(file);
}

// ---- driving the page ----

// Headless key names as a keyboard presses them in the browser; Ctrl+ becomes Control+.
const browserKeys = {
  UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End',
  PRIOR: 'PageUp', NEXT: 'PageDown', SPACE: 'Space', ESCAPE: 'Escape', ADD: 'NumpadAdd',
  SUBTRACT: 'NumpadSubtract', RETURN: 'Enter',
};
function browserKey(name) {
  if (name.startsWith('Ctrl+')) return 'Control+' + browserKey(name.slice(5));
  if (browserKeys[name]) return browserKeys[name];
  if (/^[A-Z]$/.test(name)) return name.toLowerCase();
  return name;  // digits and F1 to F12
}

// The keyboard's own keypad has NumLock off, so keypad digits go to the browser's input as a
// keyboard with NumLock on sends them.
async function pressKeypadDigit(page, digit, ctrl) {
  page.cdp = page.cdp || await page.context().newCDPSession(page);
  for (const type of ['keyDown', 'keyUp'])
    await page.cdp.send('Input.dispatchKeyEvent', {type, key: String(digit), code: 'Numpad' + digit,
      windowsVirtualKeyCode: 0x60 + digit, location: 3, modifiers: ctrl ? 2 : 0});
}

async function pressKey(page, name) {
  const keypad = name.match(/^(Ctrl\+)?NUMPAD(\d)$/);
  if (keypad) return pressKeypadDigit(page, Number(keypad[2]), Boolean(keypad[1]));
  return page.keyboard.press(browserKey(name));
}

async function settled(page) {
  await page.waitForFunction(() => Module.framesPainted > 0 && !Module._dusklin_paint_pending());
}

// A page of a browser or a browser context, showing a canvas of width x height; the viewport
// is set once the page is there.
async function openPage(browser, address, width, height) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.errors = errors;
  await page.goto(serverBase + address);
  await fitViewport(page, width, height);
  return page;
}

// The viewport that gives a canvas of width x height, with the page's rows below it.
async function fitViewport(page, width, height) {
  const rows = await page.evaluate(() => document.body.classList.contains('viewing') ? 2 : 1);
  await page.setViewportSize({width, height: height + rows * barHeight});
  await page.waitForFunction(([w, h]) => canvas.width === w && canvas.height === h, [width, height]);
  await settled(page);
}

async function press(page, keys) {
  for (const key of keys) await pressKey(page, key);
  await settled(page);
}

async function download(page, buttonId) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#' + buttonId)]);
  const saved = scratch(file.suggestedFilename());
  await file.saveAs(saved);
  return {name: file.suggestedFilename(), bytes: fs.readFileSync(saved)};
}

function base64url(bytes) {
  return bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// A file handed to the page as a player hands it over, by its Replay button or by a drop; the
// page loads again to replay it.
async function pickFile(browser, name, bytes) {
  const page = await openPage(browser, '/?seed=1', 1024, 768);
  await Promise.all([page.waitForEvent('load'),
                     page.setInputFiles('#file', {name, mimeType: 'application/octet-stream', buffer: bytes})]);
  await fitViewport(page, 1024, 768);
  return page;
}

async function dropFile(browser, name, bytes) {
  const page = await openPage(browser, '/?seed=1', 1024, 768);
  await Promise.all([page.waitForEvent('load'), page.evaluate(([name, bytes]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
  }, [name, [...bytes]])]);
  await fitViewport(page, 1024, 768);
  return page;
}

// The viewer a replayed run opens in, played to its end.
async function playToTheEnd(page) {
  await page.selectOption('#speed', 'end');
  await page.waitForFunction(() => viewer.position === viewer.length && !viewer.timer);
  await settled(page);
}

// The viewer paused, and at that key press by its seek bar, as a player drags it there.
async function seekTo(page, key) {
  await page.waitForFunction(() => viewer.on);
  await page.$eval('#seek', (bar, key) => {
    bar.value = String(key);
    bar.dispatchEvent(new Event('input'));
  }, key);
  await settled(page);
}

async function viewerState(page) {
  return page.evaluate(() => ({on: viewer.on, position: viewer.position, length: viewer.length,
                               playing: Boolean(viewer.timer), where: where.textContent}));
}

// Where the first presses of a key log end in it.
function logPrefixEnd(log, presses) {
  let at = 8;
  for (let i = 0; i < presses && at < log.length; i++) at += log[at] === 17 ? 2 : 1;
  return at;
}

// The records of a key log as the headless program's key names, one a line.
function logKeyNames(log, presses) {
  const names = [];
  for (let i = 8; i < log.length && names.length < presses; i++) {
    const ctrl = log[i] === 17;
    if (ctrl) i++;
    names.push((ctrl ? 'Ctrl+#' : '#') + log[i]);
  }
  return names;
}

// The headless program's picture after the first presses of a key log, pressed live.
function headlessPrefixPicture(log, presses, width, height) {
  const file = scratch('prefix.keys');
  fs.writeFileSync(file, logKeyNames(log, presses).join('\n') + '\n');
  return headlessPicture(['--seed', String(log.readUInt32LE(4)), '--keys-file', file], width, height);
}

// dusklin-server serving the page on a free port, with a database of its own.
function startServer() {
  const db = path.join(work, 'server.db');
  const child = childProcess.spawn(process.env.SERVER,
    ['--listen', '127.0.0.1:0', '--database', 'sqlite:' + db, '--page', pageDir, '--workers', '2'],
    {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', data => {
      out += data;
      const found = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({base: `http://127.0.0.1:${found[1]}`, stop: () => child.kill('SIGTERM')});
    });
    child.on('exit', code => reject(new Error(`dusklin-server ended (${code}) before it served`)));
  });
}

// The status line's widest part: the lock prompt's last pin, at column 44 + 2 * 8 for a lock of
// nine pins. A canvas narrower than this cuts the status line or the game's boxes off.
const lockPromptWidth = 61 * 16;

// The canvas and the line lie wholly inside the viewport, the canvas above the rows below it.
async function expectOnScreen(page, what) {
  const boxes = await page.evaluate(() => {
    const box = element => {
      const r = element.getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, shown: r.width > 0 && r.height > 0};
    };
    return {canvas: box(canvas), line: box(line), bar: box(bar), width: innerWidth, height: innerHeight};
  });
  for (const part of ['canvas', 'line']) {
    const b = boxes[part];
    assert.ok(b.shown && b.left >= 0 && b.top >= 0 && b.right <= boxes.width + 0.01 && b.bottom <= boxes.height + 0.01,
              `${what}: the ${part} is on screen: ${JSON.stringify(b)} in ${boxes.width}x${boxes.height}`);
  }
  assert.ok(boxes.canvas.bottom <= boxes.bar.top + 0.01, `${what}: the canvas ends above the line`);
}

// ---- the cases ----

// Runs that cover the first frame, the keypad, letters, Ctrl chords, screens and window sizes.
const runs = [
  {seed: 1, keys: [], size: [1024, 768]},
  {seed: 7, keys: ['NUMPAD8', 'NUMPAD8', 'NUMPAD9', 'NUMPAD6', 'NUMPAD5', 'NUMPAD2', 'NUMPAD1'], size: [1024, 768]},
  {seed: 42, keys: ['K', 'K', 'L', 'J', 'U', 'I', 'O', 'SPACE'], size: [1008, 592]},
  {seed: 3, keys: ['DOWN', 'Ctrl+DOWN', 'Ctrl+RIGHT', 'HOME', 'NEXT', 'Ctrl+D', 'Ctrl+SUBTRACT'], size: [992, 480]},
  {seed: 2026, keys: ['F1', 'F1', 'Ctrl+S', 'Ctrl+A', 'END', 'PRIOR', '8', '9'], size: [1280, 704]},
  {seed: 11, keys: ['F2'], size: [1024, 768]},
];

// The canvas shows exactly the headless program's frame after the same keys, drawn the way given.
async function expectPixels(browser, drawing) {
  for (const run of runs) {
    const [w, h] = run.size;
    const page = await openPage(browser, `/?seed=${run.seed}`, w, h);
    assert.equal(await page.evaluate(() => Module.drawing), drawing);
    await press(page, run.keys);
    expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', String(run.seed), '--keys', run.keys.join(' ')], w, h),
                      `${drawing}: seed ${run.seed} keys "${run.keys.join(' ')}"`);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
}

const cases = {
  // By WebGL, as Chromium draws it here without a GPU.
  async pixels(browser) {
    await expectPixels(browser, 'webgl');
  },

  // Each paint after a key, as WebGL redraws only the cells that changed when nothing moved: a
  // walk, waits, a guard's moves, messages and a box shown and put away, at a size whose map
  // sits off the status line's cells, held against the headless program after every key.
  async paintsEachKey(browser) {
    const keys = ['NUMPAD5', 'NUMPAD5', 'NUMPAD8', 'NUMPAD8', 'NUMPAD5', 'SPACE', 'SPACE', 'NUMPAD6', 'F1', 'F1',
                  'F1', 'NUMPAD4', 'NUMPAD5', 'Ctrl+NUMPAD8', 'NUMPAD2'];
    for (const [seed, w, h] of [[7, 1008, 592], [1, 1280, 704]]) {
      const page = await openPage(browser, `/?seed=${seed}`, w, h);
      for (let i = 0; i < keys.length; i++) {
        await press(page, [keys[i]]);
        expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', String(seed), '--keys', keys.slice(0, i + 1).join(' ')], w, h),
                          `seed ${seed} after "${keys.slice(0, i + 1).join(' ')}"`);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  },

  // By the software picture, in a browser without WebGL; Save frame is the same picture.
  async pixelsWithoutWebGl() {
    const browser = await launch({webGl: false});
    try {
      await expectPixels(browser, 'software');
      const page = await openPage(browser, '/?seed=4', 1008, 592);
      await press(page, ['NUMPAD6']);
      expectSamePicture(decodePng((await download(page, 'frame')).bytes), await canvasPicture(page), 'the saved frame');
      await page.close();
    } finally {
      await browser.close();
    }
  },

  // The canvas takes the page in whole cells and paints again when the page changes size; a
  // page narrower than the game's layout gets as many more cells as a half step of scale gives.
  async resize(browser) {
    const keys = ['NUMPAD8', 'NUMPAD8', 'NUMPAD4'];
    const page = await openPage(browser, '/?seed=5', 1024, 768);
    await press(page, keys);
    for (const [vw, vh, scale] of [[660, 430, 1.5], [480, 700, 2.5], [1111, 555, 1], [1024, 792, 1]]) {
      await page.setViewportSize({width: vw, height: vh});
      const below = await page.evaluate(() => bar.offsetHeight);
      const w = Math.floor(vw * scale / 16) * 16, h = Math.floor((vh - below) * scale / 16) * 16;
      assert.ok(w >= lockPromptWidth, `${vw}x${vh}: the lock prompt fits`);
      await page.waitForFunction(([w, h]) => canvas.width === w && canvas.height === h, [w, h]);
      await settled(page);
      expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', '5', '--keys', keys.join(' ')], w, h),
                        `viewport ${vw}x${vh}`);
      await expectOnScreen(page, `viewport ${vw}x${vh}`);
    }
  },

  // DOM key events arrive as the virtual-key codes the Windows program gets; the run's download
  // shows each one as it was recorded.
  async keys(browser) {
    const page = await openPage(browser, '/?seed=8', 1024, 768);
    const presses = [
      // The keypad with NumLock on, then as the test keyboard sends it, with NumLock off.
      [() => pressKeypadDigit(page, 8, false), [0x68]],
      [() => pressKeypadDigit(page, 5, false), [0x65]],
      [() => pressKeypadDigit(page, 3, false), [0x63]],
      [() => pressKeypadDigit(page, 7, true), [17, 0x67]],
      ['Numpad8', [0x26]],
      ['Numpad5', [0x0C]],
      ['Numpad1', [0x23]],
      ['Control+Numpad9', [17, 0x21]],
      ['Control+ArrowRight', [17, 0x27]],
      ['Control+d', [17, 0x44]],
      ['Control+NumpadAdd', [17, 0x6B]],
      ['Control+NumpadSubtract', [17, 0x6D]],
      ['k', [0x4B]],
      ['Shift+J', [0x4A]],
      ['7', [0x37]],
      ['Home', [0x24]],
      ['End', [0x23]],
      ['PageUp', [0x21]],
      ['PageDown', [0x22]],
      ['F1', [0x70]],
      ['F1', [0x70]],
      ['F2', [0x71]],
      ['F2', [0x71]],
      ['Space', [0x20]],
      ['Space', [0x20]],
      ['F5', []],  // the browser's, not the game's
      ['Alt+d', []],
      [() => page.click('#next'), [17, 0x4E]],  // Ctrl+N, which the browser keeps
      ['Escape', [0x1B]],
    ];
    const expected = [];
    for (const [key, codes] of presses) {
      if (typeof key === 'function') {
        await key();
      } else if (key === 'F5') {
        // Reloading would end the test, so the browser's own key is sent as an event no
        // handler of the browser acts on.
        await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', {key: 'F5', code: 'F5'})));
      } else {
        await page.keyboard.press(key);
      }
      expected.push(...codes);
    }
    await settled(page);
    const log = (await download(page, 'download')).bytes;
    assert.deepEqual([...log.subarray(0, 8)], [0, 0, 0, 0, 8, 0, 0, 0], 'header: version 0, seed 8');
    assert.deepEqual([...log.subarray(8)], expected);
    // The same codes give the same game in the headless program.
    const logFile = scratch('keys.log');
    fs.writeFileSync(logFile, log);
    expectSamePicture(await canvasPicture(page), headlessPicture([logFile], 1024, 768), 'the keys replayed headless');
  },

  // The downloaded run is the key log the headless program records for the same keys.
  async recording(browser) {
    for (const run of runs) {
      const [w, h] = run.size;
      const page = await openPage(browser, `/?seed=${run.seed}`, w, h);
      await press(page, run.keys);
      const file = await download(page, 'download');
      assert.equal(file.name, 'dusklin.log');
      assert.ok(file.bytes.equals(headlessLog(run.seed, run.keys)), `seed ${run.seed}: the download differs`);
      await page.close();
    }
  },

  // A key log replayed from a link, the file picker or a dropped file ends where the headless
  // replay ends; the replayed run downloads as the log it came from.
  async replay(browser) {
    const keys = ['NUMPAD8', 'NUMPAD8', 'Ctrl+NUMPAD8', 'NUMPAD7', 'NUMPAD7', 'K', 'Ctrl+D', 'NUMPAD4', 'NUMPAD4'];
    const log = headlessLog(77, keys);
    const logFile = scratch('shared.log');
    fs.writeFileSync(logFile, log);
    const expected = headlessPicture([logFile], 1024, 768);
    const routes = {
      link: async () => openPage(browser, '/#log=' + base64url(log), 1024, 768),
      picker: async () => pickFile(browser, 'run.log', log),
      drop: async () => dropFile(browser, 'run.log', log),
    };
    for (const [route, open] of Object.entries(routes)) {
      const page = await open();
      assert.match(await page.textContent('#line'), /^Replaying/, `${route}: a log of this version has no warning`);
      // A file is kept in the tab's memory, never in the address.
      if (route !== 'link') assert.doesNotMatch(page.url(), /#|log=/, `${route}: the address`);
      await playToTheEnd(page);
      expectSamePicture(await canvasPicture(page), expected, `replayed from the ${route}`);
      assert.ok((await download(page, 'download')).bytes.equals(log), `${route}: the replayed run downloads as its log`);
      assert.deepEqual(page.errors, [], route);
      await page.close();
    }
  },

  // A watched run taken over early, at once or at its end goes on live from the key press shown;
  // the download holds the replayed keys and the live ones, and replays to the same picture.
  async replayThenLive(browser) {
    const log = headlessLog(31, ['NUMPAD6', 'NUMPAD6', 'Ctrl+NUMPAD6', 'NUMPAD9', 'NUMPAD9', 'NUMPAD8']);
    const variants = [
      {name: 'taken over after three keys', before: ['.', '.', 'RIGHT', 'ESCAPE'], at: 3, live: ['NUMPAD2', 'Ctrl+D']},
      {name: 'taken over at once', before: ['ESCAPE'], at: 0, live: ['NUMPAD2']},
      {name: 'played out', before: ['END', 'ESCAPE'], at: 6, live: ['NUMPAD4', 'K']},
      {name: 'by the button, after a step back', before: ['END', ',', () => '#takeOver'], at: 5, live: ['NUMPAD4']},
    ];
    for (const v of variants) {
      // Opened at its first key press, paused.
      const page = await openPage(browser, '/#log=' + base64url(log) + '&t=0', 1024, 768);
      for (const key of v.before) {
        if (typeof key === 'function') await page.click(key());
        else await pressKey(page, key);
      }
      await settled(page);
      assert.equal(await page.evaluate(() => viewer.on), false, v.name);
      await press(page, v.live);
      assert.match(await page.textContent('#line'), new RegExp(`replay is over at key ${v.at} of 6`), v.name);
      const file = scratch('continued.log');
      const continued = (await download(page, 'download')).bytes;
      fs.writeFileSync(file, continued);
      const replayed = logPrefixEnd(log, v.at);
      assert.ok(continued.subarray(0, replayed).equals(log.subarray(0, replayed)),
                `${v.name}: the download starts with the replayed keys`);
      assert.deepEqual(logKeyNames(continued, Infinity).length, v.at + v.live.length, `${v.name}: and the live ones`);
      // The viewer's row has gone, and the game has its room.
      const shown = await canvasPicture(page);
      assert.deepEqual([shown.width, shown.height], [1024, 784], `${v.name}: the canvas grows`);
      expectSamePicture(shown, headlessPicture([file], 1024, 784), v.name);
      await page.close();
    }
  },

  // A replayed run plays by itself, pauses, and shows at each key press it is sought or stepped
  // to what the headless program shows after pressing that many of its keys live; a link with
  // &t= opens it there, paused.
  async viewer(browser) {
    const log = fs.readFileSync(path.join(process.env.GOLDEN_DIR, 'second-game.log'));
    const length = logKeyNames(log, Infinity).length;
    const page = await openPage(browser, '/#log=' + base64url(log), 1008, 592);
    await page.waitForFunction(() => viewer.position > 1);
    let state = await viewerState(page);
    assert.deepEqual([state.on, state.playing, state.length], [true, true, length], 'it plays by itself');
    await press(page, ['SPACE']);
    const paused = (await viewerState(page)).position;
    await page.waitForTimeout(400);  // at 8 keys a second, three more if it went on
    state = await viewerState(page);
    assert.deepEqual([state.playing, state.position], [false, paused], 'paused');
    const expectAt = async (key, what) => {
      const state = await viewerState(page);
      assert.equal(state.position, key, what);
      assert.match(state.where, new RegExp(`^key ${key} of ${length}, turn \\d+$`), what);
      expectSamePicture(await canvasPicture(page), headlessPrefixPicture(log, key, 1008, 592), `${what}: key ${key}`);
    };
    await expectAt(paused, 'paused');
    // Forward past a new game (press 0) and a restart, back before them, and steps both ways.
    const moves = [
      [() => seekTo(page, 120), 120, 'sought forward'],
      [() => seekTo(page, 30), 30, 'sought back'],
      [() => press(page, [',']), 29, 'a step back'],
      [() => press(page, ['LEFT']), 28, 'a step back by the arrow'],
      [() => press(page, ['.', '.', 'RIGHT']), 31, 'steps on'],
      [() => seekTo(page, length), length, 'sought to the end'],
      [() => press(page, ['HOME', '.']), 1, 'the start and a step'],
      [() => page.click('#back'), 0, 'a step back by the button, before the first key'],
    ];
    for (const [move, key, what] of moves) {
      await move();
      await settled(page);
      await expectAt(key, what);
    }
    // The speed is keys a second by the page's clock: 32 keys at 64 a second take half a second,
    // where the 8 a second it opened with would take four.
    await press(page, ['HOME']);
    await page.selectOption('#speed', '64');
    await press(page, ['SPACE']);
    await page.waitForFunction(() => viewer.position >= 32);
    const seconds = await page.evaluate(() => (performance.now() - viewer.since) / 1000);
    assert.ok(seconds >= 0.5 && seconds < 2.5, `32 keys at 64 a second took ${seconds} s`);
    await press(page, ['SPACE']);
    await expectAt((await viewerState(page)).position, 'played at 64 keys a second and paused');
    // The download of a run being watched holds its keys up to the one shown.
    await seekTo(page, 30);
    assert.ok((await download(page, 'download')).bytes.equals(log.subarray(0, logPrefixEnd(log, 30))),
              'the download at key 30');
    // Playing again from where it stands goes on from there.
    await press(page, ['SPACE']);
    await page.waitForFunction(() => viewer.position >= 3);
    await press(page, ['SPACE']);
    await expectAt((await viewerState(page)).position, 'played on and paused again');
    assert.deepEqual(page.errors, []);
    await page.close();

    // A run longer than the viewer's checkpoints apart: seeks that start from one kept after
    // the start, forward, back and over the boundary between two.
    const long = headlessLog(1, benchKeys(700));
    const far = await openPage(browser, '/#log=' + base64url(long) + '&t=0', 992, 480);
    for (const [key, what] of [[650, 'past the second checkpoint'], [530, 'back, after it'], [512, 'onto it'],
                               [511, 'one before it'], [300, 'back past it']]) {
      await seekTo(far, key);
      assert.equal((await viewerState(far)).position, key, what);
      expectSamePicture(await canvasPicture(far), headlessPrefixPicture(long, key, 992, 480), `${what}: key ${key}`);
    }
    await far.close();

    for (const [t, key] of [['57', 57], ['0', 0], ['99999', length]]) {
      const linked = await openPage(browser, '/#log=' + base64url(log) + '&name=second.log&t=' + t, 1008, 592);
      state = await viewerState(linked);
      assert.deepEqual([state.on, state.playing, state.position], [true, false, key], `&t=${t}: opened paused`);
      expectSamePicture(await canvasPicture(linked), headlessPrefixPicture(log, key, 1008, 592), `&t=${t}`);
      await linked.close();
    }
  },

  // A run's events stand as markers along its seek bar, each naming itself when pointed at; the
  // previous and next event and a click on a marker go to the key press it happened in.
  async markers(browser) {
    // Guard 0 chases the player, who is caught at presses 30 to 34, the last ending the game.
    const log = fs.readFileSync(path.join(process.env.GOLDEN_DIR, 'knockout.log'));
    const length = logKeyNames(log, Infinity).length;
    const page = await openPage(browser, '/#log=' + base64url(log) + '&t=0', 1024, 768);
    const marks = await page.$$eval('#markers .mark', all => all.map(m => ({
      kind: m.className.replace(/^mark /, ''), title: m.title, left: m.style.left})));
    // The headless program's events of the same log, marker for marker.
    const eventsFile = scratch('events.json');
    runHeadless([path.join(process.env.GOLDEN_DIR, 'knockout.log'), '--events', eventsFile]);
    const events = JSON.parse(fs.readFileSync(eventsFile, 'utf8')).events;
    assert.deepEqual(marks.map(m => [m.kind, m.title]),
                     events.map(e => [e.kind, `key ${e.key + 1}, turn ${e.turn}: ${e.text}`]));
    const knocks = marks.filter(m => m.kind === 'knocked');
    assert.deepEqual(knocks.map(m => m.title), [4, 3, 2, 1, 0].map((life, i) =>
      `key ${31 + i}, turn ${31 + i}: Knocked down: ${life} ${life === 1 ? 'life' : 'lives'} left`));
    assert.deepEqual(knocks.map(m => parseFloat(m.left).toFixed(2)), [31, 32, 33, 34, 35].map(k => (100 * k / length).toFixed(2)));
    assert.deepEqual(marks.filter(m => m.kind === 'game-over').map(m => m.title),
                     ['key 35, turn 35: Game over: knocked out']);
    assert.ok(marks.some(m => m.kind === 'spotted' && /Spotted by guard 0/.test(m.title)), 'spotted by guard 0');

    const expectAt = async (key, what) => {
      assert.equal((await viewerState(page)).position, key, what);
      expectSamePicture(await canvasPicture(page), headlessPrefixPicture(log, key, 1024, 768), what);
    };
    const firstShown = await page.evaluate(() => viewer.events[0].key + 1);
    await press(page, ['NEXT']);
    await expectAt(firstShown, 'the first event');
    await page.click('#markers .mark.knocked >> nth=2');
    await settled(page);
    await expectAt(33, 'the third knock, clicked');
    assert.equal((await viewerState(page)).where, `key 33 of ${length}, turn 33`);
    await press(page, ['PRIOR']);
    await expectAt(32, 'the event before it');
    await page.click('#nextEvent');
    await page.click('#nextEvent');
    await settled(page);
    assert.equal((await viewerState(page)).position, 34, 'two events on');
    assert.deepEqual(page.errors, []);
    await page.close();
  },

  // The seed of the game played is on the line and in the address as soon as it starts, and
  // the address plays that game again; a new game brings its own.
  async seed(browser) {
    const page = await openPage(browser, '/', 992, 480);
    const seed = new URL(page.url()).searchParams.get('seed');
    assert.match(seed, /^\d+$/, 'the seed in the address');
    assert.equal(await page.textContent('#seed'), 'Seed ' + seed);
    const shown = await canvasPicture(page);
    expectSamePicture(shown, headlessPicture(['--seed', seed], 992, 480), 'the game of that seed');
    await page.click('#next');
    await settled(page);
    const state = scratch('next.json');
    runHeadless(['--seed', seed, '--keys', 'Ctrl+N', '--state', state]);
    const next = String(JSON.parse(fs.readFileSync(state, 'utf8')).seed);
    assert.equal(new URL(page.url()).search, '?seed=' + next, 'the new game\'s seed');
    assert.equal(await page.textContent('#seed'), 'Seed ' + next);
    // A replayed run's own seed, beside its log.
    const log = headlessLog(4242, ['NUMPAD8']);
    const replayed = await openPage(browser, '/#log=' + base64url(log), 992, 480);
    assert.equal(new URL(replayed.url()).search, '?seed=4242');
    assert.equal(new URL(replayed.url()).hash, '#log=' + base64url(log));
    assert.equal(await replayed.textContent('#seed'), 'Seed 4242');
    await replayed.close();
    await page.close();
  },

  // Copy link puts a link on the clipboard that replays the run so far to the same picture.
  async copyLink(browser) {
    const context = await browser.newContext();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const keys = ['NUMPAD9', 'NUMPAD9', 'Ctrl+NUMPAD6', 'K', 'NUMPAD7'];
    const page = await openPage(context, '/?seed=21', 1024, 768);
    await press(page, keys);
    await page.click('#link');
    await page.waitForFunction(() => /clipboard/.test(line.textContent));
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, serverBase + '/#log=' + base64url(headlessLog(21, keys)));
    const shown = await canvasPicture(page);
    const replayed = await openPage(context, link.slice(serverBase.length), 1024, 768);
    await playToTheEnd(replayed);
    expectSamePicture(await canvasPicture(replayed), shown, 'the copied link played out');
    // A run being watched is linked whole, at the key press shown, which the link opens at.
    await seekTo(replayed, 3);
    await replayed.click('#link');
    await replayed.waitForFunction(() => /clipboard/.test(line.textContent));
    const here = await replayed.evaluate(() => navigator.clipboard.readText());
    assert.equal(here, link + '&t=3');
    const atThree = await canvasPicture(replayed);
    const opened = await openPage(context, here.slice(serverBase.length), 1024, 768);
    assert.equal((await viewerState(opened)).position, 3);
    expectSamePicture(await canvasPicture(opened), atThree, 'the link to key 3');
    await context.close();
  },

  // Esc that would quit ends the run without leaving a dead page: the picture and the download
  // stay, keys do nothing more, and Enter or New game starts a new one.
  async quit(browser) {
    const newGame = {Enter: page => page.keyboard.press('Enter'), 'New game': page => page.click('#next')};
    for (const [way, start] of Object.entries(newGame)) {
      const page = await openPage(browser, '/?seed=12', 1024, 768);
      await press(page, ['NUMPAD8', 'ESCAPE']);
      assert.match(await page.textContent('#line'), /run is over/);
      const before = await canvasPicture(page);
      await press(page, ['NUMPAD2', 'Ctrl+N']);
      expectSamePicture(await canvasPicture(page), before, 'keys after the end');
      assert.ok((await download(page, 'download')).bytes.equals(headlessLog(12, ['NUMPAD8', 'ESCAPE'])));
      await Promise.all([page.waitForEvent('load'), start(page)]);
      await settled(page);
      const fresh = new URL(page.url());
      assert.equal(fresh.hash, '', way);
      assert.match(fresh.search, /^\?seed=\d+$/, `${way}: the new game's seed in the address`);
      assert.notEqual(fresh.search, '?seed=12', `${way}: a fresh game, not seed 12`);
      assert.match(await page.textContent('#line'), /F1/, way);
      await page.close();
    }
  },

  // Save frame writes the canvas as PNG; F3 hands every painted frame over as a bitmap file.
  async pictures(browser) {
    const page = await openPage(browser, '/?seed=4', 1008, 592);
    await press(page, ['NUMPAD6', 'NUMPAD6']);
    const shown = await canvasPicture(page);
    const png = await download(page, 'frame');
    assert.equal(png.name, 'dusklin.png');
    expectSamePicture(decodePng(png.bytes), shown, 'the saved frame');

    await page.keyboard.press('F3');
    const [capture] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Numpad8')]);
    assert.equal(capture.suggestedFilename(), 'dusklin0000.bmp');
    await settled(page);
    const bmp = scratch('capture.bmp');
    await capture.saveAs(bmp);
    expectSamePicture(decodeBmp(fs.readFileSync(bmp)), await canvasPicture(page), 'the captured frame');
    const [next] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Numpad2')]);
    assert.equal(next.suggestedFilename(), 'dusklin0001.bmp', 'the numbering goes on');

    // A replayed file keeps its name, and frames captured meanwhile do not overwrite it.
    const log = headlessLog(5, ['F3', 'NUMPAD8', 'NUMPAD8', 'NUMPAD6']);
    const replayed = await dropFile(browser, 'dusklin0000.bmp', log);
    await playToTheEnd(replayed);
    const runSaved = replayed.waitForEvent('download', file => file.suggestedFilename() === 'dusklin.log');
    const [run] = await Promise.all([runSaved, replayed.click('#download')]);
    const runFile = scratch('replayed.log');
    await run.saveAs(runFile);
    assert.ok(fs.readFileSync(runFile).equals(log), 'the replayed run downloads as its log');
  },

  // Every golden replay with a picture, shared as a link and played to its end, ends on the
  // golden picture: long runs of guards, paths and games, as the other front ends play them;
  // and the game after it starts where the headless program's does.
  async goldens(browser) {
    const goldenDir = process.env.GOLDEN_DIR;
    const lines = fs.readFileSync(path.join(goldenDir, 'goldens.txt'), 'utf8').split('\n');
    let played = 0;
    for (const line of lines) {
      const [name, size, frame] = line.trim().split(/\s+/);
      if (!name || name.startsWith('#') || frame !== 'png') continue;
      // A size in part cells, or narrower than the game's layout, becomes the cells the page gives
      // it, and the headless program's picture at that size stands in for the golden one.
      const [goldenW, goldenH] = size.split('x').map(Number);
      const w = Math.max(lockPromptWidth, goldenW - goldenW % 16), h = goldenH - goldenH % 16;
      const logFile = path.join(goldenDir, name + '.log'), log = fs.readFileSync(logFile);
      const page = await openPage(browser, '/#log=' + base64url(log), w, h);
      await playToTheEnd(page);
      const expected = w === goldenW && h === goldenH ? decodePng(fs.readFileSync(path.join(goldenDir, name + '.png')))
                                                      : headlessPicture([logFile], w, h);
      expectSamePicture(await canvasPicture(page), expected, `golden ${name}`);
      // The next game's seed is the generator's next number, so its first picture shows that
      // the run drew the same numbers, guards out of sight included.
      await page.click('#takeOver');
      await page.click('#next');
      await settled(page);
      const next = await canvasPicture(page);
      expectSamePicture(next, headlessPicture([logFile, '--keys', 'Ctrl+N'], next.width, next.height),
                        `golden ${name}, then a new game`);
      await page.close();
      played++;
    }
    assert.ok(played > 0, 'goldens.txt names no replay with a picture');
  },

  // A file or link that is no key log of this version is played back anyway; the line says so
  // first, in the game's words, naming the log as the player knows it, then how to replay.
  async warning(browser) {
    const text = Buffer.from('notes: hide in the shade\n');
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex');
    const markup = '<img src=x onerror="window.injected=1"><b>run</b>.txt'.replace(/\//g, '');
    const link = (bytes, name) => async () =>
      openPage(browser, '/#log=' + base64url(bytes) + (name === undefined ? '' : '&name=' + encodeURIComponent(name)),
               1024, 768);
    const logs = [
      {route: 'drop', open: () => dropFile(browser, 'my run.txt', text), bytes: text, named: "The key log 'my run.txt'"},
      {route: 'picker', open: () => pickFile(browser, 'frame.png', png), bytes: png, named: "The key log 'frame.png'"},
      {route: 'link', open: link(text), bytes: text, named: "The link's key log"},
      {route: 'link with a name', open: link(png, 'frame.png'), bytes: png, named: "The key log 'frame.png'"},
      // A name that is no file's name is not taken.
      {route: 'link with a path', open: link(text, '../run.log'), bytes: text, named: "The link's key log"},
      // Names are text, never markup.
      {route: 'drop of a name like markup', open: () => dropFile(browser, markup, text), bytes: text,
       named: `The key log '${markup}'`},
      {route: 'link with a name like markup', open: link(text, markup), bytes: text, named: `The key log '${markup}'`},
    ];
    for (const l of logs) {
      const page = await l.open();
      const warning = `${l.named} has version ${l.bytes.readInt32LE(0)}, not 0, and may be no key log at all; ` +
                      'it is played back anyway. ';
      const shown = await page.textContent('#line');
      assert.ok(shown.startsWith(warning), `${l.route}: the line says "${shown}"`);
      assert.match(shown.slice(warning.length), /^Replaying a run: Space plays/, l.route);
      assert.deepEqual(await page.evaluate(() => [line.childElementCount, window.injected]), [0, undefined], l.route);
      // A narrow page cuts the line short; the pointer resting on it shows all of it.
      assert.equal(await page.getAttribute('#line', 'title'), shown, l.route);
      const logFile = scratch('suspicious.log');
      fs.writeFileSync(logFile, l.bytes);
      await playToTheEnd(page);
      expectSamePicture(await canvasPicture(page), headlessPicture([logFile], 1024, 768), `${l.route}: played back`);
      assert.deepEqual(page.errors, [], l.route);
      await page.close();
    }
  },

  // A file that is too short to replay starts a new game; one above the headless program's bound
  // is refused before the page reads it, and a link's too; each says so in the game's words.
  async logBounds(browser) {
    const headlessSays = name => {
      const result = childProcess.spawnSync(headless, [name, '--size', '320x240'], {cwd: work, encoding: 'utf8'});
      assert.notEqual(result.status, 0, `dusklin-headless ${name} plays it`);
      return result.stderr.trim().replace(/^dusklin-headless: /, '');
    };
    const sentence = text => text.charAt(0).toUpperCase() + text.slice(1);
    const big = Buffer.alloc(1000009);
    fs.writeFileSync(path.join(work, 'big.log'), big);
    const tooLarge = sentence(headlessSays('big.log'));
    assert.match(tooLarge, /^The key log 'big.log' has 1000009 bytes, more than the 1000008 /);
    for (const route of ['picker', 'drop']) {
      const page = await openPage(browser, '/?seed=1', 1024, 768);
      const before = await canvasPicture(page);
      if (route === 'picker') {
        await page.setInputFiles('#file', {name: 'big.log', mimeType: 'application/octet-stream', buffer: big});
      } else {
        await page.evaluate(() => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(1000009)], 'big.log'));
          window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, cancelable: true}));
        });
      }
      await page.waitForFunction(() => /^The key log/.test(line.textContent));
      assert.equal(await page.textContent('#line'), tooLarge + '. Press F1 for help.', route);
      assert.equal(new URL(page.url()).hash, '', `${route}: nothing in the address`);
      expectSamePicture(await canvasPicture(page), before, `${route}: the game goes on`);
      assert.deepEqual(page.errors, [], route);
      await page.close();
    }
    const linked = await openPage(browser, '/#log=' + base64url(big), 1024, 768);
    assert.equal(await linked.textContent('#line'),
                 tooLarge.replace("The key log 'big.log'", "The link's key log") + '; a new game starts instead. Press F1 for help.');
    assert.equal(await linked.evaluate(() => viewer.on || document.body.classList.contains('viewing')), false);
    await linked.close();

    // Shorter than a header: the game's sentence, and a new game.
    for (const bytes of [Buffer.alloc(0), Buffer.from('abc')]) {
      const page = await dropFile(browser, 'short.log', bytes);
      assert.equal(await page.textContent('#line'),
                   "The key log 'short.log' is shorter than its 8-byte header; a new game starts instead. Press F1 for help.");
      assert.equal(await page.evaluate(() => document.body.classList.contains('viewing')), false);
      await press(page, ['NUMPAD8']);
      assert.equal(logKeyNames((await download(page, 'download')).bytes, Infinity).length, 1, 'it plays live');
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  },

  // Opened as a file, the page cannot load the game and says how to serve it.
  async fromFile(browser) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.goto('file://' + path.join(pageDir, 'index.html'));
    await page.waitForTimeout(500);  // the game's script would have failed by now
    assert.match(await page.textContent('#line'), /^This page runs only when served: make play-web serves it/);
    assert.deepEqual(errors, []);
    await page.close();
  },

  // On a phone-sized touch screen the game keeps its layout's cells, shown smaller: the whole
  // help box and the status line as the headless program draws them at that size; the buttons
  // behind one; the pad's keys play as the keyboard's do.
  async smallScreens(browser) {
    const keys = [['8', 'NUMPAD8'], ['8', 'NUMPAD8'], ['Ctrl', null], ['6', 'Ctrl+NUMPAD6'], ['5', 'NUMPAD5'],
                  ['3', 'NUMPAD3'], ['Space', 'SPACE'], ['Space', 'SPACE'], ['F1', 'F1'], ['F1', 'F1']];
    for (const [vw, vh] of [[390, 844], [320, 480]]) {
      const context = await browser.newContext({viewport: {width: vw, height: vh}, hasTouch: true, isMobile: true});
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', error => errors.push(error.message));
      await page.goto(serverBase + '/?seed=9');
      await settled(page);
      const what = `${vw}x${vh}`;
      const size = await page.evaluate(() => [canvas.width, canvas.height]);
      assert.ok(size[0] >= lockPromptWidth, `${what}: ${size[0]} pixels hold the status line`);
      await expectOnScreen(page, what);
      assert.equal(await page.isVisible('#pad'), true, `${what}: the pad`);
      for (const id of ['download', 'link', 'frame', 'replay']) assert.equal(await page.isVisible('#' + id), false, id);
      await page.tap('#menu');
      for (const id of ['next', 'download', 'link', 'frame', 'replay', 'runsButton']) {
        const box = await page.locator('#' + id).boundingBox();
        assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= vw && box.y + box.height <= vh, `${what}: ${id} in the menu`);
      }
      await page.tap('#menu');
      const pressed = [];
      for (const [label, key] of keys) {
        await page.tap(label === 'Ctrl' ? '#padCtrl' : `#pad button[data-key="${label.toLowerCase()}"]`);
        if (key) pressed.push(key);
      }
      await settled(page);
      expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', '9', '--keys', pressed.join(' ')], ...size),
                        `${what}: the pad's keys, ending on the help box`);
      const state = scratch('pad.json');
      runHeadless(['--seed', '9', '--keys', pressed.join(' '), '--state', state]);
      const log = await page.evaluate(() => [...runLog()]);
      assert.deepEqual(Buffer.from(log), headlessLog(9, pressed), `${what}: recorded as the keyboard's keys`);
      assert.ok(JSON.parse(fs.readFileSync(state, 'utf8')).player, 'the headless state has the player');
      await expectOnScreen(page, `${what}, after the keys`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  },

  // A run is kept in the browser as it is played: loaded again, the page offers to go on with
  // it, which ends where the same keys played at once end; or a new game, which lists it among
  // the finished runs with those that ended.
  async keptRun(browser) {
    const context = await browser.newContext();
    const first = ['NUMPAD8', 'NUMPAD8', 'Ctrl+NUMPAD9', 'K', 'NUMPAD6'], then = ['NUMPAD2', 'NUMPAD4', 'Ctrl+D'];
    const page = await openPage(context, '/?seed=15', 1024, 768);
    assert.equal(await page.isVisible('#offer'), false, 'nothing to offer at first');
    await press(page, first);
    await page.waitForFunction(() => !keeper.timer);
    await Promise.all([page.waitForEvent('load'), page.reload()]);
    await settled(page);
    assert.match(await page.textContent('#offer'), /unfinished run of 5 key presses \(seed 15\)/);
    await Promise.all([page.waitForEvent('load'), page.click('#continue')]);
    await settled(page);
    assert.match(await page.textContent('#line'), /goes on where it was left, after its 5 key presses/);
    assert.equal(await page.evaluate(() => document.body.classList.contains('viewing')), false);
    await press(page, then);
    const all = [...first, ...then];
    expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', '15', '--keys', all.join(' ')], 1024, 768),
                      'continued, then played on');
    assert.ok((await download(page, 'download')).bytes.equals(headlessLog(15, all)), 'the download holds the whole run');

    // Closed and opened anew: New game keeps the run among the finished, and so does its end.
    await page.waitForFunction(() => !keeper.timer);
    await page.close();
    const again = await openPage(context, '/?seed=16', 1024, 768);
    assert.match(await again.textContent('#offer'), /unfinished run of 8 key presses \(seed 15\)/);
    await again.click('#fresh');
    await press(again, ['NUMPAD8', 'ESCAPE']);
    await again.click('#runsButton');
    const items = await again.$$eval('#runList li', all => all.map(li => li.textContent));
    assert.equal(items.length, 2, items.join(' | '));
    assert.match(items[0], /seed 16, 2 keys/);
    assert.match(items[1], /seed 15, 8 keys/);
    const [saved] = await Promise.all([again.waitForEvent('download'), again.click('#runList li:nth-child(2) button:text("Download")')]);
    const file = scratch(saved.suggestedFilename());
    await saved.saveAs(file);
    assert.ok(fs.readFileSync(file).equals(headlessLog(15, all)), 'the listed run downloads whole');
    await Promise.all([again.waitForEvent('load'), again.click('#runList li:nth-child(2) button:text("Replay")')]);
    await fitViewport(again, 1024, 768);
    assert.equal(new URL(again.url()).hash, '', 'a replayed file is not in the address');
    await playToTheEnd(again);
    expectSamePicture(await canvasPicture(again), headlessPicture(['--seed', '15', '--keys', all.join(' ')], 1024, 768),
                      'the listed run replayed');
    assert.deepEqual(again.errors, []);
    await context.close();
  },

  // Links hold the log in standard base64 or base64url, padded or not, as encoders write it, and
  // replay the same run; a seed given more than once counts as the last one, as --seed does.
  async addressForms(browser) {
    const log = headlessLog(48911, ['NUMPAD8', 'NUMPAD8', 'NUMPAD6', 'Ctrl+D', 'K']);
    const padded = log.toString('base64');
    assert.match(padded, /\+/);  // the fixture holds each character the alphabets differ in
    assert.match(padded, /\//);
    assert.match(padded, /[^=]=$/);
    const logFile = scratch('forms.log');
    fs.writeFileSync(logFile, log);
    const replayed = headlessPicture([logFile], 992, 480);
    const forms = {
      'standard, padded': padded,
      standard: padded.replace(/=+$/, ''),
      'base64url, padded': padded.replace(/\+/g, '-').replace(/\//g, '_'),
      base64url: base64url(log),
    };
    for (const [form, encoded] of Object.entries(forms)) {
      const page = await openPage(browser, '/#log=' + encoded, 992, 480);
      assert.match(await page.textContent('#line'), /^Replaying/, form);
      await playToTheEnd(page);
      expectSamePicture(await canvasPicture(page), replayed, `replayed from a ${form} link`);
      assert.ok((await download(page, 'download')).bytes.equals(log), `${form}: the replayed run downloads as its log`);
      await page.close();
    }
    for (const seeds of [[1, 2], ['abc', 9]]) {
      const page = await openPage(browser, '/?' + seeds.map(s => 'seed=' + s).join('&'), 992, 480);
      const last = seeds[seeds.length - 1];
      expectSamePicture(await canvasPicture(page), headlessPicture(['--seed', String(last)], 992, 480),
                        `seeds ${seeds.join(', ')}`);
      assert.match(await page.textContent('#line'), /^Press F1/, `seeds ${seeds.join(', ')}`);
      await page.close();
    }
  },

  // Served by dusklin-server the page has the daily challenge, submits its run to be proven and
  // shows the boards; served by a plain file server it shows none of that.
  async scores(browser) {
    const plain = await openPage(browser, '/?seed=1', 1024, 768);
    await plain.waitForFunction(() => document.body.dataset.server === 'no');
    assert.equal(await plain.$('#daily'), null);
    assert.equal(await plain.$('#submit'), null);
    await plain.close();

    const server = await startServer();
    try {
      serverBase = server.base;
      const daily = await (await fetch(server.base + '/api/daily')).json();
      const page = await openPage(browser, '/', 1024, 768);
      await page.waitForFunction(() => document.body.dataset.server === 'yes');
      await Promise.all([page.waitForEvent('load'), page.click('#daily')]);
      assert.equal(new URL(page.url()).searchParams.get('seed'), String(daily.seed));
      await settled(page);
      await press(page, ['NUMPAD5', 'NUMPAD5', 'NUMPAD5']);

      // A name the server refuses, then one it takes; typed keys go to the field, not the game.
      await page.click('#submit');
      await page.type('#name', 'Ann.');
      assert.equal(await page.inputValue('#name'), 'Ann.');
      await page.click('#send');
      await page.waitForFunction(() => /^Refused: /.test(document.getElementById('result').textContent));
      assert.match(await page.textContent('#result'), /name/);
      await page.fill('#name', 'Ann');
      await page.click('#send');
      await page.waitForFunction(() => /^Verified/.test(document.getElementById('result').textContent));
      assert.match(await page.textContent('#result'), /unfinished with 0 gold in 3 turns, 5 lives left, never spotted\.$/);
      const board = await (await fetch(`${server.base}/api/scores?daily=${daily.date}`)).json();
      assert.equal(board.length, 1);
      assert.equal(board[0].name, 'Ann');
      assert.equal(board[0].turns, 3);
      // The game saw none of the name's keys: the run is the three waits.
      const log = await (await fetch(`${server.base}/api/runs/${board[0].id}/log`)).arrayBuffer();
      assert.deepEqual([...new Uint8Array(log)].slice(8), [0x65, 0x65, 0x65]);

      // Today's board, and a seed's, each entry watched in the page.
      await page.click('#panel-close');
      const knockout = fs.readFileSync(path.join(process.env.GOLDEN_DIR, 'knockout.log'));
      await fetch(`${server.base}/api/runs?name=Bob%20the%20Thief`, {method: 'POST', body: knockout});
      await page.click('#scores');
      await page.waitForSelector('#board td');
      assert.match(await page.textContent('#board-title'), new RegExp(`seed ${daily.seed}`));
      assert.deepEqual(await page.$$eval('#board tr', rows => rows.map(r => r.children[1].textContent)), ['Ann']);
      await page.fill('#board-seed', '1');
      await page.click('#board-by-seed');
      await page.waitForFunction(() => /Bob/.test(document.getElementById('board-list').textContent));
      assert.match(await page.textContent('#board'), /knocked out with 0 gold in 35 turns, 0 lives left, spotted/);
      await Promise.all([page.waitForEvent('load'), page.click('#board a')]);
      await settled(page);
      assert.match(await page.textContent('#line'), /Replaying a run/);
      await fitViewport(page, 1024, 768);
      await playToTheEnd(page);
      expectSamePicture(await canvasPicture(page), headlessPicture([path.join(process.env.GOLDEN_DIR, 'knockout.log')], 1024, 768),
                        'the watched knock-out');
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      server.stop();
    }
  },

  // A live run: the player's page on the server, three spectators, a late joiner who finds the
  // run in the Watch list and a spectator whose connection drops; each shows the player's picture
  // after each key.
  async live(browser) {
    const server = await startServer();
    try {
      serverBase = server.base;
      const player = await openPage(browser, '/?seed=3', 1024, 768);
      await player.waitForSelector('#goLive');
      await press(player, ['NUMPAD6', 'NUMPAD6']);  // played before going live: sent first
      await player.click('#goLive');
      await player.fill('#live-name', 'Ann');
      await player.click('#live-start');
      await player.waitForSelector('#live-link');
      const link = await player.getAttribute('#live-link', 'href');
      const id = Number(link.match(/\/watch\/(\d+)$/)[1]);
      assert.equal(link, `${server.base}/watch/${id}`);

      const keysSent = async () => (await (await fetch(`${server.base}/api/live/${id}`)).json()).keys;
      const caughtUp = async (page, keys) => {
        await page.waitForFunction(n => dusklinLive.keys === n && viewer.on && viewer.position === n &&
                                        !Module._dusklin_paint_pending(), keys);
      };
      const allSee = async (spectators, what) => {
        await player.waitForFunction(() => !Module._dusklin_paint_pending());
        // The player's page sends a key once the game has had it.
        let keys = 0;
        for (let tries = 0; tries < 200; tries++) {
          keys = await keysSent();
          const recorded = await player.evaluate(() => {
            const log = runLog();
            let n = 0;
            for (let i = 8; i < log.length; i++, n++) if (log[i] === 17) i++;
            return n;
          });
          if (keys === recorded) break;
          await new Promise(resolve => setTimeout(resolve, 50));
        }
        const expected = await canvasPicture(player);
        for (const [i, page] of spectators.entries()) {
          await caughtUp(page, keys);
          expectSamePicture(await canvasPicture(page), expected, `${what}: spectator ${i + 1}`);
        }
        return keys;
      };

      const spectators = [];
      for (let i = 0; i < 3; i++) spectators.push(await openPage(browser, `/watch/${id}`, 1024, 768));
      assert.equal(await allSee(spectators, 'caught up'), 2);
      for (const key of ['NUMPAD8', 'NUMPAD8', 'NUMPAD9', 'K', 'NUMPAD5']) {
        await press(player, [key]);
        await allSee(spectators, `after ${key}`);
      }
      for (const page of spectators) {
        await page.waitForFunction(() => document.getElementById('live-watchers').textContent === ' 3 watching');
        assert.equal(await page.textContent('#live-mark'), 'LIVE');
      }

      // The late joiner finds the run among the live games.
      const late = await openPage(browser, '/', 1024, 768);
      await late.waitForSelector('#watchList');
      await late.click('#watchList');
      await late.waitForSelector('#live-list a');
      assert.match(await late.textContent('#live-list'), /Ann.*seed 3/);
      await Promise.all([late.waitForEvent('load'), late.click('#live-list a')]);
      assert.equal(new URL(late.url()).pathname, `/watch/${id}`);
      await fitViewport(late, 1024, 768);
      spectators.push(late);
      await allSee(spectators, 'the late joiner');

      // A dropped spectator connects again and asks from its last key: no key lost or doubled.
      await spectators[0].evaluate(() => dusklinLive.drop());
      await press(player, ['NUMPAD2', 'NUMPAD3']);
      await allSee(spectators, 'after the reconnect');
      await press(player, ['NUMPAD4']);
      const keys = await allSee(spectators, 'after the reconnect and a key');
      assert.equal(keys, 10);
      await player.waitForFunction(() => document.getElementById('live-watchers').textContent === ' 4 watching');

      // The player ends it: the log stays, and goes to the scoreboard in one click.
      await player.click('#goLive');
      for (const page of spectators) {
        await page.waitForFunction(() => document.getElementById('live-mark').textContent === 'ENDED');
        await page.waitForSelector('#live-submit');
      }
      await player.waitForSelector('#live-submit');
      await player.click('#live-submit');
      await player.waitForFunction(() => /^Verified/.test(document.getElementById('live-result').textContent));
      assert.match(await player.textContent('#live-result'), /unfinished with 0 gold in \d+ turns/);
      const kept = await (await fetch(`${server.base}/api/live/${id}/log`)).arrayBuffer();
      assert.deepEqual(Buffer.from(kept), Buffer.from(await player.evaluate(() => [...runLog()])));
      for (const page of [player, ...spectators]) assert.deepEqual(page.errors, []);
    } finally {
      server.stop();
    }
  },

  // Addresses that hold no seed or no log still give a game, and say why.
  async badAddress(browser) {
    const addresses = [
      {address: '/?seed=abc', says: /seed must be a whole number/},
      {address: '/?seed=4294967296', says: /seed must be a whole number/},
      {address: '/?seed=5&seed=abc', says: /seed must be a whole number/},
      {address: '/#log=***', says: /no key log/},
      {address: '/#log=AAAA', says: /no key log/},
      // Padding only where it belongs, and nothing after the log but the file's name.
      {address: '/#log=AAAAAAAAAAA==', says: /no key log/},
      {address: '/#log=AAAAAAAAAA=', says: /no key log/},
      {address: '/#log=AAAAAAAA=AAA', says: /no key log/},
      {address: '/#log=AAAAAAAAAAAA&seed=1', says: /no key log/},
    ];
    for (const a of addresses) {
      const page = await openPage(browser, a.address, 992, 480);
      assert.match(await page.textContent('#line'), a.says, a.address);
      assert.deepEqual(page.errors, [], a.address);
      await page.close();
    }
  },
};

// ---- the page's figures, for make bench ----

// 10 000 key presses of a thief who walks a way for a while, waits, reads his messages now and
// then, and starts over every so often as a player does: the same game after 500 keys, a new
// one after 2500. Chosen by a fixed generator, so every bench replays the same run.
function benchKeys(count) {
  let state = 12345;
  const random = n => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return (state >>> 8) % n;
  };
  const ways = ['NUMPAD1', 'NUMPAD2', 'NUMPAD3', 'NUMPAD4', 'NUMPAD6', 'NUMPAD7', 'NUMPAD8', 'NUMPAD9'];
  const keys = [];
  let way = ways[0], left = 0;
  while (keys.length < count) {
    const i = keys.length;
    if (i % 2500 === 2499) keys.push('Ctrl+N');
    else if (i % 500 === 499) keys.push('Ctrl+R');
    else if (random(100) < 2) keys.push(random(2) ? 'NUMPAD5' : 'SPACE');
    else {
      if (left-- <= 0) {
        way = ways[random(ways.length)];
        left = 2 + random(12);
      }
      keys.push((random(10) === 0 ? 'Ctrl+' : '') + way);
    }
  }
  return keys;
}

// The same log replayed natively without painting, by the benchmark program (NATIVE_BENCH) in
// keys a second; null without it.
function nativeKeysPerSecond(logFile) {
  const program = process.env.NATIVE_BENCH;
  if (!program) return null;
  const result = childProcess.spawnSync(program, ['--benchmark_filter=^BM_ReplayPageLog/', '--benchmark_format=json'], {
    encoding: 'utf8', env: {...process.env, DUSKLIN_PAGE_BENCH_LOG: logFile}});
  assert.equal(result.status, 0, `${program}: ${result.stderr}`);
  const found = JSON.parse(result.stdout).benchmarks.find(b => b.name.startsWith('BM_ReplayPageLog'));
  assert.ok(found && found.keys_per_s, `${program} timed no BM_ReplayPageLog`);
  return found;
}

// The frame after each key natively, built as the headless program builds it, from the log the
// page recorded: the median key in microseconds; null without the benchmark program.
function nativeKeyFrame(logFile, width, height) {
  const program = process.env.NATIVE_BENCH;
  if (!program) return null;
  const result = childProcess.spawnSync(program, ['--benchmark_filter=^BM_KeyFramePageLog', '--benchmark_format=json'], {
    encoding: 'utf8', env: {...process.env, DUSKLIN_PAGE_KEYS_LOG: logFile, DUSKLIN_PAGE_KEYS_SIZE: `${width}x${height}`}});
  assert.equal(result.status, 0, `${program}: ${result.stderr}`);
  const found = JSON.parse(result.stdout).benchmarks.find(b => b.name.startsWith('BM_KeyFramePageLog'));
  assert.ok(found && found.median_us, `${program} timed no BM_KeyFramePageLog`);
  return found;
}

// The browser's key events for a headless key name, as a keyboard with NumLock on sends them.
function keyEvent(name) {
  const ctrl = name.startsWith('Ctrl+');
  const bare = ctrl ? name.slice(5) : name;
  const digit = bare.match(/^NUMPAD(\d)$/);
  if (digit) return {key: digit[1], code: 'Numpad' + digit[1], ctrlKey: ctrl};
  if (bare === 'SPACE') return {key: ' ', code: 'Space', ctrlKey: ctrl};
  throw new Error('no key event for ' + name);
}

// Key press to painted frame: each key event handled, the frame drawn, and the canvas's pixels
// finished (WebGL draws later unless something reads them), as the median of many keys.
async function keyToFrame(browser, width, height) {
  const keys = benchKeys(1200).filter(k => !/N$|R$/.test(k)).map(keyEvent);
  const page = await openPage(browser, '/?seed=1', width, height);
  const times = await page.evaluate(keys => {
    const gl = Module.drawing === 'webgl' ? canvas.getContext('webgl') : null;
    const pixel = new Uint8Array(4);
    const handled = [], painted = [];
    for (const k of keys) {
      const start = performance.now();
      window.dispatchEvent(new KeyboardEvent('keydown', k));
      window.dispatchEvent(new KeyboardEvent('keyup', k));
      handled.push(performance.now() - start);
      if (gl) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      painted.push(performance.now() - start);
    }
    return {handled, painted};
  }, keys);
  const median = list => list.slice().sort((a, b) => a - b)[list.length >> 1];
  const logFile = scratch('keys-bench.log');
  fs.writeFileSync(logFile, (await download(page, 'download')).bytes);
  const drawing = await page.evaluate(() => Module.drawing);
  assert.deepEqual(page.errors, []);
  await page.close();
  return {keys: keys.length, drawing, handled: median(times.handled), painted: median(times.painted), logFile};
}

const figures = {
  // What a seek does, in the page: key presses replayed without a picture, and seeks across a
  // 10 000-key run, from the viewer's nearest checkpoint, painted.
  async bench(browser) {
    const keys = benchKeys(10000);
    const keysFile = scratch('bench.keys'), logFile = scratch('bench.log');
    fs.writeFileSync(keysFile, keys.join('\n') + '\n');
    runHeadless(['--seed', '1', '--keys-file', keysFile, '--size', '320x240', '--write-log', logFile]);
    const log = fs.readFileSync(logFile);
    const page = await openPage(browser, '/#log=' + base64url(log) + '&t=0', 1024, 768);
    const result = await page.evaluate(() => {
      const replays = [];
      for (let i = 0; i < 5; i++) {
        const start = performance.now();
        const replayed = Module._dusklin_viewer_replay_all();
        replays.push({replayed, ms: performance.now() - start});
      }
      // Seeks to presses spread over the run, in a fixed jumbled order, each with its picture.
      const seeks = [];
      for (let i = 0; i < 50; i++) {
        const key = Math.floor(((i * 7919) % 50 + 0.5) * viewer.length / 50);
        const start = performance.now();
        seekTo(key);
        seeks.push(performance.now() - start);
      }
      return {replays, seeks, length: viewer.length};
    });
    const best = result.replays.reduce((a, b) => (a.ms <= b.ms ? a : b));
    const pageRate = best.replayed / (best.ms / 1000);
    const seeks = result.seeks.slice().sort((a, b) => a - b);
    const median = seeks[seeks.length >> 1], worst = seeks[seeks.length - 1];
    console.log(`page replay without painting: ${best.replayed} keys in ${best.ms.toFixed(1)} ms, ` +
                `${pageRate.toFixed(0)} keys/s (best of ${result.replays.length})`);
    console.log(`page seek in a ${result.length}-key run: median ${median.toFixed(1)} ms, ` +
                `slowest ${worst.toFixed(1)} ms of ${seeks.length} (target under 100 ms: ${worst < 100 ? 'met' : 'MISSED'})`);
    const native = nativeKeysPerSecond(logFile);
    if (native) {
      assert.equal(native.keys, best.replayed, 'the native replay played as many keys');
      const ratio = native.keys_per_s / pageRate;
      console.log(`native replay without painting of the same keys: ${native.keys_per_s.toFixed(0)} keys/s; ` +
                  `the page takes ${ratio.toFixed(2)} times as long (aim: at most 3: ${ratio <= 3 ? 'met' : 'MISSED'})`);
    } else {
      console.log('native replay without painting: not timed (NATIVE_BENCH names the benchmark program)');
    }
    assert.deepEqual(page.errors, []);
    await page.close();

    for (const [w, h, aim] of [[1024, 768, 2], [1920, 1072, 4]]) {
      const page = await keyToFrame(browser, w, h);
      const native = nativeKeyFrame(page.logFile, w, h);
      const ratio = native ? ` (the headless program builds the same frame in ${native.median_us.toFixed(0)} µs: ` +
                             `${(1000 * page.painted / native.median_us).toFixed(1)} times as long)` : '';
      console.log(`page key press to painted frame at ${w}x${h}, ${page.drawing}: median ${page.painted.toFixed(2)} ms ` +
                  `of ${page.keys} keys, ${page.handled.toFixed(2)} ms of it handling the key and drawing${ratio}; ` +
                  `aim at most ${aim} ms: ${page.painted <= aim ? 'met' : 'MISSED'}`);
    }
  },
};

async function main() {
  const name = process.argv[2];
  if (!fs.existsSync(path.join(pageDir, 'dusklin.wasm'))) {
    console.log(`cannot run: ${pageDir} holds no built page (make web)`);
    process.exit(skipped);
  }
  const run = cases[name] || figures[name];
  if (!run) throw new Error(`unknown case '${name}'; cases: ${Object.keys(cases).join(' ')}; figures: bench`);
  fs.rmSync(work, {recursive: true, force: true});
  fs.mkdirSync(work, {recursive: true});
  const server = await serve();
  const browser = await launch();
  serverBase = `http://127.0.0.1:${server.address().port}`;
  try {
    await run(browser);
  } finally {
    await browser.close();
    server.close();
  }
  if (cases[name]) console.log(`web ${name}: passed`);
}

main().catch(error => {
  console.error(error.stack || error);
  process.exit(1);
});
