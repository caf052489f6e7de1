// The saved game in the browser under faults: two tabs, a full quota, a failed read, a damaged
// record, tabs closed in the middle of a save, an update to a new build; and the page server.
// Each test has a browser context of its own (its own storage), a phone's screen at ratio 1
// (the frames are cheap), and plays by touch.
//
//   node web/test/store.test.mjs [--site DIR]      SALVO_WEB_KILLS: tab closes (100)
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import assert from 'node:assert/strict';
import { PHONE, contextRunner, startRig } from './rig.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const siteA = arg('--site', join(here, '..', '..', 'build-web', 'site'));
const rig = await startRig(siteA);
const { url } = rig;
const SCREEN = { ...PHONE, deviceScaleFactor: 1 };
const KILLS = Number(process.env.SALVO_WEB_KILLS || 100);
const { test, context, summary } = contextRunner(rig);
const figures = [];
async function boot(ctx) {
  const tab = await rig.tab(ctx, SCREEN);
  await tab.page.goto(url);
  await tab.waitScene('MainMenu', 90000);
  return tab;
}
const prefs = async (tab) => (await tab.state()).prefs;
const saved = (tab) => tab.page.evaluate(() => salvo.saved);
// A toggle on the main menu, and the store's value after it.
async function toggle(tab, name) {
  const key = name.toLowerCase(), before = (await prefs(tab))[key] ?? 1;
  await tab.tap(`Canvas/Main/${name}`);
  await tab.waitFor(`${key} toggled`, `salvo.state.prefs.${key} === ${1 - before}`);
  return 1 - before;
}
const noticeText = (tab) => tab.page.$eval('#notice', (e) => (getComputedStyle(e).display === 'none' ? '' : e.textContent));
const gameSays = (tab, line) =>
  tab.waitFor(`the game's line "${line}"`, `window.salvo && salvo.state && Object.values(salvo.state.elements).some((e) => e.text === ${JSON.stringify(line)})`);

// The storage as the page keeps it, read from a page of the same origin that runs no game.
async function probe(ctx) {
  const page = await ctx.newPage();
  await page.goto(url + 'manifest.webmanifest');
  return page;
}
const records = (page) => page.evaluate(() => new Promise((ok, no) => {
  const req = indexedDB.open('/data', 21);
  req.onerror = () => no(req.error);
  req.onsuccess = () => {
    const out = {}, tx = req.result.transaction('FILE_DATA', 'readonly');
    tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
      const c = e.target.result;
      if (!c) return;
      const v = c.value.contents;
      out[c.key] = v instanceof Uint8Array ? { bytes: v.length, head: String.fromCharCode(...v.slice(0, 15)), sum: v.reduce((a, b) => (a * 31 + b) >>> 0, 7) } : { value: typeof c.value };
      c.continue();
    };
    tx.oncomplete = () => { req.result.close(); ok(out); };
  };
}));
const putRecord = (page, path, kind) => page.evaluate((path, kind) => new Promise((ok, no) => {
  const req = indexedDB.open('/data', 21);
  req.onsuccess = () => {
    const garbage = Uint8Array.from({ length: 5000 }, (_, i) => (i * 7919 + 13) & 255);
    const value = kind === 'text' ? 'not a file' : { timestamp: new Date(), mode: 33206, contents: kind === 'empty' ? new Uint8Array(0) : garbage };
    const tx = req.result.transaction('FILE_DATA', 'readwrite');
    tx.objectStore('FILE_DATA').put(value, path);
    tx.oncomplete = () => { req.result.close(); ok(); };
    tx.onabort = () => no(tx.error);
  };
  req.onerror = () => no(req.error);
}), path, kind);

// The page's opens of IndexedDB fail (UnknownError, as a broken backing store gives) while
// window.failOpens > 0, one less each time.
const failingOpens = (n) => `(() => {
  window.failOpens = ${n};
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    if (!(window.failOpens > 0)) return open.apply(this, args);
    window.failOpens--;
    const req = new EventTarget();
    Object.defineProperty(req, 'error', { value: new DOMException('Internal error opening backing store', 'UnknownError') });
    setTimeout(() => { const e = new Event('error', { cancelable: true }); if (req.onerror) req.onerror(e); req.dispatchEvent(e); });
    return req;
  };
})()`;

