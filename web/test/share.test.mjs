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

await rig.close();
process.exit(summary('share tests'));
