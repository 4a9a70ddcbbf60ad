// Opens pages written by `tessivane view` and `tessivane run --view` in headless Chromium and checks
// them from what the browser shows: no console errors and no network, the object's counts, the
// colours a chosen map puts on the pixels of its polygons, and the elements a run's page marks
// against the report of the run. Screenshots are left in OUT, and the reference grid's files when
// a check of them fails.
//   node view_page_check.mjs small|large TESSIVANE VIEW_FIXTURES EXAMPLES OUT
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, copyFileSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, delimiter } from 'node:path';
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

// The canvas's colours from one copy of it: at the places on the page asked for, or as [x, y] on the
// page of every pixel where keep(colour) holds.
const readCanvas = (page, request) => page.evaluate(async ({ places, keep }) => {
  await window.tessivane.drawn();
  const canvas = document.querySelector('#view canvas'), rect = canvas.getBoundingClientRect();
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const scale = canvas.width / rect.width, all = context.getImageData(0, 0, copy.width, copy.height).data;
  if (places) {
    return places.map(([x, y]) => {
      const at = (Math.round((y - rect.top) * scale) * copy.width + Math.round((x - rect.left) * scale)) * 4;
      return [all[at], all[at + 1], all[at + 2]];
    });
  }
  const test = new Function('rgb', `return (${keep})(rgb)`);
  const found = [];
  for (let i = 0; i < all.length; i += 4)
    if (test([all[i], all[i + 1], all[i + 2]])) found.push([rect.left + (i / 4 % copy.width) / scale, rect.top + Math.floor(i / 4 / copy.width) / scale]);
  return found;
}, request);

const pixelsAt = (page, places) => readCanvas(page, { places });

// The colour on the canvas at a place on the page.
const pixelAt = async (page, place) => (await pixelsAt(page, [place]))[0];

const pixelsWhere = (page, keep) => readCanvas(page, { keep: keep.toString() });

const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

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

  // a UV map lays its checker on the mesh: across the left quad, U goes from 0 to 1/2 over four of
  // its eight squares, in its two colours by turns; the flat layout beside it draws the quads' edges
  await page.selectOption('#shown', { label: 'TXUV "Checker" (map)' });
  const across = await page.evaluate(() => Array.from({ length: 64 }, (_, i) => window.tessivane.screenPosition([0.02 + i * 0.96 / 63, 0.47, 0])));
  const checker = [[0xf0, 0xf0, 0xe8], [0x2a, 0x5c, 0xb8]];
  const squares = (await pixelsAt(page, across)).map((colour) => checker.findIndex((c) => near(colour, c, 3)));
  const seen = squares.filter((square) => square >= 0);
  assert.ok(seen.length >= 56, `the checker's two colours across the quad: ${squares}`);
  const turns = seen.filter((square, i) => i > 0 && square !== seen[i - 1]).length;
  assert.equal(turns, 3, `four squares across the quad, by turns: ${squares}`);
  assert.match(await page.textContent('#legend'), /UVs through a checker of 8 \u00d7 8 squares/);
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('uv-layout'), context = canvas.getContext('2d'), size = canvas.width;
    const at = (u, v) => Array.from(context.getImageData(Math.round(u * size), Math.round((1 - v) * size), 1, 1).data.slice(0, 3));
    return { shown: !canvas.hidden && canvas.getBoundingClientRect().width > 0, edge: at(0.5, 0.3), inside: at(0.3, 0.3) };
  });
  assert.ok(layout.shown, 'the UV layout is shown beside the mesh');
  assert.ok(layout.edge[0] > 180 && layout.edge[1] < 80, `the shared edge at U 1/2 in the layout: ${layout.edge}`);
  assert.ok(checker.some((c) => near(layout.inside, c, 3)), `the checker inside the layout: ${layout.inside}`);
  await shoot(page, 'colours-uv');
  await page.selectOption('#shown', { label: 'shading' });
  assert.ok(await page.isHidden('#uv-layout'), 'the layout goes with the UV map');

  // the tooltip stays inside the window however close to its corner the pointer is
  await page.mouse.move(360, 350);
  await page.mouse.wheel(0, -3000);
  for (const corner of [[700, 690], [5, 695], [700, 5]]) {
    await page.mouse.move(...corner);
    await page.waitForSelector('#hover:not([hidden])');
    const box = await page.locator('#hover').boundingBox();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 1000 && box.y + box.height <= 700,
      `the tooltip at ${corner} is inside the window: ${JSON.stringify(box)}`);
  }
  await page.close();
}

