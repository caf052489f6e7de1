// The web build in a real browser, played by real touch: Debian's chromium, headless, with a
// phone's screen (844 x 390 CSS pixels at device pixel ratio 3, mobile, touch), touch events
// sent through the DevTools protocol only. Nothing here calls into the game: the test taps at
// the screen positions of the buttons the page shows and waits on what the page publishes
// (window.salvo.state: scene, game time, the store's values, laid-out buttons and texts).
//
//   node web/test/touch.test.mjs [--site DIR] [--shots DIR]
//   node web/test/touch.test.mjs --bench     page load times only
import { mkdirSync } from 'node:fs';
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
const bench = process.argv.includes('--bench');
const rig = await startRig(arg('--site', join(here, '..', '..', 'build-web', 'site')));
const { url } = rig;

// The tab the tests play in (a crash replaces it).
let tab, page, cdp, state, waitFor, waitScene, waitTime, waitFrames, waitSaved, spot, touch, tap, tapElement;
async function openPage() {
  tab = await rig.tab();
  ({ page, cdp, state, waitFor, waitScene, waitTime, waitFrames, waitSaved, spot, touch, tap, tapElement } = tab);
}

async function shot(name) {
  mkdirSync(shots, { recursive: true });
  // clipped to the phone: after the first tap asked for full screen, headless chromium reports
  // its own window size as the page's
  const [width, height] = name.includes("portrait") ? [PHONE.height, PHONE.width] : [PHONE.width, PHONE.height];
  await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  await page.setViewport({ width, height, deviceScaleFactor: PHONE.deviceScaleFactor, isMobile: true, hasTouch: true });
  await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, width, height });
  await waitFrames(6);
  await page.screenshot({ path: join(shots, name), clip: { x: 0, y: 0, width, height } });
}

// ---- the tests ----------------------------------------------------------------------------
const { test, summary } = runner();

await openPage();

if (bench) {
  // Page load to the first frame and to the first main-menu frame (the splash screen lasts
  // 4 s of game time by design), three loads with the browser's caches and storage kept: the
  // first is a first visit.
  const steps = ['script and data', 'compiled', 'runtime', 'first frame', 'main menu'];
  for (let i = 0; i < 3; ++i) {
    await page.goto('about:blank');
    await page.goto(url);
    await waitScene('MainMenu', 90000);
    const marks = await page.evaluate(() => salvo.marks);
    console.log(`  load ${i + 1}: ` + steps.map((m) => `${m} ${(marks[m] / 1000).toFixed(2)} s`).join(', '));
  }
  await rig.close();
  process.exit(0);
}

await test('a failed download says so, and retry loads the game', async () => {
  rig.failNext = '.wasm';
  await page.goto(url);
  await waitFor('the failure message', `document.body.dataset.state === 'failed'`);
  const text = await page.$eval('#failure', (e) => getComputedStyle(e).display + ' ' + e.textContent);
  assert.match(text, /^flex .*could not be downloaded.*salvo_web\.[0-9a-f]{12}\.wasm/s);
  await tapElement('#retry');
  await waitScene('MainMenu', 90000);
});

await test('boot to the main menu; the progress bar filled; the canvas at the device pixel ratio', async () => {
  await page.goto(url);
  await waitScene('MainMenu', 90000);
  const s = await state();
  assert.deepEqual(s.screen, [PHONE.width * 3, PHONE.height * 3]);
  const canvas = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
  assert.deepEqual(canvas, [2532, 1170, 844, 390]);
  assert.equal(await page.$eval('#bar', (b) => b.getAttribute('aria-valuenow')), '100');
  assert.equal(s.portraitPrompt, false);
  await waitTime(0.5);
  await shot('web-menu.png');
});

await test('settings by taps: the graphics preset set to low (software rendering is slow)', async () => {
  await tap('Settings');
  for (let i = 0; i < 3; ++i) {
    const label = Object.entries((await state()).elements).find(([p]) => p.endsWith('/Graphics/Label'));
    assert.ok(label, 'the settings panel shows the graphics preset');
    if (label[1].text.endsWith('Low')) break;
    await tap('Graphics');
  }
  await waitFor('the low preset', `salvo.state.prefs.graphics === 0`);
  await tap('Back');
  await spot('Play');
});

