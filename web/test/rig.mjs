// What the browser tests share: the site served on 127.0.0.1 as tools/web-serve.py serves it,
// Debian's chromium (headless) and tabs with a phone's screen and touch, driven only through the
// DevTools protocol. Nothing here calls into the game: a test taps where the page shows a button
// and waits on what the page publishes (window.salvo.state: scene, game time, the store's
// values, laid-out buttons and texts).
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

export const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, mobile: true };
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.data': 'application/octet-stream' };
const BUILD_FILE = /\/salvo_web\.[0-9a-f]{12}\.(js|wasm|data)$/;

export async function startRig(siteDir) {
  const rig = {
    site: resolve(siteDir),
    failNext: null, // a file name ending whose next download fails (503)
    offline: false, // every request fails
    served: [],     // [path, status, bytes of body] of every request answered
  };
  // The build's files are immutable; the rest is revalidated on every use, with an ETag. A file
// with a compressed copy beside it (.br, .gz) is sent as that copy when the browser takes it.
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const answer = (status, headers = {}, body) => {
      rig.served.push([path, status, body ? body.length : 0]);
      res.writeHead(status, headers).end(body);
    };
    const file = join(rig.site, path === '/' ? 'index.html' : path);
    if (!file.startsWith(rig.site)) return answer(403);
    if (rig.offline) { req.socket.destroy(); return undefined; }
    if (rig.failNext && path.endsWith(rig.failNext)) { rig.failNext = null; return answer(503); }
    let body;
    try { body = readFileSync(file); } catch { return answer(404); }
    const etag = '"' + createHash('sha1').update(body).digest('hex') + '"';
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', ETag: etag,
                      'Cache-Control': BUILD_FILE.test(path) ? 'public, max-age=31536000, immutable' : 'no-cache' };
    if (req.headers['if-none-match'] === etag) return answer(304, headers);
    const takes = (req.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]);
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!takes.includes(encoding)) continue;
      let packed;
      try { packed = readFileSync(file + suffix); } catch { continue; }
      return answer(200, { ...headers, 'Content-Encoding': encoding, Vary: 'Accept-Encoding', 'Content-Length': packed.length }, packed);
    }
    return answer(200, { ...headers, 'Content-Length': body.length }, body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  rig.url = `http://127.0.0.1:${server.address().port}/`;
  rig.origin = rig.url.slice(0, -1);

  const profile = mkdtempSync(join(tmpdir(), 'salvo-chromium-'));
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=no-user-gesture-required', '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
  // chromium's sandbox cannot start as root (CI's containers); anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  rig.browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new', args, userDataDir: profile,
    defaultViewport: null, protocolTimeout: 120000,
  });
  rig.close = async () => {
    await rig.browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  // A tab of `context` (the browser's default one unless given) with the phone's screen.
  rig.tab = (context, screen = PHONE) => openTab(context || rig.browser.defaultBrowserContext(), screen);
  return rig;
}

async function openTab(context, screen) {
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', screen);
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const state = () => page.evaluate(() => window.salvo && window.salvo.state);
  async function waitFor(what, test, timeout = 60000) {
    try {
      await page.waitForFunction(test, { timeout, polling: 50 });
    } catch (e) {
      const s = await state().catch(() => null);
      throw new Error(`waiting for ${what}: ${e.message}\nlast state: ${JSON.stringify(s)?.slice(0, 2000)}\n` +
                      `page log:\n${log.slice(-30).join('\n')}`);
    }
  }
  const waitScene = (name, timeout) =>
    waitFor(`scene ${name}`, `window.salvo && salvo.state && salvo.state.scene === ${JSON.stringify(name)}`, timeout);
  const waitTime = async (seconds) => {
    const t = (await state()).time + seconds;
    await waitFor(`game time ${t}`, `salvo.state.time >= ${t}`);
  };
  // Frames pass (the game has seen what was sent) before the next step.
  const waitFrames = async (n) => {
    const f = await page.evaluate(() => salvo.frames);
    await waitFor(`${n} frames`, `salvo.frames >= ${f + n}`);
  };
  // Every save asked for so far has completed.
  const waitSaved = (timeout) => waitFor('the store saved', 'salvo.synced === salvo.requested', timeout);

  // The centre of a laid-out element in CSS pixels; the element is found by the end of its path.
  async function spot(pathEnd, timeout = 20000) {
    const test = `salvo.state && Object.keys(salvo.state.elements).some((p) => p === ${JSON.stringify(pathEnd)} || p.endsWith('/' + ${JSON.stringify(pathEnd)}))`;
    await waitFor(`element ${pathEnd}`, test, timeout);
    const s = await state();
    const path = Object.keys(s.elements).find((p) => p === pathEnd || p.endsWith('/' + pathEnd));
    const [x, y, w, h] = s.elements[path].rect;
    const ratio = s.screen[0] / screen.width; // drawable pixels per CSS pixel
    return { x: (x + w / 2) / ratio, y: (y + h / 2) / ratio, rect: [x / ratio, y / ratio, w / ratio, h / ratio], path };
  }
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  async function tap(pathEnd) {
    const p = await spot(pathEnd);
    await touch('touchStart', [{ x: p.x, y: p.y, id: 1 }]);
    await waitFrames(2);
    await touch('touchEnd', [{ x: p.x, y: p.y, id: 1 }]);
    await waitFrames(2);
    return p;
  }
  // A tap on one of the page's own elements (its loader's button, its notices).
  async function tapElement(selector) {
    const at = await page.$eval(selector, (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    await touch('touchStart', [{ ...at, id: 1 }]);
    await touch('touchEnd', [{ ...at, id: 1 }]);
  }
  return { page, cdp, log, screen, state, waitFor, waitScene, waitTime, waitFrames, waitSaved, spot, touch, tap, tapElement };
}

// Runs the tests one after another (those whose name matches --only REGEX), each reported on one line; `summary` prints the plain
// closing line and gives the exit status.
// A runner whose tests each get fresh browser contexts (fresh profiles) from context(), all
// closed after the test, passed or failed: a failed test's tabs would go on playing and slow
// the next ones.
export function contextRunner(rig) {
  const { test: run, summary } = runner();
  const contexts = new Set();
  async function context() {
    const ctx = await rig.browser.createBrowserContext();
    contexts.add(ctx);
    return ctx;
  }
  const test = (name, body) => run(name, async () => {
    try {
      await body();
    } finally {
      await Promise.all([...contexts].map((c) => c.close().catch(() => {})));
      contexts.clear();
    }
  });
  return { test, context, summary };
}

export function runner() {
  const results = [];
  const i = process.argv.indexOf('--only'), only = i > 0 ? new RegExp(process.argv[i + 1]) : null; // --only REGEX
  return {
    async test(name, body) {
      if (only && !only.test(name)) return;
      const t0 = Date.now();
      try {
        await body();
        results.push([name, 'ok']);
        console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      } catch (e) {
        results.push([name, 'FAILED']);
        console.log(`FAIL ${name}\n${e.stack || e}`);
      }
    },
    summary(what) {
      const failed = results.filter((r) => r[1] !== 'ok').length;
      console.log(`${results.length - failed} of ${results.length} ${what} passed`);
      return failed ? 1 : 0;
    },
  };
}