// The axes in the corner: each arrow in its colour with its letter, turning with the view.
async function checkAxes() {
  const { page } = await open(join(out, 'tile.html'));
  const colours = { X: [0xe8, 0x45, 0x3c], Y: [0x46, 0xc0, 0x46], Z: [0x3c, 0x82, 0xf0] };
  const places = () => page.evaluate(() => window.tessivane.axes());
  const start = await places();
  const box = await page.locator('#axes').boundingBox();
  for (const [name, colour] of Object.entries(colours)) {
    const { head } = start[name];
    assert.ok(head[0] >= box.x && head[0] <= box.x + box.width && head[1] >= box.y && head[1] <= box.y + box.height, `${name} in the corner`);
    const around = [];
    for (let dx = -2; dx <= 2; ++dx) for (let dy = -2; dy <= 2; ++dy) around.push([head[0] + dx, head[1] + dy]);
    assert.ok((await pixelsAt(page, around)).some((c) => near(c, colour, 12)), `the ${name} arrow in its colour`);
    const label = page.locator('#axes span', { hasText: name });
    assert.equal(await label.count(), 1, `the ${name} label`);
    const place = await label.boundingBox();
    assert.ok(Math.hypot(place.x + place.width / 2 - start[name].tip[0], place.y + place.height / 2 - start[name].tip[1]) < 12, `${name} labels its arrow`);
  }
  await page.mouse.move(300, 300);
  await page.mouse.down();
  await page.mouse.move(380, 300, { steps: 4 });
  await page.mouse.up();
  const turned = await places();
  for (const name of ['X', 'Z']) assert.notDeepEqual(turned[name].head, start[name].head, `${name} turns with the view`);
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

// The README's run: the page opens on its step with the skin hidden, BNUP chosen and the bone-up
// vectors of the changed skelegons drawn where nothing covers them.
async function checkOpensOnTheChange() {
  const file = join(out, 'rig-up.html');
  tessivane('run', join(examples, 'rig.lwo'), '--select', 'pol:type=BONE', 'Set_PTagBoneUp=Z', '--view', file);
  const { page } = await open(file);
  assert.equal(await page.evaluate(() => window.tessivane.step), 1, 'the last step');
  assert.deepEqual(await page.$$eval('#layers input', (boxes) => boxes.map((box) => box.checked)), [true, false], 'the skeleton alone');
  assert.equal(await page.$eval('#shown', (select) => select.selectedOptions[0].textContent), 'BNUP (tags)');
  const changed = await page.evaluate(() => window.tessivane.marked[0].set.map((e) => e.polygon));
  const ups = await page.evaluate(() => window.tessivane.upVectors());
  assert.deepEqual(ups.map((up) => up.polygon).sort(), [...changed].sort(), 'a bone-up vector for every changed skelegon');
  // the vector's green, as a one-pixel line antialiased over the background
  const green = ([r, g, b]) => g > r + 50 && g > b + 50;
  for (const up of ups) {
    const [from, to] = [await centreOf(page, up.from), await centreOf(page, up.to)];
    const box = await page.locator('#view canvas').boundingBox();
    for (const at of [from, to]) assert.ok(at[0] > box.x && at[0] < box.x + box.width && at[1] > box.y && at[1] < box.y + box.height, 'framed');
    // along the vector past the bone's own wire, each place has the vector's green within a pixel
    for (const t of [0.4, 0.6, 0.8]) {
      const x = from[0] + (to[0] - from[0]) * t, y = from[1] + (to[1] - from[1]) * t, around = [];
      for (let dx = -1; dx <= 1; ++dx) for (let dy = -1; dy <= 1; ++dy) around.push([x + dx, y + dy]);
      assert.ok((await pixelsAt(page, around)).some(green), `the bone-up vector of polygon ${up.polygon} at ${t}`);
    }
  }
  await shoot(page, 'rig-up');
  await page.close();
}

// Marks: a switch that takes them off leaves the pixels they covered as the mesh has them, and
// changes no other; b and the arrows go to the state before the step and back.
async function checkMarks(file) {
  const { page } = await open(file);
  const magenta = (c) => c[0] > 230 && c[1] < 40 && c[2] > 230;
  const canvas = () => page.evaluate(async () => {
    await window.tessivane.drawn();
    const source = document.querySelector('#view canvas'), copy = document.createElement('canvas');
    copy.width = source.width;
    copy.height = source.height;
    copy.getContext('2d').drawImage(source, 0, 0);
    return Array.from(copy.getContext('2d').getImageData(0, 0, copy.width, copy.height).data);
  });
  const marked = await canvas(), dots = await page.evaluate(() => window.tessivane.markDots());
  assert.ok(dots.length > 0, 'the step marks what it changed');
  await page.uncheck('#marks');
  const unmarked = await canvas();
  const { width, scale } = await page.evaluate(() => {
    const c = document.querySelector('#view canvas');
    return { width: c.width, scale: c.width / c.getBoundingClientRect().width };
  });
  let differing = 0, pink = 0;
  for (let i = 0; i < marked.length; i += 4) {
    if (magenta(unmarked.slice(i, i + 3))) ++pink;
    if (marked[i] === unmarked[i] && marked[i + 1] === unmarked[i + 1] && marked[i + 2] === unmarked[i + 2]) continue;
    ++differing;
    const x = (i / 4 % width) / scale, y = Math.floor(i / 4 / width) / scale;
    assert.ok(dots.some(([dx, dy]) => Math.abs(dx - x) <= 5 && Math.abs(dy - y) <= 5), `a pixel away from the marks changed at ${x}, ${y}`);
  }
  assert.ok(differing > 0, 'the marks show');
  assert.equal(pink, 0, 'no mark is left with the marks off');
  await page.check('#marks');
  assert.match(await page.textContent('#marks-legend'), /set by the step.*removed by the step/s);

  const k = await page.evaluate(() => window.tessivane.step);
  const normals = () => page.evaluate(() => window.tessivane.drawing().normals.of);
  assert.ok(await normals() > 0, 'the normals the step set');
  await page.keyboard.press('b');
  assert.equal(await page.evaluate(() => window.tessivane.shownState), k - 1, 'b: the state before the step');
  assert.equal(await normals(), 0, 'before the step made them, no normals');
  assert.ok((await page.evaluate(() => window.tessivane.markDots())).length > 0, 'the step\u2019s marks stay on its before');
  await page.keyboard.press('b');
  assert.equal(await page.evaluate(() => window.tessivane.shownState), k, 'b again: after it');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await page.evaluate(() => window.tessivane.step), k - 1, 'the left arrow: the step before');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => window.tessivane.step), k, 'the right arrow: the step after');
  await page.close();
}