await test('menu, gun store, mission select and mission 1 by taps', async () => {
  await tap('Play');
  await waitScene('StoreController');
  await waitTime(0.5);
  await shot('web-store.png');
  await tap('Buy');
  await waitScene('Levels');
  const t0 = Date.now();
  await tap('Mission1');
  // The advert at the mission's load: the finger that closes it stays down while the mission
  // comes up under it, slides onto FIRE and lifts there. None of that touch reaches the game.
  await waitFor('the advert at the mission load', `salvo.state.suspended`, 20000);
  await shot('web-advert.png');
  const s = await state();
  const ratio = s.screen[0] / PHONE.width, d = Math.max(1, Math.min(...s.screen) / 360);
  const close = { x: s.screen[0] / 2 / ratio, y: 24 * d / ratio }; // close and skip: top centre
  await touch('touchStart', [{ ...close, id: 4 }]);
  await waitFor('the advert closed by its control', `!salvo.state.suspended`, 10000);
  await waitScene('rocketsScene1', 90000);
  const fire = await spot('FireButton', 60000);
  await touch('touchMove', [{ x: fire.x, y: fire.y, id: 4 }]);
  await waitFrames(2);
  await touch('touchEnd', [{ x: fire.x, y: fire.y, id: 4 }]);
  await waitTime(1.5); // a pause would have frozen the game time after 1 s
  const after = await state();
  assert.ok(!Object.keys(after.elements).some((p) => p.includes('/PauseMenu/')), 'no pause');
  assert.ok(!Object.values(after.elements).some((e) => /^Last: /.test(e.text || '')), 'no shot');
  const f0 = await page.evaluate(() => salvo.frames), t1 = Date.now();
  await waitTime(1);
  const f1 = await page.evaluate(() => salvo.frames);
  console.log(`     mission 1 up ${((t1 - t0) / 1000).toFixed(1)} s after the tap; ` +
              `${((f1 - f0) / ((Date.now() - t1) / 1000)).toFixed(1)} frames a second`);
});

// The first target of mission 1: power 8.3 and a heading of about 17 degrees left put a
// rocket on it; the heading may be some way off and still hit. The gun turns a step a frame
// (the design's turret), so the hold is counted in frames: 69 are 1.15 s at 60 a second.
const POWER = 8.3, TURN_FRAMES = 69;

await test('the power slider is dragged to a value', async () => {
  const slider = await spot('Power/Slider');
  const [x, y, w, h] = slider.rect;
  const cy = y + h / 2;
  const value = async () => (await state()).elements[slider.path].value;
  const [lo, hi] = (await state()).elements[slider.path].range;
  // drag from the handle's end of the track towards the value, then correct by what it shows
  let px = x + w * 0.1;
  await touch('touchStart', [{ x: px, y: cy, id: 3 }]);
  for (let i = 0; i < 6; ++i) {
    const target = x + w * (POWER - lo) / (hi - lo);
    px += (target - px) / 2;
    await touch('touchMove', [{ x: px, y: cy, id: 3 }]);
    await waitFrames(1);
  }
  for (let i = 0; i < 20 && Math.abs((await value()) - POWER) > 0.04; ++i) {
    px += (POWER - (await value())) / (hi - lo) * w;
    await touch('touchMove', [{ x: px, y: cy, id: 3 }]);
    await waitFrames(2);
  }
  await touch('touchEnd', [{ x: px, y: cy, id: 3 }]);
  await waitFrames(2);
  const v = await value();
  assert.ok(Math.abs(v - POWER) <= 0.04, `power ${v}`);
});

let hitCash = null;
await test('two fingers at once: a held turn turns the gun while FIRE is tapped; the rocket hits and pays 100', async () => {
  const cash0 = (await state()).prefs.cash || 0;
  const turn = await spot('TurnLeft');
  const fire = await spot('FireButton');
  await touch('touchStart', [{ x: turn.x, y: turn.y, id: 1 }]);
  await waitFor('the turn command', `salvo.state.prefs.leftright === 1`);
  await waitFrames(TURN_FRAMES);
  await touch('touchStart', [{ x: turn.x, y: turn.y, id: 1 }, { x: fire.x, y: fire.y, id: 2 }]);
  await waitFrames(2);
  await touch('touchEnd', [{ x: fire.x, y: fire.y, id: 2 }]);
  await waitFrames(2);
  assert.equal((await state()).prefs.leftright, 1, 'the first finger held the turn through the second finger\'s tap');
  await touch('touchEnd', [{ x: turn.x, y: turn.y, id: 1 }]);
  await waitFor('the turn released', `salvo.state.prefs.leftright === 0`);
  // The last shot's label: its power and heading, as the player reads them.
  await waitFor('the shot label', `Object.values(salvo.state.elements).some((e) => /^Last: /.test(e.text || ''))`);
  const label = Object.values((await state()).elements).find((e) => /^Last: /.test(e.text || '')).text;
  const heading = Number(label.match(/(-?\d+)\u00b0/)[1]);
  assert.ok(heading <= -12 && heading >= -22, `the gun turned left while firing: ${label}`);
  await waitFor('a hit paying 100', `(salvo.state.prefs.cash || 0) >= ${cash0 + 100}`, 120000);
  hitCash = (await state()).prefs.cash;
  assert.equal(hitCash, cash0 + 100);
  await shot('web-mission.png');
});