await test('two tabs: the second offers to play there, takes over once the first has saved, and both saves are kept', async () => {
  const ctx = await context();
  const a = await boot(ctx);
  await toggle(a, 'Sound');
  await a.waitSaved();
  const b = await rig.tab(ctx, SCREEN);
  await b.page.goto(url);
  await b.waitFor('the other tab named', `document.body.dataset.state === 'elsewhere' && /open in another tab/.test(document.getElementById('why').textContent)`);
  assert.equal(await b.state(), null, 'the second tab does not start the game by itself');
  await b.tapElement('#retry');
  await b.waitScene('MainMenu', 90000);
  await a.waitFor('the first tab stopped', `document.body.dataset.state === 'elsewhere' && /playing in another tab/.test(document.getElementById('why').textContent)`);
  assert.equal((await prefs(b)).sound, 0, 'the second tab plays on from the first one\'s save');
  await toggle(b, 'Music');
  await b.waitSaved();
  const framesA = await a.page.evaluate(() => salvo.frames);
  await b.waitFrames(10);
  assert.equal(await a.page.evaluate(() => salvo.frames), framesA, 'the first tab runs no more frames');
  await a.page.close();
  await b.page.close();
  const c = await boot(ctx);
  const p = await prefs(c);
  assert.deepEqual([p.sound, p.music], [0, 0]);
  await ctx.close();
  figures.push('two tabs: acknowledged saves 2, lost 0');
});

await test('storage full: the save fails, the game says so, retries, and saves once the quota is back', async () => {
  const ctx = await context();
  const tab = await rig.tab(ctx, SCREEN);
  // chromium takes a quota override only for an origin whose storage the context has not used
  // yet: this is a first visit to a full storage
  await tab.cdp.send('Storage.overrideQuotaForOrigin', { origin: rig.origin, quotaSize: 1 });
  await tab.page.goto(url);
  // the first save fails as the game starts: its line shows then, for a few seconds
  const told = gameSays(tab, 'Progress could not be saved');
  told.catch(() => {}); // awaited below
  await tab.waitScene('MainMenu', 90000);
  await toggle(tab, 'Sound');
  await tab.waitFor('a failed save', 'salvo.failures > 0');
  await told;
  await tab.waitFor('a retry', 'salvo.failures > 1');
  assert.notEqual(await tab.page.evaluate(() => salvo.synced), await tab.page.evaluate(() => salvo.requested));
  await tab.cdp.send('Storage.overrideQuotaForOrigin', { origin: rig.origin });
  await tab.waitSaved(20000);
  assert.equal((await saved(tab)).sound, 0);
  const failures = await tab.page.evaluate(() => salvo.failures);
  await toggle(tab, 'Music'); // the next save goes straight through
  await tab.waitSaved();
  assert.equal(await tab.page.evaluate(() => salvo.failures), failures);
  await tab.page.close();
  const again = await boot(ctx);
  const p = await prefs(again);
  assert.deepEqual([p.sound, p.music], [0, 0]);
  await ctx.close();
  figures.push(`quota: acknowledged saves 2, lost 0 (${failures} failed tries while full)`);
});

await test('a failed read: retried at start; one that keeps failing never writes over the saved game', async () => {
  const ctx = await context();
  let tab = await boot(ctx);
  await toggle(tab, 'Sound');
  await tab.waitSaved();
  await tab.page.close();
  // the first open fails once
  tab = await rig.tab(ctx, SCREEN);
  await tab.page.evaluateOnNewDocument(failingOpens(1));
  await tab.page.goto(url);
  await tab.waitScene('MainMenu', 90000);
  assert.equal(await tab.page.evaluate(() => window.failOpens), 0, 'the failure was injected');
  assert.equal((await prefs(tab)).sound, 0, 'the saved game read after the failure');
  assert.equal(await tab.page.evaluate(() => salvo.store), 'read');
  await toggle(tab, 'Music');
  await tab.waitSaved();
  await tab.page.close();
  const look = await probe(ctx);
  const before = (await records(look))['/data/prefs.db'];
  // every open fails: the game plays without saving and says so
  tab = await rig.tab(ctx, SCREEN);
  await tab.page.evaluateOnNewDocument(failingOpens(1e9));
  await tab.page.goto(url);
  await tab.waitScene('MainMenu', 90000);
  assert.equal(await tab.page.evaluate(() => salvo.store), 'unreadable');
  assert.match(await noticeText(tab), /could not be read.*not being saved.*Start anew/);
  // the game's own word, as on the desktop: no cash that is not the player's
  await tab.waitFor('cash shown as --', `Object.entries(salvo.state.elements).some(([p, e]) => p.endsWith('Cash/Amount') && e.text === '--')`);
  assert.equal((await prefs(tab)).music, undefined, 'the game runs on its defaults');
  await toggle(tab, 'Music');
  await tab.page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
  assert.equal(await tab.page.evaluate(() => salvo.synced), 0, 'nothing was saved');
  assert.deepEqual((await records(look))['/data/prefs.db'], before, 'the saved game is as it was');
  // storage comes back: the game takes the saved game and saves again
  await tab.page.evaluate(() => { window.failOpens = 0; });
  await tab.waitFor('the saved game read', `salvo.store === 'read' && salvo.state.prefs.music === 0`, 20000);
  assert.equal((await prefs(tab)).sound, 0);
  assert.match(await noticeText(tab), /could be read again/);
  await toggle(tab, 'Sound');
  await tab.waitSaved();
  await tab.page.close();
  const last = await boot(ctx);
  const p = await prefs(last);
  assert.deepEqual([p.sound, p.music], [1, 0]);
  await ctx.close();
  figures.push('failed read: acknowledged saves 3, lost 0; 0 writes while unreadable');
});

