// Opens pages written by `tessivane view` and `tessivane run --view` in headless Chromium and checks
// them from what the browser shows: no console errors and no network, the object's counts, the
// colours a chosen map puts on the pixels of its polygons, and the elements a run's page marks
// against the report of the run. Screenshots are left in OUT.
//   node view_page_check.mjs small|large TESSIVANE VIEW_FIXTURES EXAMPLES OUT
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdirSync, rmSync } from 'node:fs';
import { join, delimiter } from 'node:path';
import { pathToFileURL } from 'node:url';

const { chromium } = await import(new URL('../../viewer/node_modules/playwright-core/index.mjs', import.meta.url));
const [part, program, makeFixtures, examples, out] = process.argv.slice(2);

function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, name), constants.X_OK);
      return join(folder, name);
    } catch {}
  }
  throw new Error(`${name} is not on PATH (scripts/setup.sh installs it)`);
}

const tessivane = (...args) => execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 26 });

// "FILE: 1 layer, 9 points, 4 polygons", as `info` says it
const infoCounts = (file) => tessivane('info', file).split('\n')[0].replace(/^.*: (?=\d+ layers?,)/, '');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const browser = await chromium.launch({
  executablePath: onPath('chromium'),
  // software WebGL; no traffic of the browser's own; playwright gives each launch a fresh profile
  args: ['--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function open(file, timeout = 30000) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const problems = [];
  page.on('console', (message) => { if (message.type() === 'error') problems.push(`console: ${message.text()}`); });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => { if (!/^(file|blob|data):/.test(request.url())) problems.push(`network: ${request.url()}`); });
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => window.tessivane?.ready || document.getElementById('counts')?.textContent.startsWith('cannot'), null, { timeout });
  assert.deepEqual(problems, [], file);
  return { page, problems };
}

async function writeAndOpen(input, name) {
  const file = join(out, `${name}.html`);
  tessivane('view', input, '-o', file);
  const opened = await open(file);
  assert.equal(await opened.page.textContent('#counts'), infoCounts(input), `${name}: the counts`);
  return opened;
}

const shoot = (page, name) => page.screenshot({ path: join(out, `${name}.png`) });

// The colour on the canvas at a place on the page, read from the canvas itself.
const pixelAt = (page, [x, y]) => page.evaluate(async ([x, y]) => {
  await window.tessivane.drawn();
  const canvas = document.querySelector('#view canvas'), rect = canvas.getBoundingClientRect();
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const scale = canvas.width / rect.width;
  return Array.from(context.getImageData(Math.round((x - rect.left) * scale), Math.round((y - rect.top) * scale), 1, 1).data.slice(0, 3));
}, [x, y]);

const centreOf = (page, polygon) => page.evaluate((p) => window.tessivane.screenPosition(p), polygon);
const rgb = (text) => text.match(/\d+/g).map(Number);

function assertColour(actual, expected, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - expected[i]) <= 3), `${what}: ${actual} is not ${expected}`);
}

async function colourOf(page, polygon) {
  return pixelAt(page, await centreOf(page, polygon));
}

// --- small objects ---------------------------------------------------------------------------------

const kBackground = [0x20, 0x23, 0x2a];

async function checkExamples() {
  for (const name of ['tile', 'rig']) {
    const { page } = await writeAndOpen(join(examples, `${name}.lwo`), name);
    await shoot(page, name);
    await page.close();
  }

  // orbit, pan and zoom move the view; frame all brings every polygon back into it
  const { page } = await open(join(out, 'tile.html'));
  const places = async () => Promise.all([0, 1, 2, 3].map((p) => centreOf(page, p)));
  const start = await places();
  for (const [button, modifiers] of [['left', []], ['right', []], ['left', ['Shift']]]) {
    const before = await places();
    for (const key of modifiers) await page.keyboard.down(key);
    await page.mouse.move(300, 300);
    await page.mouse.down({ button });
    await page.mouse.move(380, 340, { steps: 4 });
    await page.mouse.up({ button });
    for (const key of modifiers) await page.keyboard.up(key);
    assert.notDeepEqual(await places(), before, `a ${modifiers.join('+')} ${button} drag moves the view`);
  }
  const beforeZoom = await places();
  await page.mouse.move(360, 350);
  await page.mouse.wheel(0, 2000);
  assert.notDeepEqual(await places(), beforeZoom, 'the wheel zooms');
  await page.click('#frame');
  const box = await page.locator('#view canvas').boundingBox();
  for (const [x, y] of await places())
    assert.ok(x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height, `frame all shows (${x}, ${y})`);
  assert.notDeepEqual(await places(), start, 'the view keeps its turn');
  await page.close();

  // a layer unchecked is no longer drawn: the skin of the rig gives way to the background
  const { page: rig } = await open(join(out, 'rig.html'));
  const skinQuad = 3 + 4;  // the skeleton's three bones come first
  assert.notDeepEqual(await colourOf(rig, skinQuad), kBackground, 'the skin is drawn');
  await rig.locator('#layers input').nth(1).uncheck();
  assertColour(await colourOf(rig, skinQuad), kBackground, 'the skin layer hidden');
  await shoot(rig, 'rig-skeleton');
  await rig.close();
}

