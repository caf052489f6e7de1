// The page computes the battle the desktop build computes: each mission's scripted battle,
// played in the page (headless chromium, WebGL, a fixed frame time and seed) and by the desktop
// build headless, gives the same state at the start of every frame and the same final dump,
// byte for byte. tools/digest_compare.py plays both and, where they part, names the first
// frame, object and field; this runs it for each case.
//
//   node web/test/determinism.test.mjs [--native BUILD-DIR] [--only REGEX]
import { spawnSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runner } from './rig.mjs';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const i = process.argv.indexOf('--native');
const native = i > 0 ? resolve(process.argv[i + 1]) : join(top, 'build');
const { test, summary } = runner();

// Missions 1 to 4: the recorded replay of mission 1 (a hit, the cash it pays; on the screen it
// was recorded on, which its presses are placed on) and the scripted volleys of missions 2 to 4
// (turrets shooting back, patrols driving, the pause) on a phone's width of screen at ratio 1,
// which software WebGL draws quicker than the phone's pixels.
const cases = [['mission1_replay', '1280x720'], ['mission2', '844x390'], ['mission3', '844x390'], ['mission4', '844x390']];
for (const [name, size] of cases)
  await test(`${name} plays to the same state in every frame and the same dump in the page`, async () => {
    const run = spawnSync('python3', [join(top, 'tools', 'digest_compare.py'), '--host', 'page', '--size', size,
      '--native', native, name], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`tools/digest_compare.py ${name} exited ${run.status}:\n${run.stdout}${run.stderr}`);
    if (!/same state in every frame/.test(run.stdout)) throw new Error(run.stdout);
  });

process.exit(summary('determinism tests'));