await test('an empty or damaged store record: the game says so, keeps it aside and starts anew', async () => {
  const ctx = await context();
  let tab = await boot(ctx);
  await toggle(tab, 'Sound');
  await tab.waitSaved();
  await tab.page.close();
  const look = await probe(ctx);
  for (const [n, kind] of [[1, 'empty'], [2, 'garbage'], [3, 'text']]) {
    await putRecord(look, '/data/prefs.db', kind);
    const bad = (await records(look))['/data/prefs.db'];
    tab = await rig.tab(ctx, SCREEN);
    await tab.page.goto(url);
    // said for 8 s from the start, maybe before the menu shows on a loaded machine
    await tab.waitFor(`the damage said (${kind})`, `/damaged.*new game/.test(document.getElementById('notice').textContent) && getComputedStyle(document.getElementById('notice')).display !== 'none'`);
    await tab.waitScene('MainMenu', 90000);
    assert.equal(await tab.page.evaluate(() => salvo.store), 'damaged', kind);
    assert.equal((await prefs(tab)).sound, undefined, `${kind}: the game starts anew`);
    await tab.waitSaved();
    await tab.page.close();
    const now = await records(look);
    assert.equal(now['/data/prefs.db'].head, 'SQLite format 3', kind);
    if (kind !== 'text') assert.deepEqual(now[`/data/prefs.db.corrupt-${n}`], bad, `${kind}: kept aside`);
    else assert.equal(now[`/data/prefs.db.corrupt-${n}`].bytes, 'not a file'.length, `${kind}: kept aside`);
  }
  await ctx.close();
});

// Rounds of tab closes in one context (its own storage): each boots, taps a toggle and closes
// the tab at a random moment (before the frame that writes, during the save or after it); the
// next boot checks what the last close left.
async function closeRounds(rounds, seed) {
  const ctx = await context();
  const browser = await rig.browser.target().createCDPSession();
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  let acknowledged = 0, lost = 0;
  let before = null; // what the last round left: the value it wrote, and whether its save had completed
  for (let i = 0; i <= rounds; ++i) {
    const tab = await boot(ctx);
    const store = await tab.page.evaluate(() => salvo.store), found = (await prefs(tab)).sound ?? 1;
    // a save cut short leaves the one before it, whole
    if (before && (store !== 'read' || (before.acknowledged ? found !== before.wrote : ![0, 1].includes(found)))) {
      lost++;
      console.log(`     round ${i}: the store ${store}, sound ${found}; the last round wrote ${before.wrote}` +
                  (before.acknowledged ? ', acknowledged' : ''));
    }
    if (i === rounds) { await tab.page.close(); break; }
    const wrote = 1 - found, at = await tab.spot('Canvas/Main/Sound');
    await tab.touch('touchStart', [{ x: at.x, y: at.y, id: 1 }]);
    await tab.waitFrames(2);
    await tab.touch('touchEnd', [{ x: at.x, y: at.y, id: 1 }]);
    await new Promise((ok) => setTimeout(ok, random() * 60));
    const { targetInfo: { targetId } } = await tab.cdp.send('Target.getTargetInfo');
    const ack = await tab.page.evaluate(() => salvo.saved && salvo.saved.sound);
    await browser.send('Target.closeTarget', { targetId });
    before = { wrote, acknowledged: ack === wrote };
    acknowledged += before.acknowledged ? 1 : 0;
  }
  await ctx.close();
  return { acknowledged, lost };
}

await test(`a tab closed at a random moment after a save, ${KILLS} times: no acknowledged save lost`, async () => {
  // several storages at once (up to four, one a core): a round mostly waits for the splash
  const lanes = Math.max(1, Math.min(4, availableParallelism()));
  const each = [...Array(lanes).keys()].map((k) => Math.floor(KILLS / lanes) + (k < KILLS % lanes ? 1 : 0));
  const runs = await Promise.all(each.map((n, k) => closeRounds(n, 12345 + k)));
  const acknowledged = runs.reduce((a, r) => a + r.acknowledged, 0), lost = runs.reduce((a, r) => a + r.lost, 0);
  figures.push(`${KILLS} tab closes: acknowledged saves ${acknowledged}, lost ${lost}`);
  assert.equal(lost, 0);
  assert.ok(acknowledged > 0 && acknowledged < KILLS, `closes before and after the save completed (${acknowledged} of ${KILLS} acknowledged)`);
});