async function checkColours() {
  execFileSync(makeFixtures, [out]);
  // an object without polygons opens too, with its points shown on demand
  const { page: points } = await writeAndOpen(join(out, 'points.lwo'), 'points');
  await points.check('#points');
  await points.mouse.move(...(await points.evaluate(() => window.tessivane.screenPosition({ point: 1 }))));
  await points.waitForSelector('#hover:not([hidden])');
  assert.equal(await points.textContent('#hover'), 'point 1\nlayer 1');
  await shoot(points, 'points');
  await points.close();

  // names in code page 932 show as their characters, as the report shows them
  const { page: cp932 } = await writeAndOpen(join(out, 'cp932.lwo'), 'cp932');
  assert.ok((await cp932.textContent('#layers')).includes('1 "\u6cd5\u7dda"'), 'the layer name');
  assert.deepEqual(await cp932.$$eval('#shown option', (options) => options.map((o) => o.textContent)),
    ['shading', 'NORM "\u6cd5\u7dda" (map)', 'SURF (tags)']);
  await cp932.selectOption('#shown', { label: 'SURF (tags)' });
  await shoot(cp932, 'cp932-surf');
  assert.equal(await cp932.textContent('#legend div'), '\u6cd5\u7dda', 'the tag in the legend');
  await cp932.close();

  // tag types and maps that one polygon each carries: the page holds their values, not a column of
  // every polygon or corner for each
  const { page: sparse } = await writeAndOpen(join(out, 'sparse.lwo'), 'sparse');
  const held = await sparse.evaluate(() => {
    const state = window.tessivane.stateAt(window.tessivane.step);
    const size = (store) => (store.dense ? store.values.length : store.values.size);
    return state.tags.reduce((sum, column) => sum + size(column), 0) +
      state.maps.reduce((sum, map) => sum + size(map.points) + size(map.corners), 0);
  });
  assert.equal(held, 1000, 'one value for each of 500 tag types and 500 maps');
  await sparse.selectOption('#shown', { label: 'ZAAT (tags)' });
  // a type the module does not know is read as a number: its one value, and the polygons without it
  assert.deepEqual(await sparse.$$eval('#legend div', (rows) => rows.map((row) => row.textContent)), ['0', '(none)']);
  await sparse.close();

  const { page } = await writeAndOpen(join(out, 'colours.lwo'), 'colours');

  // per-polygon values where they exist (the left quad), the points' values elsewhere
  await page.selectOption('#shown', { label: 'RGB "Paint" (map)' });
  assertColour(await colourOf(page, 0), [255, 0, 0], 'Paint on the left quad');
  assertColour(await colourOf(page, 1), [0, 255, 0], 'Paint on the right quad');
  await shoot(page, 'colours-paint');

  // a weight of 1 takes the legend's top colour, 0 its bottom one
  await page.selectOption('#shown', { label: 'WGHT "Heat" (map)' });
  const top = rgb(await page.getAttribute('#legend .ramp', 'data-top'));
  assertColour(await colourOf(page, 1), top, 'weight 1');
  assert.notDeepEqual(await colourOf(page, 0), await colourOf(page, 1), 'weights 0 and 1 look alike');
  await shoot(page, 'colours-heat');

  // a text tag: each value in the colour its legend gives it
  await page.selectOption('#shown', { label: 'SURF (tags)' });
  for (const [polygon, value] of [[0, 'Left'], [1, 'Right']]) {
    const swatch = await page.evaluate((text) => {
      const row = [...document.querySelectorAll('#legend div')].find((element) => element.textContent === text);
      return row && getComputedStyle(row.querySelector('.swatch')).backgroundColor;
    }, value);
    assert.ok(swatch, `the legend lists ${value}`);
    assertColour(await colourOf(page, polygon), rgb(swatch), `SURF ${value}`);
  }
  await shoot(page, 'colours-surf');

  // hovering a polygon tells its index, layer, tags and values
  await page.mouse.move(...(await centreOf(page, 0)));
  await page.waitForSelector('#hover:not([hidden])');
  const hover = await page.textContent('#hover');
  for (const line of ['polygon 0 (FACE, 4 corners)', 'layer 1', 'SURF "Left"', 'RGB  "Paint": 1 0 0 | 1 0 0 | 1 0 0 | 1 0 0'])
    assert.ok(hover.includes(line), `hover shows ${line}: ${hover}`);
  await page.close();
}

