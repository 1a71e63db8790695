// The web build in a phone-sized headless Chromium with a touch screen: from the main menu,
// Level_1 played to its end by taps and one drag from the inventory bar at screen
// positions; the progress kept over a reload; the game started again with the network
// off; Level_1's music loop (Ogg) decoded and heard; and Level_1's first picture compared
// with the desktop build's headless screenshot.
//
//   node level1.mjs SITE DESKTOP_SCREENSHOT
//
// SITE is build-web/site; DESKTOP_SCREENSHOT the desktop's
// `puzzlebox --headless --level Level_1 --seconds 3 --screenshot FILE` (skipped when absent).
// CHROMIUM names the browser (else chromium on PATH); the served build's log goes to
// the console as the game wrote it.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, devices } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const desktopShot = process.argv[3] ? path.resolve(process.argv[3]) : '';
const outDir = process.env.PUZZLEBOX_WEB_TEST_OUT || mkdtempSync(path.join(tmpdir(), 'pb-web-'));

// The canvas picture is 1080 x 1920, letterboxed into the viewport; points below are its
// pixels, top-left origin, as in a replay (content/Replays/Level_1.replay names the objects).
const Canvas = { w: 1080, h: 1920 };
const MENU_CONTINUE = [540, 1360];
// Level_1 from a fresh save, as its walkthrough plays it: seconds to wait, then a tap.
const LEVEL_1 = [
  [0.8, 'Door', [820, 976]],
  [1.6, 'Painting', [319, 559]],
  [1.2, 'Safe', [319, 559]],
  [0.5, 'Lamp', [129, 857]],
  [0.3, 'Safe', [319, 559]],
  [1.5, 'Key', [330, 589]],
  [0.6, 'Door', [820, 976]],
];
const DRAG_FROM_SLOT = [115, 1807];  // the inventory bar's first slot, holding the key
const DRAG_TO_DOOR = [820, 976];
const MENU_SETTINGS = [540, 1700];
const SETTINGS_EXPORT = [540, 1096];  // where the desktop has "Rate the game"
const SETTINGS_IMPORT = [540, 1375];  // and "More games"
// Screenshot comparison: both pictures scaled to 270 x 480; allowed a mean difference of
// this much per channel (of 255) and this share of pixels differing by more than 48.
const MAX_MEAN_DIFF = 3.0;
const MAX_FAR_SHARE = 0.01;

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // next
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM, or run scripts/install-deps.sh)');
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts/web_serve.py'), site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

async function main() {
  const { server, url } = await serve();
  const asRoot = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      ...(asRoot ? ['--no-sandbox'] : []),
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--enable-unsafe-swiftshader',
    ],
  });
  try {
    await run(browser, url);
  } finally {
    await browser.close();
    server.kill();
  }
}

