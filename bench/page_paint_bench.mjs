// What the page of `tessivane view` and of `tessivane run --view` costs to open and paint with
// many-cornered polygons, against quads of as many corners in all: each object is written by
// make_polygon_row, its pages opened in Debian's headless Chromium (software WebGL, through
// playwright-core) and timed by the page's own stages (window.tessivane.timings). The run is
// Set_NORM over every polygon, a value at every corner, which the run's page marks corner by corner.
//   node bench/page_paint_bench.mjs BUILD [POLYGONS...]    (POLYGONS of 1023 corners; 16 64 256 by default)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const { chromium } = await import(new URL('../viewer/node_modules/playwright-core/index.mjs', import.meta.url));
const [build, ...counts] = process.argv.slice(2);
if (!build) {
  console.error('usage: node bench/page_paint_bench.mjs BUILD [POLYGONS...]');
  process.exit(2);
}
const kCorners = 1023;
const work = mkdtempSync(join(tmpdir(), 'tessivane-page-paint-'));
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// The page's stages in milliseconds: building the mesh, the paint of what it opens on, the first
// frame, and the whole from the page's start to ready.
async function timings(file) {
  const tab = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const started = Date.now();
  await tab.goto(pathToFileURL(file).href);
  await tab.waitForFunction(() => window.tessivane?.ready || document.getElementById('counts')?.textContent.startsWith('cannot'), null, { timeout: 600000 });
  const whole = Date.now() - started;
  const result = await tab.evaluate(() => (window.tessivane.ready ? window.tessivane.timings : document.getElementById('counts').textContent));
  if (typeof result === 'string') throw new Error(`${file}: ${result}`);
  // a run's page going back to the object before the run: the steps undone, painted and drawn
  let back = '';
  if (await tab.evaluate(() => window.tessivane.steps.length)) {
    const going = Date.now();
    await tab.selectOption('#steps', '0');
    await tab.evaluate(() => window.tessivane.drawn());
    back = Date.now() - going;
  }
  await tab.close();
  return { ...result, whole, back };
}

async function measure(polygons, corners) {
  const name = `${polygons}x${corners}`, object = join(work, `${name}.lwo`);
  execFileSync(join(build, 'bench', 'make_polygon_row'), [object, String(polygons), String(corners)]);
  const view = join(work, `${name}.html`), run = join(work, `${name}-run.html`);
  execFileSync(join(build, 'tessivane'), ['view', object, '-o', view]);
  execFileSync(join(build, 'tessivane'), ['run', object, '--select', 'pol:all', '--answer', 'Smooth', 'Set_NORM', '--view', run], { stdio: 'ignore' });
  return { view: await timings(view), run: await timings(run) };
}

try {
  const row = (...cells) => console.log(`| ${cells.join(' | ')} |`);
  row('page', 'polygons × corners', 'mesh ms', 'open ms', 'paint ms', 'first frame ms', 'whole ms', 'whole / quads', 'back to the input ms');
  row('---', '---', '---', '---', '---', '---', '---', '---', '---');
  for (const polygons of (counts.length ? counts : ['16', '64', '256']).map(Number)) {
    const quadCount = Math.round(polygons * kCorners / 4);
    const many = await measure(polygons, kCorners), quads = await measure(quadCount, 4);
    for (const kind of ['view', 'run'])
      for (const [shape, figures] of [[`${polygons} × ${kCorners}`, many], [`${quadCount} × 4`, quads]]) {
        const t = figures[kind];
        row(kind, shape, t.mesh, t.open, t.paint, t.draw, t.whole, (t.whole / quads[kind].whole).toFixed(2), t.back);
      }
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