// A step that failed under --keep-going: its status in the run list, its messages and result on its panel.
async function checkFailedStep() {
  const file = join(out, 'failed-run.html');
  let status = 0;
  try {
    tessivane('run', join(examples, 'tile.lwo'), '--select', 'pol:0', 'Copy_PTag=7', 'Clear_SketchCol', '--keep-going', '--view', file);
  } catch (error) {
    status = error.status;
  }
  assert.equal(status, 5, 'the run fails, with its page written');
  const { page } = await open(file);
  const options = await page.$$eval('#steps option', (all) => all.map((o) => o.textContent));
  assert.deepEqual(options, ['before the run', 'after step 1: Copy_PTag=7 (warned, kept going)', 'after step 2: Clear_SketchCol']);
  assert.match(await page.textContent('#step-outcome'), /^went through \(result 0\)/);
  await page.selectOption('#steps', '1');
  const outcome = await page.textContent('#step-outcome .status'), messages = await page.$$eval('#step-outcome li', (all) => all.map((li) => li.textContent));
  assert.equal(outcome, 'warned, kept going: warned "need 2 or more" (result 0)');
  assert.deepEqual(messages, ['warning: need 2 or more']);
  await shoot(page, 'failed-run');
  await page.close();
}

// A batch's pages: one per file that was read, and an index that lists every file with its status,
// its steps' outcomes and a link to its page.
async function checkBatchPages() {
  const pages = join(out, 'batch-pages'), outputs = join(out, 'batch-out'), inputs = join(out, 'batch-in');
  const [tile, rig, broken] = ['tile.lwo', 'rig.lwo', 'broken.lwo'].map((name) => join(inputs, name));
  mkdirSync(inputs);
  copyFileSync(join(examples, 'tile.lwo'), tile);
  copyFileSync(join(examples, 'rig.lwo'), rig);
  writeFileSync(broken, 'not an object');
  let status = 0;
  try {
    tessivane('run', tile, rig, broken, '--select', 'pol:0', 'Copy_PTag=7', 'Clear_SketchCol', '--keep-going',
      '--out-dir', outputs, '--base', inputs, '--view-dir', pages);
  } catch (error) {
    status = error.status;
  }
  assert.equal(status, 5, 'the worst of the files: a step warned');
  assert.deepEqual(readdirSync(pages).sort(), ['index.html', 'rig.lwo.html', 'tile.lwo.html'], 'a page for each file read, and the index');
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  await page.goto(pathToFileURL(join(pages, 'index.html')).href);
  const rows = await page.$$eval('#files tr:not(:first-child)', (rows) => rows.map((row) => ({
    file: row.querySelector('.file').textContent, status: row.querySelector('.status').textContent,
    steps: [...row.querySelectorAll('li')].map((li) => li.textContent), link: row.querySelector('a')?.getAttribute('href') ?? null,
  })));
  const steps = ['Copy_PTag=7: warned "need 2 or more" (kept going) (result 0); changed nothing',
    'Clear_SketchCol: went through (result 0); changed nothing'];
  assert.deepEqual(rows, [
    { file: tile, status: 'exit status 5, 1 step failed (kept going)', steps, link: './tile.lwo.html' },
    { file: rig, status: 'exit status 5, 1 step failed (kept going)', steps, link: './rig.lwo.html' },
    { file: broken, status: `exit status 3: ${broken}: offset 0: not LWO2: no IFF FORM header`, steps: [], link: null },
  ]);
  await shoot(page, 'batch-index');
  await page.click('a[href="./rig.lwo.html"]');
  await page.waitForFunction(() => window.tessivane?.ready);
  assert.equal(await page.evaluate(() => window.tessivane.steps.map((step) => step.status).join(', ')), 'warned, kept going, went through');
  await page.close();
}

