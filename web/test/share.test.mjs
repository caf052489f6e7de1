// Shared battles in the browser: SHARE's share sheet, clipboard or field; mission 1 won by touch
// and shared, its link opened in a fresh profile and watched to the same end, "Try this mission";
// refused links; the same link played by the native build. The phone's screen at ratio 3, real
// touch; the test replaces navigator.share and the clipboard to read what was sent.
//
//   node web/test/share.test.mjs [--site DIR] [--shots DIR] [--salvo build/salvo] [--keep FILE] [--only REGEX]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { PHONE, contextRunner, startRig } from './rig.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const shots = resolve(arg('--shots', join(here, '..', '..', 'build-web', 'screenshots')));
const salvo = resolve(arg('--salvo', join(here, '..', '..', 'build', 'salvo')));
const rig = await startRig(arg('--site', join(here, '..', '..', 'build-web', 'site')));
const { url } = rig;
const { test, context, summary } = contextRunner(rig);

async function shot(tab, name) {
  mkdirSync(shots, { recursive: true });
  await tab.page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  await tab.cdp.send('Emulation.setDeviceMetricsOverride', PHONE);
  await tab.waitFrames(6);
  await tab.page.screenshot({ path: join(shots, name), clip: { x: 0, y: 0, width: PHONE.width, height: PHONE.height } });
}

const texts = async (tab) => Object.values((await tab.state()).elements).map((e) => e.text).filter(Boolean);
const has = async (tab, pathEnd) =>
  Object.keys((await tab.state()).elements).some((p) => p === pathEnd || p.endsWith('/' + pathEnd));

// ---- SHARE on the page --------------------------------------------------------------------
// What the page does with a link for each browser: the share sheet (sent, dismissed, refused),
// the clipboard (written, refused), neither. `sheet` and `clipboard` are what the browser has:
// 'ok', or the name of the error it rejects with, or null for none.
const SHARE_CASES = [
  { sheet: 'ok', clipboard: 'ok', outcome: 'Shared', sent: ['share'] },
  { sheet: 'AbortError', clipboard: 'ok', outcome: 'Not shared', sent: [] },
  { sheet: 'NotAllowedError', clipboard: 'ok', outcome: 'Link copied', sent: ['clipboard'] },
  { sheet: null, clipboard: 'ok', outcome: 'Link copied', sent: ['clipboard'] },
  { sheet: null, clipboard: 'NotAllowedError', outcome: 'Copy the link below', sent: ['field'] },
  { sheet: null, clipboard: null, outcome: 'Copy the link below', sent: ['field'] },
];

// Replaces the browser's share sheet and clipboard in `page` before its scripts run; what
// they were given is in window.sent.
function fakeSharing(page, { sheet, clipboard }) {
  return page.evaluateOnNewDocument((sheet, clipboard) => {
    window.sent = [];
    const answer = (how, what) => (how === 'ok' ? Promise.resolve() : Promise.reject(new DOMException('no', how)));
    Object.defineProperty(Navigator.prototype, 'share', {
      configurable: true, value: sheet && ((data) => { if (sheet === 'ok') window.sent.push(['share', data.url]); return answer(sheet); }),
    });
    Object.defineProperty(Navigator.prototype, 'canShare', { configurable: true, value: sheet && (() => true) });
    Object.defineProperty(Navigator.prototype, 'clipboard', {
      configurable: true,
      get: () => clipboard && { writeText: (t) => { if (clipboard === 'ok') window.sent.push(['clipboard', t]); return answer(clipboard); } },
    });
  }, sheet, clipboard);
}