// The values of the object at state k of a page (0: as read), element by element, whichever way the
// page holds them: tags as { TYPE: { polygon: raw value } }, maps as { "TYPE NAME": { point: {...},
// corner: {...} } } with each element's values; tag types and maps that hold nothing are left out.
const valuesAt = (page, k) => page.evaluate((k) => {
  const state = window.tessivane.stateAt(k), data = window.tessivane.data;
  const tagEntries = (column) => (column.dense ? [...column.values].map((v, p) => [p, v]).filter(([, v]) => v !== 0xffffffff) : [...column.values]);
  const valueEntries = (store, d) => (store.dense ? [...store.has].flatMap((h, e) => (h ? [[e, Array.from(store.values.subarray(e * d, e * d + d))]] : []))
    : [...store.values].map(([e, v]) => [e, Array.from(v)]));
  const tags = {}, maps = {};
  data.tags.forEach((tag, i) => {
    const entries = tagEntries(state.tags[i]);
    if (entries.length) tags[tag.type] = Object.fromEntries(entries.map(([p, v]) => [p, tag.numeric ? String(v) : data.texts[v]]));
  });
  data.maps.forEach((map, i) => {
    const point = valueEntries(state.maps[i].points, map.dimension), corner = valueEntries(state.maps[i].corners, map.dimension);
    if (point.length || corner.length) maps[`${map.type} ${map.name}`] = { point: Object.fromEntries(point), corner: Object.fromEntries(corner) };
  });
  return { tags, maps };
}, k);
const stateOf = valuesAt;

// The elements that differ between states k - 1 and k, and those the page marks for step k, both as
// "tag TYPE polygon P", "map TYPE NAME point V" and "map TYPE NAME corner C".
async function differences(page, k) {
  const [before, after] = [await valuesAt(page, k - 1), await valuesAt(page, k)];
  const found = new Set();
  const compare = (a = {}, b = {}, name) => {
    for (const e of new Set([...Object.keys(a), ...Object.keys(b)]))
      if (JSON.stringify(a[e]) !== JSON.stringify(b[e])) found.add(`${name} ${e}`);
  };
  for (const type of new Set([...Object.keys(before.tags), ...Object.keys(after.tags)]))
    compare(before.tags[type], after.tags[type], `tag ${type} polygon`);
  for (const key of new Set([...Object.keys(before.maps), ...Object.keys(after.maps)]))
    for (const kind of ['point', 'corner']) compare(before.maps[key]?.[kind], after.maps[key]?.[kind], `map ${key} ${kind}`);
  const marked = await page.evaluate(() => {
    const data = window.tessivane.data;
    const marked = new Set();
    for (const change of window.tessivane.marked)
      for (const element of [...change.set, ...change.removed]) {
        if (change.what === 'tag') { marked.add(`tag ${change.type} polygon ${element.polygon}`); continue; }
        const prefix = `map ${change.type} ${change.map}`;
        if (element.polygon === undefined) { marked.add(`${prefix} point ${element.point}`); continue; }
        const first = data.polygonStarts[element.polygon], last = data.polygonStarts[element.polygon + 1];
        for (let c = first; c < last; ++c) if (data.cornerPoints[c] === element.point) marked.add(`${prefix} corner ${c}`);
      }
    return [...marked].sort();
  });
  return { found: [...found].sort(), marked };
}