// An index made from names a link could misread (a scheme, a fragment, a query, an escape, quotes,
// markup, a space, text outside ASCII, an escape in a folder's name): each link lands on its own
// file's page and none runs script in the index.
async function checkHostileIndex() {
  const folder = join(out, 'hostile');
  const names = ["javascript:document.title='pwned';x.lwo", 'A.lwo', '%41.lwo', 'a#b.lwo', 'q?x.lwo',
    'say "hi" it\'s.lwo', '<b>.lwo', '表 ソ.lwo', 'in%2Fdir/z.lwo'];
  for (const name of names) {
    mkdirSync(dirname(join(folder, name)), { recursive: true });
    copyFileSync(join(examples, 'tile.lwo'), join(folder, name));
  }
  execFileSync(program, ['run', ...names, '--view-dir', 'pages'], { cwd: folder, stdio: ['ignore', 'pipe', 'pipe'] });
  const index = pathToFileURL(join(folder, 'pages', 'index.html')).href;
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  await page.goto(index);
  const indexTitle = await page.title();
  const files = await page.$$eval('#files tr.ok .file', (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(files, names, 'every file went through, in order');
  for (const [at, name] of names.entries()) {
    await page.goto(index);
    await page.locator('#files tr.ok a').nth(at).click();
    const landed = await page.waitForFunction(() => window.tessivane?.ready, null, { timeout: 10000 }).then(() => true, () => false);
    assert.ok(landed, `${name}: the link opens a page (at ${page.url()}, titled ${await page.title()})`);
    // a page's title names its file, which a script of the link would have replaced
    assert.equal(await page.title(), `${basename(name)} — tessivane view`, `${name}: no script of the link ran`);
    assert.equal(decodeURIComponent(new URL(page.url()).pathname), join(folder, 'pages', `${name}.html`), `${name}: its own page`);
    assert.equal(await page.textContent('#title'), name, `${name}: the page names its file`);
  }
  assert.equal(indexTitle, 'tessivane run: the pages of the files');
  await page.close();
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

  assert.equal(await page.evaluate(() => window.tessivane.step), stepCount, `${name}: opens on the last step`);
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

// At a lattice of polygons over the whole grid, most places show the surface's grey, and the normal
// lines show too.
async function surfaceShows(page, name) {
  const lattice = [];
  for (let y = 5; y < 1000; y += 33) for (let x = 5; x < 1000; x += 33) lattice.push(y * 1000 + x);
  const places = await page.evaluate((polygons) => polygons.map((p) => window.tessivane.screenPosition(p)), lattice);
  const colours = await pixelsAt(page, places);
  const surface = colours.filter(([r, g, b]) => r > 60 && Math.abs(r - g) < 16 && Math.abs(g - b) < 16).length;
  console.log(`${name}: the surface shows at ${surface} of ${colours.length} places`);
  assert.ok(surface >= 0.8 * colours.length, `${name}: the surface shows at ${surface} of ${colours.length} places`);
  const cyan = await pixelsWhere(page, ([r, g, b]) => g > r + 60 && b > r + 60);
  assert.ok(cyan.length > 2000, `${name}: the normals show too: ${cyan.length} pixels`);
  await shoot(page, name);
}

// A run that set a normal at each of the grid's four million corners opens on its change, with its
// marks, its normals and its surface all in sight.
async function checkGridRun(grid) {
  const file = join(out, 'grid-run.html');
  let started = Date.now();
  tessivane('run', grid, '--select', 'pol:all', '--answer', 'Smooth', 'Set_NORM', '--view', file);
  console.log(`grid-run.html written in ${Date.now() - started} ms`);
  started = Date.now();
  const { page } = await open(file, 300000);
  console.log(`grid-run.html opened in ${Date.now() - started} ms: ${JSON.stringify(await page.evaluate(() => window.tessivane.timings))}`);
  assert.equal(await page.$eval('#shown', (select) => select.selectedOptions[0].textContent), 'NORM "Smooth" (map)');
  await surfaceShows(page, 'grid-run');
  const magenta = await pixelsWhere(page, ([r, g, b]) => r > 200 && g < 80 && b > 200);
  assert.ok(magenta.length > 500, `the marks show: ${magenta.length} pixels`);
  await page.close();
}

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

  // with the normals on, the surface's grey covers most of the mesh; zoomed in, more lines are drawn
  await page.selectOption('#shown', { label: 'NORM "Normals" (map)' });
  await surfaceShows(page, 'grid-normals');
  const framed = await page.evaluate(() => window.tessivane.drawing());
  assert.ok(framed.normals.drawn > 1000 && framed.normals.drawn < framed.normals.of / 100, `normals drawn: ${JSON.stringify(framed.normals)}`);
  await page.check('#points');
  const points = (await page.evaluate(() => window.tessivane.drawing())).points;
  assert.ok(points.drawn > 1000 && points.drawn < points.of / 100, `points drawn: ${JSON.stringify(points)}`);
  await page.mouse.move(360, 350);
  for (let i = 0; i < 4; ++i) await page.mouse.wheel(0, -1500);
  const zoomed = await page.evaluate(() => window.tessivane.drawing());
  assert.ok(zoomed.normals.drawn > framed.normals.drawn * 50, `zoomed in, more normals: ${JSON.stringify(zoomed.normals)}`);
  await page.close();
  await checkGridRun(grid);
  // three quarters of a gigabyte that a passing run need not keep
  for (const name of ['grid.lwo', 'grid.html', 'grid-run.html']) rmSync(join(out, name));
}

// Points NaN, infinite or out of range are left out of the drawing and the framing, the polygons at
// them drawn without them; they and the map values NaN or infinite are marked in the view and listed
// in the panel; the weight ramp spans the finite values. A long list ends in how many more there are.
async function checkNonFinite() {
  const { page } = await writeAndOpen(join(out, 'non-finite.lwo'), 'non-finite');
  const red = (c) => c[0] > 200 && c[1] < 80 && c[2] < 80;
  for (const polygon of [0, 1]) assert.notDeepEqual(await colourOf(page, polygon), kBackground, `polygon ${polygon} is drawn`);
  // framed on the points in range, 4 units across: not a dot beside 3.4e38
  const [left, right] = await page.evaluate(() => [window.tessivane.screenPosition({ point: 0 }), window.tessivane.screenPosition({ point: 8 })]);
  const box = await page.locator('#view canvas').boundingBox();
  assert.ok(right[0] - left[0] > box.width / 3, `framed without the point out of range: ${left} to ${right}`);
  for (const [x, y] of [left, right]) assert.ok(x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height, `(${x}, ${y}) in the view`);

  const faults = await page.evaluate(() => window.tessivane.faults());
  assert.deepEqual(faults.points, [{ point: 7, layer: 1, fault: 'NaN' }, { point: 9, layer: 1, fault: 'out of range' }, { point: 11, layer: 1, fault: 'infinite' }]);
  assert.deepEqual(faults.values, [{ map: 'WGHT "Heat"', point: 6 }, { map: 'WGHT "Heat"', point: 7 }, { map: 'WGHT "Heat"', point: 8, polygon: 3, corner: 1 }]);
  assert.deepEqual(faults.listed, ['point 7 (layer 1) at (NaN, 1, 0): NaN', 'point 9 (layer 1) at (3.4e+38, 0.5, 0): out of range',
    'point 11 (layer 1) at (3.5, 1, Infinity): infinite', 'point 6 (layer 1): WGHT "Heat" NaN', 'point 7 (layer 1): WGHT "Heat" Infinity',
    'polygon 3 corner 1 (point 8, layer 1): WGHT "Heat" -Infinity']);
  assert.equal(await page.textContent('#faults-count'), '6');

  // marked where they are: a point not drawn at the centre of each of its polygons (point 7 on
  // polygon 2, points 9 and 11 on polygon 3), a value at its point (6) or its corner (8 on polygon 3)
  const dots = await page.evaluate(() => window.tessivane.faultDots());
  const expected = await page.evaluate(() => [window.tessivane.screenPosition(2), window.tessivane.screenPosition(3), window.tessivane.screenPosition({ point: 6 })]);
  assert.equal(dots.length, 5, JSON.stringify(dots));
  for (const [x, y] of expected) assert.ok(dots.some(([dx, dy]) => Math.hypot(dx - x, dy - y) < 1), `a mark at (${x}, ${y})`);
  for (const polygon of [2, 3]) assert.ok(red(await colourOf(page, polygon)), `the mark on polygon ${polygon}`);
  await shoot(page, 'non-finite');
  await page.uncheck('#fault-marks');
  for (const polygon of [2, 3]) {
    const colour = await colourOf(page, polygon);
    assert.ok(!red(colour) && !near(colour, kBackground, 3), `polygon ${polygon} drawn without its corners not drawn: ${colour}`);
  }
  await page.check('#fault-marks');

  await page.selectOption('#shown', { label: 'WGHT "Heat" (map)' });
  const legend = await page.evaluate(() => window.tessivane.legend);
  assert.deepEqual([legend.kind, legend.low, legend.high, legend.nonFinite], ['ramp', 0, 1, 4], JSON.stringify(legend));
  assert.match(await page.textContent('#legend .non-finite'), /4 not finite/);
  await shoot(page, 'non-finite-heat');
  await page.close();

  const { page: many } = await writeAndOpen(join(out, 'nan-points.lwo'), 'nan-points');
  const listed = await many.$$eval('#faults li', (rows) => rows.map((row) => row.textContent));
  assert.equal(listed.length, 21, listed.join('\n'));
  assert.equal(listed[0], 'point 3 (layer 1) at (NaN, 0, 0): NaN');
  assert.equal(listed[20], 'and 10 more');
  assert.equal(await many.textContent('#faults-count'), '30');
  assert.notDeepEqual(await colourOf(many, 0), kBackground, 'the triangle is drawn');
  await many.close();
}

// Polygons of 1023 corners: a run that sets a value at each of their corners marks every corner and
// goes back to the object as read, as a run on quads does, and the polygons show.
async function checkManyCornered() {
  const input = join(out, 'many-cornered.lwo');
  await checkRun('many-cornered', input, ['--select', 'pol:all', '--answer', 'Smooth', 'Set_NORM']);
  const { page } = await open(join(out, 'many-cornered-run.html'));
  const marked = await page.evaluate(() => window.tessivane.marked.map((change) => change.set.length));
  assert.deepEqual(marked, [4 * 1023], 'every corner marked');
  for (let polygon = 0; polygon < 4; ++polygon)
    assert.notDeepEqual(await colourOf(page, polygon), kBackground, `polygon ${polygon} of 1023 corners is drawn`);
  await shoot(page, 'many-cornered-run');
  await page.close();
}

try {
  if (part === 'small') {
    await checkExamples();
    await checkColours();
    await checkNonFinite();
    await checkAxes();
    await checkOpensOnTheChange();
    await checkFailedStep();
    await checkBatchPages();
    await checkHostileIndex();
    const tile = join(examples, 'tile.lwo'), rig = join(examples, 'rig.lwo');
    await checkRun('tile', tile, ['--select', 'pol:surf=Moss', '--answer', 'Normals', 'Clear_NORM', '--answer', 'Paint',
      'CpyVC_RGBMap', '--select', 'pol:all', 'Copy_VertCol', 'FixMirrorEdgeWgt', '--answer', 'Smooth', 'Set_NORM']);
    await checkMarks(join(out, 'tile-run.html'));
    await checkRun('rig', rig, ['--select', 'pol:type=BONE', 'Set_PTagBoneUp=Z', '--select', 'none', '--layer', '2',
      '--select', 'pol:0-3', 'Copy_PTag=7']);
    await checkManyCornered();
  } else {
    await checkGrid();
  }
  console.log(`view pages (${part}): every check passed; screenshots in ${out}`);
} finally {
  await browser.close();
}