await test('the radar shows its way back, and its close control leads back to the gun', async () => {
  await tap('RadarButton');
  await spot('RadarHelp/Panel/Close');
  const s = await state();
  assert.ok(!Object.keys(s.elements).some((p) => p.endsWith('/FireButton')), 'the HUD is hidden');
  await shot('web-radar.png');
  await tap('RadarHelp/Panel/Close');
  await spot('FireButton');
  assert.ok(!Object.keys((await state()).elements).some((p) => p.includes('RadarHelp/Panel')));
});

await test('a renderer crash in the mission loses no save that had completed', async () => {
  // the hit's save may still be under way: what had completed is the floor, what the game wrote the ceiling
  const { saved, written } = await page.evaluate(() => ({ saved: salvo.saved, written: salvo.state.prefs }));
  const crashed = new Promise((ok) => page.once('error', ok));
  cdp.send('Page.crash').catch(() => {}); // no answer comes: it dies with the renderer
  await crashed;
  await page.close().catch(() => {});
  await openPage();
  await page.goto(url);
  await waitScene('MainMenu', 90000);
  const after = (await state()).prefs;
  console.log(`     crash: cash acknowledged ${saved && saved.cash}, written ${written.cash}, after ${after.cash}`);
  assert.ok(saved, 'a save had completed before the crash');
  assert.ok(after.cash >= saved.cash && after.cash <= written.cash, `cash ${after.cash}`);
  assert.equal(after.Unlockedmissions, written.Unlockedmissions);
  assert.equal(after.graphics, 0, 'the settings chosen before the mission');
});

await test('a reload keeps the cash and the unlocked missions', async () => {
  const before = (await state()).prefs;
  await waitSaved();
  await page.reload();
  await waitScene('MainMenu', 90000);
  const after = (await state()).prefs;
  assert.equal(after.cash, before.cash);
  assert.equal(after.Unlockedmissions, before.Unlockedmissions);
  for (const k of ['gunnumber', 'gp2', 'gp3', 'gp4']) assert.equal(after[k], before[k], k);
  assert.ok(hitCash === null || after.cash === hitCash);
});

await test('portrait shows the turn-your-phone screen and pauses; turning back resumes', async () => {
  await waitTime(0.3);
  await cdp.send('Emulation.setDeviceMetricsOverride', { ...PHONE, width: PHONE.height, height: PHONE.width });
  await waitFor('the portrait prompt', `salvo.state.portraitPrompt && salvo.state.suspended`);
  const t = (await state()).time;
  await waitFrames(10);
  assert.equal((await state()).time, t, 'no game time passes in portrait');
  await shot('web-portrait.png');
  await cdp.send('Emulation.setDeviceMetricsOverride', PHONE);
  await waitFor('the game resumed', `!salvo.state.portraitPrompt && !salvo.state.suspended && salvo.state.time > ${t}`);
});

await test('a hidden page suspends the game and syncs the store; shown again it resumes without a jump', async () => {
  await page.evaluate(() => {
    window.seen = [];
    document.addEventListener('visibilitychange', () => seen.push(document.visibilityState));
  });
  const before = await page.evaluate(() => ({ time: salvo.state.time, frames: salvo.frames, requested: salvo.requested }));
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
  await waitFor('the page hidden', `document.hidden`, 10000);
  await new Promise((ok) => setTimeout(ok, 2000)); // away for two seconds
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  await waitFor('the page shown', `!document.hidden`, 10000);
  await waitFrames(5);
  const after = await page.evaluate(() => ({ time: salvo.state.time, frames: salvo.frames, requested: salvo.requested, seen }));
  assert.deepEqual(after.seen, ['hidden', 'visible']);
  assert.ok(after.requested > before.requested, 'hiding the page syncs the store');
  // no more game time than the frames run account for (a frame is 0.1 s at most): none of the
  // two seconds away
  const passed = after.time - before.time;
  assert.ok(passed <= 0.1 * (after.frames - before.frames + 1) + 1e-6 && passed < 1.5,
            `the hidden time is not game time (${passed} s in ${after.frames - before.frames} frames)`);
  assert.equal((await state()).suspended, false);
});

await test('the back gesture is the back key', async () => {
  await tap('Play');
  await waitScene('StoreController');
  await page.goBack();
  await waitScene('MainMenu');
});

await rig.close();
process.exit(summary('browser tests'));