async function run(browser, url) {
  const context = await browser.newContext({ ...devices['Pixel 7'], locale: 'en-US' });
  // What the page sends to the speakers, tapped before it gets there: SDL's audio node is
  // connected to the context's destination, and an analyser is hung beside it.
  await context.addInitScript(() => {
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const analyser = target.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(this, analyser);
        window.puzzleboxAnalysers = [...(window.puzzleboxAnalysers || []), analyser];
      }
      return connect.call(this, target, ...rest);
    };
  });
  const page = await context.newPage();
  let lines = [];
  const everyLine = [];
  page.on('console', (m) => {
    lines.push(m.text());
    everyLine.push(m.text());
    if (process.env.PUZZLEBOX_WEB_TEST_LOG) console.log('  | ' + m.text());
  });
  page.on('pageerror', (e) => {
    lines.push('pageerror: ' + e.message);
    console.log('  pageerror: ' + e.message);
  });
  const waitLine = async (text, seconds = 20) => {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (lines.some((l) => l.includes(text))) return true;
      await sleep(0.05);
    }
    return false;
  };
  const viewport = page.viewportSize();
  const scale = Math.min(viewport.width / Canvas.w, viewport.height / Canvas.h);
  const box = { x: (viewport.width - Canvas.w * scale) / 2, y: (viewport.height - Canvas.h * scale) / 2 };
  const at = ([x, y]) => ({ x: box.x + x * scale, y: box.y + y * scale });
  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }] });
  // A finger's tap: down, held for a few frames as a real one is, and up.
  const tap = async (point) => {
    const p = at(point);
    await touch('touchStart', p);
    await sleep(0.08);
    await touch('touchEnd', p);
  };
  const drag = async (from, to, seconds) => {
    const a = at(from);
    const b = at(to);
    await touch('touchStart', a);
    const steps = 20;
    for (let i = 1; i <= steps; ++i) {
      await sleep(seconds / steps);
      await touch('touchMove', { x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps });
    }
    await touch('touchEnd', b);
  };

  // First visit: the main menu, with what it cost.
  const started = Date.now();
  await page.goto(url);
  check(await waitLine('[app] Started the main menu.'), 'the game starts at the main menu');
  check(await waitLine('First frame shown'), 'the first frame is drawn');
  console.log(`     first frame after ${Date.now() - started} ms (cold)`);
  // Turned to landscape and back: the canvas follows at the device's pixel ratio.
  const backing = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio };
  });
  await page.setViewportSize({ width: viewport.height, height: viewport.width });
  await sleep(0.5);
  const turned = await backing();
  await page.setViewportSize(viewport);
  await sleep(0.5);
  const back = await backing();
  const sharp = (b) => Math.abs(b.w - b.cw * b.dpr) <= 1 && Math.abs(b.h - b.ch * b.dpr) <= 1;
  check(sharp(turned) && turned.cw === viewport.height && sharp(back) && back.cw === viewport.width,
    `the canvas follows a rotation at ${back.dpr}x (${turned.w}x${turned.h}, then ${back.w}x${back.h})`);
  await sleep(1.0);

  // Level_1 by touch.
  await tap(MENU_CONTINUE);
  check(await waitLine('[shell] Loaded Prefab/Level/Level_1'), 'Continue opens Level_1');
  check(await waitLine('[audio] Playing Music/Level_1 (loop)'), 'Level_1\'s music loop (Ogg) plays');
  await sleep(2.5);
  // The tap's click is over: what is heard now is the loop.
  const loudest = await page.evaluate(async () => {
    let peak = 0;
    for (let i = 0; i < 10; ++i) {
      for (const analyser of window.puzzleboxAnalysers || []) {
        const samples = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(samples);
        for (const v of samples) peak = Math.max(peak, Math.abs(v));
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    return peak;
  });
  check(loudest > 0.01, `the music is heard (peak ${loudest.toFixed(3)} of 1)`);
  const fps = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const start = performance.now();
    const step = () => (++n, performance.now() - start < 1000 ? requestAnimationFrame(step) : resolve(n));
    requestAnimationFrame(step);
  }));
  console.log(`     ${fps} animation frames in a second`);
  const webShot = path.join(outDir, 'web-level1.png');
  await page.screenshot({ path: webShot });
  for (const [wait, name, point] of LEVEL_1) {
    await sleep(wait);
    if (process.env.PUZZLEBOX_WEB_TEST_OUT) await page.screenshot({ path: path.join(outDir, `before-${name}.png`) });
    await tap(point);
  }
  await sleep(0.5);
  await drag(DRAG_FROM_SLOT, DRAG_TO_DOOR, 0.5);
  check(await waitLine('[shell] Loaded Prefab/Level/Level_2', 15),
    'Level_1 played to its end opens Level_2');
  await sleep(1.0);

  // The progress outlives a reload.
  lines = [];
  await page.reload();
  check(await waitLine('[app] Started the main menu.'), 'after a reload the game starts at the menu');
  await sleep(1.0);
  await tap(MENU_CONTINUE);
  check(await waitLine('[shell] Loaded Prefab/Level/Level_2'), 'Continue after the reload opens Level_2');

  // The browser's Back is the game's: out of the level to the level list, then the menu.
  await sleep(2.0);  // the switch into the level is over
  lines = [];
  await page.goBack();
  await sleep(2.0);
  // A touch in between, as a player's: browsers skip history entries a page added while
  // nobody touched it.
  await tap([540, 0]);
  await sleep(0.3);
  await page.goBack();
  check(await waitLine('[shell] Loaded Prefab/Level/Level_0'), 'the browser\'s Back leaves the level, then the list');
  await sleep(1.0);

  // Progress taken along: exported as one file; a file that is no progress is refused
  // whole; the exported one imports and the game starts again from it.
  await tap(MENU_SETTINGS);
  await sleep(1.2);
  const downloaded = page.waitForEvent('download', { timeout: 10000 });
  await tap(SETTINGS_EXPORT);
  const download = await downloaded;
  const exported = path.join(outDir, download.suggestedFilename());
  await download.saveAs(exported);
  const bytes = readFileSync(exported);
  check(bytes.subarray(0, 8).toString() === 'PBXPROG1', `Export progress downloads ${download.suggestedFilename()} (${bytes.length} bytes)`);
  // The game asks for the file on its next frame; a busy machine may let a tap's
  // activation lapse first, so a second tap is allowed.
  const importFile = async (name, buffer) => {
    await sleep(0.8);
    let chooser = null;
    for (let attempt = 0; attempt < 2 && !chooser; ++attempt) {
      const next = page.waitForEvent('filechooser', { timeout: 6000 }).catch(() => null);
      await tap(SETTINGS_IMPORT);
      chooser = await next;
    }
    if (!chooser) throw new Error('Import progress opened no file chooser');
    await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer });
  };
  await importFile('notes.pbx', Buffer.from('not a progress file'));
  check(await waitLine('Import refused'), 'a file that is no progress file is refused');
  await sleep(0.5);
  lines = [];
  await importFile('puzzlebox-progress.pbx', bytes);
  check(await waitLine('[player] Imported progress and settings.'), 'the exported file imports');
  check(await waitLine('[app] Started the main menu.'), 'the game starts again after the import');
  await sleep(1.0);
  lines = [];
  await tap(MENU_CONTINUE);
  check(await waitLine('[shell] Loaded Prefab/Level/Level_2'), 'the imported progress continues at Level_2');

  // Offline: the service worker's copy starts the game.
  const controlled = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) {
      await new Promise((r) => setTimeout(r, 100));
    }
    return Boolean(reg.active) && Boolean(navigator.serviceWorker.controller);
  });
  check(controlled, 'a service worker controls the page');
  await context.setOffline(true);
  lines = [];
  await page.reload();
  check(await waitLine('[app] Started the main menu.'), 'offline, a reload starts the game again');
  check(await waitLine('First frame shown'), 'offline, the first frame is drawn');
  await context.setOffline(false);

  if (desktopShot && existsSync(desktopShot)) {
    const diff = await compare(page, webShot, desktopShot, viewport, box, scale);
    console.log(`     screenshot: mean difference ${diff.mean.toFixed(2)}/255, ` +
      `${(diff.far * 100).toFixed(2)}% of pixels off by more than 48`);
    check(diff.mean <= MAX_MEAN_DIFF && diff.far <= MAX_FAR_SHARE,
      `Level_1's start looks as on the desktop (mean <= ${MAX_MEAN_DIFF}, far <= ${MAX_FAR_SHARE * 100}%)`);
  } else {
    console.log('     (no desktop screenshot given: comparison skipped)');
  }
  const unloaded = everyLine.filter((l) => l.includes('Cannot load sound'));
  check(unloaded.length === 0, 'every sound and music loop loads' + (unloaded.length ? ': ' + unloaded[0] : ''));
  writeFileSync(path.join(outDir, 'console.txt'), everyLine.join('\n') + '\n');
  await context.close();

  // A browser that keeps nothing (no IndexedDB, as in some private modes): the game plays
  // and says so once.
  const bare = await browser.newContext({ ...devices['Pixel 7'], locale: 'en-US' });
  await bare.addInitScript(() => Object.defineProperty(window, 'indexedDB', { get: () => undefined }));
  const barePage = await bare.newPage();
  const bareLines = [];
  barePage.on('console', (m) => bareLines.push(m.text()));
  await barePage.goto(url);
  const end = Date.now() + 20000;
  while (Date.now() < end && !bareLines.some((l) => l.includes('[player] The browser keeps no files'))) await sleep(0.1);
  check(bareLines.some((l) => l.includes('[player] The browser keeps no files')) &&
    bareLines.some((l) => l.includes('[app] Started the main menu.')),
    'without storage the game starts and says progress will not be kept');
  if (process.env.PUZZLEBOX_WEB_TEST_LOG) console.log(bareLines.join('\n'));
  await bare.close();
}