// A copy of the site as a later build: its files under a new stamp.
function laterBuild(dir) {
  const out = mkdtempSync(join(tmpdir(), 'salvo-site-b-'));
  cpSync(dir, out, { recursive: true });
  const old = readdirSync(out).map((f) => f.match(/^salvo_web\.([0-9a-f]{12})\.js$/)).find(Boolean)[1];
  const stamp = createHash('sha256').update('B' + old).digest('hex').slice(0, 12);
  for (const f of readdirSync(out)) if (f.includes(old)) renameSync(join(out, f), join(out, f.replace(old, stamp)));
  for (const f of ['index.html', 'service-worker.js']) {
    const text = readFileSync(join(out, f), 'utf8').replaceAll(old, stamp);
    writeFileSync(join(out, f), text);
    // the compressed copies the server would send in its place
    writeFileSync(join(out, f + '.br'), brotliCompressSync(text));
    writeFileSync(join(out, f + '.gz'), gzipSync(text));
  }
  return { dir: out, old, stamp };
}

await test('a first visit downloads each file once; an update reaches the next visit, with progress kept', async () => {
  const ctx = await context();
  rig.served = [];
  const tab = await boot(ctx);
  await tab.waitFor('the offline worker in charge', 'navigator.serviceWorker.controller !== null', 60000);
  const bodies = {};
  let sent = 0;
  for (const [path, status, bytes] of rig.served) if (status === 200) { bodies[path] = (bodies[path] || 0) + 1; sent += bytes; }
  assert.deepEqual(Object.entries(bodies).filter(([, n]) => n > 1), [], `files sent twice: ${JSON.stringify(bodies)}`);
  for (const ext of ['js', 'wasm', 'data']) assert.ok(Object.keys(bodies).some((p) => p.endsWith('.' + ext)), ext);
  await toggle(tab, 'Sound');
  await tab.waitSaved();
  const b = laterBuild(rig.site);
  const siteBefore = rig.site;
  rig.site = b.dir;
  try {
    await tab.page.goto(url);
    await tab.waitScene('MainMenu', 90000);
    assert.equal(await tab.page.evaluate(() => salvo.build), b.stamp, 'the new page');
    const loaded = await tab.page.evaluate(() => performance.getEntriesByType('resource').map((r) => r.name));
    for (const ext of ['js', 'wasm', 'data']) assert.ok(loaded.some((n) => n.endsWith(`salvo_web.${b.stamp}.${ext}`)), `${ext} of the new build`);
    assert.equal((await prefs(tab)).sound, 0, 'progress kept');
    await tab.waitFor('the new offline copy alone', `caches.keys().then((k) => k.length === 1 && k[0].startsWith('salvo-${b.stamp}-'))`, 60000);
    // offline, the new build plays from the offline copy
    rig.offline = true;
    await tab.page.goto(url);
    await tab.waitScene('MainMenu', 90000);
    assert.equal(await tab.page.evaluate(() => salvo.build), b.stamp);
  } finally {
    rig.offline = false;
    rig.site = siteBefore;
    rmSync(b.dir, { recursive: true, force: true });
  }
  await ctx.close();
  figures.push(`first visit: ${(sent / 1048576).toFixed(2)} MB sent, each file once; update: acknowledged saves 1, lost 0`);
});

await test('the page server: build files cached for good, the rest revalidated, a NUL in a path refused', async () => {
  const server = spawn('python3', [join(here, '..', '..', 'tools', 'web-serve.py'), rig.site, '0'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  server.stderr.on('data', (d) => { err += d; });
  try {
    const port = await new Promise((ok, no) => {
      server.stderr.on('data', () => { const m = err.match(/127\.0\.0\.1:(\d+)/); if (m) ok(m[1]); });
      server.on('exit', () => no(new Error(err)));
    });
    const base = `http://127.0.0.1:${port}/`;
    const js = readdirSync(rig.site).find((f) => /^salvo_web\.[0-9a-f]{12}\.js$/.test(f));
    const cases = [['', 200, 'no-cache'], ['service-worker.js', 200, 'no-cache'], ['manifest.webmanifest', 200, 'no-cache'],
                   [js, 200, 'immutable'], ['%00', 400, null], ['a%00b.js', 400, null]];
    for (const [path, status, cache] of cases) {
      const r = await fetch(base + path);
      assert.equal(r.status, status, path);
      if (cache) assert.match(r.headers.get('cache-control') || '', new RegExp(cache), path);
    }
    assert.doesNotMatch(err, /Traceback/);
  } finally {
    server.kill();
  }
});

await rig.close();
for (const f of figures) console.log(`     ${f}`);
process.exit(summary('browser store tests'));
