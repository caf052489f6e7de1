// What a phone pays for the browser build, in headless chromium:
//   - a first visit transfers each file once, compressed where the server offers it, at most 2.5 MB;
//   - on emulated 4G (9 Mbit/s, 85 ms) the main menu comes within 6 s;
//   - a battle on a mid phone's CPU (throttled 4x): the page's frame script time (timed by the
//     page around each animation frame) p99 at most 8 ms, and no long task over 50 ms after the
//     first frame; the unthrottled figures beside it.
//   node web/test/perf.test.mjs [--site DIR] [--only REGEX] [--bench]   (--bench: figures, no budgets)
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { runner, startRig } from './rig.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const bench = process.argv.includes('--bench');
const rig = await startRig(arg('--site', join(here, '..', '..', 'build-web', 'site')));
const { test, summary } = runner();
const MB = 1e6;
const budget = (ok, message) => { if (!bench) assert.ok(ok, message); };

// A tab of a browser context of its own: no cache, storage or worker of another test.
async function freshTab() {
  const context = await rig.browser.createBrowserContext();
  const tab = await rig.tab(context);
  // Long tasks from the page's start, kept where the test can read them.
  await tab.page.evaluateOnNewDocument(() => {
    window.salvoLongTasks = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.salvoLongTasks.push([e.startTime, e.duration]); })
      .observe({ type: 'longtask', buffered: true });
  });
  tab.close = () => context.close();
  return tab;
}

await test('a first visit transfers each file once, compressed, at most 2.5 MB', async () => {
  const tab = await freshTab();
  rig.served.length = 0;
  await tab.page.goto(rig.url);
  await tab.waitScene('MainMenu', 90000);
  // the offline copy is complete: the worker is active and its cache holds the build's files
  await tab.page.evaluate(() => navigator.serviceWorker.ready);
  await tab.waitFor('the cached build', `(caches.keys().then(async (k) => { window.salvoCached = k.length ?
    (await (await caches.open(k[0])).keys()).length : 0; }), window.salvoCached >= 7)`, 60000);
  const bodies = rig.served.filter(([, status]) => status === 200);
  const counts = new Map();
  for (const [path] of bodies) counts.set(path, (counts.get(path) || 0) + 1);
  const total = bodies.reduce((a, [, , n]) => a + n, 0);
  console.log(`     ${bodies.length} files, ${(total / MB).toFixed(2)} MB: ` +
              bodies.map(([p, , n]) => `${p.replace(/\.[0-9a-f]{12}\./, '.')} ${(n / 1000).toFixed(0)} kB`).join(', '));
  const twice = [...counts].filter(([, n]) => n > 1).map(([p]) => p);
  assert.deepEqual(twice, [], 'downloaded more than once');
  budget(total <= 2.5 * MB, `${(total / MB).toFixed(2)} MB`);
  await tab.close();
});

await test('the main menu within 6 s on emulated 4G (9 Mbit/s, 85 ms)', async () => {
  const tab = await freshTab();
  await tab.cdp.send('Network.enable');
  await tab.cdp.send('Network.emulateNetworkConditions',
                     { offline: false, latency: 85, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  await tab.page.goto(rig.url);
  await tab.waitScene('MainMenu', 120000);
  const marks = await tab.page.evaluate(() => salvo.marks);
  console.log('     ' + Object.entries(marks).sort((a, b) => a[1] - b[1])
    .map(([m, t]) => `${m} ${(t / 1000).toFixed(2)} s`).join(', '));
  budget(marks['main menu'] <= 6000, `the menu at ${(marks['main menu'] / 1000).toFixed(2)} s`);
  await tab.close();
});

// Mission 1's battle by taps: the gun turned and fired again and again for `seconds` of game
// time, the frames timed by the page and long tasks counted from the first shot on (the
// mission's load before it is a loading screen's).
async function battle(rate, seconds) {
  const tab = await freshTab();
  const { page, cdp, tap, spot, touch, waitFor, waitScene, waitFrames, state } = tab;
  await page.goto(rig.url);
  await waitScene('MainMenu', 90000);
  await tap('Play');
  await waitScene('StoreController');
  await tap('Buy');
  await waitScene('Levels');
  await tap('Mission1');
  await waitFor('the advert at the mission load', `salvo.state.suspended`, 20000);
  const s = await state();
  const ratio = s.screen[0] / tab.screen.width, d = Math.max(1, Math.min(...s.screen) / 360);
  const close = { x: s.screen[0] / 2 / ratio, y: 24 * d / ratio, id: 4 };
  await touch('touchStart', [close]);
  await touch('touchEnd', [close]);
  await waitFor('the advert closed', `!salvo.state.suspended`, 10000);
  await waitScene('rocketsScene1', 90000);
  const fire = await spot('FireButton', 60000), turn = await spot('TurnLeft');
  if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.evaluate(() => { salvo.frameMs.length = 0; });
  const from = await page.evaluate(() => performance.now());
  const t0 = (await state()).time;
  for (let i = 0; (await state()).time < t0 + seconds; ++i) {
    await touch('touchStart', [{ x: turn.x, y: turn.y, id: 1 }]);
    await waitFrames(20);
    await touch('touchStart', [{ x: turn.x, y: turn.y, id: 1 }, { x: fire.x, y: fire.y, id: 2 }]);
    await waitFrames(2);
    await touch('touchEnd', []);
    await waitFrames(40);
  }
  const [ms, long] = await page.evaluate(() => [salvo.frameMs.slice(), window.salvoLongTasks]);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await tab.close();
  ms.sort((a, b) => a - b);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))];
  return { frames: ms.length, p50: at(0.5), p99: at(0.99), max: ms[ms.length - 1],
           long: long.filter(([start]) => start > from) };
}

await test('a battle on a mid phone (CPU 4x slower): frame script p99 at most 8 ms, no long task over 50 ms', async () => {
  const plain = await battle(1, 20);
  const slow = await battle(4, 20);
  const say = (r) => `${r.frames} frames, p50 ${r.p50.toFixed(2)} ms, p99 ${r.p99.toFixed(2)} ms, max ${r.max.toFixed(1)} ms, ` +
    `${r.long.length} long tasks${r.long.length ? ' (longest ' + Math.max(...r.long.map((l) => l[1])).toFixed(0) + ' ms)' : ''}`;
  console.log(`     unthrottled: ${say(plain)}\n     throttled 4x: ${say(slow)}`);
  assert.ok(slow.frames > 300, 'too few frames for a p99');
  budget(slow.p99 <= 8, `throttled p99 ${slow.p99.toFixed(2)} ms`);
  budget(!slow.long.some(([, duration]) => duration > 50), 'a long task over 50 ms after the first frame');
});

await rig.close();
process.exit(summary('performance tests'));