await test('SHARE: the share sheet, else the clipboard, else a field; each with its line', async () => {
  const ctx = await context();
  for (const c of SHARE_CASES) {
    const tab = await rig.tab(ctx);
    await fakeSharing(tab.page, c);
    await tab.page.goto(url);
    await tab.waitFor('the game running', `window.Module && Module.salvoShare && salvo.state`);
    const page = url.replace(/\/$/, '/');
    // the game hands the page a fragment, or a whole link of its own
    for (const link of ['#r=AbC-_9', `${page}#c=xyz`]) {
      const outcome = await tab.page.evaluate((l) => Module.salvoShare(l), link);
      const full = link.startsWith('#') ? page + link : link;
      const sent = await tab.page.evaluate(() => window.sent.splice(0));
      const field = await tab.page.$eval('#link', (e) => getComputedStyle(e).display !== 'none' &&
        [document.getElementById('link-title').textContent, document.getElementById('link-field').value]);
      const label = JSON.stringify(c);
      assert.equal(outcome, c.outcome, label);
      assert.deepEqual(sent, c.sent.filter((s) => s !== 'field').map((s) => [s, full]), label);
      assert.deepEqual(field, c.sent.includes('field') ? ['Copy the link below', full] : false, label);
      if (field) {
        // the field's text is selected for copying, and Done puts it away
        assert.equal(await tab.page.evaluate(() => { const f = document.getElementById('link-field'); return f.value.slice(f.selectionStart, f.selectionEnd); }), full);
        await tab.tapElement('#link-done');
        await tab.waitFor('the field put away', `getComputedStyle(document.getElementById('link')).display === 'none'`);
      }
    }
    await tab.page.close();
  }
});

// ---- mission 1 by touch -------------------------------------------------------------------
// Boots `tab` at `address` to the main menu, the graphics preset set to low by taps (software
// rendering is slow); the settings are the player's, kept in the profile's store.
async function toMenu(tab, address = url) {
  await tab.page.goto(address);
  await tab.waitScene('MainMenu', 90000);
  if ((await tab.state()).prefs.graphics === 0) return;
  await tab.tap('Settings');
  for (let i = 0; i < 3 && (await tab.state()).prefs.graphics !== 0; ++i) await tab.tap('Graphics');
  await tab.waitFor('the low preset', `salvo.state.prefs.graphics === 0`);
  await tab.tap('Back');
  await tab.spot('Play');
}

// From the main menu into mission 1, through the store, the mission select and the advert at
// the mission's load (closed by its control at the top centre).
async function intoMission1(tab) {
  await tab.tap('Play');
  await tab.waitScene('StoreController');
  await tab.tap('Buy');
  await tab.waitScene('Levels');
  await tab.tap('Mission1');
  await closeAdvert(tab);
  await tab.waitScene('rocketsScene1', 90000);
  await tab.spot('FireButton', 60000);
}
async function closeAdvert(tab) {
  await tab.waitFor('the advert at the mission load', `salvo.state.suspended`, 20000);
  const s = await tab.state();
  const ratio = s.screen[0] / PHONE.width, d = Math.max(1, Math.min(...s.screen) / 360);
  const close = { x: s.screen[0] / 2 / ratio, y: 24 * d / ratio, id: 4 };
  await tab.touch('touchStart', [close]);
  await tab.touch('touchEnd', [close]);
  await tab.waitFor('the advert closed by its control', `!salvo.state.suspended`, 10000);
}

// Mission 1's five targets as the scripted gunner lays for them (salvo_gunner --mission 1):
// power, and heading in degrees (left negative), two rockets each.
const MISSION1 = [[8.157, -16.95], [9.377, 10.0], [10.909, -1.95], [11.928, 13.75], [12.730, -11.2]];

const enemiesLeft = async (tab) => {
  const t = (await texts(tab)).find((x) => /^ENEMIES LEFT /.test(x));
  return t === undefined ? null : Number(t.slice(13));
};

