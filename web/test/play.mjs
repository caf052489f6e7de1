// A command line played in the page, as a test plays it: the page's test bridge
// (window.salvoTest, set before the page loads) gives main its arguments and writes the files
// they name; once the run is over the page says so (body data-state "stopped") and the files
// the run wrote are read back. Each run has a browser context of its own: a fresh store.
//
//   node web/test/play.mjs [--site DIR] [--in HOST=PAGE]... [--out PAGE=HOST]... -- ARGS...
// plays ARGS (paths in the page's file system), copying each --in file there first and each
// --out file back after. A 1280 x 720 screen at ratio 1 unless SALVO_PAGE_SCREEN=WxHxRATIO.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startRig } from './rig.mjs';

export const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false };

// Returns {files: {PAGE-PATH: text or null}, log: the page's console lines}.
export async function playInPage(rig, { args, files = {}, outputs = [], screen = DESKTOP, timeout = 900000 }) {
  const context = await rig.browser.createBrowserContext();
  try {
    const tab = await rig.tab(context, screen);
    await tab.page.evaluateOnNewDocument((t) => { window.salvoTest = t; }, { args, files });
    await tab.page.goto(rig.url);
    await tab.waitFor('the run to end', "document.body.dataset.state === 'stopped'", timeout);
    const got = {};
    for (const p of outputs)
      got[p] = await tab.page.evaluate((path) => {
        try { return Module.FS.readFile(path, { encoding: "utf8" }); } catch (e) { console.log(`read ${path}: ${e}`); return null; }
      }, p);
    return { files: got, log: tab.log };
  } finally {
    await context.close();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const argv = process.argv.slice(2);
  const dash = argv.indexOf('--');
  const own = dash < 0 ? argv : argv.slice(0, dash), args = dash < 0 ? [] : argv.slice(dash + 1);
  let site = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build-web', 'site');
  const files = {}, outs = [];
  for (let i = 0; i < own.length; i += 2) {
    const [k, v] = [own[i], own[i + 1]];
    if (k === '--site') site = v;
    else if (k === '--in') { const [h, p] = v.split('='); files[p] = readFileSync(h, 'utf8'); }
    else if (k === '--out') { const [p, h] = v.split('='); outs.push([p, h]); }
    else { console.error(`play.mjs: unknown option ${k}`); process.exit(2); }
  }
  let screen = DESKTOP;
  if (process.env.SALVO_PAGE_SCREEN) {
    const [w, h, r] = process.env.SALVO_PAGE_SCREEN.split('x').map(Number);
    screen = { width: w, height: h, deviceScaleFactor: r, mobile: r > 1 };
  }
  const rig = await startRig(site);
  let status = 0;
  try {
    const run = await playInPage(rig, { args, files, outputs: outs.map(([p]) => p), screen });
    for (const line of run.log) if (!/^salvo: (progress|the saved)/.test(line)) console.error(line);
    for (const [p, h] of outs) {
      if (run.files[p] === null) { console.error(`play.mjs: the page wrote no ${p}`); status = 1; }
      else writeFileSync(h, run.files[p]);
    }
  } finally {
    await rig.close();
  }
  process.exit(status);
}