// Both pictures drawn at a quarter of the canvas's size in the page itself.
async function compare(page, webShot, desktopShot, viewport, box, scale) {
  const dataUrl = (f) => 'data:image/png;base64,' + readFileSync(f).toString('base64');
  return page.evaluate(async ({ web, desktop, crop }) => {
    const load = (src) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = src;
    });
    const [a, b] = await Promise.all([load(web), load(desktop)]);
    const pixels = (img, sx, sy, sw, sh) => {
      const c = document.createElement('canvas');
      c.width = 270;
      c.height = 480;
      const g = c.getContext('2d');
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, sx, sy, sw, sh, 0, 0, 270, 480);
      return g.getImageData(0, 0, 270, 480).data;
    };
    const k = a.width / crop.viewportWidth;  // device pixels per CSS pixel
    const pa = pixels(a, crop.x * k, crop.y * k, crop.w * k, crop.h * k);
    const pb = pixels(b, 0, 0, b.width, b.height);
    let sum = 0;
    let far = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(pa[i + c] - pb[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 48) ++far;
    }
    return { mean: sum / (pa.length / 4 * 3), far: far / (pa.length / 4) };
  }, {
    web: dataUrl(webShot),
    desktop: dataUrl(desktopShot),
    crop: { x: box.x, y: box.y, w: 1080 * scale, h: 1920 * scale, viewportWidth: viewport.width },
  });
}

main().then(() => {
  if (!process.env.PUZZLEBOX_WEB_TEST_OUT) rmSync(outDir, { recursive: true, force: true });
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('web test passed');
}, (e) => {
  console.error(e);
  process.exit(1);
});