// The gun's heading in degrees (left negative), read off the test bridge's dump: the readout
// shows whole degrees, a tenth of what a far target needs.
const gunHeading = (tab) => tab.page.evaluate(async () => {
  const y = JSON.parse((await salvo.dump()).text).objects.find((o) => o.path === 'PlayerGun').euler[1];
  return y > 180 ? y - 360 : y;
});
// Holds a turn button down for `frames` frames at least (the gun turns a step a frame while
// the turn command is set; the step is larger at a low frame rate).
async function holdTurn(tab, side, frames) {
  const b = await tab.spot(side === 'left' ? 'TurnLeft' : 'TurnRight');
  await tab.touch('touchStart', [{ x: b.x, y: b.y, id: 1 }]);
  await tab.waitFor('the turn command', `salvo.state.prefs.leftright !== 0`);
  if (frames > 1) await tab.waitFrames(frames - 1);
  await tab.touch('touchEnd', [{ x: b.x, y: b.y, id: 1 }]);
  await tab.waitFor('the turn released', `salvo.state.prefs.leftright === 0`);
}
// Lays the gun to `heading`: most of the way in one hold, then the shortest presses (a frame
// or two each) until it is within 0.15 degrees, or the next press would only overshoot.
async function turnTo(tab, heading) {
  let now = await gunHeading(tab);
  const far = Math.abs(heading - now) - 1.5;
  if (far > 0) await holdTurn(tab, heading < now ? 'left' : 'right', Math.floor(far / 0.35));
  let step = 0.2;
  for (let i = 0; i < 60; ++i) {
    now = await gunHeading(tab);
    const err = heading - now;
    if (Math.abs(err) <= 0.15 || Math.abs(err) < step / 2) return now;
    await holdTurn(tab, err < 0 ? 'left' : 'right', 1);
    step = Math.abs((await gunHeading(tab)) - now);
  }
  throw new Error(`the gun does not come to ${heading}: ${await gunHeading(tab)}`);
}
// Drags the power slider to `power`, correcting by the value it shows (a touch lands on a
// whole CSS pixel: about 0.04 of power).
async function setPower(tab, power) {
  const slider = await tab.spot('Power/Slider');
  const [x, y, w, h] = slider.rect;
  const cy = y + h / 2;
  const value = async () => (await tab.state()).elements[slider.path].value;
  const [lo, hi] = (await tab.state()).elements[slider.path].range;
  let px = x + w * (power - lo) / (hi - lo);
  await tab.touch('touchStart', [{ x: px, y: cy, id: 3 }]);
  await tab.waitFrames(2);
  for (let i = 0; i < 20 && Math.abs((await value()) - power) > 0.02; ++i) {
    px += (power - (await value())) / (hi - lo) * w;
    await tab.touch('touchMove', [{ x: px, y: cy, id: 3 }]);
    await tab.waitFrames(2);
  }
  await tab.touch('touchEnd', [{ x: px, y: cy, id: 3 }]);
  await tab.waitFrames(2);
  const v = await value();
  assert.ok(Math.abs(v - power) <= 0.045, `power ${v} for ${power}`);
}
// FIRE, then the flight watched to its end (the slow motion over).
async function fire(tab) {
  await tab.tap('FireButton');
  await tab.waitFor('the flight', `salvo.state.timeScale === 0.5`, 10000);
  await tab.waitFor('the flight over', `salvo.state.timeScale === 1 || salvo.state.scene !== 'rocketsScene1'`, 60000);
}

// Wins mission 1 from its first frame, target by target: lays the gun, fires twice, and again
// while the target stands (the enemies left count says).
async function winMission1(tab) {
  for (const [power, aim] of MISSION1) {
    const left = await enemiesLeft(tab);
    await turnTo(tab, aim);
    await setPower(tab, power);
    for (let n = 0; n < 4 && (await enemiesLeft(tab)) === left; ++n) {
      if (await has(tab, 'Complete/Panel/Report')) break;
      await fire(tab);
      if (process.env.SHARE_DEBUG) console.log('     ', aim, power, await gunHeading(tab), (await texts(tab)).filter((t) => /HIT|DESTR|Last/.test(t)).join(' | '));
    }
    assert.ok(await has(tab, 'Complete/Panel/Report') || (await enemiesLeft(tab)) < left, `the target at ${aim}° fell`);
  }
  await tab.spot('Complete/Panel/Report', 30000);
}

// The viewer's saved game as the browser holds it: every record of the page's storage but the
// navigation cache (made again from the build's own data wherever it is missing).
const storedGame = (tab) => tab.page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('/data');
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const db = req.result, out = {};
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(out); return; }
    const c = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    c.onsuccess = (e) => {
      const cur = e.target.result;
      if (!cur) { db.close(); resolve(out); return; }
      if (!String(cur.key).startsWith('/data/cache')) {
        const v = cur.value.contents;
        out[cur.key] = v ? Array.from(new Uint8Array(v.buffer || v, v.byteOffset || 0, v.byteLength)).join(',') : 'folder';
      }
      cur.continue();
    };
  };
}));

