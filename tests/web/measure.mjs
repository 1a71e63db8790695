// The web build's figures in a phone-sized headless Chromium (docs/web.md):
//   - bytes transferred on a first visit (as the server sends them, gzip), the offline
//     copy the service worker fetches included;
//   - navigation to the first frame: cold, from a warm HTTP cache (no service worker), and
//     a second visit (the service worker's copy);
//   - the game's frame times at phone size while Level_1 is played (each animation-frame
//     callback's duration).
//
//   node measure.mjs [SITE]
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, devices } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const sleep = (s) => new Promise((r) => setTimeout(r, s * 1000));

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts/web_serve.py'), site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

const chromiumPath = process.env.CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

// Times every animation-frame callback (the game's frames) from the page's start.
const frameTimer = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frames = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    window.__frames.push(performance.now() - start);
  });
};

async function visit(context, url, { reload = false, page = null } = {}) {
  page = page || await context.newPage();
  let firstFrame = null;
  let start = 0;
  const seen = new Promise((resolve) => page.on('console', (m) => {
    if (m.text().includes('First frame shown') && firstFrame === null) {
      firstFrame = Date.now() - start;
      resolve();
    }
  }));
  start = Date.now();
  if (reload) await page.reload(); else await page.goto(url);
  await seen;
  return { page, firstFrame };
}

async function main() {
  const { server, url } = await serve();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--enable-unsafe-swiftshader'],
  });
  const phone = { ...devices['Pixel 7'], locale: 'en-US' };
  try {
    // First visit: every byte on the wire, the service worker's own fetches included.
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    const byUrl = {};
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    cdp.on('Network.responseReceived', (e) => { byUrl[e.requestId] = e.response.url; });
    const cold = await visit(context, url, { page });
    await sleep(8);  // the offline copy is fetched once the game is up
    const swBytes = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      return Boolean(reg.active);
    });
    console.log(`first visit: ${(bytes / 1e6).toFixed(2)} MB transferred by the page` +
      ` (service worker active: ${swBytes})`);
    console.log(`first frame, cold: ${cold.firstFrame} ms after navigation`);
    const second = await visit(context, url);
    console.log(`first frame, second visit (service worker's copy): ${second.firstFrame} ms`);
    await context.close();

    // Warm HTTP cache, no service worker: load once, then again.
    const plain = await browser.newContext({ ...phone, serviceWorkers: 'block' });
    const first = await visit(plain, url);
    await sleep(2);
    const warm = [];
    for (let i = 0; i < 5; ++i) {
      warm.push((await visit(plain, url, { reload: true, page: first.page })).firstFrame);
      await sleep(1);
    }
    warm.sort((a, b) => a - b);
    console.log(`first frame, warm HTTP cache: ${warm.join(', ')} ms (median ${warm[2]})`);
    await plain.close();

    // Frames at phone size: the main menu idle, then Level_1's opening.
    const timed = await browser.newContext(phone);
    await timed.addInitScript(frameTimer);
    const run = await visit(timed, url);
    await sleep(3);
    const tapCdp = await timed.newCDPSession(run.page);
    const vp = run.page.viewportSize();
    const s = Math.min(vp.width / 1080, vp.height / 1920);
    const oy = (vp.height - 1920 * s) / 2;
    const tap = async (x, y) => {
      const p = { x: x * s, y: oy + y * s, id: 1 };
      await tapCdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
      await sleep(0.08);
      await tapCdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await run.page.evaluate(() => { window.__frames = []; });
    await sleep(3);
    const idle = await run.page.evaluate(() => window.__frames.splice(0));
    await tap(540, 1360);  // Continue: Level_1
    await sleep(4);
    const opening = await run.page.evaluate(() => window.__frames.splice(0));
    for (const [x, y] of [[820, 976], [319, 559], [319, 559], [129, 857], [319, 559], [330, 589]]) {
      await tap(x, y);
      await sleep(1.5);
    }
    const play = await run.page.evaluate(() => window.__frames.splice(0));
    const stats = (list) => {
      const v = [...list].sort((a, b) => a - b);
      const q = (p) => v[Math.min(v.length - 1, Math.floor(p * v.length))];
      return `${v.length} frames, median ${q(0.5).toFixed(2)} ms, 95% ${q(0.95).toFixed(2)} ms, ` +
        `max ${v[v.length - 1].toFixed(1)} ms, over 8 ms: ${v.filter((x) => x > 8).length}`;
    };
    console.log(`frames, menu idle: ${stats(idle)}`);
    console.log(`frames, opening Level_1 (load included): ${stats(opening)}`);
    console.log(`frames, playing Level_1: ${stats(play)}`);
    await timed.close();
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
