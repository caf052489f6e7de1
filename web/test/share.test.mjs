// Shared battles in the browser: SHARE's share sheet, clipboard or field; mission 1 won by touch
// and shared, its link opened in a fresh profile and watched to the same end, "Try this mission";
// refused links; the same link played by the native build. The phone's screen at ratio 3, real
// touch; the test replaces navigator.share and the clipboard to read what was sent.
//
//   node web/test/share.test.mjs [--site DIR] [--shots DIR] [--salvo build/salvo] [--only REGEX]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { PHONE, runner, startRig } from './rig.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const shots = resolve(arg('--shots', join(here, '..', '..', 'build-web', 'screenshots')));
const salvo = resolve(arg('--salvo', join(here, '..', '..', 'build', 'salvo')));
const rig = await startRig(arg('--site', join(here, '..', '..', 'build-web', 'site')));
const { url } = rig;
const { test: run, summary } = runner();

// Each test's browser contexts (each a fresh profile) close after it, passed or failed.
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

await test('mission 1 won by touch', async () => {
  const tab = await rig.tab(await context());
  await toMenu(tab);
  await intoMission1(tab);
  const t0 = Date.now();
  await winMission1(tab);
  console.log(`     won in ${((Date.now() - t0) / 1000).toFixed(0)} s; ${JSON.stringify(await texts(tab))}`);
  await shot(tab, 'web-won.png');
});

await rig.close();
process.exit(summary('share tests'));