async function checkRun(name, input, steps) {
  const page_ = join(out, `${name}-run.html`), result = join(out, `${name}-run.lwo`);
  // the JSON document holds one object per file
  const [report] = JSON.parse(tessivane('run', input, ...steps, '-o', result, '--json', '--view', page_)).files;
  assert.equal(report.status, 0, `${name}: the run went through`);
  const { page } = await open(page_);
  assert.equal(await page.textContent('#counts'), infoCounts(input), `${name}: the counts`);
  const stepCount = report.steps.length;
  assert.equal(await page.evaluate(() => window.tessivane.steps.length), stepCount);

  for (let k = 1; k <= stepCount; ++k) {
    await page.selectOption('#steps', String(k));
    const marked = await page.evaluate(() => window.tessivane.marked);
    const reported = report.steps[k - 1].changes;
    assert.equal(marked.length, reported.length, `${name} step ${k}: the changes`);
    reported.forEach((change, i) => {
      const mark = marked[i], what = `${name} step ${k}: ${change.what} ${change.type} ${change.map ?? ''}`;
      assert.deepEqual([mark.what, mark.type, mark.map], [change.what, change.type, change.map ?? ''], what);
      assert.equal(mark.set.length, change.set, `${what}: set`);
      assert.equal(mark.removed.length, change.removed, `${what}: removed`);
    });
    const { found, marked: marks } = await differences(page, k);
    assert.deepEqual(marks, found, `${name} step ${k}: the marked elements are those that changed`);
    if (marked.length) await shoot(page, `${name}-run-step-${k}`);
  }

  // the first state is the input as `view` shows it, the last one the output
  for (const [file, k] of [[input, 0], [result, stepCount]]) {
    const { page: other } = await writeAndOpen(file, `${name}-run-state-${k}`);
    assert.deepEqual(await stateOf(page, k), await stateOf(other, 0), `${name}: state ${k} is ${file}`);
    await other.close();
  }
  await page.close();
}

// --- the reference grid ----------------------------------------------------------------------------

async function checkGrid() {
  let started = Date.now();
  execFileSync(makeFixtures, [out, '1000']);
  const grid = join(out, 'grid.lwo'), file = join(out, 'grid.html');
  console.log(`grid.lwo made in ${Date.now() - started} ms`);
  started = Date.now();
  tessivane('view', grid, '-o', file);
  console.log(`grid.html written in ${Date.now() - started} ms`);
  started = Date.now();
  const { page } = await open(file, 300000);
  console.log(`grid.html opened in ${Date.now() - started} ms: ${JSON.stringify(await page.evaluate(() => window.tessivane.timings))}`);
  assert.equal(await page.textContent('#counts'), '1 layer, 1002001 points, 1000000 polygons');
  started = Date.now();
  await page.selectOption('#shown', { label: 'RGB "Paint" (map)' });
  await page.evaluate(() => window.tessivane.drawn());
  console.log(`"Paint" shown in ${Date.now() - started} ms`);
  await shoot(page, 'grid');
  await page.close();
}

// A NaN corner leaves the rest drawn and out of the framing; NaN and infinite weights take a colour
// of their own, and the legend spans the finite ones.
async function checkNonFinite() {
  const { page } = await writeAndOpen(join(out, 'non-finite.lwo'), 'non-finite');
  assert.notDeepEqual(await colourOf(page, 0), kBackground, 'the quads beside a NaN corner are drawn');
  await page.selectOption('#shown', { label: 'WGHT "Heat" (map)' });
  const legend = await page.evaluate(() => window.tessivane.legend);
  assert.deepEqual([legend.kind, legend.low, legend.high, legend.nonFinite], ['ramp', 0, 1, 2], JSON.stringify(legend));
  assert.match(await page.textContent('#legend .non-finite'), /2 not finite/);
  await shoot(page, 'non-finite');
  await page.close();
}

try {
  if (part === 'small') {
    await checkExamples();
    await checkColours();
    await checkNonFinite();
    const tile = join(examples, 'tile.lwo'), rig = join(examples, 'rig.lwo');
    await checkRun('tile', tile, ['--select', 'pol:surf=Moss', '--answer', 'Normals', 'Clear_NORM', '--answer', 'Paint',
      'CpyVC_RGBMap', '--select', 'pol:all', 'Copy_VertCol', 'FixMirrorEdgeWgt', '--answer', 'Smooth', 'Set_NORM']);
    await checkRun('rig', rig, ['--select', 'pol:type=BONE', 'Set_PTagBoneUp=Z', '--select', 'none', '--layer', '2',
      '--select', 'pol:0-3', 'Copy_PTag=7']);
  } else {
    await checkGrid();
  }
  console.log(`view pages (${part}): every check passed; screenshots in ${out}`);
} finally {
  await browser.close();
}