// A dump as a battle: without what a replay shows otherwise by design (as the native replay
// tests compare): no adverts (what the sender's did to the battle is in the recording), so
// neither the advert services' state nor the advert manager's object; and the game's SHARE
// buttons and lines, which it hides while a replay is watched.
function battle(text) {
  const d = JSON.parse(text);
  delete d.adverts;
  const hidden = new Set();
  const walk = (objects) => objects.filter((o) => {
    if (o.components.some((c) => c.type === 'AdsManager')) return false;
    for (const c of o.components)
      if (c.type === 'ShareLinks') for (const list of ['Buttons', 'Lines']) for (const p of c.fields[list] || []) hidden.add(p);
    o.children = walk(o.children);
    return true;
  });
  const blank = (objects) => objects.map((o) => (hidden.has(o.path) ? { path: o.path } : { ...o, children: blank(o.children) }));
  d.objects = blank(walk(d.objects));
  return d;
}
// Where two battles part: the paths of the first few fields that differ.
function differences(a, b, at = '', out = []) {
  if (out.length >= 12) return out;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null || typeof a !== 'object') {
    if (a !== b) out.push(`${at}: ${JSON.stringify(a)?.slice(0, 80)} / ${JSON.stringify(b)?.slice(0, 80)}`);
    return out;
  }
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
    const name = Array.isArray(a) ? (a[k] && a[k].path) || (b[k] && b[k].path) || k : k;
    differences(a[k], b[k], at ? `${at}/${name}` : name, out);
  }
  return out;
}

// The mission won and shared: its link and the dump of the frame the link was made in. --keep
// FILE keeps it for later runs of the same build, which then skip the win (while working on the
// tests that follow it).
const keep = arg('--keep', null);
let live = keep && existsSync(keep) ? JSON.parse(readFileSync(keep, 'utf8')) : null;
if (!live) await test('mission 1 won by touch, then SHARE: the link is the page address with the replay in its fragment', async () => {
  const tab = await rig.tab(await context());
  await fakeSharing(tab.page, { sheet: 'ok', clipboard: null });
  await toMenu(tab);
  await intoMission1(tab);
  const t0 = Date.now();
  await winMission1(tab);
  console.log(`     won in ${((Date.now() - t0) / 1000).toFixed(0)} s`);
  // the scene as the link leaves it: the dump of the frame that made the link
  await tab.page.evaluate(() => { window.linkDump = salvo.dump('link'); });
  await tab.tap('Complete/Panel/Share');
  await tab.waitFor('the outcome line', `Object.values(salvo.state.elements).some((e) => e.text === 'Shared')`, 20000);
  const [[how, link]] = await tab.page.evaluate(() => window.sent);
  assert.equal(how, 'share');
  assert.match(link, new RegExp(`^${url.replace(/[.]/g, '\\.')}#r=[A-Za-z0-9_-]+$`));
  const dump = await tab.page.evaluate(async () => (await window.linkDump).text);
  live = { link, dump };
  if (keep) writeFileSync(keep, JSON.stringify(live));
  console.log(`     mission 1 link: ${link.length - url.length} characters after the address`);
  await shot(tab, 'share-outcome.png');
});

// The band's controls are drawn over the game, not laid out with its elements: the page's state
// gives where they are (drawable pixels from the top-left).
async function tapBand(tab, control) {
  await tab.waitFor(`the band's ${control}`, `salvo.state.band && salvo.state.band.${control}`);
  const s = await tab.state(), [x, y, w, h] = s.band[control], ratio = s.screen[0] / PHONE.width;
  const at = { x: (x + w / 2) / ratio, y: (y + h / 2) / ratio, id: 1 };
  await tab.touch('touchStart', [at]);
  await tab.waitFrames(2);
  await tab.touch('touchEnd', [at]);
  await tab.waitFrames(2);
}

let viewer = null; // the fresh profile that watched, at the replay's end
await test('the link in a fresh profile: the replay plays to the same end at 4x, and the viewer\'s saved game is untouched', async () => {
  assert.ok(live, 'a mission was shared');
  const tab = await rig.tab(await context());
  // the viewer has a game of their own: the low graphics preset chosen, saved
  await toMenu(tab);
  await tab.waitSaved();
  const before = await storedGame(tab);
  assert.ok(Object.keys(before).some((k) => k.endsWith('prefs.db')), 'the viewer has a saved game');
  rig.served.length = 0;
  await tab.page.goto(live.link);
  await tab.waitFor('the replay', `salvo.state && salvo.state.session === 'replay' && salvo.state.band`, 90000);
  assert.equal(await tab.page.evaluate(() => salvo.link), 'replay');
  assert.equal((await tab.state()).band.label, 'Watching a replay');
  // laid out on the viewer's screen, as the sender's was: the phone's drawable pixels
  await tab.waitFor('the battle under way', `salvo.state.time > 8`, 120000);
  await shot(tab, 'replay-band.png');
  assert.deepEqual((await tab.state()).screen, [PHONE.width * 3, PHONE.height * 3], 'the replay fills the screen');
  const end = tab.page.evaluate(() => salvo.dump('replay end').then((d) => d.text));
  end.catch(() => {}); // awaited below, unless the test fails before
  for (const speed of [2, 4]) {
    await tapBand(tab, 'speedButton');
    await tab.waitFor(`${speed}x`, `salvo.state.band.speed === ${speed}`);
  }
  const parts = differences(battle(live.dump), battle(await end));
  assert.deepEqual(parts, [], 'the replay ends as the battle did');
  await tab.waitFor('Try this mission', `salvo.state.band.tryMission`);
  await shot(tab, 'replay-end.png');
  // nothing of the link went to the server
  const payload = live.link.split('#r=')[1];
  assert.ok(!rig.served.some(([path]) => path.includes(payload.slice(0, 24))), 'the replay stays on the device');
  await tab.waitSaved();
  assert.deepEqual(await storedGame(tab), before, 'the saved game is as it was');
  viewer = tab;
});

await test('"Try this mission" plays mission 1 against the sender\'s score: won, both results side by side', async () => {
  assert.ok(viewer, 'a replay was watched');
  const before = await storedGame(viewer);
  await tapBand(viewer, 'tryMission');
  await viewer.waitFor('the challenge', `salvo.state.session === 'challenge' && salvo.state.scene === 'rocketsScene1' && !salvo.state.band`, 60000);
  await viewer.spot('FireButton', 60000);
  console.log(`     challenge briefing: ${(await texts(viewer)).filter((t) => /beat|score/i.test(t)).join(' | ')}`);
  await winMission1(viewer);
  await viewer.waitFrames(10);
  console.log(`     challenge result: ${(await texts(viewer)).join(' | ')}`);
  await shot(viewer, 'challenge-result.png');
  await viewer.waitSaved();
  assert.deepEqual(await storedGame(viewer), before, 'a challenge changes no saved progress');
});

// Links this build refuses, made from the mission's own: each says why over the main menu.
await test('a damaged, a truncated and a newer version\'s link each say so over the menu', async () => {
  assert.ok(live, 'a mission was shared');
  const [address, payload] = live.link.split('#r=');
  const flip = (c) => (c === 'A' ? 'B' : 'A');
  const mid = Math.floor(payload.length / 2);
  const cases = [
    ['damaged', payload.slice(0, mid) + flip(payload[mid]) + payload.slice(mid + 1), 'This replay link is damaged'],
    ['truncated', payload.slice(0, mid), 'This replay link is incomplete: part of it was cut off'],
    // the format version is the first byte: a later version's
    ['newer', flip(payload[0]) === 'B' ? 'B' + payload.slice(1) : 'C' + payload.slice(1),
     'This replay link was made with a newer version of the game'],
  ];
  const ctx = await context();
  for (const [what, body, line] of cases) {
    const tab = await rig.tab(ctx);
    await tab.page.goto(`${address}#r=${body}`);
    await tab.waitFor(`the ${what} link's line`, `salvo.state && salvo.state.band && salvo.state.band.notice`, 90000);
    assert.equal((await tab.state()).band.notice, line, what);
    await tab.waitScene('MainMenu', 60000);
    assert.equal((await tab.state()).session, 'play', what);
    if (what === 'damaged') await shot(tab, 'replay-refused.png');
    await tab.page.close();
  }
});

// The native build plays the browser's link to the same end (the two builds compute the same
// battle: tools/frame_compare and README.md say where they stand).
await test('the browser\'s link played by the native build ends in the same dump', async () => {
  assert.ok(live, 'a mission was shared');
  assert.ok(existsSync(salvo), `the native build at ${salvo}`);
  const dir = mkdtempSync(join(tmpdir(), 'salvo-share-'));
  try {
    const file = join(dir, 'end.json');
    execFileSync(salvo, ['--replay', live.link, '--headless', '--dump', file],
                 { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    const native = readFileSync(file, 'utf8');
    const parts = differences(battle(live.dump), battle(native));
    if (parts.length) writeFileSync(join(shots, 'native-parts.txt'), parts.join('\n'));
    assert.deepEqual(parts, [], 'the native replay ends as the browser battle did');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

await rig.close();
process.exit(summary('share tests'));
